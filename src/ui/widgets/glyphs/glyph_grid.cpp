/*
 * Paints a whole table of glyph and text cells on one widget, taking its look and measures from a
 * hidden pattern table. The cells stand row by row in m_cells, at row * columnCount() + column. A
 * change to them drops the cached widths through invalidateWidths(), and the next reader measures
 * again. Painting, hit tests and tool tips all read columnWidths(), so they agree on where a cell
 * lies. setRowCount() empties the grid and therefore comes before the cells are filled.
 */
#include "ui/widgets/glyphs/glyph_grid.h"

#include <QEvent>
#include <QHeaderView>
#include <QHoverEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolTip>

namespace orvelle {

namespace {

// paintSection is protected in QHeaderView; this opens it, so a grid can have a section painted
// into a rectangle of its own choosing.
class PatternHeader : public QHeaderView {
public:
    PatternHeader() : QHeaderView(Qt::Horizontal) {}
    void paintAt(QPainter* painter, const QRect& rect, int section) const { paintSection(painter, rect, section); }
};

// A glyph table never shown: the grids paint through it, so that the style sheet gives their
// heading and items exactly what it gives a shown table's. The application restyles it with
// every other widget.
class Pattern : public QTableWidget {
public:
    Pattern() : QTableWidget(0, 0)
    {
        setAttribute(Qt::WA_DontShowOnScreen);
        setHorizontalHeader(new PatternHeader());
        horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        horizontalHeader()->setHighlightSections(false);
        verticalHeader()->hide();
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSelectionMode(QAbstractItemView::NoSelection);
        setFocusPolicy(Qt::NoFocus);
        setShowGrid(false);
        setAlternatingRowColors(true);
        setFrameShape(QFrame::NoFrame);
    }
    // A grid standing as a scroll area's content is given that place's rules by the style sheet,
    // so its pattern stands in a scroll area too.
    static Pattern& get(const QStringList& headers, bool scrolled)
    {
        // Grids of the same kind share one pattern, which carries the headings of whichever asked
        // last. Each use therefore goes through here with its own headings, and they are set again
        // only when they differ.
        Pattern* pattern = made(scrolled);
        if (pattern->m_headers != headers) {
            pattern->setColumnCount(int(headers.size()));
            pattern->setHorizontalHeaderLabels(headers);
            pattern->m_headers = headers;
        }
        return *pattern;
    }
    // Builds the pattern at the first call and returns the same one afterwards. QPointer turns
    // null when the widget is deleted, so a later call makes a new one instead of using a dead
    // pointer.
    static Pattern* made(bool scrolled)
    {
        static QPointer<Pattern> plain;
        static QPointer<QScrollArea> holder;
        Pattern* pattern = nullptr;
        if (!scrolled) {
            if (!plain)
                plain = new Pattern();
            pattern = plain;
        } else {
            if (!holder) {
                holder = new QScrollArea();
                holder->setAttribute(Qt::WA_DontShowOnScreen);
                // The scroll area owns the pattern from here on, and its widget is always a
                // Pattern, which the cast below relies on.
                holder->setWidget(new Pattern());
            }
            pattern = static_cast<Pattern*>(holder->widget());
        }
        // Qt polishes a widget when it is first shown, which never happens here, so the style
        // sheet's fonts and palettes are brought in by hand before they are read.
        pattern->ensurePolished();
        pattern->horizontalHeader()->ensurePolished();
        pattern->viewport()->ensurePolished();
        return pattern;
    }
    const PatternHeader& header() const { return *static_cast<PatternHeader*>(horizontalHeader()); }
    QStyleOptionViewItem itemOption() const
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return option;
    }

private:
    QStringList m_headers;
};

} // namespace

GlyphGrid::GlyphGrid(const QStringList& headers, QWidget* parent) : GlyphGrid(headers, std::nullopt, parent) {}

GlyphGrid::GlyphGrid(const QStringList& headers, int headerHeight, QWidget* parent)
    : GlyphGrid(headers, std::optional<int>(headerHeight), parent)
{
}

GlyphGrid::GlyphGrid(const QStringList& headers, std::optional<int> headerHeight, QWidget* parent)
    : QWidget(parent), m_headerHeight(headerHeight)
{
    setObjectName(QStringLiteral("glyphGrid"));
    setHeaders(headers);
    // Makes Qt send the hover events that event() turns into the hovered cell.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setRowCount(0);
}

