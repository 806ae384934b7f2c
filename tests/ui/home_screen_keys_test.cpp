// The home screen's ways in beside the toolbar, driven by real keys through the window: the
// shortcuts and their conditions, the help overlay, the quick-search overlay, full screen with
// its sliding header, the radix stepper and the launcher quick actions.
#include "ui_support.h"
#include "support/qt_print.h"
#include "route_pages.h"
#include "ui_test_support.h"
#include "home_screen_support.h"

#include "calc/calc.h"
#include "core/db.h"
#include "core/time/date_time_extension.h"
#include "storage/horoscope_manager.h"
#include "support/chart_database.h"
#include "ui/window/app_drawer.h"
#include "ui/navigation/app_router.h"
#include "ui/window/chart_sync.h"
#include "ui/window/home_screen.h"
#include "ui/open_charts/open_charts_preview_dialog.h"
#include "ui/open_charts/open_charts_strip.h"
#include "ui/open_charts/strip_card.h"
#include "ui/window/home_screen_keys.h"
#include "ui/window/my_app.h"
#include "ui/widgets/platform/window_services.h"
#include "ui/window/quick_search_overlay.h"
#include "ui/views/radix_stepper.h"
#include "ui/widgets/input/shortcut_help_overlay.h"
#include "ui/dialogs/open_synastry_dialog.h"
#include "ui/window/toolbar.h"
#include "ui/views/astrogram_page.h"
#include "ui/browser/list_layout.h"
#include "ui/browser/open_horoscope_page.h"
#include "ui/widgets/controls/quick_search_field.h"
#include "ui/widgets/controls/two_line.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include "ui/window/home_page.h"

#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QComboBox>
#include <QExposeEvent>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <functional>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class QuickActionWindowServices : public WindowServices {
public:
    // start() polls this to learn that the home screen has reached its window services.
    static inline bool prevent = false;
    static inline QList<QuickAction> actions;
    // What the application registered for launcher actions; a case calls it with an action's type,
    // as the platform would.
    static inline std::function<void(const QString&)> handler;
    void setBrightness(Brightness) override {}
    void setPreventClose(bool p) override { prevent = p; }
    bool isPreventClose() const override { return prevent; }
    void setQuickActions(const QList<QuickAction>& a) override { actions = a; }
    void setQuickActionHandler(std::function<void(const QString&)> h) override { handler = std::move(h); }
    void setProgress(double) override {}
};

// Holds back a window's exposures, as a window whose first frame waits for its picture to be
// paged in does: the window counts as exposed, but has painted nothing yet.
class ExposureHold : public QObject {
public:
    // Returning true stops the event here, so the filtered window never handles its Expose; other
    // events pass, and so does Expose once holding is false.
    bool eventFilter(QObject*, QEvent* event) override { return holding && event->type() == QEvent::Expose; }
    void release(QWindow* window)
    {
        // Lowered before sending, because sendEvent runs the window's event filters too and this
        // one would swallow the event again.
        holding = false;
        // The region covers the whole window, so that all of it is painted and not just a part.
        QExposeEvent expose(QRegion(QRect(QPoint(), window->size())));
        QCoreApplication::sendEvent(window, &expose);
    }
    bool holding = true;
};

GeoLocation greenwich()
{
    // Longitude comes before latitude in GeoPosition. At longitude 0 with the UTC zone a chart's
    // reading is also its universal time, so no zone change disturbs the step cases.
    return GeoLocation(QStringLiteral("Greenwich"), GeoPosition(0, 51.48), QStringLiteral("UK"), QStringLiteral("UTC"));
}

// Computes a Budapest chart and writes it to the database without opening it in HoroscopeManager.
// Callers use the id that the returned chart has after the save. The default reading is the one
// the suggestion rows show as "1980. 06. 26. 18:30:00, Budapest".
RadixHoroscopePtr savedChart(const QString& name, const ChartDateTime& at = ChartDateTime(1980, 6, 26, 18, 30))
{
    RadixHoroscope::Options o;
    o.name = name;
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    auto chart = std::make_shared<RadixHoroscope>(at, o);
    chart->result = Calc::radixFromHoroscope(chart->chartFields());
    RadixHoroscope::save(chart);
    return chart;
}

// An unsaved chart at Greenwich in the reading's calendar, opened and current.
RadixHoroscopePtr openNew(const ChartDateTime& at)
{
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Lépés");
    o.location = greenwich();
    o.calendarType = at.calendar();
    auto chart = std::make_shared<RadixHoroscope>(at, o);
    // Unlike savedChart this sets no result itself; callers read chart->result once the chart has
    // been opened and the window has settled.
    HoroscopeManager::open(chart);
    settle();
    return chart;
}

// One application window per case over a database of its own. SetUp leaves the window to start(),
// so that a case can first save charts, register the page with other services or change the
// language.
class HomeKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        ensureKeyStorage();
        // The fresh database has to be there before init(), which reads the stored charts' list
        // from it. Cases that save charts and then look at the recent list call init() once more.
        freshChartDatabase();
        HoroscopeManager::reset();
        HoroscopeManager::init();
        // Static, so they would otherwise carry over from the case before.
        QuickActionWindowServices::prevent = false;
        QuickActionWindowServices::actions.clear();
        QuickActionWindowServices::handler = nullptr;
        HomeScreen::registerPage(withWheelPage());
        registerRoutePages();
        // The controller is a singleton and would keep the wheel size of an earlier window.
        AstrogramController::instance().viewportSize.reset();
    }
    void TearDown() override
    {
        // The window goes first, while the manager still holds the charts it shows.
        root.reset();
        HoroscopeManager::reset();
        AppRouter::unregisterPage(QStringLiteral("HomeScreen"));
        // Some cases switch to English; the next ones expect the Hungarian texts.
        useLanguage(QStringLiteral("hu"));
    }
    // Builds the window, shows it and waits until it is active, since keys and focus checks depend
    // on that. beforeShow runs when the size is set but nothing is shown yet, which lets a case
    // hook in ahead of the first Expose event.
    HomeScreen* start(int width = 1200, int height = 800, const std::function<void(MyApp&)>& beforeShow = {})
    {
        MyAppOptions o;
        o.checkForUpdates = false;
        o.windowServices = std::make_unique<QuickActionWindowServices>();
        root = std::make_unique<MyApp>(ThemeMode::light, std::move(o));
        root->resize(width, height);
        if (beforeShow)
            beforeShow(*root);
        root->show();
        QApplication::setActiveWindow(root.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(root.get()));
        settle();
        screen = root->findChild<HomeScreen*>();
        // Shown and active is not enough: the home screen also has to have asked for the close
        // prevention before a case goes on.
        waitFor([&] { return QuickActionWindowServices::prevent; });
        return screen;
    }
    // A key as a person presses it: to whatever holds the focus in the window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent to the QWindow and not to a widget, so that Qt itself picks the receiver by focus
        // and shortcuts get their chance.
        QTest::keyClick(root->windowHandle(), Qt::Key(key), modifiers);
        settle();
    }
    HomeScreenKeys* keys() const { return screen->keys(); }
    std::unique_ptr<MyApp> root;
    // Belongs to root's widget tree: after root.reset() it dangles until start() sets it again.
    HomeScreen* screen = nullptr;
};

} // namespace

