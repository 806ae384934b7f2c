#pragma once
// What the spreadsheet exporters write alike: the sign letter of a longitude, a point's text,
// a list of stars, and the chart the lists belong to.
#include "core/chart/astro_object.h"
#include "storage/horoscope.h"

#include <QList>
#include <QString>

namespace orvelle {
class XlsxWriter;
}

namespace orvelle::ExporterCells {

// "a" (Aries) to "l" (Pisces) for any longitude.
QString signLetter(double longitude);
// The sign letter of the point's longitude followed by its text.
QString signAndText(const AstroObject& object);
// Display names one per line; "-" for none.
QString starList(const QList<FixedStarObjectPtr>& stars);
// "HH:mm".
QString hm(const ChartDateTime& dateTime);
// The full title in the header row, in the first column after the table (the sheet's name
// holds at most 31 characters and loses the moment and the place of a longer title).
void writeTitle(XlsxWriter& xlsx, int column, const QString& title);
// The radix chart the window works on; an Error without one.
RadixHoroscopePtr currentChart();

} // namespace orvelle::ExporterCells