// A new number of columns empties all cells, since their old indexes would fall on other places;
// the same number keeps them. A section with a heading glyph gets an empty title, so the pattern
// paints no text under the glyph.
void GlyphGrid::setHeaders(const QStringList& headers)
{
    QStringList upper;
    for (qsizetype i = 0; i < headers.size(); ++i)
        upper << (m_headingGlyphs.contains(int(i)) ? QString() : headers[i].toUpper());
    if (upper.size() != m_headers.size()) {
        m_cells = QList<Content>(qsizetype(m_rows) * upper.size());
        invalidateWidths();
    } else if (upper != m_headers) {
        invalidateWidths();
    }
    m_headers = upper;
    update(0, 0, width(), headerHeight());
}

// The glyph is remembered by section, so it may be set before that section exists, and a later
// setHeaders() still leaves the title empty.
void GlyphGrid::setHeadingGlyph(int section, const QString& glyph, const QFont& font)
{
    m_headingGlyphs.insert(section, {glyph, font});
    if (section >= 0 && section < m_headers.size())
        m_headers[section].clear();
    update(0, 0, width(), headerHeight());
}

void GlyphGrid::setHeaderHeight(int height)
{
    m_headerHeight = height;
    fitHeight();
}

int GlyphGrid::headerHeight() const
{
    return m_headerHeight ? *m_headerHeight : pattern().horizontalHeader()->sizeHint().height();
}

// Starts afresh even when the number is unchanged: cells, shades and the hovered cell all go,
// because they are kept by positions that may no longer exist.
void GlyphGrid::setRowCount(int rows)
{
    m_rows = rows;
    m_cells = QList<Content>(qsizetype(rows) * columnCount());
    invalidateWidths();
    m_shades.clear();
    m_hovered = -1;
    fitHeight();
}

// The height must be above 0, since rowAt() and paintEvent() divide by it.
void GlyphGrid::setRowHeight(int height)
{
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    fitHeight();
}

// A heading of 30 and 4 rows of 20 give 30 + 2 + 80 = 112 pixels.
void GlyphGrid::fitHeight()
{
    // As a table fits its rows: the heading, the rows and the two pixels of its frame's share.
    setFixedHeight(headerHeight() + 2 + m_rows * m_rowHeight);
    // Needed besides the new height, since setting the height it already has repaints nothing.
    update();
}

// Row and column must lie within the grid: a column equal to the count would land on the first
// cell of the next row.
void GlyphGrid::setCell(int row, int column, const GlyphCell& cell)
{
    m_cells[row * columnCount() + column] = cell;
    cellsChanged();
}

void GlyphGrid::setGlyphCell(int row, int column, const QList<GlyphRun>& runs, std::optional<double> size)
{
    setCell(row, column, GlyphCell::line(runs, GlyphRunStyle{size}));
}

void GlyphGrid::setText(int row, int column, const QString& text)
{
    m_cells[row * columnCount() + column] = text;
    cellsChanged();
}

QString GlyphGrid::cellText(int row, int column) const
{
    const Content& content = m_cells.at(row * columnCount() + column);
    if (const auto* cell = std::get_if<GlyphCell>(&content))
        return cell->plainText();
    if (const auto* text = std::get_if<QString>(&content))
        return *text;
    return {};
}

// Builds and measures the pattern ahead of time, so the first grid of that kind finds it ready.
void GlyphGrid::prepare(bool inScrollArea)
{
    Pattern::made(inScrollArea)->horizontalHeader()->sizeHint();
}

// The content of a scroll area is a child of its viewport, so the area itself is the grandparent.
// A grid nested deeper counts as standing outside.
const QTableWidget& GlyphGrid::pattern() const
{
    const QWidget* parent = parentWidget();
    return Pattern::get(m_headers, parent && qobject_cast<const QScrollArea*>(parent->parentWidget()));
}

void GlyphGrid::setColumnsFitCells(bool fit)
{
    m_fitCells = fit;
    invalidateWidths();
    update();
}

// A column past the present count may be named already; layColumns() passes it over until it
// exists.
void GlyphGrid::setColumnFitsContents(int column)
{
    if (!m_contentColumns.contains(column))
        m_contentColumns.append(column);
    invalidateWidths();
    update();
}

void GlyphGrid::setAlternatingRows(bool alternating)
{
    m_alternating = alternating;
    update();
}

// An override that returns true has drawn the cell, and paintEvent() leaves out its stored
// content. The row's panel is already painted by then.
bool GlyphGrid::paintOwnCell(QPainter*, const QStyleOptionViewItem&, int, int) const
{
    return false;
}

