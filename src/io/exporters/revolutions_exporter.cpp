/*
 * Writes one row per planetary return, in the order of the results, and returns the workbook's
 * bytes. The shorter overload adds the open chart's calendar and leaves the rest to the longer
 * one. An empty list still gives a workbook with its headers.
 */
#include "io/exporters/revolutions_exporter.h"

#include "core/errors.h"
#include "core/num_extension.h"
#include "core/text/string_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "io/exporters/exporter_cells.h"
#include "io/exporters/xlsx_writer.h"

namespace orvelle {

QByteArray RevolutionsExporter::exportToXLSX(const QList<RevolutionResult>& results, const QString& title)
{
    return exportToXLSX(results, title, ExporterCells::currentChart()->calendarType);
}

QByteArray RevolutionsExporter::exportToXLSX(const QList<RevolutionResult>& results, const QString& title,
                                             CalendarType calendar)
{
    using Kind = XlsxWriter::CellKind;
    XlsxWriter xlsx(StringExtension::sanitizeXls(title));
    xlsx.write(0, 0, Texts::pick(QStringLiteral("Időpont"), QStringLiteral("Date")), Kind::header);
    xlsx.write(0, 1, Texts::pick(QStringLiteral("Házpozíció"), QStringLiteral("House position")), Kind::header);
    xlsx.write(0, 2, Texts::pick(QStringLiteral("Település"), QStringLiteral("Location")), Kind::header);
    int row = 1;
    for (const RevolutionResult& r : results) {
        // The place is needed twice below, for the zone of the moment and for the last column. One
        // result without it stops the whole export, so no partial workbook is returned.
        if (!r.location)
            throw Error(QStringLiteral("A return has no place"));
        // Each moment is read in the zone of its own place, so two rows may show different local
        // times for the same instant.
        xlsx.writeDate(row, 0, DoubleExtension::toDateTime(r.julianDay, calendar, r.location->timezone));
        xlsx.write(row, 1, NumExtension::toHouseString(r.house), Kind::text);
        xlsx.write(row, 2, r.location->toString(), Kind::text);
        ++row;
    }
    xlsx.autoWidth(0, 2);
    ExporterCells::writeTitle(xlsx, 3, title);
    return xlsx.save();
}

} // namespace orvelle
