/*
 * Draws a month's ephemeris as a one-page table on landscape A4, either into PDF bytes or onto a
 * printer. write() and print() each set up their device, scale the painter so that one unit is a
 * point, and leave the drawing to paint(), so both give the same layout. paint() first stores the
 * device's resolution in g_dotsPerPoint, which every font() call afterwards relies on, then draws
 * the title, the backgrounds, the texts and last the grid. That shared variable means two
 * documents must not be painted at the same time.
 */
#include "io/exporters/ephemeris_pdf.h"

#include "core/errors.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "wheel/fonts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace orvelle {

namespace {

struct PdfFonts {
    QString text;  // Poppins Regular
    QString bold;  // Poppins Medium
    QString glyph; // Orvel
};

// The program's own fonts; a font that cannot be registered fails every document.
const PdfFonts& pdfFonts()
{
    // Both text entries name the same family; the medium face is chosen by the weight passed to
    // font().
    static const PdfFonts fonts{Fonts::textFamily(), Fonts::textFamily(), Fonts::glyphFamily()};
    if (!Fonts::load())
        throw Error(QStringLiteral("The fonts of the document could not be loaded"));
    return fonts;
}

// The painter is scaled to points, while a font's point size is reckoned at the device's own
// resolution: the size is divided by the device's dots per point so that it comes out once.
double g_dotsPerPoint = 1.0;

// At 720 dots per inch g_dotsPerPoint is 10: a 9-point font is set at 0.9 points, which is 9 dots,
// and the painter's scale of 10 makes it 90 dots, 9 points on paper. Call it only after paint()
// has set the variable.
QFont font(const QString& family, double points, QFont::Weight weight = QFont::Normal)
{
    QFont f(family);
    f.setPointSizeF(points / g_dotsPerPoint);
    f.setWeight(weight);
    // Hinting would fit the outlines to the pixel grid at the reduced size, and the painter's
    // scale would then enlarge the distortion.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Lengths are in points, as the painter is scaled when paint() runs.
constexpr double kMarginX = 18;
constexpr double kMarginY = 12;
constexpr double kDayWidth = 34;
constexpr double kSiderealWidth = 53;
const QColor kLine(0x9E, 0x9E, 0x9E);
const QColor kHeading(0xEE, 0xEE, 0xEE);
const QColor kEven(0xF5, 0xF5, 0xF5);

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The glyph of a column's heading: the true node draws as "y".
QString columnGlyph(const EphemerisColumn& c)
{
    return c.body == 11 ? QStringLiteral("y") : c.planet.value();
}

// A sign glyph and the angle text, centred together in the cell.
void paintPosition(QPainter& p, const QRectF& cell, const PdfFonts& fonts, double longitude, bool withSeconds)
{
    const ZodiacAngle a = NumExtension::toZodiacAngle(longitude);
    const QString glyph = a.zodiac().value();
    // The leading space parts the text from the glyph and is measured with it: degree 5 and minute
    // 7 give " 05°07'".
    QString text = QStringLiteral(" ") + two(a.degree()) + QStringLiteral("°") + two(a.minute()) + QStringLiteral("'");
    if (withSeconds)
        text += two(a.second()) + QStringLiteral("\"");
    const QFont gf = font(fonts.glyph, 9.8);
    const QFont tf = font(fonts.text, 9);
    // Measured against the painter's own device with the reduced fonts, so the widths come out in
    // points like the cell.
    const double gw = QFontMetricsF(gf, p.device()).horizontalAdvance(glyph);
    const double tw = QFontMetricsF(tf, p.device()).horizontalAdvance(text);
    // With a cell centred at 100, a glyph 10 wide and a text 40 wide, the glyph starts at 75 and
    // the text at 85, ending at 125.
    double x = cell.center().x() - (gw + tw) / 2;
    p.setFont(gf);
    // The spare point of width and TextDontClip keep a rounded measurement from cutting off the
    // last character.
    p.drawText(QRectF(x, cell.top(), gw + 1, cell.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, glyph);
    x += gw;
    p.setFont(tf);
    p.drawText(QRectF(x, cell.top(), tw + 1, cell.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, text);
}

} // namespace

QString EphemerisPdf::monthName(int month)
{
    static const QStringList hu{QStringLiteral("január"),   QStringLiteral("február"), QStringLiteral("március"),
                                QStringLiteral("április"),  QStringLiteral("május"),   QStringLiteral("június"),
                                QStringLiteral("július"),   QStringLiteral("augusztus"), QStringLiteral("szeptember"),
                                QStringLiteral("október"),  QStringLiteral("november"), QStringLiteral("december")};
    static const QStringList en{QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                                QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                                QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                                QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    // value() answers an empty string for a month outside 1..12 instead of failing.
    return (Texts::isHungarian() ? hu : en).value(month - 1);
}

QString EphemerisPdf::title(int year, int month)
{
    return Texts::pick(QStringLiteral("Efemerida táblázat"), QStringLiteral("Ephemeris table")) + QStringLiteral(" ") +
           monthName(month) + QStringLiteral(" ") + QString::number(year);
}

QString EphemerisPdf::fileName(int year, int month)
{
    // March 2024 gives ephemeris-2024-03.pdf; print() uses the same name for its job.
    return QStringLiteral("ephemeris-%1-%2.pdf").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

QString EphemerisPdf::angleText(double longitude, bool withSeconds)
{
    // The same layout as paintPosition() but in one string, whereas a painted cell needs separate
    // fonts for sign and digits.
    const ZodiacAngle a = NumExtension::toZodiacAngle(longitude);
    QString text = a.zodiac().value() + QStringLiteral(" ") + two(a.degree()) + QStringLiteral("°") + two(a.minute()) +
                   QStringLiteral("'");
    if (withSeconds)
        text += two(a.second()) + QStringLiteral("\"");
    return text;
}

// Expects an active painter already scaled to points, and page in the same unit. Throws when the
// fonts cannot be loaded.
void EphemerisPdf::paint(QPainter& p, const QRectF& page, int year, int month, const QList<EphemerisDay>& days)
{
    const PdfFonts& fonts = pdfFonts();
    // Must precede the first font() call below, or the sizes would follow the device painted
    // before.
    g_dotsPerPoint = p.device() ? p.device()->logicalDpiY() / 72.0 : 1.0;
    const QList<EphemerisColumn>& columns = Ephemeris::columns();
    const QRectF body = page.adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);

    // The title row: empty, the month in the middle, the hour of the rows on the right.
    const QFont titleFont = font(fonts.bold, 13, QFont::Medium);
    const double titleHeight = QFontMetricsF(titleFont, p.device()).height();
    // The left third stays empty so that the month is centred on the page despite the hour at the
    // right.
    const double third = body.width() / 3;
    p.setPen(Qt::black);
    p.setFont(titleFont);
    p.drawText(QRectF(body.left() + third, body.top(), third, titleHeight), Qt::AlignCenter,
               QString::number(year) + QStringLiteral(". ") + monthName(month));
    p.setFont(font(fonts.text, 7.5));
    p.drawText(QRectF(body.left() + 2 * third, body.top(), third, titleHeight), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("00:00 UT"));

    // The table fills the rest: every row alike high.
    const QRectF table(body.left(), body.top() + titleHeight + 5, body.width(), body.height() - titleHeight - 5);
    // What the two fixed columns leave is shared evenly: a page 842 wide with 10 columns gives
    // (842 - 36 - 34 - 53) / 10 = 71.9 each.
    const double columnWidth = (page.width() - 2 * kMarginX - kDayWidth - kSiderealWidth) / columns.size();
    QList<double> widths{kDayWidth, kSiderealWidth};
    for (qsizetype i = 0; i < columns.size(); ++i)
        widths << columnWidth;
    // The heading counts as a row, so the divisor below is at least 1 even without days. A 31-day
    // month has 32 rows, and a shorter month gets taller ones.
    const int rows = int(days.size()) + 1;
    const double rowHeight = table.height() / rows;
    // Row 0 is the heading and columns 0 and 1 are the day and the sidereal time, so day r lies in
    // row r + 1 and body c in column c + 2.
    auto cellRect = [&](int row, int column) {
        double x = table.left();
        for (int c = 0; c < column; ++c)
            x += widths[c];
        return QRectF(x, table.top() + row * rowHeight, widths[column], rowHeight);
    };
    const double tableWidth = [&] {
        double w = 0;
        for (double c : widths)
            w += c;
        return w;
    }();

    // Backgrounds first, lines over them.
    p.fillRect(QRectF(table.left(), table.top(), tableWidth, rowHeight), kHeading);
    // Shading follows the day's number, not its position in the list.
    for (int r = 0; r < days.size(); ++r)
        if (days[r].day % 2 == 0)
            p.fillRect(QRectF(table.left(), table.top() + (r + 1) * rowHeight, tableWidth, rowHeight), kEven);

    p.setPen(Qt::black);
    p.setFont(font(fonts.bold, 6, QFont::Medium));
    const QMarginsF headingPadding(1.5, 1.5, 1.5, 1.5);
    p.drawText(cellRect(0, 0).marginsRemoved(headingPadding), Qt::AlignCenter, Texts::pick(QStringLiteral("Nap"), QStringLiteral("Day")));
    p.drawText(cellRect(0, 1).marginsRemoved(headingPadding), Qt::AlignCenter,
               Texts::pick(QStringLiteral("Csillagidő"), QStringLiteral("Sidereal time")));
    p.setFont(font(fonts.glyph, 7.2));
    for (int c = 0; c < columns.size(); ++c)
        p.drawText(cellRect(0, c + 2).marginsRemoved(headingPadding), Qt::AlignCenter, columnGlyph(columns[c]));

    const QMarginsF cellPadding(2, 1, 2, 1);
    for (int r = 0; r < days.size(); ++r) {
        const EphemerisDay& d = days[r];
        // The heading loop left the glyph font selected.
        p.setFont(font(fonts.text, 9));
        p.drawText(cellRect(r + 1, 0).marginsRemoved(cellPadding), Qt::AlignCenter | Qt::TextDontClip, QString::number(d.day));
        p.drawText(cellRect(r + 1, 1).marginsRemoved(cellPadding), Qt::AlignCenter | Qt::TextDontClip,
                   DoubleExtension::toTimeString(d.siderealTime));
        // A day with fewer longitudes than columns leaves its last cells blank. Only the Sun's
        // column shows seconds.
        for (int c = 0; c < columns.size() && c < d.longitudes.size(); ++c)
            paintPosition(p, cellRect(r + 1, c + 2), fonts, d.longitudes[c], columns[c].planet == Planet::SUN);
    }

    QPen line(kLine);
    line.setWidthF(0.35);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    // One line more than there are rows, to close the table at the bottom; the loop for the
    // columns does the same at the right.
    for (int r = 0; r <= rows; ++r) {
        const double y = table.top() + r * rowHeight;
        p.drawLine(QPointF(table.left(), y), QPointF(table.left() + tableWidth, y));
    }
    double x = table.left();
    for (int c = 0; c <= widths.size(); ++c) {
        p.drawLine(QPointF(x, table.top()), QPointF(x, table.top() + rows * rowHeight));
        // The last turn draws the right edge and has no width left to add.
        if (c < widths.size())
            x += widths[c];
    }
}

QByteArray EphemerisPdf::write(int year, int month, const QList<EphemerisDay>& days)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the painter and the writer before bytes is examined, while the
        // buffer they write to still exists.
        QPdfWriter writer(&buffer);
        writer.setTitle(title(year, month));
        writer.setCreator(QStringLiteral("Orvelle"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(), QPageLayout::Point));
        // At 720 dots per inch the scale below is 10, and paint() derives the same 10 for its
        // fonts.
        writer.setResolution(720);
        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(QStringLiteral("The PDF document could not be written"));
        // The routine paints in points.
        painter.scale(writer.logicalDpiX() / 72.0, writer.logicalDpiY() / 72.0);
        // paint() throws when the fonts are missing; the painter is then ended while its writer
        // still stands, and the error passes on unchanged.
        try {
            paint(painter, QRectF(0, 0, pageWidth, pageHeight), year, month, days);
        } catch (...) {
            painter.end();
            throw;
        }
        if (!painter.end())
            throw Error(QStringLiteral("The PDF document could not be written"));
    }
    if (bytes.isEmpty())
        throw Error(QStringLiteral("The PDF document could not be written"));
    return bytes;
}

// A printer that cannot be started or finished gives false, not an Error as in write(); an Error
// from paint() still reaches the caller.
bool EphemerisPdf::print(QPrinter& printer, int year, int month, const QList<EphemerisDay>& days)
{
    printer.setDocName(fileName(year, month));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(), QPageLayout::Point));
    // Puts the origin at the corner of the paper instead of the printable area, so that the
    // margins in paint() count from the paper's edge.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.scale(printer.logicalDpiX() / 72.0, printer.logicalDpiY() / 72.0);
    paint(painter, QRectF(0, 0, pageWidth, pageHeight), year, month, days);
    return painter.end();
}

} // namespace orvelle
