/*
 * Draws each shown direction as an aspect glyph with a planet glyph beyond it, joined by a leader
 * to its true place. The constructor filters, sorts and spreads the directions once; paint() uses
 * the stored places but reads colours and the node type from the settings each time. A change in
 * which planets are shown therefore needs a new layer, while a change of colour needs only a
 * repaint.
 */
#include "wheel/layers/glahn_directions_layer.h"

#include "core/app.h"
#include "wheel/label_spreading.h"
#include "core/settings/settings.h"
#include "wheel/fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace orvelle {

GlahnDirectionsLayer::GlahnDirectionsLayer(QList<GlahnDirection> directions, CalculationResult result,
                                           std::optional<ThemeData> theme, double ascPosition)
    : Layer(std::move(result), std::move(theme), ascPosition), directions(std::move(directions))
{
    lineColor = themeData.colorScheme.outline;
    const Settings& settings = App::settings();
    for (const GlahnDirection& direction : this->directions)
        if (settings.isPlanetShown(direction.glyph))
            items.append(LayerPositionedItem<GlahnDirection>(direction, direction.position));
    // Puts neighbours on the wheel next to each other in the list before they are spread;
    // directions at equal positions keep the order they were given in.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.position < b.position; });
    Utils::preventOverlappingWithPositionedItem(items);
}

void GlahnDirectionsLayer::setTheme(const ThemeData& theme)
{
    Layer::setTheme(theme);
    lineColor = theme.colorScheme.outline;
}

void GlahnDirectionsLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                                 double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const Settings& settings = App::settings();
    const bool trueNode = settings.moonNodeType == MoonNodeType::TRUE;
    // Hundreds of one-letter glyphs in two colours per planet: one font and its metrics.
    const QFont font = CanvasExtension::textFont(Fonts::glyphFamily(), 10, 400);
    const QFontMetricsF metrics(font);
    const double ascent = metrics.ascent(), lineHeight = metrics.height();
    // Shifts from the centre to the left end of the baseline: with an ascent of 8 and a line
    // height of 10 the baseline lies 3 below the point. It only measures with the font, so the
    // canvas must have the same font set before the first call.
    auto drawCentred = [&](const QString& letter, const QPointF& at, const QColor& color) {
        canvas.setPen(color);
        CanvasExtension::drawTextLine(canvas, at + QPointF(-CanvasExtension::textWidth(font, letter) / 2,
                                                           ascent - lineHeight / 2),
                                      letter);
    };

    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    QPainterPath leaders;
    for (const auto& item : items) {
        // Slants from the spread place at 370 to the true position at 345, then runs straight in
        // along the radius.
        leaders.moveTo(g.point(item.plotPosition, 370));
        leaders.lineTo(g.point(item.position, 345));
        leaders.lineTo(g.point(item.position, 300));
    }
    canvas.strokePath(leaders, QPen(lineColor, 0.5));
    canvas.setFont(font);
    for (const auto& item : items) {
        const GlahnDirection& direction = item.item;
        drawCentred(direction.aspect.value(), g.point(item.plotPosition, 375),
                    settings.colors.aspects.value(direction.aspect));
        // A glyph that matches no planet is drawn as it stands, in grey; grey also serves a planet
        // without a colour in the settings.
        QString letter = direction.glyph;
        QColor color = QColor::fromRgba(0xFF909090);
        for (Planet planet : Planet::values()) {
            if (planet.value() != direction.glyph)
                continue;
            color = settings.colors.planets.value(planet, color);
            letter = planet.glyph(trueNode);
            break;
        }
        drawCentred(letter, g.point(item.plotPosition, 390), color);
    }
    canvas.restore();
}

} // namespace orvelle
