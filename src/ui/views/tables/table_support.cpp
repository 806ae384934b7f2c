/*
 * Lays out and paints the grids of the tables, and gives the views around them their colours,
 * cards, headings and recalculation. A cell becomes a text document, which is measured for row
 * heights and column needs, kept, and later drawn by the paint event. PaintedGrid keeps these
 * documents and heights until the content, font, padding or text colour changes, so a setter that
 * affects them must drop them before anything is measured again. TableView calculates first, then
 * builds, and follows later events through a subscription. ResponsivePair stacks two widgets or
 * sets them side by side according to its width.
 */
#include "ui/views/tables/table_support.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "storage/events.h"
#include "ui/views/result_switcher.h"
#include "ui/widgets/overlays/band_fill.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/headline.h"
#include "wheel/astrogram_controller.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace orvelle::tables {

// Makes a cell of one line with one run. Weight and colour are set on the cell, so cellDocument()
// applies them to the run, which has none of its own.
Cell Cell::text(const QString& text, Qt::Alignment align, std::optional<int> weight, std::optional<QColor> color)
{
    Cell cell({Line{Run::plain(text)}}, align);
    cell.weight = weight;
    cell.color = color;
    return cell;
}

// Joins the runs of a line without a separator and the lines with a newline, dropping all
// formatting.
QString Cell::plainText() const
{
    QStringList out;
    for (const Line& line : lines) {
        QString text;
        for (const Run& run : line)
            text += run.text;
        out << text;
    }
    return out.join(QLatin1Char('\n'));
}

// Builds the document that is both measured and drawn. A width of zero or less sets no text width,
// so the lines keep their natural length; callers pass -1 for that.
std::unique_ptr<QTextDocument> cellDocument(const Cell& cell, const QFont& base, const QColor& text, double width)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    QFont font = base;
    if (cell.size)
        font.setPixelSize(int(std::lround(*cell.size)));
    if (cell.weight)
        font.setWeight(QFont::Weight(*cell.weight));
    doc->setDefaultFont(font);
    QTextOption option;
    // An elided cell must stay on one line per Line, as layCell() cuts it to fit; other cells may
    // break even inside a word when the column is narrow.
    option.setWrapMode(cell.elide ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(cell.align & Qt::AlignHorizontal_Mask);
    doc->setDefaultTextOption(option);
    if (width > 0)
        doc->setTextWidth(width);

    QTextCursor cursor(doc.get());
    QTextBlockFormat block;
    block.setAlignment(cell.align & Qt::AlignHorizontal_Mask);
    bool first = true;
    for (const Line& line : cell.lines) {
        // A new document already holds one empty block. The first line takes it over; inserting a
        // block there would leave a blank line on top.
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
        for (const Run& run : line) {
            QTextCharFormat format;
            QFont runFont = font;
            if (run.glyph) {
                // QFontInfo gives the pixel size in use even where the font was set in points and
                // QFont::pixelSize() would be -1. A 10 pixel text gets 13 pixel glyphs.
                runFont.setFamilies({Fonts::glyphFamily()});
                // The glyph font draws small at the text's size; unless told, a third larger.
                if (!run.size && !cell.size)
                    runFont.setPixelSize(int(std::lround(QFontInfo(font).pixelSize() * 1.3)));
            }
            if (run.size)
                runFont.setPixelSize(int(std::lround(*run.size)));
            if (run.weight)
                runFont.setWeight(QFont::Weight(*run.weight));
            if (run.letterSpacing != 0)
                runFont.setLetterSpacing(QFont::AbsoluteSpacing, run.letterSpacing);
            format.setFont(runFont);
            // The nearest colour wins: the run's, then the cell's, then the text colour passed in.
            // It is fixed in the document here, so a new theme needs new documents.
            format.setForeground(run.color.value_or(cell.color.value_or(text)));
            cursor.insertText(run.text, format);
        }
    }
    return doc;
}

