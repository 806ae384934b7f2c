/*
 * Measures and paints the parts of a printed page, in points. Spans form lines, lines form columns
 * or grid cells, and a page places such blocks by their size. Sizes are computed from font metrics
 * on each call and not stored, and painting uses the same measurements, so what is placed and what
 * is drawn agree. Each level paints from its own origin and relies on the level above to move the
 * painter.
 */
#include "io/printing/pdf_layout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace orvelle {

QFont pdfTextFont(int points, bool bold)
{
    return pdfGlyphFont(QStringLiteral("Poppins"), points, bold);
}

QFont pdfGlyphFont(const QString& family, int points, bool bold)
{
    QFont font(family);
    // Pixel sizes: on the page a pixel is a point, and the printer's scale carries them along.
    font.setPixelSize(points);
    // "Bold" here means the medium weight, one that is lighter than a true bold.
    font.setWeight(bold ? QFont::Medium : QFont::Normal);
    // Without hinting, glyph shapes and widths aren't fitted to a pixel grid, so they scale evenly
    // from the page's units to a printer's.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// Only the advances count; a span's shift doesn't widen the line. A line without spans measures 0.
double PdfLine::width() const
{
    double w = 0;
    for (const PdfSpan& s : spans)
        w += QFontMetricsF(s.font).horizontalAdvance(s.text);
    return w;
}

double PdfLine::ascent() const
{
    double a = 0;
    for (const PdfSpan& s : spans)
        a = std::max(a, QFontMetricsF(s.font).ascent());
    return a;
}

double PdfLine::descent() const
{
    double d = 0;
    for (const PdfSpan& s : spans)
        d = std::max(d, QFontMetricsF(s.font).descent());
    return d;
}

QString PdfLine::text() const
{
    QString t;
    for (const PdfSpan& s : spans)
        t += s.text;
    return t;
}

void PdfLine::paint(QPainter& painter, double x, double top) const
{
    // All spans stand on one baseline, set by the tallest ascent, so a small text font and a
    // larger glyph font sit level.
    const double baseline = top + ascent();
    for (const PdfSpan& s : spans) {
        if (!s.text.isEmpty()) {
            painter.setFont(s.font);
            painter.setPen(s.color);
            // The shift moves this span alone: x itself goes on by the plain advance, so the
            // following spans keep their places.
            painter.drawText(QPointF(x + s.shift.x(), baseline + s.shift.y()), s.text);
        }
        x += QFontMetricsF(s.font).horizontalAdvance(s.text);
    }
}

PdfTextColumn::PdfTextColumn(QList<PdfLine> lines, Qt::Alignment align) : m_lines(std::move(lines)), m_align(align) {}

QSizeF PdfTextColumn::size() const
{
    double w = 0;
    double h = 0;
    for (const PdfLine& l : m_lines) {
        w = std::max(w, l.width());
        h += l.height();
    }
    return QSizeF(w, h);
}

void PdfTextColumn::paint(QPainter& painter) const
{
    // The widest line sets the width against which the others are aligned, so a right-aligned
    // column ends at one common edge.
    const double w = size().width();
    double y = 0;
    for (const PdfLine& l : m_lines) {
        double x = 0;
        if (m_align & Qt::AlignRight)
            x = w - l.width();
        else if (m_align & Qt::AlignHCenter)
            x = (w - l.width()) / 2;
        l.paint(painter, x, y);
        y += l.height();
    }
}

PdfGrid::PdfGrid(PdfGridStyle style, QList<QList<PdfCell>> rows) : m_style(std::move(style)), m_rows(std::move(rows)) {}

double PdfGrid::rowHeight(int row) const
{
    if (m_style.rowHeight > 0)
        return m_style.rowHeight;
    double h = 0;
    for (const PdfCell& c : m_rows.at(row))
        h = std::max(h, c.line.height());
    return h + m_style.padding.top() + m_style.padding.bottom();
}

QSizeF PdfGrid::size() const
{
    double w = 0;
    for (double c : m_style.columns)
        w += c;
    double h = 0;
    for (int r = 0; r < m_rows.size(); ++r)
        h += rowHeight(r);
    return QSizeF(w, h);
}

// Within a cell the order is background, text, frame, so the background never hides the text. The
// table's own lines come last, over all cells. A row may be shorter than the column list: its
// missing cells are neither filled nor framed, which gives the aspect grid its staircase. Cells
// beyond the last column aren't drawn.
void PdfGrid::paint(QPainter& painter) const
{
    const QSizeF total = size();
    double y = 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const double h = rowHeight(r);
        double x = 0;
        const QList<PdfCell>& row = m_rows.at(r);
        for (int c = 0; c < row.size() && c < m_style.columns.size(); ++c) {
            const double w = m_style.columns.at(c);
            const PdfCell& cell = row.at(c);
            const QRectF rect(x, y, w, h);
            if (cell.under) {
                painter.save();
                // The function behind `under` gets a painter whose origin is the cell's corner,
                // padding included. Save and restore keep its changes away from the text that
                // follows.
                painter.translate(rect.topLeft());
                cell.under(painter, QRectF(QPointF(0, 0), rect.size()));
                painter.restore();
            }
            const QRectF inner = rect.marginsRemoved(m_style.padding);
            const double lw = cell.line.width();
            double lx = inner.left();
            if (cell.align & Qt::AlignRight)
                lx = inner.right() - lw;
            else if (cell.align & Qt::AlignHCenter)
                lx = inner.left() + (inner.width() - lw) / 2;
            const double ly = m_style.centerVertically ? inner.top() + (inner.height() - cell.line.height()) / 2 : inner.top();
            cell.line.paint(painter, lx, ly);
            if (cell.frame > 0) {
                painter.setPen(QPen(m_style.lineColor, cell.frame));
                // Without this, a brush left on the painter would fill the rectangle and cover the
                // text just drawn.
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
            x += w;
        }
        y += h;
    }
    auto line = [&](double width, QPointF a, QPointF b) {
        painter.setPen(QPen(m_style.lineColor, width, Qt::SolidLine, Qt::SquareCap));
        painter.drawLine(a, b);
    };
    if (m_style.innerLines > 0) {
        double yy = 0;
        // Stops one row short, so lines run only between rows and the outer edge is left to the
        // outer frame below. The columns do the same.
        for (int r = 0; r + 1 < m_rows.size(); ++r) {
            yy += rowHeight(r);
            line(m_style.innerLines, QPointF(0, yy), QPointF(total.width(), yy));
        }
        double xx = 0;
        for (int c = 0; c + 1 < m_style.columns.size(); ++c) {
            xx += m_style.columns.at(c);
            line(m_style.innerLines, QPointF(xx, 0), QPointF(xx, total.height()));
        }
    }
    if (m_style.outerLines > 0) {
        painter.setPen(QPen(m_style.lineColor, m_style.outerLines));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(QPointF(0, 0), total));
    }
}

