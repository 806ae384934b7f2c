/*
 * Builds the layer stack of a radix wheel at construction and paints it through the base class's
 * recording cache. The chart's start point gives one longitude, which every layer receives when it
 * is made and again when it is painted. A full and a faded stack can be built; both append to the
 * same list, whose order decides what covers what. The settings are sampled while building,
 * whereas the two background flags are read at each paint.
 */
#include "wheel/astrogram_radix_painter.h"

#include "core/app.h"
#include "core/color_extension.h"
#include "core/settings/settings.h"
#include "wheel/ground_disc.h"
#include "wheel/layers/aspects_layer.h"
#include "wheel/layers/cusps_layer.h"
#include "wheel/layers/planets_layer.h"
#include "wheel/layers/ring_layers.h"

#include <QPainter>

namespace orvelle {

AstrogramRadixPainter::AstrogramRadixPainter(CalculationResult result, RepaintNotifierPtr repaint,
                                             AstrogramPainterSettingsPtr settings, std::optional<ThemeData> theme)
    : AstrogramRadixPainter(WithoutLayers{}, std::move(result), std::move(repaint), std::move(settings),
                            std::move(theme))
{
    // Runs after the delegated constructor, since the layers need the result, theme, start point
    // and settings it stores.
    buildNatalLayers();
}

// Leaves the stack empty for painters that append layers of their own. The base has already
// replaced a missing theme with the current one and null settings with a fresh object, so the
// builders may dereference the settings without a check.
AstrogramRadixPainter::AstrogramRadixPainter(WithoutLayers, CalculationResult result, RepaintNotifierPtr repaint,
                                             AstrogramPainterSettingsPtr settings, std::optional<ThemeData> theme)
    : AstrogramPainter(std::move(repaint), std::move(settings), std::move(theme)),
      chartStartPoint(App::settings().chartStartPoint),
      m_result(std::move(result))
{
    outlineColor = themeData.colorScheme.outline;
    textColor = themeData.textColor.value_or(Qt::black);
}

// Appends the natal wheel as a pale backdrop, without element colours, aspects or fixed stars. It
// also replaces the painter's outline and text colours with the faded one, so code that reads them
// afterwards gets that. The given layer goes above the axes but below the planets; null adds
// nothing.
void AstrogramRadixPainter::buildFadedNatalLayers(const LayerPtr& overAxes)
{
    QColor faded = themeData.colorScheme.outline;
    // Alpha runs to 255, so 51 is one fifth opacity.
    faded.setAlpha(51);
    outlineColor = faded;
    textColor = faded;
    const Settings& s = App::settings();
    const double asc = ascPosition();

    ZodiacsLayer::Options zodiacs;
    zodiacs.showElementColors = false;
    layers.append(std::make_shared<ZodiacsLayer>(faded, m_result, themeData, asc, zodiacs));
    layers.append(std::make_shared<UnitsLayer>(faded, m_result, themeData, asc));
    if (s.showHouses) {
        CuspsLayer::Options cusps;
        cusps.color = faded;
        cusps.foregroundColor = faded;
        cusps.positionTextColor = faded;
        cusps.showMundaneErrors = false;
        layers.append(std::make_shared<CuspsLayer>(m_result, false, s.showRuledHouses, themeData, asc, cusps));
    }
    AxesLayer::Options axes;
    axes.color = faded;
    axes.foregroundColor = faded;
    axes.positionTextColor = faded;
    layers.append(std::make_shared<AxesLayer>(m_result, false, themeData, asc, axes));
    if (overAxes)
        layers.append(overAxes);
    PlanetsLayer::Options planets;
    // The backdrop's planets take no selection, yet they still share the settings object and its
    // allowed planets.
    planets.canSelect = false;
    planets.settings = this->settings;
    layers.append(std::make_shared<PlanetsLayer>(m_result, s.showPlanetPositions, themeData,
                                                 this->settings->allowedPlanets, asc, planets));
}

// Appends the full natal stack, from the element colours at the bottom to the planets on top.
// Optional layers are left out altogether when their setting is off, so the index of a given layer
// varies with the settings.
void AstrogramRadixPainter::buildNatalLayers()
{
    const Settings& s = App::settings();
    const double asc = ascPosition();
    const ThemeData& theme_ = themeData;
    const AstrogramPainterSettings& selection = *this->settings;

    if (s.showElementColors)
        layers.append(std::make_shared<ElementColorsLayer>(m_result, theme_, asc));
    ZodiacsLayer::Options zodiacs;
    zodiacs.showPolarities = s.showPolarities;
    zodiacs.showLords = s.showZodiacLords;
    layers.append(std::make_shared<ZodiacsLayer>(std::nullopt, m_result, theme_, asc, zodiacs));
    layers.append(std::make_shared<UnitsLayer>(ColorExtension::darken(theme_.colorScheme.outlineVariant, 50),
                                               m_result, theme_, asc));
    if (s.showHouses)
        layers.append(
            std::make_shared<CuspsLayer>(m_result, s.showHousePositions, s.showRuledHouses, theme_, asc));
    layers.append(std::make_shared<AxesLayer>(m_result, s.showHousePositions, theme_, asc));
    // Highlighted, selected and allowed planets are passed as they stand at this moment; the
    // planets layer below is also given the settings object itself.
    layers.append(std::make_shared<AspectsLayer>(selection.highlightedPlanets, m_result, selection.selectedPlanet,
                                                 theme_, asc, selection.allowedPlanets));
    if (s.showFixedStars)
        layers.append(std::make_shared<FixedStarsLayer>(m_result, theme_, asc));
    PlanetsLayer::Options planets;
    planets.highlightedPlanets = selection.highlightedPlanets;
    planets.selectedPlanet = selection.selectedPlanet;
    planets.settings = this->settings;
    layers.append(std::make_shared<PlanetsLayer>(m_result, s.showPlanetPositions, theme_, selection.allowedPlanets,
                                                 asc, planets));
}

// The longitude the wheel starts from. A missing ASC or MC falls back to 0; any other start point
// is a sign, 30 degrees each, so index 3 gives 90.
double AstrogramRadixPainter::ascPositionOf(ChartStartPoint startPoint, const CalculationResult& result)
{
    switch (startPoint) {
    case ChartStartPoint::ASC: return result.ASC ? result.ASC->longitude : 0;
    case ChartStartPoint::MC: return result.MC ? result.MC->longitude : 0;
    default: return 30.0 * startPoint.zodiac()->index();
    }
}

double AstrogramRadixPainter::ascPosition() const
{
    return ascPositionOf(chartStartPoint, m_result);
}

void AstrogramRadixPainter::paint(QPainter& canvas, const QSizeF&)
{
    const double asc = ascPosition();
    const ColorScheme& scheme = themeData.colorScheme;
    auto background = [this, &scheme](QPainter& c) {
        // With neither fill nor line there is nothing to draw.
        if (!drawBackground && !drawInnerCircle)
            return;
        GroundDisc::Shape ground;
        // The middle of the default 800 by 800 drawing space.
        ground.centre = QPointF(400, 400);
        ground.fill = scheme.tertiaryContainer;
        ground.line = scheme.outlineVariant;
        ground.filled = drawBackground;
        ground.lined = drawInnerCircle;
        // The block is present only while a recording is being made on a clear image; on a direct
        // paint it is none.
        GroundDisc::paint(c, ground, groundBlock(c, ground.centre, ground.radius));
    };
    // The key packs both flags: 1 for the fill, 2 for the line, 3 for both. The background is
    // recorded with the first layers, so flipping a flag changes the key and drops the old
    // pictures, which would otherwise keep showing the former disc.
    paintLayersWithCache(
        canvas, [this, asc](QPainter& c, Layer& layer, int) { layer.paintWithOpacity(c, width(), height(), asc); },
        background, (drawBackground ? 1 : 0) | (drawInnerCircle ? 2 : 0));
}

} // namespace orvelle
