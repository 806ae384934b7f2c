/*
 * Checks the wheel's view in a real window, with simulated mouse and key events: painter upkeep,
 * frames, highlighting, tooltips, zooming, measuring and saving as an image. Events go to the
 * view, which changes the controller, and the tests then read either of the two. Wheel points are
 * turned into screen points through the view's current transform, so they must be computed again
 * after it changes. Animations are off, which lets the results be read right after an event.
 * Theme, language and palette are global, and tests that switch them put them back.
 */
#include "astrogram_fixture.h"
#include "core/text/texts.h"
#include "support/theme_state.h"
#include "wheel/layers/aspects_layer.h"
#include "wheel/wheel_image_export.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Answers in place of the save dialog with a path chosen by the test, and keeps what it was asked
// so that the title and the suggested name can be checked.
class FixedPath : public ImageSaveTarget {
public:
    // An empty path stands for a dialog the user cancelled.
    explicit FixedPath(std::optional<QString> path) : path(std::move(path)) {}
    std::optional<QString> choosePath(const QString& title, const QString& suggested) override
    {
        askedTitle = title;
        suggestedName = suggested;
        return path;
    }
    // Public and read only when choosePath is called, so a test can change it after the view has
    // been made.
    std::optional<QString> path;
    QString askedTitle;
    QString suggestedName;
};

class WheelView : public WheelViewFixture {
protected:
    // The base SetUp hands imageTarget to the view, so it has to be set earlier, in the
    // constructor. imagePath has its initial value by then, because member initialisers run before
    // the constructor's body.
    WheelView() { imageTarget = imagePath; }
    // Where "Save as image" goes; none: cancelled.
    std::shared_ptr<FixedPath> imagePath = std::make_shared<FixedPath>(std::nullopt);
};

TEST_F(WheelView, InstallsItsPainterWithoutRebuildingFromItsOwnNotice)
{
    ASSERT_NE(view->painter(), nullptr);
    EXPECT_EQ(controller.painter(), view->painter());
    // Kept to tell a rebuilt painter from the one that SetUp produced.
    const AstrogramPainterPtr built = view->painter();
    QSignalSpy changed(&controller, &AstrogramController::changed);
    view->rebuild();
    // The view puts its new painter into the controller, whose notice comes back to the view.
    // Taking that notice for a foreign change would rebuild again and raise the count.
    EXPECT_EQ(changed.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_NE(view->painter(), built);
    const AstrogramPainterPtr rebuilt = view->painter();
    controller.setCanHighlight(true); // any other notice only repaints
    EXPECT_EQ(view->painter(), rebuilt);
    // A new wheel type from elsewhere is picked up with the view's own painter.
    controller.setType(AstrogramType::decades);
    EXPECT_EQ(controller.painter(), view->painter());
    EXPECT_NE(view->painter(), rebuilt);

    // Without a chart the view draws nothing and hit tests find nothing.
    AstrogramController empty;
    // Declared after its controller, so it is destroyed first and does not outlive it.
    Astrogram blank(&empty);
    blank.resize(300, 300);
    EXPECT_EQ(blank.painter(), nullptr);
    EXPECT_FALSE(blank.grab().isNull());
    // There is nothing to assert here: the click has to get through a hit test without a painter.
    QTest::mouseClick(&blank, Qt::LeftButton, {}, QPoint(150, 150));
}

// Frames reuse their memory across sizes: a smaller frame drawn into a larger one's memory (rows
// of another length) must show what a view that only ever had that size shows.
TEST_F(WheelView, AFrameAfterASizeChangeMatchesAFreshViewOfThatSize)
{
    // Draws one frame at 1000 x 800, so that the smaller frame below finds larger memory to reuse.
    view->grab();
    view->resize(613, 517);
    // A resize alone does not guarantee the same transform as in the other view, so both are
    // fitted outright before their pictures are compared.
    controller.fitScreenImmediately();
    const QImage resized = view->grab().toImage();

    QWidget otherWindow;
    otherWindow.resize(613, 517);
    AstrogramController otherController;
    // Never drawn at any other size, which makes its frame the reference. The window is its parent
    // and deletes it.
    auto* fresh = new Astrogram(&otherController, &otherWindow);
    fresh->resize(613, 517);
    otherController.setResult(natalChart());
    otherController.setType(AstrogramType::radix);
    otherWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&otherWindow));
    otherController.fitScreenImmediately();
    // Compared pixel by pixel: a row of the old frame showing through or a wrong row length would
    // make the images differ.
    EXPECT_EQ(resized, fresh->grab().toImage());

    // And back to the larger size, into the same memory.
    view->resize(1000, 800);
    controller.fitScreenImmediately();
    fresh->resize(1000, 800);
    otherController.fitScreenImmediately();
    EXPECT_EQ(view->grab().toImage(), fresh->grab().toImage());
}