// Goes through the chart keys twice, first with nothing open and then with a stored radix chart,
// and ends by closing that chart with the banner up.
TEST_F(HomeKeys, SaveEditAndStepperKeysDoNothingWithoutAChartAndActOnARadixChart)
{
    ManualToastTimer toasts;
    start();
    // The toast timer is attached once the window exists; an empty pending list then shows that no
    // toast was raised.
    toasts.attach(root.get());
    EXPECT_EQ(QApplication::focusWidget(), screen);
    // Each of the four would leave a trace if it acted: a toast for the save, a banner for F12, a
    // dialog for F4, another page for the close.
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_F12);
    press(Qt::Key_F4);
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(keys()->stepperBanner(), nullptr);
    EXPECT_EQ(openDialog(root.get()), nullptr);
    EXPECT_TRUE(toasts.pending.empty());
    EXPECT_TRUE(screen->homePage()->isVisible());

    RadixHoroscopePtr chart = savedChart(QStringLiteral("Anna"));
    HoroscopeManager::open(RadixHoroscope::open(*chart->id));
    settle();
    // The edit below is made on the object the manager holds, as that is the one Ctrl+S saves.
    const auto current = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_NE(current, nullptr);
    current->description = QStringLiteral("changed");
    // Writing to the field directly marks nothing, so the flag is set by hand.
    current->isModified = true;
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(current->isModified) << "Ctrl+Shift+S is not Ctrl+S";
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(current->isModified);
    // Read again from the database by id, which shows that the text was written and not just the
    // flag cleared.
    EXPECT_EQ(RadixHoroscope::open(*chart->id)->description, QStringLiteral("changed"));

    // Ctrl+Tab shows the open charts, as the header's counter does.
    press(Qt::Key_Tab, Qt::ControlModifier);
    AppDialog* dialog = openDialog(root.get());
    ASSERT_NE(dialog, nullptr) << "Ctrl+Tab opens the open-charts dialog";
    auto* preview = qobject_cast<HoroscopesPreviewDialog*>(dialog->content());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->strip()->displayed().size(), 1);
    dialog->closeWith();
    EXPECT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == screen; })) << "the keys come back with the window";

    press(Qt::Key_F12);
    ASSERT_NE(keys()->stepperBanner(), nullptr);
    EXPECT_TRUE(keys()->stepperBanner()->isVisible());
    auto* wheel = screen->mainPage()->findChild<AstrogramPage*>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->stepperButton()->property("radixChart").toBool());
    press(Qt::Key_F12);
    EXPECT_EQ(keys()->stepperBanner(), nullptr) << "the second F12 hides it";
    // The button and F12 work on the same banner, so the drawer's entry below finds one to hide.
    wheel->stepperButton()->click();
    settle();
    ASSERT_NE(keys()->stepperBanner(), nullptr) << "the wheel's stepper button shows it";

    // The drawer's entry hides a banner the key showed.
    screen->openDrawer();
    QPushButton* entry = screen->drawer()->entry(QStringLiteral("stepper"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    QTest::mouseClick(entry, Qt::LeftButton);
    settle();
    EXPECT_EQ(keys()->stepperBanner(), nullptr);

    // Shown again so that closing the chart has a banner to take away.
    press(Qt::Key_F12);
    ASSERT_NE(keys()->stepperBanner(), nullptr);
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([] { return HoroscopeManager::isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return keys()->stepperBanner() == nullptr; })) << "closing the last chart removes it";
}

