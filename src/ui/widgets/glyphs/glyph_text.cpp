/*
 * Lays short runs of text and glyph-font characters out as single lines, and paints them in
 * labels, item-view cells and header sections. A run list becomes a GlyphRunLayout, which keeps
 * the placed glyphs and their size. A label keeps its own layout until its runs or font change,
 * while cells take theirs from a cache held per thread. Painting a cell, finding its tooltip and
 * measuring it share one placement routine, so they agree only when given the same font and area.
 * Header sections bypass the layouts and draw their glyph as plain painter text. The astrological
 * labels at the end only build run lists for the common label.
 */
#include "ui/widgets/glyphs/glyph_text.h"

#include "core/app.h"
#include "core/chart/astro_object.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "wheel/fonts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace orvelle {

namespace {

// The decan mark's colour.
const QColor kDecanGreen(0x4C, 0xAF, 0x50);

// Left and right of a painted cell's content, as a cell widget's holder had.
constexpr int kCellMargin = 4;

// Whole pixels, as a widget laid out in a cell lands on them.
QSize wholeSize(const QSizeF& size)
{
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

// Gives the top left corner at which content of this size is drawn in rect. Centring 20.5 wide
// text in a width of 100 takes 21 whole pixels, so x is int(79) / 2 = 39, plus 0.25 to centre the
// text within its own 21 pixels. Content wider than rect gets a negative offset and sticks out on
// both sides.
QPointF alignedOrigin(const QSizeF& size, const QRectF& rect, Qt::Alignment alignment)
{
    const QSize whole = wholeSize(size);
    qreal x = rect.left();
    // A centred label centres its text within its own whole pixels too.
    if (alignment & Qt::AlignHCenter)
        x += int(rect.width() - whole.width()) / 2 + (whole.width() - size.width()) / 2;
    else if (alignment & Qt::AlignRight)
        x = rect.right() - whole.width();
    qreal y = rect.top();
    // No fraction is added here, unlike the horizontal case: the offset from the top stays whole.
    if (alignment & Qt::AlignVCenter)
        y += int(rect.height() - whole.height()) / 2;
    else if (alignment & Qt::AlignBottom)
        y = rect.bottom() - whole.height();
    return {x, y};
}

// One block with its place in painter coordinates and its lines from top to bottom. Blocks are
// kept in the cell's order, since the tooltip lookup pairs them with the cell's own blocks by
// index.
struct PlacedBlock {
    QRectF rect;
    QList<GlyphRunLayout> lines;
};

// The cell's blocks side by side, centred in rect, each with its lines laid out.
QList<PlacedBlock> placeCell(const GlyphCell& cell, const QFont& font, const QRectF& rect)
{
    QList<PlacedBlock> blocks;
    int total = 0;
    for (const GlyphCell::Block& block : cell.blocks) {
        PlacedBlock placed;
        QSize size;
        for (const GlyphCell::Line& line : block.lines) {
            // Lines come from the cache because a cell is placed again for each paint, tooltip and
            // measurement.
            placed.lines.append(GlyphRunLayout::reused(line.runs, font, line.style));
            const QSize whole = wholeSize(placed.lines.last().size());
            size.setWidth(std::max(size.width(), whole.width()));
            size.rheight() += whole.height();
        }
        // Only a block of several lines is padded above and below; paintCell adds the upper half
        // under the same condition, so the two must change together.
        if (block.lines.size() > 1)
            size.rheight() += 2 * cell.linePadding;
        placed.rect.setSize(size);
        total += size.width();
        blocks.append(std::move(placed));
    }
    // There is one gap fewer than there are blocks, and the max keeps an empty cell from counting
    // minus one gap. Blocks 20 and 30 wide with a spacing of 6 take 56; in a width of 100 they
    // start 22 and 48 from the left.
    total += cell.spacing * int(std::max<qsizetype>(0, blocks.size() - 1));
    qreal x = rect.left() + int(rect.width() - total) / 2;
    for (PlacedBlock& b : blocks) {
        // Each block is centred vertically by itself, so a single line stands beside the middle of
        // a taller neighbour.
        b.rect.moveTopLeft({x, rect.top() + int(rect.height() - b.rect.height()) / 2});
        x += b.rect.width() + cell.spacing;
    }
    return blocks;
}

// Where a cell's content goes: the item's text area, where a cell widget used to sit, less the
// margins its holder had.
QRectF contentArea(const QStyleOptionViewItem& option)
{
    // An option without a widget falls back to the application's style.
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    return QRectF(style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget))
        .adjusted(kCellMargin, 0, -kCellMargin, 0);
}

} // namespace

