/*
 * Shows one day of royal transits for the current radix as all-day chips and a zoomable time grid,
 * and puts a tapped moment on the wheel. calculateDay numbers a request and posts it to a worker
 * thread; the answer comes back through onWorkerMessage to showDay, which fills the lists the
 * chips and the grid draw from. Taps return to the page, which changes the selected key, the
 * clicked time or the wheel moment and repaints. Requests wait for the worker's "ready", and
 * relayoutGrid must run after the timed events or the hour height change, since the grid keeps its
 * placed blocks.
 */
#include "ui/transits/daily_view_page.h"

#include "calc/threads.h"
#include "core/app.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "io/exporters/daily_view_exporter.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/transits/hour_label_column.h"
#include "ui/transits/hourly_view_page.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/dates/date_pickers.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/astrogram_controller.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QDate>
#include <QFocusEvent>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {

constexpr int kHourSlot = 60; // the hour column's slot; the divider follows
// The divider takes the one pixel at x = 60, so the grid begins at 61.
constexpr int kGridLeft = kHourSlot + 1;
// Room above the midnight line. A time line at 00:00 starts its dot at y = 3, which would be cut
// off without it.
constexpr int kTop = 8;

// Pads both parts to two digits, so five past nine reads 09:05. Seconds are dropped, not rounded.
QString hm(const ChartDateTime& t)
{
    return QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// An event without an aspect takes the colour of Aspect::NONE, so callers need not test the
// pointer.
QColor eventColor(const DailyTransitEvent& e)
{
    return FrameSupport::aspectColor(e.item.aspect ? e.item.aspect->aspectType : Aspect(Aspect::NONE));
}

QFont glyphPointFont(double size)
{
    QFont f(Fonts::glyphFamily());
    f.setPointSizeF(size);
    return f;
}

// The natal planet in green, the aspect in its colour and the transit planet in red, drawn from
// the left at the baseline; answers the width. Without a painter only measures.
double drawTrio(QPainter* p, const DailyTransitEvent& e, QPointF at, double size = 12)
{
    struct Piece {
        QString text;
        QColor color;
        double size;
        double gapBefore = 0;
    };
    QList<Piece> pieces;
    // Adds the text of the longitude's zodiac sign, then the planet's glyph, then its motion marks
    // at 0.7 of the size (8.4 points for 12). Empty marks add no piece.
    auto planet = [&](const PlanetInfo& planet, const QColor& color) {
        pieces.append({NumExtension::toZodiac(planet.longitude).value(), color, size});
        pieces.append({AstroSign::displayGlyph(planet.planet.value()), color, size});
        if (const QString marks = planet.motionMarks(); !marks.isEmpty())
            pieces.append({marks, color, size * 0.7});
    };
    // Both planets are dereferenced unchecked, here and for the transit one below: an event must
    // carry them. Only the aspect may be null.
    planet(*e.item.natalPlanet, FrameSupport::natalGreen);
    const Aspect aspect = e.item.aspect ? e.item.aspect->aspectType : Aspect(Aspect::NONE);
    // The aspect is the one piece with a gap before it. The loop below recognises it by that gap
    // and adds the same 3 pixels after it, so a gap on another piece would need a different test.
    pieces.append({aspect.value(), eventColor(e), size, 3});
    const double afterAspect = 3;
    planet(*e.item.transitPlanet, FrameSupport::transitRed);
    double x = at.x();
    bool afterAspectDone = false;
    for (const Piece& piece : pieces) {
        x += piece.gapBefore;
        const QFont f = glyphPointFont(piece.size);
        const QFontMetricsF fm(f);
        if (p) {
            p->setFont(f);
            p->setPen(piece.color);
            p->drawText(QPointF(x, at.y()), piece.text);
        }
        // The advance is added with or without a painter, so the measured width and the drawn
        // width come from the same sum.
        x += fm.horizontalAdvance(piece.text);
        if (piece.gapBefore > 0 && !afterAspectDone) {
            x += afterAspect;
            afterAspectDone = true;
        }
    }
    return x - at.x();
}

QString starNames(const QList<FixedStarObjectPtr>& stars)
{
    QStringList names;
    for (const FixedStarObjectPtr& s : stars)
        names << s->name;
    return names.join(QStringLiteral(", "));
}

} // namespace

namespace daily_view {

// The time grid right of the hour column: hour lines, the event blocks, the now line and the
// clicked-time line.
class DayGrid : public QWidget {
public:
    explicit DayGrid(DailyViewPage* view, QWidget* parent) : QWidget(parent), m_view(view)
    {
        // Without tracking, move events come only while a button is held, and neither the hover
        // shade nor the tooltip would follow the pointer.
        setMouseTracking(true);
        setObjectName(QStringLiteral("dayGrid"));
    }

    // Places the timed events' blocks, in the grid's coordinates, and says how many columns they
    // take: once per day's events or hour height, not on every paint or pointer move.
    int place()
    {
        m_blocks.clear();
        const DailyViewPage::Placement placement = DailyViewPage::placeColumns(m_view->timed());
        const double hh = m_view->hourHeight();
        for (qsizetype i = 0; i < m_view->timed().size(); ++i) {
            const auto [s, e] = DailyViewPage::minutesOf(m_view->timed()[i]);
            const double top = s / 60.0 * hh + kTop;
            // Height follows the duration, but never falls below a quarter of an hour, so a very
            // short event can still be seen and hit. At 60 pixels an hour, 01:30 to 01:40 gives
            // top 98 and height 15 instead of 10. Such a stretched block may reach over the next
            // one in its column.
            const double height = std::clamp(e - s, 15, 1440) / 60.0 * hh;
            // The index in m_blocks is the index in timed(); painting, hit tests and taps all rely
            // on that match.
            m_blocks.append(QRectF(placement.columns[i] * DailyViewPage::kColumnWidth + 1, top, 128, height));
        }
        return placement.count;
    }

