/*
 * Writes one row per personar under a header row and returns the workbook's bytes. The shorter
 * overload takes the calendar and time zone from the open chart and hands over to the longer one,
 * which needs no open chart.
 */
#include "io/exporters/personars_exporter.h"

#include "core/errors.h"
#include "core/num_extension.h"
#include "core/text/string_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "io/exporters/exporter_cells.h"
#include "io/exporters/xlsx_writer.h"

namespace orvelle {

QByteArray PersonarsExporter::exportToXLSX(const OrderedMap<QString, PersonarResult>& personars, const QString& title)
{
    // Throws when no chart is open, before a workbook is started.
    const RadixHoroscopePtr chart = ExporterCells::currentChart();
    return exportToXLSX(personars, title, chart->calendarType, chart->location.timezone);
}

QByteArray PersonarsExporter::exportToXLSX(const OrderedMap<QString, PersonarResult>& personars, const QString& title,
                                           CalendarType calendar, const QString& timeZone)
{
    using Kind = XlsxWriter::CellKind;
    // This list fixes both the row order and the set of rows: results under other keys are
    // ignored, and the order of the map plays no part.
    static const QStringList keys = {QStringLiteral("n"), QStringLiteral("o"), QStringLiteral("A"), QStringLiteral("B"),
                                     QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                                     QStringLiteral("G"), QStringLiteral("H"), QStringLiteral("I"), QStringLiteral("J"),
                                     QStringLiteral("K")};
    XlsxWriter xlsx(StringExtension::sanitizeXls(title));
    xlsx.write(0, 0, Texts::pick(QStringLiteral("Perszonár"), QStringLiteral("Personar")), Kind::header);
    xlsx.write(0, 1, Texts::pick(QStringLiteral("Házpozíció"), QStringLiteral("House position")), Kind::header);
    xlsx.write(0, 2, Texts::pick(QStringLiteral("Időpont"), QStringLiteral("Date")), Kind::header);
    int row = 1;
    for (const QString& key : keys) {
        // Tested before the value is taken, so a missing result cannot appear as a row of default
        // values.
        if (!personars.contains(key))
            throw Error(QStringLiteral("No personar for ") + key);
        const PersonarResult r = personars.value(key);
        xlsx.write(row, 0, key, Kind::glyph);
        xlsx.write(row, 1, NumExtension::toHouseString(r.house), Kind::text);
        // An empty zone name is passed on as no zone at all, not as a zone with an empty name.
        xlsx.writeDate(row, 2,
                       DoubleExtension::toDateTime(r.julianDay, calendar,
                                                   timeZone.isEmpty() ? std::nullopt : std::optional<QString>(timeZone)));
        ++row;
    }
    xlsx.autoWidth(0, 2);
    // Column 3 lies outside the sized range, so a long title does not widen the table.
    ExporterCells::writeTitle(xlsx, 3, title);
    return xlsx.save();
}

} // namespace orvelle
