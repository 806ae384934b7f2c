// The wheel page: its zoom and fit buttons, the stepper button, the synastry switcher and the
// primary-directions ribbon that slides in beside the wheel.
#include "calc/calc.h"
#include "core/app.h"
#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "ui/views/astrogram_page.h"
#include "ui/views/synastry_switcher.h"
#include "ui/widgets/overlays/backdrop_overlay.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/wheel_image_export.h"
#include "wheel/wheel_fixtures.h"
#include "ui_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace orvelle {
namespace {

using test::drain;

// The fitted scale: the drawing space and the star names that reach past it, centred, below
// the tab bar's band.
double fitScale(const AstrogramController& controller, const QSizeF& viewport)
{
    const QRectF b = controller.painter()->contentBounds();
    const double w = 2 * std::max(400 - b.left(), b.right() - 400), h = 2 * std::max(400 - b.top(), b.bottom() - 400);
    return std::min(viewport.width() / w, (viewport.height() - 56) / h);
}

// The largest difference of two pictures of one size, compared at a coarse scale (0..255).
int coarseDifference(const QImage& a, const QImage& b)
{
    const QSize coarse(a.width() / 8, a.height() / 8);
    const QImage x = a.scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage y = b.scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int row = 0; row < coarse.height(); ++row)
        for (int column = 0; column < coarse.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

class WheelPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::defaultSettings().animationsEnabled = false;
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Anna");
        o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                                 QStringLiteral("Europe/Budapest"));
        chart = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
        chart->result = Calc::radixFromHoroscope(chart->chartFields());
        current = chart;
        controller.setResult(chart->result);
        controller.setType(AstrogramType::radix);
    }
    void TearDown() override
    {
        HoroscopeManager::reset();
    }
    std::unique_ptr<AstrogramPage> makePage(int width = 1000, int height = 800,
                                            std::shared_ptr<ImageSaveTarget> imageTarget = {})
    {
        auto page = std::make_unique<AstrogramPage>(flags, &controller, nullptr, std::move(imageTarget));
        page->resize(width, height);
        page->show();
        drain();
        return page;
    }

    // Paints the page until no wheel drawing is on its way: the wheel shows its current state.
    static bool drawnAtRest(AstrogramPage& page)
    {
        for (int i = 0; i < 5; ++i) {
            page.repaint();
            if (!page.view()->isDrawing())
                return true;
            if (!QTest::qWaitFor([&] { return !page.view()->isDrawing(); }))
                return false;
        }
        return false;
    }

    AstrogramController controller{[this] { return current; }};
    SynastryToggleButtonsPtr flags = std::make_shared<SynastryToggleButtons>(SynastryToggleButtons{false, true, false});
    RadixHoroscopePtr chart;
    HoroscopePtr current;
};

