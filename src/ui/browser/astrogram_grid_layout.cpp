/*
 * Shows charts as a scrolling grid of painted tiles with a letter strip and a size slider, and
 * computes missing charts while the grid is at rest. AstrogramGrid hands its paint, scroll and
 * mouse events to AstrogramGridLayout, which derives tile positions from the column count, the row
 * height and the scroll bar. Scrolling closes the idle gate; when it opens again, visible charts
 * without a result are queued and computed one per event-loop turn, and their wheels are painted
 * into a cache. Whatever changes the tile size, the width or the list must go through relayout,
 * because painting, hit testing and visibility share its numbers.
 */
#include "ui/browser/astrogram_grid_layout.h"

#include "calc/calc.h"
#include "core/app.h"
#include "core/log.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/themes.h"
#include "wheel/wheel_renderer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {

constexpr double kTileGap = 8;
// Width divided by height: a tile 156 wide is 200 high.
constexpr double kTileAspect = 0.78;
// Free space under the last row, so that it can be scrolled clear of the size slider, which takes
// up the lowest 68 pixels (56 high, 12 from the edge).
constexpr double kBottom = 80;

} // namespace

// The standard text of a UTC date-time: 1980-05-17 14:30:00.000Z. A year before the era keeps its
// historical number, as every other date does ("B.C. 44-03-15 ..."): the ISO "-0044" reads as 45 B.C.
QString uncomputedTileDateText(const ChartDateTime& dateTime)
{
    QString iso = dateTime.withUtc(true).toIsoString();
    const qsizetype t = iso.indexOf(QLatin1Char('T'));
    if (t >= 0)
        iso[t] = QLatin1Char(' ');
    if (dateTime.year() < 0) {
        // The search starts at 1 to pass over the minus sign. From "-0044-03-15 ..." it finds the
        // dash at 5, and "B.C. ", "44" and "-03-15 ..." are joined.
        const qsizetype dash = iso.indexOf(QLatin1Char('-'), 1);
        // Widened before the sign is turned, so that even the smallest year value cannot overflow.
        iso = Texts::pick(QStringLiteral("i.e. "), QStringLiteral("B.C. "))
              + QString::number(-qint64(dateTime.year())) + iso.mid(dash);
    }
    return iso;
}

namespace {

// Text cut to at most two lines with an ellipsis, centred in the rectangle.
void drawTwoLines(QPainter& p, const QRectF& rect, const QString& text)
{
    // Measures the wrapped text and shortens it from the end until it fits together with the
    // ellipsis; text that already fits is drawn unchanged. The extra pixel in the comparison
    // absorbs fractions in the font's measures.
    const QFontMetricsF fm(p.font());
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    QString shown = text;
    if (fm.boundingRect(rect, flags, shown).height() > 2 * fm.lineSpacing() + 1) {
        // Stops at one character, so the loop ends even in a rectangle too narrow for two lines.
        while (shown.size() > 1
               && fm.boundingRect(rect, flags, shown + QStringLiteral("…")).height() > 2 * fm.lineSpacing() + 1)
            shown.chop(1);
        shown += QStringLiteral("…");
    }
    p.drawText(rect, flags, shown);
}

} // namespace

// --- ScrollIdleGate --------------------------------------------------------------------------

void ScrollIdleGate::setIdle(bool idle)
{
    // Signals real changes only: a run of wheel steps closes the gate once, and listeners are not
    // called for the rest.
    if (idle == m_idle)
        return;
    m_idle = idle;
    emit changed();
}

// --- AstrogramGrid ---------------------------------------------------------------------------

AstrogramGrid::AstrogramGrid(AstrogramGridLayout* owner) : QAbstractScrollArea(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("astrogramGrid"));
    setFrameShape(QFrame::NoFrame);
    // The letter strip stands where a scroll bar would; the wheel and the keys scroll.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::PointingHandCursor);
    // The order counts: onScrollActivity closes the gate first, so the tiles that updateVisibility
    // finds newly visible are not queued while the grid is moving.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_owner->onScrollActivity();
        m_owner->onScroll();
        m_owner->updateVisibility();
    });
}

void AstrogramGrid::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    m_owner->paintGrid(p, viewport()->rect());
}

void AstrogramGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport width can change the number of columns and with it the tile positions.
    m_owner->relayout();
}

void AstrogramGrid::wheelEvent(QWheelEvent* event)
{
    // Every wheel step is scroll activity, also one that cannot move the grid any further.
    m_owner->onScrollActivity();
    QAbstractScrollArea::wheelEvent(event);
}

void AstrogramGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_owner->pressTile(event->position().toPoint());
}

void AstrogramGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_owner->releaseTile(event->position().toPoint());
}

// Tiles are placed from the scroll bar's value at paint time and there is no child widget to move,
// so a scroll is simply a repaint of the viewport.
void AstrogramGrid::scrollContentsBy(int, int) { viewport()->update(); }

// --- LetterStrip -----------------------------------------------------------------------------

LetterStrip::LetterStrip(AstrogramGridLayout* owner) : QWidget(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("letterStrip"));
    setCursor(Qt::PointingHandCursor);
}

// Shares the strip's height among the letters, between 12 and 26 pixels for each: 25 letters in a
// strip 508 high get 20. Painting and clicking both use this value, so they have to agree on it.
double LetterStrip::slotHeight() const
{
    // Counts at least one letter, which avoids a division by zero for an empty list.
    const int n = std::max<int>(1, int(m_owner->letterEntries().size()));
    return std::clamp((height() - 8.0) / n, 12.0, 26.0);
}

QRect LetterStrip::slotRect(int index) const
{
    const double h = slotHeight();
    return QRectF(0, index * h, width(), h).toRect();
}

void LetterStrip::paintEvent(QPaintEvent*)
{
    const ThemeData& t = ThemeData::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = slotHeight();
    // The circle follows the slot within its own limits, and the letter follows the circle: a slot
    // of 20 gives a circle of 20 and text of 11, the largest slot of 26 gives 22 and 12.
    const double d = std::clamp(h, 14.0, 22.0);
    p.setFont(browser::sizedFont(font(), std::clamp(0.55 * d, 9.0, 12.0), QFont::DemiBold));
    const auto& letters = m_owner->letterEntries();
    const std::optional<int> current = m_owner->currentLetter();
    for (int i = 0; i < int(letters.size()); ++i) {
        const QRectF slot(0, i * h, width(), h);
        const QRectF circle(slot.center().x() - d / 2, slot.center().y() - d / 2, d, d);
        // Before the first scroll or click after a new list there is no current letter, and none
        // is highlighted.
        const bool isCurrent = current && *current == i;
        if (isCurrent) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.primaryColor);
            p.drawEllipse(circle);
        }
        p.setPen(isCurrent ? QColor(Qt::white) : t.primaryColor);
        p.drawText(circle, Qt::AlignCenter, letters[i].letter);
    }
}

void LetterStrip::mousePressEvent(QMouseEvent* event)
{
    // Rounds down and not towards zero, so a position slightly above the strip gives -1 and is
    // refused instead of counting as the first letter.
    const int index = int(std::floor(event->position().y() / slotHeight()));
    if (index >= 0 && index < int(m_owner->letterEntries().size()))
        guarded(this, [&] { m_owner->scrollToLetter(index); });
}

// --- SizeSlider ------------------------------------------------------------------------------

SizeSlider::SizeSlider(double minExtent, double maxExtent, std::function<void(double)> onChanged, QWidget* parent)
    : QFrame(parent), m_min(minExtent), m_max(maxExtent), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("sizeSlider"));
    setMaximumWidth(320);
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(4);
    const QColor color = browser::themeTextColor(ThemeData::current());
    m_minus = new QToolButton(this);
    m_minus->setObjectName(QStringLiteral("sizeMinus"));
    m_minus->setIcon(Icons::icon(Icon::minus, color, 24));
    m_plus = new QToolButton(this);
    m_plus->setObjectName(QStringLiteral("sizePlus"));
    m_plus->setIcon(Icons::icon(Icon::add, color, 24));
    m_slider = new QSlider(Qt::Horizontal, this);
    // Set before the signals are connected: fitting the slider's starting value into the range
    // would otherwise be reported as a size chosen by the user.
    m_slider->setRange(int(m_min), int(m_max));
    row->addWidget(m_minus);
    row->addWidget(m_slider, 1);
    row->addWidget(m_plus);
    // Reports a wish and leaves m_value alone; the owner answers through setValue. The clamp lets
    // a button pressed 4 above the minimum land on the minimum instead of 6 below it.
    auto report = [this](double v) {
        guarded(this, [&] {
            if (m_onChanged)
                m_onChanged(std::clamp(v, m_min, m_max));
        });
    };
    connect(m_slider, &QSlider::valueChanged, this, [report](int v) { report(v); });
    connect(m_minus, &QToolButton::clicked, this, [this, report] { report(m_value - 10); });
    connect(m_plus, &QToolButton::clicked, this, [this, report] { report(m_value + 10); });
}

