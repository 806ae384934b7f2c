// The main window: the home screen with its start page, title bar, toolbar and drawer, the
// wheel it hands the open charts to, saving, and the questions before a chart or the window
// closes.
#include "ui_support.h"
#include "home_screen_support.h"
#include "route_pages.h"

#include "calc/calc.h"
#include "core/app.h"
#include "core/db.h"
#include "online/user.h"
#include "storage/close_manager.h"
#include "storage/horoscope_manager.h"
#include "support/account_state.h"
#include "support/chart_database.h"
#include "ui/dialogs/sync_dialog.h"
#include "ui/frames/frame_menu.h"
#include "ui/dialogs/unsaved_horoscope_dialog.h"
#include "ui/window/app_drawer.h"
#include "ui/navigation/app_router.h"
#include "ui/window/app_window_caption.h"
#include "ui/window/chart_sync.h"
#include "ui/window/home_page.h"
#include "ui/window/home_screen.h"
#include "ui/widgets/controls/horoscope_name.h"
#include "ui/widgets/controls/language_selector.h"
#include "ui/window/my_app.h"
#include "ui/widgets/platform/window_services.h"
#include "ui/window/toolbar.h"
#include "ui/open_charts/open_charts_strip.h"
#include "ui/settings/settings_home_page.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/window/window_edges.h"
#include "wheel/astrogram_controller.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QWindow>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Keeps what the window asks of the platform in static fields, because MyApp takes its services
// object through a unique_ptr and a test keeps no handle on it. The values outlive the window, so
// a test can read them after closing it, and SetUp has to reset them.
class BrightnessCloseWindowServices : public WindowServices {
public:
    // Empty until a window calls setBrightness, so a test can tell a call that never came from one
    // that asked for a certain value.
    static inline std::optional<Brightness> brightness;
    static inline bool prevent = false;
    void setBrightness(Brightness b) override { brightness = b; }
    void setPreventClose(bool p) override { prevent = p; }
    bool isPreventClose() const override { return prevent; }
    void setQuickActions(const QList<QuickAction>&) override {}
    void setQuickActionHandler(std::function<void(const QString&)>) override {}
    void setProgress(double) override {}
};

// Builds, calculates and saves a chart with a fixed birth moment, without opening it. Charts made
// here differ in name, and in city when one is passed; an empty city gives a tile without one. The
// save has to leave an id on the chart, since openStoredChart dereferences it.
RadixHoroscopePtr storedChart(const QString& name, const QString& city = QStringLiteral("Budapest"))
{
    RadixHoroscope::Options o;
    o.name = name;
    o.location = GeoLocation(city, GeoPosition(19.04, 47.5), QStringLiteral("HU"), QStringLiteral("Europe/Budapest"));
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
    chart->result = Calc::radixFromHoroscope(chart->chartFields());
    RadixHoroscope::save(chart);
    return chart;
}

// Opens the record read back from the database, not the object that was saved, so later checks
// against the store concern the same row. The returned pointer is the one handed to
// HoroscopeManager, and tests look for it in horoscopes().
RadixHoroscopePtr openStoredChart(const QString& name)
{
    RadixHoroscopePtr stored = storedChart(name);
    RadixHoroscopePtr chart = RadixHoroscope::open(*stored->id);
    HoroscopeManager::open(chart);
    settle();
    return chart;
}

// Every later write to the chart table fails.
void breakChartTable()
{
    // The triggers belong to the database file's schema, so they also stop writes made through
    // other connections, while reads go on working. Updates and inserts are both covered, so a
    // save fails whichever way it writes. Call this after the test's own charts are stored, or
    // storing them fails too.
    SQLite::Database db = DB::open(DB::horoscopesFile);
    db.exec("CREATE TRIGGER no_update BEFORE UPDATE ON horoscopes BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    db.exec("CREATE TRIGGER no_insert BEFORE INSERT ON horoscopes BEGIN SELECT RAISE(ABORT, 'disk full'); END");
}

// Waits for a dialog over the host and returns its content. Null means either that no dialog came
// in time or that its content is not an AbstractDialog, so callers assert the result before
// touching its buttons. Tests call it again for every new question instead of keeping the old
// pointer.
AbstractDialog* openQuestion(QWidget* host)
{
    AppDialog* d = nullptr;
    if (!waitFor([&] { return (d = openDialog(host)) != nullptr; }))
        return nullptr;
    return qobject_cast<AbstractDialog*>(d->content());
}

// Gives each test a new database, a reset chart manager and newly registered pages, but no window:
// start() makes that. A test can therefore store charts, change the language or register a
// different home page before the window is built.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        ensureKeyStorage();
        freshChartDatabase();
        HoroscopeManager::reset();
        // Runs once the new database is in place. Tests that store charts before starting the
        // window call init() again, so that the recent list holds them.
        HoroscopeManager::init();
        BrightnessCloseWindowServices::brightness.reset();
        BrightnessCloseWindowServices::prevent = false;
        HomeScreen::registerPage(withWheelPage());
        registerRoutePages();
        // The wheel controller is a singleton and outlives a window. A size left by an earlier
        // test would satisfy a wait for the viewport before the new window had reported one.
        AstrogramController::instance().viewportSize.reset();
    }
    void TearDown() override
    {
        // The title listener and the window go first, while the manager, the registered pages and
        // the router entries they may still use exist. Resetting those under a living window would
        // have it react to the teardown.
        App::setWindowTitleListener({});
        root.reset();
        HoroscopeManager::reset();
        AppRouter::unregisterPage(QStringLiteral("HomeScreen"));
        AppRouter::unregisterPage(QStringLiteral("EditHoroscopeDialog"));
        // Some tests switch to English; the language is global, so it is put back for whatever
        // runs next.
        useLanguage(QStringLiteral("hu"));
    }
    // Builds and shows the window and returns its home screen, or null if none was made. The
    // screen pointer belongs to this window and is stale once root is reset, so a test that starts
    // twice goes through the screen member again.
    HomeScreen* start(int width = 1200, int height = 800)
    {
        MyAppOptions o;
        o.checkForUpdates = false;
        o.windowServices = std::make_unique<BrightnessCloseWindowServices>();
        // Assigning to root builds the new window before the old one is destroyed. Tests that
        // start a second time call root.reset() first, so that two windows never react to the same
        // global events.
        root = std::make_unique<MyApp>(ThemeMode::light, std::move(o));
        // The window follows the title, as the composition root attaches it.
        App::setWindowTitleListener([w = QPointer<MyApp>(root.get())](const QString& title) {
            // The listener stays registered in App when a test resets root. The QPointer turns
            // null as the window is destroyed, so a title that arrives between two windows is
            // dropped instead of reaching a dead object.
            if (w)
                w->setWindowTitle(title);
        });
        root->resize(width, height);
        root->show();
        QApplication::setActiveWindow(root.get());
        settle();
        screen = root->findChild<HomeScreen*>();
        // Prevent-close is set some time after the window is shown, so this waits for that setup
        // to have run. The result is not checked here: if the flag never comes the wait runs out
        // and the test's own expectations decide.
        waitFor([&] { return BrightnessCloseWindowServices::prevent; });
        return screen;
    }
    std::unique_ptr<MyApp> root;
    HomeScreen* screen = nullptr;
};