TEST_F(WheelView, AThemeSwitchAtRunTimeGivesTheWheelTheNewColours)
{
    // The test needs a light start, or the switch to dark below would prove nothing.
    ASSERT_EQ(view->painter()->themeData.brightness(), Brightness::light);
    ThemeData::setCurrent(DarkTheme::of().themeData);
    // The new palette is what reaches the widgets as an event. The theme is set before it, so that
    // a view rebuilding on that event already reads the new colours.
    QApplication::setPalette(QPalette(QColor(0x30, 0x30, 0x30)));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->painter()->themeData.brightness(), Brightness::dark);
    EXPECT_EQ(controller.painter(), view->painter());
    // Back to light, both to check the other direction and because later tests share the same
    // global theme.
    ThemeData::setCurrent(LightTheme::of().themeData);
    QApplication::setPalette(QPalette(QColor(0xF4, 0xF4, 0xF4)));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->painter()->themeData.brightness(), Brightness::light);
}

TEST_F(WheelView, ClickingTheSunHighlightsItsAspectPartners)
{
    QTest::mouseClick(view, Qt::LeftButton, {}, planetOnScreen(Planet::SUN));
    // A reference to the live settings, so the checks further down see what later clicks have
    // changed.
    const AstrogramPainterSettings& s = *controller.settings();
    ASSERT_EQ(s.selectedPlanet, Planet::SUN);
    ASSERT_TRUE(s.highlightedPlanets);
    // The clicked planet belongs to its own highlight, together with its partners.
    QList<Planet> partners{Planet::SUN};
    // An aspect may join objects that are not planets; for these the cast gives null and the
    // aspect is passed over. The Sun can be either end, so both are looked at.
    for (const AspectInfoPtr& a : natalChart().aspects) {
        const auto* p1 = dynamic_cast<const PlanetInfo*>(a->object1.get());
        const auto* p2 = dynamic_cast<const PlanetInfo*>(a->object2.get());
        if (p1 && p2 && p1->planet == Planet::SUN)
            partners.append(p2->planet);
        if (p1 && p2 && p2->planet == Planet::SUN)
            partners.append(p1->planet);
    }
    // Compared as sets, since neither the order nor a repeated partner matters.
    EXPECT_EQ(QSet<Planet>(s.highlightedPlanets->begin(), s.highlightedPlanets->end()),
              QSet<Planet>(partners.begin(), partners.end()));
    // With nearly every planet highlighted, the test would not show that any is left out.
    ASSERT_LT(partners.size(), 10); // some planets are dimmed
    PlanetsLayer* planets = planetsLayer(*view->painter());
    EXPECT_EQ(planets->highlightedPlanets, s.highlightedPlanets);
    for (const LayerPtr& layer : view->painter()->layers) {
        if (auto* aspects = dynamic_cast<AspectsLayer*>(layer.get())) {
            ASSERT_TRUE(aspects->highlightedGlyphs);
            EXPECT_TRUE(aspects->highlightedGlyphs->contains(QStringLiteral("A")));
        }
    }

    // A click beside the wheel clears it.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 400));
    // Read through the same reference as before: the click has emptied both fields of the live
    // settings.
    EXPECT_FALSE(s.selectedPlanet);
    EXPECT_FALSE(s.highlightedPlanets);

    // While a frame holds the highlight, clicks change nothing.
    controller.settings()->highlightedPlanets = QList<Planet>{Planet::MOON};
    controller.setCanHighlight(false);
    // A click on a planet would normally replace the highlight and one beside the wheel would
    // clear it. Both are tried, and the Moon must stay.
    QTest::mouseClick(view, Qt::LeftButton, {}, planetOnScreen(Planet::SUN));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 400));
    EXPECT_EQ(s.highlightedPlanets, QList<Planet>{Planet::MOON});
    EXPECT_FALSE(s.selectedPlanet);
}

