/*
 * Stacks the layers of a single-wheel chart over the natal result, with the transit planets and
 * two sets of fixed stars added to it. The base constructor stores both charts and the colours
 * without building layers; the body here then appends its own list in drawing order, all turned by
 * the natal chart's rotation. Painting is inherited, and the innerOuter mode sends it down the
 * single-wheel branch.
 */
#include "wheel/astrogram_royal_transit_painter.h"

#include "core/app.h"
#include "core/color_extension.h"
#include "core/settings/settings.h"
#include "wheel/layers/aspects_layer.h"
#include "wheel/layers/outer_planets_layer.h"
#include "wheel/layers/planets_layer.h"
#include "wheel/layers/ring_layers.h"

namespace orvelle {

namespace {

// Both names stay empty, since only the separated mode draws them.
AstrogramSynastryPainter::Options innerOuter(RepaintNotifierPtr repaint, AstrogramPainterSettingsPtr settings,
                                             std::optional<ThemeData> theme)
{
    AstrogramSynastryPainter::Options options;
    options.mode = SynastryPaintMode::innerOuter;
    options.repaint = std::move(repaint);
    options.settings = std::move(settings);
    options.theme = std::move(theme);
    return options;
}

} // namespace

// The by-value parameters have been moved into the base before the body runs, so the body must
// read m_result, themeData and this->settings instead. Calls to width() and height() made here
// give this class's 900; made in the base constructor they would give the base's 1024.
AstrogramRoyalTransitPainter::AstrogramRoyalTransitPainter(CalculationResult result, CalculationResult outerResult,
                                                           QList<FixedStarObjectPtr> transitFixedStars,
                                                           QList<PlanetInfoPtr> transitPlanets,
                                                           RepaintNotifierPtr repaint,
                                                           AstrogramPainterSettingsPtr settings,
                                                           std::optional<ThemeData> theme)
    : AstrogramSynastryPainter(WithoutLayers{}, std::move(result), std::move(outerResult), std::move(transitPlanets),
                               innerOuter(std::move(repaint), std::move(settings), std::move(theme))),
      m_transitFixedStars(std::move(transitFixedStars))
{
    const Settings& s = App::settings();
    const ThemeData& theme_ = themeData;
    const std::optional<QList<Planet>>& allowed = this->settings->allowedPlanets;
    const double asc = ascPosition();

    if (s.showElementColors)
        layers.append(std::make_shared<ElementColorsLayer>(m_result, theme_, asc));
    ZodiacsLayer::Options zodiacs;
    zodiacs.fontSize = 20;
    zodiacs.offset = 22.5;
    zodiacs.lordsOffset = 22;
    zodiacs.showPolarities = false;
    zodiacs.showElementColors = s.showElementColors;
    zodiacs.showLords = s.showZodiacLords;
    layers.append(std::make_shared<ZodiacsLayer>(textColor, m_result, theme_, asc, zodiacs));
    UnitsLayer::Options units;
    units.type = UnitType::DOUBLE;
    units.thickness = 90;
    layers.append(std::make_shared<UnitsLayer>(ColorExtension::darken(theme_.colorScheme.outlineVariant, 50),
                                               m_result, theme_, asc, units));
    layers.append(std::make_shared<OuterPlanetsLayer>(m_outerPlanets, m_result, s.showPlanetPositions, theme_,
                                                      height(), asc, width(), allowed));

    // Both star layers take m_result and the natal rotation, so they share one zodiac. The planets
    // and the star list given in these options are what make this one the transit set.
    FixedStarsLayer::Options transitStars;
    transitStars.planets = m_outerPlanets;
    transitStars.visiblePlanets = allowed;
    transitStars.fixedStars = m_transitFixedStars;
    transitStars.color = QColor::fromRgba(transitStarColor);
    transitStars.position = ChartPosition::OUTSIDE;
    transitStars.offset = 35;
    transitStars.distance = 105;
    layers.append(std::make_shared<FixedStarsLayer>(m_result, theme_, asc, transitStars));

    FixedStarsLayer::Options natalStars;
    natalStars.visiblePlanets = allowed;
    natalStars.position = ChartPosition::INSIDE;
    natalStars.offset = 50;
    natalStars.distance = 60;
    layers.append(std::make_shared<FixedStarsLayer>(m_result, theme_, asc, natalStars));

    // Appended last, so the natal planets' shapes are painted over those of the layers before it.
    PlanetsLayer::Options planets;
    planets.canSelect = false;
    planets.width = width();
    planets.height = height();
    planets.settings = this->settings;
    layers.append(std::make_shared<PlanetsLayer>(m_result, s.showPlanetPositions, theme_, allowed, asc, planets));
}

} // namespace orvelle
