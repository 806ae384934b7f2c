/*
 * Paints the wheel's common rings around the circle of radius 300: twelve coloured sectors, the
 * sign glyphs with their marks, and two circles with degree ticks. Every paint call works out its
 * geometry afresh from the offset, size and ascendant passed in, then places things by zodiac
 * longitude and radius. The band takes its colours from the app settings, while the other two
 * layers keep a colour that setTheme replaces.
 */
#include "wheel/layers/ring_layers.h"

#include "core/app.h"
#include "core/color_extension.h"
#include "core/settings/settings.h"
#include "wheel/fonts.h"

#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>
#include <utility>

namespace orvelle {

void ElementColorsLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                               double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const UIColors& colors = App::settings().colors;
    const QColor elementColors[4] = {colors.elements.at(AstroElement::FIRE), colors.elements.at(AstroElement::EARTH),
                                     colors.elements.at(AstroElement::AIR), colors.elements.at(AstroElement::WATER)};
    for (int i = 0; i < 12; ++i) {
        // Sign i starts at 30 * i: sign 4 covers 120 to 150, and 4 % 4 = 0 gives it the colour of
        // sign 0.
        const double start = 30.0 * i, end = start + 30.0;
        QPainterPath sector;
        sector.moveTo(g.point(end, 300));
        // The inner edge runs clockwise from end to start and the outer edge runs forward again,
        // so the outline encloses the band without crossing itself.
        g.arcTo(sector, end, start, 300, true);
        sector.lineTo(g.point(start, 300 + thickness));
        g.arcTo(sector, start, end, 300 + thickness, false);
        sector.closeSubpath();
        canvas.fillPath(sector, elementColors[i % 4]);
    }
}

ZodiacsLayer::ZodiacsLayer(std::optional<QColor> color, CalculationResult result, std::optional<ThemeData> theme,
                           double ascPosition, Options options)
    : Layer(std::move(result), std::move(theme), ascPosition), options(options)
{
    // A colour given here lasts until setTheme, which puts the theme's text colour or black in its
    // place.
    this->color = color ? *color : textColorOr(Qt::black);
}

void ZodiacsLayer::setTheme(const ThemeData& theme)
{
    Layer::setTheme(theme);
    color = textColorOr(Qt::black);
}

void ZodiacsLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                         double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    // Glyphs are darkened only with element colours on and an offset other than the default 35.
    const QColor glyphColor =
        options.showElementColors && options.offset != 35 ? ColorExtension::darken(color, 70) : color;
    const QColor lordColor = themeData.brightness() == Brightness::dark ? ColorExtension::darken(color, 50)
                                                                        : ColorExtension::lighten(color, 50);
    TextOptions glyph;
    glyph.fontFamily = Fonts::glyphFamily();
    glyph.fontSize = options.fontSize;
    TextOptions polarity;
    polarity.fontSize = 20;
    polarity.fontWeight = 300;
    TextOptions lord;
    lord.fontFamily = Fonts::glyphFamily();
    lord.fontSize = 14;

    for (int i = 0; i < 12; ++i) {
        const Zodiac sign = Zodiac::fromIndex(i);
        // The middle of the sign, 15 for sign 0 and 45 for sign 1. The polarity mark stands here
        // too, at a fixed radius of 365 that options.offset does not move.
        const double centre = 30.0 * i + 15;
        CanvasExtension::drawText(canvas, sign.value(), g.point(centre, 300 + options.offset), glyphColor, glyph);
        if (options.showPolarities)
            CanvasExtension::drawText(canvas, i % 2 == 0 ? QStringLiteral("+") : QStringLiteral("-"),
                                      g.point(centre, 365), glyphColor, polarity);
        if (options.showLords) {
            const double radius = 300 + options.lordsOffset;
            // For sign 0 the ruler stands at 25 degrees and the second one, where the sign has it,
            // at 21. They share a radius, so only these 4 degrees keep them apart.
            CanvasExtension::drawText(canvas, sign.getLord().value(), g.point(centre + 10, radius), lordColor, lord);
            if (const std::optional<Planet> modern = sign.getAnalogicalLord())
                CanvasExtension::drawText(canvas, modern->value(), g.point(centre + 6, radius), lordColor, lord);
        }
    }
}