TEST_F(MainWindow, ANewUserSeesTheStartPageWithoutRecentBlockAndCanStartAChart)
{
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(screen->homePage()->isVisible());
    // With nothing stored the block is not built at all. That differs from a list the user has
    // hidden, which keeps its toggle and shows a label in place of the tiles.
    EXPECT_EQ(screen->homePage()->recentBlock(), nullptr);
    EXPECT_TRUE(screen->homePage()->newButton()->isEnabled()) << "the chart editor is registered";
    EXPECT_TRUE(screen->homePage()->transitButton()->isEnabled());
    EXPECT_FALSE(screen->homePage()->lastSyncLabel()->isVisible()) << "no exchange yet: no bare label";
    EXPECT_TRUE(screen->homePage()->versionLabel()->text().startsWith(QLatin1Char('v')));
    // After the first frame: brightness, prevent-close and the viewport less the header band.
    EXPECT_TRUE(waitFor([] { return AstrogramController::instance().viewportSize.has_value(); }));
    // The width is passed on whole and the height loses the band: 800 less 143 leaves a viewport
    // of 1200 by 657.
    EXPECT_EQ(*AstrogramController::instance().viewportSize, QSizeF(1200, 800 - 143));
    EXPECT_EQ(BrightnessCloseWindowServices::brightness, Brightness::light);
    EXPECT_TRUE(BrightnessCloseWindowServices::prevent);
}

TEST_F(MainWindow, TheFirstWindowFitsASmallScreen)
{
    // The test platform's screen (800 x 600) is smaller than the window's usual first size.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Guards the premise: on a screen at least 1280 wide the window would fit without being made
    // smaller, and the check below would prove nothing.
    ASSERT_LT(available.width(), 1280);
    // Builds the window by hand because start() resizes it, and here the size has to be the one
    // MyApp picks for itself.
    MyAppOptions o;
    o.checkForUpdates = false;
    o.frameless = true; // as the program makes it: it draws its own caption
    root = std::make_unique<MyApp>(ThemeMode::light, std::move(o));
    root->show();
    settle();
    // Compares the frame's rectangle with the area the screen leaves free, so both the size and
    // the position have to fit: a small window placed partly off the screen fails as well.
    EXPECT_TRUE(available.contains(root->frameGeometry())) << root->frameGeometry().width() << " x "
                                                           << root->frameGeometry().height();
}

TEST_F(MainWindow, TheLogoIsFortyPercentOfTheWidthUpToTwoHundredFifty)
{
    struct Case {
        int width;
        int logo;
    };
    // At 1000 pixels forty percent would be 400, so the limit of 250 holds; at 500 it is 200,
    // below the limit, so the share itself shows.
    for (const Case c : {Case{1000, 250}, Case{500, 200}}) {
        SCOPED_TRACE(c.width);
        start(c.width, 700);
        EXPECT_EQ(screen->homePage()->logoWidth(), c.logo);
        // The device independent size takes the pixmap's pixel ratio out, so the expected width is
        // the same on a scaled screen, where the pixmap holds more pixels than the label is wide.
        EXPECT_EQ(screen->homePage()->logo()->pixmap().deviceIndependentSize().width(), c.logo);
        root.reset();
    }
}

TEST_F(MainWindow, TheRecentListHidesAndTheChoiceSurvivesARestart)
{
    storedChart(QStringLiteral("Anna"));
    storedChart(QStringLiteral("Béla"), QString());
    // SetUp's init() ran on an empty database; this second one picks up the two charts stored
    // since.
    HoroscopeManager::init();
    start();
    EXPECT_TRUE(waitFor([&] { return screen->homePage()->recentTiles().size() == 2; }));
    auto* tile = qobject_cast<HoroscopeTile*>(screen->homePage()->recentTiles().at(0));
    ASSERT_NE(tile, nullptr);
    // Finds the tile by its title, as the order of the two is not what this test is about.
    for (QWidget* w : screen->homePage()->recentTiles()) {
        auto* t = qobject_cast<HoroscopeTile*>(w);
        if (t->title() == QStringLiteral("Béla")) {
            EXPECT_EQ(t->subtitle(), QStringLiteral("1980. 06. 26. 18:30:00")) << "no city, no comma";
        }
    }
    EXPECT_EQ(screen->homePage()->recentToggle()->text(), QStringLiteral("elrejt"));
    QTest::mouseClick(screen->homePage()->recentToggle(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return screen->homePage()->hiddenLabel() != nullptr; }));
    EXPECT_EQ(screen->homePage()->hiddenLabel()->text(), QStringLiteral("Lista elrejtve"));
    EXPECT_EQ(screen->homePage()->recentToggle()->text(), QStringLiteral("mutat"));
    EXPECT_TRUE(screen->homePage()->recentTiles().isEmpty());

    root.reset();
    // Puts default settings in memory first, so that a hidden list after loadSettings() can only
    // have come from the store.
    App::setSettings(Settings());
    EXPECT_FALSE(App::loadSettings().isRecentListVisible) << "stored for the next start";
    // The loaded settings replace those in memory, so animations are turned off here before the
    // next window is built; it then reaches its final state without frames in between.
    App::settings().animationsEnabled = false;
    useLanguage(QStringLiteral("en"));
    start();
    // No wait is needed: a window started with the list hidden shows the label from the beginning,
    // in the language set just before.
    ASSERT_NE(screen->homePage()->hiddenLabel(), nullptr);
    EXPECT_EQ(screen->homePage()->hiddenLabel()->text(), QStringLiteral("List hidden"));
    EXPECT_EQ(screen->homePage()->recentToggle()->text(), QStringLiteral("show"));
}

TEST_F(MainWindow, AChartFromTheRecentListOpensWithItsWheelFittedAndTitledRadix)
{
    storedChart(QStringLiteral("Anna"));
    HoroscopeManager::init();
    start();
    ASSERT_TRUE(waitFor([&] { return screen->homePage()->recentTiles().size() == 1; }));
    // The chart's page is built, hidden, once the start page has been drawn; the chart shows it.
    ASSERT_TRUE(waitFor([&] { return screen->mainPage() != nullptr; }));
    // Remembered so that the check after the click can tell the page built in advance being shown
    // from a second page being built.
    QWidget* built = screen->mainPage();
    EXPECT_FALSE(built->isVisible());
    QWidget* tile = screen->homePage()->recentTiles().at(0);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(waitFor([&] { return screen->mainPage() && screen->mainPage()->isVisible(); }));
    EXPECT_EQ(screen->mainPage(), built);
    EXPECT_FALSE(screen->homePage()->isVisible());
    AstrogramController& wheel = AstrogramController::instance();
    EXPECT_EQ(wheel.title(), QStringLiteral("RADIX"));
    EXPECT_EQ(wheel.type(), AstrogramType::radix);
    EXPECT_TRUE(wheel.result().has_value());
    // The wheel can be fitted only after its page has a size, so the transform may come later than
    // the page's becoming visible and is waited for.
    EXPECT_TRUE(waitFor([&] { return wheel.hasTransform(); }));
    EXPECT_EQ(root->windowTitle(), QStringLiteral("Anna :: Orvelle"));
    Toolbar* bar = screen->toolbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->horoscopeName(), nullptr);
    EXPECT_EQ(bar->horoscopeName()->first(), QStringLiteral("ANNA"));
}

