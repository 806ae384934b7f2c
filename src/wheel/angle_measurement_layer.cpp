/*
 * Measures the angle at a wheel's centre between two directions and draws it. Snap targets are
 * gathered from the painter's layers as points and line segments, and a pointer position is pulled
 * onto one of them, with a remembered key carried from call to call so the choice stays steady.
 * The snapped positions reach the layer as its points and hover point, and painting derives the
 * signed sweep from them for the sector, arc and label. Snapping and painting must agree on the
 * wheel's centre, because the angle depends solely on directions from it.
 */
#include "wheel/angle_measurement_layer.h"

#include "core/app.h"
#include "core/color_extension.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/astrogram_synastry_painter.h"
#include "wheel/layers/cusps_layer.h"
#include "wheel/layers/outer_cusps_layer.h"
#include "wheel/layers/outer_planets_layer.h"
#include "wheel/layers/planets_layer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>

namespace orvelle {

QPointF AngleSnapTarget::project(const QPointF& p) const
{
    // Projects p onto the line and clamps to its ends. For a segment from (0,0) to (10,0) and p =
    // (13,4), t is 130 / 100 = 1.3, clamped to 1, so the result is (10,0) and distanceTo gives
    // hypot(3,4) = 5.
    const QPointF d = end - start;
    const double length2 = QPointF::dotProduct(d, d);
    // Planet targets have start == end; without this return the division below would be by zero.
    if (length2 <= 0)
        return start;
    const double t = std::clamp(QPointF::dotProduct(p - start, d) / length2, 0.0, 1.0);
    return start + d * t;
}

double AngleSnapTarget::distanceTo(const QPointF& p) const
{
    const QPointF d = p - project(p);
    return std::hypot(d.x(), d.y());
}

namespace AngleSnapping {

namespace {

// The shift has to equal the centre offset handed to the matching AngleMeasurementLayer, or the
// rays would be drawn about another centre than the one the targets were laid out around.
QPointF wheelCenter(const AstrogramPainter& painter, MeasuredWheel wheel)
{
    QPointF c(painter.width() / 2, painter.height() / 2);
    if (wheel.sideBySide)
        c.rx() += wheel.outer ? sideBySideShift : -sideBySideShift;
    return c;
}

// The layers of this wheel with their index: all of them, or in the side-by-side synastry the
// odd ones for the outer wheel and the even ones for the inner.
template <class F>
void forWheelLayers(const AstrogramPainter& painter, MeasuredWheel wheel, F&& f)
{
    for (int i = 0; i < painter.layers.size(); ++i) {
        if (wheel.sideBySide && (i % 2 == 1) != wheel.outer)
            continue;
        // The index is the position in painter.layers, not a count within the wheel: startAngle
        // looks the layer up by it, and it keeps keys from different layers apart.
        f(i, *painter.layers[i]);
    }
}

// The rotation a layer's longitudes are laid out from: one per layer in a synastry painter, a
// single one for a radix painter, otherwise the layer's own.
double startAngle(const AstrogramPainter& painter, const Layer& layer, int index)
{
    if (const auto* synastry = dynamic_cast<const AstrogramSynastryPainter*>(&painter))
        return synastry->layerAscPosition(index);
    if (const auto* radix = dynamic_cast<const AstrogramRadixPainter*>(&painter))
        return radix->ascPosition();
    return layer.ascPosition;
}

// Shared by targets() and planetTargetAt(), so a key remembered from a touch box hit can be found
// again in the target list.
QString planetKey(int index, Planet planet, bool outer = false)
{
    return QStringLiteral("%1:%2:%3")
        .arg(outer ? QStringLiteral("outerPlanet") : QStringLiteral("planet"))
        .arg(index)
        .arg(planet.toString());
}

} // namespace

// Built from the layers and settings as they are at the call, so lines switched off in the
// settings don't attract the pointer. The order of the list matters: snap() gives a tie to the
// earlier target.
QList<AngleSnapTarget> targets(const AstrogramPainter& painter, MeasuredWheel wheel)
{
    QList<AngleSnapTarget> out;
    const Settings& settings = App::settings();
    const QPointF c = wheelCenter(painter, wheel);
    forWheelLayers(painter, wheel, [&](int i, const Layer& layer) {
        const WheelGeometry g{c, startAngle(painter, layer, i)};
        auto segment = [&](const QString& key, double longitude, double from, double to) {
            out.append({key, g.point(longitude, from), g.point(longitude, to)});
        };
        if (const auto* planets = dynamic_cast<const PlanetsLayer*>(&layer)) {
            for (const PlanetInfoPtr& planet : planets->planets) {
                // A planet is a single point on a fixed radius, 300 here and 345 for the outer
                // ones. planetTargetAt() has to use the same radii, or the point would jump
                // between a touch box hit and a distance hit.
                const QPointF at = g.point(planet->longitude, 300);
                out.append({planetKey(i, planet->planet), at, at});
            }
        } else if (const auto* outerPlanets = dynamic_cast<const OuterPlanetsLayer*>(&layer)) {
            for (const PlanetInfoPtr& planet : outerPlanets->planets) {
                const QPointF at = g.point(planet->longitude, 345);
                out.append({planetKey(i, planet->planet, true), at, at});
            }
        } else if (const auto* outerCusps = dynamic_cast<const OuterCuspsLayer*>(&layer)) {
            // Leaves this layer's callback only; the remaining layers are still visited. The outer
            // axes below depend on this setting too, unlike the inner ones, which have their own
            // two.
            if (!settings.showHouses)
                return;
            for (const HouseCuspInfoPtr& cusp : outerCusps->cusps.houses)
                segment(QStringLiteral("outerCusp:%1:%2").arg(i).arg(cusp->house), cusp->longitude, 300, 455);
            auto axis = [&](const QString& name, const AstroObjectPtr& point) {
                if (!point)
                    return;
                segment(QStringLiteral("outerAxis:%1:%2:0").arg(i).arg(name), point->longitude, 300, 480);
                // The opposite half is a target of its own with the suffix 1, so the middle of the
                // wheel between the two halves stays free of this axis.
                segment(QStringLiteral("outerAxis:%1:%2:1").arg(i).arg(name), point->longitude + 180, 300, 480);
            };
            axis(QStringLiteral("asc"), outerCusps->cusps.ASC);
            axis(QStringLiteral("mc"), outerCusps->cusps.MC);
        } else if (dynamic_cast<const CuspsLayer*>(&layer)) {
            if (!settings.showHouses)
                return;
            for (const HouseCuspInfoPtr& cusp : layer.result.houses)
                segment(QStringLiteral("cusp:%1:%2").arg(i).arg(cusp->house), cusp->longitude, 40, 300);
        } else if (dynamic_cast<const AxesLayer*>(&layer)) {
            auto axis = [&](const QString& name, const AstroObjectPtr& point) {
                if (!point)
                    return;
                segment(QStringLiteral("axis:%1:%2:0").arg(i).arg(name), point->longitude, 40.9, 320);
                segment(QStringLiteral("axis:%1:%2:1").arg(i).arg(name), point->longitude + 180, 40.9, 320);
            };
            if (settings.showAscDesc)
                axis(QStringLiteral("asc"), layer.result.ASC);
            if (settings.showMcIc)
                axis(QStringLiteral("mc"), layer.result.MC);
        }
    });
    return out;
}

// Tests the touch boxes instead of distances. The target returned is the planet's exact place on
// its radius, which may lie further from the pointer than snapDistance.
std::optional<AngleSnapTarget> planetTargetAt(const AstrogramPainter& painter, MeasuredWheel wheel,
                                              const QPointF& point)
{
    std::optional<AngleSnapTarget> found;
    const QPointF c = wheelCenter(painter, wheel);
    forWheelLayers(painter, wheel, [&](int i, const Layer& layer) {
        const bool outer = dynamic_cast<const OuterPlanetsLayer*>(&layer) != nullptr;
        // The layer walk cannot be stopped early, so once something is found the later layers are
        // skipped here and the first hit stands.
        if (found || (!outer && !dynamic_cast<const PlanetsLayer*>(&layer)))
            return;
        for (const TouchableArea& area : layer.touchableAreas) {
            if (!area.contains(point))
                continue;
            // The cast gives null when the area holds another kind of item; the second test covers
            // an empty planet pointer.
            const auto* planet = std::any_cast<PlanetInfoPtr>(&area.item);
            if (!planet || !*planet)
                continue;
            const WheelGeometry g{c, startAngle(painter, layer, i)};
            const QPointF at = g.point((*planet)->longitude, outer ? 345 : 300);
            found = AngleSnapTarget{planetKey(i, (*planet)->planet, outer), at, at};
            return;
        }
    });
    return found;
}

// Tries a planet's touch box first, then the remembered target, then the nearest one in reach.
// Without a painter the point comes back as it is and the key is left untouched.
QPointF snap(const AstrogramPainter* painter, MeasuredWheel wheel, const QPointF& point,
             std::optional<QString>& snapKey)
{
    if (!painter)
        return point;
    if (const auto planet = planetTargetAt(*painter, wheel, point)) {
        snapKey = planet->key;
        return planet->start;
    }
    const QList<AngleSnapTarget> all = targets(*painter, wheel);
    // Holding on to the remembered target stops the point from flickering between close lines: one
    // held at distance 12 wins over another at distance 3, until the pointer is more than 14 away.
    // A key that no longer matches a target falls through to the search.
    if (snapKey) {
        for (const AngleSnapTarget& target : all)
            if (target.key == *snapKey && target.distanceTo(point) <= snapDistance)
                return target.project(point);
    }
    snapKey.reset();
    const AngleSnapTarget* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const AngleSnapTarget& target : all) {
        const double d = target.distanceTo(point);
        // The reach includes its limit, and the strict comparison keeps the first of two equally
        // near targets, such as a cusp and an axis on the same line.
        if (d <= snapDistance && d < bestDistance) {
            best = &target;
            bestDistance = d;
        }
    }
    if (!best)
        return point;
    snapKey = best->key;
    return best->project(point);
}

} // namespace AngleSnapping

