/*
 * Lays out, measures and paints table cells that hold several small glyph items above a centred
 * position text, four such columns to a row. The cells live in one flat list, row by row, which
 * clear() sizes and setDirections() then fills, so clear() has to come first. Painting, tooltips
 * and itemRect() all take their rectangles from place(), which keeps the hover areas on the
 * painted items as long as font and cell rectangle agree. The column width is measured apart from
 * that, as if the items never wrapped.
 */
#include "ui/rectification/primary_directions_grid.h"

#include "ui/rectification/correction_support.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace orvelle {

namespace {

// Also the stride of the flat cell list: setDirections() and directionsAt() both find a cell at
// row * 4 + column - 2.
constexpr int kDirectionColumns = 4;
constexpr int kItemSpacing = 5;
constexpr int kCellPadding = 2;
constexpr double kPositionPointSize = 8.25;

// Where a direction cell's parts go: the items in centred runs as wide as the cell, the position
// centred in what is left below, the row's spare height shared between the two.
struct Placed {
    QList<GlyphRunLayout> items;
    QList<QRectF> itemRects;
    GlyphRunLayout position{{}, QFont()};
    QRectF positionRect;
};

// Recomputed on each call and never stored, so a new width or font needs no invalidation here.
// items and itemRects come out with the same length and order, which the callers use to index both
// with one number.
Placed place(const PrimaryDirectionsGrid::Directions& cell, const QFont& font, const QRect& rect)
{
    Placed placed;
    const QRect area = rect.adjusted(0, kCellPadding, 0, -kCellPadding);
    const int available = std::max(area.width(), 1);
    QList<QSize> sizes;
    for (const PrimaryDirectionsGrid::Item& item : cell.items) {
        placed.items.append(GlyphRunLayout::reused(item.runs, font));
        const QSizeF s = placed.items.last().size();
        // Rounded up to whole pixels, so that an item 17.2 wide gets 18 and is not cut by its own
        // rectangle.
        sizes.append(QSize(int(std::ceil(s.width())), int(std::ceil(s.height()))));
    }
    // Runs of items as a flow lays them out, each item centred on its run's height.
    int y = 0;
    int runStart = 0;
    // The first item of a run is taken without a width test, so an item wider than the cell gets a
    // run of its own and the loop still advances. With 60 pixels available and three items 25
    // wide, two fit (25 + 5 + 25 = 55) and the third, which would need 85, starts the next run.
    while (runStart < sizes.size()) {
        int width = sizes[runStart].width();
        int end = runStart + 1;
        while (end < sizes.size() && width + kItemSpacing + sizes[end].width() <= available)
            width += kItemSpacing + sizes[end++].width();
        int height = 0;
        for (int i = runStart; i < end; ++i)
            height = std::max(height, sizes[i].height());
        // Centred under the column's heading: an item at a cell's left edge stands under the gap
        // between two headings and reads as the neighbour column's.
        int x = area.left() + std::max(0, (available - width) / 2);
        for (int i = runStart; i < end; ++i) {
            placed.itemRects.append(
                QRectF(x, area.top() + y + (height - sizes[i].height()) / 2, sizes[i].width(), sizes[i].height()));
            x += sizes[i].width() + kItemSpacing;
        }
        // The gap is added only between runs, so y ends as the exact height of the flow: two runs
        // 20 high give 20 + 5 + 20 = 45.
        y += height + (end < sizes.size() ? kItemSpacing : 0);
        runStart = end;
    }
    // An empty flow still holds a line's height.
    const int flowHeight = sizes.isEmpty() ? QFontMetrics(font).height() : y;
    placed.position = GlyphRunLayout::reused(cell.position, font, GlyphRunStyle{kPositionPointSize, correction_ui::hintColor()});
    const int positionHeight = int(std::ceil(placed.position.size().height()));
    // In an area 61 high with a flow of 20 and a position of 12, 29 are spare, so the position's
    // rectangle starts 14 below the items and the text is centred in the 27 that remain. Items
    // that fill the area leave no spare, and the position starts directly under them.
    const int spare = std::max(0, area.height() - flowHeight - positionHeight);
    const int top = area.top() + flowHeight + spare / 2;
    // QRect::bottom() is the last pixel inside the rectangle, one less than top plus height, hence
    // the + 1.
    placed.positionRect = QRectF(area.left(), top, area.width(), area.bottom() + 1 - top);
    return placed;
}

} // namespace

