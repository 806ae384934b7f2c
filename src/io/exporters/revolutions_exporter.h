#pragma once
// Planetary returns as a one-sheet workbook: the moment, the house and the place of each.
#include "calc/returns.h"
#include "core/time/chart_date_time.h"

#include <QByteArray>

namespace orvelle {

class RevolutionsExporter {
public:
    // The moments are read in the current chart's calendar.
    static QByteArray exportToXLSX(const QList<RevolutionResult>& results, const QString& title);
    // Every result must carry its place: one without is an Error.
    static QByteArray exportToXLSX(const QList<RevolutionResult>& results, const QString& title,
                                   CalendarType calendar);
};

} // namespace orvelle