// Lays out one cell for the given inner width. A cell without lines gives a result with no
// document and is skipped by drawLaidCell().
LaidCell layCell(const Cell& cell, const QFont& base, const QColor& text, double width)
{
    LaidCell laid;
    if (cell.lines.isEmpty())
        return laid;
    // The cut is made in a copy, so the cell itself keeps its full text for another width.
    Cell shown = cell;
    if (cell.elide) {
        // Cut each line's last runs so that the line fits, ending in an ellipsis.
        for (Line& line : shown.lines) {
            auto doc = cellDocument(Cell({line}, cell.align), base, text, -1);
            if (doc->idealWidth() <= width)
                continue;
            QFont f = base;
            if (cell.size)
                f.setPixelSize(int(std::lround(*cell.size)));
            if (!line.isEmpty() && line.last().size)
                f.setPixelSize(int(std::lround(*line.last().size)));
            double used = 0;
            Line cut;
            for (const Run& run : line) {
                QFont rf = f;
                if (run.size)
                    rf.setPixelSize(int(std::lround(*run.size)));
                const double w = QFontMetricsF(rf).horizontalAdvance(run.text);
                // Runs that fit are kept whole, the first that does not is shortened into what is
                // left, and those after it are dropped. With a width of 100 and runs of 60 and 70,
                // the second is elided to 40.
                if (used + w <= width) {
                    cut << run;
                    used += w;
                    continue;
                }
                Run last = run;
                last.text = QFontMetricsF(rf).elidedText(run.text, Qt::ElideRight, std::max(0.0, width - used));
                cut << last;
                break;
            }
            line = cut;
        }
    }
    // An elided document gets no text width, so it cannot align itself; drawLaidCell() does that
    // from its ideal width. A wrapped one aligns within the width given here.
    std::unique_ptr<QTextDocument> doc = cellDocument(shown, base, text, cell.elide ? -1 : width);
    if (!cell.elide)
        doc->setTextWidth(width);
    // The height is read before the document is moved into the result.
    laid.height = doc->size().height();
    laid.doc = std::move(doc);
    return laid;
}

// Draws a document laid out earlier, without measuring it again. Vertical placement is done here
// in both cases; horizontal placement only for elided cells, since the others align inside their
// own text width.
void drawLaidCell(QPainter& painter, const QRectF& rect, const Cell& cell, const LaidCell& laid, const QColor& text)
{
    if (!laid.doc)
        return;
    const double h = laid.height;
    double top = rect.top();
    // Text 20 high in a rectangle of 40 starts 10 below the top when centred and 20 below when at
    // the bottom.
    if (cell.align & Qt::AlignVCenter)
        top += (rect.height() - h) / 2;
    else if (cell.align & Qt::AlignBottom)
        top += rect.height() - h;
    // The extra shift belongs to a document narrower than its cell; measureRows() sets it when it
    // reuses a natural layout.
    double left = rect.left() + laid.left;
    if (cell.elide) {
        const double w = laid.doc->idealWidth();
        if (cell.align & Qt::AlignHCenter)
            left += (rect.width() - w) / 2;
        else if (cell.align & Qt::AlignRight)
            left += rect.width() - w;
    }
    // The translation is undone afterwards, or each following cell would be drawn from this one's
    // corner.
    painter.save();
    painter.translate(left, top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, text);
    laid.doc->documentLayout()->draw(&painter, context);
    painter.restore();
}

// Lays out and draws in one go and keeps nothing, so each call pays for a new document.
// PaintedGrid uses layCell() and drawLaidCell() apart for that reason.
void paintCell(QPainter& painter, const QRectF& rect, const Cell& cell, const QFont& base, const QColor& text)
{
    drawLaidCell(painter, rect, cell, layCell(cell, base, text, rect.width()), text);
}

std::optional<CalculationResult> currentTableResult()
{
    return AstrogramController::instance().currentResult();
}

RadixHoroscopePtr chartInUse()
{
    return RadixHoroscope::inUse(AstrogramController::instance().currentChart(),
                                 AstrogramController::instance().synastryPaintMode());
}

bool showsTwoCharts()
{
    return AstrogramController::instance().type() == AstrogramType::synastry;
}

bool trueNodeChosen()
{
    // hasSettings() is asked first, so the settings are not read while there are none; the answer
    // is then false.
    return App::hasSettings() && App::settings().moonNodeType == MoonNodeType::TRUE;
}

