/*
 * Turns chart values into the short cell texts that the spreadsheet exporters share, and finds the
 * open chart for them. Nothing is kept between calls.
 */
#include "io/exporters/exporter_cells.h"

#include "io/exporters/xlsx_writer.h"

#include "core/errors.h"
#include "storage/horoscope_manager.h"
#include "wheel/astrogram_controller.h"

#include <QStringList>
#include <cmath>

namespace orvelle::ExporterCells {

QString signLetter(double longitude)
{
    double x = std::fmod(longitude, 360.0);
    if (x < 0)
        x += 360.0;
    // The remainder lies in 0 to 360, so 95 gives 3 and "d", and -10 becomes 350 and "l". A tiny
    // negative remainder plus 360 can round to exactly 360, which would give 12; the limit of 11
    // keeps it at "l".
    const int sign = std::min(11, int(std::floor(x / 30.0)));
    return QString(QChar(u'a' + sign));
}

QString signAndText(const AstroObject& object)
{
    return signLetter(object.longitude) + object.toString();
}

QString starList(const QList<FixedStarObjectPtr>& stars)
{
    QStringList names;
    for (const FixedStarObjectPtr& s : stars)
        if (s)
            names << s->name;
    // A list holding nothing but null pointers also ends as "-".
    return names.isEmpty() ? QStringLiteral("-") : names.join(QLatin1Char('\n'));
}

QString hm(const ChartDateTime& dateTime)
{
    return QStringLiteral("%1:%2").arg(dateTime.hour(), 2, 10, QLatin1Char('0')).arg(dateTime.minute(), 2, 10, QLatin1Char('0'));
}

RadixHoroscopePtr currentChart()
{
    RadixHoroscopePtr chart =
        RadixHoroscope::inUse(HoroscopeManager::current(), AstrogramController::instance().synastryPaintMode());
    if (!chart)
        throw Error(QStringLiteral("No chart is open"));
    return chart;
}

void writeTitle(XlsxWriter& xlsx, int column, const QString& title)
{
    if (title.trimmed().isEmpty())
        return;
    xlsx.write(0, column, title, XlsxWriter::CellKind::text);
}

} // namespace orvelle::ExporterCells
