/*
 * Paints the shell's icons from strokes on a 24-unit grid, and renders SVG pictures from the
 * compiled resources. draw() fits the grid into a rectangle of the caller's painter, while
 * pixmap() fits it into a transparent picture of its own; both leave the shapes to drawOutline().
 * icon() collects such pictures for two pixel densities and for the disabled state. asset() is a
 * separate path that uses the SVG renderer and not the grid.
 */
#include "ui/widgets/shell_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

// A resource compiled into a static library is linked only when something names it.
static void initShellAssets() { Q_INIT_RESOURCE(shell_assets); }

namespace orvelle {

namespace {

// Each icon is drawn in a 24 x 24 box with a 2-unit stroke.
void drawOutline(QPainter& p, ShellIcon icon, const QColor& color)
{
    // The width is in grid units and grows with the icon: 1.8 pixels at size 24, 3.6 at size 48.
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // There is no default branch: an icon added to the enum without a case here draws nothing.
    switch (icon) {
    case ShellIcon::add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case ShellIcon::dropDown: {
        QPainterPath tri;
        tri.moveTo(7, 10);
        tri.lineTo(17, 10);
        tri.lineTo(12, 15);
        tri.closeSubpath();
        // A filled shape, so the pen and brush swap roles. Both callers discard or restore the
        // painter's state afterwards, so a case may change it freely.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(tri);
        break;
    }
    case ShellIcon::open: {
        QPainterPath folder;
        // The back of the folder stays an open path, ending at (19, 11) on the top edge of the
        // front flap drawn next.
        folder.moveTo(3, 18);
        folder.lineTo(3, 6);
        folder.lineTo(9, 6);
        folder.lineTo(11, 8);
        folder.lineTo(19, 8);
        folder.lineTo(19, 11);
        p.drawPath(folder);
        QPainterPath front;
        front.moveTo(3, 18);
        front.lineTo(6, 11);
        front.lineTo(21.5, 11);
        front.lineTo(18.5, 18);
        front.closeSubpath();
        p.drawPath(front);
        break;
    }
    case ShellIcon::settings: {
        p.drawEllipse(QPointF(12, 12), 3, 3);
        // Each tooth starts from the saved transform, or the angles would add up. Moving to the
        // centre before rotating makes the teeth turn about (12, 12); they reach from radius 6,
        // where the outer circle runs, to radius 9.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -6), QPointF(0, -9));
            p.restore();
        }
        p.drawEllipse(QPointF(12, 12), 6, 6);
        break;
    }
    case ShellIcon::edit: {
        QPainterPath pencil;
        pencil.moveTo(4, 20);
        pencil.lineTo(5, 15);
        pencil.lineTo(16, 4);
        pencil.lineTo(20, 8);
        pencil.lineTo(9, 19);
        pencil.closeSubpath();
        p.drawPath(pencil);
        // Both ends lie on the long sides of the pencil, 2.5 units in from its upper right end on
        // each axis.
        p.drawLine(QPointF(13.5, 6.5), QPointF(17.5, 10.5));
        break;
    }
    case ShellIcon::save: {
        QPainterPath disk;
        disk.moveTo(4, 4);
        disk.lineTo(16, 4);
        disk.lineTo(20, 8);
        disk.lineTo(20, 20);
        disk.lineTo(4, 20);
        disk.closeSubpath();
        p.drawPath(disk);
        p.drawRect(QRectF(8, 4, 7, 4.5));
        p.drawEllipse(QPointF(12, 14.5), 2.5, 2.5);
        break;
    }
    case ShellIcon::print:
        p.drawRect(QRectF(7, 3, 10, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        p.drawRect(QRectF(7, 13, 10, 8));
        break;
    case ShellIcon::note:
        p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
        p.drawLine(QPointF(8, 8), QPointF(16, 8));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        p.drawLine(QPointF(8, 16), QPointF(13, 16));
        break;
    case ShellIcon::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case ShellIcon::menu:
        for (double y : {6.0, 12.0, 18.0})
            p.drawLine(QPointF(4, y), QPointF(20, y));
        break;
    case ShellIcon::sync:
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arcs cover 30 to 180 and 210 to 360 degrees, leaving two gaps of 30. The arrowheads
        // below meet at the start of each arc: (18.1, 8.5) is the point at 30 degrees on radius 7.
        p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 150 * 16);
        p.drawArc(QRectF(5, 5, 14, 14), 210 * 16, 150 * 16);
        p.drawLine(QPointF(18.1, 8.5), QPointF(18.5, 4.5));
        p.drawLine(QPointF(18.1, 8.5), QPointF(14.2, 8));
        p.drawLine(QPointF(5.9, 15.5), QPointF(5.5, 19.5));
        p.drawLine(QPointF(5.9, 15.5), QPointF(9.8, 16));
        break;
    case ShellIcon::table:
        p.drawRect(QRectF(3, 5, 18, 14));
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(3, 14.5), QPointF(21, 14.5));
        p.drawLine(QPointF(9, 5), QPointF(9, 19));
        break;
    case ShellIcon::fullScreen:
        for (const auto& c : {QPointF(4, 4), QPointF(20, 4), QPointF(4, 20), QPointF(20, 20)}) {
            // The signs point each arm towards the centre: from (20, 4) the arms run to (15, 4)
            // and (20, 9).
            const double sx = c.x() < 12 ? 1 : -1, sy = c.y() < 12 ? 1 : -1;
            p.drawLine(c, c + QPointF(5 * sx, 0));
            p.drawLine(c, c + QPointF(0, 5 * sy));
        }
        break;
    case ShellIcon::exitFullScreen:
        for (const auto& c : {QPointF(9, 9), QPointF(15, 9), QPointF(9, 15), QPointF(15, 15)}) {
            // Opposite signs to fullScreen: the corners sit near the centre and the arms point
            // outwards, so (9, 9) reaches to (4, 9) and (9, 4).
            const double sx = c.x() < 12 ? -1 : 1, sy = c.y() < 12 ? -1 : 1;
            p.drawLine(c, c + QPointF(5 * sx, 0));
            p.drawLine(c, c + QPointF(0, 5 * sy));
        }
        break;
    case ShellIcon::stepper:
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawLine(QPointF(10, 8.5), QPointF(14, 12));
        p.drawLine(QPointF(14, 12), QPointF(10, 15.5));
        break;
    case ShellIcon::import:
        p.drawLine(QPointF(12, 3), QPointF(12, 14));
        p.drawLine(QPointF(8, 10), QPointF(12, 14));
        p.drawLine(QPointF(16, 10), QPointF(12, 14));
        p.drawLine(QPointF(4, 15), QPointF(4, 20));
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
        p.drawLine(QPointF(20, 20), QPointF(20, 15));
        break;
    case ShellIcon::transit:
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        p.drawLine(QPointF(12, 4), QPointF(12, 9));
        break;
    case ShellIcon::quarter:
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case ShellIcon::history:
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawLine(QPointF(12, 7), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(15.5, 14));
        break;
    case ShellIcon::minimize:
        // A one-unit pen on half coordinates: at size 24 and ratio 1 the line covers the pixel row
        // from 12 to 13 exactly. On a whole coordinate, antialiasing would blur it over two rows.
        p.setPen(QPen(color, 1.0));
        p.drawLine(QPointF(7, 12.5), QPointF(17, 12.5));
        break;
    case ShellIcon::maximize:
        p.setPen(QPen(color, 1.0));
        p.drawRect(QRectF(7.5, 7.5, 9, 9));
        break;
    case ShellIcon::restore:
        p.setPen(QPen(color, 1.0));
        // The front window is drawn whole. The one behind is the same 7-unit square moved by (2,
        // -2), and only the edges that the front one does not cover are drawn.
        p.drawRect(QRectF(7.5, 9.5, 7, 7));
        p.drawLine(QPointF(9.5, 9.5), QPointF(9.5, 7.5));
        p.drawLine(QPointF(9.5, 7.5), QPointF(16.5, 7.5));
        p.drawLine(QPointF(16.5, 7.5), QPointF(16.5, 14.5));
        p.drawLine(QPointF(16.5, 14.5), QPointF(14.5, 14.5));
        break;
    case ShellIcon::expand:
        p.drawLine(QPointF(7, 10), QPointF(12, 15));
        p.drawLine(QPointF(12, 15), QPointF(17, 10));
        break;
    case ShellIcon::collapse:
        p.drawLine(QPointF(7, 14), QPointF(12, 9));
        p.drawLine(QPointF(12, 9), QPointF(17, 14));
        break;
    case ShellIcon::back:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawLine(QPointF(5, 12), QPointF(11, 6));
        p.drawLine(QPointF(5, 12), QPointF(11, 18));
        break;
    case ShellIcon::search:
        p.drawEllipse(QPointF(10, 10), 5.5, 5.5);
        // The handle starts just outside radius 5.5 but within the circle's stroke, so no gap
        // shows.
        p.drawLine(QPointF(14.2, 14.2), QPointF(20, 20));
        break;
    case ShellIcon::tag: {
        QPainterPath tag;
        tag.moveTo(3.5, 4.5);
        tag.lineTo(11.5, 4.5);
        tag.lineTo(20.5, 13.5);
        tag.lineTo(12.5, 21.5);
        tag.lineTo(3.5, 12.5);
        tag.closeSubpath();
        p.drawPath(tag);
        p.drawEllipse(QPointF(8, 9), 1.4, 1.4);
        break;
    }
    case ShellIcon::detailedSearch:
        p.drawLine(QPointF(4, 7), QPointF(20, 7));
        p.drawLine(QPointF(7, 12), QPointF(17, 12));
        p.drawLine(QPointF(10, 17), QPointF(14, 17));
        break;
    case ShellIcon::list:
        for (int y : {6, 12, 18}) {
            // The round cap turns a single point into a dot as wide as the stroke.
            p.drawPoint(QPointF(5, y));
            p.drawLine(QPointF(9, y), QPointF(20, y));
        }
        break;
    case ShellIcon::tags:
        p.drawRoundedRect(QRectF(3.5, 4.5, 7.5, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13, 4.5, 7.5, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(3.5, 13.5, 7.5, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13, 13.5, 7.5, 6), 1.5, 1.5);
        break;
    case ShellIcon::astrograms:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
        // The four ticks bridge the ring between the circles: 3.5 is 12 - 8.5 and 7.5 is 12 - 4.5.
        p.drawLine(QPointF(3.5, 12), QPointF(7.5, 12));
        p.drawLine(QPointF(16.5, 12), QPointF(20.5, 12));
        p.drawLine(QPointF(12, 3.5), QPointF(12, 7.5));
        p.drawLine(QPointF(12, 16.5), QPointF(12, 20.5));
        break;
    case ShellIcon::openExternal: {
        // A box with an arrow leaving it at the top right.
        QPainterPath box;
        // The outline runs counterclockwise from the top edge to the right edge and stays open
        // between (11, 5) and (19, 13), which leaves the corner free for the arrow.
        box.moveTo(11, 5);
        box.lineTo(6, 5);
        box.quadTo(5, 5, 5, 6);
        box.lineTo(5, 18);
        box.quadTo(5, 19, 6, 19);
        box.lineTo(18, 19);
        box.quadTo(19, 19, 19, 18);
        box.lineTo(19, 13);
        p.drawPath(box);
        p.drawLine(QPointF(12, 12), QPointF(19, 5));
        p.drawLine(QPointF(14, 5), QPointF(19, 5));
        p.drawLine(QPointF(19, 5), QPointF(19, 10));
        break;
    }
    case ShellIcon::minus:
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        break;
    }
}

} // namespace

void ShellIcons::draw(QPainter& painter, ShellIcon icon, const QRectF& rect, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved before scaling, so that the offset stays in the caller's units. For a 12 x 12
    // rectangle at (100, 50) the grid's far corner (24, 24) lands on (112, 62). The axes scale
    // separately, so a rectangle that is not square stretches the icon.
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / 24.0, rect.height() / 24.0);
    drawOutline(painter, icon, color);
    painter.restore();
}