// Only the two lunar node letters are replaced, by the glyph that matches the node type in the
// settings. Any other text passes through unchanged.
QString displayGlyph(const QString& glyph)
{
    if (glyph == QLatin1String("K"))
        return Planet(Planet::MOON_ASC_NODE).glyph(trueNodeChosen());
    if (glyph == QLatin1String("L"))
        return Planet(Planet::MOON_DESC_NODE).glyph(trueNodeChosen());
    return glyph;
}

QColor primaryColor()
{
    return ThemeData::current().primaryColor;
}

QColor disabledColor()
{
    return ThemeData::current().disabledColor;
}

// The theme's own text colour if it has one, otherwise white on a dark theme and black on a light
// one.
QColor textColor()
{
    const ThemeData& theme = ThemeData::current();
    if (theme.textColor)
        return *theme.textColor;
    return theme.brightness() == Brightness::dark ? QColor(Qt::white) : QColor(Qt::black);
}

// Picks a readable text colour for a tint that may be translucent. The tint is first blended over
// the card colour by its alpha, then the weighted brightness is compared with one half. On a white
// card, opaque black gives 0 and so white text; black at a quarter alpha gives about 0.75 and so
// the usual text colour.
QColor textOn(const QColor& tint)
{
    const QColor card = ThemeData::current().cardColor;
    const double a = tint.alphaF();
    const double r = tint.redF() * a + card.redF() * (1 - a);
    const double g = tint.greenF() * a + card.greenF() * (1 - a);
    const double b = tint.blueF() * a + card.blueF() * (1 - a);
    const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    return luminance < 0.5 ? QColor(Qt::white) : textColor();
}

// ---------------------------------------------------------------------------------------------
// PaintedGrid

PaintedGrid::PaintedGrid(QWidget* parent) : QWidget(parent)
{
    // Cells are measured with the glyph family, so the fonts are loaded before any layout can be
    // asked for.
    Fonts::load();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // sizePolicy() returns a copy, so the height-for-width flag takes effect only once the copy is
    // set back. Layouts then ask heightForWidth().
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
}

// Forgets everything derived from the cells. The value -1 matches no real width and marks the
// natural width as not yet computed, so the next request measures again.
void PaintedGrid::dropLayouts()
{
    m_heights.clear();
    m_laidWidth = -1;
    m_laidHeights.clear();
    m_laid.clear();
    m_laidHeader.clear();
    m_naturals.clear();
    m_natural = -1;
}

// Every path that uses kept layouts comes through here first. Since it may drop them, a reference
// to kept heights or layouts must be fetched after the call, not before.
void PaintedGrid::checkColours() const
{
    const QColor text = textColor();
    if (text == m_laidText)
        return;
    // The colour is in the laid-out runs: a theme switch lays them out again.
    const_cast<PaintedGrid*>(this)->dropLayouts();
    m_laidText = text;
}

// Like the other setters that change measures, it drops the layouts first, then tells the parent
// layout, and last sets the new minimum height, which already measures the new content.
void PaintedGrid::setColumns(QList<Column> columns)
{
    m_columns = std::move(columns);
    dropLayouts();
    updateGeometry();
    update();
    fitHeight();
}

void PaintedGrid::setRows(QList<QList<Cell>> rows)
{
    m_rows = std::move(rows);
    dropLayouts();
    updateGeometry();
    update();
    fitHeight();
}

void PaintedGrid::setHeader(QList<Cell> header, int height, std::optional<QColor> tint)
{
    m_header = std::move(header);
    // An empty header has height 0 whatever was asked, so a height above 0 is the test for a
    // header elsewhere.
    m_headerHeight = m_header.isEmpty() ? 0 : height;
    m_headerTint = tint;
    dropLayouts();
    updateGeometry();
    update();
    fitHeight();
}

void PaintedGrid::setPadding(int padding)
{
    m_padding = padding;
    dropLayouts();
    updateGeometry();
    fitHeight();
}

// The lines are drawn over the cells and take no room, so a repaint is enough and the layouts stay
// valid.
void PaintedGrid::setInnerLines(bool lines)
{
    m_lines = lines;
    update();
}

void PaintedGrid::setMinimumTableWidth(int width)
{
    m_minWidth = width;
    updateGeometry();
}