GlyphRunLayout::GlyphRunLayout(const QList<GlyphRun>& runs, const QFont& base, const GlyphRunStyle& style)
{
    // The runs are laid out as the rich-text engine lays a paragraph of spans out, so that a
    // painted cell looks as a label did.
    QString text;
    // Each run's range starts where the text gathered so far ends, so it is recorded before the
    // run is appended. Runs "AB" and "123" give start 0 with length 2, then start 2 with length 3.
    QList<QTextLayout::FormatRange> formats;
    for (const GlyphRun& run : runs) {
        QTextCharFormat format;
        if (style.bold)
            format.setFontWeight(QFont::Bold);
        if (run.glyph)
            format.setFontFamilies(QStringList{Fonts::glyphFamily()});
        // The run's own size wins over the line's; with neither, the base font's size stays.
        // Colour follows the same order.
        if (const auto size = run.pointSize ? run.pointSize : style.pointSize)
            format.setFontPointSize(*size);
        if (const auto color = run.color ? run.color : style.color)
            format.setForeground(*color);
        if (style.letterSpacing != 0) {
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(style.letterSpacing);
        }
        formats.append({int(text.size()), int(run.text.size()), format});
        text += run.text;
    }
    QTextLayout layout(text, base);
    layout.setFormats(formats);
    QTextOption option;
    // Without wrapping, and with a line width far beyond real content, the single createLine call
    // below takes in the whole text.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        // Leading is left out of a line's height by default; here it counts.
        line.setLeadingIncluded(true);
        line.setLineWidth(1e6);
        // With the line at the origin, the glyph positions are relative to the layout's top left
        // corner, which is what draw passes a point for.
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (line.isValid())
        m_size = QSizeF(line.naturalTextWidth(), line.height());
    // Drawn as placed glyphs: a layout drawn again would find each run's font anew every time.
    auto pieces = std::make_shared<QList<Piece>>();
    for (const QTextLayout::FormatRange& range : formats) {
        if (range.length == 0)
            continue;
        // The colour stays empty when neither run nor style gives one. The text colour is then
        // supplied at drawing time, so one cached layout serves any palette.
        std::optional<QColor> color;
        if (range.format.hasProperty(QTextFormat::ForegroundBrush))
            color = range.format.foreground().color();
        // One range can give several glyph runs, for instance when a character comes from a
        // fallback font.
        for (const QGlyphRun& glyphs : layout.glyphRuns(range.start, range.length))
            pieces->append({glyphs, color});
    }
    m_pieces = std::move(pieces);
}

namespace {

// The cache key: all the arguments a layout is built from. Anything new that changes the layout
// has to become part of it, or lines that differ would share one entry.
struct LineKey {
    QList<GlyphRun> runs;
    QFont font;
    GlyphRunStyle style;
    bool operator==(const LineKey&) const = default;
};

// The spec is hashed too because QColor's comparison tells apart equal colours held in different
// specs. No colour leaves the seed as it was.
size_t qHash(const std::optional<QColor>& color, size_t seed)
{
    return color ? qHashMulti(seed, color->rgba64().toArgb32(), int(color->spec())) : seed;
}

size_t qHash(const LineKey& key, size_t seed = 0)
{
    // An absent size hashes as -1. A clash with a real -1 does no harm, since the comparison still
    // tells the keys apart.
    seed = qHashMulti(seed, key.font, key.style.pointSize.value_or(-1), key.style.letterSpacing, key.style.bold);
    // Colours are hashed by direct calls: qHashMulti would not find the overload above, which lies
    // outside the namespaces of its argument's types.
    seed = qHash(key.style.color, seed);
    for (const GlyphRun& run : key.runs) {
        seed = qHashMulti(seed, run.text, run.glyph, run.pointSize.value_or(-1));
        seed = qHash(run.color, seed);
    }
    return seed;
}

} // namespace

