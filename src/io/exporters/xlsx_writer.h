#pragma once
// A one-sheet .xlsx workbook built in memory and handed back as bytes. The workbook library
// writes only files, so the writer works in a private temporary folder and reads the file back.
#include "core/time/chart_date_time.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>

namespace orvelle {

class XlsxWriter {
public:
    // Every cell is centred both ways; the kinds differ in font and format.
    enum class CellKind { header, glyph, text, wrappedText, date };

    // The sheet's name is used as given (the exporters clean it first). A workbook that cannot
    // be started is an Error.
    explicit XlsxWriter(const QString& sheetName);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Rows and columns from 0.
    void write(int row, int column, const QString& text, CellKind kind);
    // A real date-time value in the built-in format 22 ("m/d/yy h:mm") where the sheet's dates
    // hold it; otherwise the text the program shows for it, never a number of another day.
    void writeDate(int row, int column, const ChartDateTime& dateTime);
    void merge(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text, CellKind kind);
    // The columns' widths follow their longest line.
    void autoWidth(int firstColumn, int lastColumn);

    // Closes the workbook and returns its bytes; a failure of the library or the file is an Error.
    // Only once.
    QByteArray save();

    // The glyph font of the chart.
    static inline const QString glyphFont = QStringLiteral("Orvel");
    static inline const QString textFont = QStringLiteral("Calibri");

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace orvelle