QPixmap ShellIcons::pixmap(ShellIcon icon, const QColor& color, int size, qreal devicePixelRatio)
{
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    // A new pixmap's contents are undefined until filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The ratio is part of the scale here because the pixmap does not carry it yet: size 24 at
    // ratio 1.5 gives 36 pixels and a scale of 1.5.
    p.scale(size * devicePixelRatio / 24.0, size * devicePixelRatio / 24.0);
    drawOutline(p, icon, color);
    p.end();
    // Set only after painting. Set earlier, the painter would apply the ratio itself and the
    // drawing would be scaled twice.
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QIcon ShellIcons::icon(ShellIcon icon, const QColor& color, int size)
{
    QIcon out;
    out.addPixmap(pixmap(icon, color, size, 1.0));
    out.addPixmap(pixmap(icon, color, size, 2.0));
    QColor disabled = color;
    // Multiplied, not replaced, so a translucent colour still dims: an alpha of 0.5 becomes 0.19.
    disabled.setAlphaF(color.alphaF() * 0.38);
    // With pictures of its own for the disabled state, the icon does not leave the greying to the
    // widget style.
    out.addPixmap(pixmap(icon, disabled, size, 1.0), QIcon::Disabled);
    out.addPixmap(pixmap(icon, disabled, size, 2.0), QIcon::Disabled);
    return out;
}

QPixmap ShellIcons::asset(const QString& key, int width, qreal devicePixelRatio)
{
    // The static runs the registration once, at the first call, and before the renderer looks the
    // key up. The comma gives the void call a value to initialise it with.
    static const bool loaded = (initShellAssets(), true);
    Q_UNUSED(loaded);
    QSvgRenderer renderer(QStringLiteral(":/") + key);
    // An unknown key, an unreadable picture or a width of zero or less gives a null pixmap.
    if (!renderer.isValid() || width <= 0)
        return {};
    const QSizeF natural = renderer.defaultSize();
    // The height follows the picture's own proportions: 200 x 100 at width 50 gives 25. A picture
    // without a natural width becomes square, which also avoids dividing by zero.
    const int height = natural.width() > 0 ? qRound(width * natural.height() / natural.width()) : width;
    QPixmap pm(QSize(width, height) * devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The renderer fills the whole pixmap by itself, so no scale is set as in pixmap(); the ratio
    // again waits until the painter has ended.
    renderer.render(&p);
    p.end();
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

} // namespace orvelle