AngleMeasurementLayer::AngleMeasurementLayer(CalculationResult result, std::optional<ThemeData> theme,
                                             std::optional<QPointF> centerOffset)
    : Layer(std::move(result), std::move(theme), 0), centerOffset(centerOffset)
{
}

QString AngleMeasurementLayer::angleLabel(double degrees)
{
    // Only an exact zero takes the short form. The sign is not dropped here; paint() passes the
    // absolute value.
    return degrees == 0 ? QStringLiteral("0°") : DoubleExtension::toAngleString(degrees);
}

// The result lies above -180 and up to 180, positive being clockwise on screen since y grows
// downwards. From a direction of 170° to one of -170° the difference is -340, which becomes 20;
// the other way round, 340 becomes -20. Opposite rays give 180.
std::optional<double> AngleMeasurementLayer::sweep(const QPointF& center, const QPointF& first,
                                                   const QPointF& second)
{
    const QPointF r1 = first - center;
    const QPointF r2 = second - center;
    // A point on the centre has no direction, yet atan2 would still return an angle for it.
    if (std::hypot(r1.x(), r1.y()) <= 0 || std::hypot(r2.x(), r2.y()) <= 0)
        return std::nullopt;
    double s = std::fmod(std::atan2(r2.y(), r2.x()) - std::atan2(r1.y(), r1.x()), 2 * M_PI);
    // fmod keeps the sign of its first operand, so a negative remainder is first brought into the
    // full turn.
    if (s < 0)
        s += 2 * M_PI;
    if (s > M_PI)
        s -= 2 * M_PI;
    return s * 180.0 / M_PI;
}

