/*
 * Draws one chart's cusps, house numbers and axes around another chart's wheel. Lines and numbers
 * come from `cusps`, while the inherited `result` is consulted for the axes that suppress a scope.
 * Nothing is computed ahead except the colours, which setTheme() derives and the constructor
 * obtains by calling it. paint() works outwards in layers: circles, then scope, line and number
 * house by house, then the axes over them, and the position labels last.
 */
#include "wheel/layers/outer_cusps_layer.h"

#include "core/app.h"
#include "core/color_extension.h"
#include "core/settings/settings.h"
#include "wheel/fonts.h"

#include <QPainter>
#include <QPainterPath>

namespace orvelle {

OuterCuspsLayer::OuterCuspsLayer(CuspCollection cusps, CalculationResult result, bool showHousePositions,
                                 std::optional<ThemeData> theme, double ascPosition)
    : Layer(std::move(result), std::move(theme), ascPosition),
      cusps(std::move(cusps)),
      showHousePositions(showHousePositions)
{
    setTheme(themeData);
}

void OuterCuspsLayer::setTheme(const ThemeData& theme)
{
    Layer::setTheme(theme);
    lineColor = theme.colorScheme.outlineVariant;
    houseNumberColor = ColorExtension::lighten(lineColor, 30);
    positionColor = houseNumberColor;
}

// Tests both ends of an axis, so an ascendant at 100 suppresses the scope of a cusp at exactly 100
// or 280, while one at 100.01 keeps its scope. An axis that is null or switched off in the
// settings suppresses nothing.
bool OuterCuspsLayer::scopeLeftOut(double longitude) const
{
    const Settings& settings = App::settings();
    auto onAxis = [longitude](const AstroObjectPtr& point) {
        return point && (longitude == point->longitude || longitude == NumExtension::normalize(point->longitude + 180));
    };
    return (settings.showAscDesc && onAxis(result.ASC)) || (settings.showMcIc && onAxis(result.MC));
}

void OuterCuspsLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                            double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const Settings& settings = App::settings();
    const QPen thin(lineColor, 0.5);
    QPen axisPen(lineColor, 3);
    // Qt's default square cap would lengthen the line by half its width at both ends, past radius
    // 300 and into the arrowhead.
    axisPen.setCapStyle(Qt::FlatCap);
    const QColor shade = withAlpha(lineColor, 15);
    const double orb = settings.orbises.cuspOrb(Cusp::INTERMEDIATE);

    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(thin);
    canvas.drawEllipse(g.center, 435.0, 435.0);
    canvas.drawEllipse(g.center, 455.0, 455.0);

    TextOptions number;
    number.fontSize = 11;
    number.fontWeight = 500;
    const qsizetype n = cusps.houses.size();
    for (qsizetype i = 0; i < n; ++i) {
        const HouseCuspInfo& cusp = *cusps.houses[i];
        const double l = cusp.longitude;
        if (settings.showHouseScopes && !scopeLeftOut(l)) {
            // The scope lies before the cusp: with an orb of 5, a cusp at 100 shades 95 to 100.
            // The second arc runs back the other way to close the outline.
            QPainterPath scope;
            scope.moveTo(g.point(l - orb, 455));
            scope.lineTo(g.point(l - orb, 300));
            g.arcTo(scope, l - orb, l, 300, false);
            scope.lineTo(g.point(l, 455));
            g.arcTo(scope, l, l - orb, 455, true);
            scope.closeSubpath();
            canvas.fillPath(scope, shade);
        }
        canvas.setPen(thin);
        canvas.drawLine(g.point(l, 300), g.point(l, 455));

        // The last house ends at the first cusp. Cusps at 350 and 20 give next = 380 and a number
        // at 365, which is 5 degrees; without the added turn it would land at 185, on the opposite
        // side.
        double next = cusps.houses[(i + 1) % n]->longitude;
        if (next < l)
            next += 360;
        CanvasExtension::drawText(canvas, NumExtension::toHouseString(cusp.house), g.point((l + next) / 2, 445),
                                  houseNumberColor, number);
    }

    TextOptions glyph;
    glyph.fontFamily = Fonts::glyphFamily();
    auto axis = [&](const AstroObjectPtr& point, const QString& letter) {
        if (!point)
            return;
        const double a = point->longitude;
        canvas.setPen(axisPen);
        canvas.drawLine(g.point(a, 480), g.point(a, 300));
        canvas.drawLine(g.point(a + 180, 480), g.point(a + 180, 300));
        QPainterPath head;
        // The tip is at 490 and the barbs at 475, one degree to either side; the notch at 480
        // meets the end of the axis line.
        head.moveTo(g.point(a, 490));
        head.lineTo(g.point(a + 1, 475));
        head.lineTo(g.point(a, 480));
        head.lineTo(g.point(a - 1, 475));
        head.closeSubpath();
        canvas.fillPath(head, lineColor);
        CanvasExtension::drawText(canvas, letter, g.point(a, 510), lineColor, glyph);
    };
    axis(cusps.ASC, QStringLiteral("n"));
    axis(cusps.MC, QStringLiteral("o"));

    if (showHousePositions) {
        // Labels six of the cusps, leaving 4 to 9 without positions. The check against n guards
        // the index when the collection holds fewer houses.
        for (int house : {10, 11, 12, 1, 2, 3}) {
            if (house > n)
                continue;
            const double l = cusps.houses[house - 1]->longitude;
            const QPointF at = g.point(l, 390);
            CanvasExtension::drawPosition(canvas, NumExtension::toZodiacAngle(l), positionColor, labelShadow(),
                                          at.x(), at.y());
        }
    }
    canvas.restore();
}

} // namespace orvelle