TEST_F(WheelView, TooltipFollowsPlanetsAndStaysInsideTheWindow)
{
    const QPoint sun = planetOnScreen(Planet::SUN);
    QTest::mouseMove(view, sun);
    ASSERT_NE(view->tooltip(), nullptr);
    EXPECT_TRUE(view->tooltip()->isVisible());
    EXPECT_EQ(view->tooltip()->planet()->planet, Planet::SUN);
    EXPECT_TRUE(view->hasClickCursor());
    PlanetTooltip* first = view->tooltip();
    QTest::mouseMove(view, sun + QPoint(2, 1)); // the same planet: the tooltip stays put
    EXPECT_EQ(view->tooltip(), first);
    // The anchor is held in window coordinates and still names the first pointer position, not the
    // one moved by (2, 1).
    EXPECT_EQ(first->anchor(), view->mapTo(&window, sun));

    // Off the planets: it hides at once (no animation).
    QTest::mouseMove(view, toView(QPointF(400, 400)));
    EXPECT_TRUE(!view->tooltip() || !view->tooltip()->isVisible());
    EXPECT_FALSE(view->hasClickCursor());

    // Move the wheel so that a planet sits at each corner near the right and bottom edges.
    const QPointF sunWheel = planetBoxCenter(*view->painter(), Planet::SUN);
    // The tooltip keeps 8 pixels from the window's edges, so in the 1000 x 800 window it must lie
    // within 8 to 991 across and 8 to 791 down.
    const QRect inside = window.rect().adjusted(8, 8, -8, -8);
    // Near the right edge, near the bottom edge, and near both at once.
    for (const QPoint& corner : {QPoint(994, 400), QPoint(500, 795), QPoint(996, 796)}) {
        SCOPED_TRACE(corner.x() * 10000 + corner.y());
        // A plain shift at scale 1 that puts the centre of the Sun's box exactly on the corner
        // point.
        controller.setTransform(QTransform::fromTranslate(corner.x() - sunWheel.x(), corner.y() - sunWheel.y()));
        // Leaves the planet first, so that the tooltip opens anew at the corner instead of staying
        // where it was for the same planet.
        QTest::mouseMove(view, toView(QPointF(400, 400)));
        QTest::mouseMove(view, corner);
        ASSERT_NE(view->tooltip(), nullptr);
        const QRect box = view->tooltip()->geometry();
        EXPECT_TRUE(inside.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        // True for the first and third point, at x 994 and 996. The check on y below holds for the
        // second and third, at 795 and 796.
        if (corner.x() > 900) {
            EXPECT_LT(box.right(), corner.x()); // opened to the left of the pointer
        }
        if (corner.y() > 700) {
            EXPECT_LT(box.bottom(), corner.y()); // and above it
        }
    }
}

TEST_F(WheelView, TooltipTextNamesHousePositionAndDignity)
{
    const PlanetInfoPtr sun = planetOf(natalChart(), Planet::SUN); // Capricorn 10°, house X at noon
    const QString text = PlanetTooltip::content(*sun);
    EXPECT_TRUE(text.startsWith(NumExtension::toHouseString(sun->house) + QStringLiteral(". house<br>")))
        << text.toStdString();
    // The tooltip's text is HTML, so the angle has to be looked for in its escaped form: a double
    // quote in it, for one, appears as an entity.
    EXPECT_TRUE(text.contains(NumExtension::toZodiacAngle(sun->longitude).toString().toHtmlEscaped()));
    EXPECT_TRUE(text.contains(QStringLiteral("Orvel")));
    const PlanetInfoPtr dignified = [] {
        for (const PlanetInfoPtr& p : natalChart().planets)
            if (p->dignity)
                return p;
        return PlanetInfoPtr();
    }();
    // The chart must hold at least one planet with a dignity, otherwise the next line would follow
    // a null pointer.
    ASSERT_TRUE(dignified);
    EXPECT_TRUE(PlanetTooltip::content(*dignified).contains(dignified->dignity->toString()));
}

TEST_F(WheelView, DoubleClickFitsThenZoomsBack)
{
    // The factor without the top bar, not the 0.93 at which the fixture's fit leaves the wheel.
    const double fit = controller.getFitScreenScaleFactor();
    const QPoint at(600, 300);
    // The wheel point under the pointer before the zoom; it has to be there afterwards as well.
    const QPointF sceneUnder = view->wheelTransform().inverted().map(QPointF(at));
    QTest::mouseDClick(view, Qt::LeftButton, {}, at);
    // The view starts fitted, so the first double click zooms in to twice the factor and the
    // second one goes back to the fit.
    EXPECT_DOUBLE_EQ(controller.currentScale, 2 * fit);
    const QPointF stays = view->wheelTransform().map(sceneUnder);
    EXPECT_NEAR(stays.x(), at.x(), 1e-6);
    EXPECT_NEAR(stays.y(), at.y(), 1e-6);

    QTest::mouseDClick(view, Qt::LeftButton, {}, at);
    // The fit under the 56-pixel top bar: (800 - 56) / 800 = 0.93, with the centre at 56 + 372 =
    // 428.
    EXPECT_DOUBLE_EQ(controller.currentScale, 0.93);
    EXPECT_NEAR(view->wheelTransform().map(QPointF(400, 400)).y(), 428, 1e-9);

    // In fixed-fit mode the wheel does not move.
    view->setFixedFit(true);
    // Read after the mode is switched on, so that only the double click is judged and not the
    // switch.
    const QTransform fixed = view->wheelTransform();
    QTest::mouseDClick(view, Qt::LeftButton, {}, at);
    EXPECT_EQ(view->wheelTransform(), fixed);
}

TEST_F(WheelView, WheelZoomsAboutThePointerAndDragPans)
{
    const QPointF pointer(300, 500);
    const QPointF scene = view->wheelTransform().inverted().map(pointer);
    const double before = controller.currentScale;
    // An angle delta of 120 is one notch of a common mouse wheel. It multiplies the scale by 1.2,
    // from 0.93 to 1.116.
    QWheelEvent zoomIn(pointer, view->mapToGlobal(pointer), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase,
                       false);
    QCoreApplication::sendEvent(view, &zoomIn);
    EXPECT_NEAR(controller.currentScale, before * 1.2, 1e-9);
    EXPECT_NEAR(view->wheelTransform().map(scene).x(), pointer.x(), 1e-6);

    const QPointF centre = view->wheelTransform().map(QPointF(400, 400));
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
    // The drag comes in two moves, (30, 10) and then (30, 30). Together they must pan the wheel by
    // the whole (60, 40), so the first move may not be lost or counted twice.
    QTest::mouseMove(view, QPoint(130, 110));
    QTest::mouseMove(view, QPoint(160, 140));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(160, 140));
    const QPointF moved = view->wheelTransform().map(QPointF(400, 400));
    EXPECT_NEAR(moved.x() - centre.x(), 60, 1e-6);
    EXPECT_NEAR(moved.y() - centre.y(), 40, 1e-6);
}