    const QList<QRectF>& blocks() const { return m_blocks; }

    // Searches from the last block to the first, because later blocks are painted over earlier
    // ones: where two overlap, the one seen on top is found. Returns -1 over empty grid.
    int blockAt(const QPointF& pos) const
    {
        const QList<QRectF>& rects = blocks();
        // showDay replaces the timed events before relayoutGrid places their blocks, so the two
        // lists can differ in length for a while. The shorter one bounds the search, which keeps
        // the index valid in both; paintEvent does the same.
        for (qsizetype i = std::min(rects.size(), m_view->timed().size()) - 1; i >= 0; --i)
            if (rects[i].contains(pos))
                return int(i);
        return -1;
    }

    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        const ThemeData& theme = ThemeData::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(event->rect());
        const double hh = m_view->hourHeight();
        QColor line = theme.dividerColor;
        line.setAlpha(15);
        for (int i = 0; i < 24; ++i)
            p.fillRect(QRectF(0, i * hh + kTop, width(), 1), line);

        const QList<QRectF>& rects = blocks();
        const double scrollTop = m_view->timeArea()->verticalScrollBar()->value();
        QFont small = font();
        small = FrameSupport::resized(small, -1.5);
        const QColor textColor = theme.textColor.value_or(QColor(Qt::black));
        for (qsizetype i = 0; i < std::min(rects.size(), m_view->timed().size()); ++i) {
            // Blocks outside the area to repaint are skipped, since each visible one costs font
            // and path work.
            const QRectF r = rects[i];
            if (!event->rect().intersects(r.toAlignedRect()))
                continue;
            const DailyTransitEvent& e = m_view->timed()[i];
            const QColor c = eventColor(e);
            // Opacity and clip are set per block. The restore at the end of the loop keeps a faded
            // block from fading the next one, and this block's clip from cutting it.
            p.save();
            p.setOpacity(m_view->isFaded(e) ? 0.25 : 1.0);
            QPainterPath path;
            path.addRoundedRect(r, 4, 4);
            QColor bg = c;
            bg.setAlpha(i == m_hovered ? 80 : 35);
            p.fillPath(path, bg);
            p.setClipPath(path);
            p.fillRect(QRectF(r.left(), r.top(), 3, r.height()), c);
            // The label stays in view while the grid scrolls through a tall block.
            const double offset = std::clamp(scrollTop - r.top() + 2, 0.0, std::max(0.0, r.height() - 56));
            const double x = r.left() + 6;
            double y = r.top() + 2 + offset;
            const QFontMetricsF gm(glyphPointFont(12));
            drawTrio(&p, e, QPointF(x, y + gm.ascent()));
            y += gm.height();
            // The times need a block of at least 40 pixels and the star names more than 60. At 60
            // pixels an hour, a 30-minute event shows its glyphs alone, a 45-minute one adds the
            // times, and a 70-minute one has room for stars.
            if (r.height() >= 40) {
                p.setFont(small);
                const QFontMetricsF sm(small);
                p.setPen(theme.hintColor.isValid() ? theme.hintColor : QColor(Qt::gray));
                p.drawText(QPointF(x, y + sm.ascent()), hm(e.start) + QStringLiteral(" \u2013 ") + hm(e.end));
                y += sm.height();
                const QString stars = starNames(e.item.natalFixedStars + e.item.transitFixedStars);
                if (r.height() > 60 && !stars.isEmpty()) {
                    QColor faint = textColor;
                    faint.setAlpha(160);
                    p.setPen(faint);
                    p.drawText(QRectF(x, y, r.width() - 12, r.bottom() - y), Qt::TextWordWrap, stars);
                }
            }
            p.restore();
        }

        // Draws the 8-pixel dot from y - 3 to y + 5 and the 2-pixel line from y to y + 2, so both
        // share the centre y + 1. Hours are fractional: 13:30 comes in as 13.5.
        auto timeLine = [&](double hours, const QColor& color) {
            const double y = hours * hh + 6;
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QRectF(0, y - 4 + 1, 8, 8));
            p.fillRect(QRectF(8, y, width() - 8, 2), color);
        };
        if (const auto now = m_view->nowLineHours())
            timeLine(*now, QColor(0xF4, 0x43, 0x36));
        if (const auto clicked = m_view->clickedTime())
            timeLine(clicked->hour() + clicked->minute() / 60.0 + clicked->second() / 3600.0, theme.colorScheme.primary);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int hovered = blockAt(event->position());
        // Repaints only when the pointer enters another block; the tooltip is asked for on each
        // move, as its place follows the pointer.
        if (hovered != m_hovered) {
            m_hovered = hovered;
            update();
        }
        if (hovered >= 0)
            QToolTip::showText(event->globalPosition().toPoint(), DailyViewPage::tooltipFor(m_view->timed()[hovered]), this);
        else
            QToolTip::hideText();
    }

    void leaveEvent(QEvent*) override
    {
        // Without this the last block would keep its hover shade after the pointer has left the
        // grid.
        m_hovered = -1;
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // The block is looked up from the release position, not from m_hovered, so a tap does not
        // depend on a move event having come first.
        const int index = blockAt(event->position());
        guarded(this, [&] {
            if (index >= 0)
                m_view->tapEvent(m_view->timed()[index]);
            else
                m_view->tapEmptyGrid();
        });
    }

private:
    DailyViewPage* m_view;
    QList<QRectF> m_blocks;
    int m_hovered = -1;
};

