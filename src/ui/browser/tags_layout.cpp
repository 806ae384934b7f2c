/*
 * Shows charts grouped by tag, as a painted grid of cards or, once a card is opened, as the list
 * of that card's charts. TagGrid derives all geometry from the viewport width and the scroll
 * value, and reports a tap as a card index. TagsLayout turns that index into a tag, filters its
 * charts into the list page and switches the stack; going back clears the tag and returns the grid
 * to its earlier offset. The card index is valid only for the current m_cards, so the grid and the
 * layout are given the same list together.
 */
#include "ui/browser/tags_layout.h"

#include "core/app.h"
#include "core/text/string_extension.h"
#include "core/text/texts.h"
#include "ui/browser/browser_support.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <map>

namespace orvelle {

namespace {

// Cards are at most this wide, and the column count follows from it. The aspect is width to height
// of the card itself; the count line comes below it and is not part of the card's rectangle.
constexpr double kMaxCardWidth = 200;
constexpr double kCardGap = 8;
constexpr double kCardAspect = 1.8;
constexpr double kCountLine = 24;

QString untagged()
{
    return Texts::pick(QStringLiteral("Nincs címke"), QStringLiteral("Untagged"));
}

} // namespace

QString horoscopeCount(int n)
{
    return Texts::counted(n, "képlet", "horoscope", "horoscopes");
}

// --- TagGrid ---------------------------------------------------------------------------------

TagGrid::TagGrid(std::function<void(int)> onTap, QWidget* parent) : QAbstractScrollArea(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("tagGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(40);
    viewport()->setCursor(Qt::PointingHandCursor);
}

// The range depends on the number of cards, so it is renewed with them; a shorter list also pulls
// the scroll value back into range.
void TagGrid::setCards(const QList<TagCard>& cards)
{
    m_cards = cards;
    updateScrollRange();
    viewport()->update();
}

// Rounds up, so that cards shrink below the maximum width instead of growing past it. A viewport
// 640 wide leaves 624 between the margins: (624 + 8) / 208 is 3.04, so four columns. The added gap
// makes up for the last column having none after it. A very narrow viewport still gets one column.
int TagGrid::columns() const
{
    const double usable = viewport()->width() - 2 * kCardGap;
    return std::max(1, int(std::ceil((usable + kCardGap) / (kMaxCardWidth + kCardGap))));
}

// The columns share what the gaps leave: with 624 usable and four columns, (624 - 24) / 4 = 150
// wide and 150 / 1.8 + 24, about 107, high. The width never drops below 1, which keeps the sizes
// positive.
QSizeF TagGrid::cellSize() const
{
    const int cols = columns();
    const double usable = viewport()->width() - 2 * kCardGap;
    const double w = std::max(1.0, (usable - (cols - 1) * kCardGap) / cols);
    return QSizeF(w, w / kCardAspect + kCountLine);
}

// Covers the card without its count line, and moves up as the grid scrolls. With four columns of
// 150, card 5 is in row 1, column 1, so its x is 8 + 158 = 166. An index out of range gives an
// empty rectangle, which contains no point.
QRect TagGrid::cardRect(int card) const
{
    if (card < 0 || card >= int(m_cards.size()))
        return {};
    const int cols = columns();
    const QSizeF cell = cellSize();
    const int row = card / cols;
    const int col = card % cols;
    const double x = kCardGap + col * (cell.width() + kCardGap);
    const double y = kCardGap + row * (cell.height() + kCardGap) - verticalScrollBar()->value();
    return QRectF(x, y, cell.width(), cell.width() / kCardAspect).toRect();
}

int TagGrid::offset() const { return verticalScrollBar()->value(); }

void TagGrid::setOffset(int offset) { verticalScrollBar()->setValue(offset); }

void TagGrid::updateScrollRange()
{
    const int cols = columns();
    // Rounds up to whole rows: 10 cards in four columns make (10 + 3) / 4 = 3. The content adds a
    // margin above and below and a gap between rows, about 354 pixels here, so a viewport 300 high
    // scrolls by about 54. Without cards the range is 0 to 0.
    const int rows = int((m_cards.size() + cols - 1) / cols);
    const double content = rows == 0 ? 0 : 2 * kCardGap + rows * cellSize().height() + (rows - 1) * kCardGap;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, int(std::ceil(content)) - viewport()->height()));
}

void TagGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width can change the columns and the card height, and with them the number of rows to
    // scroll through.
    updateScrollRange();
}

// Cards are painted from the scroll value and are no child widgets, so scrolling needs a repaint
// and nothing to move.
void TagGrid::scrollContentsBy(int, int) { viewport()->update(); }

// Uses the same rectangles as painting, so what is hit is what is seen. The gaps and the count
// lines belong to no card and give -1.
int TagGrid::cardAt(const QPoint& pos) const
{
    for (int i = 0; i < int(m_cards.size()); ++i)
        if (cardRect(i).contains(pos))
            return i;
    return -1;
}

void TagGrid::paintEvent(QPaintEvent*)
{
    const ThemeData& t = ThemeData::current();
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(viewport()->rect(), t.scaffoldBackgroundColor);
    const QColor text = t.textColor.value_or(t.colorScheme.onSurface);
    const QFont tagFont = browser::sizedFont(font(), 15, QFont::Medium);
    const QFont untaggedFont = browser::sizedFont(font(), 15, QFont::Light);
    const QFont countFont = browser::sizedFont(font(), 12);
    const int height = viewport()->height();
    for (int i = 0; i < int(m_cards.size()); ++i) {
        const QRect card = cardRect(i);
        // Cards run row by row, so once one starts below the viewport, the rest do too.
        if (card.top() > height)
            break;
        // A card scrolled out at the top is still painted while its count line, just below it, can
        // be seen.
        if (card.bottom() + kCountLine < 0)
            continue;
        // An elevated card: a soft shadow under the card colour.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, t.brightness() == Brightness::light ? 28 : 90));
        p.drawRoundedRect(QRectF(card).translated(0, 1.5), 10, 10);
        p.setBrush(t.cardColor);
        p.drawRoundedRect(QRectF(card), 10, 10);
        const TagCard& c = m_cards[i];
        const QRect inner = card.adjusted(10, 6, -10, -6);
        if (c.tag.isEmpty()) {
            p.setFont(untaggedFont);
            p.setPen(t.hintColor);
            p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, untagged());
        } else {
            p.setFont(tagFont);
            p.setPen(text);
            // At most two lines, the second cut with an ellipsis.
            const QFontMetrics fm(tagFont);
            QString shown = c.tag;
            // Measures the wrapped text and, if it is taller than two lines, drops one character
            // at a time until it fits together with the ellipsis. The loop stops at one character,
            // so it ends even where nothing fits.
            if (fm.boundingRect(inner, Qt::AlignCenter | Qt::TextWordWrap, shown).height() > 2 * fm.lineSpacing()) {
                while (shown.size() > 1
                       && fm.boundingRect(inner, Qt::AlignCenter | Qt::TextWordWrap, shown + QStringLiteral("…")).height()
                              > 2 * fm.lineSpacing())
                    shown.chop(1);
                shown += QStringLiteral("…");
            }
            p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, shown);
        }
        p.setFont(countFont);
        p.setPen(t.hintColor);
        p.drawText(QRectF(card.left(), card.bottom() + 2, card.width(), kCountLine - 2), Qt::AlignCenter,
                   horoscopeCount(c.count));
    }
}

void TagGrid::mousePressEvent(QMouseEvent* event)
{
    // Remembers the card under a left press; another button or a miss leaves -1, which no release
    // can match.
    m_pressed = event->button() == Qt::LeftButton ? cardAt(event->position().toPoint()) : -1;
}

void TagGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs press and release on the same card, so dragging off a card before letting go
    // cancels it.
    const int card = cardAt(event->position().toPoint());
    if (card >= 0 && card == m_pressed && m_onTap)
        guarded(this, [&] { m_onTap(card); });
    m_pressed = -1;
}

