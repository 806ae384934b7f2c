/*
 * Builds a one-sheet workbook through libxlsxwriter and returns the finished file as bytes. The
 * constructor opens the workbook in a temporary folder, the cell methods fill it while noting text
 * lengths, autoWidth turns those lengths into column widths, and save closes the file and reads it
 * back. So autoWidth must come after the cells it should fit, and nothing may be written after
 * save.
 */
#include "io/exporters/xlsx_writer.h"

#include "core/errors.h"
#include "core/time/date_time_extension.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

#include <algorithm>
#include <map>

namespace orvelle {

struct XlsxWriter::Impl {
    // Holds the output file and the library's scratch files, and is deleted with the writer, so
    // the bytes must be read before then.
    QTemporaryDir folder;
    QString path;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    std::map<CellKind, lxw_format*> formats;
    std::map<int, double> widths; // characters of the longest line per column
    bool saved = false;

    // Creates the format of a kind at its first use and reuses it afterwards. The workbook owns
    // the formats, so these pointers end when it is closed.
    lxw_format* format(CellKind kind)
    {
        auto it = formats.find(kind);
        if (it != formats.end())
            return it->second;
        lxw_format* f = workbook_add_format(workbook);
        // Horizontal and vertical alignment are separate settings, so the second call adds to the
        // first.
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        const QByteArray font = (kind == CellKind::glyph ? glyphFont : textFont).toUtf8();
        format_set_font_name(f, font.constData());
        if (kind == CellKind::header)
            format_set_bold(f);
        if (kind == CellKind::wrappedText)
            format_set_text_wrap(f);
        if (kind == CellKind::date)
            format_set_num_format_index(f, 22);
        formats.emplace(kind, f);
        return f;
    }

    void measure(int column, const QString& text)
    {
        // Cells with several lines count by their longest line, not by their total length.
        double longest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            longest = std::max(longest, double(line.size()));
        double& w = widths[column];
        w = std::max(w, longest);
    }

    void check(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            throw Error(QStringLiteral("The spreadsheet could not be written: ") + QString::fromUtf8(lxw_strerror(error)));
    }
};

XlsxWriter::XlsxWriter(const QString& sheetName) : d(std::make_unique<Impl>())
{
    if (!d->folder.isValid())
        throw Error(QStringLiteral("No temporary folder for the spreadsheet: ") + d->folder.errorString());
    d->path = d->folder.filePath(QStringLiteral("export.xlsx"));
    const QByteArray path = QFile::encodeName(d->path);
    const QByteArray tmp = QFile::encodeName(d->folder.path());
    lxw_workbook_options options{};
    // Constant-memory mode would require rows in ascending order, but the exporters return to row
    // 0 for the title after the data.
    options.constant_memory = LXW_FALSE;
    options.tmpdir = const_cast<char*>(tmp.constData());
    d->workbook = workbook_new_opt(path.constData(), &options);
    if (!d->workbook)
        throw Error(QStringLiteral("The spreadsheet could not be started"));
    const QByteArray name = sheetName.toUtf8();
    d->sheet = workbook_add_worksheet(d->workbook, name.constData());
    if (!d->sheet) {
        // The destructor does not run when the constructor throws, so the workbook has to be
        // closed here.
        workbook_close(d->workbook);
        d->workbook = nullptr;
        throw Error(QStringLiteral("Invalid sheet name: ") + sheetName);
    }
}

XlsxWriter::~XlsxWriter()
{
    // An unsaved workbook is still closed, so the library frees it; its file goes with the folder.
    if (d->workbook && !d->saved)
        workbook_close(d->workbook);
}

void XlsxWriter::write(int row, int column, const QString& text, CellKind kind)
{
    const QByteArray utf8 = text.toUtf8();
    d->check(worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), d->format(kind)));
    d->measure(column, text);
}

namespace {

bool fitsSheetDates(const ChartDateTime& dateTime)
{
    // The sheet counts Gregorian days from 1900. Before March 1900 spreadsheets read a count as
    // different days (one takes 1900 for a leap year, another does not), before 1900 a count is
    // negative and shown as no date, and after 9999 there is none.
    if (dateTime.calendar() != CalendarType::Gregorian)
        return false;
    // 28 February 1900 therefore becomes text, and 1 March 1900 is the first day stored as a
    // number.
    const int y = dateTime.year();
    return (y > 1900 || (y == 1900 && dateTime.month() >= 3)) && y <= 9999;
}

} // namespace

void XlsxWriter::writeDate(int row, int column, const ChartDateTime& dateTime)
{
    if (!fitsSheetDates(dateTime)) {
        // The same day in the same calendar as the program shows it.
        write(row, column, DateTimeExtension::YYMMDDHHmmss(dateTime), CellKind::text);
        return;
    }
    // The seconds stay in the cell's value although its format shows only hours and minutes.
    lxw_datetime value{dateTime.year(), dateTime.month(), dateTime.day(), dateTime.hour(), dateTime.minute(),
                       double(dateTime.second())};
    d->check(worksheet_write_datetime(d->sheet, lxw_row_t(row), lxw_col_t(column), &value, d->format(CellKind::date)));
    // The spreadsheet forms the visible text itself, so a pattern of 14 characters stands in for
    // its length.
    d->measure(column, QStringLiteral("00/00/00 00:00"));
}

void XlsxWriter::merge(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text, CellKind kind)
{
    // The range must cover more than one cell, since the library refuses to merge a single one.
    const QByteArray utf8 = text.toUtf8();
    d->check(worksheet_merge_range(d->sheet, lxw_row_t(firstRow), lxw_col_t(firstColumn), lxw_row_t(lastRow),
                                   lxw_col_t(lastColumn), utf8.constData(), d->format(kind)));
}

void XlsxWriter::autoWidth(int firstColumn, int lastColumn)
{
    for (int c = firstColumn; c <= lastColumn; ++c) {
        // A column with no measured text gets the minimum of 8.43, as does one of 5 characters
        // (7.5); 14 characters give 17.4.
        const double chars = d->widths.count(c) ? d->widths[c] : 0;
        d->check(worksheet_set_column(d->sheet, lxw_col_t(c), lxw_col_t(c), std::max(8.43, chars * 1.1 + 2), nullptr));
    }
}

QByteArray XlsxWriter::save()
{
    if (d->saved || !d->workbook)
        throw Error(QStringLiteral("The spreadsheet was already saved"));
    // Marked and cleared before the error is checked: closing frees the workbook even when it
    // fails, and the destructor must not close it again.
    d->saved = true;
    const lxw_error error = workbook_close(d->workbook);
    d->workbook = nullptr;
    d->check(error);
    QFile file(d->path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The spreadsheet could not be read back: ") + file.errorString());
    return file.readAll();
}

} // namespace orvelle
