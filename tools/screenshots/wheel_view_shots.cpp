// The wheel with an angle measured from the Sun and the tooltip of Jupiter under the pointer.
#include "shots.h"

#include "astrogram_fixture.h"

#include <QTest>

using namespace orvelle;
using namespace orvelle::test;

namespace {

TEST(WheelView, AMeasurementAndATooltip)
{
    quietSettings();
    QWidget window;
    window.resize(1000, 800);
    AstrogramController controller;
    auto* view = new Astrogram(&controller, &window);
    view->resize(1000, 800);
    controller.setResult(natalChart());
    controller.setType(AstrogramType::radix);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    controller.fitScreenImmediately();
    const auto onScreen = [&](Planet planet) {
        return view->wheelTransform().map(planetBoxCenter(*view->painter(), planet)).toPoint();
    };
    controller.toggleAngleMeasurement();
    QTest::mouseClick(view, Qt::LeftButton, {}, onScreen(Planet::SUN));
    QTest::mouseMove(view, onScreen(Planet::JUPITER));
    EXPECT_TRUE(shots::save(&window, QStringLiteral("wheel_measurement")));
}

} // namespace
