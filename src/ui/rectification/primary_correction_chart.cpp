/*
 * Draws the candidate times of a birth-time search as bars and reports the one that is tapped.
 * buildGroups() turns the result items into groups in the same order, and setData() stores groups
 * and items as parallel lists, so one index names both. Painting, hit testing and tooltips take
 * their geometry from plotArea(), yOf() and barRect(), so a bar is found where it is drawn. A
 * press and release on the same bar hands its item to the callback.
 */
#include "ui/rectification/primary_correction_chart.h"

#include "core/time/date_time_extension.h"
#include "wheel/themes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace orvelle {

namespace {

constexpr int kLeftStrip = 22;   // the value labels
constexpr int kLabelGap = 5;     // between a value label and the axis
constexpr int kBottomGap = 8;    // between the axis and a time label
constexpr double kTouchSlop = 4; // around a bar
constexpr int kTooltipGap = 16;  // between a bar and its tooltip

const QColor kPresentBar(0xEF, 0x9A, 0x9A);   // red 200
const QColor kPresentSegment(0xFF, 0x52, 0x52); // red accent
const QColor kAllValid(0x66, 0xBB, 0x6A);     // green 400
const QColor kAccepted[3] = {QColor(0x4C, 0xAF, 0x50), QColor(0x43, 0xA0, 0x47), QColor(0x38, 0x8E, 0x3C)};

QFont pointSized(const QFont& base, double points)
{
    QFont f = base;
    f.setPointSizeF(points);
    return f;
}

} // namespace

// An empty result returns early, which also keeps the division by items.size() from meeting zero.
// Pass the same items to setData(), since a group holds only their position.
QList<PrimaryCorrectionChart::BarGroup> PrimaryCorrectionChart::buildGroups(const PrimaryCorrectionSearchResult& result,
                                                                            const RadixHoroscope& chart, int tabWidth)
{
    QList<BarGroup> groups;
    if (result.mode == PrimaryCorrectionSearchMode::fullDay || result.items.isEmpty())
        return groups;
    const QColor primary = ThemeData::current().primaryColor;
    const RadixChartFields fields = chart.chartFields();
    const int allEvents = int(chart.lifeEvents.size());
    // Two thirds of the tab are shared out among the candidates: 600 px and 40 items give 600 /
    // 1.5 / 40 = 10 px a bar.
    const double width = tabWidth / 1.5 / result.items.size();
    for (int i = 0; i < result.items.size(); ++i) {
        const PrimaryCorrectionSearchResultItem& item = result.items[i];
        BarGroup g;
        g.x = i;
        g.top = item.directedCount1 + item.directedCount2 + item.directedCount3;
        g.valid[0] = item.validCount1;
        g.valid[1] = item.validCount2;
        g.valid[2] = item.validCount3;
        g.width = width;
        g.time = DoubleExtension::toDateTimeFromHoroscope(item.julianDay, fields).withUtc(true);
        const int validSum = item.validCount1 + item.validCount2 + item.validCount3;
        // The order of the cases decides the colour. The chart's present time comes first, so it
        // stays red even when all events are valid, and it must match to the millisecond. If the
        // first-priority events are all valid, 5 life events with valid counts 2 + 2 + 1 get one
        // green throughout, while 2 + 1 + 1 gets the graded greens. Otherwise the segments take
        // the theme's primary colour.
        if (g.time.toMSecsSinceEpoch() == chart.dateTime.withUtc(true).toMSecsSinceEpoch()) {
            g.bar = kPresentBar;
            for (QColor& c : g.segments)
                c = kPresentSegment;
        } else if (item.allFirstPriorityValid && validSum == allEvents) {
            g.bar = withAlpha(primary, 170);
            for (QColor& c : g.segments)
                c = kAllValid;
        } else if (item.allFirstPriorityValid) {
            g.bar = withAlpha(primary, 170);
            for (int k = 0; k < 3; ++k)
                g.segments[k] = kAccepted[k];
        } else {
            g.bar = withAlpha(primary, 170);
            for (QColor& c : g.segments)
                c = primary;
        }
        groups << g;
    }
    return groups;
}

PrimaryCorrectionChart::PrimaryCorrectionChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("primaryCorrectionChart"));
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
}

void PrimaryCorrectionChart::setData(QList<BarGroup> groups, QList<PrimaryCorrectionSearchResultItem> items, double maxY)
{
    m_groups = std::move(groups);
    m_items = std::move(items);
    // At least 1, because yOf() divides by it.
    m_maxY = std::max(1.0, maxY);
    // Both are indices into the old groups. Clearing m_hovered also lets the next mouse move show
    // the new bar's tooltip.
    m_hovered = m_pressed = -1;
    updateGeometry();
    update();
}

int PrimaryCorrectionChart::heightForWidth(int width) const
{
    // A width of 400 px gives 100 and 500 px gives 125; above that the height stays at 130.
    return width > 500 ? 130 : width / 4;
}

QSize PrimaryCorrectionChart::sizeHint() const
{
    return {600, 130};
}

// The bottom margin is measured in the 10 point size that paintEvent() uses for the time labels,
// so change both together. With a 16 px text line, a 600 by 130 widget has its plot at (27, 1),
// 572 wide and 105 high.
QRectF PrimaryCorrectionChart::plotArea() const
{
    const QFontMetrics metrics(pointSized(font(), 10));
    const double bottom = kBottomGap + metrics.height();
    return QRectF(kLeftStrip + kLabelGap, 1, width() - kLeftStrip - kLabelGap - 1, height() - bottom - 1);
}

// Screen y grows downwards, so values are measured up from the bottom. With the bottom at 106,
// height 105 and m_maxY 5, the value 2 lies at 106 - 105 * 0.4 = 64.
double PrimaryCorrectionChart::yOf(double value) const
{
    const QRectF plot = plotArea();
    return plot.bottom() - plot.height() * (value / m_maxY);
}

QRectF PrimaryCorrectionChart::barRect(int index) const
{
    if (index < 0 || index >= m_groups.size())
        return {};
    const QRectF plot = plotArea();
    // Every bar is centred in an equal slot. 40 bars on 560 px have slots of 14, so a stored width
    // of 10 fits and one of 20 is cut to 14.
    const double slot = plot.width() / m_groups.size();
    const double w = std::clamp(m_groups[index].width, 1.0, slot);
    const double centre = plot.left() + slot * (index + 0.5);
    const double top = yOf(m_groups[index].top);
    return QRectF(centre - w / 2, top, w, plot.bottom() - top);
}

int PrimaryCorrectionChart::barAt(const QPointF& point) const
{
    for (int i = 0; i < m_groups.size(); ++i) {
        QRectF r = barRect(i);
        if (r.height() < 1)
            r.setTop(r.bottom() - 1);
        // The widened boxes of neighbours can overlap, and the first match wins: in the middle of
        // a 4 px gap the left bar is taken.
        if (r.adjusted(-kTouchSlop, -kTouchSlop, kTouchSlop, kTouchSlop).contains(point))
            return i;
    }
    return -1;
}

QList<int> PrimaryCorrectionChart::labelledPositions(int count)
{
    QList<int> at;
    // Positions that coincide or fall outside are dropped: 10 bars give 0, 4 and 9, 2 bars give 0
    // and 1, and no bars give an empty list.
    for (int x : {0, count / 2 - 1, count - 1})
        if (x >= 0 && x < count && !at.contains(x))
            at << x;
    return at;
}

QString PrimaryCorrectionChart::tooltipText(int index) const
{
    if (index < 0 || index >= m_groups.size())
        return {};
    const BarGroup& g = m_groups[index];
    const int valid = int(g.valid[0] + g.valid[1] + g.valid[2]);
    return DateTimeExtension::HHmmss(g.time) + QLatin1Char('\n') + QString::number(valid) + QStringLiteral(" / ") +
           QString::number(int(g.top));
}

void PrimaryCorrectionChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const ThemeData& theme = ThemeData::current();
    const QRectF plot = plotArea();

    QPen dashed(QColor(0, 0, 0, 38), 1);
    dashed.setDashPattern({4, 4});

    // Grid: every whole value across, and ten columns down.
    p.setPen(dashed);
    for (int v = 1; v <= int(m_maxY); ++v)
        p.drawLine(QPointF(plot.left(), yOf(v)), QPointF(plot.right(), yOf(v)));
    for (int k = 1; k < 10; ++k) {
        const double x = plot.left() + plot.width() * k / 10.0;
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }

    // Bars, then the valid segments stacked from the axis.
    for (int i = 0; i < m_groups.size(); ++i) {
        const BarGroup& g = m_groups[i];
        const QRectF bar = barRect(i);
        p.fillRect(bar, g.bar);
        // Segments are stacked upwards: valid counts 2, 1 and 0 fill 0 to 2 and 2 to 3, and the
        // third is skipped. yOf(to) is the smaller y, hence the top.
        double from = 0;
        for (int k = 0; k < 3; ++k) {
            const double to = from + g.valid[k];
            if (g.valid[k] > 0)
                p.fillRect(QRectF(QPointF(bar.left(), yOf(to)), QPointF(bar.right(), yOf(from))), g.segments[k]);
            from = to;
        }
    }

    // Reference lines over the bars.
    p.setPen(dashed);
    for (int v = 1; v <= int(std::floor(m_maxY)); ++v)
        p.drawLine(QPointF(plot.left(), yOf(v)), QPointF(plot.right(), yOf(v)));

    p.setPen(QPen(QColor(0, 0, 0, 31), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);

    // Value labels at the left, time labels under three bars.
    p.setPen(theme.hintColor);
    p.setFont(pointSized(font(), 11));
    const QFontMetrics valueMetrics(p.font());
    // Labels are thinned out so that they do not overlap. With m_maxY 12, a 100 px plot and 16 px
    // lines, 6.25 labels fit; 12 / 6.25 = 1.92 rounds up to 2, so 0, 2, 4 and so on to 12 are
    // written.
    const int step = std::max(1, int(std::ceil(m_maxY / std::max(1.0, plot.height() / valueMetrics.height()))));
    for (int v = 0; v <= int(m_maxY); v += step) {
        const QRectF box(0, yOf(v) - valueMetrics.height() / 2.0, kLeftStrip, valueMetrics.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    }
    p.setFont(pointSized(font(), 10));
    p.setPen(ThemeData::current().textColor.value_or(palette().color(QPalette::WindowText)));
    const QFontMetrics timeMetrics(p.font());
    for (int x : labelledPositions(int(m_groups.size()))) {
        const QString text = DateTimeExtension::HHmmss(m_groups[x].time);
        const double centre = barRect(x).center().x();
        const double w = timeMetrics.horizontalAdvance(text) + 2;
        // Labels of the outer bars are pushed back inside the widget. The inner max keeps the
        // bounds in order, as std::clamp requires, when the label is wider than the widget.
        const double left = std::clamp(centre - w / 2, 0.0, std::max(0.0, width() - w));
        p.drawText(QRectF(left, plot.bottom() + kBottomGap, w, timeMetrics.height()), Qt::AlignCenter, text);
    }
}

void PrimaryCorrectionChart::mouseMoveEvent(QMouseEvent* event)
{
    const int bar = barAt(event->position());
    if (bar != m_hovered) {
        m_hovered = bar;
        if (bar < 0) {
            QToolTip::hideText();
        } else {
            const QRectF r = barRect(bar);
            const QStringList lines = tooltipText(bar).split(QLatin1Char('\n'));
            const QString html =
                QStringLiteral("<div align=\"center\" style=\"padding:8px 16px\"><span style=\"font-size:14pt\">%1</span>"
                               "<br><span style=\"font-size:12pt\">%2</span></div>")
                    .arg(lines.value(0).toHtmlEscaped(), lines.value(1).toHtmlEscaped());
            // Above the bar when there is room, else below it.
            const QPoint above = mapToGlobal(QPoint(int(r.center().x()), int(r.top()) - kTooltipGap - 48));
            const QPoint below = mapToGlobal(QPoint(int(r.center().x()), int(r.bottom()) + kTooltipGap));
            QToolTip::showText(above.y() >= 0 ? above : below, html, this, r.toRect());
        }
    }
    QWidget::mouseMoveEvent(event);
}

void PrimaryCorrectionChart::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? barAt(event->position()) : -1;
    QWidget::mousePressEvent(event);
}

void PrimaryCorrectionChart::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the action runs, so no press is left pending if that action calls setData().
    const int pressed = m_pressed;
    m_pressed = -1;
    // A completed tap: released on the bar it started on.
    if (event->button() == Qt::LeftButton && pressed >= 0 && barAt(event->position()) == pressed &&
        pressed < m_items.size() && m_onSelect) {
        const PrimaryCorrectionSearchResultItem item = m_items[pressed]; // the action may replace the data
        m_onSelect(item);
    }
    QWidget::mouseReleaseEvent(event);
}

void PrimaryCorrectionChart::leaveEvent(QEvent* event)
{
    // Coming back to the same bar must count as a change, or mouseMoveEvent() would not show its
    // tooltip again.
    m_hovered = -1;
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}

} // namespace orvelle
