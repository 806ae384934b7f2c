#pragma once
// The personars of a year as a one-sheet workbook: ascendant, midheaven, then Sun to the
// ascending node, each with its house and moment.
#include "calc/personars.h"
#include "core/time/chart_date_time.h"

#include <QByteArray>

namespace orvelle {

class PersonarsExporter {
public:
    // The moments are read in the current chart's calendar and zone.
    static QByteArray exportToXLSX(const OrderedMap<QString, PersonarResult>& personars, const QString& title);
    // Each of the thirteen keys must have a result: a missing one is an Error.
    static QByteArray exportToXLSX(const OrderedMap<QString, PersonarResult>& personars, const QString& title,
                                   CalendarType calendar, const QString& timeZone);
};

} // namespace orvelle
