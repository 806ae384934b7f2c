#include "wheel/layers/cusps_layer.h"

#include "core/app.h"
#include "core/color_extension.h"
#include "core/settings/settings.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <limits>

namespace orvelle {

namespace {

// The orb before a point: from L - orb to L, between an inner radius and the ring.
QPainterPath orbShading(const WheelGeometry& g, double longitude, double orb, double inner)
{
    QPainterPath path;
    path.moveTo(g.point(longitude - orb, inner));
    path.lineTo(g.point(longitude - orb, 300));
    g.arcTo(path, longitude - orb, longitude, 300, false);
    path.lineTo(g.point(longitude, inner));
    g.arcTo(path, longitude, longitude - orb, inner, true);
    path.closeSubpath();
    return path;
}

// The faint orb shading without antialiasing: at alpha 15 its edges look the same, and the
// raster engine fills it several times faster.
void fillShade(QPainter& canvas, const QPainterPath& path, const QColor& shade)
{
    const bool antialiased = canvas.testRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.fillPath(path, shade);
    canvas.setRenderHint(QPainter::Antialiasing, antialiased);
}

QColor positionColor(const ThemeData& theme, const std::optional<QColor>& given)
{
    return given ? *given : theme.textColor.value_or(QColor::fromRgba(0xFF909090));
}

} // namespace

CuspsLayer::CuspsLayer(CalculationResult result, bool showHousePositions, bool showRuledHouses,
                       std::optional<ThemeData> theme, double ascPosition, Options options)
    : Layer(std::move(result), std::move(theme), ascPosition),
      showHousePositions(showHousePositions),
      showRuledHouses(showRuledHouses),
      showMundaneErrors(options.showMundaneErrors),
      showHouseScopes(App::settings().showHouseScopes)
{
    color = options.color.value_or(themeData.colorScheme.outline);
    foregroundColor = options.foregroundColor.value_or(textColorOr(QColor::fromRgba(0xFF808080)));
    positionTextColor = positionColor(themeData, options.positionTextColor);
}

void CuspsLayer::setTheme(const ThemeData& theme)
{
    Layer::setTheme(theme);
    color = theme.colorScheme.outline;
    foregroundColor = textColorOr(QColor::fromRgba(0xFF808080));
    positionTextColor = textColorOr(QColor::fromRgba(0xFF909090));
}

bool CuspsLayer::houseFails(int house) const
{
    const auto& houses = result.mundaneCorrection.houses;
    const auto it = houses.find(MundaneHouseKey(house));
    return it != houses.end() && it->second && !it->second->isMatching;
}

bool CuspsLayer::chartFails() const
{
    const MundaneCorrectionResult& m = result.mundaneCorrection;
    return !m.houses.isEmpty() && !(m.allHousesMatch && m.anyAxisMatches);
}

void CuspsLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                       double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const Settings& settings = App::settings();
    const QPen thin(color, 0.5);
    const QColor shade = withAlpha(color, 15);
    const QColor red = QColor::fromRgba(mundaneErrorColor);
    const double asc = result.ASC ? result.ASC->longitude : 0;
    const double mc = result.MC ? result.MC->longitude : 0;
    const double intermediateOrb = settings.orbises.cuspOrb(Cusp::INTERMEDIATE);

    TextOptions number;
    number.fontSize = 11;
    number.fontWeight = 500;

    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    const qsizetype n = result.houses.size();
    for (qsizetype i = 0; i < n; ++i) {
        const HouseCuspInfo& cusp = *result.houses[i];
        const double l = cusp.longitude;
        if (showHouseScopes) {
            const bool ascAxis = settings.showAscDesc && (l == asc || l == NumExtension::normalize(asc + 180));
            const bool mcAxis = settings.showMcIc && (l == mc || l == NumExtension::normalize(mc + 180));
            if (!ascAxis && !mcAxis)
                fillShade(canvas, orbShading(g, l, intermediateOrb, 40), shade);
        }
        canvas.setPen(thin);
        canvas.drawLine(g.point(l, 300), g.point(l, 40));

        double next = result.houses[(i + 1) % n]->longitude;
        if (next < l)
            next += 360;
        const double middle = l + (next - l) / 2;
        const QColor numberColor = showMundaneErrors && houseFails(cusp.house) ? red : foregroundColor;
        CanvasExtension::drawText(canvas, NumExtension::toHouseString(cusp.house),
                                  g.point(middle, showRuledHouses ? 70 : 50), numberColor, number);
        if (showRuledHouses) {
            const auto ruled = ruledHouses.find(cusp.house);
            CanvasExtension::drawText(canvas,
                                      ruled == ruledHouses.end() ? QStringLiteral("-")
                                                                 : NumExtension::toHouseString(*ruled),
                                      g.point(middle, 50), themeData.primaryColor, number);
        }
    }

    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(showMundaneErrors && chartFails() ? red : color, 2));
    canvas.drawEllipse(g.center, 40.0, 40.0);
    canvas.setPen(thin);
    canvas.drawEllipse(g.center, 2.0, 2.0);
    canvas.drawEllipse(g.center, 60.0, 60.0);
    if (showRuledHouses)
        canvas.drawEllipse(g.center, 80.0, 80.0);

    if (showHousePositions) {
        for (int house : {10, 11, 12, 1, 2, 3}) {
            if ((house == 1 && settings.showAscDesc) || (house == 10 && settings.showMcIc))
                continue;
            if (house > n)
                continue;
            const double l = result.houses[house - 1]->longitude;
            const QPointF at = g.point(l, 90);
            CanvasExtension::drawPosition(canvas, NumExtension::toZodiacAngle(l), positionTextColor, labelShadow(),
                                          at.x(), at.y());
        }
    }
    canvas.restore();
}