TEST_F(MainWindow, TheStartPagesRecentListFollowsAnOpenedChartOnceItIsSeenAgain)
{
    storedChart(QStringLiteral("Anna"));
    storedChart(QStringLiteral("Béla"));
    HoroscopeManager::init();
    start();
    HomePage* home = screen->homePage();
    ASSERT_TRUE(waitFor([&] { return home->recentTiles().size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return screen->mainPage() != nullptr; }));
    // A QPointer turns null when its widget is destroyed, which is how this test sees the list
    // being remade. The number of tiles cannot tell: there are two before and two after.
    const QPointer<QWidget> firstTile = home->recentTiles().at(0);
    // Opens the second tile's chart while the first tile is the one watched, so its survival is
    // not tied to the click itself.
    QTest::mouseClick(home->recentTiles().at(1), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(waitFor([&] { return screen->mainPage()->isVisible(); }));
    settle();
    // Covered by the chart, the page makes no tiles in the frames that show it.
    EXPECT_FALSE(firstTile.isNull());
    // Closing the charts brings the start page back into view, and that is the moment at which the
    // list is due to be made anew.
    HoroscopeManager::closeAll();
    ASSERT_TRUE(waitFor([&] { return home->isVisible(); }));
    EXPECT_TRUE(waitFor([&] { return firstTile.isNull(); })) << "made anew once the page shows";
    EXPECT_EQ(home->recentTiles().size(), 2);
}

TEST_F(MainWindow, ClosingAModifiedChartAsksCancelKeepsNoDropsYesSavesAndCloses)
{
    start();
    struct Case {
        const char* name;
        int button; // Mégse, Nem, Igen
        bool stillOpen;
    };
    // The number is the button's place in the question: 0 cancels and leaves the chart open, 1
    // drops the changes, 2 saves them. The last two both close the chart, so the save is told
    // apart by the cleared flag and the stored description.
    for (const Case c : {Case{"cancel", 0, true}, Case{"no", 1, false}, Case{"yes", 2, false}}) {
        SCOPED_TRACE(c.name);
        RadixHoroscopePtr chart = openStoredChart(QStringLiteral("Kata"));
        chart->description = QStringLiteral("changed");
        // The flag is set by hand because assigning the description is a plain change of a field,
        // and the flag is what makes close() ask.
        chart->isModified = true;
        HoroscopeManager::close(chart);
        AbstractDialog* q = openQuestion(root.get());
        ASSERT_NE(q, nullptr);
        ASSERT_TRUE(qobject_cast<UnsavedHoroscopeDialog*>(q));
        QTest::mouseClick(q->buttons()[c.button], Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));
        settle();
        // The manager's list decides whether the chart is still open; the test's own shared
        // pointer keeps the object alive either way.
        EXPECT_EQ(HoroscopeManager::horoscopes().contains(chart), c.stillOpen);
        if (c.button == 2) {
            EXPECT_FALSE(chart->isModified);
            // Reads the row again from the database, since the object in memory held the new
            // description before the save too.
            EXPECT_EQ(RadixHoroscope::open(*chart->id)->description, QStringLiteral("changed"));
        }
        // Takes away the chart that the cancel case leaves open and modified, without a question.
        // Otherwise it would still be there in the next round and in the isEmpty() check after the
        // loop.
        HoroscopeManager::closeAll();
        settle();
    }
    // Without changes the chart closes at once.
    RadixHoroscopePtr clean = openStoredChart(QStringLiteral("Clean"));
    HoroscopeManager::close(clean);
    EXPECT_TRUE(waitFor([&] { return HoroscopeManager::isEmpty(); }));
    EXPECT_EQ(openDialog(root.get()), nullptr);
    EXPECT_TRUE(waitFor([&] { return screen->homePage()->isVisible(); }));
}

TEST_F(MainWindow, YesWithAFailingSaveKeepsTheChartOpenAndModifiedWithAnErrorToast)
{
    ManualToastTimer toasts;
    start();
    toasts.attach(root.get());
    RadixHoroscopePtr chart = openStoredChart(QStringLiteral("Kata"));
    chart->isModified = true;
    // Only now, with the chart stored and opened: breaking the table earlier would make the test's
    // own save fail.
    breakChartTable();
    HoroscopeManager::close(chart);
    AbstractDialog* q = openQuestion(root.get());
    ASSERT_NE(q, nullptr);
    QTest::mouseClick(q->buttons()[2], Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return root->findChild<Toast*>() != nullptr; }));
    settle();
    // The answer was yes, but the chart may leave the manager only after a save that worked.
    // Closing it here would lose the changes, so both the chart and its modified flag have to
    // stay.
    EXPECT_TRUE(HoroscopeManager::horoscopes().contains(chart));
    EXPECT_TRUE(chart->isModified);
    EXPECT_EQ(root->findChild<Toast*>()->type(), ToastType::error);

    // The toolbar's save fails the same way, never silently.
    toasts.fireAll();
    // Removes the toasts of the first failure, so that the one found after doSave() is sure to be
    // new. findChildren returns a list of its own, so deleting while walking it is fine.
    for (Toast* t : root->findChildren<Toast*>())
        delete t;
    screen->toolbar()->doSave();
    // Looked up without waiting: the toolbar's save has to report its failure before doSave()
    // returns.
    ASSERT_NE(root->findChild<Toast*>(), nullptr);
    EXPECT_EQ(root->findChild<Toast*>()->type(), ToastType::error);
    EXPECT_TRUE(chart->isModified);
}

TEST_F(MainWindow, TheWindowsCloseButtonAsksOnlyWithModifiedCharts)
{
    start();
    RadixHoroscopePtr chart = openStoredChart(QStringLiteral("Kata"));
    chart->isModified = true;
    QTest::mouseClick(screen->caption()->closeButton(), Qt::LeftButton);
    AbstractDialog* q = openQuestion(root.get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->titleLabel()->text(), QStringLiteral("Kilépés megerősítése"));
    EXPECT_TRUE(q->findChild<QLabel*>(QStringLiteral("dialogText")));
    EXPECT_EQ(q->findChild<QLabel*>(QStringLiteral("dialogText"))->text(),
              QStringLiteral("Biztosan ki akarsz lépni az alkalmazásból?"));
    QTest::mouseClick(q->buttons()[0], Qt::LeftButton); // Mégse
    ASSERT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));
    settle();
    EXPECT_TRUE(root->isVisible());

    // Asking a second time shows that a cancelled quit leaves nothing behind that would let the
    // next click close the window unasked.
    QTest::mouseClick(screen->caption()->closeButton(), Qt::LeftButton);
    q = openQuestion(root.get());
    ASSERT_NE(q, nullptr);
    QTest::mouseClick(q->buttons()[1], Qt::LeftButton); // Elvetés
    // Discarding ends the window without going through a save, so the chart object keeps its flag,
    // as the next check tells.
    EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
    EXPECT_TRUE(chart->isModified) << "quitting saves nothing";

    // No modified chart: the window closes at once.
    root.reset();
    HoroscopeManager::closeAll();
    start();
    // A chart is open but unmodified, so this shows that the flag, and not merely an open chart,
    // brings up the question.
    openStoredChart(QStringLiteral("Clean"));
    QTest::mouseClick(screen->caption()->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
    EXPECT_EQ(openDialog(root.get()), nullptr);
}

TEST_F(MainWindow, TheQuitQuestionNamesTheModifiedChartsAndCanSaveThem)
{
    useLanguage(QStringLiteral("en"));
    start();
    RadixHoroscopePtr kata = openStoredChart(QStringLiteral("Kata"));
    // A second chart, open and unmodified, so that the question has something to leave out: the
    // names below list Kata alone.
    openStoredChart(QStringLiteral("Clean"));
    kata->description = QStringLiteral("a note");
    kata->isModified = true;
    QTest::mouseClick(screen->caption()->closeButton(), Qt::LeftButton);
    AbstractDialog* q = openQuestion(root.get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->titleLabel()->text(), QStringLiteral("Confirm quit"));
    EXPECT_EQ(q->findChild<QLabel*>(QStringLiteral("dialogText"))->text(),
              QStringLiteral("Are you sure you want to quit the application?"));
    QLabel* names = q->findChild<QLabel*>(QStringLiteral("changedNames"));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->text(), QStringLiteral("Unsaved changes:\nKata"));
    QStringList labels;
    for (QPushButton* b : q->buttons())
        labels << b->text();
    // The order matters to the clicks as well, which address the buttons by index: 2 is Save here
    // and in the failing case further down.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Discard"), QStringLiteral("Save")}));

    QTest::mouseClick(q->buttons()[2], Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !root->isVisible(); }));
    EXPECT_FALSE(kata->isModified);
    // The window is already gone; the stored row shows that the save was finished before the
    // window closed.
    EXPECT_EQ(RadixHoroscope::open(*kata->id)->description, QStringLiteral("a note"));

    // A save that fails keeps the window, the chart still marked.
    root.reset();
    HoroscopeManager::closeAll();
    start();
    RadixHoroscopePtr anna = openStoredChart(QStringLiteral("Anna"));
    anna->isModified = true;
    breakChartTable();
    QTest::mouseClick(screen->caption()->closeButton(), Qt::LeftButton);
    q = openQuestion(root.get());
    ASSERT_NE(q, nullptr);
    QTest::mouseClick(q->buttons()[2], Qt::LeftButton);
    // The question closes whether or not the save works. The window is therefore checked only
    // after settling, when a close that follows the dialog would have happened.
    ASSERT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));
    settle();
    EXPECT_TRUE(root->isVisible());
    EXPECT_TRUE(anna->isModified);
}

