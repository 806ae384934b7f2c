/*
 * Draws each icon as a path on a 24-unit grid, stroked with a round pen 2 units wide. The path is
 * built once per drawing, so the shadow and the icon share the same outline, and the result holds
 * a pixmap for normal and for double density.
 */
#include "ui/views/wheel_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvelle::WheelIcons {

namespace {

QPainterPath shape(Kind kind)
{
    QPainterPath p;
    switch (kind) {
    case Kind::fitFilled:
    case Kind::fitOutline:
        // Four corner brackets around the frame.
        for (const QPointF& corner : {QPointF(3, 3), QPointF(21, 3), QPointF(21, 21), QPointF(3, 21)}) {
            // The signs point from the corner towards the middle: (21, 3) gives -1 and 1, so the
            // bracket runs (21, 9), (21, 3), (15, 3).
            const double sx = corner.x() < 12 ? 1 : -1, sy = corner.y() < 12 ? 1 : -1;
            p.moveTo(corner + QPointF(0, 6 * sy));
            p.lineTo(corner);
            p.lineTo(corner + QPointF(6 * sx, 0));
        }
        p.addRoundedRect(QRectF(7.5, 7.5, 9, 9), 1.5, 1.5);
        break;
    case Kind::zoomOut:
    case Kind::zoomIn:
        p.addEllipse(QPointF(10, 10), 6.5, 6.5);
        p.moveTo(15, 15);
        p.lineTo(21, 21);
        p.moveTo(7, 10);
        p.lineTo(13, 10);
        if (kind == Kind::zoomIn) {
            p.moveTo(10, 7);
            p.lineTo(10, 13);
        }
        break;
    case Kind::measure:
        // Two rays from a vertex with the arc of their angle.
        p.moveTo(21, 19);
        p.lineTo(3, 19);
        p.lineTo(17, 5);
        p.moveTo(11, 19);
        // The circle has its centre at the vertex (3, 19) and a radius of 8, so the arc starts at
        // (11, 19), where the path already stands, and no joining line appears. Its 45 degrees
        // match the slanted ray, which goes 14 across and 14 up.
        p.arcTo(QRectF(-5, 11, 16, 16), 0, 45);
        break;
    case Kind::stepper:
        // Back and forward steps about a dial.
        p.addEllipse(QPointF(12, 12), 3.5, 3.5);
        p.moveTo(6, 7);
        p.lineTo(1.5, 12);
        p.lineTo(6, 17);
        p.moveTo(18, 7);
        p.lineTo(22.5, 12);
        p.lineTo(18, 17);
        break;
    }
    return p;
}

void draw(QPainter& p, Kind kind, const QColor& color)
{
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    // Filling closes open subpaths, so the brackets become solid corner triangles as well.
    p.setBrush(kind == Kind::fitFilled ? QBrush(color) : QBrush(Qt::NoBrush));
    p.drawPath(shape(kind));
}

} // namespace

QIcon icon(Kind kind, const QColor& color, bool shadow)
{
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(24, 24) * ratio);
        // Set before the painter opens, so both pixmaps, 24 and 48 pixels wide, are drawn in the
        // same 24-unit coordinates.
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        if (shadow) {
            p.save();
            p.translate(0.6, 0.8);
            draw(p, kind, QColor(0, 0, 0, 40));
            p.restore();
        }
        draw(p, kind, color);
        p.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace orvelle::WheelIcons
