#pragma once
// The printed page as a stack of blocks over the A4 content area, one unit one point. The same
// page paints on a PDF writer, a printer and a preview; sizes follow from Poppins and the glyph
// font, so the page is measured the same way on each.
#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QPainter;

namespace orvelle {

namespace PdfPageFormat {
constexpr double width = 595.2756;
constexpr double height = 841.8898;
constexpr double margin = 20;
inline QSizeF contentSize() { return QSizeF(width - 2 * margin, height - 2 * margin); }
} // namespace PdfPageFormat

// The fonts of the page: Poppins Regular and Medium for text, the chart glyph font for signs,
// bodies and aspects. Sizes are whole points.
QFont pdfTextFont(int points, bool bold = false);
QFont pdfGlyphFont(const QString& family, int points, bool bold = false);

// A run of one font and colour, optionally nudged from the baseline.
struct PdfSpan {
    QString text;
    QFont font;
    QColor color = Qt::black;
    QPointF shift; // dx right, dy down
};

// One line of runs side by side.
struct PdfLine {
    QList<PdfSpan> spans;

    PdfLine() = default;
    PdfLine(QList<PdfSpan> s) : spans(std::move(s)) {}
    PdfLine(const QString& text, const QFont& font, const QColor& color = Qt::black) : spans{{text, font, color, {}}} {}
    PdfLine& add(const QString& text, const QFont& font, const QColor& color = Qt::black, QPointF shift = {})
    {
        spans.append({text, font, color, shift});
        return *this;
    }

    double width() const;
    double ascent() const;
    double descent() const;
    double height() const { return ascent() + descent(); }
    QString text() const;
    // Draws the line with its left end at x and its ascent line at top.
    void paint(QPainter& painter, double x, double top) const;
};

class PdfBlock {
public:
    virtual ~PdfBlock() = default;
    virtual QSizeF size() const = 0;
    // Paints with the block's top-left at the painter's origin.
    virtual void paint(QPainter& painter) const = 0;
};
using PdfBlockPtr = std::shared_ptr<PdfBlock>;

// Lines one under the other, aligned left, right or centred in the widest line.
class PdfTextColumn : public PdfBlock {
public:
    PdfTextColumn(QList<PdfLine> lines, Qt::Alignment align = Qt::AlignLeft);
    QSizeF size() const override;
    void paint(QPainter& painter) const override;
    const QList<PdfLine>& lines() const { return m_lines; }

private:
    QList<PdfLine> m_lines;
    Qt::Alignment m_align;
};

// A table cell: one line, or a painter of its own content (the grids' aspect cells).
struct PdfCell {
    PdfLine line;
    Qt::Alignment align = Qt::AlignHCenter;
    // A border around this cell alone; 0 draws none.
    double frame = 0;
    // Drawn before the line, in cell coordinates.
    std::function<void(QPainter&, const QRectF& cell)> under;
};

struct PdfGridStyle {
    QList<double> columns; // widths
    QMarginsF padding;
    double rowHeight = 0;      // 0: each row as tall as its content
    bool centerVertically = true;
    double innerLines = 0;     // between rows and columns
    double outerLines = 0;     // around the table
    QColor lineColor = QColor(0xBD, 0xBD, 0xBD);
};

// Rows of cells over fixed column widths; a short row fills the first columns only.
class PdfGrid : public PdfBlock {
public:
    PdfGrid(PdfGridStyle style, QList<QList<PdfCell>> rows);
    QSizeF size() const override;
    void paint(QPainter& painter) const override;
    const QList<QList<PdfCell>>& rows() const { return m_rows; }
    const PdfGridStyle& style() const { return m_style; }
    double rowHeight(int row) const;

private:
    PdfGridStyle m_style;
    QList<QList<PdfCell>> m_rows;
};

// The places a block takes on the page.
enum class PdfPlace { topLeft, topCenter, topRight, bottomLeft, bottomRight };

// Where a block of a size lands: its inset box (size plus insets, each dimension at most the
// area's) aligned to the place, the block at the box's left plus the left inset and with its
// bottom at the box's bottom less the bottom inset.
QRectF placeBlock(const QSizeF& block, PdfPlace place, const QMarginsF& insets, const QSizeF& area);

struct PdfPlacedBlock {
    PdfBlockPtr block;
    PdfPlace place = PdfPlace::topLeft;
    QMarginsF insets;
};

// One page: blocks drawn in list order, clipped to the content area.
class PdfPage {
public:
    QList<PdfPlacedBlock> blocks;

    void add(PdfBlockPtr block, PdfPlace place, QMarginsF insets = {}) { blocks.append({std::move(block), place, insets}); }
    QRectF rectOf(int index) const;
    // Paints on a painter whose origin is the content area's top-left and whose unit is a point.
    void paint(QPainter& painter) const;
};

} // namespace orvelle