TEST_F(MainWindow, SettingsChangedAloneDoesNotRebuildAndSwitchesKeepOrResetTheWheel)
{
    start();
    settle();
    // Taken after the window has settled, so builds that belong to its start are not counted as an
    // answer to the event.
    const int before = screen->buildCount();
    Events::trigger(QStringLiteral("settings.changed"));
    settle();
    EXPECT_EQ(screen->buildCount(), before);

    RadixHoroscopePtr anna = openStoredChart(QStringLiteral("Anna"));
    RadixHoroscopePtr bela = openStoredChart(QStringLiteral("Béla"));
    AstrogramController& wheel = AstrogramController::instance();
    // A title that no switch would set by itself. If it is still there after changing charts, the
    // title was left alone and not set again to the same words.
    wheel.setTitle(QStringLiteral("KEEP"));
    // Away from the fit, so that the fit has somewhere to go.
    wheel.scale(false, wheel.currentScale * 0.5);
    App::settings().animationsEnabled = true;
    HoroscopeManager::switchTo(anna);
    // One pass of the event loop is enough to start the fit. Settling here could let the animation
    // run to its end before isZooming() is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(wheel.title(), QStringLiteral("KEEP")) << "radix to radix leaves the title";
    EXPECT_EQ(wheel.type(), AstrogramType::radix);
    EXPECT_TRUE(wheel.isZooming()) << "the fit is animated";
    // Off again, so that the remaining switches are finished once settle() returns.
    App::settings().animationsEnabled = false;

    auto pair = std::make_shared<SynastryHoroscope>(*anna, *bela);
    // Hands the two open charts' results to the pair's inner and outer chart, so the wheel has
    // calculated data for both rings without a new calculation.
    pair->inner->result = anna->result;
    pair->outer->result = bela->result;
    HoroscopeManager::add(pair);
    settle();
    EXPECT_EQ(wheel.type(), AstrogramType::synastry);
    EXPECT_EQ(wheel.title(), QStringLiteral("Összevetés"));
    // Moves away from the first diagram, so that the return to index 0 on leaving the pair can be
    // seen. Going from a pair to a radix chart resets title and type too, unlike the switch
    // between two radix charts above.
    screen->mainController()->setCurrentDiagramIndex(2);
    HoroscopeManager::switchTo(bela);
    settle();
    EXPECT_EQ(screen->mainController()->currentDiagramIndex(), 0);
    EXPECT_EQ(wheel.title(), QStringLiteral("RADIX"));
    EXPECT_EQ(wheel.type(), AstrogramType::radix);
}

TEST_F(MainWindow, TheMenuButtonCarriesARingOnlyWhileASyncRuns)
{
    SyncDone pending;
    // Registered before start(), so the window is built with this page instead of the one from
    // SetUp. The function given to ChartSync only stores the callback, so a sync counts as running
    // until the test calls it.
    HomeScreen::registerPage(withWheelPage({.sync = std::make_shared<ChartSync>([&](SyncDone done) { pending = std::move(done); })}));
    start();
    ASSERT_TRUE(waitFor([&] { return bool(pending); })) << "the first frame starts a sync";
    QToolButton* menu = screen->menuButton();
    auto* ring = menu->findChild<QWidget*>(QStringLiteral("syncIndicator"));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->size(), QSize(30, 30));
    // Compares centres in the button's own coordinates, which works because the ring is a child of
    // the button: it has to surround the icon evenly.
    EXPECT_EQ(ring->geometry().center(), menu->rect().center());

    // The exchange empties the variable before the callback runs, so a filled one later on means
    // that a new run has begun. Passing nullopt ends the run well; a text ends it with that error.
    std::exchange(pending, {})(std::nullopt);
    EXPECT_TRUE(waitFor([&] { return !ring->isVisible(); }));
}

TEST_F(MainWindow, TheDrawersSyncTellsItsOutcomeOverTheWindowAfterTheDialogCloses)
{
    ManualToastTimer toasts;
    SyncDone pending;
    HomeScreen::registerPage(withWheelPage({.sync = std::make_shared<ChartSync>([&](SyncDone done) { pending = std::move(done); })}));
    start();
    toasts.attach(root.get());
    ASSERT_TRUE(waitFor([&] { return bool(pending); })) << "the first frame starts a sync";
    // Ends the start's sync first, so that the callback waited for after the drawer's click
    // belongs to the run the drawer started.
    std::exchange(pending, {})(std::nullopt);

    QTest::mouseClick(screen->menuButton(), Qt::LeftButton);
    QTest::mouseClick(screen->drawer()->entry(QStringLiteral("sync")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return bool(pending) && openDialog(root.get()) != nullptr; }));
    std::exchange(pending, {})(QStringLiteral("no answer"));
    ASSERT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));
    // Direct children only: a toast attached to the dialog would be found by a search through all
    // descendants but not by this one, and it would vanish with the dialog.
    const QList<Toast*> shown = root->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(shown.size(), 1) << "the toast stands over the window, not over the closed dialog";
    EXPECT_TRUE(shown.first()->isVisible());
    EXPECT_EQ(shown.first()->type(), ToastType::error);
}

