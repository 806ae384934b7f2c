#pragma once
// An entry of the notebook page; kept in memory only, with its chart for the run.
#include "core/time/chart_date_time.h"
#include "storage/horoscope.h"

#include <QList>
#include <QString>
#include <any>

namespace orvelle {

struct NotebookEntry {
    ChartDateTime date;
    QString text; // empty for a new entry
};

// The notebook's entries of a chart, in the order they were added: held in its extras, so they
// stay while the chart is open (the notebook closed and opened again shows them) and go with it.
inline QList<NotebookEntry> notebookEntries(const Horoscope& chart)
{
    const auto it = chart.extras.constFind(QStringLiteral("notebook"));
    if (it == chart.extras.constEnd())
        return {};
    const auto* entries = std::any_cast<QList<NotebookEntry>>(&*it);
    return entries ? *entries : QList<NotebookEntry>();
}

inline void addNotebookEntry(Horoscope& chart, const NotebookEntry& entry)
{
    QList<NotebookEntry> entries = notebookEntries(chart);
    entries.append(entry);
    chart.extras.insert(QStringLiteral("notebook"), entries);
}

} // namespace orvelle