// Fixed columns get their width and the flexible ones share the rest by ratio. At 500 wide, one
// fixed column of 100 and flexes of 1 and 3 give 100, 100 and 300. If the fixed columns already
// fill the width, the flexible ones get 0.
QList<double> PaintedGrid::columnWidths(int width) const
{
    double fixed = 0;
    double flex = 0;
    for (const Column& c : m_columns) {
        fixed += c.fixed;
        if (c.fixed == 0)
            flex += c.flex;
    }
    const double rest = std::max(0.0, width - fixed);
    QList<double> out;
    for (const Column& c : m_columns)
        out << (c.fixed > 0 ? double(c.fixed) : (flex > 0 ? rest * c.flex / flex : 0));
    return out;
}

// Keeps the full layout for a single width, the one to be painted. Asking again for the same width
// costs nothing.
void PaintedGrid::layCells(int width) const
{
    checkColours();
    if (width == m_laidWidth)
        return;
    const QList<double> widths = columnWidths(width);
    std::vector<std::vector<LaidCell>> laid;
    const QList<int> heights = measureRows(widths, &laid);
    std::vector<LaidCell> header;
    if (m_headerHeight > 0) {
        // Header cells are laid out in the colour that reads on the tint, not in the text colour
        // of the rows.
        const QColor onTint = textOn(m_headerTint.value_or(palette().color(QPalette::AlternateBase)));
        for (int c = 0; c < m_header.size() && c < widths.size(); ++c) {
            header.push_back(layCell(m_header[c], font(), onTint, widths[c] - 2 * m_padding));
            ++m_cellLayouts;
        }
    }
    // The four members change together after all is measured, so cells, header and heights belong
    // to the same width.
    m_laid = std::move(laid);
    m_laidHeader = std::move(header);
    m_laidWidth = width;
    m_laidHeights = heights;
}

// Measures the rows and, if keep is given, also stores one layout per visited cell, at the same
// indexes that paintEvent() reads. With a null keep only the heights are worked out.
QList<int> PaintedGrid::measureRows(const QList<double>& widths, std::vector<std::vector<LaidCell>>* keep) const
{
    const QColor text = m_laidText;
    if (keep)
        keep->assign(m_rows.size(), {});
    QList<int> heights;
    for (int r = 0; r < m_rows.size(); ++r) {
        const QList<Cell>& row = m_rows[r];
        double h = 0;
        for (int c = 0; c < row.size() && c < widths.size(); ++c) {
            const Cell& cell = row[c];
            // At least one pixel, because cellDocument() takes zero or less to mean no wrapping at
            // all.
            const double inner = std::max(1.0, widths[c] - 2 * m_padding);
            const double padding = 2 * cell.verticalPadding.value_or(m_padding);
            // Text that fits unwrapped reuses its natural layout at any wider width; only cells
            // that must wrap or be cut are laid out again.
            if (const LaidCell* fits = fitting(r, c, inner)) {
                if (keep) {
                    // The copy shares the document and has its own shift. With 120 inside and a
                    // text width of 80, centred text moves by 20 and right-aligned text by 40.
                    LaidCell moved = *fits;
                    const double spare = inner - fits->doc->textWidth();
                    if (cell.align & Qt::AlignHCenter)
                        moved.left = spare / 2;
                    else if (cell.align & Qt::AlignRight)
                        moved.left = spare;
                    (*keep)[r].push_back(std::move(moved));
                }
                h = std::max(h, fits->height + padding);
                continue;
            }
            if (keep)
                (*keep)[r].push_back(layCell(cell, font(), text, inner));
            ++m_cellLayouts;
            // An elided cell needs the height of its whole line, not of the cut one; an empty
            // cell needs none, as when it is laid.
            const double needed = cell.lines.isEmpty()       ? 0.0
                                  : keep && !cell.elide ? (*keep)[r].back().height
                                                        : cellDocument(cell, font(), text, cell.elide ? -1 : inner)->size().height();
            h = std::max(h, needed + padding);
        }
        // Rounded up, so 20.2 becomes 21 and the last line is not clipped.
        heights << int(std::ceil(h));
    }
    return heights;
}