AxesLayer::AxesLayer(CalculationResult result, bool showHousePositions, std::optional<ThemeData> theme,
                     double ascPosition, Options options)
    : Layer(std::move(result), std::move(theme), ascPosition),
      showHousePositions(showHousePositions),
      showHouseScopes(App::settings().showHouseScopes)
{
    color = options.color.value_or(themeData.colorScheme.outline);
    positionTextColor = positionColor(themeData, options.positionTextColor);
}

void AxesLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                      double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const Settings& settings = App::settings();
    const QColor shade = withAlpha(color, 15);
    const double orb = settings.orbises.cuspOrb(Cusp::ANGULAR);
    const QColor lineColor = themeData.brightness() == Brightness::dark ? ColorExtension::lighten(color, 30) : color;

    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    if (!settings.showHouses && (settings.showAscDesc || settings.showMcIc)) {
        canvas.setPen(QPen(color, 2));
        canvas.drawEllipse(g.center, 40.0, 40.0);
        canvas.setPen(QPen(color, 0.5));
        canvas.drawEllipse(g.center, 2.0, 2.0);
    }

    // Degrees from longitude a to the next cusp after it (before it, mirrored, with `backward`); 360
    // without cusps.
    auto roomAfter = [&](double a, bool backward = false) {
        double room = 360;
        for (const HouseCuspInfoPtr& cusp : result.houses) {
            const double l = backward ? -cusp->longitude : cusp->longitude;
            const double gap = NumExtension::normalize(l - a);
            if (gap > 1e-9)
                room = std::min(room, gap);
        }
        return room;
    };
    auto axis = [&](double a) {
        if (showHouseScopes) {
            fillShade(canvas, orbShading(g, a, orb, 40.9), shade);
            fillShade(canvas, orbShading(g, a + 180, orb, 40.9), shade);
        }
        QPen line(lineColor, 3);
        line.setCapStyle(Qt::FlatCap);
        canvas.setPen(line);
        canvas.drawLine(g.point(a, 320), g.point(a, 40.9));
        canvas.drawLine(g.point(a + 180, 320), g.point(a + 180, 40.9));
        QPainterPath head;
        head.moveTo(g.point(a, 330));
        head.lineTo(g.point(a - 1, 315));
        head.lineTo(g.point(a, 320));
        head.lineTo(g.point(a + 1, 315));
        head.closeSubpath();
        canvas.fillPath(head, lineColor);
        if (showHousePositions) {
            // Beside the line, not on it (a one-digit degree would be struck through): in the house
            // the axis opens unless the house before it is wider, its ink clear of the line by two units.
            const ZodiacAngle angle = NumExtension::toZodiacAngle(a);
            const QRectF ink = CanvasExtension::positionInk(angle);
            const bool forward = roomAfter(a) + 0.01 >= roomAfter(-a, true);
            const QPointF normal = g.point(a + (forward ? 90 : -90), 1) - g.center;
            double nearest = std::numeric_limits<double>::max();
            for (const QPointF& corner : {ink.topLeft(), ink.topRight(), ink.bottomLeft(), ink.bottomRight()})
                nearest = std::min(nearest, QPointF::dotProduct(corner, normal));
            const QPointF at = g.point(a, 90) + normal * (line.widthF() / 2 + 2 - nearest);
            CanvasExtension::drawPosition(canvas, angle, positionTextColor, labelShadow(), at.x(), at.y());
        }
    };
    if (settings.showAscDesc && result.ASC)
        axis(result.ASC->longitude);
    if (settings.showMcIc && result.MC)
        axis(result.MC->longitude);
    canvas.restore();
}

} // namespace orvelle