// Returns the cached layout for these arguments, building it on the first request. The result is a
// copy, so a caller's line outlives a later clearing of the cache.
GlyphRunLayout GlyphRunLayout::reused(const QList<GlyphRun>& runs, const QFont& base, const GlyphRunStyle& style)
{
    // Bounded: a long session's lines are dropped together once there are many.
    constexpr qsizetype kMostLines = 4096;
    // One cache per thread, so no lock is needed.
    thread_local QHash<LineKey, GlyphRunLayout> laidOut;
    LineKey key{runs, base, style};
    if (const auto found = laidOut.constFind(key); found != laidOut.constEnd())
        return *found;
    if (laidOut.size() >= kMostLines)
        laidOut.clear();
    // The layout is built from the parameters and not from key, which is being moved from in the
    // same call.
    return *laidOut.insert(std::move(key), GlyphRunLayout(runs, base, style));
}

// Lays out and draws sample characters once at each size, so that the font work is done before the
// first real line needs it. The layouts are built directly and do not enter the cache; the tiny
// image is thrown away.
void GlyphRunLayout::prepare(const QFont& base, std::initializer_list<double> pointSizes)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    static const QString figures = QStringLiteral("0123456789°'\" →-.:IVX");
    QImage scratch(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    for (const double size : pointSizes) {
        const GlyphRunLayout line({{letters, true}, {figures, false}}, base, GlyphRunStyle{size});
        line.draw(&painter, QRectF(0, 0, 8, 8), Qt::AlignLeft | Qt::AlignTop, Qt::black);
    }
}

// Draws the placed glyphs at the aligned origin; runs without a colour take textColor. Nothing is
// clipped to rect, so a caller that needs content cut sets its own clip.
void GlyphRunLayout::draw(QPainter* painter, const QRectF& rect, Qt::Alignment alignment, const QColor& textColor) const
{
    painter->save();
    const QPointF origin = alignedOrigin(m_size, rect, alignment);
    for (const Piece& piece : *m_pieces) {
        painter->setPen(piece.color.value_or(textColor));
        painter->drawGlyphRun(origin, piece.glyphs);
    }
    painter->restore();
}

GlyphLine::GlyphLine(QWidget* parent) : QLabel(parent)
{
    // The fonts are loaded before any layout can ask for the glyph family.
    Fonts::load();
    setWordWrap(false);
}

void GlyphLine::setRuns(const QList<GlyphRun>& runs, std::optional<double> pointSize,
                        std::optional<QColor> color, double letterSpacing)
{
    m_runs = runs;
    m_style = GlyphRunStyle{pointSize, color, letterSpacing};
    // Dropping the layout makes the next size request or paint build a new one. The repaint is
    // asked for separately because a change of colour alone leaves the size as it was.
    m_layout.reset();
    updateGeometry();
    update();
}

// Builds the layout on first use, with the font the label has at that moment; whatever changes the
// runs, style or font must reset it.
const GlyphRunLayout& GlyphLine::layout() const
{
    if (!m_layout)
        m_layout.emplace(m_runs, font(), m_style);
    return *m_layout;
}

