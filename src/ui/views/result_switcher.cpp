/*
 * Draws a two-segment bar with a sliding thumb and ties it to the wheel's paint mode in both
 * directions. A click writes the segment controller, whose changed signal slides the thumb, sets
 * the paint mode and raises "astrogram.changed". refresh() goes the other way, copying the mode
 * into the segment controller and reading the labels again. Equal values raise no signal, so a
 * refresh that finds the same mode writes nothing back.
 */
#include "ui/views/result_switcher.h"

#include "core/app.h"
#include "storage/events.h"
#include "ui/views/pair_labels.h"
#include "wheel/themes.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

namespace orvelle {

ResultSwitcher::ResultSwitcher(AstrogramController* controller, QWidget* parent)
    : QWidget(parent),
      m_controller(controller),
      m_segments(new SegmentController(std::clamp(controller->synastryPaintMode().index(), 0, 1), this)),
      m_slide(new QVariantAnimation(this))
{
    // The dereference is valid because the segment controller was just built with a clamped index.
    // The thumb starts in place, without a slide.
    m_thumb = *m_segments->value();
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_thumb = v.toDouble();
        update();
    });
    connect(m_segments, &SegmentController::changed, this, &ResultSwitcher::onSegmentChanged);
    takeLabels();
}

QFont ResultSwitcher::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(13);
    return font;
}

void ResultSwitcher::takeLabels()
{
    const PairLabels labels = pairLabels(*m_controller, m_controller->currentChart());
    m_first = labels.first;
    m_second = labels.second;
    // Names are cut only where even the widest segment cannot hold them.
    const QFontMetrics metrics(labelFont());
    const int widest = std::max(metrics.horizontalAdvance(m_first), metrics.horizontalAdvance(m_second)) + 16;
    // With labels 60 and 130 pixels wide the segment becomes 130 + 16 = 146, and the bar 2 * 146 +
    // 4 = 296.
    m_segment = std::clamp(widest, int(segmentWidth), int(widestSegment));
    // Must follow the new segment width, from which sizeHint() is computed.
    setFixedSize(sizeHint());
}

// An empty selection counts as the first segment. The mode is set before the event goes out, so
// listeners already find the new one.
void ResultSwitcher::onSegmentChanged()
{
    const int index = std::clamp(m_segments->value().value_or(0), 0, 1);
    slideTo(index);
    m_controller->setSynastryPaintMode(SynastryPaintMode::fromIndex(index));
    Events::trigger(QStringLiteral("astrogram.changed"));
}

void ResultSwitcher::refresh()
{
    m_segments->setValue(m_controller->synastryPaintMode().index());
    takeLabels();
    slideTo(std::clamp(m_segments->value().value_or(0), 0, 1));
    update();
}

// Starts from the thumb's present place, so a choice made in mid-slide turns back from there
// without a jump. With animations off, or while hidden, the thumb goes straight to its end.
void ResultSwitcher::slideTo(int index)
{
    m_slide->stop();
    const auto duration = App::animationDuration(std::chrono::milliseconds(200));
    if (duration.count() <= 0 || !isVisible()) {
        m_thumb = index;
        update();
        return;
    }
    m_slide->setDuration(int(duration.count()));
    m_slide->setStartValue(m_thumb);
    m_slide->setEndValue(double(index));
    m_slide->start();
}

void ResultSwitcher::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The control writes the segment controller; the choice reaches the wheel only from there.
    m_segments->setValue(event->position().x() < width() / 2.0 ? 0 : 1);
}

void ResultSwitcher::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF bar = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(pal.color(QPalette::Mid), 1));
    p.setBrush(pal.color(QPalette::Button));
    p.drawRoundedRect(bar, 8, 8);
    // The 2-pixel margin matches the 4 extra pixels in sizeHint(): with segments of 146 the thumb
    // lies at x = 2 or 148, and halfway through a slide at 75.
    const QRectF thumb(2 + m_thumb * m_segment, 2, m_segment, height() - 4);
    // The selection in a tint of the primary colour, as the aspects table's bar: the theme's base
    // and button colours are one and the same, so a thumb in either would not show.
    QColor selection = ThemeData::current().primaryColor;
    selection.setAlpha(48);
    p.setPen(Qt::NoPen);
    p.setBrush(selection);
    p.drawRoundedRect(thumb, 7, 7);

    const QFont font = labelFont();
    p.setFont(font);
    const QFontMetrics metrics(font);
    for (int i = 0; i < 2; ++i) {
        const QRectF segment(2 + i * m_segment, 0, m_segment, height());
        p.setPen(pal.color(QPalette::ButtonText));
        // The 8 pixels on each side are the 16 that takeLabels() adds and the elision takes off.
        p.drawText(segment.adjusted(8, 0, -8, 0), Qt::AlignCenter,
                   metrics.elidedText(label(i), Qt::ElideRight, m_segment - 16));
    }
}

} // namespace orvelle