// A failure the user can act on (a full disk under the reply) is told with its reason, by the
// start's sync, which otherwise says nothing, and by the drawer's.
TEST_F(MainWindow, ASyncFailureWithAReasonIsToldWithIt)
{
    ManualToastTimer toasts;
    SyncDone pending;
    QString reason;
    HomeScreen::registerPage(withWheelPage({.sync = std::make_shared<ChartSync>(
                                                [&](SyncDone done) { pending = std::move(done); },
                                                SyncAccount{.failureReason = [&] { return reason; }})}));
    start();
    toasts.attach(root.get());
    const QString full = QStringLiteral("The reply could not be saved: the disk is full.");
    // Collects the titles of error toasts on the window itself and leaves out those already
    // closing, because a dismissed toast may remain a child for a while and would be counted
    // beside the new one.
    auto errorToasts = [&] {
        QStringList titles;
        for (Toast* t : root->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly))
            if (t->type() == ToastType::error && !t->isClosing())
                titles << t->title();
        return titles;
    };
    ASSERT_TRUE(waitFor([&] { return bool(pending); })) << "the first frame starts a sync";
    // The reason is there only while the callback runs and is cleared right after it. Code that
    // read it later, for instance when the toast is built in a following event, would find it
    // empty and tell the general text.
    reason = full;
    std::exchange(pending, {})(QStringLiteral("The reply could not be saved: No space left on device"));
    reason.clear();
    settle();
    // The run's own error text differs from the reason on purpose: the toast has to carry the
    // reason and not the text that came with the callback.
    EXPECT_EQ(errorToasts(), QStringList{ChartSync::failureText(full)});
    EXPECT_TRUE(errorToasts().value(0).contains(full));
    for (Toast* t : root->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly))
        t->dismiss();
    settle();

    QTest::mouseClick(screen->menuButton(), Qt::LeftButton);
    QTest::mouseClick(screen->drawer()->entry(QStringLiteral("sync")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return bool(pending) && openDialog(root.get()) != nullptr; }));
    reason = full;
    std::exchange(pending, {})(QStringLiteral("The reply could not be saved: No space left on device"));
    reason.clear();
    ASSERT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));
    settle();
    EXPECT_EQ(errorToasts(), QStringList{ChartSync::failureText(full)});

    // A failure for the log alone stays as it was told: that an error occurred.
    for (Toast* t : root->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly))
        t->dismiss();
    settle();
    QTest::mouseClick(screen->menuButton(), Qt::LeftButton);
    QTest::mouseClick(screen->drawer()->entry(QStringLiteral("sync")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return bool(pending) && openDialog(root.get()) != nullptr; }));
    // No reason is set this time, so the expected text is the one for an empty reason, and the
    // message passed here does not appear in the toast.
    std::exchange(pending, {})(QStringLiteral("Failed to fetch Orvel API"));
    ASSERT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));
    settle();
    EXPECT_EQ(errorToasts(), QStringList{ChartSync::failureText(QString())});
}

// Charts of a reply refused while the rest were stored: told as the run says it, without "an error
// occurred", on a notice that stays until it is closed, by the start's sync and by the drawer's.
TEST_F(MainWindow, APartlyRefusedReplyIsToldAsItIsAndStaysUntilClosed)
{
    ManualToastTimer toasts;
    SyncDone pending;
    QString reason;
    bool partly = false;
    HomeScreen::registerPage(withWheelPage({.sync = std::make_shared<ChartSync>(
                                                [&](SyncDone done) { pending = std::move(done); },
                                                SyncAccount{.failureReason = [&] { return reason; },
                                                            .partlyStored = [&] { return partly; }})}));
    start();
    toasts.attach(root.get());
    const QString notice = QStringLiteral("3,003 charts synchronised; this chart from the service cannot be read and "
                                          "was not stored: Nulla");
    // The toasts a user would still see on the window, of any type. Leaving out the closing ones
    // lets the count of one hold soon after an earlier notice was dismissed.
    auto shown = [&] {
        QList<Toast*> open;
        for (Toast* t : root->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly))
            if (!t->isClosing())
                open << t;
        return open;
    };
    // Ends the held run as partly stored: reason and flag are set just for the length of the
    // callback, so the page has to read both while it runs.
    auto tellPartly = [&] {
        reason = notice;
        partly = true;
        std::exchange(pending, {})(notice);
        reason.clear();
        partly = false;
    };
    ASSERT_TRUE(waitFor([&] { return bool(pending); })) << "the first frame starts a sync";
    tellPartly();
    settle();
    // Fires the timers held by the test, which sends timed toasts away. What is left after this
    // stays by its own kind and not because too little time has passed.
    toasts.fireAll();
    settle();
    ASSERT_EQ(shown().size(), 1) << "still there once the timed toasts have gone";
    EXPECT_EQ(shown().first()->title(), notice);
    EXPECT_EQ(shown().first()->life(), ToastLife::untilClosed);
    EXPECT_EQ(shown().first()->type(), ToastType::error);
    // Closes the first notice, since it would not go by itself and would make the drawer's count
    // two.
    shown().first()->dismiss();
    settle();

    QTest::mouseClick(screen->menuButton(), Qt::LeftButton);
    QTest::mouseClick(screen->drawer()->entry(QStringLiteral("sync")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return bool(pending) && openDialog(root.get()) != nullptr; }));
    tellPartly();
    ASSERT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));
    settle();
    toasts.fireAll();
    settle();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first()->title(), notice);
    EXPECT_EQ(shown().first()->life(), ToastLife::untilClosed);
}

// Only the sync dialog's Cancel ends the exchange, and its end says that nothing of the run was
// stored. Escape or a click beside the box closes the box alone: the run goes on to its end.
TEST_F(MainWindow, OnlyTheSyncDialogsCancelEndsTheExchangeAndItsEndIsTold)
{
    ManualToastTimer toasts;
    SyncDone pending;
    int cancels = 0;
    // The third argument is what ChartSync calls to cancel a run. It merely counts here, so a test
    // can see exactly which gestures reach it; ending the run stays with the stored callback.
    HomeScreen::registerPage(withWheelPage({.sync = std::make_shared<ChartSync>(
                                                [&](SyncDone done) { pending = std::move(done); }, SyncAccount{},
                                                [&] { ++cancels; })}));
    start();
    toasts.attach(root.get());
    ASSERT_TRUE(waitFor([&] { return bool(pending); })) << "the first frame starts a sync";
    std::exchange(pending, {})(std::nullopt);
    EXPECT_EQ(cancels, 0);
    // Starts a sync from the drawer and returns its dialog, or null if none came or it holds
    // something other than a SyncDialog. The earlier callback has to be used up before the call,
    // or the wait would take an old run for the new one.
    auto openBox = [&]() -> AppDialog* {
        QTest::mouseClick(screen->menuButton(), Qt::LeftButton);
        QTest::mouseClick(screen->drawer()->entry(QStringLiteral("sync")), Qt::LeftButton);
        AppDialog* dialog = nullptr;
        if (!waitFor([&] { return bool(pending) && (dialog = openDialog(root.get())) != nullptr; }))
            return nullptr;
        return qobject_cast<SyncDialog*>(dialog->content()) ? dialog : nullptr;
    };
    auto shownToasts = [&] {
        QStringList titles;
        for (Toast* t : root->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly))
            if (!t->isClosing())
                titles << t->title();
        return titles;
    };

    // A way of closing the box that must not cancel the run, with the words that name it in a
    // failure message.
    struct Stray {
        const char* what;
        std::function<void(AppDialog*)> close;
    };
    // The point (3, 3) is in the corner of the AppDialog, which reaches past the box it shows, so
    // the click lands beside the content.
    for (const Stray& stray : {Stray{"a click beside the box",
                                     [](AppDialog* d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3)); }},
                               Stray{"Escape", [](AppDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }}}) {
        SCOPED_TRACE(stray.what);
        AppDialog* dialog = openBox();
        ASSERT_NE(dialog, nullptr);
        stray.close(dialog);
        ASSERT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));
        settle();
        EXPECT_EQ(cancels, 0);
        ASSERT_TRUE(pending) << "the run goes on";
        // Ends the run after its box has gone. That also empties the variable, which the next
        // openBox() needs.
        std::exchange(pending, {})(std::nullopt);
        settle();
        EXPECT_TRUE(shownToasts().isEmpty()) << "a good end behind a closed box is told nowhere";
    }

    AppDialog* dialog = openBox();
    ASSERT_NE(dialog, nullptr);
    auto* content = qobject_cast<SyncDialog*>(dialog->content());
    // With exactly one button, first() below is sure to be Cancel.
    ASSERT_EQ(content->buttons().size(), 1);
    QTest::mouseClick(content->buttons().first(), Qt::LeftButton); // Cancel
    ASSERT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));
    EXPECT_EQ(cancels, 1);
    // Cancelling does not end the run by itself: the exchange still has to report back through its
    // callback, and the test plays that part. The message comes from this report and not from the
    // click.
    std::exchange(pending, {})(QStringLiteral("The synchronisation was cancelled"));
    settle();
    EXPECT_EQ(shownToasts(), QStringList{ChartSync::cancelledText()});
    // The tests run in Hungarian unless they switch, so the text is checked for the words saying
    // that nothing was saved.
    EXPECT_TRUE(ChartSync::cancelledText().contains(QStringLiteral("semmi sem került mentésre")));
}