// The larger of this and the stored content's width counts, so 0 changes nothing.
int GlyphGrid::ownCellWidth(int, int) const
{
    return 0;
}

void GlyphGrid::cellsChanged()
{
    // The whole grid: a cell can widen its column and move the others, and the columns are laid
    // out again once, at the next paint, not for every cell a table fills (that was quadratic).
    invalidateWidths();
    update();
}

void GlyphGrid::setKeepsColumnsWhole(bool whole)
{
    if (whole == m_keepWhole)
        return;
    m_keepWhole = whole;
    invalidateWidths();
    // Asked for here as well, because invalidateWidths() does so only while the flag is on, and
    // switching it off also changes the minimum width.
    updateGeometry();
    update();
}

// Each column needs the largest of its widest cell, its title and the heading's minimum: 40, 55
// and 30 give 55. A heading glyph is measured in its own font with a margin on both sides, in
// place of its emptied title.
QList<int> GlyphGrid::leastColumnWidths() const
{
    QList<int> least = cellWidths();
    const QHeaderView& heading = *pattern().horizontalHeader();
    for (int c = 0; c < least.size(); ++c) {
        int title = heading.sectionSizeHint(c);
        if (const auto glyph = m_headingGlyphs.constFind(c); glyph != m_headingGlyphs.constEnd())
            title = QFontMetrics(glyph->second).horizontalAdvance(glyph->first) + 2 * heading.style()->pixelMetric(QStyle::PM_HeaderMargin);
        least[c] = std::max({least[c], title, heading.minimumSectionSize()});
    }
    return least;
}

// Measures every cell once and keeps the widest of each column until invalidateWidths(). Headings
// are not counted here.
const QList<int>& GlyphGrid::cellWidths() const
{
    if (!m_cellWidths) {
        const int n = columnCount();
        QList<int> widths(n, 0);
        const QStyleOptionViewItem base = baseOption();
        const QStyle* style = static_cast<const Pattern&>(pattern()).style();
        // A plain text is laid out by the style inside its focus margins.
        const int textMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, &base, &pattern()) + 1);
        for (qsizetype i = 0; i < m_cells.size(); ++i) {
            int need = 0;
            if (const auto* cell = std::get_if<GlyphCell>(&m_cells[i]))
                need = GlyphCellDelegate::cellWidth(*cell, base.font);
            else if (const auto* text = std::get_if<QString>(&m_cells[i]))
                need = base.fontMetrics.horizontalAdvance(*text) + textMargin;
            // With 4 columns, index 9 is row 2, column 1.
            need = std::max(need, ownCellWidth(int(i / n), int(i % n)));
            int& widest = widths[int(i % n)];
            widest = std::max(widest, need);
        }
        m_cellWidths = std::move(widths);
    }
    return *m_cellWidths;
}

// Hands out the width in three steps: columns that fit their contents take theirs first, then
// columns whose cells need more than an equal share are fixed at their need, and the others divide
// what is left.
QList<int> GlyphGrid::layColumns() const
{
    // As a heading stretching every section shares the width: the pixels left over go one each
    // to the first sections that share.
    const int n = columnCount();
    if (n == 0)
        return {};
    QList<bool> fixed(n, false);
    QList<int> widths(n, 0);
    int shared = width();
    int sharing = n;
    int narrowest = 0;
    if (!m_contentColumns.isEmpty()) {
        const QHeaderView& heading = *pattern().horizontalHeader();
        narrowest = heading.minimumSectionSize();
        for (int c : m_contentColumns) {
            // A column already fixed is skipped, or its width would be taken off the shared width
            // twice.
            if (c >= n || fixed[c])
                continue;
            fixed[c] = true;
            // The upper limit is raised to at least narrowest, because std::clamp needs its bounds
            // in order.
            widths[c] = std::clamp(std::max(cellWidths()[c], heading.sectionSizeHint(c)), narrowest,
                                   std::max(narrowest, heading.maximumSectionSize()));
            shared -= widths[c];
            --sharing;
        }
    }
    if (m_fitCells || m_keepWhole) {
        const QList<int> need = m_keepWhole ? leastColumnWidths() : cellWidths();
        int total = 0;
        for (int w : need)
            total += w;
        // Where not every cell can show whole, none is favoured. Where all can, one column at
        // least keeps sharing: the last one left always has room for its cells.
        if (total <= width()) {
            // Fixing a wide column shrinks the share of the others, so the columns are gone
            // through until nothing changes. With width 300 and needs of 90, 150 and 20 the share
            // is 100 and only the second is fixed; the share falls to 75, so the next round fixes
            // the first, and the third gets the remaining 60.
            for (bool more = true; more;) {
                more = false;
                for (int c = 0; c < n; ++c)
                    if (!fixed[c] && sharing > 1 && need[c] > shared / sharing) {
                        fixed[c] = true;
                        widths[c] = need[c];
                        shared -= need[c];
                        --sharing;
                        more = true;
                    }
            }
        }
    }
    // Every column took its own width, so there is no one to share with and the division below
    // would be by zero.
    if (sharing == 0)
        return widths;
    const int share = std::max(shared / sharing, narrowest);
    // 100 pixels over 3 columns give a share of 33 with 1 to spare, so 34, 33 and 33. When the
    // fixed columns have used up the width, nothing is spare.
    int spare = shared > 0 ? shared % sharing : 0;
    for (int c = 0; c < n; ++c)
        if (!fixed[c])
            widths[c] = share + (spare-- > 0 ? 1 : 0);
    return widths;
}