namespace {
// A large circle as short chords; each takes the fast line path, and at one degree the
// chord lies within a fiftieth of a pixel of the arc.
QList<QLineF> circleSegments(const QPointF& centre, double radius)
{
    constexpr int count = 360;
    // The chords' directions are the same for every circle: worked out once.
    static const std::array<std::pair<double, double>, count + 1> directions = [] {
        // Entry 0 stays zero and is never read: both loops start at 1, and the first point comes
        // straight from the radius. The last entry is a full turn, which closes the circle.
        std::array<std::pair<double, double>, count + 1> d{};
        for (int i = 1; i <= count; ++i) {
            const double a = 2 * M_PI * i / count;
            d[size_t(i)] = {std::cos(a), std::sin(a)};
        }
        return d;
    }();
    QList<QLineF> lines;
    lines.reserve(count);
    QPointF previous = centre + QPointF(radius, 0);
    for (int i = 1; i <= count; ++i) {
        const auto [cosine, sine] = directions[size_t(i)];
        const QPointF next = centre + QPointF(radius * cosine, radius * sine);
        lines.append(QLineF(previous, next));
        previous = next;
    }
    return lines;
}
} // namespace

UnitsLayer::UnitsLayer(QColor color, CalculationResult result, std::optional<ThemeData> theme, double ascPosition,
                       Options options)
    : Layer(std::move(result), std::move(theme), ascPosition), color(std::move(color)), options(options)
{
}

void UnitsLayer::setTheme(const ThemeData& theme)
{
    Layer::setTheme(theme);
    color = theme.colorScheme.outlineVariant;
}

void UnitsLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                       double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const QPen thick(color, 2), thin(color, 1);
    // The default thickness of 20 gives 310. The mirrored ticks below start at a fixed 345, which
    // this circle meets at a thickness of 90: (600 + 90) / 2.
    const double outer = (600 + options.thickness) / 2;
    const bool doubled = options.type == UnitType::DOUBLE;

    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    // A QPen's default cap is square and would lengthen each chord by half the pen width at both
    // ends; a flat cap stops at the end points.
    QPen thickCircle = thick, thinCircle = thin;
    thickCircle.setCapStyle(Qt::FlatCap);
    thinCircle.setCapStyle(Qt::FlatCap);
    canvas.setPen(thickCircle);
    canvas.drawLines(circleSegments(g.center, 300));
    canvas.setPen(thinCircle);
    canvas.drawLines(circleSegments(g.center, outer));

    // Separate flat-capped lines take the raster engine's fast line path; one stroked path of
    // all ticks goes through its general filler, several times slower.
    QList<QLineF> thinTicks, thickTicks;
    // Twelve degrees are sign boundaries and 24 are the other tens, which leaves 324 thin ticks,
    // or 648 doubled. The thick list gets 36 or 60, within its reserve.
    thinTicks.reserve(doubled ? 648 : 324);
    thickTicks.reserve(doubled ? 72 : 48);
    // A degree's ticks share its direction, taken once.
    QPointF d;
    // Adds a radial line along d between two radii, so d must be set first.
    auto tick = [&](QList<QLineF>& ticks, double from, double to) {
        ticks.append(QLineF(g.center.x() + from * d.x(), g.center.y() + from * d.y(), g.center.x() + to * d.x(),
                            g.center.y() + to * d.y()));
    };
    for (int i = 0; i < 360; ++i) {
        d = g.direction(double(i));
        // Sign boundaries are drawn even without the steps. When doubled, one tick spans 300 to
        // 345, so it needs no mirrored partner.
        if (i % 30 == 0) {
            tick(thickTicks, 300, 300 + (doubled ? 45 : 40));
            continue;
        }
        if (!options.showSteps)
            continue;
        // Tens are tested first because they are multiples of 5 too: 20 gets a thick tick of 10,
        // 25 a thin one of 8, 26 a thin one of 5. Doubled, the tick at 20 is repeated from 345 in
        // to 335.
        const double length = i % 10 == 0 ? 10 : i % 5 == 0 ? 8 : 5;
        QList<QLineF>& ticks = i % 10 == 0 ? thickTicks : thinTicks;
        tick(ticks, 300, 300 + length);
        if (doubled)
            tick(ticks, 345, 345 - length);
    }
    QPen thinTick = thin, thickTick = thick;
    thinTick.setCapStyle(Qt::FlatCap);
    thickTick.setCapStyle(Qt::FlatCap);
    if (options.showSteps) {
        canvas.setPen(thinTick);
        canvas.drawLines(thinTicks);
    }
    canvas.setPen(thickTick);
    canvas.drawLines(thickTicks);
    canvas.restore();
}

} // namespace orvelle