// One all-day event as a small outlined box. It keeps its own copy of the event, so it does not
// depend on the page's list, which showDay replaces before the chips are rebuilt. Whether it looks
// selected or faded is asked from the page at each paint, so a change of selection needs just an
// update().
class AllDayChip : public QWidget {
public:
    AllDayChip(DailyViewPage* view, const DailyTransitEvent& event, QWidget* parent)
        : QWidget(parent), m_view(view), m_event(event)
    {
        setObjectName(QStringLiteral("allDayChip"));
        setToolTip(DailyViewPage::tooltipFor(event));
        setCursor(Qt::PointingHandCursor);
    }
    const DailyTransitEvent& event() const { return m_event; }
    QSize sizeHint() const override
    {
        const QFontMetricsF gm(glyphPointFont(12));
        // Measured with the same drawTrio that paints. The 16 extra pixels are 8 on either side,
        // matching the start at x = 8 in paintEvent; the 6 are 3 above and 3 below the glyphs.
        return QSize(int(std::ceil(drawTrio(nullptr, m_event, {}))) + 16, int(std::ceil(gm.height())) + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_view->isChipFaded(m_event) ? 0.3 : 1.0);
        const bool selected = m_view->selectedKey() == m_event.key;
        const QColor c = eventColor(m_event);
        QPainterPath path;
        // Pulled in by one pixel so that the 2-pixel outline of a selected chip, drawn half
        // outside the path, stays within the widget.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        path.addRoundedRect(r, 4, 4);
        if (selected) {
            QColor bg = c;
            bg.setAlpha(40);
            p.fillPath(path, bg);
            p.setPen(QPen(c, 2));
        } else {
            p.setPen(QPen(ThemeData::current().dividerColor, 1));
        }
        p.drawPath(path);
        const QFontMetricsF gm(glyphPointFont(12));
        drawTrio(&p, m_event, QPointF(8, 3 + gm.ascent()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            guarded(this, [&] { m_view->tapChip(m_event); });
    }

private:
    DailyViewPage* m_view;
    DailyTransitEvent m_event;
};

// A line round the time area while the keyboard's Tab has put the focus there, whose arrow keys
// then scroll it; laid over the area, so nothing in it moves when the line comes and goes.
class TimeAreaFocusFrame : public QWidget {
public:
    explicit TimeAreaFocusFrame(QWidget* area) : QWidget(area)
    {
        setObjectName(QStringLiteral("dayTimeFocus"));
        // The frame covers the whole time area, so it has to let the mouse through: otherwise
        // clicks, hovering and the wheel would stop at it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(ThemeData::current().primaryColor, 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

} // namespace daily_view

using daily_view::AllDayChip;
using daily_view::DayGrid;

// Builds the widgets once and starts the worker. Texts, chips and geometry come from rebuild at
// the end, which LanguageChange runs again. The given date is cut to midnight for m_transitDate,
// while m_hostDate keeps it whole for setDate to compare with. The first calculation starts from
// the worker's "ready", not from here.
DailyViewPage::DailyViewPage(const ChartDateTime& date, std::function<void(const ChartDateTime&)> onChanged,
                             QWidget* parent, InstantClock clock)
    : QWidget(parent), m_clock(std::move(clock)), m_hostDate(date), m_onChanged(std::move(onChanged)),
      m_transitDate(ChartDateTime(date.year(), date.month(), date.day(), 0, 0, 0, 0, date.calendar(), true))
{
    setObjectName(QStringLiteral("dailyViewPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);

    // The header: the neighbours and the day, which opens the date picker.
    auto* header = new QHBoxLayout();
    header->setSpacing(4);
    m_previous = new QToolButton(this);
    m_previous->setIcon(Icons::icon(Icon::previous));
    m_previous->setAutoRaise(true);
    m_next = new QToolButton(this);
    m_next->setIcon(Icons::icon(Icon::next));
    m_next->setAutoRaise(true);
    m_title = new QWidget(this);
    m_title->setObjectName(QStringLiteral("dayTitle"));
    m_title->setCursor(Qt::PointingHandCursor);
    auto* titleColumn = new QVBoxLayout(m_title);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(0);
    m_titleText = new QLabel(m_title);
    m_titleText->setAlignment(Qt::AlignCenter);
    QFont tf = m_titleText->font();
    tf.setWeight(QFont::DemiBold);
    tf = FrameSupport::resized(tf, 2);
    m_titleText->setFont(tf);
    m_weekday = new QLabel(m_title);
    m_weekday->setAlignment(Qt::AlignCenter);
    titleColumn->addWidget(m_titleText);
    titleColumn->addWidget(m_weekday);
    // A fixed height for both lines, taken from their fonts, so the header does not change its
    // height with the day's text.
    m_title->setMinimumHeight(QFontMetrics(tf).height() + m_weekday->fontMetrics().height() + 2);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_title->installEventFilter(this);
    header->addWidget(m_previous);
    header->addWidget(m_next);
    header->addWidget(m_title, 1);
    column->addLayout(header);

    m_progress = new QProgressBar(this);
    // Equal ends of the range make a QProgressBar show a busy indicator: the worker reports no
    // progress, just an answer.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    m_progress->hide();
    column->addWidget(m_progress);
    m_errorLine = new QLabel(this);
    m_errorLine->setObjectName(QStringLiteral("dayError"));
    m_errorLine->setStyleSheet(QStringLiteral("color: #F44336;"));
    m_errorLine->setWordWrap(true);
    m_errorLine->hide();
    column->addWidget(m_errorLine);

    m_allDaySection = new QWidget(this);
    auto* allDayColumn = new QVBoxLayout(m_allDaySection);
    allDayColumn->setContentsMargins(8, 6, 8, 6);
    allDayColumn->setSpacing(4);
    m_allDayHeading = new QLabel(m_allDaySection);
    QFont hf = m_allDayHeading->font();
    hf.setBold(true);
    hf = FrameSupport::resized(hf, -1.5);
    m_allDayHeading->setFont(hf);
    m_allDayHeading->setForegroundRole(QPalette::PlaceholderText);
    allDayColumn->addWidget(m_allDayHeading);
    m_chipsHolder = new QWidget(m_allDaySection);
    m_chips = new FlowLayout(m_chipsHolder, 4);
    m_chips->setContentsMargins(0, 0, 0, 0);
    allDayColumn->addWidget(m_chipsHolder);
    m_allDaySection->hide();
    column->addWidget(m_allDaySection);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("dayTimeArea"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area must not size the content: relayoutGrid computes a size from hour height and
    // columns, and it may be larger than the view in both directions.
    m_scroll->setWidgetResizable(false);
    m_content = new QWidget(m_scroll->viewport());
    m_hourColumn = new HourLabelColumn(
        [this](const std::optional<ChartDateTime>& t) { guarded(this, [&] { setClickedTime(t); }); }, m_hourHeight,
        m_content);
    m_grid = new DayGrid(this, m_content);
    auto* divider = new QWidget(m_content);
    divider->setObjectName(QStringLiteral("dayDivider"));
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, ThemeData::current().dividerColor);
    divider->setPalette(dp);
    m_scroll->setWidget(m_content);
    m_scroll->viewport()->installEventFilter(this);
    // Made before the filter goes onto m_scroll, because eventFilter uses the frame on focus and
    // resize events of that area. Its parent is the scroll area itself, not the content, so it
    // does not scroll away.
    m_focusFrame = new daily_view::TimeAreaFocusFrame(m_scroll);
    m_scroll->installEventFilter(this);
    m_scroll->viewport()->grabGesture(Qt::PinchGesture);
    // The labels of tall blocks are placed from the scroll position, so scrolling needs a real
    // repaint, not just moved pixels.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_grid, [this] { m_grid->update(); });
    column->addWidget(m_scroll, 1);

    connect(m_previous, &QToolButton::clicked, this, [this] { guarded(this, [&] { previousDay(); }); });
    connect(m_next, &QToolButton::clicked, this, [this] { guarded(this, [&] { nextDay(); }); });

    // The listener holds a QPointer and not this, and the destructor cancels the subscription. A
    // change of the horoscope computes the same day again; showDay then keeps the selection if the
    // event is still there.
    m_onChange = HoroscopeManager::onChange().listen([self = QPointer<DailyViewPage>(this)](const HoroscopePtr&) {
        if (self)
            guarded(self, [&] { self->calculateDay(); });
    });

    // The worker announces itself with "ready"; the first request follows it.
    m_worker = new WorkerThread(this);
    connect(m_worker, &WorkerThread::message, this,
            [this](const WorkerMessage& m) { guarded(this, [&] { onWorkerMessage(m); }); });
    // Runs on the worker like any later job, so its message shows that the thread takes work.
    // Until it arrives calculateDay returns at once and no request is posted.
    m_worker->post([](const WorkerThread::Job& job) { job.send({QStringLiteral("ready"), {}, 0}); });

    m_nowTimer = new QTimer(this);
    m_nowTimer->setInterval(60 * 1000);
    // Moves the now line once a minute. On another day nowLineHours gives nothing and the repaint
    // draws no such line.
    connect(m_nowTimer, &QTimer::timeout, m_grid, [this] { m_grid->update(); });
    m_nowTimer->start();

    rebuild();
}

DailyViewPage::~DailyViewPage()
{
    m_onChange.cancel();
    // Cancels the running request and lets the thread end by itself; nothing it sends arrives
    // any more.
    if (m_worker)
        m_worker->release();
}

// The day as set from outside. It does not call m_onChanged, so the host is not told of its own
// change. The selected key is kept on purpose of showDay's check: if the new day has no event with
// that key, it is let go there.
void DailyViewPage::setDate(const ChartDateTime& date)
{
    if (date == m_hostDate)
        return;
    m_hostDate = date;
    const ChartDateTime day(date.year(), date.month(), date.day(), 0, 0, 0, 0, date.calendar(), true);
    // Another time of the shown day (a tap's moment coming back from the frame) computes nothing:
    // the day's answer would put its noon back over the moment the wheel shows.
    if (day == m_transitDate)
        return;
    m_transitDate = day;
    m_wheelMoment.reset();
    rebuildHeader();
    m_grid->update();
    calculateDay();
}

// Makes the moment's day the shown one and tells the host, but computes nothing: previousDay,
// nextDay and pickDate call calculateDay afterwards. A new day drops the wheel moment, so its
// answer will show noon.
void DailyViewPage::setTransitDate(const ChartDateTime& moment)
{
    const ChartDateTime day(moment.year(), moment.month(), moment.day(), 0, 0, 0, 0, moment.calendar(), true);
    if (day != m_transitDate)
        m_wheelMoment.reset();
    // Stored before m_onChanged runs: if the host answers by calling setDate with this day,
    // setDate finds it already shown and returns without a calculation.
    m_transitDate = day;
    rebuildHeader();
    m_grid->update();
    if (m_onChanged)
        m_onChanged(m_transitDate);
}

// Gives 0 when there is no current radix, since the conversion needs one. calculateDay checks for
// the radix before it calls this.
double DailyViewPage::julianDayOf(const ChartDateTime& civil) const
{
    const RadixHoroscopePtr radix = FrameSupport::currentRadix();
    return radix ? HourlyViewPage::julianDayOf(civil, *radix) : 0;
}

void DailyViewPage::selectDate(const ChartDateTime& moment)
{
    setTransitDate(moment);
    // Set after setTransitDate, which clears it when the moment lies on another day. It makes a
    // later answer for the day show this moment instead of noon.
    m_wheelMoment = moment;
    showOnWheel(moment);
}

// Computes the transits for a single moment right here on the calling thread and puts them on the
// wheel's outer ring. Without a radix it leaves the wheel as it is.
void DailyViewPage::showOnWheel(const ChartDateTime& moment)
{
    const RadixHoroscopePtr radix = FrameSupport::currentRadix();
    if (!radix)
        return;
    const RoyalTransitResult r =
        getRoyalTransit(radix->result->fixedStars, radix->result->planets, HourlyViewPage::julianDayOf(moment, *radix));
    AstrogramController& wheel = AstrogramController::instance();
    wheel.setOuterPlanets(r.transitPlanets);
    wheel.setOuterFixedStars(r.activeFixedStars);
    wheel.reset(AstrogramType::royalTransit, wheel.synastryPaintMode(), FrameSupport::royalTransitTitle());
    // Raised last, so that listeners find the new planets, stars and title already in place.
    Events::trigger(QStringLiteral("astrogram.changed"));
}

void DailyViewPage::clearSelection()
{
    m_selectedKey.reset();
    m_wheelMoment.reset();
    // Also repaints the grid and the chips, so the key must be cleared before this call for them
    // to be drawn without a selection.
    setClickedTime(std::nullopt);
}

void DailyViewPage::setClickedTime(const std::optional<ChartDateTime>& time)
{
    m_clickedTime = time;
    m_hourColumn->update(m_hourHeight, m_clickedTime);
    m_grid->update();
    // Chips do not fade by the clicked time. They are repainted because callers such as
    // previousDay clear the selected key just before and rely on this call to show it.
    for (AllDayChip* chip : chips())
        chip->update();
}

// Requests the shown day from the worker. It does nothing before "ready" or without a radix.
// Everything the job needs is copied into the request, so the worker does not reach into the page,
// which may change or go away meanwhile.
void DailyViewPage::calculateDay()
{
    if (!m_workerReady || !m_worker)
        return;
    const RadixHoroscopePtr radix = FrameSupport::currentRadix();
    if (!radix)
        return;
    // Each request gets a new number, and onWorkerMessage drops results with another one. If two
    // quick steps post 5 and 6, the answer to 5 is ignored even when it arrives after the day has
    // moved on.
    ++m_calcId;
    setLoading(true);
    RoyalTransitDayRequest request;
    request.calcId = m_calcId;
    try {
        // Midnight plus 12 hours: noon stands for the day on the wheel until a moment is chosen.
        request.transitDateJD = julianDayOf(m_transitDate.addSecs(12 * 3600));
    } catch (const std::exception& e) {
        // The chart's zone cannot place the day: the same answer the worker would give.
        onWorkerMessage({QStringLiteral("error"), QString::fromUtf8(e.what()), m_calcId});
        return;
    }
    request.dayStart = m_transitDate;
    // 86399 seconds after midnight is 23:59:59, the last second of the same date; one more would
    // bring in the next day.
    request.dayEnd = m_transitDate.addSecs(86399);
    request.radixPlanets = radix->result->planets;
    request.radixFixedStars = radix->result->fixedStars;
    request.timeZoneType = radix->timeZoneType;
    request.timezone = radix->location.timezone;
    request.position = radix->location.position;
    request.manualOffsetSeconds = radix->timezoneOffset();
    m_worker->post([request = request.detached()](const WorkerThread::Job& job) {
        try {
            // An empty result sends nothing. Exceptions are caught inside the job and sent as a
            // message, so they reach the page as text under the request's number.
            if (auto result = computeRoyalTransitDay(request, job.cancelFlag()))
                job.send({QStringLiteral("result"), QVariant::fromValue(*result), request.calcId});
        } catch (const std::exception& e) {
            job.send({QStringLiteral("error"), QString::fromUtf8(e.what()), request.calcId});
        }
    });
}

// Takes the worker's three kinds of message: "ready" opens the way for the first request, "error"
// shows its text, "result" goes to showDay. Results and errors of an older request end here
// without touching the page or its progress bar.
void DailyViewPage::onWorkerMessage(const WorkerMessage& message)
{
    if (message.id == QStringLiteral("ready")) {
        m_workerReady = true;
        calculateDay();
        return;
    }
    if (message.id == QStringLiteral("error")) {
        // An error of the worker itself carries no request: it answers the newest one.
        if (message.requestId != 0 && message.requestId != m_calcId)
            return;
        qCWarning(lcUi).noquote() << QStringLiteral("Royal-transit day failed: ") + message.value.toString();
        m_error = Texts::pick(QStringLiteral("A nap nem számítható: "), QStringLiteral("The day could not be computed: ")) +
                  message.value.toString();
        m_errorLine->setText(m_error);
        m_errorLine->show();
        setLoading(false);
        // Sent after a failure as well, so whoever waits for dayShown gets an end in either case.
        // The chips and blocks of the last good answer are left as they are.
        emit dayShown();
        return;
    }
    if (message.id != QStringLiteral("result") || message.requestId != m_calcId)
        return;
    showDay(message.value.value<RoyalTransitDayResult>());
}

// Takes in an answer in a fixed order: first the lists, then the selection checked against them,
// then the wheel, and last the chips and the grid, which read the new lists.
void DailyViewPage::showDay(const RoyalTransitDayResult& result)
{
    m_noon = result.noon;
    m_allDay = result.allDay;
    m_timed = result.timed;
    // The same day computed again (a settings change, a language switch) keeps a tapped event
    // selected and the wheel at its moment; a selected event the new answer lacks is let go.
    if (m_selectedKey) {
        // Events are matched by key, not by index or address, because each answer brings new event
        // objects.
        const auto same = [&](const DailyTransitEvent& e) { return e.key == *m_selectedKey; };
        const auto timed = std::find_if(m_timed.cbegin(), m_timed.cend(), same);
        const auto allDay = std::find_if(m_allDay.cbegin(), m_allDay.cend(), same);
        if (timed != m_timed.cend())
            m_wheelMoment = timed->start;
        else if (allDay != m_allDay.cend())
            m_wheelMoment = allDay->start;
        else {
            m_selectedKey.reset();
            m_wheelMoment.reset();
        }
    }
    if (m_wheelMoment) {
        // A chosen moment is computed anew, since the answer carries transits for noon alone;
        // without one, the worker's noon values go straight onto the wheel.
        showOnWheel(*m_wheelMoment);
    } else {
        AstrogramController& wheel = AstrogramController::instance();
        wheel.setOuterPlanets(m_noon.transitPlanets);
        wheel.setOuterFixedStars(m_noon.activeFixedStars);
        Events::trigger(QStringLiteral("astrogram.changed"));
    }
    m_error.clear();
    m_errorLine->hide();
    setLoading(false);
    rebuildChips();
    relayoutGrid();
    emit dayShown();
}

QString DailyViewPage::errorText() const
{
    return m_error;
}

// The present time as hours from midnight, 13:30:00 being 13.5, or nothing when another day is
// shown. The shown day is turned into the Gregorian calendar first, as it may be kept in another
// one and the same day would then have different numbers.
std::optional<double> DailyViewPage::nowLineHours() const
{
    const ChartDateTime now = FrameSupport::nowAt(FrameSupport::currentRadix(), m_clock);
    const ChartDateTime day = m_transitDate.toCalendar(CalendarType::Gregorian);
    if (day.year() != now.year() || day.month() != now.month() || day.day() != now.day())
        return std::nullopt;
    return now.hour() + now.minute() / 60.0 + now.second() / 3600.0;
}

void DailyViewPage::setLoading(bool loading)
{
    m_isLoading = loading;
    m_progress->setVisible(loading);
}

QByteArray DailyViewPage::exportBytes() const
{
    return DailyViewExporter::exportToXLSX(m_allDay, m_timed, m_transitDate);
}

// The selection goes first and the day changes after it: setTransitDate then clears the wheel
// moment, and calculateDay finds the new date in m_transitDate. nextDay keeps the same order.
void DailyViewPage::previousDay()
{
    m_selectedKey.reset();
    setClickedTime(std::nullopt);
    setTransitDate(m_transitDate.addDays(-1));
    calculateDay();
}

void DailyViewPage::nextDay()
{
    m_selectedKey.reset();
    setClickedTime(std::nullopt);
    setTransitDate(m_transitDate.addDays(1));
    calculateDay();
}

void DailyViewPage::pickDate()
{
    // The dialog works with QDate, which is Gregorian, so a day kept in another calendar is
    // converted before it is offered.
    const ChartDateTime g = m_transitDate.toCalendar(CalendarType::Gregorian);
    QPointer<DailyViewPage> self(this);
    DatePickerDialog::pick(this, QDate(g.year(), g.month(), g.day()), QDate(1000, 1, 1), QDate(3000, 12, 31),
                           [self](std::optional<QDate> picked) {
                               // The answer comes in a callback, when the page may already be
                               // gone; the QPointer is null then. An empty answer changes nothing,
                               // not even the selection.
                               if (!self || !picked)
                                   return;
                               guarded(self, [&] {
                                   self->m_selectedKey.reset();
                                   self->setClickedTime(std::nullopt);
                                   self->setTransitDate(ChartDateTime(picked->year(), picked->month(), picked->day()));
                                   self->calculateDay();
                               });
                           });
}

// Start and end as minutes from midnight, without seconds. An end before the start means that the
// event runs past the day, so it is cut at 1440: 23:30 to 00:00 gives 1410 and 1440.
std::pair<int, int> DailyViewPage::minutesOf(const DailyTransitEvent& event)
{
    const int s = event.start.hour() * 60 + event.start.minute();
    int e = event.end.hour() * 60 + event.end.minute();
    if (e < s)
        e = 1440;
    return {s, e};
}

// Puts each event into the first column that is free at its start, and opens a new one when none
// is. 01:00-02:00, 01:30-02:30 and 02:00-03:00 get columns 0, 1 and 0, count 2. Within a column no
// event starts before the last one ended. The columns list runs parallel to timed, and the count
// is at least 1, so an empty day still has a width.
DailyViewPage::Placement DailyViewPage::placeColumns(const QList<DailyTransitEvent>& timed)
{
    Placement placement;
    QList<int> lastEnds;
    for (const DailyTransitEvent& event : timed) {
        const auto [s, e] = minutesOf(event);
        int column = -1;
        for (qsizetype c = 0; c < lastEnds.size(); ++c)
            if (lastEnds[c] <= s) {
                column = int(c);
                break;
            }
        if (column < 0) {
            column = int(lastEnds.size());
            lastEnds.append(e);
        } else {
            lastEnds[column] = e;
        }
        placement.columns.append(column);
    }
    placement.count = std::max<int>(1, int(lastEnds.size()));
    return placement;
}

// Builds the tooltip as HTML for both the blocks and the chips. Texts from the event are escaped
// before they go in, so a character such as & in a star's name is shown and not read as markup.
QString DailyViewPage::tooltipFor(const DailyTransitEvent& event)
{
    const RoyalTransitResultItem& item = event.item;
    auto planet = [](const PlanetInfo& p) {
        QString text = p.toString();
        // Replaces the first character of the planet's text by its display glyph and keeps the
        // rest; the text must therefore not be empty.
        text[0] = AstroSign::displayGlyph(text.left(1)).at(0);
        return NumExtension::toZodiac(p.longitude).value() + text;
    };
    const QString aspect = item.aspect ? item.aspect->aspectType.value() : QString();
    QString html = QStringLiteral("<div style=\"font-family:'%1'; font-size:14px;\">%2&nbsp;&nbsp;%3&nbsp;&nbsp;%4</div>")
                       .arg(Fonts::glyphFamily(), planet(*item.natalPlanet).toHtmlEscaped(), aspect.toHtmlEscaped(),
                            planet(*item.transitPlanet).toHtmlEscaped());
    html += QStringLiteral("<div style=\"margin-top:4px;\">%1</div>")
                .arg(event.isAllDay ? Texts::pick(QStringLiteral("Egész nap"), QStringLiteral("All day"))
                                    : hm(event.start) + QStringLiteral(" \u2013 ") + hm(event.end));
    if (!item.natalFixedStars.isEmpty())
        html += QStringLiteral("<div style=\"font-size:11px;\">Radix: %1</div>").arg(starNames(item.natalFixedStars).toHtmlEscaped());
    if (!item.transitFixedStars.isEmpty())
        html += QStringLiteral("<div style=\"font-size:11px;\">%1: %2</div>")
                    .arg(Texts::pick(QStringLiteral("Tranzit"), QStringLiteral("Transit")),
                         starNames(item.transitFixedStars).toHtmlEscaped());
    return html;
}

// A selected event fades the other ones. After that the clicked time fades events that do not
// cover it, the selected one included. Both ends count: 10:00 to 11:00 is 600 to 660, so a click
// at 11:00 (660) leaves it clear.
bool DailyViewPage::isFaded(const DailyTransitEvent& event) const
{
    if (m_selectedKey && !(*m_selectedKey == event.key))
        return true;
    if (m_clickedTime) {
        const auto [s, e] = minutesOf(event);
        const int m = m_clickedTime->hour() * 60 + m_clickedTime->minute();
        return !(s <= m && m <= e);
    }
    return false;
}

bool DailyViewPage::isChipFaded(const DailyTransitEvent& event) const
{
    return m_selectedKey && !(*m_selectedKey == event.key);
}

// A tap on the selected event lets it go, a tap on another selects it. In both cases the wheel
// goes to the event's start, and m_wheelMoment stays set until the day changes or the selection is
// cleared.
void DailyViewPage::tapEvent(const DailyTransitEvent& event)
{
    if (m_selectedKey && *m_selectedKey == event.key)
        m_selectedKey.reset();
    else
        m_selectedKey = event.key;
    m_grid->update();
    for (AllDayChip* chip : chips())
        chip->update();
    selectDate(event.start);
}

void DailyViewPage::tapChip(const DailyTransitEvent& event)
{
    selectDate(event.start);
    if (m_selectedKey && *m_selectedKey == event.key)
        m_selectedKey.reset();
    else
        m_selectedKey = event.key;
    m_grid->update();
    for (AllDayChip* chip : chips())
        chip->update();
}

void DailyViewPage::tapEmptyGrid()
{
    // With nothing clicked and nothing selected there is nothing to clear, and the repaints are
    // saved.
    if (!m_clickedTime && !m_selectedKey)
        return;
    clearSelection();
    for (AllDayChip* chip : chips())
        chip->update();
}

QWidget* DailyViewPage::grid() const
{
    return m_grid;
}

QList<AllDayChip*> DailyViewPage::chips() const
{
    // Read from the holder's children on each call, so there is no second list to keep in step
    // when the chips are rebuilt.
    return m_chipsHolder->findChildren<AllDayChip*>(Qt::FindDirectChildrenOnly);
}

// Changes the hour height by 4 pixels a step. The sign is that of a scroll distance: negative
// makes the hours taller, which is why eventFilter passes the wheel's delta negated.
void DailyViewPage::zoomByWheel(int deltaY, double pointerY)
{
    // The anchor is the part of the day under the pointer: scroll 600 and pointer 120 at 60 pixels
    // an hour give 720 / 1440 = 0.5, which is noon.
    const double anchor = (m_scroll->verticalScrollBar()->value() + pointerY) / (24 * m_hourHeight);
    setHourHeight(std::clamp(deltaY > 0 ? m_hourHeight - 4 : m_hourHeight + 4, kMinHourHeight, kMaxHourHeight), anchor,
                  pointerY);
}

void DailyViewPage::pinchStarted()
{
    // The pinch reports its scale since the start, so pinchUpdated multiplies this height and not
    // the current one; otherwise each update would add its growth to the last.
    m_baseHourHeight = m_hourHeight;
}

void DailyViewPage::pinchUpdated(double scale, double focalY, int pointers)
{
    if (pointers < 2)
        return;
    const double anchor = (m_scroll->verticalScrollBar()->value() + focalY) / (24 * m_hourHeight);
    setHourHeight(std::clamp(m_baseHourHeight * scale, kMinHourHeight, kMaxHourHeight), anchor, focalY);
}

// Sets the new scale and scrolls so that the anchor stays under the pointer. Going on from the
// anchor 0.5 at pointer 120, a height of 64 gives 0.5 * 1536 - 120 = 648. Callers keep the height
// within kMinHourHeight and kMaxHourHeight and take the anchor before the change.
void DailyViewPage::setHourHeight(double height, double anchor, double pointerY)
{
    m_hourHeight = height;
    m_hourColumn->update(m_hourHeight, m_clickedTime);
    // Must come before the scroll bar is set: the bar's maximum follows from the content's size,
    // and with the old one a zoom near the evening would stop short.
    relayoutGrid();
    QScrollBar* bar = m_scroll->verticalScrollBar();
    bar->setValue(int(std::clamp(anchor * 24 * m_hourHeight - pointerY, 0.0, double(bar->maximum()))));
}

bool DailyViewPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_title && event->type() == QEvent::MouseButtonRelease) {
        guarded(this, [&] { pickDate(); });
        return true;
    }
    if (watched == m_scroll && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The frame shows when Tab or Shift+Tab brought the focus in; a focus by mouse hides it,
        // and so does any loss of focus.
        const bool keyboard = event->type() == QEvent::FocusIn
                              && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
        m_focusFrame->setGeometry(m_scroll->rect());
        m_focusFrame->setVisible(keyboard);
        m_focusFrame->raise();
    } else if (watched == m_scroll && event->type() == QEvent::Resize) {
        m_focusFrame->setGeometry(m_scroll->rect());
    }
    if (watched == m_scroll->viewport()) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                // A wheel turned away from the user scrolls up: the grid grows.
                guarded(this, [&] { zoomByWheel(-wheel->angleDelta().y(), wheel->position().y()); });
                // Taken here, so that Ctrl and the wheel do not scroll the area on top of the
                // zoom. A wheel without Ctrl passes on and scrolls as usual.
                return true;
            }
        } else if (event->type() == QEvent::Gesture) {
            auto* g = static_cast<QGestureEvent*>(event);
            if (auto* pinch = static_cast<QPinchGesture*>(g->gesture(Qt::PinchGesture))) {
                // The base height has to be stored before the first update, which follows in the
                // same event.
                if (pinch->state() == Qt::GestureStarted)
                    pinchStarted();
                // The gesture's centre is in global coordinates, while the zoom needs the height
                // within the viewport, measured from its upper edge.
                const QPointF focal = m_scroll->viewport()->mapFromGlobal(pinch->centerPoint().toPoint());
                pinchUpdated(pinch->totalScaleFactor(), focal.y(), 2);
                g->accept(pinch);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DailyViewPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scroll area does not resize its content, so each new size of the page has to be worked
    // into the layout here.
    relayoutGrid();
}

void DailyViewPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

// Sets what depends on the language, then lays out again. The chips are made anew because their
// tooltips, with the words for an all-day event, are fixed when a chip is built.
void DailyViewPage::rebuild()
{
    m_previous->setToolTip(Texts::pick(QStringLiteral("Előző nap"), QStringLiteral("Previous day")));
    m_next->setToolTip(Texts::pick(QStringLiteral("Következö nap"), QStringLiteral("Next day")));
    m_allDayHeading->setText(Texts::pick(QStringLiteral("Egész nap"), QStringLiteral("All day")));
    rebuildHeader();
    rebuildChips();
    relayoutGrid();
}

void DailyViewPage::rebuildHeader()
{
    const ChartDateTime g = m_transitDate.toCalendar(CalendarType::Gregorian);
    const QDate d(g.year(), g.month(), g.day());
    const bool hu = Texts::isHungarian();
    const QLocale locale(hu ? QLocale::Hungarian : QLocale::English);
    // The order of the parts follows the language: "2024. március 5." against "March 5, 2024". The
    // locale is given explicitly, so month and weekday names follow the program's language and not
    // the system's.
    m_titleText->setText(locale.toString(d, hu ? QStringLiteral("yyyy. MMMM d.") : QStringLiteral("MMMM d, yyyy")));
    m_weekday->setText(locale.toString(d, QStringLiteral("dddd")));
}

void DailyViewPage::rebuildChips()
{
    // Deleted at once and not with deleteLater, so that chips() finds none of the old ones once
    // the new ones are added.
    for (AllDayChip* chip : chips())
        delete chip;
    for (const DailyTransitEvent& e : m_allDay)
        m_chips->addWidget(new AllDayChip(this, e, m_chipsHolder));
    m_allDaySection->setVisible(!m_allDay.isEmpty());
}

// Gives the content, the hour column, the grid and the divider their sizes. Runs after a new
// answer, a zoom, a resize and a language change. Blocks are placed first, because the number of
// columns decides the widths.
void DailyViewPage::relayoutGrid()
{
    const int viewWidth = width();
    const int viewHeight = height();
    const int columns = m_grid->place();
    const int gridWidth = std::max(columns * kColumnWidth + 80, viewWidth - 20);
    // 24 hours plus 8 pixels above, which is kTop, and 8 below. At 60 pixels an hour that is 1456.
    const int gridHeight = int(std::ceil(24 * m_hourHeight)) + 16;
    // Keeps the content from ending above the view at a small scale: a page 600 high with chips
    // gives 600 - 80 - 60 = 460. The outer max guards a page lower than those deductions, which
    // would give a negative height.
    const int minHeight = std::max(0, viewHeight - 80 - (m_allDay.isEmpty() ? 0 : 60));
    const int areaWidth = std::max(columns * kColumnWidth, viewWidth - 85);
    m_content->resize(std::max(gridWidth, viewWidth - 20), std::max(gridHeight + 16, minHeight));
    m_hourColumn->setGeometry(0, 0, HourLabelColumn::kWidth, gridHeight);
    m_grid->setGeometry(kGridLeft, 0, areaWidth, gridHeight);
    // The divider has no member of its own and is found by the object name set in the constructor,
    // so the two names must stay the same.
    if (auto* divider = m_content->findChild<QWidget*>(QStringLiteral("dayDivider")))
        divider->setGeometry(kHourSlot, 0, 1, int(std::ceil(24 * m_hourHeight)));
    m_content->update();
}

} // namespace orvelle
