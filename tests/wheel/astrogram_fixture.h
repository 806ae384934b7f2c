#pragma once
// A real natal chart (Budapest, 1 January 2000, noon UT) and a wheel view set up around it,
// with animations off so that every zoom and tooltip change is immediate.
#include "calc/calc.h"
#include "core/app.h"
#include "core/settings/settings.h"
#include "wheel/astrogram.h"
#include "wheel/astrogram_controller.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/layers/planets_layer.h"

#include <gtest/gtest.h>

namespace orvelle::test {

inline Settings& quietSettings()
{
    Settings settings;
    settings.animationsEnabled = false;
    App::setSettings(settings);
    return App::settings();
}

inline const CalculationResult& natalChart()
{
    static const CalculationResult chart = [] {
        if (!App::hasSettings())
            App::setSettings(Settings());
        return Calc::radix(GeoPosition(19.05, 47.5), 80, 2451545.0, false, true);
    }();
    return chart;
}

inline PlanetsLayer* planetsLayer(const AstrogramPainter& painter)
{
    for (const LayerPtr& layer : painter.layers)
        if (auto* planets = dynamic_cast<PlanetsLayer*>(layer.get()))
            return planets;
    return nullptr;
}

// The centre of a planet's touch box in wheel coordinates.
inline QPointF planetBoxCenter(const AstrogramPainter& painter, Planet planet)
{
    for (const TouchableArea& area : planetsLayer(painter)->touchableAreas)
        if (const auto* info = std::any_cast<PlanetInfoPtr>(&area.item); info && (*info)->planet == planet)
            return area.rect.center();
    ADD_FAILURE() << "no touch box for " << planet.toString().toStdString();
    return {};
}

inline PlanetInfoPtr planetOf(const CalculationResult& chart, Planet planet)
{
    for (const PlanetInfoPtr& p : chart.planets)
        if (p->planet == planet)
            return p;
    return {};
}

} // namespace orvelle::test