namespace {

// The scheme has no container roles of its own; they are the primary tinted towards the
// surface, as the toolkit's tonal palettes make them.
QColor primaryContainer(const ColorScheme& scheme)
{
    return scheme.brightness == Brightness::dark ? ColorExtension::darken(scheme.primary, 55)
                                                 : ColorExtension::lighten(scheme.primary, 82);
}

// Moves the opposite way from primaryContainer, so the label's text stands out from its box in
// both themes.
QColor onPrimaryContainer(const ColorScheme& scheme)
{
    return scheme.brightness == Brightness::dark ? ColorExtension::lighten(scheme.primary, 80)
                                                 : ColorExtension::darken(scheme.primary, 60);
}

double length(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
}

} // namespace

// Draws from the bottom up: instruction, sector, rays, arc, label. Each way out after save() has
// to call restore().
void AngleMeasurementLayer::paint(QPainter& canvas, const QPointF& painterOffset, double, double width,
                                  double height, double)
{
    if (!active)
        return;
    const ColorScheme& scheme = themeData.colorScheme;
    // A layer with its own offset ignores the painter's; the two wheels of the side-by-side
    // synastry are told apart this way.
    const QPointF o = centerOffset.value_or(painterOffset);
    const QPointF c(width / 2 + o.x(), height / 2 + o.y());
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);

    // Instruction.
    {
        const QString text = points.size() == 1
                                 ? Texts::pick(QStringLiteral("Mozgasd a második pontra, majd kattints a szög rögzítéséhez"),
                                               QStringLiteral("Move to the second point, then click to lock the angle"))
                                 : Texts::pick(QStringLiteral("Kattints két pontra a szög méréséhez"),
                                               QStringLiteral("Click two points to measure the angle"));
        const QFont font = CanvasExtension::textFont(themeData.fontFamily, 14, 600);
        const QFontMetricsF metrics(font);
        // The width wraps the text inside the drawing space, while the huge height leaves the
        // number of lines open. The 24 and 14 added below are twice the 12 and 7 by which the text
        // is inset when drawn.
        const QRectF textBox = metrics.boundingRect(QRectF(0, 0, width - 40, 1e6), Qt::TextWordWrap, text);
        const QSizeF box(textBox.width() + 24, textBox.height() + 14);
        const QRectF boxRect(width / 2 + o.x() - box.width() / 2, o.y() + 32 - box.height() / 2, box.width(),
                             box.height());
        canvas.setPen(QPen(withAlpha(scheme.outlineVariant, 100), 0));
        canvas.setBrush(withAlpha(scheme.surface, 230));
        canvas.drawRoundedRect(boxRect, 10, 10);
        canvas.setFont(font);
        canvas.setPen(scheme.onTertiary);
        canvas.drawText(QRectF(boxRect.topLeft() + QPointF(12, 7), textBox.size()),
                        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    }

    // With no point set, the pointer itself is the first ray. With one set, the pointer previews
    // the second, so the angle follows it live. With two, both are fixed and the pointer only adds
    // a faint third ray.
    std::optional<QPointF> first = points.isEmpty() ? hoverPoint : std::optional<QPointF>(points[0]);
    std::optional<QPointF> second;
    if (points.size() == 1)
        second = hoverPoint;
    else if (points.size() == 2)
        second = points[1];
    if (!first) {
        canvas.restore();
        return;
    }
    const QPointF r1 = *first - c;
    const QPointF r2 = second ? *second - c : QPointF();
    const double a1 = length(r1) > 0 ? std::atan2(r1.y(), r1.x()) : 0;
    // Empty when there is no second point or either one sits on the centre; the sector, arc and
    // label are then all left out together.
    const std::optional<double> sweepDegrees = second ? sweep(c, *first, *second) : std::nullopt;
    const double sweepRad = sweepDegrees.value_or(0) * M_PI / 180.0;
    // Qt's arcs count degrees counter-clockwise on screen, atan2 here clockwise (y down).
    const QRectF sectorBox(c.x() - 300, c.y() - 300, 600, 600);
    if (sweepDegrees) {
        QPainterPath sector(c);
        // Both angles are negated for Qt. With the first ray at 0° and a sweep of 90, the arc runs
        // from 0 by -90, a quarter turn clockwise. Starting the path at the centre and closing it
        // makes a pie slice.
        sector.arcTo(sectorBox, -a1 * 180.0 / M_PI, -*sweepDegrees);
        sector.closeSubpath();
        canvas.fillPath(sector, withAlpha(scheme.primary, 48));
    }

    auto ray = [&](const QPointF& direction, const QColor& color) {
        // Divides by the length, so callers must rule out a zero direction first. The ray always
        // reaches radius 300, however near the centre the point is.
        const QPointF unit = direction / length(direction);
        QPen pen(color, 5);
        pen.setCapStyle(Qt::RoundCap);
        canvas.setPen(pen);
        canvas.drawLine(c, c + unit * 300);
    };
    if (length(r1) > 0)
        ray(r1, scheme.primary);
    if (second && length(r2) > 0)
        ray(r2, scheme.primary);
    if (points.size() == 2 && hoverPoint && length(*hoverPoint - c) > 0)
        ray(*hoverPoint - c, withAlpha(scheme.primary, 110));

    if (sweepDegrees) {
        QPen arcPen(scheme.primary, 3);
        arcPen.setCapStyle(Qt::RoundCap);
        canvas.setPen(arcPen);
        canvas.setBrush(Qt::NoBrush);
        // drawArc takes whole sixteenths of a degree: a sweep of 90 is passed as -1440.
        canvas.drawArc(QRectF(c.x() - 58, c.y() - 58, 116, 116), int(std::lround(-a1 * 180.0 / M_PI * 16)),
                       int(std::lround(-*sweepDegrees * 16)));

        // Half the signed sweep stays inside the shorter angle: from 170° with a sweep of 20 the
        // label sits at 180°. Radius 82 puts its middle outside the arc of radius 58.
        const double mid = a1 + sweepRad / 2;
        const QPointF labelAt = c + 82 * QPointF(std::cos(mid), std::sin(mid));
        const QString label = angleLabel(std::abs(*sweepDegrees));
        QFont font = CanvasExtension::textFont(QStringLiteral("Poppins"), 19, 500);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
        // Measured after the letter spacing is set, so the box is wide enough for the spaced text.
        const QFontMetricsF metrics(font);
        const QSizeF textSize(metrics.horizontalAdvance(label), metrics.height());
        const QRectF box(labelAt.x() - (textSize.width() + 20) / 2, labelAt.y() - (textSize.height() + 12) / 2,
                         textSize.width() + 20, textSize.height() + 12);
        canvas.setPen(Qt::NoPen);
        // A soft shadow of elevation 5: a few widening, fading copies of the box.
        for (int k = 3; k >= 1; --k) {
            // Goes from the widest copy to the narrowest with alphas of 20, 25 and 33, so the
            // overlaps darken towards the box.
            canvas.setBrush(QColor(0, 0, 0, 100 / (k + 2)));
            canvas.drawRoundedRect(box.adjusted(-k, -k + 2.5, k, k + 2.5), 12 + k, 12 + k);
        }
        canvas.setBrush(primaryContainer(scheme));
        canvas.setPen(QPen(scheme.primary, 2.5));
        canvas.drawRoundedRect(box, 12, 12);
        canvas.setFont(font);
        canvas.setPen(onPrimaryContainer(scheme));
        canvas.drawText(QRectF(box.topLeft() + QPointF(10, 6), textSize), Qt::AlignLeft | Qt::AlignTop, label);
    }
    canvas.restore();
}

} // namespace orvelle