PrimaryDirectionsGrid::PrimaryDirectionsGrid(const QStringList& headers, QWidget* parent) : GlyphGrid(headers, 35, parent)
{
    setRowHeight(65);
    setAlternatingRows(false);
    // The date and the solar houses take what they need; the direction columns share the rest.
    for (int c = 0; c < firstDirectionColumn; ++c)
        setColumnFitsContents(c);
    // The direction columns are headed by their prefixes in the glyph font, in their own case.
    QFont glyphFont = GlyphHeader::glyphFont(12);
    // Setting a pixel size replaces whatever size the glyph font came with.
    glyphFont.setPixelSize(16);
    glyphFont.setWeight(QFont::DemiBold);
    for (int c = firstDirectionColumn; c < std::min(int(headers.size()), firstDirectionColumn + kDirectionColumns); ++c)
        setHeadingGlyph(c, headers[c], glyphFont);
}

void PrimaryDirectionsGrid::clear(int rows)
{
    // The list gets its new length before the row count changes: directionsAt() checks against
    // rowCount() alone, and a larger count over the old, shorter list would let it read past the
    // end.
    m_directions = QList<Directions>(qsizetype(rows) * kDirectionColumns);
    setRowCount(rows);
}

void PrimaryDirectionsGrid::setDirections(int row, int column, Directions cell)
{
    // The indices are not checked, so the row must lie within the last clear() and the column
    // within 2 to 5. Row 1, column 3 lands at 1 * 4 + 3 - 2 = 5.
    m_directions[row * kDirectionColumns + column - firstDirectionColumn] = std::move(cell);
    cellsChanged();
}

// Null for the date and solar columns too, which is how the callers tell them from direction
// cells. The pointer leads into m_directions and must not be kept across clear().
const PrimaryDirectionsGrid::Directions* PrimaryDirectionsGrid::directionsAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < firstDirectionColumn || column >= firstDirectionColumn + kDirectionColumns)
        return nullptr;
    return &m_directions.at(row * kDirectionColumns + column - firstDirectionColumn);
}

QString PrimaryDirectionsGrid::directionItems(int row, int column) const
{
    QStringList texts;
    if (const Directions* cell = directionsAt(row, column))
        for (const Item& item : cell->items)
            texts << item.text;
    return texts.join(QLatin1Char(' '));
}

QRectF PrimaryDirectionsGrid::itemRect(int row, int column, int index) const
{
    const Directions* cell = directionsAt(row, column);
    if (!cell || index < 0 || index >= cell->items.size())
        return {};
    return place(*cell, font(), cellRect(row, column)).itemRects.at(index);
}

int PrimaryDirectionsGrid::ownCellWidth(int row, int column) const
{
    const Directions* cell = directionsAt(row, column);
    if (!cell)
        return 0;
    // The gap is counted before each item but the first: two items 20 wide make 45, and 49 with
    // the padding on both sides.
    double items = 0;
    for (const Item& item : cell->items)
        items += GlyphRunLayout::reused(item.runs, font()).size().width() + (items > 0 ? kItemSpacing : 0);
    const double position =
        GlyphRunLayout::reused(cell->position, font(), GlyphRunStyle{kPositionPointSize, correction_ui::hintColor()}).size().width();
    return int(std::ceil(std::max(items, position))) + 2 * kCellPadding;
}

bool PrimaryDirectionsGrid::paintOwnCell(QPainter* painter, const QStyleOptionViewItem& option, int row, int column) const
{
    const Directions* cell = directionsAt(row, column);
    if (!cell)
        return false;
    const Placed placed = place(*cell, option.font, option.rect);
    const QColor text = option.palette.color(QPalette::Text);
    painter->save();
    // Items too wide or too many for the cell are cut at its edge instead of running into the
    // neighbours; restore() lifts the clip again.
    painter->setClipRect(option.rect);
    for (qsizetype i = 0; i < placed.items.size(); ++i)
        placed.items[i].draw(painter, placed.itemRects[i], Qt::AlignLeft | Qt::AlignVCenter, text);
    placed.position.draw(painter, placed.positionRect, Qt::AlignCenter, correction_ui::hintColor());
    painter->restore();
    return true;
}

bool PrimaryDirectionsGrid::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return GlyphGrid::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int row = rowAt(help->pos().y());
    for (int column = firstDirectionColumn; row >= 0 && column < firstDirectionColumn + kDirectionColumns; ++column) {
        const QRect rect = cellRect(row, column);
        if (!rect.contains(help->pos()))
            continue;
        // Measured as paint lays it out: in the grid's own font.
        const Directions& cell = *directionsAt(row, column);
        const Placed placed = place(cell, font(), rect);
        for (qsizetype i = 0; i < placed.itemRects.size(); ++i)
            if (placed.itemRects[i].contains(help->pos())) {
                QToolTip::showText(help->globalPos(), cell.items[i].toolTip, this);
                return true;
            }
        // Over a direction cell but beside its items: the tip of an item just left is taken down,
        // and the event ends here instead of going on to the base grid.
        QToolTip::hideText();
        return true;
    }
    return GlyphGrid::event(event);
}

} // namespace orvelle
