/*
 * Writes one row per transit contact, natal point on the left and transiting point on the right,
 * and returns the workbook's bytes. The shorter overload takes the natal houses from the open
 * chart; the houses of the transit side come with the result itself.
 */
#include "io/exporters/transits_exporter.h"

#include "core/errors.h"
#include "core/num_extension.h"
#include "core/text/string_extension.h"
#include "core/text/texts.h"
#include "io/exporters/exporter_cells.h"
#include "io/exporters/xlsx_writer.h"

namespace orvelle {

QByteArray TransitsExporter::exportToXLSX(const TransitsResult& transits, const QString& title)
{
    const RadixHoroscopePtr chart = ExporterCells::currentChart();
    // A chart can be open without a computed result, and the house cusps are part of that result.
    if (!chart->result)
        throw Error(QStringLiteral("The chart has not been computed"));
    return exportToXLSX(transits, title, chart->result->houses);
}

QByteArray TransitsExporter::exportToXLSX(const TransitsResult& transits, const QString& title,
                                          const QList<HouseCuspInfoPtr>& natalHouses)
{
    using Kind = XlsxWriter::CellKind;
    XlsxWriter xlsx(StringExtension::sanitizeXls(title));
    // The merged headers cover columns 0 to 2 and 3 to 5. Merged text is not measured, so these
    // widths follow the rows below.
    xlsx.merge(0, 0, 0, 2, QStringLiteral("Radix"), Kind::header);
    xlsx.merge(0, 3, 0, 5, Texts::pick(QStringLiteral("Tranzit"), QStringLiteral("Transit")), Kind::header);
    xlsx.write(0, 6, Texts::pick(QStringLiteral("Egzakt fényszög"), QStringLiteral("Exact aspect")), Kind::header);

    int row = 1;
    for (const TransitsResultItem& item : transits.items) {
        // Each point is placed in the houses of its own chart: natal longitudes use the natal
        // cusps, transit longitudes those of the transit chart. Swapping the lists would still
        // give plausible but different house numbers.
        const int natalHouse = NumExtension::toHouse(item.natal->longitude, natalHouses);
        const int transitHouse = NumExtension::toHouse(item.transit->longitude, transits.transitChart.houses);
        xlsx.write(row, 0, NumExtension::toHouseString(natalHouse), Kind::text);
        xlsx.write(row, 1, ExporterCells::signLetter(item.natal->longitude), Kind::glyph);
        xlsx.write(row, 2, item.natal->toString(), Kind::glyph);
        xlsx.write(row, 3, NumExtension::toHouseString(transitHouse), Kind::text);
        xlsx.write(row, 4, ExporterCells::signLetter(item.transit->longitude), Kind::glyph);
        xlsx.write(row, 5, item.transit->toString(), Kind::glyph);
        xlsx.write(row, 6, item.aspect.value(), Kind::glyph);
        ++row;
    }
    xlsx.autoWidth(0, 6);
    ExporterCells::writeTitle(xlsx, 7, title);
    return xlsx.save();
}

} // namespace orvelle