// The layout of a cell at its own unwrapped width, built for all cells on the first request. Empty
// and elided cells get an entry without a document, which keeps the indexes in step with the rows.
// The reference holds until the layouts are dropped.
const LaidCell& PaintedGrid::natural(int row, int column) const
{
    checkColours();
    if (m_naturals.empty()) {
        m_naturals.resize(m_rows.size());
        for (int r = 0; r < m_rows.size(); ++r)
            for (const Cell& cell : m_rows[r]) {
                LaidCell laid;
                if (!cell.lines.isEmpty() && !cell.elide) {
                    std::shared_ptr<QTextDocument> doc = cellDocument(cell, font(), m_laidText, -1);
                    // Laid out again at its own width (and a pixel to spare) so that its lines
                    // align within it as they would within any wider cell.
                    doc->setTextWidth(std::ceil(doc->idealWidth()) + 1);
                    laid.height = doc->size().height();
                    laid.doc = std::move(doc);
                    ++m_cellLayouts;
                }
                m_naturals[r].push_back(std::move(laid));
            }
    }
    return m_naturals[row][column];
}

// Returns null when the cell has no natural layout or is wider than the room inside; the caller
// then lays it out for that width.
const LaidCell* PaintedGrid::fitting(int row, int column, double inner) const
{
    const LaidCell& laid = natural(row, column);
    return laid.doc && laid.doc->textWidth() <= inner ? &laid : nullptr;
}

// Looks first at the painted layout, then at the heights kept for other widths, and measures only
// when both fail. The returned reference is good only until the kept heights are next changed.
const QList<int>& PaintedGrid::rowHeights(int width) const
{
    checkColours();
    if (width == m_laidWidth)
        return m_laidHeights;
    auto it = m_heights.constFind(width);
    if (it != m_heights.constEnd())
        return *it;
    // At the grid's own width the cells will be painted too, so they are laid out in full and
    // kept.
    if (width == this->width()) {
        layCells(width);
        return m_laidHeights;
    }
    // A width asked by a layout, not the grid's own: measure without keeping the cells.
    const QList<int> heights = measureRows(columnWidths(width), nullptr);
    // Keeps the cache small while a window is dragged through many widths: once nine are stored,
    // all are dropped before the next goes in.
    if (m_heights.size() > 8)
        m_heights.clear();
    return *m_heights.insert(width, heights);
}

int PaintedGrid::heightForWidth(int width) const
{
    int h = m_headerHeight;
    for (int r : rowHeights(width))
        h += r;
    return h;
}

// The width at which no flexible column has to wrap. It is kept until the layouts are dropped and
// is never below the minimum table width at the time it is computed.
int PaintedGrid::naturalWidth() const
{
    checkColours();
    if (m_natural >= 0)
        return m_natural;
    const QColor text = m_laidText;
    // The widest cell of each column decides what it needs; flexible columns share by ratio,
    // so the grid needs the largest need per share.
    double perFlex = 0;
    double fixed = 0;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].fixed > 0) {
            fixed += m_columns[c].fixed;
            continue;
        }
        double need = 0;
        for (int r = 0; r < m_rows.size(); ++r)
            if (c < m_rows[r].size()) {
                // Elided cells have no natural layout, so their whole uncut line is measured here.
                if (const LaidCell& laid = natural(r, c); laid.doc)
                    need = std::max(need, laid.doc->idealWidth());
                else if (!m_rows[r][c].lines.isEmpty())
                    need = std::max(need, cellDocument(m_rows[r][c], font(), text, -1)->idealWidth());
            }
        if (c < m_header.size())
            need = std::max(need, cellDocument(m_header[c], font(), text, -1)->idealWidth());
        // With padding 8, a need of 80 at flex 1 asks for 96 per share and a need of 184 at flex 4
        // for 50. The larger, 96, times 5 shares gives a width of 480.
        perFlex = std::max(perFlex, (need + 2 * m_padding) / m_columns[c].flex);
    }
    double flex = 0;
    for (const Column& c : m_columns)
        if (c.fixed == 0)
            flex += c.flex;
    const double w = fixed + perFlex * flex;
    m_natural = std::max(m_minWidth, int(std::ceil(w)));
    return m_natural;
}

