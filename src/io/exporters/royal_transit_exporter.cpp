/*
 * Writes one row per royal-transit contact, with the two planets, their aspect and the fixed stars
 * on either side, and returns the workbook's bytes. It needs no open chart.
 */
#include "io/exporters/royal_transit_exporter.h"

#include "core/text/string_extension.h"
#include "core/text/texts.h"
#include "io/exporters/exporter_cells.h"
#include "io/exporters/xlsx_writer.h"

namespace orvelle {

QByteArray RoyalTransitExporter::exportToXLSX(const RoyalTransitResult& result, const QString& title)
{
    using Kind = XlsxWriter::CellKind;
    XlsxWriter xlsx(StringExtension::sanitizeXls(title));
    xlsx.write(0, 0, QStringLiteral("Radix"), Kind::header);
    xlsx.write(0, 1, Texts::pick(QStringLiteral("Tranzit"), QStringLiteral("Transit")), Kind::header);
    xlsx.write(0, 2, Texts::pick(QStringLiteral("Fényszög"), QStringLiteral("Aspect")), Kind::header);
    // One header spans columns 3 and 4, which hold the natal stars and the transit stars.
    xlsx.merge(0, 3, 0, 4, Texts::pick(QStringLiteral("Állócsillag"), QStringLiteral("Fixed Star")), Kind::header);
    int row = 1;
    for (const RoyalTransitResultItem& item : result.items) {
        // Both planets must be present in every item. The aspect may be null, and its cell is then
        // written with empty text.
        xlsx.write(row, 0, ExporterCells::signAndText(*item.natalPlanet), Kind::glyph);
        xlsx.write(row, 1, ExporterCells::signAndText(*item.transitPlanet), Kind::glyph);
        xlsx.write(row, 2, item.aspect ? item.aspect->aspectType.value() : QString(), Kind::glyph);
        // The stars are joined by line breaks, so these cells need the wrapping format to show one
        // star per line.
        xlsx.write(row, 3, ExporterCells::starList(item.natalFixedStars), Kind::wrappedText);
        xlsx.write(row, 4, ExporterCells::starList(item.transitFixedStars), Kind::wrappedText);
        ++row;
    }
    xlsx.autoWidth(0, 4);
    ExporterCells::writeTitle(xlsx, 5, title);
    return xlsx.save();
}

} // namespace orvelle