// Takes over a size without reporting it. m_value keeps the fraction that the slider has to round
// away, and the buttons count from it.
void SizeSlider::setValue(double extent)
{
    m_value = std::clamp(extent, m_min, m_max);
    // Without the blocker the slider would report its new position, and the owner, which calls
    // this while handling a report, would be entered again with the rounded value.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(int(std::lround(m_value)));
}

void SizeSlider::paintEvent(QPaintEvent*)
{
    const ThemeData& t = ThemeData::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card is drawn smaller than the widget, so the shadow has room at its edges.
    const QRectF r = QRectF(rect()).adjusted(3, 2, -3, -4);
    // Elevation: a shadow a little below the card.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, t.brightness() == Brightness::light ? 14 : 40));
        // Three translucent layers, the widest first: it reaches 1.5 pixels out at the sides and
        // 2.7 below. Where they overlap the shadow darkens towards the card.
        p.drawRoundedRect(r.adjusted(-i * 0.5, -i * 0.3, i * 0.5, i * 0.9), 28, 28);
    }
    p.setBrush(t.cardColor);
    p.drawRoundedRect(r, 28, 28);
}

// --- AstrogramGridLayout ---------------------------------------------------------------------

AstrogramGridLayout::AstrogramGridLayout(const ChartList& charts, RadixChartCallback onSelected, RadixChartCallback onEdit,
                                         std::chrono::milliseconds idleDelay, double minExtent, double maxExtent,
                                         double initialExtent, QWidget* parent, int longPressMs)
    : QWidget(parent), m_charts(charts), m_onSelected(std::move(onSelected)), m_onEdit(std::move(onEdit)),
      m_idleDelay(idleDelay), m_minExtent(minExtent), m_maxExtent(maxExtent),
      m_tileExtent(std::clamp(initialExtent, minExtent, maxExtent))
{
    setObjectName(QStringLiteral("astrogramGridLayout"));
    // Wheels up to about 64 MB; a chart whose wheel was dropped is painted again when shown.
    m_wheels.setMaxCost(64 * 1024 * 1024);
    m_gate = new ScrollIdleGate(this);
    m_idleTimer = new QTimer(this);
    m_idleTimer->setObjectName(QStringLiteral("gridScrollPause"));
    m_idleTimer->setSingleShot(true);
    // Fires once no scroll activity has come for the idle delay, as onScrollActivity restarts it
    // each time.
    connect(m_idleTimer, &QTimer::timeout, this, [this] { m_gate->setIdle(true); });
    // When the gate opens, the visible tiles ask for their computation, and the repaint draws
    // wheels put off during the movement. When it closes, tryCalculate returns at once for each of
    // them.
    connect(m_gate, &ScrollIdleGate::changed, this, [this] {
        guarded(this, [&] {
            for (int i = m_firstVisible; i <= m_lastVisible; ++i)
                tryCalculate(i);
            if (m_gate->idle())
                m_grid->viewport()->update();
        });
    });
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(longPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        // The pressed index is tested against the present list, since no tile may be pressed any
        // more when the timer fires.
        if (m_pressed < 0 || m_pressed >= int(m_charts.size()))
            return;
        // Tells releaseTile that this press has been used, so letting go does not also select the
        // chart.
        m_longPressed = true;
        // A copy of the pointer keeps the chart alive even if the edit callback replaces the list.
        const RadixHoroscopePtr chart = m_charts[m_pressed];
        guarded(this, [&] {
            if (const RadixHoroscopePtr full = browser::loadFullRecord(chart); full && m_onEdit)
                m_onEdit(full);
        });
    });

    m_grid = new AstrogramGrid(this);
    m_strip = new LetterStrip(this);
    m_slider = new SizeSlider(m_minExtent, m_maxExtent, [this](double v) { setTileExtent(v); }, this);
    // Quiet, so building the grid does not write the settings.
    m_slider->setValue(m_tileExtent);
    m_letters = buildLetterIndex(m_charts);
    m_strip->setVisible(stripShown());
}

// Stops what could still act on the grid, then hands the charts over for release. The queue goes
// with them, because it shares ownership of charts that wait for their turn.
AstrogramGridLayout::~AstrogramGridLayout()
{
    m_idleTimer->stop();
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    browser::freeOffThread(std::pair{std::move(m_charts), std::move(m_queue)});
}