TEST_F(WheelView, MeasuringByClicksAndEscape)
{
    controller.toggleAngleMeasurement();
    for (const LayerPtr& layer : view->painter()->layers) {
        if (dynamic_cast<AspectsLayer*>(layer.get())) {
            // While measuring, the aspect lines step back so that the rays stand out.
            EXPECT_DOUBLE_EQ(layer->opacity, 0.1);
        }
    }
    // No planet is needed for the click cursor in this mode, because a click on an empty place
    // sets a point too.
    QTest::mouseMove(view, toView(QPointF(60, 60)));
    EXPECT_TRUE(view->hasClickCursor());

    QTest::mouseClick(view, Qt::LeftButton, {}, planetOnScreen(Planet::SUN));
    EXPECT_FALSE(controller.settings()->selectedPlanet); // measuring does not select
    QTest::mouseClick(view, Qt::LeftButton, {}, toView(QPointF(60, 60)));
    ASSERT_EQ(controller.angleMeasurementPoints().size(), 2);
    // The click on the planet's box is expected to snap to its longitude at radius 300. The cast
    // is to a reference, so a painter of another kind would throw here instead of giving a wrong
    // ascendant.
    const QPointF sunPoint = WheelGeometry{QPointF(400, 400), dynamic_cast<AstrogramRadixPainter&>(*view->painter()).ascPosition()}
                                 .point(planetOf(natalChart(), Planet::SUN)->longitude, 300);
    EXPECT_NEAR(controller.angleMeasurementPoints()[0].x(), sunPoint.x(), 1e-9);

    // Sent straight to the view, so the test does not depend on the window having the keyboard
    // focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_TRUE(controller.angleMeasurementPoints().isEmpty());
    EXPECT_TRUE(controller.isAngleMeasurementActive());
    // A new event, since the first one carries its own accepted flag. Qt creates events as
    // accepted, so false below means that the key was really declined.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &again);
    EXPECT_FALSE(again.isAccepted()); // nothing to clear: passed on
}