TEST_F(MainWindow, AChangeOfTheChartRebuildsOnceAndAnotherWheelChangeOnceMore)
{
    start();
    openStoredChart(QStringLiteral("Anna"));
    settle();
    // Read after the chart has opened and settled, so the builds caused by opening it are not part
    // of the two differences below.
    const int before = screen->buildCount();
    HoroscopeManager::triggerChanged();
    settle();
    EXPECT_EQ(screen->buildCount(), before + 1) << "its own \"astrogram.changed\" does not rebuild again";
    Events::trigger(QStringLiteral("astrogram.changed"));
    settle();
    EXPECT_EQ(screen->buildCount(), before + 2) << "a change raised elsewhere does";
}

TEST_F(MainWindow, ToolbarButtonSetsFollowWidthAndChart)
{
    start(600, 800);
    Toolbar* narrow = screen->toolbar();
    EXPECT_FALSE(narrow->wide());
    EXPECT_EQ(narrow->buttonNames(), (QStringList{"toolbarNew", "toolbarSpecial", "toolbarOpen", "toolbarRecent",
                                                  "toolbarSettings"}));
    RadixHoroscopePtr anna = openStoredChart(QStringLiteral("Anna"));
    // Fetched again after the chart opens and after later rebuilds, because a rebuild may put a
    // new toolbar in place of the one held so far.
    narrow = screen->toolbar();
    EXPECT_EQ(narrow->buttonNames(), (QStringList{"toolbarSave", "toolbarOpen", "toolbarRecent", "toolbarName"}));
    EXPECT_TRUE(narrow->button(QStringLiteral("toolbarSave"))->isEnabled()) << "narrow: any radix chart";

    root->resize(1200, 800);
    settle();
    Toolbar* wide = screen->toolbar();
    EXPECT_TRUE(wide->wide());
    EXPECT_FALSE(wide->buttonNames().contains(QStringLiteral("toolbarSettings")));
    // The same unmodified chart as before: at 600 pixels its save button is enabled, at 1200 it
    // waits for a change. The width alone decides between the two rules.
    EXPECT_FALSE(wide->button(QStringLiteral("toolbarSave"))->isEnabled()) << "wide: only a modified chart";

    RadixHoroscopePtr bela = openStoredChart(QStringLiteral("Béla"));
    auto pair = std::make_shared<SynastryHoroscope>(*anna, *bela);
    HoroscopeManager::add(pair);
    settle();
    wide = screen->toolbar();
    EXPECT_FALSE(wide->button(QStringLiteral("toolbarNotes"))->isEnabled());
    EXPECT_FALSE(wide->button(QStringLiteral("toolbarSave"))->isEnabled());
    pair->isModified = true;
    // Setting the flag is a plain assignment that nobody is told of; the event makes the screen
    // rebuild and read it.
    HoroscopeManager::triggerChanged(pair);
    settle();
    EXPECT_TRUE(screen->toolbar()->button(QStringLiteral("toolbarSave"))->isEnabled()) << "follows the pair's flag";

    root->resize(600, 800);
    settle();
    EXPECT_FALSE(screen->toolbar()->button(QStringLiteral("toolbarSave"))->isEnabled()) << "narrow: not for a pair";

    // The recent menu: one entry per chart, separators only between.
    QMenu* menu = screen->toolbar()->buildRecentMenu();
    // For n charts there are n entries and n - 1 separators, 2n - 1 in all: two charts give 3
    // actions, three give 5. The charts opened above make sure that the list is not empty.
    EXPECT_EQ(menu->actions().size(), HoroscopeManager::recent().size() * 2 - 1);
    // The menu is built for the caller, who has to delete it.
    delete menu;
}

TEST_F(MainWindow, TheDrawerWithoutChartAndWithOne)
{
    start();
    QTest::mouseClick(screen->menuButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->drawerHost()->isOpen());
    AppDrawer* drawer = screen->drawer();
    EXPECT_EQ(drawer->entryKeys(), (QStringList{"header", "account", "divider", "new", "open", "import", "divider",
                                                "sync", "ephemeris", "divider", "fullScreen", "settings"}));
    EXPECT_FALSE(drawer->entry(QStringLiteral("import"))->isEnabled()) << "no import page yet";
    EXPECT_FALSE(drawer->entry(QStringLiteral("sync"))->isEnabled()) << "no synchronisation yet";
    EXPECT_EQ(drawer->entry(QStringLiteral("fullScreen"))->text(), QStringLiteral("Teljes képernyő"));
    // Captures the drawer variable by reference, so after drawer is assigned anew below the same
    // function reads the labels of the new one.
    const auto accountShown = [&] {
        return std::pair{drawer->findChild<QLabel*>(QStringLiteral("drawerAccountName"))->text(),
                         drawer->findChild<QLabel*>(QStringLiteral("drawerAccountMail"))->text()};
    };
    EXPECT_EQ(accountShown(), std::pair(QString(), QString())) << "no account signed in";
    QTest::mouseClick(drawer->expandButton(), Qt::LeftButton);
    settle();
    // Asks the screen for its drawer again instead of using the pointer from before, as expanding
    // may have rebuilt it.
    EXPECT_TRUE(screen->drawer()->entryKeys().contains(QStringLiteral("quarter")));

    // Closing the chart from the drawer closes the drawer first; the account it names is the
    // one signed in at its opening, its name as plain text.
    screen->drawerHost()->close();
    // Set while the drawer is closed, so the names have to be read when it opens. The tags in the
    // name would turn into bold type in a label that guesses its format; as plain text they show
    // as typed.
    User::name = QStringLiteral("<b>Kovács</b> Anna");
    User::email = QStringLiteral("anna@example.com");
    openStoredChart(QStringLiteral("Anna"));
    screen->openDrawer();
    drawer = screen->drawer();
    EXPECT_EQ(accountShown(), std::pair(User::name, User::email));
    EXPECT_EQ(drawer->findChild<QLabel*>(QStringLiteral("drawerAccountName"))->textFormat(), Qt::PlainText);
    const QStringList keys = drawer->entryKeys();
    for (const char* k : {"edit", "save", "close", "print", "notes", "stepper"})
        EXPECT_TRUE(keys.contains(QLatin1String(k))) << k;
    QTest::mouseClick(drawer->entry(QStringLiteral("close")), Qt::LeftButton);
    // Checked without a wait, unlike the emptied manager on the next line: the drawer has to be
    // closed by the time the click returns, while closing the chart may take a few events more.
    EXPECT_FALSE(screen->drawerHost()->isOpen());
    EXPECT_TRUE(waitFor([] { return HoroscopeManager::isEmpty(); }));
}