// Makes one entry for each run of neighbouring charts with the same letter, holding the index of
// the run's first chart: letters A, A, B give A at 0 and B at 2. It relies on the list being
// ordered by name; in an unordered one a letter would appear several times.
QList<AstrogramGridLayout::LetterEntry> AstrogramGridLayout::buildLetterIndex(const ChartList& charts)
{
    QList<LetterEntry> entries;
    QString previous;
    for (int i = 0; i < int(charts.size()); ++i) {
        const QString letter = browser::letterOf(charts[i]->name());
        // The test for an empty list covers a first chart whose letter is itself empty and so
        // equals the initial value.
        if (entries.isEmpty() || letter != previous)
            entries.append({letter, i});
        previous = letter;
    }
    return entries;
}

void AstrogramGridLayout::setCharts(const ChartList& charts)
{
    // The same data pointer and size mean the list already shown, so the scroll position, the
    // queue and the painted wheels are kept.
    if (charts.constData() == m_charts.constData() && charts.size() == m_charts.size())
        return;
    // The list read again: the one it replaces goes on the release thread.
    browser::freeOffThread(std::exchange(m_charts, charts));
    m_letters = buildLetterIndex(m_charts);
    m_currentLetter.reset();
    // Tiles of charts no longer listed are gone; what they had queued is dropped when it comes up.
    QSet<const RadixHoroscope*> listed;
    for (const RadixHoroscopePtr& c : m_charts)
        if (m_calculating.contains(c.get()))
            listed.insert(c.get());
    // The set holds bare addresses. The queue's shared pointers keep the waiting charts alive, so
    // no new record can take one of these addresses meanwhile.
    m_calculating = listed;
    // New records may take the addresses of dropped ones.
    m_wheels.clear();
    // An empty visible range makes updateVisibility treat the tiles on screen as newly visible, so
    // they ask for their computation.
    m_firstVisible = 0;
    m_lastVisible = -1;
    // The index belonged to the old list; kept, a release could open a different chart standing at
    // the same place.
    m_pressed = -1;
    m_longPress->stop();
    m_strip->setVisible(stripShown());
    relayout();
    m_grid->verticalScrollBar()->setValue(0);
    updateVisibility();
    m_strip->update();
}

// Gives the column count and the row height. Width 800, extent 160 and the strip leave 750;
// divided by 168 that is 4.46, so 5 columns of 143.6 and rows of 184.1. Rounding up makes tiles
// about as wide as the extent or narrower. A width smaller than the margins still gives one column
// but a negative height, which is why other methods test m_rowHeight before they use it.
std::pair<int, double> AstrogramGridLayout::layoutFor(double width, double tileExtent, bool strip)
{
    const double s = strip ? 42 : 8;
    const double w = width - 8 - s;
    const int columns = std::clamp(int(std::ceil(w / (tileExtent + kTileGap))), 1, 1000);
    const double rowHeight = (w - (columns - 1) * kTileGap) / columns / kTileAspect;
    return {columns, rowHeight};
}

void AstrogramGridLayout::relayout()
{
    const double width = m_grid->viewport()->width();
    m_stripSpace = stripShown() ? 42 : 8;
    std::tie(m_columns, m_rowHeight) = layoutFor(width, m_tileExtent, stripShown());
    // Rounds up, so a part-filled last row counts: 11 charts in 5 columns take 3 rows.
    const int rows = int((m_charts.size() + m_columns - 1) / m_columns);
    // Gap above, rows with gaps between them, and the free space below: 3 rows of 184.1 need 8 +
    // 552.3 + 16 + 80 = 656.3.
    const double content = rows == 0 ? kTileGap + kBottom : kTileGap + rows * m_rowHeight + (rows - 1) * kTileGap + kBottom;
    QScrollBar* bar = m_grid->verticalScrollBar();
    bar->setPageStep(m_grid->viewport()->height());
    bar->setSingleStep(int(std::max(20.0, (m_rowHeight + kTileGap) / 3)));
    // Content of 656.3 in a viewport 500 high gives a range up to 157. A range that shrinks below
    // the present value moves it, which then counts as a scroll.
    bar->setRange(0, std::max(0, int(std::ceil(content)) - m_grid->viewport()->height()));
    m_grid->viewport()->update();
    updateVisibility();
}

void AstrogramGridLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_grid->setGeometry(rect());
    // The strip takes the right 36 pixels, inside the 42 that the tile layout leaves free, and
    // ends 88 above the bottom so as not to meet the slider.
    m_strip->setGeometry(width() - 14 - 22, 8, 22, std::max(0, height() - 8 - 88));
    const int panel = std::min(320, std::max(0, width() - 16));
    m_slider->setGeometry((width() - panel) / 2, height() - 12 - m_slider->height(), panel, m_slider->height());
    // The grid fills the whole widget, so the strip and the slider have to be lifted above it.
    m_strip->raise();
    m_slider->raise();
}

bool AstrogramGridLayout::event(QEvent* event)
{
    // Cached wheels still show the colours they were painted with; emptying the cache has them
    // painted anew when next shown.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_wheels.clear();
    return QWidget::event(event);
}

void AstrogramGridLayout::setTileExtent(double extent)
{
    extent = std::clamp(extent, m_minExtent, m_maxExtent);
    m_tileExtent = extent;
    // Needed for the plus and minus buttons as well: they count from the slider's stored value,
    // and without this call a second press would ask for the same size again.
    m_slider->setValue(extent);
    App::settings().astrogramViewModeTileExtent = extent;
    App::settings().save();
    relayout();
}

// Closes the gate and starts the pause over, so computing resumes only after a full idle delay
// without movement.
void AstrogramGridLayout::onScrollActivity()
{
    m_idleTimer->stop();
    m_gate->setIdle(false);
    m_idleTimer->start(m_idleDelay);
}

void AstrogramGridLayout::onScroll()
{
    if (m_rowHeight <= 0 || m_letters.isEmpty())
        return;
    const double offset = m_grid->verticalScrollBar()->value();
    const int row = int(std::floor(std::max(offset - kTileGap, 0.0) / (m_rowHeight + kTileGap)));
    const int first = std::clamp(m_columns * row, 0, std::max(0, int(m_charts.size()) - 1));
    int current = 0;
    for (int i = 0; i < int(m_letters.size()); ++i)
        if (m_letters[i].start <= first)
            current = i;
    // An unset letter differs from any index, so the first scroll after a new list sets one.
    if (m_currentLetter != current) {
        m_currentLetter = current;
        m_strip->update();
    }
}