TEST_F(WheelPage, ZoomButtonsStepByAQuarterAndStopAtTheLimit)
{
    auto page = makePage();
    ASSERT_DOUBLE_EQ(controller.currentScale, 1.0);
    for (double expected : {1.25, 1.5625, 1.953125}) {
        QTest::mouseClick(page->zoomInButton(), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(controller.currentScale, expected);
        EXPECT_DOUBLE_EQ(controller.transform().m11(), expected);
    }
    controller.currentScale = 0.06;
    QTest::mouseClick(page->zoomOutButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(controller.currentScale, 0.05);
}

TEST_F(WheelPage, FixedFitHidesTheZoomButtonsAndRefitsWhenItEnds)
{
    auto page = makePage();
    QTest::mouseDClick(page->fitButton(), Qt::LeftButton);
    EXPECT_TRUE(page->fixedFit());
    EXPECT_TRUE(page->view()->fixedFit());
    EXPECT_TRUE(page->zoomInButton()->isHidden());
    EXPECT_TRUE(page->zoomOutButton()->isHidden());
    EXPECT_FALSE(page->measureButton()->isHidden());

    controller.currentScale = 3;
    QTest::mouseDClick(page->fitButton(), Qt::LeftButton);
    EXPECT_FALSE(page->fixedFit());
    EXPECT_FALSE(page->zoomInButton()->isHidden());
    const QSizeF viewport = page->view()->size();
    EXPECT_DOUBLE_EQ(controller.currentScale, fitScale(controller, viewport));

    QTest::mouseClick(page->measureButton(), Qt::LeftButton);
    EXPECT_TRUE(controller.isAngleMeasurementActive());
}

TEST_F(WheelPage, TheWheelRefitsWhenItsAreaChangesUntilTheUserZoomsOrPans)
{
    auto page = makePage(1000, 800);
    QTest::mouseClick(page->fitButton(), Qt::LeftButton);
    drain();
    auto fitted = [&] { return fitScale(controller, page->view()->size()); };
    ASSERT_DOUBLE_EQ(controller.transform().m11(), fitted());
    page->resize(700, 560);
    drain();
    EXPECT_DOUBLE_EQ(controller.transform().m11(), fitted()) << "a narrower window";
    const QPointF centre = controller.transform().map(QPointF(400, 400));
    EXPECT_NEAR(centre.x(), page->view()->width() / 2.0, 0.5) << "centred again";
    page->resize(1200, 900);
    drain();
    EXPECT_DOUBLE_EQ(controller.transform().m11(), fitted()) << "a wider one";

    // A pan is the user's: the next change of size keeps it.
    QWidget* view = page->view();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(600, 450));
    for (int x = 610; x <= 700; x += 10)
        QTest::mouseMove(view, QPoint(x, 450));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(700, 450));
    drain();
    const QTransform panned = controller.transform();
    ASSERT_NE(panned.dx(), 0);
    page->resize(800, 600);
    drain();
    EXPECT_EQ(controller.transform(), panned);

    // Fit again, then a zoom button: the same.
    QTest::mouseClick(page->fitButton(), Qt::LeftButton);
    drain();
    page->resize(900, 700);
    drain();
    EXPECT_DOUBLE_EQ(controller.transform().m11(), fitted());
    QTest::mouseClick(page->zoomInButton(), Qt::LeftButton);
    const double zoomed = controller.transform().m11();
    page->resize(1000, 800);
    drain();
    EXPECT_DOUBLE_EQ(controller.transform().m11(), zoomed);
}

TEST_F(WheelPage, TheButtonsFollowALanguageSwitch)
{
    const QString before = App::currentLanguageCode();
    App::setCurrentLanguageCode(QStringLiteral("en"));
    Texts::init();
    auto page = makePage();
    EXPECT_EQ(page->fitButton()->toolTip(), QStringLiteral("Fit"));
    EXPECT_EQ(page->stepperButton()->text(), QStringLiteral("Stepper"));
    App::setCurrentLanguageCode(QStringLiteral("hu"));
    Texts::init();
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(page.get(), &change);
    EXPECT_EQ(page->fitButton()->toolTip(), QStringLiteral("Teljes kitöltés"));
    EXPECT_EQ(page->zoomInButton()->toolTip(), QStringLiteral("Nagyítás"));
    EXPECT_EQ(page->stepperButton()->text(), QStringLiteral("Léptető"));
    App::setCurrentLanguageCode(before);
    Texts::init();
}

TEST_F(WheelPage, RibbonSlidesInOnlyBesideThePrimaryDirectionsFrameOnAWideWindow)
{
    auto page = makePage(1000, 800);
    struct Case {
        const char* what;
        int width;
        std::optional<QString> frame;
        bool shown;
    };
    const Case cases[] = {
        {"primary directions at 1000", 1000, QStringLiteral("primary-directions"), true},
        {"another frame", 1000, QStringLiteral("transits"), false},
        {"primary directions at 650", 650, QStringLiteral("primary-directions"), true},
        {"primary directions at 649", 649, QStringLiteral("primary-directions"), false},
        {"no frame", 1000, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page->resize(c.width, 800);
        page->setFrameId(c.frame);
        drain();
        EXPECT_EQ(page->showRibbon(), c.shown);
        EXPECT_EQ(page->ribbon() != nullptr, c.shown);
        EXPECT_EQ(page->view()->x(), c.shown ? 220 : 0);
        EXPECT_EQ(page->view()->width(), c.width - (c.shown ? 220 : 0));
        if (c.shown) {
            EXPECT_DOUBLE_EQ(page->ribbonProgress(), 1);
            EXPECT_EQ(page->ribbon()->x(), 0);
            const QRect shown(page->ribbon()->mapTo(page.get(), QPoint()), page->ribbon()->size());
            EXPECT_EQ(shown.top(), 56) << "below the tab bar over the page's top";
            EXPECT_EQ(shown.bottom(), page->height() - 1);
            EXPECT_EQ(page->ribbon()->chart(), chart);
        }
    }
    page->resize(1000, 800);
    page->setYear(2030);
    page->setFrameId(QStringLiteral("primary-directions"));
    drain();
    ASSERT_NE(page->ribbon(), nullptr);
    EXPECT_EQ(page->ribbon()->data().year, 2030);
}

TEST_F(WheelPage, RibbonSlidesOverItsDurationAndLeavesTheLayoutWhenOut)
{
    App::settings().animationsEnabled = true;
    auto page = makePage(1000, 800);
    page->setFrameId(QStringLiteral("primary-directions"));
    drain();
    ASSERT_TRUE(page->showRibbon());
    EXPECT_LT(page->ribbonProgress(), 1);
    EXPECT_EQ(page->view()->x(), 220); // the wheel makes room at once; the ribbon slides into it
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->ribbonProgress() == 1; }));

    page->setFrameId(std::nullopt);
    drain();
    EXPECT_TRUE(page->showRibbon()); // sliding out
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->showRibbon(); }));
    EXPECT_EQ(page->ribbon(), nullptr);
    EXPECT_EQ(page->view()->x(), 0);
}

