/*
 * Draws each tertiary direction as an arrowed arc, every further one 4 units farther out. arcs()
 * drops the directions the settings hide and has arcOf() work out where each arc ends and how far
 * it runs; paint() turns that into a path, an arrowhead and, for oppositions, a line across the
 * wheel.
 */
#include "wheel/layers/tertiary_directions_layer.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "wheel/layers/solar_ingress_layer.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace orvelle {

TertiaryDirectionsLayer::TertiaryDirectionsLayer(CalculationResult result, QList<TertiaryDirectionResult> directions,
                                                 std::optional<ThemeData> theme, double ascPosition)
    : Layer(std::move(result), std::move(theme), ascPosition), directions(std::move(directions))
{
}

TertiaryDirectionsLayer::Arc TertiaryDirectionsLayer::arcOf(double directed, double reached, bool opposition)
{
    const double a = std::fmod(directed, 360.0);
    const double t = opposition ? reached + 180 : std::fmod(reached, 360.0);
    // For a conjunction from 10 back to 350 the span is 360 - 350 + 10 = 20. An opposition's t may
    // exceed 360: directed 10 and reached 200 give t = 380 and a span of -10, which the next step
    // turns into 350, the way from 10 back to 20.
    double span = a < t ? 360 - t + a : a - t;
    if (span < 0)
        span += 360;
    // The target is reduced only now, after the span has been taken from the unreduced t.
    return {std::fmod(t, 360.0), span};
}

QList<TertiaryDirectionsLayer::Drawn> TertiaryDirectionsLayer::arcs() const
{
    const Settings& settings = App::settings();
    QList<Drawn> out;
    double r = 300;
    for (qsizetype i = 0; i < directions.size(); ++i) {
        const AspectInfoPtr& aspect = directions[i].aspect;
        if (!aspect || !aspect->object1 || !aspect->object2)
            continue;
        if (!settings.isPlanetShown(aspect->object1->glyph) || !settings.isPlanetShown(aspect->object2->glyph))
            continue;
        // The index picks the colour and the count of drawn arcs the radius, so hiding one closes
        // the gap without recolouring the others.
        Drawn drawn;
        drawn.direction = int(i);
        drawn.color = QColor::fromRgba(techniquePalette()[size_t(i % 5)]);
        drawn.radius = r;
        drawn.start = std::fmod(aspect->object1->longitude, 360.0);
        // Every other aspect type is treated as reaching the planet itself.
        drawn.opposition = aspect->aspectType == Aspect::OPPOSITION;
        drawn.reached = aspect->object2->longitude;
        drawn.arc = arcOf(aspect->object1->longitude, drawn.reached, drawn.opposition);
        out.append(drawn);
        r += 4;
    }
    return out;
}

void TertiaryDirectionsLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width,
                                    double height, double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    for (const Drawn& d : arcs()) {
        const double r = d.radius, a = d.start, t = d.arc.target;
        // Joins the natal planet to the arc's end, which lies 180 degrees away from it.
        if (d.opposition) {
            canvas.setPen(QPen(d.color, 1));
            canvas.drawLine(g.point(d.reached, 240), g.point(t, r));
        }
        QPainterPath path;
        path.moveTo(g.point(a, 300));
        path.lineTo(g.point(a, r));
        // With no span the start is the target, and the two legs alone are drawn.
        if (d.arc.span > 0) {
            const QRectF box(g.center.x() - r, g.center.y() - r, 2 * r, 2 * r);
            path.arcTo(box, g.pathAngle(a), -d.arc.span); // clockwise, back through the zodiac
        }
        path.lineTo(g.point(t, 300));
        canvas.strokePath(path, QPen(d.color, 2));

        // The arc arrives from higher longitudes, so the tip is at t, the barbs trail at t + 3 and
        // the notch is at t + 2.
        QPainterPath head;
        head.moveTo(g.point(t, r));
        head.lineTo(g.point(t + 3, r + 5));
        head.lineTo(g.point(t + 2, r));
        head.lineTo(g.point(t + 3, r - 5));
        head.closeSubpath();
        canvas.fillPath(head, d.color);
    }
    canvas.restore();
}

} // namespace orvelle