TEST_F(MainWindow, TheChartNameShowsTheStarAndAmberWhileModified)
{
    auto kata = std::make_shared<RadixHoroscope>(ChartDateTime(1990, 3, 5, 9, 5, 7), RadixHoroscope::Options{.name = QStringLiteral("Kata")});
    kata->isModified = true;
    // The first line is the name in capitals with a star while modified; the second is the date
    // with every part filled to two digits, so 9:05:07 in March shows as 03. 05. 09:05:07.
    EXPECT_EQ(HoroscopeName::linesOf(kata), std::make_pair(QStringLiteral("* KATA"), QStringLiteral("1990. 03. 05. 09:05:07")));
    kata->isModified = false;
    EXPECT_EQ(HoroscopeName::linesOf(kata).first, QStringLiteral("KATA"));
    // Without options the chart has no name. The word put in its place is looked up on each call,
    // so it changes with the language though the chart stays the same.
    auto unnamed = std::make_shared<RadixHoroscope>(ChartDateTime(1991, 1, 1));
    EXPECT_EQ(HoroscopeName::linesOf(unnamed).first, QStringLiteral("NÉVTELEN"));
    useLanguage(QStringLiteral("en"));
    EXPECT_EQ(HoroscopeName::linesOf(unnamed).first, QStringLiteral("UNNAMED"));
    auto pair = std::make_shared<SynastryHoroscope>(*kata, *unnamed);
    EXPECT_EQ(HoroscopeName::linesOf(pair).second, QStringLiteral("1990. 03. 05. 09:05:07 - 1991. 01. 01. 00:00:00"));
    // Led by the other chart, the dates follow the names' order.
    pair->paintMode = SynastryPaintMode::outerInner;
    EXPECT_EQ(HoroscopeName::linesOf(pair).first, QStringLiteral("UNNAMED - KATA"));
    EXPECT_EQ(HoroscopeName::linesOf(pair).second, QStringLiteral("1991. 01. 01. 00:00:00 - 1990. 03. 05. 09:05:07"));
    EXPECT_EQ(HoroscopePreview::detailsOf(*pair),
              (QStringList{QStringLiteral("1991. 01. 01. 00:00:00"), QStringLiteral("1990. 03. 05. 09:05:07")}));
    pair->paintMode = SynastryPaintMode::innerOuter;

    // The widget made below is given no chart and takes the current one from the manager, so kata
    // has to be added and marked as modified before it is constructed.
    HoroscopeManager::add(kata);
    kata->isModified = true;
    HoroscopeName name;
    EXPECT_EQ(name.firstLabel()->palette().color(QPalette::WindowText), HoroscopeName::modifiedColor);
}

TEST_F(MainWindow, TheLanguageFlagsSwitchTheTextsAndRaiseSettingsChangedOnce)
{
    useLanguage(QStringLiteral("en"));
    start();
    // A local object although it has a parent: it is destroyed when the test body ends, before
    // TearDown destroys the window, and a QObject leaves its parent as it goes, so it is not
    // deleted twice.
    LanguageSelector selector(screen);
    EXPECT_TRUE(selector.english()->ringed());
    int raised = 0;
    ScopedSubscription sub = Events::on([&](const Event& e) {
        if (e.name == QStringLiteral("settings.changed"))
            ++raised;
    });
    QTest::mouseClick(selector.hungarian(), Qt::LeftButton);
    settle();
    // Exactly one, because changing the language touches both the settings and the texts, and each
    // extra event would make its listeners work again.
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(selector.hungarian()->ringed());
    EXPECT_EQ(App::settings().languageCode, QStringLiteral("hu"));
    EXPECT_EQ(screen->homePage()->transitButton()->text(), QStringLiteral("Mai tranzit"));
}

TEST_F(MainWindow, TheCaptionFollowsTheWindowsMaximisedState)
{
    start();
    AppWindowCaption* caption = screen->caption();
    EXPECT_FALSE(caption->showsRestore());
    root->showMaximized();
    settle();
    // Not every platform honours showMaximized(); without the state there is nothing for the
    // caption to follow, so the test is skipped and not failed.
    if (!root->isMaximized())
        GTEST_SKIP() << "the platform does not maximise";
    EXPECT_TRUE(caption->showsRestore());
}

} // namespace

