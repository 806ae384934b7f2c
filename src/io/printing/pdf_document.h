#pragma once
// A one-page PDF document: its information fields and its page, written as PDF bytes or
// painted on a printer or a preview; the same paint routine serves all three.
#include "io/printing/pdf_layout.h"

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;
class QPrinter;

namespace orvelle {

struct PdfInfo {
    QString title;
    QString author;
    QString subject;
    QString creator;
    QString producer;
};

class PdfDocument {
public:
    PdfDocument(PdfInfo info, PdfPage page) : m_info(std::move(info)), m_page(std::move(page)) {}

    const PdfInfo& info() const { return m_info; }
    const PdfPage& page() const { return m_page; }

    // The PDF bytes: A4 at 72 units per inch, margins of 20 points, all five fields set.
    QByteArray save() const;
    // Paints the page on a printer (or a preview's printer) in its own resolution.
    void print(QPrinter& printer) const;

private:
    PdfInfo m_info;
    PdfPage m_page;
};

// The fields of a chart's print: title and subject the chart name as it is, the author the
// signed-in user, creator and producer "Orvelle v<version>".
PdfInfo pdfChartInfo(const QString& chartName, const QString& author, const QString& version);
// The chart name made a safe file name (safeFileName), then ".pdf".
QString pdfFileName(const QString& chartName);

// The A4 layout with margins of 20 points.
void setPdfPageLayout(QPagedPaintDevice& device);

// The bytes of a PDF with a new information dictionary appended as an incremental update; text
// is written as UTF-16BE hex strings, so no character of a name can end a string early. The
// input comes back unchanged when it has no readable trailer.
QByteArray withPdfInfo(const QByteArray& pdf, const PdfInfo& info);

} // namespace orvelle
