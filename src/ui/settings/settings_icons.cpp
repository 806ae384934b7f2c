/*
 * Paints each settings icon as filled shapes from code, so one drawing serves every size and
 * colour. pixmap() opens a painter on a transparent pixmap and scales it, then draw() fills the
 * chosen shape in units of a 24 by 24 square, with star() supplying the outline for one of them.
 * No state is kept between calls, so the same request is painted afresh each time.
 */
#include "ui/settings/settings_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace orvelle {

namespace {

QPainterPath star(QPointF c, double outer, double inner, int points = 5)
{
    // Corners alternate between the outer and inner radius. The first lies straight up, since
    // -pi/2 points upwards where y grows downwards. Five points give ten corners, 36 degrees
    // apart.
    QPainterPath p;
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / points;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            p.moveTo(pt);
        else
            p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

// Each icon on a 24 by 24 grid.
void draw(QPainter& p, SettingsIcon icon, const QColor& c)
{
    // No outline is drawn, so shapes keep exactly the sizes written below. Every case relies on
    // this pen and brush.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    switch (icon) {
    case SettingsIcon::general: {
        // Three sliders.
        for (int i = 0; i < 3; ++i) {
            const double y = 5 + i * 7;
            p.drawRoundedRect(QRectF(3, y - 1, 18, 2), 1, 1);
            // The bars lie at y 5, 12 and 19, with their knobs at x 8, 15 and 11.
            const double x = i == 1 ? 15 : (i == 0 ? 8 : 11);
            p.drawRoundedRect(QRectF(x - 2.5, y - 3.5, 5, 7), 1.5, 1.5);
        }
        break;
    }
    case SettingsIcon::display: {
        QPainterPath screen;
        screen.addRoundedRect(QRectF(2, 3, 20, 14), 2, 2);
        screen.addRect(QRectF(4, 5, 16, 10));
        // The inner rectangle lies inside the outer one and so counts twice, which odd-even leaves
        // unpainted: a frame 2 units thick with a see-through middle.
        screen.setFillRule(Qt::OddEvenFill);
        p.drawPath(screen);
        p.drawRect(QRectF(10, 17, 4, 3));
        p.drawRoundedRect(QRectF(7, 19.5, 10, 2), 1, 1);
        break;
    }
    case SettingsIcon::orbis: {
        // The blur icon: dots fading outwards.
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y) {
                const double d = std::hypot(x - 2, y - 2);
                // The centre dot gets 2.6, its direct neighbours (distance 1) 2.0 and the diagonal
                // ones (about 1.41) 1.5. Distances 2 and 2.24 both get 1.0, and the corners (about
                // 2.83) 0.6.
                const double r = d < 0.5 ? 2.6 : d < 1.2 ? 2.0 : d < 2.0 ? 1.5 : d < 2.5 ? 1.0 : 0.6;
                p.drawEllipse(QPointF(4 + x * 4, 4 + y * 4), r, r);
            }
        break;
    }
    case SettingsIcon::scores:
        p.drawRoundedRect(QRectF(3, 12, 5, 9), 1, 1);
        p.drawRoundedRect(QRectF(9.5, 4, 5, 17), 1, 1);
        p.drawRoundedRect(QRectF(16, 9, 5, 12), 1, 1);
        break;
    case SettingsIcon::colors: {
        QPainterPath palette;
        palette.addEllipse(QRectF(2, 2, 20, 20));
        palette.addEllipse(QRectF(13, 13, 6, 6));
        for (QPointF dot : {QPointF(7, 10), QPointF(10, 6), QPointF(15, 6.5), QPointF(6.5, 15)})
            palette.addEllipse(dot, 1.8, 1.8);
        // The small ellipses become holes. They must not overlap one another, or the shared part
        // would be filled again.
        palette.setFillRule(Qt::OddEvenFill);
        p.drawPath(palette);
        break;
    }
    case SettingsIcon::fixedStars:
        // The centre lies below 12 because the star reaches 10.5 up but only about 8.5 down; it
        // spans y 2.3 to about 21.3.
        p.drawPath(star(QPointF(12, 12.8), 10.5, 4.3));
        break;
    case SettingsIcon::cities: {
        QPainterPath pin;
        pin.moveTo(12, 22.5);
        pin.cubicTo(6, 15, 4.5, 12.5, 4.5, 9.5);
        // The arc starts at its left end (4.5, 9.5), where the curve before it stopped, so no
        // joining line appears. The negative sweep takes it over the top to (19.5, 9.5).
        pin.arcTo(QRectF(4.5, 2, 15, 15), 180, -180);
        pin.cubicTo(19.5, 12.5, 18, 15, 12, 22.5);
        pin.addEllipse(QPointF(12, 9.5), 3, 3);
        pin.setFillRule(Qt::OddEvenFill);
        p.drawPath(pin);
        break;
    }
    case SettingsIcon::lifeEvents: {
        QPainterPath cal;
        cal.addRoundedRect(QRectF(3, 5, 18, 17), 2, 2);
        cal.addRect(QRectF(5, 10, 14, 10));
        cal.setFillRule(Qt::OddEvenFill);
        p.drawPath(cal);
        p.drawRoundedRect(QRectF(7, 2, 2, 5), 1, 1);
        p.drawRoundedRect(QRectF(15, 2, 2, 5), 1, 1);
        p.drawRect(QRectF(13, 14, 4, 4));
        break;
    }
    case SettingsIcon::rules: {
        // A gavel.
        p.save();
        // Moving the origin to the middle first makes the head and handle turn about (12, 12). The
        // base is drawn after restore() and so stays level.
        p.translate(12, 12);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-6, -8, 12, 6), 1.5, 1.5);
        p.drawRect(QRectF(-1.2, -2, 2.4, 11));
        p.restore();
        p.drawRoundedRect(QRectF(3, 19.5, 11, 2.5), 1, 1);
        break;
    }
    case SettingsIcon::dignities: {
        // A crown.
        QPainterPath crown;
        crown.moveTo(3, 8);
        crown.lineTo(8, 12);
        crown.lineTo(12, 5);
        crown.lineTo(16, 12);
        crown.lineTo(21, 8);
        crown.lineTo(19, 18);
        crown.lineTo(5, 18);
        crown.closeSubpath();
        p.drawPath(crown);
        p.drawRoundedRect(QRectF(5, 19.5, 14, 2.5), 1, 1);
        break;
    }
    case SettingsIcon::account: {
        QPainterPath person;
        person.addEllipse(QRectF(1, 1, 22, 22));
        QPainterPath cut;
        cut.addEllipse(QPointF(12, 9), 4, 4);
        QPainterPath body;
        body.moveTo(5.5, 18.5);
        body.cubicTo(7, 15, 9.5, 14, 12, 14);
        body.cubicTo(14.5, 14, 17, 15, 18.5, 18.5);
        body.cubicTo(17, 20.2, 14.7, 21.3, 12, 21.3);
        body.cubicTo(9.3, 21.3, 7, 20.2, 5.5, 18.5);
        // Head and shoulders are cut out of the disc, so the background shows through them.
        p.drawPath(person.subtracted(cut).subtracted(body));
        break;
    }
    }
}

} // namespace

// The size is in logical pixels: 24 at a ratio of 2 gives 48 by 48 device pixels. It must be
// positive, as a painter cannot open on an empty pixmap.
QPixmap SettingsIcons::pixmap(SettingsIcon icon, int size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined until filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    draw(p, icon, color);
    return pm;
}

} // namespace orvelle
