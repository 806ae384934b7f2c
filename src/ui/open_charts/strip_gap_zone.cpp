/*
 * Draws the insertion bar in a gap between cards. A hover change sets a target thickness, the
 * animation moves m_thickness towards it, and each step repaints the bar.
 */
#include "ui/open_charts/strip_gap_zone.h"

#include "ui/open_charts/open_charts_strip.h"
#include "ui/widgets/style/animation.h"
#include "wheel/themes.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace orvelle::strip_detail {

GapZone::GapZone(Qt::Orientation axis, double crossSize, PreviewStrip* strip, QWidget* parent)
    : DropZone(Kind::gap, strip, parent), m_axis(axis)
{
    setObjectName(QStringLiteral("stripGap"));
    // In a column the gap stretches across the width; otherwise it needs crossSize as its fixed
    // height.
    if (axis == Qt::Vertical) {
        setFixedHeight(PreviewStrip::kGapLength);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(PreviewStrip::kGapLength);
        setFixedHeight(int(std::lround(crossSize)));
    }
    m_bar = new QVariantAnimation(this);
    connect(m_bar, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_thickness = v.toDouble();
        update();
    });
}

void GapZone::hoverChanged()
{
    // Stopped first, so that a running animation cannot overwrite the thickness set below.
    m_bar->stop();
    const double target = m_hovered ? 4.0 : 0.0;
    const int ms = animationMs(std::chrono::milliseconds(PreviewStrip::kHoverMs));
    if (ms <= 0) {
        m_thickness = target;
        update();
        return;
    }
    m_bar->setDuration(ms);
    // Starting from the present thickness avoids a jump: a bar left at 2.5 shrinks from 2.5, not
    // from 4.
    m_bar->setStartValue(m_thickness);
    m_bar->setEndValue(target);
    m_bar->start();
}

void GapZone::paintEvent(QPaintEvent*)
{
    if (m_thickness <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeData::current().primaryColor);
    // The bar is centred along the axis: at its full 4 in a gap of 14 it starts at 5.
    QRectF bar = m_axis == Qt::Vertical ? QRectF(0, (height() - m_thickness) / 2.0, width(), m_thickness)
                                        : QRectF((width() - m_thickness) / 2.0, 0, m_thickness, height());
    p.drawRoundedRect(bar, 2, 2);
}

} // namespace orvelle::strip_detail