QSize PaintedGrid::sizeHint() const
{
    const int w = naturalWidth();
    return {w, heightForWidth(w)};
}

QSize PaintedGrid::minimumSizeHint() const
{
    // The height is left at 0 here; fitHeight() sets the real minimum for the current width.
    return {m_minWidth, 0};
}

// The whole cell with its padding, in widget coordinates below the header. The row and the column
// must exist.
QRect PaintedGrid::cellRect(int row, int column) const
{
    const QList<int>& heights = rowHeights(width());
    const QList<double> widths = columnWidths(width());
    double x = 0;
    for (int c = 0; c < column; ++c)
        x += widths[c];
    int y = m_headerHeight;
    for (int r = 0; r < row; ++r)
        y += heights[r];
    return QRectF(x, y, widths[column], heights[row]).toRect();
}

void PaintedGrid::fitHeight()
{
    // Before the grid has a width there is nothing to wrap the rows at; resizeEvent() comes back
    // here once it has one.
    if (width() <= 0)
        return;
    // Rows wrap at the width the grid was given; ask for the height they need there, which
    // layouts that place by size hints would not give.
    const int needed = heightForWidth(width());
    // Set only on a real change: a new minimum can make the parent lay out again and resize the
    // grid, which leads back here.
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
}

void PaintedGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

void PaintedGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Font, palette and style all enter the documents or their measures, so the layouts cannot
    // outlive a change of these.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange) {
        dropLayouts();
        updateGeometry();
        update();
    }
}

void PaintedGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Must come before the members below are read: it makes the laid cells, heights and text
    // colour match the present width and theme.
    layCells(width());
    const QList<int>& heights = m_laidHeights;
    const QList<double> widths = columnWidths(width());
    const QColor text = m_laidText;
    const QRect exposed = event->rect();

    if (m_headerHeight > 0) {
        const QColor tint = m_headerTint.value_or(palette().color(QPalette::AlternateBase));
        p.fillRect(QRect(0, 0, width(), m_headerHeight), tint);
        const QColor onTint = textOn(tint);
        double x = 0;
        for (int c = 0; c < m_header.size() && c < widths.size(); ++c) {
            drawLaidCell(p, QRectF(x + m_padding, 0, widths[c] - 2 * m_padding, m_headerHeight), m_header[c],
                         m_laidHeader[c], onTint);
            x += widths[c];
        }
    }

    double y = m_headerHeight;
    for (int r = 0; r < m_rows.size(); ++r) {
        const int h = heights[r];
        // In a long scrolled table most rows lie outside what is repainted.
        if (y > exposed.bottom() + 1 || y + h < exposed.top() - 1) {
            // A skipped row still moves y on, or the rows after it would be drawn too high.
            y += h;
            continue;
        }
        double x = 0;
        for (int c = 0; c < m_rows[r].size() && c < widths.size(); ++c) {
            // The background covers the whole cell, padding included; only the text is inset.
            if (m_rows[r][c].background)
                p.fillRect(QRectF(x, y, widths[c], h), *m_rows[r][c].background);
            const int vertical = m_rows[r][c].verticalPadding.value_or(m_padding);
            drawLaidCell(p, QRectF(x + m_padding, y + vertical, widths[c] - 2 * m_padding, h - 2 * vertical),
                         m_rows[r][c], m_laid[r][c], text);
            x += widths[c];
        }
        y += h;
    }

    if (!m_lines)
        return;
    QColor line = kLineColor;
    if (ThemeData::current().brightness() == Brightness::dark)
        line = QColor(255, 255, 255, 31); // the same hairline, visible on a dark card
    // Without antialiasing a line stays on one row of pixels instead of being blended over two.
    p.setRenderHint(QPainter::Antialiasing, false);
    QList<int> rowLines;
    double ly = m_headerHeight;
    // Lines go between rows, not below the last. A header of 30 and three rows of 20 give lines at
    // 50 and 70, and the one under the header at 30.
    for (int r = 0; r + 1 < m_rows.size(); ++r) {
        ly += heights[r];
        rowLines << int(ly);
    }
    if (m_headerHeight > 0 && !m_rows.isEmpty())
        rowLines << m_headerHeight;
    QList<double> columnLines;
    double lx = 0;
    for (int c = 0; c + 1 < widths.size(); ++c) {
        lx += widths[c];
        columnLines << lx;
    }
    if (devicePixelRatioF() != 1.0) {
        // A cosmetic pen: the same one-pixel hairline, drawn without the stroker.
        QPen hairline(line, 1);
        hairline.setCosmetic(true);
        p.setPen(hairline);
        for (const int y : rowLines)
            p.drawLine(QPointF(0, y), QPointF(width(), y));
        for (const double x : columnLines)
            p.drawLine(QPointF(x, 0), QPointF(x, height()));
        return;
    }
    // The pixels the hairline pen gives, filled: the pen hands a line of more than about a hundred
    // pixels to Qt's thread pool to blend.
    for (const int y : rowLines)
        p.fillRect(QRect(0, y, width(), 1), line);
    // Column edges can be fractional, so they are brought down to a whole pixel: 133.3 is filled
    // at 133.
    for (const double x : columnLines)
        fillInBands(p, QRect(int(std::floor(x)), 0, 1, height()), line);
}

