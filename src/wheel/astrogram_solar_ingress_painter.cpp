#include "wheel/astrogram_solar_ingress_painter.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "wheel/layers/cusps_layer.h"
#include "wheel/layers/planets_layer.h"
#include "wheel/layers/ring_layers.h"
#include "wheel/layers/solar_ingress_layer.h"

namespace orvelle {

AstrogramSolarIngressPainter::AstrogramSolarIngressPainter(CalculationResult result, RepaintNotifierPtr repaint,
                                                           AstrogramPainterSettingsPtr settings,
                                                           SolarIngressResult solarIngress,
                                                           std::optional<ThemeData> theme)
    : AstrogramRadixPainter(WithoutLayers{}, std::move(result), std::move(repaint), std::move(settings),
                            std::move(theme)),
      m_solarIngress(std::move(solarIngress))
{
    outlineColor = fadedOutline(themeData);
    textColor = outlineColor;
    const Settings& s = App::settings();
    const double asc = ascPosition();
    const QColor faded = outlineColor;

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
    layers.append(std::make_shared<SolarIngressLayer>(m_solarIngress.items, m_result, themeData, asc));
    PlanetsLayer::Options planets;
    planets.canSelect = false;
    planets.settings = this->settings;
    layers.append(std::make_shared<PlanetsLayer>(m_result, s.showPlanetPositions, themeData,
                                                 this->settings->allowedPlanets, asc, planets));
}

} // namespace orvelle