// Adds the same margins that paintEvent takes off. Text 40.3 wide with a margin of 2 and no
// contents margins asks for 41 + 4 = 45.
QSize GlyphLine::sizeHint() const
{
    const QSizeF text = layout().size();
    const QMargins m = contentsMargins();
    return QSize(int(std::ceil(text.width())) + m.left() + m.right() + 2 * margin(),
                 int(std::ceil(text.height())) + m.top() + m.bottom() + 2 * margin());
}

// The line is neither wrapped nor elided, so a layout must not squeeze the label below its full
// size.
QSize GlyphLine::minimumSizeHint() const
{
    return sizeHint();
}

void GlyphLine::paintEvent(QPaintEvent* event)
{
    // The frame's painting is called, not the label's, since the content is drawn from the runs
    // below.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRectF area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    layout().draw(&painter, area, alignment(), palette().color(foregroundRole()));
}

void GlyphLine::changeEvent(QEvent* event)
{
    // Only a font change outdates the layout; the palette's colour is read at each paint.
    if (event->type() == QEvent::FontChange) {
        m_layout.reset();
        updateGeometry();
    }
    QLabel::changeEvent(event);
}

QString GlyphLine::plainText() const
{
    QString text;
    for (const GlyphRun& run : m_runs)
        text += run.text;
    return text;
}

// Makes a cell of one block with one line, which therefore gets no line padding.
GlyphCell GlyphCell::line(const QList<GlyphRun>& runs, const GlyphRunStyle& style, const QString& toolTip)
{
    return GlyphCell{{Block{{Line{runs, style}}, toolTip}}};
}

// Lines are joined by a newline and blocks by a bar: a block of "A" over "B" beside a block "C"
// reads as A, newline, B|C.
QString GlyphCell::plainText() const
{
    QStringList texts;
    for (const Block& block : blocks) {
        QStringList lines;
        for (const Line& line : block.lines) {
            QString text;
            for (const GlyphRun& run : line.runs)
                text += run.text;
            lines << text;
        }
        texts << lines.join(QLatin1Char('\n'));
    }
    return texts.join(QLatin1Char('|'));
}

GlyphCellDelegate::GlyphCellDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    Fonts::load();
}

// The base call fills in the item's own font, palette and state. Both paint and helpEvent start
// from this option, so a tooltip is looked up where its block was painted.
QStyleOptionViewItem GlyphCellDelegate::cellOption(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The item's own text is drawn as runs, not by the style.
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    return opt;
}

void GlyphCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant data = index.data(cellRole);
    // An item without a GlyphCell is left to the standard delegate, so both kinds can stand in one
    // view.
    if (!data.canConvert<GlyphCell>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QVariant shade = index.data(Qt::BackgroundRole);
    paintCell(painter, cellOption(option, index), data.value<GlyphCell>(),
              shade.canConvert<QBrush>() ? std::optional<QBrush>(shade.value<QBrush>()) : std::nullopt);
}

// Paints in a fixed order: the style's panel, the shade, then the blocks. A translucent shade lets
// the panel show through, while an opaque one also hides its selection colour. It needs no model
// index, so it serves callers that have only an option and a cell.
void GlyphCellDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& opt, const GlyphCell& cell,
                                  const std::optional<QBrush>& shade)
{
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // The table's style sheet would paint over an item's own shade.
    if (shade)
        painter->fillRect(opt.rect, *shade);
    painter->save();
    // Content wider or taller than the cell is cut at its edges and does not run into the
    // neighbours.
    painter->setClipRect(opt.rect);
    const QRectF area = contentArea(opt);
    const QColor text = opt.palette.color(QPalette::Text);
    for (const PlacedBlock& block : placeCell(cell, opt.font, area)) {
        qreal y = block.rect.top() + (block.lines.size() > 1 ? cell.linePadding : 0);
        for (const GlyphRunLayout& line : block.lines) {
            const qreal h = std::ceil(line.size().height());
            // The line gets the block's full width, so a shorter line is centred under a longer
            // one.
            line.draw(painter, QRectF(block.rect.left(), y, block.rect.width(), h), Qt::AlignCenter, text);
            y += h;
        }
    }
    painter->restore();
}