TEST_F(WheelPage, SizeStepsShowTheLastFrameAndTheWheelDrawsAfreshOnceAtRest)
{
    App::settings().animationsEnabled = true;
    auto page = makePage(1000, 800);
    Astrogram* view = page->view();
    controller.fitScreenImmediately(AstrogramController::defaultInsets());
    ASSERT_TRUE(drawnAtRest(*page));
    const int drawn = view->wheelDraws();
    const QTransform fitted = view->wheelTransform();
    // The steps of the frame panel sliding in, each painted.
    for (int step = 1; step <= 5; ++step) {
        page->resize(1000 - 40 * step, 800 - 20 * step);
        page->repaint();
    }
    EXPECT_TRUE(view->isResizing());
    EXPECT_LT(view->wheelTransform().m11(), fitted.m11()) << "the wheel follows the fit";
    EXPECT_EQ(view->wheelDraws(), drawn) << "the steps show the last frame scaled";
    const QImage step = view->grab().toImage();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isResizing(); }));
    page->repaint();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isDrawing(); }));
    EXPECT_EQ(view->wheelDraws(), drawn + 1) << "the wheel draws once at its final size";
    // The scaled frame lies where the wheel drawn at the new size lies.
    EXPECT_LT(coarseDifference(step, view->grab().toImage()), 64);

    // Zoomed into part of the wheel, a step that fits it again needs what the frame never held.
    controller.scale(false, 3 * view->wheelTransform().m11());
    page->repaint();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isDrawing(); }));
    const int zoomed = view->wheelDraws();
    page->resize(840, 760);
    controller.fitScreenImmediately(AstrogramController::defaultInsets());
    page->repaint();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->wheelDraws() == zoomed + 1; }));
    page->resize(880, 780);
    page->repaint();
    EXPECT_EQ(view->wheelDraws(), zoomed + 1) << "the fitted frame holds the whole wheel";

    App::settings().animationsEnabled = false;
    page->resize(900, 800);
    page->repaint();
    EXPECT_FALSE(view->isResizing()) << "animations off: every size is drawn as it comes";
    EXPECT_EQ(view->wheelDraws(), zoomed + 2);
}

TEST_F(WheelPage, NewContentOnScreenIsDrawnInTheBackgroundWhileAGrabGetsItAtOnce)
{
    App::settings().animationsEnabled = true;
    // Wide enough that both types' wheels sit clear of the stepper button at its largest (the
    // application's style): a band set aside under it would resize the view between the grabs.
    auto page = makePage(1200, 800);
    Astrogram* view = page->view();
    ASSERT_TRUE(drawnAtRest(*page));
    const int drawn = view->wheelDraws();
    const QImage radix = view->grab().toImage();

    // A new type builds a new painter: the paint that asked for it shows the last frame, and the
    // drawing is taken when the frame thread has made it.
    controller.setType(AstrogramType::decades);
    view->repaint();
    EXPECT_EQ(view->wheelDraws(), drawn) << "the new drawing is on its way";
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->wheelDraws() == drawn + 1; }));
    const QImage decades = view->grab().toImage();
    EXPECT_EQ(view->wheelDraws(), drawn + 1) << "the grab shows the drawing taken";
    EXPECT_NE(decades, radix);

    // A grab while a drawing is on its way waits for it and takes it rather than drawing again.
    controller.setType(AstrogramType::radix);
    view->repaint();
    EXPECT_EQ(view->grab().toImage(), radix);
    EXPECT_EQ(view->wheelDraws(), drawn + 2);

    // A selection made while a drawing is on its way is drawn after it, never lost.
    controller.setType(AstrogramType::decades);
    view->repaint();
    std::optional<QPointF> sign;
    for (const LayerPtr& layer : view->painter()->layers)
        for (const TouchableArea& area : layer->touchableAreas)
            if (area.onTap && !sign)
                sign = view->wheelTransform().map(area.rect.center());
    ASSERT_TRUE(sign);
    QTest::mouseClick(view, Qt::LeftButton, {}, sign->toPoint());
    view->repaint();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->grab().toImage() != decades; }))
        << "the selected sign is drawn highlighted";

    // A new scale records the layers anew: drawn in the background, the last frame scaled
    // meanwhile. A pan replays the recordings and is drawn at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isDrawing(); }));
    const int zoomed = view->wheelDraws();
    controller.scale(false, 2 * view->wheelTransform().m11());
    view->repaint();
    EXPECT_EQ(view->wheelDraws(), zoomed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->wheelDraws() == zoomed + 1; }));
    controller.setTransform(controller.transform() * QTransform::fromTranslate(30, 0));
    view->repaint();
    EXPECT_EQ(view->wheelDraws(), zoomed + 2);

    // Animations off: every drawing in the turn that asks for it.
    App::settings().animationsEnabled = false;
    controller.setType(AstrogramType::radix);
    view->repaint();
    EXPECT_EQ(view->wheelDraws(), zoomed + 3);
}