TEST_F(WheelView, TheMeasuringHintFollowsALanguageSwitch)
{
    // The hint is worded as the wheel is painted: a switch while the wheel stands (as when
    // another page shows) must not bring back the last frame in the old language.
    const QString before = App::currentLanguageCode();
    // The text tables are loaded for the current language, so each change of the code is followed
    // by Texts::init().
    App::setCurrentLanguageCode(QStringLiteral("en"));
    Texts::init();
    controller.toggleAngleMeasurement();
    // Lets pending updates from the toggle finish before the first picture is taken.
    QCoreApplication::processEvents();
    const QImage english = view->grab().toImage();
    App::setCurrentLanguageCode(QStringLiteral("hu"));
    Texts::init();
    // Sent by hand to this view alone: the test changes the language code directly, without
    // counting on anything else to tell the widgets.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(view, &change);
    const QImage hungarian = view->grab().toImage();
    // Both pictures are taken, so the global language can go back before the comparison.
    App::setCurrentLanguageCode(before);
    Texts::init();
    EXPECT_FALSE(hungarian == english) << "the hint is drawn in the new language";
}

TEST_F(WheelView, ContextMenuSavesTheWheelAsImage)
{
    QTemporaryDir dir;
    const std::shared_ptr<FixedPath>& target = imagePath;
    // Set before the menu entry is triggered, because the saver's target is asked for its path at
    // that moment.
    target->path = dir.filePath(QStringLiteral("wheel.png"));

    QTest::mousePress(view, Qt::RightButton, {}, QPoint(200, 200));
    QMenu* menu = view->contextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Save as image"));
    // Connected before the trigger, so that a save that ends quickly is not missed.
    QSignalSpy finished(view->imageSaver(), &WheelImageSaver::finished);
    menu->actions()[0]->trigger();
    // Written on the saver's worker: busy until it says how it went.
    EXPECT_TRUE(view->imageSaver()->isBusy());
    // The wait is long because the image has 36 million pixels to draw and compress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 120000));
    // The signal carries whether the save worked and, second, a text that is shown if it did not.
    EXPECT_TRUE(finished[0][0].toBool()) << finished[0][1].toString().toStdString();
    EXPECT_FALSE(view->imageSaver()->isBusy());

    EXPECT_EQ(target->askedTitle, QStringLiteral("Please select an output file:"));
    // The suggested name comes from the wheel's title.
    EXPECT_EQ(target->suggestedName, QStringLiteral("RADIX.png"));
    const QImage saved(*target->path);
    // The 800 units of the drawing at 6.5 pixels each make 5200, and a margin of 400 on both sides
    // brings that to 6000.
    EXPECT_EQ(saved.size(), QSize(6000, 6000));
    // Drawing point p lands at 400 + 6.5 p. Grid points inside the disc, between the hub and
    // the planets, are partly empty without the background disc; the disc would cover them all.
    int transparentInside = 0;
    // 29 steps each way, 841 points in all, from 300 to 496. In the image they run from 2350 to
    // 3624, around its middle at 3000.
    for (int y = 300; y < 500; y += 7)
        for (int x = 300; x < 500; x += 7)
            transparentInside += qAlpha(saved.pixel(int(400 + 6.5 * x), int(400 + 6.5 * y))) == 0;
    EXPECT_GT(transparentInside, 0);
    // The image is meant to have no background while the view keeps its own, so the flag must not
    // stay off on the view's painter.
    EXPECT_TRUE(view->painter()->drawBackground); // back on after the render

    target->path.reset(); // cancelled: nothing written
    // The first save left this file; it is removed so that finding it afterwards could only mean
    // that the cancelled save wrote one.
    QFile::remove(dir.filePath(QStringLiteral("wheel.png")));
    EXPECT_FALSE(view->saveAsImage());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("wheel.png"))));
}

} // namespace
