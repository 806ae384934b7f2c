#pragma once
// An entry of the notebook page; kept in memory only.
#include "core/time/chart_date_time.h"

#include <QString>

namespace orvelle {

struct NotebookEntry {
    ChartDateTime date;
    QString text; // empty for a new entry
};

} // namespace orvelle