// Only x is compared, so a block answers over the cell's whole height. With blocks at 22 to 42 and
// 48 to 78, x = 45 falls in the gap and gives an empty string, as does a block without a tooltip.
QString GlyphCellDelegate::toolTipAt(const QStyleOptionViewItem& option, const GlyphCell& cell, int x)
{
    const QList<PlacedBlock> blocks = placeCell(cell, option.font, contentArea(option));
    for (qsizetype i = 0; i < blocks.size(); ++i)
        if (x >= blocks[i].rect.left() && x <= blocks[i].rect.right() && !cell.blocks[i].toolTip.isEmpty())
            return cell.blocks[i].toolTip;
    return {};
}

namespace {

// What the cell's blocks cover, laid out in a font, margins left out.
QRectF cellBounds(const GlyphCell& cell, const QFont& font)
{
    // The blocks are placed around an empty rect, so their coordinates may be negative; only the
    // extent counts. Blocks 20 and 30 wide with a spacing of 6 run from -28 to 28, which is 56. A
    // cell without blocks leaves the bounds null.
    QRectF bounds;
    for (const PlacedBlock& block : placeCell(cell, font, QRectF()))
        bounds |= block.rect;
    return bounds;
}

} // namespace

QSize GlyphCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant data = index.data(cellRole);
    if (!data.canConvert<GlyphCell>())
        return QStyledItemDelegate::sizeHint(option, index);
    const QRectF bounds = cellBounds(data.value<GlyphCell>(), option.font);
    // The margins that contentArea takes off are added back: content 56 wide asks for 64.
    return QSize(int(std::ceil(bounds.width())) + 2 * kCellMargin, int(std::ceil(bounds.height())));
}

// The same width as in sizeHint, for a caller that has a cell but no model index.
int GlyphCellDelegate::cellWidth(const GlyphCell& cell, const QFont& font)
{
    return int(std::ceil(cellBounds(cell, font).width())) + 2 * kCellMargin;
}

bool GlyphCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    const QVariant data = index.data(cellRole);
    if (event->type() != QEvent::ToolTip || !data.canConvert<GlyphCell>())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Measured as paint lays it out: in the item's own font.
    const QString tip = toolTipAt(cellOption(option, index), data.value<GlyphCell>(), event->pos().x());
    // Without a block tooltip under the pointer, the standard handling below can still show the
    // item's own.
    if (!tip.isEmpty()) {
        QToolTip::showText(event->globalPos(), tip, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

GlyphHeader::GlyphHeader(const QFont& glyphFont, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_font(glyphFont)
{
    setDefaultAlignment(Qt::AlignCenter);
    setHighlightSections(false);
}

QFont GlyphHeader::glyphFont(double pointSize)
{
    Fonts::load();
    QFont f(Fonts::glyphFamily());
    f.setPointSizeF(pointSize);
    return f;
}

// Puts a new item in the section, replacing the old one along with its text; the table takes
// ownership. The glyph travels in glyphRole, which a plain header does not draw, so the table
// needs a GlyphHeader.
void GlyphHeader::setGlyph(QTableWidget* table, int section, const QString& glyph, const QString& toolTip)
{
    auto* item = new QTableWidgetItem(QString());
    item->setData(glyphRole, glyph);
    item->setToolTip(toolTip);
    table->setHorizontalHeaderItem(section, item);
}

// No colour returns the glyphs to the palette's window text. The viewport is updated because a
// header paints there.
void GlyphHeader::setGlyphColor(std::optional<QColor> color)
{
    m_color = color;
    viewport()->update();
}

// An empty string means the section has no glyph, which is also the answer while no model is set.
QString GlyphHeader::glyphOf(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, orientation(), glyphRole).toString() : QString();
}

void GlyphHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // Otherwise the style would draw the section's text underneath the glyph.
    if (!glyphOf(logicalIndex).isEmpty())
        option->text.clear();
}

void GlyphHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The styled section leaves its own clip and transform behind.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const QString glyph = glyphOf(logicalIndex);
    // Drawn after the styled section, whose background would cover it.
    if (!glyph.isEmpty())
        drawGlyph(painter, rect, glyph, m_font, m_color.value_or(palette().color(QPalette::WindowText)));
}