// A shortcut fills three cells of a row: two for the keys and one for its label. Two shortcuts
// side by side therefore use cells 0 to 2 and 3 to 5.
TEST_F(HomeKeys, F1ListsTheTenShortcutsInTwoColumnsWideAndOneNarrow)
{
    start(1200, 800);
    press(Qt::Key_F1);
    ShortcutHelpOverlay* overlay = keys()->keyboard()->overlay();
    ASSERT_NE(overlay, nullptr);
    // Ten shortcuts, two to a row.
    EXPECT_EQ(overlay->rowCount(), 5);
    EXPECT_EQ(overlay->cellText(0, 2), QStringLiteral("Gyorskeresés"));
    EXPECT_EQ(overlay->cellText(0, 5), QStringLiteral("Képlet megnyitása"));
    // The last of the ten, in the right half of row 4: "ctrl" in cell 3 and "Tab" in cell 4.
    EXPECT_EQ(overlay->cellText(4, 4), QStringLiteral("Tab"));
    EXPECT_EQ(overlay->cellText(4, 3), QStringLiteral("ctrl"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(keys()->keyboard()->showingOverlay());
    // start() constructs the new MyApp before its assignment would drop the old one, so the first
    // window is destroyed here; the language then changes with no window up.
    root.reset();

    useLanguage(QStringLiteral("en"));
    start(600, 800);
    press(Qt::Key_F1);
    overlay = keys()->keyboard()->overlay();
    ASSERT_NE(overlay, nullptr);
    // In one column each shortcut has its own row, so F11 stands in row 7 with its label in cell
    // 2.
    EXPECT_EQ(overlay->rowCount(), 10);
    EXPECT_EQ(overlay->cellText(7, 1), QStringLiteral("F11"));
    EXPECT_EQ(overlay->cellText(7, 2), QStringLiteral("Fullscreen"));
}

// The time comes from a clock the case moves by hand, so the five-second limit is tested to the
// millisecond without waiting.
TEST_F(HomeKeys, TwoQuickActionsWithinFiveSecondsRunOnlyTheFirst)
{
    qint64 now = 1'000'000;
    // Replaces the page that SetUp registered, and has to come before start(), which builds the
    // screen with these services. The clock reads now by reference, so later changes to it are
    // seen.
    HomeScreen::registerPage(withWheelPage({.clock = [&] { return now; }}));
    start();
    ASSERT_EQ(QuickActionWindowServices::actions.size(), 2);
    EXPECT_EQ(QuickActionWindowServices::actions[0].type, QStringLiteral("new_horoscope"));
    EXPECT_EQ(QuickActionWindowServices::actions[1].title, QStringLiteral("Mai tranzit"));
    ASSERT_TRUE(QuickActionWindowServices::handler);

    // Called as the launcher would call it: with the action's type, not its title.
    QuickActionWindowServices::handler(QStringLiteral("today_transit"));
    settle();
    ASSERT_EQ(HoroscopeManager::horoscopes().size(), 1);
    const HoroscopePtr transit = HoroscopeManager::current();
    EXPECT_TRUE(transit->name().startsWith(QStringLiteral("Tranzit - ")));
    EXPECT_TRUE(transit->isModified) << "a new chart, not yet saved";

    // Now 1,005,000, exactly 5000 after the first action: the limit itself still refuses.
    now += 5000;
    QuickActionWindowServices::handler(QStringLiteral("today_transit"));
    settle();
    EXPECT_EQ(HoroscopeManager::horoscopes().size(), 1) << "within 5000 ms of the first";
    // At 1,005,001 the action runs, although a refused one came 1 ms before. The span is counted
    // from the last action that ran, and a refused one does not prolong it.
    now += 1;
    QuickActionWindowServices::handler(QStringLiteral("today_transit"));
    settle();
    EXPECT_EQ(HoroscopeManager::horoscopes().size(), 2) << "5001 ms after the accepted one";
}

// Walks through one search from the key to the opened chart, then through two other ways the
// overlay closes: Escape and a click beside the card.
TEST_F(HomeKeys, CtrlKOpensTheQuickSearchThatFindsAndOpensAChart)
{
    savedChart(QStringLiteral("Ágnes"));
    savedChart(QStringLiteral("Kovács Ágnes"), ChartDateTime(1975, 3, 1, 8, 0));
    savedChart(QStringLiteral("Béla"));
    start(1200, 900);
    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(keys()->quickSearchVisible());
    QuickSearchOverlay* overlay = keys()->quickSearch();
    EXPECT_TRUE(overlay->isVisible());
    // 900 / 42 / 1.5 is 14.28, cut down to 14 rows.
    EXPECT_EQ(overlay->field()->options().maxOptions, 14) << "900 / 42 / 1.5";
    QLineEdit* edit = overlay->field()->lineEdit();
    ASSERT_TRUE(waitFor([&] { return edit->hasFocus(); })) << "the field takes the focus 50 ms later";

    QSignalSpy queries(overlay->field(), &QuickSearchTextField::queried);
    // Typed without accents and in capitals, this must still match both "Ágnes" and "Kovács
    // Ágnes", and leave out "Béla".
    typeText(edit, QStringLiteral("AGNES"));
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(keys()->quickSearchVisible()) << "Ctrl+K in the field is the field's";
    AutocompleteField* field = overlay->field()->field();
    ASSERT_TRUE(waitFor([&] { return field->optionsVisible(); }));
    EXPECT_EQ(queries.count(), 1) << "one query after the pause";
    ASSERT_EQ(field->options().size(), 2);
    EXPECT_EQ(optionName(field->options()[0]), QStringLiteral("Ágnes"));
    EXPECT_EQ(optionName(field->options()[1]), QStringLiteral("Kovács Ágnes"));
    EXPECT_GT(overlay->card()->height(), edit->height() + 100) << "the card holds the list";

    QListWidget* list = field->optionsList();
    // A list's item rectangles are in viewport coordinates, so the click goes to the viewport and
    // not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_TRUE(waitFor([] { return HoroscopeManager::current() != nullptr; }));
    EXPECT_EQ(HoroscopeManager::current()->name(), QStringLiteral("Kovács Ágnes"));
    EXPECT_FALSE(keys()->quickSearchVisible()) << "choosing closes the overlay";
    EXPECT_TRUE(waitFor([&] { return !overlay->isVisible(); }));

    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(keys()->quickSearchVisible());
    // The edit taken at the first opening is used again, as the same overlay is shown each time.
    EXPECT_EQ(edit->text(), QString()) << "each opening starts empty";
    ASSERT_TRUE(waitFor([&] { return edit->hasFocus(); }));
    press(Qt::Key_Escape);
    EXPECT_FALSE(keys()->quickSearchVisible()) << "Escape in the field closes it";
    EXPECT_EQ(QApplication::focusWidget(), screen) << "the shortcuts work again";
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(keys()->quickSearchVisible());
    // The lower left corner of the overlay, well away from the card.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, overlay->height() - 10));
    settle();
    EXPECT_FALSE(keys()->quickSearchVisible()) << "a click beside the card closes it";
}

// Enter on a row opens its chart once it has been read and computed off the window's thread:
// the overlay closes with it and the chart heads the recent list. A row whose chart was deleted
// since the query opens nothing and says so; the overlay stays.
TEST_F(HomeKeys, EnterOnACtrlKRowOpensTheStoredChartAndADeletedOneNothing)
{
    const RadixHoroscopePtr anna = savedChart(QStringLiteral("Anna"));
    const RadixHoroscopePtr gone = savedChart(QStringLiteral("Annamária"));
    start(1200, 900);
    QuickSearchOverlay* overlay = keys()->quickSearch();
    QLineEdit* edit = overlay->field()->lineEdit();
    AutocompleteField* field = overlay->field()->field();
    // Opens the overlay, types the name and highlights its row. beforeEnter runs between the
    // highlight and Return, when the query has been answered but nothing is opened yet. A failed
    // ASSERT in here leaves the lambda, not the whole case.
    const auto choose = [&](const QString& name, const std::function<void()>& beforeEnter) {
        press(Qt::Key_K, Qt::ControlModifier);
        ASSERT_TRUE(waitFor([&] { return edit->hasFocus(); }));
        typeText(edit, name);
        ASSERT_TRUE(waitFor([&] { return field->optionsVisible() && field->options().size() >= 1; }));
        QTest::keyClick(edit, Qt::Key_Down);
        ASSERT_EQ(optionName(field->options()[field->highlighted()]), name);
        beforeEnter();
        QTest::keyClick(edit, Qt::Key_Return);
    };

    choose(QStringLiteral("Annamária"), [&] {
        // Deletes the row over a connection of its own, behind the application's back, so that the
        // list on screen still offers the chart.
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Statement remove(db, "DELETE FROM horoscopes WHERE id = ?");
        // qint64 and int64_t can be two distinct types of the same size; the cast picks the 64-bit
        // overload of bind.
        remove.bind(1, static_cast<int64_t>(*gone->id));
        remove.exec();
    });
    ASSERT_TRUE(waitFor([&] { return !root->findChildren<Toast*>().isEmpty(); })) << "the failure is told";
    EXPECT_EQ(HoroscopeManager::current(), nullptr);
    EXPECT_TRUE(keys()->quickSearchVisible());
    // The failed opening has left the overlay up, and it has to be closed for choose to bring it
    // up anew with Ctrl+K.
    press(Qt::Key_Escape);
    settle();

    choose(QStringLiteral("Anna"), [] {});
    ASSERT_TRUE(waitFor([] { return HoroscopeManager::current() != nullptr; }));
    EXPECT_EQ(HoroscopeManager::current()->name(), QStringLiteral("Anna"));
    // The id is compared as well as the name, so that it is the stored record that was opened.
    EXPECT_EQ(std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current())->id, anna->id);
    EXPECT_FALSE(keys()->quickSearchVisible());
    // The stamp is written after the chart shows.
    EXPECT_TRUE(waitFor([&] {
        return !HoroscopeManager::recent().isEmpty() && HoroscopeManager::recent().first()->id == anna->id;
    })) << "its opened stamp was written";
}

// The start page's recent tiles and the suggestions of its quick search and of Ctrl+K date a chart
// as its header does: a clock time the zone skipped is the reading past the gap, its date too when
// the day moves (Samoa skipped 30 December 2011).

// The chart appeared only once its opened stamp was committed, most of the wait the disk's. It
// shows as soon as it is computed now; the stamp follows it (here it waits for another program's
// write), and the recent list read after the stamp puts the chart first.
TEST_F(HomeKeys, ACtrlKChartShowsBeforeItsOpenedStampIsWritten)
{
    savedChart(QStringLiteral("Anna"));
    savedChart(QStringLiteral("Béla"));
    {
        // Gives Anna the stamp 1000 and Béla 2000, so Béla heads the recent list and only a new
        // stamp can put Anna first. The braces close this connection before the list is read.
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec("UPDATE horoscopes SET last_opened_on = CASE name WHEN 'Anna' THEN 1000 ELSE 2000 END");
    }
    // SetUp ran init() on an empty database; run again, it reads the two charts with their stamps.
    HoroscopeManager::init();
    start(1200, 900);
    ASSERT_EQ(HoroscopeManager::recent().first()->name(), QStringLiteral("Béla"));
    QuickSearchOverlay* overlay = keys()->quickSearch();
    QLineEdit* edit = overlay->field()->lineEdit();
    AutocompleteField* field = overlay->field()->field();
    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return edit->hasFocus(); }));
    typeText(edit, QStringLiteral("Anna"));
    ASSERT_TRUE(waitFor([&] { return field->optionsVisible() && field->options().size() == 1; }));
    QTest::keyClick(edit, Qt::Key_Down);

    SQLite::Database writer = DB::open(DB::horoscopesFile);
    // BEGIN IMMEDIATE takes the write lock at once. In a write-ahead log readers go on beside it,
    // so the chart can be read while the stamp's write has to wait.
    writer.exec("BEGIN IMMEDIATE");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return HoroscopeManager::current() != nullptr; }));
    EXPECT_EQ(HoroscopeManager::current()->name(), QStringLiteral("Anna"));
    // Gives the stamp a chance to be written too early, or its wait to be reported as a failure,
    // before the two checks that follow.
    settle();
    EXPECT_TRUE(root->findChildren<Toast*>().isEmpty()) << "nothing failed";
    EXPECT_EQ(HoroscopeManager::recent().first()->name(), QStringLiteral("Béla")) << "the stamp is not written yet";

    // Nothing was changed in the transaction; ending it just frees the lock for the waiting stamp.
    writer.exec("ROLLBACK");
    ASSERT_TRUE(waitFor([] { return HoroscopeManager::recent().first()->name() == QStringLiteral("Anna"); }));
    EXPECT_TRUE(root->findChildren<Toast*>().isEmpty());
}
// The same three charts are looked for in three places, each time as "name | date, city". Two of
// them have readings their zone skipped; the third is an ordinary one that has to stay as typed.
TEST_F(HomeKeys, RecentTilesAndQuickSearchRowsShowASkippedTimeAsTheReadingItIsCastFor)
{
    const GeoLocation apia(QStringLiteral("Apia"), GeoPosition(-171.76, -13.83), QStringLiteral("WS"),
                           QStringLiteral("Pacific/Apia"));
    const GeoLocation budapest(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                               QStringLiteral("Europe/Budapest"));
    struct Case {
        const char* name;
        GeoLocation place;
        // The reading as entered. At 02:30 on 25 March 1990 Budapest's clocks had jumped from
        // 02:00 to 03:00, so 03:30 is shown; noon of Apia's skipped 30 December becomes noon of
        // the 31st.
        ChartDateTime typed;
        const char* shown;
    } const cases[] = {
        {"Rés Apia", apia, ChartDateTime(2011, 12, 30, 12, 0), "2011. 12. 31. 12:00:00, Apia"},
        {"Rés Budapest", budapest, ChartDateTime(1990, 3, 25, 2, 30), "1990. 03. 25. 03:30:00, Budapest"},
        {"Rés Anna", budapest, ChartDateTime(1980, 6, 26, 18, 30), "1980. 06. 26. 18:30:00, Budapest"},
    };
    QStringList expected;
    for (const Case& c : cases) {
        RadixHoroscope::Options o;
        o.name = QString::fromUtf8(c.name);
        o.location = c.place;
        // The gap exists only under the zone's own rules, so the chart is set to use them.
        o.timeZoneType = TimeZoneType::ZONE;
        auto chart = std::make_shared<RadixHoroscope>(c.typed, o);
        chart->result = Calc::radixFromHoroscope(chart->chartFields());
        RadixHoroscope::save(chart);
        expected << QString::fromUtf8(c.name) + QStringLiteral(" | ") + QString::fromUtf8(c.shown);
    }
    // Every list in this case is sorted before it is compared, as the texts matter here and not
    // their order.
    expected.sort();
    HomeScreenServices services;
    // Puts a quick search on the start page, which the last part of the case types into.
    services.quickSearch = [](QWidget* parent) { return new QuickSearch(true, parent); };
    HomeScreen::registerPage(withWheelPage(std::move(services)));
    // Run after the charts are saved and before the window is built, so that the recent tiles have
    // them.
    HoroscopeManager::init();
    start(1600, 900);

    HomePage* home = screen->homePage();
    ASSERT_TRUE(waitFor([&] { return home->recentTiles().size() == 3; }));
    QStringList tiles;
    for (QWidget* w : home->recentTiles()) {
        auto* tile = qobject_cast<HoroscopeTile*>(w);
        ASSERT_NE(tile, nullptr);
        tiles << tile->title() + QStringLiteral(" | ") + tile->subtitle();
    }
    tiles.sort();
    EXPECT_EQ(tiles, expected) << "the recent list";

    // The suggestion rows of a field, once its pause is run out.
    const auto rowsOf = [&](QuickSearchTextField* search, const QString& text) {
        typeText(search->lineEdit(), text);
        // Restarts the pause with no length: it runs out at the next turn of the event loop and
        // the query follows.
        search->findChild<QTimer*>(QStringLiteral("quickSearchPause"))->start(0);
        QStringList rows;
        // If the three rows do not come in time the list stays empty, and the caller's comparison
        // with expected fails.
        if (!waitFor([&] { return search->field()->optionsVisible() && search->field()->options().size() == 3; }))
            return rows;
        settle();
        QListWidget* list = search->field()->optionsList();
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text() + QStringLiteral(" | ")
                    + list->item(i)->data(QuickSearchTextField::kDetailRole).toString();
        rows.sort();
        return rows;
    };
    press(Qt::Key_K, Qt::ControlModifier);
    QuickSearchOverlay* overlay = keys()->quickSearch();
    // Waits for the opening animation to end as well as for the focus; progress() is 1 when the
    // overlay stands fully open.
    ASSERT_TRUE(waitFor([&] { return overlay->field()->lineEdit()->hasFocus() && overlay->progress() >= 1; }));
    EXPECT_EQ(rowsOf(overlay->field(), QStringLiteral("rés")), expected) << "Ctrl+K";
    // With the overlay closed the click below reaches the start page's own field.
    press(Qt::Key_Escape);

    auto* startSearch = home->quickSearchSlot()->findChild<QuickSearchTextField*>();
    ASSERT_NE(startSearch, nullptr);
    QTest::mouseClick(startSearch->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(rowsOf(startSearch, QStringLiteral("rés")), expected) << "the start page's quick search";
}

// The Ctrl+K quick search lies over the start page blurred and darkened by the veil, its card
// casting a shadow on it; the suggestions stand in the card, each with its name and date.
TEST_F(HomeKeys, CtrlKShowsItsCardWithItsShadowOverTheVeiledPage)
{
    savedChart(QStringLiteral("Ágnes"));
    start(1200, 900);
    // The backdrop read from the window as painted: a loaded machine holds the first frame back
    // while the window's picture is paged in.
    ASSERT_TRUE(waitFor([&] { return root->testAttribute(Qt::WA_Mapped); }));
    // The page without the overlay, against which the veiled picture is measured.
    const QImage before = root->grab().toImage();
    press(Qt::Key_K, Qt::ControlModifier);
    QuickSearchOverlay* overlay = keys()->quickSearch();
    QLineEdit* edit = overlay->field()->lineEdit();
    ASSERT_TRUE(waitFor([&] { return edit->hasFocus() && overlay->progress() >= 1; }));
    typeText(edit, QStringLiteral("agn"));
    AutocompleteField* field = overlay->field()->field();
    ASSERT_TRUE(waitFor([&] { return field->optionsVisible() && field->options().size() == 1; }));
    settle();

    const QImage shown = root->grab().toImage();
    // The card's place is turned into window coordinates, because the picture is of the whole
    // window.
    const QRect card(overlay->card()->mapTo(root.get(), QPoint(0, 0)), overlay->card()->size());
    // A corner of the window is plain ground: blurred it stays itself, under a black veil of 54 %.
    const QPoint corner(5, root->height() - 5);
    const QColor ground = before.pixelColor(corner);
    const QColor veiled = shown.pixelColor(corner);
    for (const auto& [channel, was, is] : {std::tuple{"red", ground.red(), veiled.red()},
                                           std::tuple{"green", ground.green(), veiled.green()},
                                           std::tuple{"blue", ground.blue(), veiled.blue()}}) {
        SCOPED_TRACE(channel);
        // 54 % of 255 is about 138, so 117/255 of each channel is left: a value of 250 comes out
        // near 115. The 3 allows for rounding.
        EXPECT_NEAR(is, was * (255 - 138) / 255.0, 3);
    }
    // Six pixels under the card lie in its shadow, 90 pixels down lie outside it; std::min keeps
    // the second point inside the window.
    const int underCard = qGray(shown.pixel(card.center().x(), card.bottom() + 6));
    const int farBelow = qGray(shown.pixel(card.center().x(), std::min(root->height() - 5, card.bottom() + 90)));
    EXPECT_LT(underCard, farBelow) << "the card's shadow darkens the veiled page under it";
    EXPECT_EQ(shown.pixelColor(card.center().x(), card.top() + 4), ThemeData::current().cardColor)
        << "the card is drawn above its shadow";

    QListWidget* list = field->optionsList();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Ágnes"));
    EXPECT_EQ(list->item(0)->data(QuickSearchTextField::kDetailRole).toString(),
              QStringLiteral("1980. 06. 26. 18:30:00, Budapest"));
    // From the list's viewport to window coordinates, to match the grabbed picture.
    const QRect row = list->visualItemRect(list->item(0)).translated(list->viewport()->mapTo(root.get(), QPoint(0, 0)));
    int inked = 0;
    // Counts the dark pixels in a strip of the row, from 16 to 120 pixels in; on the light card
    // these are the strokes of the letters.
    for (int x = row.left() + 16; x < row.left() + 120; ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            inked += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(inked, 30) << "the row's texts are painted";
    press(Qt::Key_Escape);
}

// Ctrl+K pressed while the window's picture is not yet the page a person sees (before the
// window's first frame, before or after a resize has replaced its picture) blurs the page itself,
// never a blank picture.
TEST_F(HomeKeys, CtrlKBeforeTheWindowHasPaintedItsPageBlursThePageNotABlankPicture)
{
    // Which state the window is in when the key arrives: firstFrameHeld keeps it from painting at
    // all, resized changes its size just before the key.
    const struct {
        const char* what;
        bool firstFrameHeld;
        bool resized;
    } cases[] = {
        {"before the first frame", true, false},
        {"resized before the first frame", true, true},
        {"just resized", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new filter for each case. When it is destroyed at the end of the loop body, QObject
        // takes it off the window by itself.
        ExposureHold hold;
        hold.holding = c.firstFrameHeld;
        // Installed before the window is shown, as the first Expose event would otherwise slip
        // past.
        start(1200, 900, [&](MyApp& window) { window.windowHandle()->installEventFilter(&hold); });
        ASSERT_TRUE(root->windowHandle()->isExposed());
        // WA_Mapped tells whether the window has painted: exposed but not mapped is the state
        // under test.
        if (c.firstFrameHeld)
            ASSERT_FALSE(root->testAttribute(Qt::WA_Mapped));
        else
            ASSERT_TRUE(waitFor([&] { return root->testAttribute(Qt::WA_Mapped); }));
        if (c.resized)
            root->resize(1100, 850);
        // Taken after the resize, so the point is in the corner of the window as it is now.
        const QPoint corner(5, root->height() - 5);
        // grab() renders the widgets itself and needs no frame on the screen, so the true ground
        // colour is known even while the first frame is held.
        const QColor ground = root->grab().toImage().pixelColor(corner);
        // No turn of the event loop between the resize and the key.
        QTest::keyClick(root->windowHandle(), Qt::Key_K, Qt::ControlModifier);
        QuickSearchOverlay* overlay = keys()->quickSearch();
        ASSERT_TRUE(overlay && overlay->isShown());
        // Waits for the blur: plain ground stays itself under it.
        const QImage picture = overlay->picture();
        ASSERT_FALSE(picture.isNull());
        // The picture is in device pixels, so the point is scaled by its pixel ratio: at a ratio
        // of 2, x = 5 is read at 10.
        const QColor blurred = picture.pixelColor(QPointF(QPointF(corner) * picture.devicePixelRatio()).toPoint());
        // Compared with the bare ground and not a darkened one, because picture() is the blurred
        // page before the veil is laid on. A blank picture would be far off.
        EXPECT_NEAR(blurred.red(), ground.red(), 4);
        EXPECT_NEAR(blurred.green(), ground.green(), 4);
        EXPECT_NEAR(blurred.blue(), ground.blue(), 4);
        if (c.firstFrameHeld)
            hold.release(root->windowHandle());
        // Lets the window paint and the overlay finish opening before the next case builds another
        // window.
        ASSERT_TRUE(waitFor([&] { return root->testAttribute(Qt::WA_Mapped) && overlay->progress() >= 1; }));
    }
}

// Closed and opened again before the window has painted over it, the quick search is not read
// into its own backdrop: the page lies under one veil, not two.
TEST_F(HomeKeys, CtrlKOpenedAgainAtOnceVeilsThePageOnce)
{
    start(1200, 900);
    ASSERT_TRUE(waitFor([&] { return root->testAttribute(Qt::WA_Mapped); }));
    const QPoint corner(5, root->height() - 5);
    const QColor ground = root->grab().toImage().pixelColor(corner);
    QuickSearchOverlay* overlay = keys()->quickSearch();
    QLineEdit* edit = overlay->field()->lineEdit();
    press(Qt::Key_K, Qt::ControlModifier);
    // The first opening must be complete, so that the veil has its full strength when the overlay
    // is closed and reopened.
    ASSERT_TRUE(waitFor([&] { return edit->hasFocus() && overlay->progress() >= 1; }));
    // The veil is in the window's picture.
    root->repaint();
    // Sent to the widgets, with no turn of the event loop between the keys.
    QTest::keyClick(edit, Qt::Key_Escape);
    // isShown() turns false with the key itself, while the window's last painted picture still
    // shows the overlay.
    ASSERT_FALSE(overlay->isShown());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Closing has moved the focus, so the key goes to the widget that holds it now; sent straight
    // to that widget it needs no event loop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(overlay->isShown());
    // Waits for the blur, which the overlay then paints.
    const QImage picture = overlay->picture();
    ASSERT_FALSE(picture.isNull());
    const QColor blurred = picture.pixelColor(QPointF(QPointF(corner) * picture.devicePixelRatio()).toPoint());
    const QColor shown = root->grab().toImage().pixelColor(corner);
    // Plain ground stays itself under the blur, and under the veil of 54 % it keeps 117/255.
    for (const auto& [what, is, share] : {std::tuple{"the blurred page", blurred, 1.0},
                                          std::tuple{"the page shown", shown, (255 - 138) / 255.0}}) {
        SCOPED_TRACE(what);
        EXPECT_NEAR(is.red(), ground.red() * share, 4);
        EXPECT_NEAR(is.green(), ground.green() * share, 4);
        EXPECT_NEAR(is.blue(), ground.blue() * share, 4);
    }
    press(Qt::Key_Escape);
}

// A chart is open once: every way of opening a stored chart by its id switches to the open copy,
// with its unsaved edit, so that no second copy takes an edit of its own that a save would lose.
TEST_F(HomeKeys, EveryWayOfOpeningAStoredChartSwitchesToItsOpenCopy)
{
    // Only the ids are kept; what is open in the manager is read from the database for each way
    // anew.
    const qint64 annaId = *savedChart(QStringLiteral("Anna Kovács"))->id;
    const qint64 belaId = *savedChart(QStringLiteral("Béla"))->id;
    start(1400, 900);
    const auto quickSearch = [&] {
        press(Qt::Key_K, Qt::ControlModifier);
        QLineEdit* edit = keys()->quickSearch()->field()->lineEdit();
        ASSERT_TRUE(waitFor([&] { return edit->hasFocus(); }));
        // "Ann" matches one of the two charts, and Return takes it without an arrow key first.
        typeText(edit, QStringLiteral("Ann"));
        AutocompleteField* field = keys()->quickSearch()->field()->field();
        ASSERT_TRUE(waitFor([&] { return field->optionsVisible() && field->options().size() == 1; }));
        press(Qt::Key_Return);
    };
    // The toolbar's menu is a popup of its own, found as the active popup; the tile is picked by
    // the chart's id and not by its position.
    const auto recentMenu = [&] {
        QTest::mouseClick(screen->toolbar()->button(QStringLiteral("toolbarRecent")), Qt::LeftButton);
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
        HoroscopeTile* anna = nullptr;
        for (HoroscopeTile* tile : menu->findChildren<HoroscopeTile*>())
            if (tile->chart()->id == annaId)
                anna = tile;
        ASSERT_NE(anna, nullptr);
        QTest::mouseClick(anna, Qt::LeftButton);
    };
    const auto browser = [&] {
        QTest::mouseClick(screen->toolbar()->button(QStringLiteral("toolbarOpen")), Qt::LeftButton);
        OpenHoroscopePage* page = nullptr;
        // The page is looked up again at each poll, as it comes some time after the click, and its
        // list is usable only when loading is done.
        ASSERT_TRUE(waitFor([&] {
            page = root->findChild<OpenHoroscopePage*>();
            return page && !page->isLoading() && page->isVisible() && page->listLayout();
        }));
        ListLayout* list = page->listLayout();
        ASSERT_EQ(list->charts().size(), 2);
        // The click is on the first row, which has to be Anna's for the checks in the loop below.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(list->charts()[0].get()).center());
        // The browser closes when the chart is opened; the next way must not start with it still
        // up.
        ASSERT_TRUE(waitFor([&] { return root->findChild<OpenHoroscopePage*>() == nullptr; }));
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Ctrl+K, the first letters, Enter", quickSearch},
        {"the toolbar's recent menu", recentMenu},
        {"the chart browser", browser},
    };
    for (const auto& [way, open] : ways) {
        SCOPED_TRACE(way);
        HoroscopeManager::closeAll();
        // Anna is opened and edited, then Béla is opened over it, so that each way has to bring
        // back a chart that is open but not current.
        HoroscopeManager::open(RadixHoroscope::open(annaId));
        const auto anna = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
        ASSERT_NE(anna, nullptr);
        // One minute on, from 18:30 to 18:31, and left unsaved: the database still has 18:30,
        // which tells the open copy from one read again.
        anna->dateTime = anna->dateTime.addSecs(60);
        anna->isModified = true;
        HoroscopeManager::open(RadixHoroscope::open(belaId));
        settle();

        open();
        settle();
        EXPECT_EQ(HoroscopeManager::horoscopes().size(), 2);
        // Compares the shared pointers, so a second copy with equal contents would not pass.
        EXPECT_EQ(HoroscopeManager::current(), anna) << "the open copy is made current";
        EXPECT_EQ(anna->dateTime.minute(), 31) << "with its edit";
        EXPECT_EQ(HoroscopeManager::modifiedStored().size(), 1);
    }
}

TEST_F(HomeKeys, F11TwiceReturnsToTheWindowWithTheHeaderShown)
{
    start();
    QWidget* header = screen->findChild<QWidget*>(QStringLiteral("homeHeader"));
    ASSERT_NE(header, nullptr);
    press(Qt::Key_F11);
    EXPECT_TRUE(screen->isFullScreen());
    EXPECT_TRUE(root->windowState().testFlag(Qt::WindowFullScreen));
    // headerOffset() runs from 0, fully shown, to -1, slid out above the top edge.
    ASSERT_TRUE(waitFor([&] { return keys()->headerOffset() == -1.0; })) << "entering slides the header away";
    EXPECT_FALSE(header->isVisible());

    // The pointer at the top edge brings it back; below the header it goes again.
    QTest::mouseMove(root->windowHandle(), QPoint(300, 5));
    settle();
    EXPECT_EQ(keys()->headerOffset(), 0.0);
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(header->geometry().top(), 0);
    QTest::mouseMove(root->windowHandle(), QPoint(300, 400));
    settle();
    EXPECT_EQ(keys()->headerOffset(), -1.0);

    press(Qt::Key_F11);
    EXPECT_FALSE(screen->isFullScreen());
    EXPECT_FALSE(root->windowState().testFlag(Qt::WindowFullScreen));
    ASSERT_TRUE(waitFor([&] { return header->isVisible(); }));
    EXPECT_EQ(keys()->headerOffset(), 0.0);
    // Full screen lets the header slide over the body; afterwards it must be the layout's first
    // item again and take up room of its own.
    EXPECT_EQ(screen->layout()->indexOf(header), 0) << "the header is back above the body";
    EXPECT_EQ(header->geometry().top(), 0);
    // The body starts below the header and no longer lies under it.
    EXPECT_TRUE(waitFor([&] { return screen->homePage()->mapTo(screen, QPoint(0, 0)).y() >= header->height(); }));

    // Maximising the window from outside while in full screen leaves full screen.
    press(Qt::Key_F11);
    ASSERT_TRUE(screen->isFullScreen());
    // Changes the window's state without the F11 key, as a window manager can, and the screen has
    // to notice and put its header back.
    root->showMaximized();
    EXPECT_TRUE(waitFor([&] { return !screen->isFullScreen(); }));
    EXPECT_TRUE(waitFor([&] { return header->isVisible() && screen->layout()->indexOf(header) == 0; }));
}

// Each row clicks one stepper button on a new chart and compares the whole reading afterwards.
// Step is in seconds, so -864000 is ten days back.
TEST_F(HomeKeys, StepsMoveTheCivilDateTimeInTheChartsOwnCalendarMarkItModifiedAndRecompute)
{
    start(1200, 800);
    struct Case {
        const char* name;
        ChartDateTime from;
        qint64 step;
        int presses;
        ChartDateTime to;
    };
    const auto julian = CalendarType::Julian;
    // The rows cross the borders where date arithmetic goes astray: leap day, new year, midnight.
    // Ten steps of 60 must end where one of 600 does. 1500 is a leap year in the Julian calendar
    // but not in the Gregorian, and the year before 1 is -1, as there is no year 0.
    const Case cases[] = {
        {"-1 day into 29 February", ChartDateTime(2024, 3, 1, 0, 30), -86400, 1, ChartDateTime(2024, 2, 29, 0, 30)},
        {"+1 s into the new year", ChartDateTime(2023, 12, 31, 23, 59, 59), 1, 1, ChartDateTime(2024, 1, 1)},
        {"ten +1 min", ChartDateTime(2000, 1, 1, 12, 0), 60, 10, ChartDateTime(2000, 1, 1, 12, 10)},
        {"one +10 min", ChartDateTime(2000, 1, 1, 12, 0), 600, 1, ChartDateTime(2000, 1, 1, 12, 10)},
        {"+10 h", ChartDateTime(2000, 1, 1, 20, 0), 36000, 1, ChartDateTime(2000, 1, 2, 6, 0)},
        {"-10 days", ChartDateTime(2000, 1, 5), -864000, 1, ChartDateTime(1999, 12, 26)},
        {"-10 s", ChartDateTime(2000, 1, 1), -10, 1, ChartDateTime(1999, 12, 31, 23, 59, 50)},
        {"Julian leap day of 1500", ChartDateTime(1500, 3, 1, 12, 0, 0, 0, julian), -86400, 1,
         ChartDateTime(1500, 2, 29, 12, 0, 0, 0, julian)},
        {"B.C.: the second before AD 1", ChartDateTime(1, 1, 1, 0, 0, 0, 0, julian), -1, 1,
         ChartDateTime(-1, 12, 31, 23, 59, 59, 0, julian)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadixHoroscopePtr chart = openNew(c.from);
        // Cleared so that the flag checked below can come only from the step.
        chart->isModified = false;
        const double jdBefore = chart->result->julianDay;
        // F12 toggles, so it is pressed only when there is no banner; closing the charts at the
        // end of each row takes the banner away.
        if (!keys()->stepperBanner())
            press(Qt::Key_F12);
        ASSERT_NE(keys()->stepperBanner(), nullptr);
        QAbstractButton* button = nullptr;
        // The button is found by the seconds it steps and not by its text, as "+ 1" stands on more
        // than one.
        for (QAbstractButton* b : keys()->stepperBanner()->stepper()->buttons())
            if (RadixStepper::stepOf(b) == c.step)
                button = b;
        ASSERT_NE(button, nullptr);
        QSignalSpy changes(screen, &HomeScreen::rebuilt);
        for (int i = 0; i < c.presses; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
        settle();
        // The open chart object itself is changed, so the pointer from openNew sees the new
        // reading.
        EXPECT_EQ(chart->dateTime, c.to);
        EXPECT_EQ(chart->dateTime.calendar(), c.from.calendar());
        EXPECT_TRUE(chart->isModified);
        // The Julian day must move by the same time: ten steps of 60 s are 600 / 86400, about
        // 0.00694 days. The tolerance of 1e-6 day is under a tenth of a second, so even a step of
        // one second cannot pass unnoticed.
        EXPECT_NEAR(chart->result->julianDay - jdBefore, c.step * c.presses / 86400.0, 1e-6) << "recomputed";
        EXPECT_GE(changes.count(), 1) << "the change reaches the screen";
        // The wheel has to draw the recomputed result and not the one from before the step.
        EXPECT_EQ(AstrogramController::instance().result()->julianDay, chart->result->julianDay);
        HoroscopeManager::closeAll();
        settle();
    }
}

// Budapest's clocks went back from 03:00 to 02:00 on 25 October 2026: 02:30:11 came twice. A
// stored chart of the later one, stepped, moves its instant by the step, whichever hour it
// reaches; a day is a calendar day.
TEST_F(HomeKeys, StepsInTheRepeatedHourMoveTheInstantByTheStep)
{
    start(1200, 800);
    // withFold(true) means the second of the two 02:30:11, after the change, when the clock is one
    // hour ahead of UTC: 01:30:11 UTC. The first one would be 00:30:11.
    const RadixHoroscopePtr saved = savedChart(QStringLiteral("Visszaállítás"),
                                               ChartDateTime(2026, 10, 25, 2, 30, 11).withFold(true));
    ASSERT_EQ(saved->result->gmt.time, ChartDateTime(2026, 10, 25, 1, 30, 11));
    // Opened from the database, so that the fold has to survive being stored.
    HoroscopeManager::open(RadixHoroscope::open(*saved->id));
    settle();
    const auto chart = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_TRUE(chart && chart->result);
    ASSERT_EQ(chart->result->gmt.time, ChartDateTime(2026, 10, 25, 1, 30, 11)) << "opened as saved";
    press(Qt::Key_F12);
    ASSERT_NE(keys()->stepperBanner(), nullptr);
    // The rows build on each other: each starts from the reading the one before it reached, so
    // their order matters.
    struct Case {
        const char* name;
        qint64 step;
        // From 01:30:12 an hour back is 00:30:12 UTC, which is again read as 02:30:12, now in
        // summer time. The day step keeps the clock reading instead: 02:31:12 on the 24th is
        // 00:31:12 UTC, 25 hours before the 01:31:12 it started from.
        ChartDateTime instant;
        ChartDateTime reading;
        bool dst;
    } const cases[] = {
        {"+1 s", 1, ChartDateTime(2026, 10, 25, 1, 30, 12), ChartDateTime(2026, 10, 25, 2, 30, 12).withFold(true), false},
        {"-1 h", -3600, ChartDateTime(2026, 10, 25, 0, 30, 12), ChartDateTime(2026, 10, 25, 2, 30, 12), true},
        {"+1 min", 60, ChartDateTime(2026, 10, 25, 0, 31, 12), ChartDateTime(2026, 10, 25, 2, 31, 12), true},
        {"+1 h", 3600, ChartDateTime(2026, 10, 25, 1, 31, 12), ChartDateTime(2026, 10, 25, 2, 31, 12).withFold(true), false},
        {"-1 day", -86400, ChartDateTime(2026, 10, 24, 0, 31, 12), ChartDateTime(2026, 10, 24, 2, 31, 12), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAbstractButton* button = nullptr;
        for (QAbstractButton* b : keys()->stepperBanner()->stepper()->buttons())
            if (RadixStepper::stepOf(b) == c.step)
                button = b;
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        EXPECT_EQ(chart->result->gmt.time, c.instant);
        // The reading is compared with its fold, which alone tells the two 02:31:12 apart.
        EXPECT_EQ(chart->dateTime, c.reading);
        EXPECT_EQ(chart->result->gmt.isDST, c.dst);
    }
}

TEST_F(HomeKeys, TheStepperShowsOnlyTheOneSecondToOneDayStepsUpTo800Wide)
{
    // The two widths on either side of the limit: 800 is still narrow, 801 is wide.
    for (const int width : {800, 801}) {
        SCOPED_TRACE(width);
        start(width, 700);
        openNew(ChartDateTime(2000, 1, 1));
        press(Qt::Key_F12);
        ASSERT_NE(keys()->stepperBanner(), nullptr);
        RadixStepper* stepper = keys()->stepperBanner()->stepper();
        const bool wide = width > 800;
        EXPECT_EQ(stepper->isWide(), wide);
        // Each step has a plus and a minus button, so 16 buttons are eight steps and 8 are four.
        EXPECT_EQ(stepper->buttons().size(), wide ? 16 : 8);
        EXPECT_EQ(stepper->separatorCount(), wide ? 3 : 2);
        QStringList steps;
        for (QAbstractButton* b : stepper->buttons())
            steps << QString::number(RadixStepper::stepOf(b));
        // The buttons run from the largest step forward to one second back; wide begins at ten
        // days, 864000 s, and narrow at one day, 86400 s.
        EXPECT_EQ(steps.first(), wide ? QStringLiteral("864000") : QStringLiteral("86400"));
        EXPECT_EQ(steps.last(), QStringLiteral("-1"));
        EXPECT_EQ(stepper->buttons().first()->text(), wide ? QStringLiteral("+ 10") : QStringLiteral("+ 1"));
        HoroscopeManager::closeAll();
        settle();
        // The next width gets a window built anew and not this one resized.
        root.reset();
    }
}

// Works on the bare field in a plain window, so it sets up the language and database itself and
// resets the manager at the end.
TEST(QuickSearchField, OnlyTheLastKeystrokeBeforeThePauseQueriesAndRowsShowDateAndCity)
{
    quietUi();
    useLanguage(QStringLiteral("hu"));
    freshChartDatabase();
    savedChart(QStringLiteral("Anna"));
    QWidget window;
    window.resize(700, 500);
    // A pause that never runs out by itself: the test ends it.
    auto* search = new QuickSearchTextField(QuickSearchOptions{.debounce = std::chrono::hours(1)}, &window);
    search->setGeometry(20, 20, 500, 50);
    ASSERT_TRUE(showActive(window));
    search->lineEdit()->setFocus();
    // The pause is a child timer found by its object name; a case ends it early by restarting it
    // with no length.
    auto* pause = search->findChild<QTimer*>(QStringLiteral("quickSearchPause"));
    ASSERT_NE(pause, nullptr);
    QSignalSpy queries(search, &QuickSearchTextField::queried);
    typeText(search->lineEdit(), QStringLiteral("an"));
    settle();
    EXPECT_TRUE(pause->isActive());
    // Typed while the pause for "an" is still running: there must be no query for "an", only the
    // later one for the whole text.
    typeText(search->lineEdit(), QStringLiteral("n"));
    settle();
    EXPECT_EQ(queries.count(), 0);
    pause->start(0);
    ASSERT_TRUE(waitFor([&] { return search->field()->optionsVisible(); }));
    settle();
    ASSERT_EQ(queries.count(), 1);
    EXPECT_EQ(queries.at(0).at(0).toString(), QStringLiteral("ann"));
    QListWidget* list = search->field()->optionsList();
    ASSERT_EQ(list->count(), 1);
    // The extra parentheses keep the commas inside the braces from being read as separators of the
    // macro's arguments.
    EXPECT_EQ((QStringList{list->item(0)->text(), list->item(0)->data(QuickSearchTextField::kDetailRole).toString()}),
              (QStringList{"Anna", "1980. 06. 26. 18:30:00, Budapest"}));

    // The field still holds "ann", so this letter must bring a second query with the text "anna".
    typeText(search->lineEdit(), QStringLiteral("a"));
    settle();
    pause->start(0);
    ASSERT_TRUE(waitFor([&] { return queries.count() == 2; }));
    EXPECT_EQ(queries.at(1).at(0).toString(), QStringLiteral("anna"));
    HoroscopeManager::reset();
}

namespace {

// A quick search of its own, shown in an active window, whose pause the test runs out.
struct LoneQuickSearch {
    QWidget window;
    // Both point to objects that the window owns, so they live as long as this struct.
    QuickSearchTextField* search;
    QTimer* pause;
    // Uses EXPECT for its check, since ASSERT returns from the function with a value and cannot
    // stand in a constructor.
    LoneQuickSearch()
    {
        window.resize(700, 500);
        search = new QuickSearchTextField(QuickSearchOptions{.debounce = std::chrono::hours(1)}, &window);
        search->setGeometry(20, 20, 500, 50);
        EXPECT_TRUE(showActive(window));
        search->lineEdit()->setFocus();
        pause = search->findChild<QTimer*>(QStringLiteral("quickSearchPause"));
    }
    // The texts of the shown rows, each row's name and detail joined by " | ".
    QStringList rows() const
    {
        QStringList out;
        QListWidget* list = search->field()->optionsList();
        // Before a list has been made the pointer can be null; the result is then an empty list.
        for (int i = 0; list && i < list->count(); ++i)
            out << list->item(i)->text() + QStringLiteral(" | ")
                    + list->item(i)->data(QuickSearchTextField::kDetailRole).toString();
        return out;
    }
};

} // namespace

// A suggestion's date is the chart's own reading, as its header shows it: a B.C. year in its
// historical number, read in the chart's calendar, in either language.
TEST(QuickSearchField, ASuggestionShowsTheChartsOwnDateAsItsHeaderDoes)
{
    quietUi();
    freshChartDatabase();
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Caesar");
    o.calendarType = CalendarType::Julian;
    // Local mean time, so that no zone rules are applied to a date so far back.
    o.timeZoneType = TimeZoneType::LMT;
    o.location = GeoLocation(QStringLiteral("Roma"), GeoPosition(12.4833, 41.9), QStringLiteral("IT"),
                             QStringLiteral("Europe/Rome"));
    // Years before Christ are negative with no year 0, so -44 is 44 B.C. and is shown as 44 and
    // not 45.
    auto caesar = std::make_shared<RadixHoroscope>(ChartDateTime(-44, 3, 15, 12, 0, 0, 0, CalendarType::Julian), o);
    caesar->result = Calc::radixFromHoroscope(caesar->chartFields());
    RadixHoroscope::save(caesar);
    const std::pair<const char*, const char*> cases[] = {{"hu", "i.e. 44. 03. 15. 12:00:00"},
                                                         {"en", "B.C. 44. 03. 15. 12:00:00"}};
    for (const auto& [language, date] : cases) {
        SCOPED_TRACE(language);
        useLanguage(QString::fromLatin1(language));
        // Made anew for each language and after the switch, so that its texts are in that language
        // from the start.
        LoneQuickSearch quick;
        typeText(quick.search->lineEdit(), QStringLiteral("Caes"));
        quick.pause->start(0);
        ASSERT_TRUE(waitFor([&] { return quick.search->field()->optionsVisible(); }));
        settle();
        EXPECT_EQ(quick.rows(), QStringList{QStringLiteral("Caesar | %1, Roma").arg(QLatin1String(date))});
        // The suggestion and the opened record must give the same text, so a shortened reading of
        // the date in the list would show here.
        EXPECT_EQ(DateTimeExtension::YYMMDDHHmmss(RadixHoroscope::open(*caesar->id)->dateTime), QLatin1String(date))
            << "the full record reads the same";
    }
    useLanguage(QStringLiteral("hu"));
}

// While another connection holds the chart database, the query waits on the field's worker and
// the window goes on taking keys; the answer of the last text comes once the file is free.
TEST(QuickSearchField, TheQueryWaitsOffTheWindowsThreadAndOnlyTheLastTextIsAnswered)
{
    quietUi();
    useLanguage(QStringLiteral("hu"));
    freshChartDatabase();
    savedChart(QStringLiteral("Anna"));
    savedChart(QStringLiteral("Dani"));
    LoneQuickSearch quick;
    QSignalSpy queries(quick.search, &QuickSearchTextField::queried);
    // Readers go on beside a writer of the write-ahead log: only a connection that takes the file
    // for itself, once the one kept for the run has gone, keeps the queries waiting.
    DB::closeKept(DB::horoscopesFile);
    // Held in an optional so that the connection can be closed in the middle of the case.
    std::optional<SQLite::Database> holder(std::in_place, DB::path(DB::horoscopesFile).toStdString(), SQLite::OPEN_READWRITE);
    // In a write-ahead log BEGIN EXCLUSIVE alone still lets others read; the locking mode is what
    // shuts them out.
    holder->exec("PRAGMA locking_mode = EXCLUSIVE");
    holder->exec("BEGIN EXCLUSIVE");

    typeText(quick.search->lineEdit(), QStringLiteral("an"));
    quick.pause->start(0);
    // The query is announced when the pause ends, before its answer, so the count rises while the
    // file is held.
    ASSERT_TRUE(waitFor([&] { return queries.count() == 1; }));
    typeText(quick.search->lineEdit(), QStringLiteral("n"));
    quick.pause->start(0);
    ASSERT_TRUE(waitFor([&] { return queries.count() == 2; }));
    settle();
    EXPECT_FALSE(quick.search->field()->optionsVisible()) << "no answer while the file is held";

    holder->exec("ROLLBACK");
    // In exclusive locking mode a connection keeps its lock after the transaction ends, so closing
    // it is what frees the file.
    holder.reset();
    ASSERT_TRUE(waitFor([&] { return quick.search->field()->optionsVisible(); }));
    settle();
    // "an" is also in "Dani" and would give two rows; "ann" leaves Anna alone.
    EXPECT_EQ(quick.rows(), QStringList{QStringLiteral("Anna | 1980. 06. 26. 18:30:00, Budapest")})
        << "the answer of \"ann\", not of \"an\"";
}

// The stepper and Ctrl+S are for single charts. The banner has to stay when another radix chart
// becomes current and go when a pair does.
TEST_F(HomeKeys, APairBecomingCurrentRemovesTheBannerAndSaveAndStepperKeysIgnoreIt)
{
    ManualToastTimer toasts;
    start();
    toasts.attach(root.get());
    RadixHoroscopePtr first = openNew(ChartDateTime(1990, 1, 1, 12, 0));
    RadixHoroscopePtr second = openNew(ChartDateTime(1991, 1, 1, 12, 0));
    press(Qt::Key_F12);
    ASSERT_NE(keys()->stepperBanner(), nullptr);
    HoroscopeManager::switchTo(first);
    settle();
    EXPECT_NE(keys()->stepperBanner(), nullptr) << "another radix chart keeps it";

    auto pair = std::make_shared<SynastryHoroscope>(*first, *second);
    HoroscopeManager::add(pair);
    ASSERT_TRUE(waitFor([&] { return keys()->stepperBanner() == nullptr; }));
    // Forgets earlier toasts, so that the check below is about the two keys that follow.
    toasts.pending.clear();
    press(Qt::Key_F12);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(keys()->stepperBanner(), nullptr);
    EXPECT_TRUE(toasts.pending.empty()) << "nothing saved";
    EXPECT_EQ(HoroscopeManager::current(), HoroscopePtr(pair));
}

namespace {

// Moves a closed drop-down to the item holding the value with the arrow keys, as a person does.
void chooseByKeys(QComboBox* box, int value)
{
    // Home puts the box on its first item and Down then walks to the value. The count bounds the
    // walk, so a value that is not in the box ends it on the last item; callers check where it
    // stopped.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentData().toInt() != value; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    settle();
}

OpenSynastryDialog* pairDialog(QWidget* root)
{
    // Null when no dialog is open and also when the open one holds something else, so one check
    // covers both.
    AppDialog* d = openDialog(root);
    return d ? qobject_cast<OpenSynastryDialog*>(d->content()) : nullptr;
}

} // namespace

TEST_F(HomeKeys, APairIsEditedThroughF4TheToolbarTheNameAndTheDrawer)
{
    start(1400, 900);
    RadixHoroscopePtr a = openNew(ChartDateTime(1990, 1, 1, 12, 0));
    RadixHoroscopePtr b = openNew(ChartDateTime(1991, 1, 1, 12, 0));
    RadixHoroscopePtr c = openNew(ChartDateTime(1962, 2, 4, 15, 30));
    RadixHoroscopePtr d = openNew(ChartDateTime(1975, 7, 7, 7, 0));
    // openNew gives every chart the same name; these two get their own so that the boxes' texts
    // can be told apart later.
    c->setName(QStringLiteral("Cecil"));
    d->setName(QStringLiteral("Dóra"));
    auto pair = std::make_shared<SynastryHoroscope>(*a, *b);
    HoroscopeManager::add(pair);
    ASSERT_TRUE(waitFor([&] { return HoroscopeManager::current() == HoroscopePtr(pair); }));
    settle();

    press(Qt::Key_F4);
    OpenSynastryDialog* dialog = pairDialog(root.get());
    ASSERT_NE(dialog, nullptr) << "F4 opens the pair dialog";
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Módositás"));
    // The items carry the index into candidates() as their data, so the index is looked up there
    // and not taken from the order of opening.
    const int cIndex = int(dialog->candidates().indexOf(c));
    const int dIndex = int(dialog->candidates().indexOf(d));
    chooseByKeys(dialog->secondBox(), dIndex);
    chooseByKeys(dialog->firstBox(), cIndex);
    // Both are checked after the second change, as setting one box must not have moved the other.
    ASSERT_EQ(dialog->firstBox()->currentData().toInt(), cIndex);
    ASSERT_EQ(dialog->secondBox()->currentData().toInt(), dIndex);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    settle();
    // The pair object is changed in place: the first box gives inner and the second outer, and the
    // pair stays current.
    EXPECT_EQ(pair->inner, c);
    EXPECT_EQ(pair->outer, d);
    EXPECT_EQ(HoroscopeManager::current(), HoroscopePtr(pair));
    const AstrogramController& wheel = AstrogramController::instance();
    // The first planet's longitude serves as a mark of whose result is drawn; the two charts lie
    // years apart.
    ASSERT_TRUE(waitFor([&] {
        return wheel.result() && wheel.outerResult() &&
               wheel.result()->planets.first()->longitude == c->result->planets.first()->longitude &&
               wheel.outerResult()->planets.first()->longitude == d->result->planets.first()->longitude;
    })) << "the wheel draws the changed pair";
    ASSERT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));

    // The toolbar's edit button and the chart name lead to the same dialog.
    for (const QString& name : {QStringLiteral("toolbarEdit"), QStringLiteral("toolbarName")}) {
        QToolButton* button = screen->toolbar()->button(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        OpenSynastryDialog* again = pairDialog(root.get());
        ASSERT_NE(again, nullptr) << name.toStdString();
        // Each later opening has to start from the pair as it was changed, not from the two charts
        // it was made of.
        EXPECT_EQ(again->firstBox()->currentText(), QStringLiteral("Cecil"));
        EXPECT_EQ(again->secondBox()->currentText(), QStringLiteral("Dóra"));
        // Closed without a choice, and waited for, so that the next click finds the window free.
        openDialog(root.get())->closeWith();
        ASSERT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));
    }
    screen->openDrawer();
    settle();
    QPushButton* entry = screen->drawer()->entry(QStringLiteral("edit"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    QTest::mouseClick(entry, Qt::LeftButton);
    settle();
    EXPECT_NE(pairDialog(root.get()), nullptr) << "the drawer's entry";
}

namespace {

// A key as a person presses it while a dialog stands over the window: to the window that has
// the keys.
void pressActive(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // press() goes to root's window, which a dialog takes the keys from; this one asks Qt which
    // window has them at the moment.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key(key), modifiers);
    settle();
}

} // namespace

// Ctrl+Tab's switcher starts on the current chart; Left and Right move its highlight over the
// cards and Return switches to the highlighted one. Left once moved nothing and Return ran
// "Close all".
TEST_F(HomeKeys, CtrlTabArrowsMoveTheHighlightAndReturnSwitchesToIt)
{
    start();
    QList<HoroscopePtr> open;
    for (const char* name : {"Anna", "Béla", "Cili"}) {
        HoroscopeManager::open(RadixHoroscope::open(*savedChart(QString::fromUtf8(name))->id));
        settle();
        // Keeps the manager's own objects, since the strip's cards are looked up by them below.
        open << HoroscopeManager::current();
    }
    auto openSwitcher = [&]() -> HoroscopesPreviewDialog* {
        press(Qt::Key_Tab, Qt::ControlModifier);
        AppDialog* dialog = openDialog(root.get());
        // Null also when the dialog never gets the keys, because pressActive would then send them
        // to another window.
        if (!dialog || !waitFor([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }))
            return nullptr;
        return qobject_cast<HoroscopesPreviewDialog*>(dialog->content());
    };
    HoroscopesPreviewDialog* preview = openSwitcher();
    ASSERT_NE(preview, nullptr);
    PreviewStrip* strip = preview->strip();
    // The chart whose card has the keys and wears the highlight.
    auto highlighted = [&]() -> QString {
        for (const HoroscopePtr& h : open) {
            auto* card = static_cast<strip_detail::StripCard*>(strip->cardOf(h));
            // Both are needed: the keyboard focus decides where Return goes, and showsKeyFocus()
            // is what a person sees. The result is empty when no card has both.
            if (card && QApplication::focusWidget() == card && card->showsKeyFocus())
                return h->name();
        }
        return QString();
    };
    auto currentName = [] { return HoroscopeManager::current() ? HoroscopeManager::current()->name() : QString(); };
    EXPECT_EQ(highlighted(), QStringLiteral("Cili")) << "the switcher starts on the current chart";
    pressActive(Qt::Key_Left);
    EXPECT_EQ(highlighted(), QStringLiteral("Béla"));
    // The cards stand in the order of opening: from Béla the first Left reaches Anna, and the
    // second has nowhere to go and must not wrap round to Cili.
    pressActive(Qt::Key_Left);
    pressActive(Qt::Key_Left);
    EXPECT_EQ(highlighted(), QStringLiteral("Anna")) << "the first card keeps it";
    pressActive(Qt::Key_Right);
    EXPECT_EQ(highlighted(), QStringLiteral("Béla"));
    pressActive(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));
    EXPECT_EQ(currentName(), QStringLiteral("Béla"));
    EXPECT_EQ(HoroscopeManager::horoscopes().size(), 3) << "no chart closed";

    // Return at once keeps the current chart and ends the switcher.
    ASSERT_NE(openSwitcher(), nullptr);
    // The keypad's Enter is a key of its own in Qt and has to work as Return does.
    pressActive(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(waitFor([&] { return openDialog(root.get()) == nullptr; }));
    EXPECT_EQ(currentName(), QStringLiteral("Béla"));
    EXPECT_EQ(HoroscopeManager::horoscopes().size(), 3);
}

// Ctrl+O's browser takes the keys in its search field: what is typed next narrows the list.
TEST_F(HomeKeys, CtrlOOpensTheBrowserWithTheKeysInItsSearchField)
{
    savedChart(QStringLiteral("Anna"));
    start();
    press(Qt::Key_O, Qt::ControlModifier);
    AppDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = openDialog(root.get())) != nullptr; }));
    OpenHoroscopePage* browser = dialog->findChild<OpenHoroscopePage*>();
    ASSERT_NE(browser, nullptr);
    // The keys go to the window that has the focus, so typing waits until the dialog has it.
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }));
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_N})
        pressActive(key);
    // No click or Tab came before the letters, so they can be in the field only if it took the
    // focus by itself.
    EXPECT_EQ(browser->searchField()->text(), QStringLiteral("an"));
}