TEST_F(WheelPage, RepaintingAnUnchangedWheelDrawsItOnlyAfterAChange)
{
    auto page = makePage(1000, 800);
    Astrogram* view = page->view();
    page->repaint();
    const int drawn = view->wheelDraws();
    const QImage before = view->grab().toImage();
    view->repaint();
    EXPECT_EQ(view->wheelDraws(), drawn) << "an exposure or a grab shows the last frame";
    EXPECT_EQ(view->grab().toImage(), before);

    // A change of what the wheel shows draws it afresh: a selection, a measurement, a zoom.
    controller.toggleAngleMeasurement();
    drain();
    view->repaint();
    EXPECT_EQ(view->wheelDraws(), drawn + 1);
    QTest::mouseClick(page->zoomInButton(), Qt::LeftButton);
    view->repaint();
    EXPECT_EQ(view->wheelDraws(), drawn + 2);
    EXPECT_NE(view->grab().toImage(), before);
}

TEST_F(WheelPage, StepperButtonForARadixChartOnWideEnoughPages)
{
    auto page = makePage(1000, 800);
    int pressed = 0;
    page->setOnStepper([&pressed] { ++pressed; });
    QToolButton* stepper = page->stepperButton();
    EXPECT_TRUE(stepper->isVisible());
    EXPECT_EQ(stepper->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(stepper->toolTip().isEmpty());
    EXPECT_TRUE(page->synastrySwitcher()->isHidden());
    QTest::mouseClick(stepper, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);

    page->setStepperBannerShown(true);
    EXPECT_FALSE(stepper->isVisible());
    page->setStepperBannerShown(false);

    page->resize(290, 800); // narrower than 300: the icon alone, with its tooltip
    drain();
    EXPECT_TRUE(stepper->isVisible());
    EXPECT_EQ(stepper->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(stepper->toolTip(), QStringLiteral("Stepper"));
    page->resize(279, 800);
    drain();
    EXPECT_FALSE(stepper->isVisible());
    EXPECT_DOUBLE_EQ(page->stepperScale(), 0);
}

// On a narrow page the fitted wheel spans the width and would reach under the stepper button:
// its area then ends above the button. Where the button sits beside the wheel, the area is the
// whole page.
TEST_F(WheelPage, TheStepperButtonCoversNoPartOfTheFittedWheel)
{
    struct Case {
        QSize page;
        bool shortened;
    };
    for (const Case& c : {Case{{600, 695}, true}, Case{{290, 400}, true}, Case{{1600, 850}, false}}) {
        SCOPED_TRACE(c.page.width());
        auto page = makePage(c.page.width(), c.page.height());
        QTest::mouseClick(page->fitButton(), Qt::LeftButton);
        drain();
        QToolButton* stepper = page->stepperButton();
        ASSERT_TRUE(stepper->isVisible());
        const QSizeF shown = controller.painter()->fittedSize();
        const QRectF content(QPointF(400 - shown.width() / 2, 400 - shown.height() / 2), shown);
        const QRectF wheel = controller.transform().mapRect(content).translated(page->view()->pos());
        EXPECT_FALSE(wheel.intersects(QRectF(stepper->geometry()))) << "the button lies over the wheel";
        EXPECT_EQ(page->view()->height() < c.page.height(), c.shortened);
        if (c.shortened) {
            EXPECT_LE(page->view()->geometry().bottom(), stepper->geometry().top());
        }
        // Without the button (its banner shown) the wheel has the whole page again.
        page->setStepperBannerShown(true);
        drain();
        EXPECT_EQ(page->view()->height(), c.page.height());
    }
}

// "Save as image" writes on a worker: the page shows how far it is; a written image says nothing
// more, a failed one says so.
TEST_F(WheelPage, SavingTheImageShowsItBusyAndOnlyAFailure)
{
    struct Path : ImageSaveTarget {
        QString path;
        std::optional<QString> choosePath(const QString&, const QString&) override { return path; }
    };
    auto target = std::make_shared<Path>();
    QTemporaryDir dir;
    auto page = makePage(1000, 800, target);
    struct Case {
        QString path;
        bool written;
    };
    for (const Case& c : {Case{dir.filePath(QStringLiteral("wheel.png")), true},
                          Case{dir.filePath(QStringLiteral("none/wheel.png")), false}}) {
        SCOPED_TRACE(c.path.toStdString());
        target->path = c.path;
        ASSERT_TRUE(page->view()->saveAsImage());
        EXPECT_TRUE(page->savingNotice()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->view()->imageSaver()->isBusy(); }, 120000));
        EXPECT_FALSE(page->savingNotice()->isVisible());
        const auto* bar = page->savingNotice()->findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), 100) << "the bar tells how far the save is";
        EXPECT_EQ(bar->value(), c.written ? 100 : 0);
        Toast* shown = nullptr;
        for (Toast* t : page->findChildren<Toast*>())
            if (!t->isClosing())
                shown = t;
        EXPECT_EQ(QFileInfo::exists(c.path), c.written);
        if (c.written) {
            EXPECT_EQ(shown, nullptr);
            continue;
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->type(), ToastType::error);
        EXPECT_TRUE(shown->title().startsWith(QStringLiteral("The image could not be saved: ")))
            << shown->title().toStdString();
        shown->dismiss();
    }
}

