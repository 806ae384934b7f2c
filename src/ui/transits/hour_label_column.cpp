/*
 * Turns pointer heights into clock times and paints them as chips over the hour labels. Moves and
 * picking clicks go through compute(), which works with the hour height last taken by update(). A
 * click stores the picked time, reports it through the callback and then sets the chip's text and
 * minutes; a click on that chip drops all of these first and then reports that no time is picked.
 * Changes to what is shown end in refresh(), which counts them and schedules the repaint.
 */
#include "ui/transits/hour_label_column.h"

#include "ui/frames/frame_support.h"
#include "wheel/themes.h"

#include <QDate>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {

// Both parts are padded to two digits, so 125 gives 02:05. The hours do not wrap: 1440 gives
// 24:00.
QString clockText(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QFont chipFont(const QWidget* w)
{
    QFont f = w->font();
    return FrameSupport::resized(f, -1);
}

} // namespace

HourLabelColumn::HourLabelColumn(OnTap onTap, double hourHeight, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_hourHeight(hourHeight), m_totalHeight(24 * hourHeight)
{
    setObjectName(QStringLiteral("hourLabelColumn"));
    // Without tracking, move events arrive only while a button is held, and the hover chip would
    // not follow a free pointer.
    setMouseTracking(true);
    setFixedWidth(kWidth);
}

QSize HourLabelColumn::sizeHint() const
{
    // The hour lines start 8 pixels down, so at 30 pixels an hour the last one lies at 8 + 720 =
    // 728, inside the 736 asked for here.
    return QSize(kWidth, int(std::ceil(m_totalHeight)) + 16);
}

void HourLabelColumn::update(double hourHeight, const std::optional<ChartDateTime>& clickedTime)
{
    if (hourHeight == m_hourHeight && clickedTime == m_clickedTime)
        return;
    m_hourHeight = hourHeight;
    m_totalHeight = 24 * hourHeight;
    m_clickedTime = clickedTime;
    if (!clickedTime) {
        m_clickedMinutes.reset();
        m_clickedText.reset();
    } else {
        m_clickedMinutes = clickedTime->hour() * 60 + clickedTime->minute();
    }
    updateGeometry();
    refresh();
}

HourLabelColumn::Hover HourLabelColumn::compute(double y) const
{
    Hover h;
    // The line offset comes off first, and the clamp keeps the minutes within 0 to 1440. At 30
    // pixels an hour, y = 128 gives 120 / 30 * 60 = 240 minutes, which reads 04:00.
    const double clamped = std::clamp(y - kLineOffset, 0.0, m_totalHeight);
    h.minutes = int(std::lround(clamped / m_hourHeight * 60));
    h.text = clockText(h.minutes);
    h.top = std::clamp(y - 12, 0.0, m_totalHeight) - 16;
    return h;
}

QRectF HourLabelColumn::chipRect(const QString& text, double top, int rightInset) const
{
    QFont f = chipFont(this);
    // Measured in bold because the chips are painted in bold; the plain font could give a box too
    // narrow for its text.
    f.setBold(true);
    const QFontMetricsF fm(f);
    const double w = fm.horizontalAdvance(text) + 12;
    const double h = fm.height() + 4;
    return QRectF(width() - rightInset - w, top, w, h);
}

QRectF HourLabelColumn::clickedChipRect() const
{
    if (!m_clickedText || !m_clickedMinutes)
        return {};
    return chipRect(*m_clickedText, *m_clickedMinutes / 60.0 * m_hourHeight, 5);
}

void HourLabelColumn::refresh()
{
    ++m_updates;
    // Qualified because this class's own update() hides the one of QWidget that schedules a paint.
    QWidget::update();
}

void HourLabelColumn::paintEvent(QPaintEvent*)
{
    const ThemeData& theme = ThemeData::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = chipFont(this);
    p.setFont(f);
    p.setPen(theme.hintColor.isValid() ? theme.hintColor : QColor(Qt::gray));
    const QFontMetricsF fm(f);
    for (int i = 0; i < 24; ++i) {
        const QRectF r(0, i * m_hourHeight, width() - 8, fm.height());
        p.drawText(r, Qt::AlignRight | Qt::AlignTop, clockText(i * 60));
    }
    auto chip = [&](const QRectF& r, const QString& text, QColor bg, const QColor& fg) {
        QFont bold = f;
        bold.setBold(true);
        p.setFont(bold);
        QPainterPath path;
        path.addRoundedRect(r, 4, 4);
        p.fillPath(path, bg);
        p.setPen(fg);
        p.drawText(r, Qt::AlignCenter, text);
        p.setFont(f);
    };
    if (m_clickedText && m_clickedMinutes)
        chip(clickedChipRect(), *m_clickedText, theme.colorScheme.primary, theme.colorScheme.onPrimary);
    // Painted last, so the hover chip lies over the picked one where they overlap.
    if (m_hoverText && m_hoverTop) {
        QColor bg = theme.colorScheme.onSurface;
        bg.setAlphaF(0.85);
        chip(chipRect(*m_hoverText, *m_hoverTop, 8), *m_hoverText, bg, theme.colorScheme.surface);
    }
}

void HourLabelColumn::mouseMoveEvent(QMouseEvent* event)
{
    const Hover h = compute(event->position().y());
    // Both are compared: at 120 pixels an hour a minute spans two pixels, so the text can stay the
    // same while the chip still has to move.
    if (m_hoverText == h.text && m_hoverTop == h.top)
        return;
    m_hoverText = h.text;
    m_hoverTop = h.top;
    refresh();
}

void HourLabelColumn::leaveEvent(QEvent* event)
{
    m_hoverText.reset();
    m_hoverTop.reset();
    refresh();
    QWidget::leaveEvent(event);
}

void HourLabelColumn::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Tested before a time is computed, as a click on the chip would otherwise pick a new time
    // instead of clearing the old one.
    if (clickedChipRect().contains(event->position())) {
        m_clickedText.reset();
        m_clickedMinutes.reset();
        m_clickedTime.reset();
        refresh();
        if (m_onTap)
            m_onTap(std::nullopt);
        return;
    }
    const Hover h = compute(event->position().y());
    const QDate today = QDate::currentDate();
    // The bottom of the column reads 24:00: the moment is midnight of the next day.
    const ChartDateTime time = ChartDateTime(today.year(), today.month(), today.day()).addSecs(qint64(h.minutes) * 60);
    // Stored before the callback, so an owner that hands the same time and hour height back
    // through update() returns there early.
    m_clickedTime = time;
    if (m_onTap)
        m_onTap(time);
    m_clickedText = h.text;
    m_clickedMinutes = h.minutes;
    refresh();
}

} // namespace orvelle