// Tooltip requests are answered here in full: the cell under the mouse shows its text if it has
// one, otherwise an open tip is hidden. Other events go to QWidget.
bool PaintedGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (int r = 0; r < m_rows.size(); ++r)
            for (int c = 0; c < m_rows[r].size(); ++c)
                if (cellRect(r, c).contains(help->pos()) && !m_rows[r][c].toolTip.isEmpty()) {
                    // With the cell's rectangle given, Qt hides the tip once the mouse leaves that
                    // cell.
                    QToolTip::showText(help->globalPos(), m_rows[r][c].toolTip, this, cellRect(r, c));
                    return true;
                }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------
// Layout pieces

QWidget* card(QWidget* child, int margin, int minWidth, int innerMargin)
{
    // Returned without a parent, so the caller must place it in a layout or own it; the child
    // becomes part of the frame.
    auto* outer = new QWidget;
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(margin, margin, margin, margin);
    auto* frame = new QFrame(outer);
    frame->setProperty("role", QStringLiteral("card"));
    frame->setObjectName(QStringLiteral("tableCard"));
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(innerMargin, innerMargin, innerMargin, innerMargin);
    inner->addWidget(child);
    // The minimum is the frame's, without the outer margin: 300 with a margin of 10 needs 320 in
    // all.
    if (minWidth > 0)
        frame->setMinimumWidth(minWidth);
    outerLayout->addWidget(frame);
    return outer;
}

namespace {

void colourHeading(Headline* headline)
{
    QPalette palette = headline->label()->palette();
    palette.setColor(QPalette::WindowText, primaryColor());
    headline->label()->setPalette(palette);
    // The application's style sheet colours labels; the heading keeps the primary colour.
    headline->label()->setStyleSheet(QStringLiteral("color: %1;").arg(primaryColor().name()));
}

} // namespace

QWidget* heading(const Tr& text)
{
    Headline* headline = Headline::h3(text.text().toUpper(), primaryColor(), std::nullopt, QMargins(10, 0, 0, 0));
    // Both languages are stored on the widget so that TableView::changeEvent() can swap the text
    // later. The property also marks which headlines are headings of this kind and may be
    // recoloured.
    headline->setProperty("headingHu", text.hu);
    headline->setProperty("headingEn", text.en);
    colourHeading(headline);
    return headline;
}

QWidget* headedCard(const Tr& title, QWidget* grid, int minWidth)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(heading(title));
    column->addWidget(card(grid, 10, minWidth));
    // The stretch takes spare height, so heading and card stay together at the top.
    column->addStretch();
    return box;
}

