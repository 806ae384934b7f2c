/*
 * Draws the application's icons and bundled pictures and hands them out as a QIcon, as a QPixmap
 * or by painting directly. An icon is first sorted into a family, which decides whether it comes
 * from painter calls, an SVG template, a stroked path or a resource file; paintIcon makes that
 * choice for all icon routes. The QIcon route resolves its colour whenever it paints, while the
 * pixmap route fixes it at the call. Finished pixmaps go to QPixmapCache under keys that hold what
 * affects the look, and bundled pictures are also stored on disk. That cache belongs to the GUI
 * thread, and so do the calls that return pixmaps.
 */
#include "ui/widgets/style/icons.h"

#include "core/app.h"
#include "core/whole_file.h"
#include "wheel/themes.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <cmath>

// A resource compiled into a static library is linked only when something names it.
static void initIconResources()
{
    // Q_INIT_RESOURCE declares an external function where it stands, so it must not be used inside
    // a namespace: the name would not match the generated one and linking would fail. That is why
    // this helper sits at global scope, before orvelle opens.
    Q_INIT_RESOURCE(shell_assets);
    Q_INIT_RESOURCE(place_icons);
}

namespace orvelle {

namespace {

// How an icon is produced: painted and filled use painter calls in a 24-unit box, outline an SVG
// template from svgOf, wheel a path from wheelShape, and picture a file from the resources.
enum class Family { painted, outline, wheel, picture, filled };

// An icon not listed here counts as painted. A new icon therefore needs its shape in the function
// that serves its family and, unless it is painted, an entry here as well; with one of the two
// missing, the drawing function falls to its default and nothing appears.
Family familyOf(Icon icon)
{
    switch (icon) {
    case Icon::moreActions:
    case Icon::install:
    case Icon::success:
    case Icon::successFilled:
    case Icon::error:
    case Icon::lifeEvents:
    case Icon::previous:
    case Icon::next:
    case Icon::people:
    case Icon::place:
    case Icon::clock:
    case Icon::closeAll:
    case Icon::exportFile:
    case Icon::dayView:
    case Icon::hourView:
        return Family::outline;
    case Icon::stepper:
    case Icon::fitFilled:
    case Icon::fitOutline:
    case Icon::zoomOut:
    case Icon::zoomIn:
    case Icon::measure:
        return Family::wheel;
    case Icon::map:
    case Icon::googleMaps:
    case Icon::addLocation:
    case Icon::myLocation:
        return Family::picture;
    case Icon::sliders:
    case Icon::monitor:
    case Icon::dots:
    case Icon::barChart:
    case Icon::palette:
    case Icon::star:
    case Icon::pin:
    case Icon::calendar:
    case Icon::gavel:
    case Icon::crown:
    case Icon::account:
        return Family::filled;
    default:
        return Family::painted;
    }
}

// Painted in a 24 x 24 box with a 1.8-unit stroke.
void drawPainted(QPainter& p, Icon icon, const QColor& color)
{
    // Cases that need another pen or a brush simply change it and do not put it back: paintIcon
    // saves the painter before the call and restores it afterwards.
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Icon::add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Icon::dropDown: {
        QPainterPath tri;
        tri.moveTo(7, 10);
        tri.lineTo(17, 10);
        tri.lineTo(12, 15);
        tri.closeSubpath();
        // The triangle is solid, so the pen goes off and the colour moves to the brush; with the
        // pen left on, the stroke would make it 0.9 units larger on each side.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(tri);
        break;
    }
    case Icon::open: {
        QPainterPath folder;
        folder.moveTo(3, 18);
        folder.lineTo(3, 6);
        folder.lineTo(9, 6);
        folder.lineTo(11, 8);
        folder.lineTo(19, 8);
        folder.lineTo(19, 11);
        // The back of the folder stays an open path, ending at (19, 11) on the top edge of the
        // front flap, which is drawn next as a closed shape.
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
    case Icon::settings: {
        p.drawEllipse(QPointF(12, 12), 3, 3);
        // Eight teeth, one every 45 degrees. Each is drawn straight up from radius 6 to radius 9
        // in a frame turned about the centre, and save and restore keep the turns from adding up.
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
    case Icon::edit: {
        QPainterPath pencil;
        pencil.moveTo(4, 20);
        pencil.lineTo(5, 15);
        pencil.lineTo(16, 4);
        pencil.lineTo(20, 8);
        pencil.lineTo(9, 19);
        pencil.closeSubpath();
        p.drawPath(pencil);
        p.drawLine(QPointF(13.5, 6.5), QPointF(17.5, 10.5));
        break;
    }
    case Icon::save: {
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
    case Icon::print:
        p.drawRect(QRectF(7, 3, 10, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        p.drawRect(QRectF(7, 13, 10, 8));
        break;
    case Icon::note:
        p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
        p.drawLine(QPointF(8, 8), QPointF(16, 8));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        p.drawLine(QPointF(8, 16), QPointF(13, 16));
        break;
    case Icon::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Icon::menu:
        for (double y : {6.0, 12.0, 18.0})
            p.drawLine(QPointF(4, y), QPointF(20, y));
        break;
    case Icon::sync:
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The first
        // arc starts at 30 degrees on a circle of radius 7 about (12, 12), which is about (18.1,
        // 8.5), and the second at 210 degrees, about (5.9, 15.5). The arrowheads below are drawn
        // from these two points, so they must move with the arcs.
        p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 150 * 16);
        p.drawArc(QRectF(5, 5, 14, 14), 210 * 16, 150 * 16);
        p.drawLine(QPointF(18.1, 8.5), QPointF(18.5, 4.5));
        p.drawLine(QPointF(18.1, 8.5), QPointF(14.2, 8));
        p.drawLine(QPointF(5.9, 15.5), QPointF(5.5, 19.5));
        p.drawLine(QPointF(5.9, 15.5), QPointF(9.8, 16));
        break;
    case Icon::table:
        p.drawRect(QRectF(3, 5, 18, 14));
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(3, 14.5), QPointF(21, 14.5));
        p.drawLine(QPointF(9, 5), QPointF(9, 19));
        break;
    case Icon::fullScreen:
        for (const auto& c : {QPointF(4, 4), QPointF(20, 4), QPointF(4, 20), QPointF(20, 20)}) {
            // The signs point from each corner towards the middle. For (20, 4) they are -1 and 1,
            // so the arms run to (15, 4) and (20, 9).
            const double sx = c.x() < 12 ? 1 : -1, sy = c.y() < 12 ? 1 : -1;
            p.drawLine(c, c + QPointF(5 * sx, 0));
            p.drawLine(c, c + QPointF(0, 5 * sy));
        }
        break;
    case Icon::exitFullScreen:
        for (const auto& c : {QPointF(9, 9), QPointF(15, 9), QPointF(9, 15), QPointF(15, 15)}) {
            // The signs are the reverse of those for full screen: the elbows sit near the middle
            // and their arms point outwards. For (9, 9) both are -1, giving arms to (4, 9) and (9,
            // 4).
            const double sx = c.x() < 12 ? -1 : 1, sy = c.y() < 12 ? -1 : 1;
            p.drawLine(c, c + QPointF(5 * sx, 0));
            p.drawLine(c, c + QPointF(0, 5 * sy));
        }
        break;
    case Icon::import:
        p.drawLine(QPointF(12, 3), QPointF(12, 14));
        p.drawLine(QPointF(8, 10), QPointF(12, 14));
        p.drawLine(QPointF(16, 10), QPointF(12, 14));
        p.drawLine(QPointF(4, 15), QPointF(4, 20));
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
        p.drawLine(QPointF(20, 20), QPointF(20, 15));
        break;
    case Icon::transit:
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        p.drawLine(QPointF(12, 4), QPointF(12, 9));
        break;
    case Icon::quarter:
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Icon::history:
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawLine(QPointF(12, 7), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(15.5, 14));
        break;
    case Icon::minimize:
        // The window buttons use a pen one unit wide on half coordinates. A line at y = 12.5 then
        // covers exactly 12 to 13, so at 24 pixels it fills one pixel row instead of blurring over
        // two.
        p.setPen(QPen(color, 1.0));
        p.drawLine(QPointF(7, 12.5), QPointF(17, 12.5));
        break;
    case Icon::maximize:
        p.setPen(QPen(color, 1.0));
        p.drawRect(QRectF(7.5, 7.5, 9, 9));
        break;
    case Icon::restore:
        p.setPen(QPen(color, 1.0));
        p.drawRect(QRectF(7.5, 9.5, 7, 7));
        // Only the part of the rear window that the front one leaves visible is drawn: up from the
        // front's top edge, across, down, and back to its right edge at x = 14.5.
        p.drawLine(QPointF(9.5, 9.5), QPointF(9.5, 7.5));
        p.drawLine(QPointF(9.5, 7.5), QPointF(16.5, 7.5));
        p.drawLine(QPointF(16.5, 7.5), QPointF(16.5, 14.5));
        p.drawLine(QPointF(16.5, 14.5), QPointF(14.5, 14.5));
        break;
    case Icon::expand:
        p.drawLine(QPointF(7, 10), QPointF(12, 15));
        p.drawLine(QPointF(12, 15), QPointF(17, 10));
        break;
    case Icon::collapse:
        p.drawLine(QPointF(7, 14), QPointF(12, 9));
        p.drawLine(QPointF(12, 9), QPointF(17, 14));
        break;
    case Icon::back:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawLine(QPointF(5, 12), QPointF(11, 6));
        p.drawLine(QPointF(5, 12), QPointF(11, 18));
        break;
    case Icon::search:
        p.drawEllipse(QPointF(10, 10), 5.5, 5.5);
        // The handle begins just outside the lens: on the diagonal the circle's edge lies at 10 +
        // 5.5 x 0.707, about 13.9.
        p.drawLine(QPointF(14.2, 14.2), QPointF(20, 20));
        break;
    case Icon::tag: {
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
    case Icon::detailedSearch:
        p.drawLine(QPointF(4, 7), QPointF(20, 7));
        p.drawLine(QPointF(7, 12), QPointF(17, 12));
        p.drawLine(QPointF(10, 17), QPointF(14, 17));
        break;
    case Icon::list:
        for (int y : {6, 12, 18}) {
            // A point takes the shape of the pen's cap, so the round cap turns this into a dot 1.8
            // units across, the bullet of the row.
            p.drawPoint(QPointF(5, y));
            p.drawLine(QPointF(9, y), QPointF(20, y));
        }
        break;
    case Icon::tags:
        p.drawRoundedRect(QRectF(3.5, 4.5, 7.5, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13, 4.5, 7.5, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(3.5, 13.5, 7.5, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13, 13.5, 7.5, 6), 1.5, 1.5);
        break;
    case Icon::astrograms:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        // The four short lines below bridge the gap between the rings, from radius 8.5 to radius
        // 4.5.
        p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
        p.drawLine(QPointF(3.5, 12), QPointF(7.5, 12));
        p.drawLine(QPointF(16.5, 12), QPointF(20.5, 12));
        p.drawLine(QPointF(12, 3.5), QPointF(12, 7.5));
        p.drawLine(QPointF(12, 16.5), QPointF(12, 20.5));
        break;
    case Icon::openExternal: {
        // A box with an arrow leaving it at the top right.
        QPainterPath box;
        box.moveTo(11, 5);
        box.lineTo(6, 5);
        // The quadratic curves round the box's corners by one unit. The outline stops at (11, 5)
        // and (19, 13), which leaves the top right open for the arrow.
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
    case Icon::minus:
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        break;
    case Icon::dragIndicator: // two columns of three dots
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col)
                p.drawEllipse(QPointF(9 + 6 * col, 6 + 6 * row), 1.7, 1.7);
        break;
    case Icon::paste: { // a clipboard
        p.drawRoundedRect(QRectF(5, 4.5, 14, 16.5), 2, 2);
        p.drawRoundedRect(QRectF(9, 2.5, 6, 4), 1, 1);
        p.drawLine(QPointF(8.5, 11), QPointF(15.5, 11));
        p.drawLine(QPointF(8.5, 15), QPointF(13.5, 15));
        break;
    }
    default:
        break;
    }
}

// 24-unit outlines as SVG; "C" is replaced by the colour.
QPainterPath star(QPointF c, double outer, double inner, int points = 5)
{
    QPainterPath p;
    for (int i = 0; i < points * 2; ++i) {
        // Vertices alternate between the outer and the inner radius, so a star of five points has
        // ten of them, 36 degrees apart.
        const double r = i % 2 ? inner : outer;
        // Starting at -90 degrees puts the first tip straight up, since y grows downwards. With
        // centre (12, 12.8) and outer radius 10.5 the first vertex is (12, 2.3).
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

// Filled in a 24 x 24 box.
void drawFilled(QPainter& p, Icon icon, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    switch (icon) {
    case Icon::sliders: {
        // Three sliders.
        for (int i = 0; i < 3; ++i) {
            // The tracks lie at y = 5, 12 and 19, with their knobs at x = 8, 15 and 11.
            const double y = 5 + i * 7;
            p.drawRoundedRect(QRectF(3, y - 1, 18, 2), 1, 1);
            const double x = i == 1 ? 15 : (i == 0 ? 8 : 11);
            p.drawRoundedRect(QRectF(x - 2.5, y - 3.5, 5, 7), 1.5, 1.5);
        }
        break;
    }
    case Icon::monitor: {
        QPainterPath screen;
        screen.addRoundedRect(QRectF(2, 3, 20, 14), 2, 2);
        screen.addRect(QRectF(4, 5, 16, 10));
        // With the odd-even rule the inner rectangle becomes a hole, leaving a rim two units wide.
        // The stand is drawn separately below: inside this path, its overlap with another shape
        // would be cut out too.
        screen.setFillRule(Qt::OddEvenFill);
        p.drawPath(screen);
        p.drawRect(QRectF(10, 17, 4, 3));
        p.drawRoundedRect(QRectF(7, 19.5, 10, 2), 1, 1);
        break;
    }
    case Icon::dots: {
        // The blur icon: dots fading outwards.
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y) {
                // The distance from the middle dot of the 5 x 5 grid sets the size. The middle
                // gets 2.6, its direct neighbours (1) get 2.0, the diagonal ones (1.41) 1.5, those
                // at 2 or 2.24 get 1.0 and the corners (2.83) 0.6.
                const double d = std::hypot(x - 2, y - 2);
                const double r = d < 0.5 ? 2.6 : d < 1.2 ? 2.0 : d < 2.0 ? 1.5 : d < 2.5 ? 1.0 : 0.6;
                p.drawEllipse(QPointF(4 + x * 4, 4 + y * 4), r, r);
            }
        break;
    }
    case Icon::barChart:
        p.drawRoundedRect(QRectF(3, 12, 5, 9), 1, 1);
        p.drawRoundedRect(QRectF(9.5, 4, 5, 17), 1, 1);
        p.drawRoundedRect(QRectF(16, 9, 5, 12), 1, 1);
        break;
    case Icon::palette: {
        QPainterPath palette;
        palette.addEllipse(QRectF(2, 2, 20, 20));
        palette.addEllipse(QRectF(13, 13, 6, 6));
        for (QPointF dot : {QPointF(7, 10), QPointF(10, 6), QPointF(15, 6.5), QPointF(6.5, 15)})
            palette.addEllipse(dot, 1.8, 1.8);
        // The thumb hole and the four paint dots lie inside the disc without touching one another,
        // so the odd-even rule cuts each of them out and the background shows through.
        palette.setFillRule(Qt::OddEvenFill);
        p.drawPath(palette);
        break;
    }
    case Icon::star:
        // The centre sits below the middle of the box because a five-pointed star reaches less far
        // down than up: 10.5 above its centre but only 10.5 x cos 36, about 8.5, below. It thus
        // spans about 2.3 to 21.3.
        p.drawPath(star(QPointF(12, 12.8), 10.5, 4.3));
        break;
    case Icon::pin: {
        QPainterPath pin;
        pin.moveTo(12, 22.5);
        pin.cubicTo(6, 15, 4.5, 12.5, 4.5, 9.5);
        // Starts at the left end (4.5, 9.5), where the curve before it stopped, and sweeps
        // clockwise over the top to (19.5, 9.5). A positive sweep would pass below instead.
        pin.arcTo(QRectF(4.5, 2, 15, 15), 180, -180);
        pin.cubicTo(19.5, 12.5, 18, 15, 12, 22.5);
        pin.addEllipse(QPointF(12, 9.5), 3, 3);
        pin.setFillRule(Qt::OddEvenFill);
        p.drawPath(pin);
        break;
    }
    case Icon::calendar: {
        QPainterPath cal;
        cal.addRoundedRect(QRectF(3, 5, 18, 17), 2, 2);
        cal.addRect(QRectF(5, 10, 14, 10));
        cal.setFillRule(Qt::OddEvenFill);
        p.drawPath(cal);
        p.drawRoundedRect(QRectF(7, 2, 2, 5), 1, 1);
        p.drawRoundedRect(QRectF(15, 2, 2, 5), 1, 1);
        // The marked day is drawn apart from the path, because inside the page's hole it must be
        // solid.
        p.drawRect(QRectF(13, 14, 4, 4));
        break;
    }
    case Icon::gavel: {
        // A gavel.
        p.save();
        // The tool is drawn upright about the origin and then turned 45 degrees anticlockwise, so
        // the head points to the upper left and the handle to the lower right. The block below it
        // is drawn after restore and stays level.
        p.translate(12, 12);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-6, -8, 12, 6), 1.5, 1.5);
        p.drawRect(QRectF(-1.2, -2, 2.4, 11));
        p.restore();
        p.drawRoundedRect(QRectF(3, 19.5, 11, 2.5), 1, 1);
        break;
    }
    case Icon::crown: {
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
    case Icon::account: {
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
        // Head and shoulders are removed from the disc instead of being painted in a second
        // colour, so the icon needs one colour and works on any background.
        p.drawPath(person.subtracted(cut).subtracted(body));
        break;
    }
    default:
        break;
    }
}

// The template of an outline icon, empty for the other families. Each place that takes the colour
// must be written exactly as "C", quotes included, since paintIcon replaces that whole token; a C
// command within path data is thereby left alone.
QByteArray svgOf(Icon icon)
{
    switch (icon) {
    case Icon::moreActions:
        return R"(<svg viewBox="0 0 24 24"><circle cx="12" cy="5" r="2" fill="C"/><circle cx="12" cy="12" r="2" fill="C"/><circle cx="12" cy="19" r="2" fill="C"/></svg>)";
    case Icon::install:
        return R"(<svg viewBox="0 0 24 24"><path d="M12 3v12M7 10l5 5 5-5M5 20h14" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/></svg>)";
    case Icon::success:
        return R"(<svg viewBox="0 0 24 24"><circle cx="12" cy="12" r="9" stroke="C" stroke-width="2" fill="none"/><path d="M8 12.5l3 3 5-6" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/></svg>)";
    case Icon::successFilled: // the check cut out of a full disc
        return R"(<svg viewBox="0 0 24 24"><path fill-rule="evenodd" fill="C" d="M12 2a10 10 0 1 0 0.001 0zM6.8 12.6L8.2 11.2L10.9 13.9L15.8 8.6L17.2 10L10.9 16.8z"/></svg>)";
    case Icon::error:
        return R"(<svg viewBox="0 0 24 24"><circle cx="12" cy="12" r="9" stroke="C" stroke-width="2" fill="none"/><path d="M12 7v6" stroke="C" stroke-width="2" stroke-linecap="round"/><circle cx="12" cy="16.5" r="1.2" fill="C"/></svg>)";
    case Icon::lifeEvents: // a calendar page with one day cut out
        return R"(<svg viewBox="0 0 24 24"><path fill-rule="evenodd" fill="C" d="M6 2h2v2h8V2h2v2h1a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h1zM5 9v11h14V9zM12 12h5v5h-5z"/></svg>)";
    case Icon::previous:
        return R"(<svg viewBox="0 0 24 24"><path d="M15 6l-6 6 6 6" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/></svg>)";
    case Icon::next:
        return R"(<svg viewBox="0 0 24 24"><path d="M9 6l6 6-6 6" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/></svg>)";
    case Icon::people:
        return R"(<svg viewBox="0 0 24 24"><circle cx="9" cy="8" r="3.2" fill="C"/><path d="M2.5 19c0-3.6 2.9-6 6.5-6s6.5 2.4 6.5 6z" fill="C"/><circle cx="16.5" cy="8.5" r="2.7" fill="C"/><path d="M16.2 13.1c3.1 0.1 5.3 2.3 5.3 5.9h-4.4c0-2.3-0.4-4.2-1.6-5.6z" fill="C"/></svg>)";
    case Icon::place:
        return R"(<svg viewBox="0 0 24 24"><path d="M12 21.5s-6.5-6.3-6.5-11.5a6.5 6.5 0 0 1 13 0c0 5.2-6.5 11.5-6.5 11.5z" stroke="C" stroke-width="1.8" fill="none" stroke-linejoin="round"/><circle cx="12" cy="10" r="2.4" stroke="C" stroke-width="1.8" fill="none"/></svg>)";
    case Icon::clock:
        return R"(<svg viewBox="0 0 24 24"><circle cx="12" cy="12" r="8.5" stroke="C" stroke-width="1.8" fill="none"/><path d="M12 7v5.2l3.4 2.2" stroke="C" stroke-width="1.8" fill="none" stroke-linecap="round" stroke-linejoin="round"/></svg>)";
    case Icon::closeAll:
        return R"(<svg viewBox="0 0 24 24"><rect x="7" y="3.5" width="13.5" height="13.5" rx="2" stroke="C" stroke-width="1.8" fill="none"/><path d="M3.5 7v11.5a2 2 0 0 0 2 2H17" stroke="C" stroke-width="1.8" fill="none" stroke-linecap="round"/><path d="M11 7.5l5.5 5.5M16.5 7.5L11 13" stroke="C" stroke-width="1.8" stroke-linecap="round"/></svg>)";
    case Icon::exportFile: // a sheet with an arrow leaving it
        return R"(<svg viewBox="0 0 24 24"><path d="M13 3H6a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-6" stroke="C" stroke-width="1.8" fill="none" stroke-linecap="round" stroke-linejoin="round"/><path d="M11 13L21 3M15 3h6v6" stroke="C" stroke-width="1.8" fill="none" stroke-linecap="round" stroke-linejoin="round"/></svg>)";
    case Icon::dayView: // a day's page with time blocks
        return R"(<svg viewBox="0 0 24 24"><rect x="3.5" y="4.5" width="17" height="16" rx="2" stroke="C" stroke-width="1.8" fill="none"/><path d="M8 2.5v4M16 2.5v4M3.5 9h17" stroke="C" stroke-width="1.8" stroke-linecap="round"/><rect x="7" y="12" width="4" height="5" rx="1" fill="C"/><rect x="13" y="13.5" width="4" height="3.5" rx="1" fill="C"/></svg>)";
    case Icon::hourView: // a list of rows
        return R"(<svg viewBox="0 0 24 24"><path d="M8 6h12M8 12h12M8 18h12" stroke="C" stroke-width="1.8" stroke-linecap="round"/><circle cx="4" cy="6" r="1.3" fill="C"/><circle cx="4" cy="12" r="1.3" fill="C"/><circle cx="4" cy="18" r="1.3" fill="C"/></svg>)";
    default:
        break;
    }
    return {};
}

// The wheel page's controls: 24-unit paths stroked 2 units wide.
QPainterPath wheelShape(Icon icon)
{
    QPainterPath p;
    switch (icon) {
    case Icon::fitFilled:
    case Icon::fitOutline:
        // Four corner brackets around the frame.
        for (const QPointF& corner : {QPointF(3, 3), QPointF(21, 3), QPointF(21, 21), QPointF(3, 21)}) {
            // The signs turn each bracket inwards: at (21, 3) they are -1 and 1, so the path runs
            // (21, 9), (21, 3), (15, 3).
            const double sx = corner.x() < 12 ? 1 : -1, sy = corner.y() < 12 ? 1 : -1;
            p.moveTo(corner + QPointF(0, 6 * sy));
            p.lineTo(corner);
            p.lineTo(corner + QPointF(6 * sx, 0));
        }
        p.addRoundedRect(QRectF(7.5, 7.5, 9, 9), 1.5, 1.5);
        break;
    case Icon::zoomOut:
    case Icon::zoomIn:
        p.addEllipse(QPointF(10, 10), 6.5, 6.5);
        p.moveTo(15, 15);
        p.lineTo(21, 21);
        p.moveTo(7, 10);
        p.lineTo(13, 10);
        // Both zoom icons share the lens, the handle and the horizontal bar; the vertical bar
        // makes the minus a plus.
        if (icon == Icon::zoomIn) {
            p.moveTo(10, 7);
            p.lineTo(10, 13);
        }
        break;
    case Icon::measure:
        // Two rays from a vertex with the arc of their angle.
        p.moveTo(21, 19);
        p.lineTo(3, 19);
        p.lineTo(17, 5);
        // The arc belongs to a circle of radius 8 about the vertex (3, 19), so it starts at (11,
        // 19) on the level ray and ends 45 degrees up, on the ray to (17, 5). Without this moveTo,
        // arcTo would first draw a line from the end of that ray.
        p.moveTo(11, 19);
        p.arcTo(QRectF(-5, 11, 16, 16), 0, 45);
        break;
    case Icon::stepper:
        // Back and forward steps about a dial.
        p.addEllipse(QPointF(12, 12), 3.5, 3.5);
        p.moveTo(6, 7);
        p.lineTo(1.5, 12);
        p.lineTo(6, 17);
        p.moveTo(18, 7);
        p.lineTo(22.5, 12);
        p.lineTo(18, 17);
        break;
    default:
        break;
    }
    return p;
}

// The file's name below :/img/ for an icon of the picture family, empty for the rest. It has to
// cover the same icons as that family in familyOf.
QString pictureOf(Icon icon)
{
    switch (icon) {
    case Icon::map:
        return QStringLiteral("map.svg");
    case Icon::googleMaps:
        return QStringLiteral("google-maps.svg");
    case Icon::addLocation:
        return QStringLiteral("add-location.svg");
    case Icon::myLocation:
        return QStringLiteral("my-location.svg");
    default:
        return {};
    }
}

// Settles which colour to draw with. A valid colour is kept, and a missing one becomes the current
// theme's text colour, except for pictures: there an invalid colour is passed on and means the
// picture's own colours.
QColor resolve(Icon icon, const QColor& color)
{
    if (color.isValid() || familyOf(icon) == Family::picture)
        return color;
    return ThemeData::current().textColor.value_or(QColor(Qt::black));
}

// A picture tinted with one colour: every painted pixel takes it.
QImage tintedPicture(Icon icon, const QSize& size, const QColor& tint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Rendering without a target rectangle stretches the picture over the whole image, so the
    // caller's size decides its proportions.
    QSvgRenderer renderer(QStringLiteral(":/img/") + pictureOf(icon));
    renderer.render(&p);
    if (tint.isValid()) {
        // SourceIn keeps the alpha already in the image and takes the colour from the fill. Edges
        // stay smooth, transparent areas stay empty, and a half-transparent tint halves the
        // picture's alpha.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), tint);
    }
    return image;
}

// Draws the icon into the rectangle in a resolved colour.
void paintIcon(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color)
{
    // A static local runs its initialiser once, at the first icon painted, so the resources are
    // registered before a renderer opens one of them. Icons::asset has its own copy, as it does
    // not come through here.
    static const bool loaded = (initIconResources(), true);
    Q_UNUSED(loaded);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (familyOf(icon)) {
    case Family::painted:
        painter.translate(rect.topLeft());
        // Maps the 24-unit box onto the rectangle, pen width included: in a 48-pixel rectangle a
        // stroke of 1.8 units is 3.6 pixels wide. A rectangle that is not square stretches the
        // icon.
        painter.scale(rect.width() / 24.0, rect.height() / 24.0);
        drawPainted(painter, icon, color);
        break;
    case Family::outline: {
        QByteArray svg = svgOf(icon);
        // The #rrggbb form has no room for alpha, so the alpha is passed separately, as an opacity
        // on the root element in the next step. That step relies on each template starting with
        // "<svg " and a space.
        svg.replace("\"C\"", ("\"" + color.name(QColor::HexRgb) + "\"").toUtf8());
        svg.replace("<svg ", QByteArray("<svg opacity=\"") + QByteArray::number(color.alphaF()) + "\" ");
        QSvgRenderer renderer(svg);
        renderer.render(&painter, rect);
        break;
    }
    case Family::filled:
        painter.translate(rect.topLeft());
        painter.scale(rect.width() / 24.0, rect.height() / 24.0);
        drawFilled(painter, icon, color);
        break;
    case Family::wheel: {
        painter.translate(rect.topLeft());
        painter.scale(rect.width() / 24.0, rect.height() / 24.0);
        QPen pen(color, 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        // The other wheel icons get no brush, because filling closes open subpaths: the two rays
        // of the measure icon, for instance, would become a solid triangle.
        painter.setBrush(icon == Icon::fitFilled ? QBrush(color) : QBrush(Qt::NoBrush));
        painter.drawPath(wheelShape(icon));
        break;
    }
    case Family::picture: {
        // Pictures are drawn as pixels first, so the image must match the device's resolution,
        // which is the device's ratio times the painter's horizontal scale. A 24-unit rectangle
        // under scaledPixmap at scale 2 has device ratio 1 and m11 = 2, giving a 48 x 48 image
        // that is then placed back into 24 units.
        const qreal ratio = (painter.device() ? painter.device()->devicePixelRatioF() : 1.0) * painter.worldTransform().m11();
        const QSize pixels = (rect.size() * ratio).toSize();
        // A rectangle that rounds to no pixels is skipped, since a painter cannot work on an empty
        // image.
        if (!pixels.isEmpty())
            painter.drawImage(rect, tintedPicture(icon, pixels, color));
        break;
    }
    }
    painter.restore();
}

// Renders the icon at whatever size Qt asks, up to its own size when it has one, so icons stay
// sharp at every scale.
class IconEngine : public QIconEngine {
public:
    IconEngine(Icon icon, QColor color, int size, bool shadow)
        : m_icon(icon), m_color(std::move(color)), m_size(size), m_shadow(shadow)
    {
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // The size is an upper limit: a request for 32 x 32 with m_size 20 gives 20 x 20, one for
        // 16 x 16 stays as it is. Zero or less means no limit.
        return m_size > 0 ? size.boundedTo(QSize(m_size, m_size)) : size;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QColor c = colorFor(mode);
        const QSize drawn = actualSize(rect.size(), mode, state);
        // Centres the icon when it is smaller than the space offered. Dividing by 2.0 keeps half
        // pixels: 20 in a space of 25 starts at 2.5.
        const QRectF box(QPointF(rect.x() + (rect.width() - drawn.width()) / 2.0,
                                 rect.y() + (rect.height() - drawn.height()) / 2.0),
                         QSizeF(drawn));
        if (m_shadow) {
            // The shadow's offset is in the icon's own units, so it grows with the icon: at 48
            // pixels a unit is 2, and the shadow lies 1.2 to the right and 1.6 down. It is painted
            // first so that the icon covers it.
            const double unit = box.width() / 24.0;
            paintIcon(*painter, m_icon, box.translated(0.6 * unit, 0.8 * unit), QColor(0, 0, 0, 40));
        }
        paintIcon(*painter, m_icon, box, c);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // A zero-sized request (a button laid out before it has room) draws nothing.
        if (actualSize(size, mode, state).isEmpty())
            return {};
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QSize drawn = actualSize(size, mode, state);
        if (drawn.isEmpty())
            return {};
        // Buttons ask for their icon at every repaint: each look is drawn once and kept, and the
        // look last asked of this icon is answered without building the shared cache's key.
        const QColor c = colorFor(mode);
        // An invalid colour and a fully transparent black both give 0 here, which is why validity
        // is compared and put into the key as well. For a picture the two look entirely different.
        const QRgb rgba = c.isValid() ? c.rgba() : 0u;
        // Mode and state need no comparison: the mode acts only through the colour, which is
        // already faded for a disabled icon, and the state is not used. A theme switch changes the
        // resolved colour and so misses here too. Icon and shadow are fixed for an engine and
        // matter only in the shared key.
        if (!m_last.isNull() && m_lastRgba == rgba && m_lastValid == c.isValid() && m_lastSize == drawn
            && m_lastScale == scale)
            return m_last;
        const QString key = QStringLiteral("orvelle-icon:%1:%2:%3:%4x%5:%6:%7")
                                .arg(int(m_icon))
                                .arg(c.isValid() ? c.rgba() : 0u)
                                .arg(c.isValid())
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(scale)
                                .arg(m_shadow);
        QPixmap pm;
        if (!QPixmapCache::find(key, &pm)) {
            // The pixmap holds device pixels: 20 x 20 at scale 1.5 becomes 30 x 30. A new pixmap's
            // content is undefined, so it has to be cleared before anything is painted.
            pm = QPixmap(drawn * scale);
            pm.fill(Qt::transparent);
            {
                // The block ends the painter before the pixmap is copied into the cache and into
                // m_last; a pixmap must not be shared while it is being painted on.
                QPainter p(&pm);
                p.scale(scale, scale);
                paint(&p, QRect(QPoint(), drawn), mode, state);
            }
            // The ratio is set only after painting. Set earlier, the painter would apply it on top
            // of the explicit scale and the icon would come out too large.
            pm.setDevicePixelRatio(scale);
            // The cache may refuse or later drop an entry, so the result is returned from pm and
            // not looked up again.
            QPixmapCache::insert(key, pm);
        }
        m_last = pm;
        m_lastRgba = rgba;
        m_lastValid = c.isValid();
        m_lastSize = drawn;
        m_lastScale = scale;
        return pm;
    }
    // QIcon calls this when a shared icon has to be detached, and the new icon owns the copy. The
    // last pixmap is not carried over; the copy finds it again through the shared cache.
    QIconEngine* clone() const override { return new IconEngine(m_icon, m_color, m_size, m_shadow); }

private:
    // No colour asked for: the theme's text colour at paint time, so the icon follows a switch.
    QColor colorFor(QIcon::Mode mode) const
    {
        // A picture without a tint stays invalid here, so there is no colour to fade when it is
        // disabled. For the others 0.38 multiplies the alpha already present: 0.5 becomes 0.19.
        QColor c = resolve(m_icon, m_color);
        if (mode == QIcon::Disabled && c.isValid())
            c.setAlphaF(c.alphaF() * 0.38);
        return c;
    }

    Icon m_icon;
    // Kept as it was asked for, not resolved; an invalid value stands for the theme's colour or,
    // in a picture, its own colours.
    QColor m_color;
    int m_size;
    bool m_shadow;
    // The pixmap last returned, null until the first. It answers a request only when the four
    // fields below all match, so they must be updated together with it.
    QPixmap m_last;
    QRgb m_lastRgba = 0;
    bool m_lastValid = false;
    QSize m_lastSize;
    qreal m_lastScale = 0;
};

} // namespace

// The QIcon takes ownership of the engine. Nothing is drawn yet; that happens when Qt asks for a
// size.
QIcon Icons::icon(Icon icon, const QColor& color, int size)
{
    return QIcon(new IconEngine(icon, color, size, false));
}

// Gives a button an icon, but only when it differs from the one set here last, so callers can
// repeat this at every refresh without causing a new layout and repaint. The button must not be
// null.
void Icons::setIcon(QAbstractButton* button, Icon icon, const QColor& color, int size)
{
    static const char* const kShown = "orvelleShownIcon";
    const QString key = QStringLiteral("%1/%2/%3").arg(int(icon)).arg(color.isValid() ? color.rgba() : 0u).arg(size);
    if (button->property(kShown).toString() == key)
        return;
    // The property records only what this function set. After a direct setIcon on the button, a
    // call with the same key returns early and leaves that other icon in place.
    button->setProperty(kShown, key);
    button->setIcon(Icons::icon(icon, color, size));
}

QIcon Icons::shadowed(Icon icon, const QColor& color, int size)
{
    return QIcon(new IconEngine(icon, color, size, true));
}

// The colour is resolved now and becomes part of the pixels, so unlike an icon the result does not
// follow a theme switch; the caller has to ask again. A size of zero or less gives a null pixmap.
QPixmap Icons::pixmap(Icon icon, int size, const QColor& color, qreal devicePixelRatio)
{
    if (size <= 0)
        return {};
    const QColor c = resolve(icon, color);
    const QString key = QStringLiteral("orvelle-pixmap:%1:%2:%3:%4:%5")
                            .arg(int(icon))
                            .arg(c.isValid() ? c.rgba() : 0u)
                            .arg(c.isValid())
                            .arg(size)
                            .arg(devicePixelRatio);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    pm = QPixmap(QSize(size, size) * devicePixelRatio);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        // Painted straight in device pixels, with the ratio set afterwards: size 16 at ratio 1.25
        // fills 20 x 20 pixels and then reports itself as 16 wide.
        paintIcon(p, icon, QRectF(0, 0, size * devicePixelRatio, size * devicePixelRatio), c);
    }
    pm.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pm);
    return pm;
}

// Paints directly at the painter's own resolution and goes past the pixmap cache, so the shape is
// built anew at each call.
void Icons::draw(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color)
{
    paintIcon(painter, icon, rect, resolve(icon, color));
}

namespace {

// Drawn bundle pictures are kept in the support folder, so a later start reads the pixels instead
// of drawing the SVG again. The name holds the picture's own hash (so a changed picture or theme
// is a new file), its width and the pixel ratio; the pixels are stored raw, premultiplied, so
// what is read back is exactly what was drawn. No support folder (tests, tools): no file.
QString storedPictureFile(const QByteArray& svg, int width, qreal devicePixelRatio)
{
    const QString folder = App::supportPath();
    if (folder.isEmpty() || svg.isEmpty() || width <= 0)
        return {};
    // Twenty hexadecimal digits, 80 bits of the hash, are enough to tell pictures apart and keep
    // the name short.
    const QByteArray id = QCryptographicHash::hash(svg, QCryptographicHash::Sha1).toHex().left(20);
    return folder + QStringLiteral("/picture_cache/") + QString::fromLatin1(id)
           + QStringLiteral("-%1@%2.argb").arg(width).arg(devicePixelRatio);
}

// The first eight bytes of a stored picture, in the machine's own byte order, followed by the rows
// at four bytes a pixel. Both values count device pixels. Reader and writer share this layout, so
// a change to it must also make the old files fail the reader's checks or get new names.
struct StoredPictureHeader {
    qint32 width;
    qint32 height;
};

// Gives a null pixmap for whatever does not fit: no path, no file, a short header or an unexpected
// length. The caller then draws the picture again.
QPixmap readStoredPicture(const QString& path, qreal devicePixelRatio)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    StoredPictureHeader header{};
    // The order matters: the header must be read before its fields mean anything, and the limits
    // hold before the product is formed. The exact length rules out cut-off files: 300 x 225
    // pixels need 8 + 270000 bytes.
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != sizeof header || header.width <= 0
        || header.height <= 0 || header.width > 8192 || header.height > 8192
        || file.size() != qint64(sizeof header) + qint64(header.width) * header.height * 4)
        return {};
    QImage image(header.width, header.height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < header.height; ++y)
        if (file.read(reinterpret_cast<char*>(image.scanLine(y)), qint64(header.width) * 4) != qint64(header.width) * 4)
            return {};
    QPixmap pm = QPixmap::fromImage(std::move(image));
    // The file holds only pixels, so the ratio comes from the caller, who used the same one to
    // build the path.
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

void storePicture(const QString& path, const QPixmap& pm)
{
    if (path.isEmpty())
        return;
    // A pixmap may turn into an image of another format, for example one without alpha. The reader
    // expects premultiplied pixels of four bytes, so they are brought to that form first.
    const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // QSaveFile does not create folders, so the first picture stored has to make this one.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a half-written
    // picture does not appear under the final name. It also remembers a failed write and then
    // refuses to commit, so the single writes are not checked.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const StoredPictureHeader header{image.width(), image.height()};
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    for (int y = 0; y < image.height(); ++y)
        file.write(reinterpret_cast<const char*>(image.constScanLine(y)), qint64(image.width()) * 4);
    commitWhole(file);
}

} // namespace

// Looks in memory first, then on disk, and draws the SVG only when both fail. An unknown key, an
// invalid SVG or a width of zero or less gives a null pixmap, which is not cached, so the next
// call tries again.
QPixmap Icons::asset(const QString& key, int width, qreal devicePixelRatio)
{
    static const bool loaded = (initIconResources(), true);
    Q_UNUSED(loaded);
    // The window asks for the same pictures at every rebuild and resize: each size is drawn once.
    const QString cacheKey = QStringLiteral("orvelle-asset:%1:%2:%3").arg(key).arg(width).arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached))
        return cached;
    QFile source(QStringLiteral(":/") + key);
    // The source is read even when a stored copy exists, because its hash is part of that copy's
    // name. If it cannot be opened, the empty bytes lead to no path, then to an invalid renderer,
    // and so to a null result.
    const QByteArray svg = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
    const QString stored = storedPictureFile(svg, width, devicePixelRatio);
    if (QPixmap pm = readStoredPicture(stored, devicePixelRatio); !pm.isNull()) {
        QPixmapCache::insert(cacheKey, pm);
        return pm;
    }
    QSvgRenderer renderer(svg);
    if (!renderer.isValid() || width <= 0)
        return {};
    const QSizeF natural = renderer.defaultSize();
    // The height follows the SVG's own proportions: a 400 x 300 picture at width 200 becomes 150
    // high. An SVG without a usable width is drawn square.
    const int height = natural.width() > 0 ? qRound(width * natural.height() / natural.width()) : width;
    QPixmap pm(QSize(width, height) * devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    // This painter would otherwise live until the function returns, and it has to release the
    // pixmap before the ratio is set and copies are made for the cache and the file.
    p.end();
    pm.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(cacheKey, pm);
    storePicture(stored, pm);
    return pm;
}

} // namespace orvelle