void GlyphHeader::drawGlyph(QPainter* painter, const QRect& section, const QString& glyph, const QFont& font,
                            const QColor& color)
{
    painter->save();
    painter->setClipRect(section);
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(section, Qt::AlignCenter, glyph);
    painter->restore();
}

AstroObjectPosition::AstroObjectPosition(double longitude, std::optional<double> fontSize,
                                         bool inSign, bool withDecan, QWidget* parent)
    : GlyphLine(parent)
{
    setRuns(runsFor(longitude, inSign, withDecan, fontSize), fontSize);
}

// The sign and decan glyphs carry fontSize themselves, so they keep it in a cell whose line has no
// size. The angle has none of its own and follows the line's style or the base font.
QList<GlyphRun> AstroObjectPosition::runsFor(double longitude, bool inSign, bool withDecan,
                                             std::optional<double> fontSize)
{
    QList<GlyphRun> runs;
    if (inSign) {
        runs << GlyphRun{NumExtension::toZodiac(longitude).value() + QLatin1Char(' '), true, {}, fontSize};
        const QString angle = NumExtension::toZodiacAngle(longitude).toString();
        // A longitude below zero gets its minus here, in front of the angle and after the sign's
        // glyph.
        runs << GlyphRun{longitude < 0 ? QLatin1Char('-') + angle : angle};
    } else {
        runs << GlyphRun{DoubleExtension::toAngleString(longitude)};
    }
    if (withDecan)
        runs << GlyphRun{QLatin1Char(' ') + NumExtension::toDecade(longitude).value(), true, kDecanGreen, fontSize};
    return runs;
}

AstroSign::AstroSign(const QString& glyph, std::optional<QColor> color, std::optional<double> size,
                     QWidget* parent)
    : GlyphLine(parent)
{
    setRuns({GlyphRun{displayGlyph(glyph), true}}, size, color);
}

// "K" and "L" are replaced by the glyphs of the ascending and descending lunar nodes, chosen by
// the node type in the settings; other glyphs pass unchanged. Without settings the true node is
// not assumed. AstroSign resolves this once when made, so an existing label does not follow a
// later change of the setting.
QString AstroSign::displayGlyph(const QString& glyph)
{
    const bool trueNode = App::hasSettings() && App::settings().moonNodeType == MoonNodeType::TRUE;
    if (glyph == QLatin1String("K"))
        return Planet(Planet::MOON_ASC_NODE).glyph(trueNode);
    if (glyph == QLatin1String("L"))
        return Planet(Planet::MOON_DESC_NODE).glyph(trueNode);
    return glyph;
}

PlanetText::PlanetText(const PlanetInfo& planet, double size, std::optional<QColor> color, QWidget* parent)
    : GlyphLine(parent)
{
    setAlignment(Qt::AlignCenter);
    // The last argument spaces the letters by one pixel.
    setRuns(runsFor(planet, size), size, color, 1);
}

QList<GlyphRun> PlanetText::runsFor(const PlanetInfo& planet, double size)
{
    QList<GlyphRun> runs{GlyphRun{NumExtension::toZodiac(planet.longitude).value() + planet.glyph, true}};
    // Motion marks are set four points smaller than the planet, 8 for a size of 12, so size has to
    // be above 4. A planet without marks gets no second run.
    if (const QString marks = planet.motionMarks(); !marks.isEmpty())
        runs << GlyphRun{marks, true, {}, size - 4};
    return runs;
}

} // namespace orvelle