// Both go together, as the column widths are worked out from the cell widths.
void GlyphGrid::invalidateWidths()
{
    m_cellWidths.reset();
    m_columnWidths.reset();
    // The width asked for follows the cells.
    if (m_keepWhole)
        updateGeometry();
}

// The width they were laid out for is kept too, so a resize shares the columns out again without
// measuring the cells anew.
const QList<int>& GlyphGrid::columnWidths() const
{
    if (!m_columnWidths || m_columnWidthsAt != width()) {
        m_columnWidths = layColumns();
        m_columnWidthsAt = width();
    }
    return *m_columnWidths;
}

// With columns of 34, 33 and 33, a heading of 30 and rows of 20, row 2, column 1 starts at x 34
// and y 70.
QRect GlyphGrid::cellRect(int row, int column) const
{
    const QList<int>& widths = columnWidths();
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += widths[c];
    return QRect(x, headerHeight() + row * m_rowHeight, widths.value(column), m_rowHeight);
}

int GlyphGrid::rowAt(int y) const
{
    const int top = headerHeight();
    // Tested before dividing: integer division rounds towards zero and would count the pixels just
    // above the rows as row 0.
    if (y < top)
        return -1;
    const int row = (y - top) / m_rowHeight;
    // The two pixels below the last row would otherwise give a row that does not exist.
    return row < m_rows ? row : -1;
}

// No shade removes the row's own; if it had none, nothing is repainted.
void GlyphGrid::setRowShade(int row, const std::optional<QBrush>& shade)
{
    if (shade)
        m_shades.insert(row, *shade);
    else if (!m_shades.remove(row))
        return;
    update(0, headerHeight() + row * m_rowHeight, width(), m_rowHeight);
}

// Gives the index into m_cells, or -1 over the heading, below the rows or beside the columns.
int GlyphGrid::cellAt(const QPoint& pos) const
{
    const int row = pos.x() >= 0 && pos.x() < width() ? rowAt(pos.y()) : -1;
    if (row < 0)
        return -1;
    const QList<int>& widths = columnWidths();
    int x = 0;
    for (int c = 0; c < widths.size(); ++c) {
        x += widths[c];
        if (pos.x() < x)
            return row * columnCount() + c;
    }
    return -1;
}

// Only glyph cells have tips. The cell is measured with the same option it is painted with, so the
// x position meets the glyph drawn there.
QString GlyphGrid::toolTipAt(const QPoint& pos) const
{
    const int index = cellAt(pos);
    const GlyphCell* cell = index >= 0 ? std::get_if<GlyphCell>(&m_cells.at(index)) : nullptr;
    if (!cell)
        return {};
    const int n = columnCount();
    return GlyphCellDelegate::toolTipAt(cellOption(baseOption(), index / n, index % n), *cell, pos.x());
}

void GlyphGrid::setHovered(int cell)
{
    if (cell == m_hovered)
        return;
    // Keeps the division valid for a grid without columns.
    const int n = std::max(1, columnCount());
    if (m_hovered >= 0)
        update(cellRect(m_hovered / n, m_hovered % n));
    m_hovered = cell;
    if (m_hovered >= 0)
        update(cellRect(m_hovered / n, m_hovered % n));
}

QSize GlyphGrid::sizeHint() const
{
    return QSize(pattern().sizeHint().width(), height());
}

