/*
 * Checks the controller that holds a wheel's charts, type, settings, painter and transform,
 * without a view around it. Setting a result and then a type builds the painter; a viewport size
 * is needed before a fit can do anything. The tests follow two strands: when the transform moves,
 * animates or stays, and when a painter is kept or built anew. Signal counts matter as much as
 * values, since zooming must announce only the transform.
 */
#include "astrogram_fixture.h"
#include "wheel_fixtures.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// One test adds a chart to the global HoroscopeManager. TearDown clears it, since a chart left
// open would give currentResult() a value where a test expects nothing open.
class Controller : public ::testing::Test {
protected:
    void SetUp() override { quietSettings(); }
    void TearDown() override { HoroscopeManager::reset(); }
};

TEST_F(Controller, StartsAsTheNatalWheelWithoutPainter)
{
    AstrogramController c;
    EXPECT_EQ(c.title(), QStringLiteral("RADIX"));
    EXPECT_DOUBLE_EQ(c.currentScale, 1.0);
    EXPECT_DOUBLE_EQ(c.imageWidth, 800);
    EXPECT_DOUBLE_EQ(c.imageHeight, 800);
    EXPECT_EQ(c.type(), AstrogramType::radix);
    EXPECT_EQ(c.synastryPaintMode(), SynastryPaintMode::innerOuter);
    EXPECT_TRUE(c.canHighlight());
    EXPECT_FALSE(c.isAngleMeasurementActive());
    EXPECT_TRUE(c.angleMeasurementPoints().isEmpty());

    // Clearing the title brings back the one that belongs to the wheel type.
    c.setTitle(QStringLiteral("Anna"));
    c.setTitle(std::nullopt);
    EXPECT_EQ(c.title(), QStringLiteral("RADIX"));

    // Without a chart nothing is built, nothing is found and fitting keeps working.
    QSignalSpy changed(&c, &AstrogramController::changed);
    // The new type is announced once even though there is no chart to build a painter from.
    c.setType(AstrogramType::decades);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(c.painter(), nullptr);
    EXPECT_EQ(c.layerElementFromPoint(QPointF(400, 100)), nullptr);
    c.fitScreen();
    EXPECT_DOUBLE_EQ(c.currentScale, 1.0); // no viewport yet: nothing to fit into
}

TEST_F(Controller, ScaleIsClampedAndKeepsTheViewportCentre)
{
    AstrogramController c;
    c.viewportSize = QSizeF(1000, 800);
    struct Case {
        double asked;
        double applied;
    };
    // A zoom tells only the transform: nothing that rebuilds on a change of the state does it.
    QSignalSpy changed(&c, &AstrogramController::changed);
    QSignalSpy moved(&c, &AstrogramController::transformChanged);
    // 20 and 0.01 lie outside the limits and are cut to 10 and 0.05; 2 is applied as asked. The
    // three results differ from one another, so each zoom moves the wheel and counts once in the
    // spy below.
    for (const Case& k : {Case{20, 10}, Case{0.01, 0.05}, Case{2, 2}}) {
        SCOPED_TRACE(k.asked);
        // Taken before the zoom: the wheel point now under the middle of the 1000 x 800 viewport,
        // which must still be there afterwards.
        const QPointF sceneAtCentre = c.transform().inverted().map(QPointF(500, 400));
        c.scale(false, k.asked);
        EXPECT_DOUBLE_EQ(c.currentScale, k.applied);
        EXPECT_DOUBLE_EQ(c.transform().m11(), k.applied);
        const QPointF stays = c.transform().map(sceneAtCentre);
        EXPECT_NEAR(stays.x(), 500, 1e-9);
        EXPECT_NEAR(stays.y(), 400, 1e-9);
    }
    // The fourth move, after the three zooms. The refit that follows computes the same transform
    // and must stay silent.
    c.fitScreenImmediately();
    c.refit();
    EXPECT_EQ(moved.count(), 4) << "a refit to where the wheel already stands moves nothing";
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(Controller, FitPlacesTheWheelUnderTheTopBar)
{
    AstrogramController c;
    c.setResult(natalChart());
    c.setType(AstrogramType::radix);
    ASSERT_NE(c.painter(), nullptr);
    c.viewportSize = QSizeF(1000, 800);

    // SetUp has turned animations off; this turns them on again through a changed copy installed
    // as a whole.
    Settings animated = App::settings();
    animated.animationsEnabled = true;
    App::setSettings(animated);

    c.fitScreen(); // the first fit is applied at once although animation was asked
    EXPECT_FALSE(c.isZooming());
    EXPECT_TRUE(c.hasTransform());
    // The top bar takes 56 of the 800 pixels of height. The 744 left give 744 / 800 = 0.93, and
    // the middle of that room is 56 + 744 / 2 = 428, the y checked below.
    EXPECT_DOUBLE_EQ(c.currentScale, 0.93);
    const QPointF centre = c.transform().map(QPointF(400, 400));
    EXPECT_NEAR(centre.x(), 500, 1e-9);
    EXPECT_NEAR(centre.y(), 428, 1e-9);
    // This factor leaves the top bar out: 800 / 800 = 1, not the 0.93 that the fit applied.
    EXPECT_DOUBLE_EQ(c.getFitScreenScaleFactor(), 1.0);

    // Later zooms animate over 250 ms and end on the target.
    c.scale(true, 2, {.centering = true});
    EXPECT_TRUE(c.isZooming());
    // currentScale holds the target as soon as the zoom starts, while the transform is still on
    // its way. The matrix is therefore checked only after isZooming() has turned false.
    EXPECT_DOUBLE_EQ(c.currentScale, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !c.isZooming(); }, 2000));
    EXPECT_DOUBLE_EQ(c.transform().m11(), 2);
    EXPECT_NEAR(c.transform().map(QPointF(400, 400)).x(), 500, 1e-9);

    // With animations off the animated fit lands in one step.
    quietSettings();
    c.fitScreen();
    EXPECT_FALSE(c.isZooming());
    EXPECT_DOUBLE_EQ(c.transform().m11(), 0.93);
}

