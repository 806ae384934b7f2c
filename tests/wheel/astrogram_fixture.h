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

#include <QImageReader>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace orvelle::test {

// The 6000-pixel images are larger than the reader allows by default.
inline const bool unlimitedImages = [] {
    QImageReader::setAllocationLimit(0);
    return true;
}();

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

// The natal chart's radix wheel in a shown 1000 x 800 window, fitted to it.
class WheelViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietSettings();
        window.resize(1000, 800);
        view = new Astrogram(&controller, &window, imageTarget);
        view->resize(1000, 800);
        controller.setResult(natalChart());
        controller.setType(AstrogramType::radix);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        controller.fitScreenImmediately();
    }

    QPoint toView(const QPointF& wheelPoint) const { return view->wheelTransform().map(wheelPoint).toPoint(); }
    QPoint planetOnScreen(Planet planet) const { return toView(planetBoxCenter(*view->painter(), planet)); }

    QWidget window;
    AstrogramController controller;
    // Where the view's "Save as image" goes, set before SetUp; none: the save dialog.
    std::shared_ptr<ImageSaveTarget> imageTarget;
    Astrogram* view = nullptr;
};

} // namespace orvelle::test