// When columns are kept whole, the least widths added up become the minimum, so a layout that
// respects it leaves no cell cut.
QSize GlyphGrid::minimumSizeHint() const
{
    if (m_keepWhole) {
        int total = 0;
        for (int w : leastColumnWidths())
            total += w;
        return QSize(total, height());
    }
    return QSize(pattern().minimumSizeHint().width(), height());
}

bool GlyphGrid::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // Text measures depend on font and style, so the cached widths no longer hold.
        invalidateWidths();
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setHovered(cellAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        setHovered(-1);
        break;
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // Taken as handled even without a tip, so the event does not go on to a parent widget.
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

// Paints the backgrounds, the heading if the dirty area reaches it, and then only the cells that
// area touches, each with its row panel first and its content on top.
void GlyphGrid::paintEvent(QPaintEvent* event)
{
    const auto& pattern = static_cast<const Pattern&>(this->pattern());
    QStyle* style = pattern.style();
    QPainter painter(this);
    painter.setFont(font());
    const QRect dirty = event->rect();
    const int top = headerHeight();
    // The table's own background, then its rows' (the view's), as a shown table paints them.
    painter.fillRect(rect(), pattern.palette().brush(QPalette::Base));
    const QWidget* view = pattern.viewport();
    painter.fillRect(QRect(0, top, width(), height() - top),
                     view->palette().brush(view->backgroundRole()));

    const QList<int>& widths = columnWidths();
    if (dirty.top() < top) {
        int x = 0;
        for (int c = 0; c < widths.size(); ++c) {
            const QRect section(x, 0, widths[c], top);
            painter.save();
            pattern.header().paintAt(&painter, section, c);
            painter.restore();
            if (const auto glyph = m_headingGlyphs.constFind(c); glyph != m_headingGlyphs.constEnd())
                GlyphHeader::drawGlyph(&painter, section, glyph->first, glyph->second,
                                       pattern.header().palette().color(QPalette::WindowText));
            x += widths[c];
        }
    }

    const QStyleOptionViewItem base = baseOption();
    // With the heading at 30 and rows of 20, a dirty area from y 70 to 109 covers rows 2 to 3. An
    // area within the heading can still round to row 0; the intersects() test drops those cells.
    const int first = std::max(0, (dirty.top() - top) / m_rowHeight);
    const int last = std::min(m_rows - 1, (dirty.bottom() - top) / m_rowHeight);
    for (int r = first; r <= last; ++r) {
        for (int c = 0; c < widths.size(); ++c) {
            QStyleOptionViewItem option = cellOption(base, r, c);
            if (!option.rect.intersects(dirty))
                continue;
            const int index = r * columnCount() + c;
            style->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, &pattern);
            if (paintOwnCell(&painter, option, r, c))
                continue;
            const Content& content = m_cells.at(index);
            const std::optional<QBrush> shade =
                m_shades.contains(r) ? std::optional<QBrush>(m_shades.value(r)) : std::nullopt;
            if (const auto* cell = std::get_if<GlyphCell>(&content)) {
                GlyphCellDelegate::paintCell(&painter, option, *cell, shade);
                continue;
            }
            if (const auto* text = std::get_if<QString>(&content)) {
                option.text = *text;
                option.features |= QStyleOptionViewItem::HasDisplay;
                option.displayAlignment = Qt::AlignCenter;
                if (shade)
                    option.backgroundBrush = *shade;
            }
            style->drawControl(QStyle::CE_ItemViewItem, &option, &painter, &pattern);
        }
    }
}

// The pattern supplies what the style sheet sets, while font, locale and the active and enabled
// states come from this grid, since the pattern is shared and never shown.
QStyleOptionViewItem GlyphGrid::baseOption() const
{
    QStyleOptionViewItem base = static_cast<const Pattern&>(pattern()).itemOption();
    base.font = font();
    base.fontMetrics = fontMetrics();
    base.locale = locale();
    base.state.setFlag(QStyle::State_Active, isActiveWindow());
    base.state.setFlag(QStyle::State_Enabled, isEnabled());
    base.styleObject = nullptr;
    return base;
}

QStyleOptionViewItem GlyphGrid::cellOption(const QStyleOptionViewItem& base, int row, int column) const
{
    QStyleOptionViewItem option = base;
    // Rows count from 0, so rows 1, 3, 5 and so on get the alternate colour.
    option.features.setFlag(QStyleOptionViewItem::Alternate, m_alternating && (row & 1));
    option.rect = cellRect(row, column);
    option.state.setFlag(QStyle::State_MouseOver, row * columnCount() + column == m_hovered);
    return option;
}

} // namespace orvelle