TEST_F(Controller, FitKeepsStarNamesThatReachPastTheDrawingInsideTheViewport)
{
    struct Case {
        const char* what;
        double star; // beside a planet there; the ascendant at 0 lies at the left end
        QSizeF viewport;
    };
    const Case cases[] = {
        {"a name at the left end, a narrow window", 0.4, QSizeF(600, 900)},
        {"a name at the top, under the tab bar", 270.4, QSizeF(1400, 700)},
        {"a name at the bottom", 90.4, QSizeF(1400, 700)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AstrogramController controller;
        // The Sun is put 0.4° before the star, so the name has a planet beside it. With the
        // ascendant at 0, longitudes 0, 270 and 90 lie at the left, top and bottom of the wheel.
        controller.setResult(test::chart({{Planet::SUN, c.star - 0.4}, {Planet::MOON, 200}}, 0, 270, {},
                                         {test::star(QStringLiteral("Zubenelgenubi"), c.star)}));
        controller.setType(AstrogramType::radix);
        ASSERT_NE(controller.painter(), nullptr);
        // These bounds are in wheel coordinates and are known before there is a viewport; the fit
        // has to map them into it.
        const QRectF content = controller.painter()->contentBounds();
        EXPECT_FALSE(QRectF(0, 0, 800, 800).contains(content)); // the name reaches past the space
        controller.viewportSize = c.viewport;
        const QMarginsF insets(0, 56, 0, 0);
        controller.fitScreenImmediately(insets);
        const QRectF shown = controller.transform().mapRect(content);
        // For the 600 x 900 window this is the area from y = 56 down, 600 wide and 844 high.
        const QRectF room = QRectF(QPointF(0, 0), c.viewport).marginsRemoved(insets);
        // Widened by a millionth on each side, because a name fitted exactly to the edge may miss
        // it by a rounding error.
        EXPECT_TRUE(room.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(shown))
            << shown.left() << "," << shown.top() << " " << shown.width() << "x" << shown.height();
        // The name sticks out on one side only, yet the wheel stays centred across the window: the
        // fit makes room by shrinking, not by shifting sideways.
        EXPECT_NEAR(controller.transform().map(QPointF(400, 400)).x(), c.viewport.width() / 2, 1e-9);
    }
}

// The view fits the wheel when its size changes; opening another chart changes only the drawing.
// A chart whose star names reach further is fitted again, by either road a painter comes, while
// the wheel still follows its fit; a wheel the user zoomed stays as it is.
TEST_F(Controller, ANewDrawingWhoseNamesReachFurtherIsFittedAgain)
{
    const QSizeF viewport(1400, 700);
    const QMarginsF insets(0, 56, 0, 0);
    const QRectF room = QRectF(QPointF(0, 0), viewport).marginsRemoved(insets);
    // No star here, so the first fit has no star name to make room for. The second chart's star at
    // 90.4 lies at the bottom, where its name needs more.
    const CalculationResult plain = test::chart({{Planet::SUN, 10}, {Planet::MOON, 200}}, 0, 270);
    const CalculationResult starred = test::chart({{Planet::SUN, 90}, {Planet::MOON, 200}}, 0, 270, {},
                                                  {test::star(QStringLiteral("Zubenelgenubi"), 90.4)});
    struct Road {
        const char* what;
        std::function<void(AstrogramController&)> build;
    };
    // A painter arrives either built by the controller itself when the type is set, or handed in
    // through setPainter. Both ways have to lead to the same refit.
    const Road roads[] = {
        {"the wheel type set", [](AstrogramController& c) { c.setType(AstrogramType::radix); }},
        {"the view's painter", [](AstrogramController& c) { c.setPainter(c.buildPainter(AstrogramType::radix, c.result())); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        AstrogramController c;
        c.setResult(plain);
        road.build(c);
        c.viewportSize = viewport;
        c.fitScreenImmediately(insets);
        c.setResult(starred);
        // No fit is asked for here: building the painter must itself notice the wider bounds and
        // fit again with the insets used before.
        road.build(c);
        const QRectF shown = c.transform().mapRect(c.painter()->contentBounds());
        EXPECT_TRUE(room.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(shown))
            << shown.top() << " .. " << shown.bottom() << " in " << room.top() << " .. " << room.bottom();
        EXPECT_TRUE(c.followsFit());

        // A zoom asked for directly ends the following of the fit, so the change of chart below
        // must leave the transform exactly as it is.
        c.scale(false, 1.5);
        const QTransform zoomed = c.transform();
        c.setResult(plain);
        road.build(c);
        EXPECT_EQ(c.transform(), zoomed);
    }
}

TEST_F(Controller, MeasurementPointsComeInPairsAndAreClearedByNewCharts)
{
    AstrogramController c;
    c.addAngleMeasurementPoint(QPointF(1, 1), false);
    EXPECT_TRUE(c.angleMeasurementPoints().isEmpty()); // ignored while the mode is off

    // The mode starts off, so this one toggle turns it on.
    c.toggleAngleMeasurement();
    c.addAngleMeasurementPoint(QPointF(1, 1), false);
    c.addAngleMeasurementPoint(QPointF(2, 2), false);
    // The last argument sends the point to the outer list, which is counted apart: the inner pair
    // stays at two.
    c.addAngleMeasurementPoint(QPointF(9, 9), true);
    EXPECT_EQ(c.angleMeasurementPoints().size(), 2);
    // The inner pair is complete, so a further point drops both and starts a new pair. The outer
    // list is left alone.
    c.addAngleMeasurementPoint(QPointF(3, 3), false);
    EXPECT_EQ(c.angleMeasurementPoints(), QList<QPointF>{QPointF(3, 3)});
    EXPECT_EQ(c.outerAngleMeasurementPoints(), QList<QPointF>{QPointF(9, 9)});

    c.setResult(natalChart());
    EXPECT_TRUE(c.angleMeasurementPoints().isEmpty());
    EXPECT_TRUE(c.outerAngleMeasurementPoints().isEmpty());
    EXPECT_TRUE(c.isAngleMeasurementActive()); // the mode stays
    c.addAngleMeasurementPoint(QPointF(3, 3), false);
    // Setting the type clears the points too, even when it is the type already shown.
    c.setType(AstrogramType::radix);
    EXPECT_TRUE(c.angleMeasurementPoints().isEmpty());
}

TEST_F(Controller, AResetToWhatTheWheelShowsKeepsItsPainterAndAnyChangeBuildsAnew)
{
    // keeps tells whether a reset after the change may go on with the painter built before it.
    struct Case {
        const char* change;
        std::function<void(AstrogramController&)> apply;
        bool keeps;
    };
    const Case cases[] = {
        {"nothing", [](AstrogramController&) {}, true},
        {"the title alone", [](AstrogramController& c) { c.setTitle(QStringLiteral("TRANSIT")); }, true},
        {"the planets allowed", [](AstrogramController& c) { c.settings()->allowedPlanets = QList<Planet>{Planet::SUN}; },
         false},
        {"the highlighted planets",
         [](AstrogramController& c) { c.settings()->highlightedPlanets = QList<Planet>{Planet::MOON}; }, false},
        {"the chart", [](AstrogramController& c) { c.setResult(natalChart()); }, false},
        {"the second chart's planets", [](AstrogramController& c) { c.setOuterPlanets(natalChart().planets); }, false},
        {"the theme", [](AstrogramController& c) { c.setTheme(DarkTheme::of().themeData); }, false},
    };
    // Two cases write through the settings pointer instead of calling a setter on the controller,
    // so the reset has to find the difference by itself.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change);
        AstrogramController c;
        c.setResult(natalChart());
        c.setType(AstrogramType::radix);
        const AstrogramPainterPtr before = c.painter();
        ASSERT_NE(before, nullptr);
        k.apply(c);
        // Made after the change, so that only the notice of the reset is counted. It comes once
        // whether the painter is kept or not.
        QSignalSpy changed(&c, &AstrogramController::changed);
        // No title is passed, so the TRANSIT set by the title case gives way to RADIX again.
        c.reset(AstrogramType::radix, SynastryPaintMode::innerOuter, std::nullopt);
        EXPECT_EQ(c.painter() == before, k.keeps);
        EXPECT_NE(c.painter(), nullptr);
        EXPECT_TRUE(c.painterCurrent());
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(c.title(), QStringLiteral("RADIX"));
    }
    // Another type or paint mode is another wheel.
    AstrogramController c;
    c.setResult(natalChart());
    c.setType(AstrogramType::radix);
    AstrogramPainterPtr before = c.painter();
    // The chart stays the same in both resets below: first only the type differs from the painter
    // before, then only the paint mode.
    c.reset(AstrogramType::decades, SynastryPaintMode::innerOuter, std::nullopt);
    EXPECT_NE(c.painter(), before);
    before = c.painter();
    c.reset(AstrogramType::decades, SynastryPaintMode::outerInner, std::nullopt);
    EXPECT_NE(c.painter(), before);
}

TEST_F(Controller, AGlahnPainterStaysCurrentUntilTheChartsDirectionsChange)
{
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1970, 1, 1, 12));
    const CalculationResult natal = natalChart();
    const QList<GlahnDirection> directions = calcGlahnDirections(chart->dateTime, natal.houses, natal.planets);
    // Two are needed so that dropping the first, further down, leaves a list that is shorter but
    // not empty.
    ASSERT_GE(directions.size(), 2);
    chart->extras.insert(QStringLiteral("glahnDirections"), directions);
    // The controller gets its chart from this function, so the chart need not be open in the
    // HoroscopeManager.
    AstrogramController c([chart] { return HoroscopePtr(chart); });
    c.setResult(natal);
    c.setType(AstrogramType::glahn);
    EXPECT_TRUE(c.painterCurrent()) << "built from the directions the chart holds";
    const AstrogramPainterPtr before = c.painter();
    c.reset(AstrogramType::glahn, c.synastryPaintMode(), std::nullopt);
    EXPECT_EQ(c.painter(), before);

    // Written straight into the chart, with no call on the controller. painterCurrent() must
    // therefore compare with the chart's directions as they are now, not wait for a notice.
    chart->extras.insert(QStringLiteral("glahnDirections"), directions.mid(1));
    EXPECT_FALSE(c.painterCurrent()) << "the chart's directions changed outside the wheel's state";
    c.reset(AstrogramType::glahn, c.synastryPaintMode(), std::nullopt);
    EXPECT_NE(c.painter(), before);
    EXPECT_TRUE(c.painterCurrent());
}