TEST(WindowEdgesTest, EdgesAndCornersShowTheirShapeAndAPressResizesThroughTheSystem)
{
    quietUi();
    QWidget window;
    window.resize(800, 600);
    // The child fills the window and has a cursor of its own, so the edges have to win over a
    // control lying on them and give its shape back once the pointer is inside.
    auto* inner = new QWidget(&window);
    inner->setGeometry(0, 0, 800, 600);
    inner->setCursor(Qt::PointingHandCursor);
    auto* edges = new WindowEdges(&window);
    QList<Qt::Edges> asked;
    // Replaces the request to the system, so that no real resize starts and the edges asked for
    // can be read afterwards.
    edges->startResize = [&](QWindow*, Qt::Edges e) {
        asked << e;
        return true;
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Input goes to the native window and not to a widget, so Qt itself picks the receiver, as it
    // does for a real mouse.
    QWindow* handle = window.windowHandle();
    // A click inside first: no button is left down from earlier input.
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(400, 300));
    settle();
    struct Case {
        QPoint at;
        Qt::Edges edges;
        Qt::CursorShape shape;
    };
    // The window is 800 by 600, so 798 and 598 are one pixel short of the last column and row. At
    // (798, 1) two edges meet, and the corner has to report both with the diagonal shape instead
    // of either one alone.
    const Case cases[] = {
        {{798, 300}, Qt::RightEdge, Qt::SizeHorCursor},
        {{1, 300}, Qt::LeftEdge, Qt::SizeHorCursor},
        {{400, 1}, Qt::TopEdge, Qt::SizeVerCursor},
        {{400, 598}, Qt::BottomEdge, Qt::SizeVerCursor},
        {{1, 1}, Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
        {{798, 598}, Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
        {{798, 1}, Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
        {{1, 598}, Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        // Each round starts from inside, so a shape left by the case before cannot pass for the
        // right one.
        QTest::mouseMove(handle, QPoint(400, 300));
        settle();
        EXPECT_EQ(handle->cursor().shape(), Qt::PointingHandCursor) << "inside, the control's own shape";
        QTest::mouseMove(handle, c.at);
        settle();
        EXPECT_EQ(handle->cursor().shape(), c.shape);
        asked.clear();
        QTest::mousePress(handle, Qt::LeftButton, {}, c.at);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, c.at);
        // One press asks once; the release after it must not ask again.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first(), c.edges);
    }
    asked.clear();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_TRUE(asked.isEmpty()) << "a press inside is the control's";
    window.showMaximized();
    settle();
    // The same point counted as the left edge in the cases above, so it is the maximised state
    // that makes the press pass through.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 300));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(1, 300));
    EXPECT_TRUE(asked.isEmpty()) << "a maximised window has no edges";
}

TEST_F(MainWindow, WithAChartOpenTheTitleBesideTheNameStillMaximisesOnADoubleClick)
{
    ASSERT_NE(start(1400, 800), nullptr);
    openStoredChart(QStringLiteral("Kata"));
    settle();
    QToolButton* name = screen->toolbar()->button(QStringLiteral("toolbarName"));
    ASSERT_NE(name, nullptr);
    QWidget* slot = name->parentWidget();
    // The test needs free room beside the name: the point used below is 40 pixels past the button,
    // and a slot at least 100 pixels wider than the button is meant to hold it.
    ASSERT_GT(slot->width(), name->width() + 100) << "the name button is only as wide as the name";
    auto* lines = name->findChild<HoroscopeName*>();
    ASSERT_NE(lines, nullptr);
    // The button has to be at least as wide as the text measured in the label's own font, or the
    // name would be cut off.
    EXPECT_GE(name->width(), QFontMetrics(lines->firstLabel()->font()).horizontalAdvance(QStringLiteral("KATA")))
        << "and the whole name shows";
    EXPECT_EQ(lines->firstLabel()->text(), QStringLiteral("KATA"));
    const QPoint beside(name->geometry().right() + 40, slot->height() / 2);
    // No child at this point means that the slot itself gets the double click, which then has to
    // find its way to the caption's behaviour.
    ASSERT_EQ(slot->childAt(beside), nullptr);
    QTest::mouseDClick(slot, Qt::LeftButton, {}, beside);
    settle();
    EXPECT_TRUE(root->isMaximized());
    EXPECT_EQ(openDialog(root.get()), nullptr) << "the double click did not edit the chart";
    // The same gesture again has to bring the window back, so both directions are covered.
    QTest::mouseDClick(slot, Qt::LeftButton, {}, beside);
    settle();
    EXPECT_FALSE(root->isMaximized());
}

TEST_F(MainWindow, F10TheDrawerAndTheToolbarOpenTheSettings)
{
    start();
    Navigator* nav = root->navigator();
    // Reads the top route at the moment of the call, and with nothing on the navigator it is
    // simply false, so it serves both the wait for opening and the wait for closing.
    auto opened = [&] {
        const Route* top = nav->topRoute();
        return top && top->settings.name == QLatin1String("/settings");
    };
    // Goes back to the bare home screen and waits until the navigator is empty, so the next way
    // cannot find settings still open from the last one. A failed assertion in here leaves this
    // lambda, not the whole test.
    auto close = [&] {
        nav->pop();
        ASSERT_TRUE(waitFor([&] { return !opened() && nav->depth() == 0; }));
        settle();
    };
    // The widgets are looked up inside each function, when it is called, because the toolbar or
    // the drawer may have been rebuilt since the round before.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"F10", [&] { QTest::keyClick(root->windowHandle(), Qt::Key_F10); }},
        {"toolbar", [&] { QTest::mouseClick(screen->toolbar()->button(QStringLiteral("toolbarSettings")), Qt::LeftButton); }},
        {"drawer entry", [&] {
             screen->openDrawer();
             QTest::mouseClick(screen->drawer()->entry(QStringLiteral("settings")), Qt::LeftButton);
         }},
        {"drawer header", [&] {
             screen->openDrawer();
             QTest::mouseClick(screen->drawer()->findChild<QToolButton*>(QStringLiteral("drawerHeaderSettings")), Qt::LeftButton);
         }},
    };
    for (const auto& [way, trigger] : ways) {
        SCOPED_TRACE(way);
        trigger();
        ASSERT_TRUE(waitFor(opened));
        // The route is on top before its page need exist, so the page's own widget is waited for
        // separately.
        EXPECT_TRUE(waitFor([&] { return root->findChild<SettingsRoot*>() != nullptr; }));
        close();
    }
}

namespace {

// The widgets whose least width adds up past the window's, widest first.
std::string widestMinimums(QWidget* root)
{
    QList<std::pair<int, QString>> rows;
    // isVisibleTo() asks whether the widget would show with the root shown, so hidden pages are
    // left out. The limit of 150 pixels drops small controls that would bury the wide ones.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisibleTo(root) && w->minimumSizeHint().width() > 150)
            rows.append({w->minimumSizeHint().width(), QString::fromLatin1(w->metaObject()->className()) +
                                                           QLatin1Char('#') + w->objectName()});
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QString out;
    // Stops after twelve rows, or earlier when there are fewer, to keep the message readable.
    for (qsizetype i = 0; i < std::min<qsizetype>(rows.size(), 12); ++i)
        out += QStringLiteral("\n  %1 %2").arg(rows[i].first).arg(rows[i].second);
    return out.toStdString();
}

} // namespace

// A window takes the width asked for across the layouts' edges: the header once pushed a 650
// pixel window to 817 on a resize to 700 (past a screen of 700, the caption buttons off it),
// and a window of 1100 asked for 700 or 600 kept the least width of the layout it was leaving.
TEST_F(MainWindow, TheWindowTakesTheWidthAskedForAcrossTheLayoutsEdges)
{
    start(650, 600);
    // A long name and a second open chart fill the header, which makes its least width as
    // demanding as possible before the resizes begin.
    openStoredChart(QStringLiteral("Kovácsné Szabó Erzsébet Mária Magdolna"));
    HoroscopeManager::newTransit();
    settle();
    // One window goes through all widths in turn, because the layout being left can hold it back
    // as much as the one being entered. The steps cross 700 and 1000 by small amounts (690 to 700,
    // 999 to 1000) and by jumps (1100 to 700, 600 to 1100, 1100 to 620).
    for (int width : {690, 700, 650, 700, 760, 999, 1000, 1100, 700, 600, 1100, 620}) {
        SCOPED_TRACE(width);
        root->resize(width, 600);
        settle();
        EXPECT_EQ(root->width(), width) << widestMinimums(root.get());
        const QRect closeAt(screen->caption()->closeButton()->mapTo(root.get(), QPoint()),
                            screen->caption()->closeButton()->size());
        // The width alone could be right with the button pushed outside. At 620 the window's last
        // column is 619, and the whole button has to lie at or before it.
        EXPECT_TRUE(root->rect().contains(closeAt)) << "the caption's close button stays in the window";
    }
}

// The "Saved!" toast once lay over the caption's minimise, maximise and close buttons and the
// chart's menu button for its three seconds, and a click on them went to the toast. Its own
// close button stands clear of every control, the stepper banner's close button too.
TEST_F(MainWindow, TheSavedToastLeavesTheCaptionAndTheChartMenuToTheirClicks)
{
    ManualToastTimer toasts;
    start();
    toasts.attach(root.get());
    RadixHoroscopePtr chart = openStoredChart(QStringLiteral("Anna"));
    QTest::keyClick(root->windowHandle(), Qt::Key_F12);
    settle();
    chart->description = QStringLiteral("changed");
    chart->isModified = true;
    // Tells the window of the flag, which was set by plain assignment, so that its controls are up
    // to date before the shortcut is pressed.
    HoroscopeManager::triggerChanged(chart);
    settle();
    QTest::keyClick(root->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    Toast* saved = nullptr;
    ASSERT_TRUE(waitFor([&] { return (saved = root->findChild<Toast*>()) != nullptr; }));
    settle();
    EXPECT_EQ(saved->title(), QStringLiteral("Mentve!"));

    AppWindowCaption* caption = screen->caption();
    auto* frameMenu = screen->rightMenuSlot()->findChild<FrameMenu*>();
    ASSERT_NE(frameMenu, nullptr);
    // Brings a widget's rectangle into the window's coordinates. Toast, caption and menu have
    // different parents, and their own geometries could not be compared.
    auto rectIn = [&](const QWidget* w) { return QRect(w->mapTo(root.get(), QPoint()), w->size()); };
    // These four have to be clear of the whole toast. The loop further down asks less of the
    // others: just the toast's close button must not lie on them.
    for (QToolButton* control : {caption->minimizeButton(), caption->maximizeButton(), caption->closeButton(),
                                 frameMenu->menuButton()}) {
        SCOPED_TRACE(control->objectName().toStdString());
        ASSERT_TRUE(control->isVisible());
        EXPECT_FALSE(saved->geometry().intersects(rectIn(control)));
        EXPECT_FALSE(rectIn(saved->closeButton()).intersects(rectIn(control)));
    }
    int controls = 0;
    for (QAbstractButton* control : root->findChildren<QAbstractButton*>()) {
        if (control == saved->closeButton() || !control->isVisibleTo(root.get()))
            continue;
        ++controls;
        EXPECT_FALSE(rectIn(saved->closeButton()).intersects(rectIn(control))) << control->objectName().toStdString();
    }
    // Makes sure that the loop had real controls to compare; with few or no visible buttons it
    // would pass without having shown anything.
    EXPECT_GT(controls, 10);
    QSignalSpy maximised(caption->maximizeButton(), &QToolButton::clicked);
    // The click goes to the window at the button's place, so a toast lying over it would receive
    // it. Clicking the button widget directly would reach it even when covered.
    QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, rectIn(caption->maximizeButton()).center());
    EXPECT_EQ(maximised.count(), 1) << "the click reached the caption's button";
}