// --- TagsLayout ------------------------------------------------------------------------------

TagsLayout::~TagsLayout()
{
    // Moves both lists out, so that destroying the members here finds nothing left to free and the
    // charts are released by the helper.
    browser::freeOffThread(std::pair{std::move(m_charts), std::move(m_tagCharts)});
}

TagsLayout::TagsLayout(const ChartList& charts, RadixChartCallback onSelected, RadixChartCallback onEdit,
                       TagChartsCallback onTagCharts, QWidget* parent)
    : QWidget(parent), m_charts(charts), m_onSelected(std::move(onSelected)), m_onEdit(std::move(onEdit)),
      m_onTagCharts(std::move(onTagCharts))
{
    setObjectName(QStringLiteral("tagsLayout"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_grid = new TagGrid([this](int card) { openCard(card); }, this);
    m_stack->addWidget(m_grid);

    m_tagPage = new QWidget(this);
    auto* column = new QVBoxLayout(m_tagPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget(m_tagPage);
    m_header->setObjectName(QStringLiteral("tagHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    // The header is a plain widget without a click signal; eventFilter() picks its mouse releases
    // out.
    m_header->installEventFilter(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    m_headerIcon = new QLabel(m_header);
    m_headerText = new QLabel(m_header);
    m_headerText->setObjectName(QStringLiteral("tagHeaderText"));
    m_headerText->setTextFormat(Qt::PlainText);
    row->addWidget(m_headerIcon);
    row->addWidget(m_headerText, 1);
    column->addWidget(m_header);
    m_list = new ListLayout({}, m_onSelected, m_onEdit, m_tagPage);
    column->addWidget(m_list, 1);
    m_stack->addWidget(m_tagPage);

    m_cards = buildTagList(m_charts);
    m_grid->setCards(m_cards);
}

// Charts tagged {"Béla", "Bela"}, {"Bela"} and {} give two cards: "" with 1 and "Béla" with 2. The
// map sorts by key, and the empty key sorts first, so the untagged card leads when there is one.
QList<TagCard> TagsLayout::buildTagList(const ChartList& charts)
{
    // Keyed by the localized order's folded form: tags that compare equal are one card, shown
    // with the spelling met first.
    std::map<QString, TagCard> cards;
    // Keys already counted for the current chart: two spellings of one tag on the same chart add
    // one to the card, not two.
    QList<QString> seen;
    for (const RadixHoroscopePtr& chart : charts) {
        if (chart->tags.isEmpty()) {
            TagCard& card = cards[QString()];
            ++card.count;
            continue;
        }
        seen.clear();
        for (const QString& tag : chart->tags) {
            const QString key = StringExtension::removeAccents(tag, true);
            if (seen.contains(key))
                continue;
            seen.append(key);
            // Inserts only when the key is new, which keeps the first spelling; the count starts
            // at 0 because the next line raises it in both cases.
            auto [it, inserted] = cards.try_emplace(key, TagCard{tag, 0});
            ++it->second.count;
        }
    }
    QList<TagCard> out;
    out.reserve(qsizetype(cards.size()));
    for (auto& [key, card] : cards)
        out.append(card);
    return out;
}

// Compares by the same folded key as buildTagList(), so opening a card also finds the charts that
// spell its tag differently. An empty tag asks for the charts without tags.
ChartList TagsLayout::chartsOf(const QString& tag) const
{
    ChartList out;
    const QString key = StringExtension::removeAccents(tag, true);
    for (const RadixHoroscopePtr& chart : m_charts) {
        if (tag.isEmpty() ? chart->tags.isEmpty()
                          : std::any_of(chart->tags.begin(), chart->tags.end(), [&](const QString& t) {
                                return StringExtension::removeAccents(t, true) == key;
                            }))
            out.append(chart);
    }
    return out;
}

void TagsLayout::setCharts(const ChartList& charts)
{
    // Copies of one list share their buffer, so the same address and size mean the same list and
    // nothing needs rebuilding. m_charts keeps the old buffer alive, so a new list cannot turn up
    // at its address.
    if (charts.constData() == m_charts.constData() && charts.size() == m_charts.size())
        return;
    // The list read again: the one it replaces goes on the release thread.
    browser::freeOffThread(std::exchange(m_charts, charts));
    m_cards = buildTagList(m_charts);
    m_grid->setCards(m_cards);
    // The open tag stays open even if no chart in the new list carries it; its list is then empty.
    if (m_openTag) {
        browser::freeOffThread(std::exchange(m_tagCharts, chartsOf(*m_openTag)));
        m_list->setCharts(m_tagCharts);
        // The browser counts the open tag's charts in its hint: those of the list read again.
        if (m_onTagCharts)
            m_onTagCharts(m_tagCharts);
    }
}

void TagsLayout::openCard(int card)
{
    if (card < 0 || card >= int(m_cards.size()))
        return;
    // A selection click has no counterpart on the desktop.
    m_savedOffset = m_grid->offset();
    m_openTag = m_cards[card].tag;
    m_tagCharts = chartsOf(*m_openTag);
    const ThemeData& t = ThemeData::current();
    m_headerIcon->setPixmap(Icons::icon(Icon::tag, t.primaryColor, 20).pixmap(20, 20));
    if (m_openTag->isEmpty()) {
        m_headerText->setText(untagged());
        m_headerText->setStyleSheet(QStringLiteral("color: %1; font-weight: 300; font-size: 16px;").arg(t.hintColor.name()));
    } else {
        m_headerText->setText(*m_openTag);
        m_headerText->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 16px;"));
    }
    m_list->setCharts(m_tagCharts);
    m_list->verticalScrollBar()->setValue(0);
    m_stack->setCurrentWidget(m_tagPage);
    // Comes last, when the open tag, its charts and the visible page already agree, so a listener
    // that asks this widget gets the new state.
    if (m_onTagCharts)
        m_onTagCharts(m_tagCharts);
}

bool TagsLayout::handleBack()
{
    if (!m_openTag)
        return false;
    // The tag is cleared before the callback, which gets no list at all to say that no tag is
    // open; an empty list would mean an open tag without charts.
    m_openTag.reset();
    m_tagCharts.clear();
    m_list->setCharts({});
    m_restore = true;
    m_stack->setCurrentWidget(m_grid);
    restoreOffset();
    if (m_onTagCharts)
        m_onTagCharts(std::nullopt);
    return true;
}

void TagsLayout::restoreOffset()
{
    if (!m_restore)
        return;
    // Each return from a tag restores once. An animation still running from an earlier return is
    // stopped, or it would go on moving the grid against the new target.
    m_restore = false;
    if (m_scroll)
        m_scroll->stop();
    const int target = int(std::lround(m_savedOffset));
    const auto duration = App::animationDuration(std::chrono::milliseconds(200));
    // The grid starts where it was left; after this frame it is brought to the saved offset,
    // which a resize meanwhile may have moved.
    m_grid->setOffset(target);
    QPointer<TagGrid> grid(m_grid);
    if (duration.count() <= 0)
        return;
    // Runs once control is back in the event loop. The scroll bar clamps to its range: a target of
    // 400 with a range ending at 250 starts at 250 and is animated from there. When the offset
    // already matches, nothing moves.
    QTimer::singleShot(0, this, [this, grid, target, duration] {
        if (!grid || grid->offset() == target)
            return;
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(grid->offset());
        animation->setEndValue(target);
        animation->setDuration(int(duration.count()));
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, grid, [grid](const QVariant& v) { grid->setOffset(v.toInt()); });
        // The animation deletes itself when it stops, and the guarded pointer then turns null, so
        // a later stop() cannot reach a dead object.
        m_scroll = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

bool TagsLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The header still gets the release when the pointer has left it during the press, so the
        // position is checked. Releases that do not count are consumed as well.
        if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint()))
            guarded(this, [&] { handleBack(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvelle
