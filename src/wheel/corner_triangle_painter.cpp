/*
 * Fills a right-angled triangle whose legs run along the top and left edges of the box.
 */
#include "wheel/corner_triangle_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace orvelle {

void CornerTrianglePainter::paint(QPainter& canvas, const QSizeF& size) const
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(size.width(), 0);
    path.lineTo(0, size.height());
    path.closeSubpath();
    // fillPath takes its own brush, so the painter's pen and brush stay untouched.
    canvas.fillPath(path, QColor::fromRgba(color));
}

} // namespace orvelle
