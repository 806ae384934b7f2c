/*
 * Builds a one-sheet workbook in memory from a day's events and returns its bytes. exportToXLSX()
 * writes the header in row 0, then hands each event with its row number to _writeEventRow(), which
 * fills the six columns the header names. Events keep the order of the lists they come in; nothing
 * is sorted here.
 */
#include "io/exporters/daily_view_exporter.h"

#include "core/text/string_extension.h"
#include "core/text/texts.h"
#include "io/exporters/exporter_cells.h"
#include "io/exporters/xlsx_writer.h"

namespace orvelle {

QByteArray DailyViewExporter::exportToXLSX(const QList<DailyTransitEvent>& allDay,
                                           const QList<DailyTransitEvent>& timed, const ChartDateTime& day)
{
    using Kind = XlsxWriter::CellKind;
    // Zero-padded, so 5 March 2024 becomes 2024-03-05; it is then passed through sanitizeXls to
    // serve as the sheet's name.
    const QString name = QStringLiteral("%1-%2-%3")
                             .arg(day.year(), 4, 10, QLatin1Char('0'))
                             .arg(day.month(), 2, 10, QLatin1Char('0'))
                             .arg(day.day(), 2, 10, QLatin1Char('0'));
    XlsxWriter xlsx(StringExtension::sanitizeXls(name));
    const QString stars = Texts::pick(QStringLiteral("Állócsillag"), QStringLiteral("Fixed Star"));
    xlsx.write(0, 0, QStringLiteral("Radix"), Kind::header);
    xlsx.write(0, 1, Texts::pick(QStringLiteral("Fényszög"), QStringLiteral("Aspect")), Kind::header);
    xlsx.write(0, 2, Texts::pick(QStringLiteral("Tranzit"), QStringLiteral("Transit")), Kind::header);
    xlsx.write(0, 3, Texts::pick(QStringLiteral("Idő"), QStringLiteral("Time")), Kind::header);
    xlsx.write(0, 4, stars, Kind::header);
    xlsx.write(0, 5, stars, Kind::header);
    // One heading spans both star columns: the natal planet's stars in column 4, the transiting
    // planet's in column 5.
    xlsx.merge(0, 4, 0, 5, stars, Kind::header);
    // One counter runs through both loops: after two all-day events in rows 1 and 2 the first
    // timed one takes row 3.
    int row = 1;
    for (const DailyTransitEvent& e : allDay)
        _writeEventRow(xlsx, row++, e, true);
    for (const DailyTransitEvent& e : timed)
        _writeEventRow(xlsx, row++, e, false);
    xlsx.autoWidth(0, 5);
    return xlsx.save();
}

void DailyViewExporter::_writeEventRow(XlsxWriter& sheet, int row, const DailyTransitEvent& event, bool allDay)
{
    using Kind = XlsxWriter::CellKind;
    const RoyalTransitResultItem& item = event.item;
    // Both planets are dereferenced unchecked, so an event must carry them; only the aspect may be
    // missing, and its cell is then empty.
    sheet.write(row, 0, ExporterCells::signAndText(*item.natalPlanet), Kind::glyph);
    sheet.write(row, 1, item.aspect ? item.aspect->aspectType.value() : QString(), Kind::glyph);
    sheet.write(row, 2, ExporterCells::signAndText(*item.transitPlanet), Kind::glyph);
    // An all-day event shows the label alone; its start and end are not read.
    sheet.write(row, 3,
                allDay ? Texts::pick(QStringLiteral("Egész nap"), QStringLiteral("All day"))
                       : _hm(event.start) + QStringLiteral(" \u2013 ") + _hm(event.end),
                Kind::wrappedText);
    sheet.write(row, 4, ExporterCells::starList(item.natalFixedStars), Kind::wrappedText);
    sheet.write(row, 5, ExporterCells::starList(item.transitFixedStars), Kind::wrappedText);
}

QString DailyViewExporter::_hm(const ChartDateTime& dateTime)
{
    return ExporterCells::hm(dateTime);
}

} // namespace orvelle