TEST_F(Controller, CurrentResultFollowsThePaintModeOfAPairThenTheOpenChart)
{
    AstrogramController c;
    EXPECT_FALSE(c.currentResult()); // nothing open

    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(2000, 1, 1, 12, 0));
    chart->result = natalChart();
    HoroscopeManager::add(chart);
    // The controller has no result of its own yet and falls back to the open chart.
    ASSERT_TRUE(c.currentResult());
    EXPECT_DOUBLE_EQ(c.currentResult()->ASC->longitude, natalChart().ASC->longitude);

    // Copies, because the natal chart is shared by the tests. The titles are the mark by which the
    // two results are told apart below.
    CalculationResult inner = natalChart().copyWith();
    inner.title = QStringLiteral("inner");
    CalculationResult outer = natalChart().copyWith();
    outer.title = QStringLiteral("outer");
    c.setResult(inner);
    c.setOuterResult(outer);
    EXPECT_EQ(c.currentResult()->title, QStringLiteral("inner"));
    // The mode a frame leaves behind picks nothing while the wheel draws the chart alone.
    c.setSynastryPaintMode(SynastryPaintMode::outerInner);
    EXPECT_EQ(c.currentResult()->title, QStringLiteral("inner"));
    // Only now is a pair drawn, and the outerInner mode set before starts to count: the outer
    // result comes first.
    c.setType(AstrogramType::synastry);
    EXPECT_EQ(c.currentResult()->title, QStringLiteral("outer"));
    c.setType(AstrogramType::radix);
    EXPECT_EQ(c.currentResult()->title, QStringLiteral("inner"));
}

TEST_F(Controller, HitLookupFindsThePlanetBoxes)
{
    AstrogramController c;
    c.setResult(natalChart());
    c.setType(AstrogramType::radix);
    // The box is looked up in the painter's own planets layer, so the point holds wherever the
    // layout has put the planet.
    const QPointF sun = planetBoxCenter(*c.painter(), Planet::SUN);
    const TouchableArea* area = c.layerElementFromPoint(sun);
    ASSERT_NE(area, nullptr);
    // The item is a std::any. The pointer form of any_cast gives null for another type instead of
    // throwing, so a wrong area fails the next line cleanly.
    const auto* planet = std::any_cast<PlanetInfoPtr>(&area->item);
    ASSERT_NE(planet, nullptr);
    EXPECT_EQ((*planet)->planet, Planet::SUN);
    EXPECT_EQ(c.layerElementFromPoint(QPointF(-5, -5)), nullptr);
}

} // namespace
