/*
 * Turns pan, zoom and widget size into one mapping between content and widget points, which
 * painting, tooltips and the wheel share. A subclass supplies the content's size, drawing and
 * tips; the mouse handlers change only the zoom and the pan, then ask for a repaint.
 */
#include "ui/views/tables/zoomable_grid.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace orvelle {

ZoomableGrid::ZoomableGrid(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ZoomableGrid::setTopMargin(double top)
{
    if (m_top == top)
        return;
    m_top = top;
    update();
}

double ZoomableGrid::fitScale() const
{
    // A 768 x 400 content with a top margin of 66 needs 800 x 498, so a 400 x 600 widget gives
    // 0.5. An empty widget gives 1, which keeps the division in toContent away from zero.
    const QSizeF content = contentSize();
    const double w = content.width() + 2 * kInnerMargin;
    const double h = content.height() + 2 * kInnerMargin + m_top;
    if (w <= 0 || h <= 0 || width() <= 0 || height() <= 0)
        return 1;
    return std::min({1.0, width() / w, height() / h});
}

void ZoomableGrid::resetView()
{
    m_zoom = 1;
    m_pan = {};
    update();
}

QPointF ZoomableGrid::origin() const
{
    const double s = scale();
    const QSizeF content = contentSize();
    const double boxWidth = (content.width() + 2 * kInnerMargin) * s;
    // The height uses fitScale, not the zoomed scale, so zooming alone leaves the content's top
    // edge in place while the width spreads about the centre. The pan is added last, in widget
    // pixels.
    return QPointF((width() - boxWidth) / 2 + kInnerMargin * s, (m_top + kInnerMargin) * fitScale()) + m_pan;
}

QPointF ZoomableGrid::toContent(const QPointF& p) const
{
    return (p - origin()) / scale();
}

QPointF ZoomableGrid::toWidget(const QPointF& c) const
{
    return origin() + c * scale();
}

void ZoomableGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(origin());
    p.scale(scale(), scale());
    paintContent(p);
}

bool ZoomableGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(toContent(help->pos()));
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void ZoomableGrid::wheelEvent(QWheelEvent* event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    const QPointF at = event->position();
    // Taken before the zoom changes; toWidget then maps it with the new scale and the old pan, and
    // the difference corrects the pan. At a zoom limit the difference is nil.
    const QPointF before = toContent(at);
    m_zoom = std::clamp(m_zoom * std::pow(1.15, steps), kMinZoom, kMaxZoom);
    // Keep the content point under the mouse where it was.
    m_pan += at - toWidget(before);
    update();
    event->accept();
}

void ZoomableGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_dragStart = event->position();
    m_panStart = m_pan;
    setCursor(Qt::ClosedHandCursor);
}

void ZoomableGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking delivers moves with no button held, too.
    if (!m_dragging)
        return;
    m_pan = m_panStart + (event->position() - m_dragStart);
    update();
}

void ZoomableGrid::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
    unsetCursor();
}

void ZoomableGrid::mouseDoubleClickEvent(QMouseEvent*)
{
    resetView();
}

} // namespace orvelle
