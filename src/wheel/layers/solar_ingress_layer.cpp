/*
 * Draws solar-ingress pairs as stacked brackets outside the ring, with each pair's aspect as a
 * line inside it. brackets() filters the items by the current settings and works out colour,
 * radius and direction. paint() then strokes the result and uses the stored index to get back to
 * the item's aspect.
 */
#include "wheel/layers/solar_ingress_layer.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "wheel/fonts.h"
#include "wheel/layers/aspects_layer.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace orvelle {

SolarIngressLayer::SolarIngressLayer(QList<SolarIngressItem> items, CalculationResult result,
                                     std::optional<ThemeData> theme, double ascPosition)
    : Layer(std::move(result), std::move(theme), ascPosition), items(std::move(items))
{
}

QList<SolarIngressLayer::Bracket> SolarIngressLayer::brackets() const
{
    const Settings& settings = App::settings();
    QList<Bracket> out;
    double r = 300;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const SolarIngressItem& item = items[i];
        if (!item.first || !item.second)
            continue;
        if (!settings.isPlanetShown(item.first->glyph) || !settings.isPlanetShown(item.second->glyph))
            continue;
        // Colour follows the item's index but radius follows the number already drawn. With item 1
        // of three hidden, item 2 keeps colour 2 and moves in to radius 304, so hiding a pair
        // leaves no gap and recolours nothing.
        Bracket bracket;
        bracket.item = int(i);
        bracket.color = QColor::fromRgba(techniquePalette()[size_t(i % 5)]);
        bracket.radius = r;
        const double a = std::fmod(item.first->longitude, 360.0), b = std::fmod(item.second->longitude, 360.0);
        bracket.lo = std::min(a, b);
        bracket.hi = std::max(a, b);
        double span = bracket.hi - bracket.lo;
        if (span < 0)
            span += 360;
        // Longitudes 350 and 10 give lo 10, hi 350 and a span of 340, so the bracket takes the 20
        // degrees across 0 instead. At exactly 180 it runs through increasing longitude.
        bracket.throughAries = span > 180;
        out.append(bracket);
        r += 4;
    }
    return out;
}

std::optional<double> SolarIngressLayer::paintRadius() const
{
    // Counts hidden items too, so it is an upper bound: three items give 316, while the outermost
    // bracket lies at 308 at most.
    return 300 + 4.0 * double(items.size()) + 4;
}

void SolarIngressLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                              double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    TextOptions glyph;
    glyph.fontFamily = Fonts::glyphFamily();
    glyph.fontSize = 10;
    TextOptions mark;
    mark.fontSize = 10;
    mark.fontWeight = 600;

    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    for (const Bracket& bracket : brackets()) {
        QPainterPath path;
        // Each leg runs between the ring and the bracket's radius. The first bracket has radius
        // 300, so its legs have no length and it lies on the ring itself.
        path.moveTo(g.point(bracket.lo, 300));
        path.lineTo(g.point(bracket.lo, bracket.radius));
        // The shorter way: through increasing longitude, or clockwise over 0 degrees.
        g.arcTo(path, bracket.lo, bracket.hi, bracket.radius, bracket.throughAries);
        path.lineTo(g.point(bracket.hi, 300));
        canvas.strokePath(path, QPen(bracket.color, 2));

        // A pair without an aspect keeps its bracket and gets no line.
        const AspectInfoPtr& aspect = items[bracket.item].aspect;
        if (!aspect)
            continue;
        // Planets end their line at radius 240, other points further in at 190.
        auto end = [&](const AstroObject& point) {
            return g.point(point.longitude, dynamic_cast<const PlanetInfo*>(&point) ? 240 : 190);
        };
        const QPointF from = end(*aspect->object1), to = end(*aspect->object2);
        // The line's colour is reused for the glyph and the mark below it, so all three match.
        const QColor color = drawAspectLine(canvas, *aspect, from, to);
        const QPointF middle = (from + to) / 2;
        CanvasExtension::drawText(canvas, aspect->aspectType.value(), middle, color, glyph);
        CanvasExtension::drawText(canvas, aspectDirectionMark(*aspect), middle + QPointF(0, 10), color, mark);
        canvas.setBrush(Qt::NoBrush);
    }
    canvas.restore();
}

} // namespace orvelle
