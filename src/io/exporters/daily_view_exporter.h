#pragma once
// One day of royal-transit events as a one-sheet workbook named by the day: the all-day events
// first, then the timed ones.
#include "calc/royal_transit_day.h"

#include <QByteArray>

namespace orvelle {

class XlsxWriter;

class DailyViewExporter {
public:
    static QByteArray exportToXLSX(const QList<DailyTransitEvent>& allDay, const QList<DailyTransitEvent>& timed,
                                   const ChartDateTime& day);

private:
    static void _writeEventRow(XlsxWriter& sheet, int row, const DailyTransitEvent& event, bool allDay);
    static QString _hm(const ChartDateTime& dateTime);
};

} // namespace orvelle