TEST_F(WheelPage, APairShowsTheSynastrySwitcherAndNoStepper)
{
    RadixHoroscope second = chart->copyWith();
    second.setName(QStringLiteral("Béla"));
    current = std::make_shared<SynastryHoroscope>(*chart, second);
    controller.setType(AstrogramType::synastry);
    auto page = makePage();
    EXPECT_FALSE(page->stepperButton()->isVisible());
    ASSERT_TRUE(page->synastrySwitcher()->isVisible());
    EXPECT_EQ(page->synastrySwitcher()->geometry().topRight(), QPoint(1000 - 10 - 1, 70));
    EXPECT_EQ(page->synastrySwitcher()->synastryToggleButtons(), flags);
    EXPECT_EQ(page->view()->innerName, QStringLiteral("Anna"));
    EXPECT_EQ(page->view()->outerName, QStringLiteral("Béla"));
}

TEST_F(WheelPage, TheSwitchersBackdropIsTakenOnceTheWheelIsDrawnNeverDrawingItItself)
{
    App::settings().animationsEnabled = true;
    RadixHoroscope second = chart->copyWith();
    second.setName(QStringLiteral("Béla"));
    current = std::make_shared<SynastryHoroscope>(*chart, second);
    controller.setType(AstrogramType::synastry);
    auto page = makePage();
    Astrogram* view = page->view();
    ASSERT_TRUE(drawnAtRest(*page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->synastrySwitcher()->backdrop()->picture().isNull(); }));
    const QImage before = page->synastrySwitcher()->backdrop()->picture();

    // Zoomed: until the wheel is drawn at the new scale, the picture is not taken (taking it
    // would draw the wheel in the grab, or wait for it).
    const int drawn = view->wheelDraws();
    controller.scale(false, 1.5 * view->wheelTransform().m11());
    EXPECT_TRUE(view->drawsAfresh());
    page->synastrySwitcher()->updateBackdrop();
    EXPECT_EQ(view->wheelDraws(), drawn) << "the picture did not draw the wheel";
    EXPECT_EQ(page->synastrySwitcher()->backdrop()->picture(), before);
    ASSERT_TRUE(drawnAtRest(*page));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->synastrySwitcher()->backdrop()->picture() != before; }))
        << "taken again once the wheel was drawn";
}

} // namespace
} // namespace orvelle
