/*
 * Writes a one-page document as PDF bytes or paints it on a printer, using one paint routine and
 * changing only the scale. For bytes, Qt writes the PDF into memory first; then an information
 * dictionary with all the fields is appended to the finished bytes. That second step leaves the
 * existing bytes as they are and relies on the trailer at their end.
 */
#include "io/printing/pdf_document.h"

#include "core/file_names.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>

namespace orvelle {

namespace {

QByteArray hexText(const QString& text)
{
    if (text.isEmpty())
        return QByteArrayLiteral("<>");
    // The text starts with the byte order mark FE FF, which tells a reader that UTF-16BE follows,
    // and each unit is written high byte first. "A" becomes <FEFF0041>. Characters beyond 16 bits
    // are already two units in a QString and need no special care.
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : text) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

void paintOn(QPainter& painter, const PdfPage& page, double unitsPerPoint)
{
    painter.scale(unitsPerPoint, unitsPerPoint);
    page.paint(painter);
}

} // namespace

PdfInfo pdfChartInfo(const QString& chartName, const QString& author, const QString& version)
{
    const QString creator = QStringLiteral("Orvelle v") + version;
    return PdfInfo{chartName, author, chartName, creator, creator};
}

QString pdfFileName(const QString& chartName)
{
    return safeFileName(chartName, QStringLiteral("pdf"));
}

void setPdfPageLayout(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(PdfPageFormat::margin, PdfPageFormat::margin, PdfPageFormat::margin,
                                               PdfPageFormat::margin),
                                     QPageLayout::Point));
}

QByteArray PdfDocument::save() const
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 units an inch one device unit is one point, so the page is painted at scale 1.0.
        writer.setResolution(72);
        setPdfPageLayout(writer);
        writer.setTitle(m_info.title);
        writer.setCreator(m_info.creator);
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("The PDF writer could not start");
        paintOn(painter, m_page, 1.0);
        painter.end();
    }
    // The inner scope has closed the writer and the buffer by now, so the bytes are complete
    // before they are searched and extended.
    return withPdfInfo(bytes, m_info);
}

void PdfDocument::print(QPrinter& printer) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The printer could not start");
    // Page coordinates are points, 72 to the inch. A printer at 600 dots an inch gives a scale of
    // about 8.33.
    paintOn(painter, m_page, printer.resolution() / 72.0);
    painter.end();
}

QByteArray withPdfInfo(const QByteArray& pdf, const PdfInfo& info)
{
    // The last occurrences count, since a PDF that has been updated before holds several trailers
    // and the newest stands at the end. A missing "startxref" gives -1, which the next test
    // catches as well.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startAt < trailerAt)
        return pdf;
    const QString tail = QString::fromLatin1(pdf.mid(trailerAt));
    const auto size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(tail);
    const auto root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+)\\s+R")).match(tail);
    const auto prev = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(tail);
    if (!size.hasMatch() || !root.hasMatch() || !prev.hasMatch())
        return pdf;
    // /Size is one more than the highest object number, so it is the first free one. With /Size 12
    // the new object is number 12 and the new trailer says 13.
    const qint64 object = size.captured(1).toLongLong();
    // The writer's own creation date stays.
    QByteArray created;
    // The new dictionary takes the place of the old one as a whole, so the date has to be copied
    // into it or it would be lost.
    const auto date = QRegularExpression(QStringLiteral("/CreationDate\\s*(\\([^)]*\\))")).match(QString::fromLatin1(pdf));
    if (date.hasMatch())
        created = "/CreationDate " + date.captured(1).toLatin1() + '\n';

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    // Byte offsets are taken from the output as it grows, so each must be read just before its
    // part is added. Anything inserted earlier afterwards would make the cross-reference table
    // point to the wrong place.
    const qsizetype objectAt = out.size();
    out += QByteArray::number(object) + " 0 obj\n<<\n";
    out += "/Title " + hexText(info.title) + '\n';
    out += "/Author " + hexText(info.author) + '\n';
    out += "/Subject " + hexText(info.subject) + '\n';
    out += "/Creator " + hexText(info.creator) + '\n';
    out += "/Producer " + hexText(info.producer) + '\n';
    out += created;
    out += ">>\nendobj\n";
    const qsizetype xrefAt = out.size();
    out += "xref\n" + QByteArray::number(object) + " 1\n";
    // An entry must be exactly 20 bytes long: ten digits of offset, a space, five digits of
    // generation, a space, "n", and a two-byte line end. The space before the line break is part
    // of that.
    out += QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    // /Prev leads to the previous cross-reference table, through which a reader still finds all
    // the older objects.
    out += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " + root.captured(1).toLatin1() +
        " R\n/Info " + QByteArray::number(object) + " 0 R\n/Prev " + prev.captured(1).toLatin1() + "\n>>\n";
    out += "startxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

} // namespace orvelle