// Calculates, subscribes, then builds, in that order, so rebuild() finds results in place. Later
// events run calculate and fill, not rebuild(). Called from a constructor, rebuild() reaches the
// override of the class being constructed, so the members it uses must be set by then. The
// subscription goes to the caller to keep.
ScopedSubscription TableView::computeAndFollow(std::function<void()> calculate, std::function<void()> fill)
{
    guarded(this, calculate);
    // The handler may be called after the view is gone; the guarded pointer then reads as null and
    // the event is passed over.
    QPointer<TableView> self(this);
    ScopedSubscription subscription = Events::on([self, calculate, fill](const Event& e) {
        if (!self || (e.name != QLatin1String("astrogram.changed") && e.name != QLatin1String("frame.closed")))
            return;
        guarded(self, [&] {
            calculate();
            fill();
        });
    });
    guarded(this, [&] { rebuild(); });
    return subscription;
}

TableView::TableView(QWidget* parent) : QWidget(parent) {}

void TableView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A theme change: the headings and the cells, which hold the theme's colours, are drawn
    // anew. A palette change of the view's own (a new parent's) leaves them as they are.
    if (event->type() == QEvent::PaletteChange && m_theme.changed()) {
        for (Headline* headline : findChildren<Headline*>())
            if (headline->property("headingHu").isValid())
                colourHeading(headline);
        guarded(this, [this] { rebuild(); });
        return;
    }
    // On a language change only the headings are given new text here, from the two versions stored
    // by heading().
    if (event->type() != QEvent::LanguageChange)
        return;
    for (Headline* headline : findChildren<Headline*>())
        if (headline->property("headingHu").isValid())
            headline->label()->setText(
                Texts::pick(headline->property("headingHu").toString(), headline->property("headingEn").toString())
                    .toUpper());
}

// Can be called on every rebuild: it removes the switcher when one chart is shown, refreshes an
// existing one, and otherwise creates it at the top of the column.
void TableView::placeSwitcher(QVBoxLayout* column)
{
    if (!showsTwoCharts()) {
        if (m_switcherRow) {
            // deleteLater() acts only when control returns to the event loop, so the row is hidden
            // now. The pointers are cleared at once, so that a later call builds a new row; the
            // switcher goes with its parent row.
            m_switcherRow->hide();
            m_switcherRow->deleteLater();
            m_switcherRow = nullptr;
            m_switcher = nullptr;
        }
        return;
    }
    if (m_switcher) {
        m_switcher->refresh();
        return;
    }
    m_switcherRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_switcherRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_switcher = new ResultSwitcher(&AstrogramController::instance(), m_switcherRow);
    row->addStretch();
    row->addWidget(m_switcher);
    row->addStretch();
    column->insertWidget(0, m_switcherRow);
}

ResponsivePair::ResponsivePair(QWidget* first, QWidget* second, int breakpoint, bool equalWidths, QWidget* parent)
    : QWidget(parent), m_first(first), m_second(second), m_breakpoint(breakpoint), m_equal(equalWidths)
{
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    // The side-by-side minimum must not keep the pair from narrowing to where it stacks.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The order of the four items matters: arrange() addresses the edge stretches as 0 and 3 and
    // the widgets as 1 and 2.
    m_layout->addStretch(0);
    m_layout->addWidget(first);
    m_layout->addWidget(second);
    m_layout->addStretch(0);
    arrange(0);
}

// Side by side from the breakpoint on: at 800, a width of 799 stacks and 800 does not. Does
// nothing while the arrangement stays the same, as it is called on every resize.
void ResponsivePair::arrange(int width)
{
    const bool side = width >= m_breakpoint;
    if (side == m_sideBySide && m_layout->direction() == (side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    m_sideBySide = side;
    m_layout->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Side by side, equal blocks share the width between them; otherwise the edges take the spare
    // room and the pair sits in the middle. Stacked, no stretch applies.
    const int blockStretch = side && m_equal ? 1 : 0;
    const int edgeStretch = side && !m_equal ? 1 : 0;
    m_layout->setStretch(0, edgeStretch);
    m_layout->setStretch(1, blockStretch);
    m_layout->setStretch(2, blockStretch);
    m_layout->setStretch(3, edgeStretch);
}

// The pair can always stack, so it needs only the wider of the two: 300 and 420 give 420, not 720.
QSize ResponsivePair::minimumSizeHint() const
{
    const QSize a = m_first->minimumSizeHint();
    const QSize b = m_second->minimumSizeHint();
    return {std::max(a.width(), b.width()), 0};
}

void ResponsivePair::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width());
}

} // namespace orvelle::tables
