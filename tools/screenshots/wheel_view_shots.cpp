// The wheel with an angle measured from the Sun and the tooltip of Jupiter under the pointer.
#include "shots.h"

#include "astrogram_fixture.h"

#include <QTest>

using namespace orvelle;
using namespace orvelle::test;

namespace {

using WheelView = WheelViewFixture;

TEST_F(WheelView, AMeasurementAndATooltip)
{
    controller.toggleAngleMeasurement();
    QTest::mouseClick(view, Qt::LeftButton, {}, planetOnScreen(Planet::SUN));
    QTest::mouseMove(view, planetOnScreen(Planet::JUPITER));
    EXPECT_TRUE(shots::save(&window, QStringLiteral("wheel_measurement")));
}

} // namespace