void AstrogramGridLayout::scrollToLetter(int index)
{
    if (index < 0 || index >= int(m_letters.size()) || m_rowHeight <= 0)
        return;
    // The row holding the letter's first chart; the tiles before it in that row may belong to the
    // previous letter.
    const int row = m_letters[index].start / m_columns;
    QScrollBar* bar = m_grid->verticalScrollBar();
    // Letters near the end of the list may not reach the top, since the bar stops at its maximum.
    const int target = std::clamp(int(std::lround(row * (m_rowHeight + kTileGap) + kTileGap)), 0, bar->maximum());
    // Two animations at once would pull the scroll bar to different targets.
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    const auto duration = App::animationDuration(std::chrono::milliseconds(280));
    // With no animation time the bar jumps straight to the target.
    if (duration.count() <= 0) {
        bar->setValue(target);
    } else {
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(bar->value());
        animation->setEndValue(target);
        animation->setDuration(int(duration.count()));
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
        m_scrollAnimation = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Set after the bar has moved in a direct jump, because onScroll has just marked a letter by
    // position, which can differ from the one clicked when the bar stopped at its maximum.
    m_currentLetter = index;
    m_strip->update();
}

// Gives the tile in viewport coordinates, the scroll offset taken off, so the result holds only
// until the next scroll. Index 7 in 5 columns is row 1, column 2. The cell width must be worked
// out as in layoutFor, or tiles would lose their proportions.
QRectF AstrogramGridLayout::tileRect(int index) const
{
    const double width = m_grid->viewport()->width() - 8 - m_stripSpace;
    const double cellWidth = (width - (m_columns - 1) * kTileGap) / m_columns;
    const int row = index / m_columns;
    const int col = index % m_columns;
    return QRectF(8 + col * (cellWidth + kTileGap), kTileGap + row * (m_rowHeight + kTileGap) - m_grid->verticalScrollBar()->value(),
                  cellWidth, m_rowHeight);
}

double AstrogramGridLayout::visibleFraction(int index) const
{
    const QRectF tile = tileRect(index);
    const QRectF shown = tile.intersected(QRectF(m_grid->viewport()->rect()));
    // An empty tile is answered before the division, which would otherwise be by zero.
    if (tile.isEmpty() || shown.isEmpty())
        return 0;
    return shown.width() * shown.height() / (tile.width() * tile.height());
}

// Estimates the visible range from whole rows, trims it at both ends, then asks for the tiles that
// were not in the previous range. With no charts or no usable row height the range is empty, 0 to
// -1.
void AstrogramGridLayout::updateVisibility()
{
    int first = 0, last = -1;
    if (m_rowHeight > 0 && !m_charts.isEmpty()) {
        const double offset = m_grid->verticalScrollBar()->value();
        const double rowSpan = m_rowHeight + kTileGap;
        const int firstRow = std::max(0, int(std::floor((offset - kTileGap) / rowSpan)));
        const int lastRow = std::max(0, int(std::floor((offset + m_grid->viewport()->height()) / rowSpan)));
        first = std::min(int(m_charts.size()), firstRow * m_columns);
        last = std::min(int(m_charts.size()) - 1, (lastRow + 1) * m_columns - 1);
        // A tile showing a hundredth of its area or less does not count: of one 184 high, a single
        // visible pixel row is 0.5 percent and is left out, two are enough.
        while (first <= last && visibleFraction(first) <= 0.01)
            ++first;
        while (last >= first && visibleFraction(last) <= 0.01)
            --last;
    }
    const int oldFirst = m_firstVisible, oldLast = m_lastVisible;
    // Stored before the loop, because tryCalculate checks the index against the new range.
    m_firstVisible = first;
    m_lastVisible = last;
    for (int i = first; i <= last; ++i)
        if (i < oldFirst || i > oldLast)
            tryCalculate(i); // became visible
}

// Queues a chart if it is visible, the grid is at rest, it has no result and it is not waiting
// already. Otherwise it does nothing, so it may be called freely; tiles turned away while
// scrolling ask again when the gate opens.
void AstrogramGridLayout::tryCalculate(int index)
{
    if (index < 0 || index >= int(m_charts.size()))
        return;
    const RadixHoroscopePtr& chart = m_charts[index];
    if (index < m_firstVisible || index > m_lastVisible || !m_gate->idle() || chart->result
        || m_calculating.contains(chart.get()))
        return;
    m_calculating.insert(chart.get());
    m_queue.push_back(chart);
    m_grid->viewport()->update();
    // At most one call of runNext is outstanding, however many tiles ask in the same turn.
    if (!m_runnerPosted) {
        m_runnerPosted = true;
        QTimer::singleShot(0, this, [this] { runNext(); });
    }
}

// Takes one chart from the queue per turn of the event loop, so that painting and input get their
// turn between computations.
void AstrogramGridLayout::runNext()
{
    m_runnerPosted = false;
    if (m_queue.empty())
        return;
    const RadixHoroscopePtr chart = m_queue.front();
    m_queue.pop_front();
    // The next turn is arranged before this chart is dealt with, so the early returns below do not
    // leave the rest of the queue stranded.
    if (!m_queue.empty()) {
        m_runnerPosted = true;
        QTimer::singleShot(0, this, [this] { runNext(); });
    }
    if (!m_calculating.contains(chart.get()))
        return; // its tile went with the list
    // The search starts at the first visible tile; a chart that is not found gives -1, which the
    // next test treats like one out of sight.
    const auto index = m_charts.indexOf(chart, m_firstVisible);
    // Scrolling resumed, or the tile left the screen: nothing is computed while the grid moves;
    // the tile asks again when it is visible and scrolling has paused.
    if (!m_gate->idle() || index < m_firstVisible || index > m_lastVisible) {
        // Taken out of the set, or tryCalculate would regard the chart as still waiting and not
        // queue it again.
        m_calculating.remove(chart.get());
        m_grid->viewport()->update();
        return;
    }
    ++m_computations;
    try {
        chart->result = Calc::radixFromHoroscope(chart->chartFields());
    } catch (const std::exception& e) {
        // After a failure the chart has no result, so its tile goes back to the uncomputed state
        // and may be tried again after a later pause.
        qCWarning(lcUi).noquote() << QStringLiteral("radixFromHoroscope hiba: ") + QString::fromUtf8(e.what());
    }
    m_calculating.remove(chart.get());
    // Repaints this tile alone, with 2 pixels around it for the card's shadow and smoothed edges.
    m_grid->viewport()->update(tileRect(int(index)).toAlignedRect().adjusted(-2, -2, 2, 2));
}

// Paints in device pixels and sets the ratio afterwards: size 150 at a ratio of 1.5 makes an image
// of 225, which is then drawn 150 wide. Setting the ratio first would change the scale the
// renderer paints at.
QImage AstrogramGridLayout::renderWheel(const CalculationResult& result, int size, qreal devicePixelRatio)
{
    AstrogramRadixPainter painter(result);
    QImage image(int(std::ceil(size * devicePixelRatio)), int(std::ceil(size * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    WheelRenderer::render(painter, image, WheelRenderer::fit(painter, QSizeF(image.size())));
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

// Paints the rows that touch the viewport, including slivers that updateVisibility does not count
// as visible.
void AstrogramGridLayout::paintGrid(QPainter& p, const QRect& viewport)
{
    const ThemeData& t = ThemeData::current();
    p.fillRect(viewport, t.scaffoldBackgroundColor);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a usable layout the background alone is painted.
    if (m_rowHeight <= 0)
        return;
    const double offset = m_grid->verticalScrollBar()->value();
    const double rowSpan = m_rowHeight + kTileGap;
    const int firstRow = std::max(0, int(std::floor((offset - kTileGap) / rowSpan)));
    const int lastRow = int(std::floor((offset + viewport.height()) / rowSpan));
    const int first = firstRow * m_columns;
    const int last = std::min(int(m_charts.size()) - 1, (lastRow + 1) * m_columns - 1);
    for (int i = first; i <= last; ++i)
        paintTile(p, i, tileRect(i));
}

void AstrogramGridLayout::paintTile(QPainter& p, int index, const QRectF& cell)
{
    const ThemeData& t = ThemeData::current();
    const RadixHoroscope& chart = *m_charts[index];
    // An elevated card.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, t.brightness() == Brightness::light ? 28 : 90));
    p.drawRoundedRect(cell.translated(0, 1.5), 10, 10);
    p.setBrush(t.cardColor);
    p.drawRoundedRect(cell, 10, 10);

    const QRectF inner = cell.adjusted(6, 6, -6, -6);
    // Limits the wheel and the text column: an extent of 160 gives 90, unless the cell is
    // narrower, and no less than 20.
    const double content = std::max(20.0, std::min(m_tileExtent - 70, inner.width()));
    const QColor text = browser::themeTextColor(t);
    const QFont nameFont = browser::sizedFont(font(), 13, QFont::DemiBold);
    const QFont smallFont = browser::sizedFont(font(), 11);
    const QFont smallerFont = browser::sizedFont(font(), 10);

    if (chart.result) {
        // The name row, the wheel in a square, then the date-time and the place.
        const double rowH = 20, lineH = 16;
        // The wheel gets the height left by the name, two text lines and two gaps of 4. A cell
        // 184.1 high has 172.1 inside and leaves 112.1, so a content width of 90 decides.
        const double wheel = std::max(10.0, std::min(content, inner.height() - rowH - 2 * lineH - 8));
        const double top = inner.top() + std::max(0.0, (inner.height() - (rowH + wheel + 2 * lineH + 8)) / 2);
        p.setFont(nameFont);
        p.setPen(text);
        p.drawText(QRectF(inner.left(), top, inner.width(), rowH), Qt::AlignCenter,
                   QFontMetricsF(nameFont).elidedText(chart.name(), Qt::ElideRight, inner.width()));
        const int size = int(std::lround(wheel));
        const qreal dpr = m_grid->devicePixelRatioF();
        // The cache holds wheels of one size; after a resize the old ones would no longer fit
        // their squares.
        if (m_wheelSize != size) {
            m_wheels.clear();
            m_wheelSize = size;
        }
        const QImage* image = m_wheels.object(&chart);
        // While the grid moves, wheels not yet drawn wait for the pause, like the computations.
        if (!image && m_gate->idle()) {
            auto* made = new QImage(renderWheel(*chart.result, size, dpr));
            // The cost in bytes is what the cache's limit is measured in. It is read before the
            // insertion, since the cache then owns the image and may delete it.
            const qsizetype cost = made->sizeInBytes();
            m_wheels.insert(&chart, made, cost);
            // Fetched back and not taken from the new pointer: an image above the cache's limit is
            // deleted by the insertion, and the lookup then gives null, which the placeholder
            // handles.
            image = m_wheels.object(&chart);
        }
        const QRectF wheelRect(inner.center().x() - wheel / 2, top + rowH + 4, wheel, wheel);
        if (image) {
            p.drawImage(wheelRect.topLeft(), *image);
        } else {
            // A plain ring holds the place of a wheel that is not painted yet.
            p.setPen(QPen(t.dividerColor, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(wheelRect.adjusted(4, 4, -4, -4));
        }
        p.setFont(smallFont);
        p.setPen(text);
        double y = wheelRect.bottom() + 4;
        p.drawText(QRectF(inner.left(), y, inner.width(), lineH), Qt::AlignCenter,
                   DateTimeExtension::YYMMDDHHmmss(browser::readingOf(chart)));
        y += lineH;
        p.setPen(t.hintColor);
        const QString place = chart.location.toString();
        p.drawText(QRectF(inner.left(), y, inner.width(), lineH), Qt::AlignCenter,
                   QFontMetricsF(smallFont).elidedText(place, Qt::ElideRight, inner.width()));
        return;
    }

    // Uncomputed: name, spinner, state and the UTC date-time, centred as one column.
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF smallMetrics(smallFont);
    const QFontMetricsF smallerMetrics(smallerFont);
    // The sum of the parts drawn below: two name lines, the 42 pixel spinner, the state line, two
    // date lines and the gaps. It must change together with the steps of y, or the column is no
    // longer centred.
    const double columnHeight = 2 * nameMetrics.lineSpacing() + 12 + 42 + 8 + smallMetrics.lineSpacing() + 4
        + 2 * smallerMetrics.lineSpacing();
    double y = inner.top() + std::max(0.0, (inner.height() - columnHeight) / 2);
    const QRectF column(inner.center().x() - content / 2, y, content, columnHeight);
    p.setFont(nameFont);
    p.setPen(text);
    drawTwoLines(p, QRectF(column.left(), y, column.width(), 2 * nameMetrics.lineSpacing() + 1),
                 chart.name().isEmpty() ? unnamedText() : chart.name());
    y += 2 * nameMetrics.lineSpacing() + 12;
    // True from the moment the chart is queued, not just during its computation.
    const bool calculating = m_calculating.contains(&chart);
    // A circle of 39 in a box of 42: the pen is 3 wide, and half of it lies outside the outline on
    // either side.
    const QRectF spinner(column.center().x() - 21 + 1.5, y + 1.5, 39, 39);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(t.dividerColor, 3));
    p.drawEllipse(spinner);
    p.setPen(QPen(calculating ? t.primaryColor : t.hintColor, 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree: the arc starts at the top and runs 100 degrees
    // clockwise, the minus sign giving the direction.
    p.drawArc(spinner, 90 * 16, -100 * 16);
    y += 42 + 8;
    p.setFont(smallFont);
    p.setPen(t.hintColor);
    p.drawText(QRectF(column.left(), y, column.width(), smallMetrics.lineSpacing()), Qt::AlignCenter,
               calculating ? calculatingText() : uncomputedText());
    y += smallMetrics.lineSpacing() + 4;
    p.setFont(smallerFont);
    drawTwoLines(p, QRectF(column.left(), y, column.width(), 2 * smallerMetrics.lineSpacing() + 1),
                 uncomputedTileDateText(browser::readingOf(chart)));
}

// Looks one row beyond the visible range at either end, because tiles showing only a sliver are
// outside that range but can still be clicked. Gaps and margins give -1.
int AstrogramGridLayout::tileAt(const QPoint& pos) const
{
    if (m_rowHeight <= 0)
        return -1;
    for (int i = std::max(0, m_firstVisible - m_columns); i <= std::min(int(m_charts.size()) - 1, m_lastVisible + m_columns);
         ++i)
        if (tileRect(i).contains(pos))
            return i;
    return -1;
}

void AstrogramGridLayout::pressTile(const QPoint& pos)
{
    m_pressed = tileAt(pos);
    m_longPressed = false;
    // A press between tiles starts no long press.
    if (m_pressed >= 0)
        m_longPress->start();
}

// Selects the chart if the button is let go over the tile it was pressed on and the long press has
// not fired; moving to another tile before letting go cancels the click.
void AstrogramGridLayout::releaseTile(const QPoint& pos)
{
    m_longPress->stop();
    const int tile = tileAt(pos);
    const int pressed = m_pressed;
    // The press is over whatever follows, so the index is cleared before any return.
    m_pressed = -1;
    if (m_longPressed || tile < 0 || tile != pressed)
        return;
    // A copy of the pointer, since the callback may replace the list while the chart is still in
    // use.
    const RadixHoroscopePtr chart = m_charts[tile];
    guarded(this, [&] {
        if (const RadixHoroscopePtr full = browser::loadFullRecord(chart); full && m_onSelected)
            m_onSelected(full);
    });
}

} // namespace orvelle