// The block and its insets form a box, limited to the area, and that box goes to the chosen place.
// With an area of 500 x 800, a 100 x 50 block and insets of 10, the box is 120 x 70; at the top
// right it starts at x = 380 and the block lands at (390, 10).
QRectF placeBlock(const QSizeF& block, PdfPlace place, const QMarginsF& insets, const QSizeF& area)
{
    const double boxW = std::min(block.width() + insets.left() + insets.right(), area.width());
    const double boxH = std::min(block.height() + insets.top() + insets.bottom(), area.height());
    double boxX = 0;
    double boxY = 0;
    switch (place) {
    case PdfPlace::topLeft:
        break;
    case PdfPlace::topCenter:
        boxX = (area.width() - boxW) / 2;
        break;
    case PdfPlace::topRight:
        boxX = area.width() - boxW;
        break;
    case PdfPlace::bottomLeft:
        boxY = area.height() - boxH;
        break;
    case PdfPlace::bottomRight:
        boxX = area.width() - boxW;
        boxY = area.height() - boxH;
        break;
    }
    const double left = boxX + insets.left();
    const double bottom = boxY + boxH - insets.bottom();
    // The top is counted back from the box's lower edge. The block keeps its full size even when
    // the box was limited, so one that is too tall reaches beyond the upper edge: 820 in an area
    // of 800 without insets starts at -20.
    return QRectF(left, bottom - block.height(), block.width(), block.height());
}

QRectF PdfPage::rectOf(int index) const
{
    const PdfPlacedBlock& b = blocks.at(index);
    return placeBlock(b.block->size(), b.place, b.insets, PdfPageFormat::contentSize());
}

void PdfPage::paint(QPainter& painter) const
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Nothing is drawn outside the content area, whatever size a block has.
    painter.setClipRect(QRectF(QPointF(0, 0), PdfPageFormat::contentSize()));
    for (int i = 0; i < blocks.size(); ++i) {
        painter.save();
        // Each block paints from (0, 0), so the painter is moved to its rectangle first; restoring
        // afterwards keeps one block's shift and pen from reaching the next. Later blocks are
        // painted over earlier ones where they overlap.
        painter.translate(rectOf(i).topLeft());
        blocks.at(i).block->paint(painter);
        painter.restore();
    }
    painter.restore();
}

} // namespace orvelle
