// The settings window: its own navigation and back guard, the grid, the page frame's apply and
// restore, and the general, display, colour and dignity pages, against the real preferences
// store of the test's private HOME.
#include "support/chart_database.h"
#include "ui/dialogs/sign_out_dialog.h"
#include "ui/dialogs/sync_dialog.h"
#include "ui/account/login_screen.h"
#include "online/user.h"
#include "ui/widgets/overlays/toast.h"
#include "support/fake_http_server.h"
#include "storage/horoscope_manager.h"
#include "storage/notebook_entry.h"
#include "online/orvel_api_provider.h"
#include "online/sync.h"
#include "ui_support.h"
#include "route_pages.h"

#include "storage/events.h"
#include "ui/settings/colors_settings_page.h"
#include "ui/dialogs/restore_confirm_dialog.h"
#include "ui/settings/dignities_settings_page.h"
#include "ui/settings/directions_settings_page.h"
#include "ui/settings/display_settings_page.h"
#include "ui/settings/general_settings_page.h"
#include "ui/settings/life_event_schemes_page.h"
#include "ui/settings/orbis_settings_page.h"
#include "ui/settings/rules_settings_page.h"
#include "ui/settings/scores_settings_page.h"
#include "ui/settings/settings_home_page.h"
#include "ui/settings/settings_navigator.h"
#include "ui/widgets/controls/language_selector.h"
#include "ui/window/my_app.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/platform/window_services.h"
#include "ui/widgets/style/app_style.h"
#include "wheel/themes.h"
#include "ui/widgets/style/theme_host.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/controls/colorpicker_button.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/places/geo_position_form.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/places/location_select.h"
#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <SQLiteCpp/SQLiteCpp.h>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Drives the real settings pages with simulated clicks, keys and pastes, then compares the places
// an edit must reach: App::settings(), the JSON string in QSettings, the widgets and the number of
// settings.changed events. Page tests stand SettingsHomePage in a bare host window, while tests of
// routes, theme and sign-out start a whole MyApp. Preferences, brightness and the User fields
// outlive a test, so the fixtures reset them. The SignOut fixture adds a loopback server and a
// chart database, and follows a click through the sync and the question to the sign-in screen.
class BrightnessWindowServices : public WindowServices {
public:
    // Static because the options object takes the services by unique_ptr, which leaves a test no
    // pointer to ask. An empty optional means that no brightness was set since SetUp reset it.
    static inline std::optional<Brightness> brightness;
    void setBrightness(Brightness b) override { brightness = b; }
    void setPreventClose(bool) override {}
    bool isPreventClose() const override { return false; }
    void setQuickActions(const QList<QuickAction>&) override {}
    void setQuickActionHandler(std::function<void(const QString&)>) override {}
    void setProgress(double) override {}
};

// The fake light desktop gives ThemeMode::system a fixed outcome, which the theme restore test
// relies on when it expects Brightness::light, whatever the machine's own desktop uses. The update
// check is off, so no such request runs beside a test.
MyAppOptions quietOptionsWithServices()
{
    MyAppOptions o;
    o.systemColorScheme = std::make_unique<LightDesktopScheme>();
    o.checkForUpdates = false;
    o.windowServices = std::make_unique<BrightnessWindowServices>();
    return o;
}

// This string is both the key in showAspects and the tail of the checkbox's object name, "aspect_"
// plus the value, so one constant finds the widget and checks the setting.
const QString conjunction = Aspect(Aspect::CONJUNCTION).value();
const QString sextile = Aspect(Aspect::SEXTILE).value();

// Reads the string through a new QSettings each time. Before the first save the key is missing and
// the result is an empty string, so tests that expect no write compare two calls of this with each
// other.
QString stored()
{
    return QSettings().value(QStringLiteral("settings")).toString();
}

// Counts "settings.changed" as the bus delivers it.
struct ChangeCount {
    int count = 0;
    // Counting starts where the object is declared, so tests declare it after the preparation
    // whose events they don't want counted. The lambda keeps this, so a ChangeCount must stay
    // where it was built and can't be copied or moved elsewhere.
    ScopedSubscription sub = Events::on([this](const Event& e) {
        if (e.name == QLatin1String("settings.changed"))
            ++count;
    });
    // Runs the pending events before reading, so that a late second announcement is counted as
    // well as the expected one. The count adds up over the object's life: a test with a second
    // phase calls this first and then sets count to 0 itself.
    int settled()
    {
        settle();
        return count;
    }
};

// The preferences file cannot be written while this lives: a folder stands at its path.
struct RefusingStore {
    // Declared before moved, which is built from it: members are initialised in the order of
    // declaration, so swapping the two would read an unset path.
    QString path = QSettings().fileName();
    QString moved = path + QStringLiteral(".kept");
    RefusingStore()
    {
        // Writes out what QSettings still holds in memory, so that the file moved away below is
        // complete when the destructor brings it back.
        QSettings().sync();
        // QFile::rename does not overwrite an existing file. A .kept file left by a run that was
        // cut short would make the move fail, so it goes first.
        QFile::remove(moved);
        QFile::rename(path, moved);
        QDir().mkpath(path);
    }
    // Undoes the constructor in reverse: the folder must leave the path before the kept file can
    // be renamed back onto it. Tests put the object in an inner block, so the store works again
    // once that block ends.
    ~RefusingStore()
    {
        QDir(path).removeRecursively();
        QFile::rename(moved, path);
    }
};

// Waits because the dialog need not be open at once after the click. When the wait runs out the
// result is null, so callers assert on it before they use it.
AppDialog* dialogOver(QWidget* window)
{
    AppDialog* found = nullptr;
    waitFor([&] { return (found = openDialog(window)) != nullptr; });
    return found;
}

// An empty answer stands for dismissing the question with Escape; other text names the button to
// click. A failed ASSERT leaves this helper alone and not the calling test, which then goes on to
// its own checks.
void answerRestore(QWidget* window, const QString& answer)
{
    RestoreConfirmDialog* question = nullptr;
    ASSERT_TRUE(waitFor([&] { return (question = openContent<RestoreConfirmDialog>(window)) != nullptr; }));
    if (answer.isEmpty()) {
        QTest::keyClick(AppDialog::of(question), Qt::Key_Escape);
    } else {
        QPushButton* b = question->button(answer);
        ASSERT_NE(b, nullptr) << answer.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Waits until the question is gone and then settles, so that whatever the answer set off has
    // run before the caller counts events or reads settings.
    ASSERT_TRUE(waitFor([&] { return openContent<RestoreConfirmDialog>(window) == nullptr; }));
    settle();
}

// Offers two stages. openPage fills host and home with the settings alone and pushes one nested
// page; openWindow fills root and nav with the whole program and pushes "/settings". The nested
// navigator, home->navigator(), moves between settings pages, while nav opens and closes the
// settings as a whole.
class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("en"));
        ensureKeyStorage();
        // An earlier test's saved settings would otherwise still be in the store. The sync after
        // it takes the removal to the file, which RefusingStore moves about by its path.
        QSettings().remove(QStringLiteral("settings"));
        QSettings().sync();
        BrightnessWindowServices::brightness.reset();
        registerRoutePages();
    }
    // Destroys the windows here, before the later steps of a derived TearDown, which clear the
    // account and the key storage. The raw pointers home and nav dangle from here on.
    void TearDown() override
    {
        root.reset();
        host.reset();
    }

    // The settings window standing alone in a plain window, with a nested page pushed.
    template <class Page>
    Page* openPage(const QString& route, int width = 1000, int height = 800)
    {
        // The assignment destroys the window of an earlier call together with its settings pages.
        // A loop may therefore call openPage once per case, but pointers from the round before are
        // dead afterwards.
        host = hostWindow(width, height);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        home = new SettingsHomePage(App::settings(), host.get());
        layout->addWidget(home);
        home->show();
        settle();
        // The cast gives null when the route builds a page of another type, so tests assert on the
        // result. A base class works too: the restore test asks for SettingsPageFrame and runs
        // over three different pages with it.
        auto* page = qobject_cast<Page*>(home->navigator()->pushNamed(route));
        settle();
        return page;
    }

    // The program's window with "/settings" pushed on its navigator.
    SettingsPage* openWindow(int width = 1600, int height = 1000)
    {
        // A second call builds the new MyApp first and destroys the old one on assignment. That is
        // why nav is fetched again below: the old navigator went with its window.
        root = std::make_unique<MyApp>(ThemeMode::light, quietOptionsWithServices());
        root->resize(width, height);
        root->show();
        settle();
        nav = root->navigator();
        return reopen();
    }
    // Pushes "/settings" again and returns the new page (a closed one may linger until deleted).
    SettingsPage* reopen()
    {
        if (!nav->pushNamed(QStringLiteral("/settings")))
            return nullptr;
        settle();
        // A wide window shows the settings as the content of a dialog, a narrow one as the current
        // page, and SettingsPage may be that widget or lie inside it. The search starts from what
        // is on top, not from the whole window, so that it can't find a closed page.
        QWidget* shown = nav->topDialog() ? nav->topDialog()->content() : nav->currentPage();
        return qobject_cast<SettingsPage*>(shown) ? qobject_cast<SettingsPage*>(shown) : shown->findChild<SettingsPage*>();
    }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<MyApp> root;
    // Owned by host as its child widget, so it is valid only as long as the window openPage made
    // last. Tests that use openWindow leave it null.
    SettingsHomePage* home = nullptr;
    Navigator* nav = nullptr;
};

// --- Window and navigation ---

TEST_F(SettingsWindow, GridColumnsFollowTheGridAndIconsTheApplicationWindow)
{
    struct Case {
        int width;
        int columns;
        int icon;
    };
    // The widths stand on both sides of each step. Columns change at 400, 700 and 900, icons at
    // 400, 600 and 900, so 600 enlarges the icon and keeps 4 columns, while 700 adds columns and
    // keeps the 52 icon.
    const Case cases[] = {{399, 3, 36}, {400, 4, 44}, {599, 4, 44}, {600, 4, 52}, {699, 4, 52},
                          {700, 6, 52}, {899, 6, 52}, {900, 7, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(SettingsGrid::columnsFor(c.width), c.columns);
        EXPECT_EQ(SettingsGrid::iconSizeFor(c.width), c.icon);
    }

    SettingsPage* page = openWindow(1600, 1000);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(nav->topDialog(), nullptr) << "a wide window shows the settings as a box";
    SettingsGrid* grid = page->home()->rootPage()->grid();
    ASSERT_TRUE(waitFor([&] { return grid->width() > 0; }));
    EXPECT_EQ(grid->iconSize(), 64);
    // Seven columns leave six gaps of 8, and the rest is shared in whole pixels: a grid 972 wide
    // gives (972 - 48) / 7 = 132 for a tile.
    EXPECT_EQ(grid->items().first()->width(), (grid->width() - 6 * 8) / 7) << "tiles are square, 8 apart";
    EXPECT_EQ(grid->items().first()->height(), grid->items().first()->width());
    root->resize(899, 1000);
    ASSERT_TRUE(waitFor([&] { return grid->iconSize() == 52; })) << "the window's width, not the box's";
    root->resize(900, 1000);
    ASSERT_TRUE(waitFor([&] { return grid->iconSize() == 64; }));
}

// The order of the labels counts as well as their wording, since the whole lists are compared. The
// language is changed while the window stands open, and the same grid pointer is read again, so
// the living tiles must take new labels; reopening the settings would prove less.
TEST_F(SettingsWindow, TenTilesInBothLanguagesAndSignIn)
{
    const QStringList english{"General", "Display", "Orbises", "Scores", "Colors", "Fixed stars",
                              "Cities", "Life events", "Rules", "Dignities"};
    const QStringList hungarian{"Általános", "Megjelenés", "Orbiszok", "Pontszámok", "Színek", "Állócsillagok",
                                "Települések", "Életesemények", "Szabályok", "Méltóságok"};
    SettingsPage* page = openWindow();
    ASSERT_NE(page, nullptr);
    SettingsRoot* grid = page->home()->rootPage();
    QStringList labels;
    for (SettingsItem* item : grid->grid()->items())
        labels << item->label();
    EXPECT_EQ(labels, english);
    EXPECT_EQ(grid->accountButton()->text(), QStringLiteral("Sign In")) << "no account is signed in";
    EXPECT_TRUE(grid->accountButton()->isEnabled());
    for (const char* built : {"/general", "/display", "/colors", "/dignities", "/rules", "/scores", "/orbis",
                              "/fixed_stars", "/cities", "/life_events"})
        EXPECT_TRUE(grid->tile(QLatin1String(built))->isEnabled()) << built;

    MyApp::setLocale(page, QLocale(QStringLiteral("hu")));
    settle();
    labels.clear();
    for (SettingsItem* item : grid->grid()->items())
        labels << item->label();
    EXPECT_EQ(labels, hungarian);
    EXPECT_EQ(grid->accountButton()->text(), QStringLiteral("Bejelentkezés"));
}

// Two navigators are watched throughout. nested->depth() counts the pages over the grid, so 0
// means the grid itself shows, and nav->depth() falls to 0 when the settings window closes. The
// three ways back must lower the first while a page is open and touch the second only from the
// grid.
TEST_F(SettingsWindow, BackEscapeAndAClickBesideTheBoxGoBackAPageAndCloseOnlyFromTheGrid)
{
    SettingsPage* page = openWindow(1600, 1000);
    ASSERT_NE(page, nullptr);
    SettingsNavigator* nested = page->home()->navigator();
    AppDialog* box = nav->topDialog();
    ASSERT_NE(box, nullptr);

    // The page's back button.
    QTest::mouseClick(page->home()->rootPage()->tile(QStringLiteral("/general")), Qt::LeftButton);
    ASSERT_EQ(nested->depth(), 1);
    auto* general = qobject_cast<GeneralSettingsPage*>(nested->currentPage());
    ASSERT_NE(general, nullptr);
    QTest::mouseClick(general->backButton(), Qt::LeftButton);
    EXPECT_EQ(nested->depth(), 0);
    EXPECT_EQ(nav->topDialog(), box);

    // A click beside the box, then Escape, each on a page.
    nested->pushNamed(QStringLiteral("/display"));
    // The click goes to the AppDialog, which reaches beyond the box it shows, so a point 4 pixels
    // from its corner lies beside the box. With a page open this must act as Back, hence the check
    // that the dialog is not closing.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    EXPECT_EQ(nested->depth(), 0);
    EXPECT_FALSE(box->isClosing());
    nested->pushNamed(QStringLiteral("/colors"));
    QTest::keyClick(nested->currentPage(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(nested->depth(), 0);
    EXPECT_FALSE(box->isClosing());

    // An unknown name shows an empty page, and goes back like any other.
    QWidget* empty = nested->pushNamed(QStringLiteral("/nowhere"));
    EXPECT_EQ(empty->objectName(), QStringLiteral("emptySettingsPage"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(nested->depth(), 0);

    // On the grid Escape closes the window.
    QTest::keyClick(page->home()->rootPage()->grid()->items().first(), Qt::Key_Escape);
    // Closing the dialog may take a while, so this step is waited for, unlike the nested steps
    // above, whose depth is read right after the input.
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 0; }));

    // The grid's back button closes it in one step.
    page = reopen();
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->home()->rootPage()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 0; }));
}

// Without a dialog around the settings, Escape has to work from the pages themselves. The first
// one takes the nested depth from 1 to 0 and leaves nav at 1; the second, pressed on a tile of the
// grid, takes nav to 0.
TEST_F(SettingsWindow, AsANarrowPageEscapeGoesBackAndTheGridsBackCloses)
{
    SettingsPage* page = openWindow(699, 800);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(nav->topDialog(), nullptr) << "below 700 the settings are a page";
    SettingsNavigator* nested = page->home()->navigator();
    nested->pushNamed(QStringLiteral("/dignities"));
    QTest::keyClick(nested->currentPage(), Qt::Key_Escape);
    EXPECT_EQ(nested->depth(), 0);
    EXPECT_EQ(nav->depth(), 1);
    QTest::keyClick(page->home()->rootPage()->grid()->items().first(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 0; }));

    page = reopen();
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->home()->rootPage()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 0; }));
}

// A notice over the settings stands below their header, as the window's stand below its caption:
// never over the window's caption buttons above the box, nor the page's Back and Restore. Typing on
// the Life events page searches its list, as typing on the browser does.
TEST_F(SettingsWindow, NoticesStandBelowTheHeaderAndTypingOnLifeEventsSearchesThem)
{
    // Life event schemes live in a table of the chart database, so the page opened below gets a
    // new database of the test's own.
    freshChartDatabase();
    for (const int width : {1600, 699}) {
        SCOPED_TRACE(width);
        SettingsPage* page = openWindow(width, 1000);
        ASSERT_NE(page, nullptr);
        SettingsNavigator* nested = page->home()->navigator();
        // Takes the header as an argument because the grid and the page each have their own. An
        // ASSERT in a lambda returns from the lambda alone, so a missing toast does not stop the
        // rest of the test.
        const auto noticeStandsBelow = [&](QWidget* header) {
            QWidget* over = nested->currentPage();
            toast(over, QStringLiteral("Saved!"));
            settle();
            Toast* shown = over->window()->findChild<Toast*>();
            ASSERT_NE(shown, nullptr);
            // The toast, the header and the window are measured in different parents, so their
            // positions can be compared only in global coordinates.
            EXPECT_GE(shown->mapToGlobal(QPoint()).y(), header->mapToGlobal(QPoint(0, header->height())).y());
            EXPECT_GE(shown->mapToGlobal(QPoint()).y(), root->mapToGlobal(QPoint(0, 32)).y()) << "below the caption";
            // Removed by hand because findChild returns just one toast: in the next call it could
            // return this one instead of the new one.
            delete shown;
        };
        noticeStandsBelow(page->home()->rootPage()->backButton()->parentWidget());

        QTest::mouseClick(page->home()->rootPage()->tile(QStringLiteral("/life_events")), Qt::LeftButton);
        settle();
        auto* events = qobject_cast<LifeEventSchemesPage*>(nested->currentPage());
        ASSERT_NE(events, nullptr);
        noticeStandsBelow(events->backButton()->parentWidget());
        // The keys go to the window's handle, and the test does not focus the search field first.
        // The letters can reach the field only if the page passes them on, and all three must
        // arrive, in order.
        for (const char key : {'w', 'e', 'd'})
            QTest::keyClick(events->window()->windowHandle(), key);
        EXPECT_EQ(events->searchField()->text(), QStringLiteral("wed"));
    }
}

TEST_F(SettingsWindow, ChoosingEnglishRetitlesTheGeneralPageAndKeepsItOpen)
{
    // Must come before openWindow, so that the page is built with its Hungarian title and the
    // later change to English has something to replace.
    useLanguage(QStringLiteral("hu"));
    SettingsPage* page = openWindow();
    ASSERT_NE(page, nullptr);
    SettingsNavigator* nested = page->home()->navigator();
    auto* general = qobject_cast<GeneralSettingsPage*>(nested->pushNamed(QStringLiteral("/general")));
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->titleLabel()->fullText(), QStringLiteral("Általános"));
    ChangeCount changes;
    QTest::mouseClick(general->languageSelector()->english(), Qt::LeftButton);
    settle();
    EXPECT_EQ(changes.settled(), 1);
    // The same page object must still be current: the change relabels the open page and does not
    // build a new one. The event count of 1 shows that the language is announced once, however
    // many texts it touches.
    EXPECT_EQ(nested->currentPage(), general);
    EXPECT_NE(nav->topDialog(), nullptr);
    EXPECT_FALSE(nav->topDialog()->isClosing());
    EXPECT_EQ(general->titleLabel()->fullText(), QStringLiteral("General"));
    EXPECT_EQ(general->backButton()->toolTip(), QStringLiteral("Back"));
    EXPECT_EQ(App::settings().languageCode, QStringLiteral("en"));
}

// --- Apply and restore ---

TEST_F(SettingsWindow, TwoQuickEditsRaiseTwoEventsAndStoreTheWholeSettings)
{
    auto* page = openPage<DisplaySettingsPage>(QStringLiteral("/display"));
    ASSERT_NE(page, nullptr);
    ChangeCount changes;
    QTest::mouseClick(page->findChild<SettingsSwitch*>(QStringLiteral("switch_showFixedStars")), Qt::LeftButton);
    // A QCheckBox takes clicks on its mark and label alone, and the middle of a wide one may miss
    // both. The point 4 pixels from the corner lands on the mark.
    QTest::mouseClick(page->findChild<QCheckBox*>(QStringLiteral("aspect_") + conjunction), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(changes.settled(), 2);
    EXPECT_FALSE(App::settings().showFixedStars);
    // The fallback is true, so a missing entry would read as shown and fail here. The edit has to
    // leave an explicit false in the map.
    EXPECT_FALSE(App::settings().showAspects.value(conjunction, true));
    EXPECT_EQ(stored(), jsonText(App::settings().toMap()));
    // Looked up again instead of kept from before, so that the check holds whether the page
    // updates its widgets after an edit or replaces them.
    EXPECT_FALSE(page->findChild<SettingsSwitch*>(QStringLiteral("switch_showFixedStars"))->isChecked())
        << "the page shows the stored value";
}

TEST_F(SettingsWindow, AStoreThatRefusesGivesOneErrorToastAndStillOneEvent)
{
    auto* page = openPage<DisplaySettingsPage>(QStringLiteral("/display"));
    ASSERT_NE(page, nullptr);
    // With a timer fired by hand the toast does not run out while the test settles, so it can
    // still be found and counted below.
    ManualToastTimer toasts(page);
    ChangeCount changes;
    {
        // The inner block bounds the refusal. Its end moves the real preferences file back before
        // the checks on the toast, and the next test finds a store it can write to.
        RefusingStore refusing;
        QTest::mouseClick(page->findChild<SettingsSwitch*>(QStringLiteral("switch_showPlanetScope")), Qt::LeftButton);
        EXPECT_EQ(changes.settled(), 1);
    }
    QList<Toast*> shown;
    // Toasts already on their way out are left aside, so the count covers those a user still sees.
    // Exactly one is allowed, which also rules out a second notice from the repeated attempt to
    // save.
    for (Toast* t : host->findChildren<Toast*>())
        if (!t->isClosing())
            shown << t;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->type(), ToastType::error);
    EXPECT_EQ(shown.first()->title(), QStringLiteral("The settings could not be saved"));
    EXPECT_FALSE(App::settings().showPlanetScope) << "the change holds for this run";
}

// Each round first moves settings away from their defaults, at least one for each page in the
// table. A restore that ran in spite of the answer would change one of them and show in the
// comparison; untouched defaults would hide it.
TEST_F(SettingsWindow, RestoreAnsweredNoOrDismissedWritesAndRaisesNothing)
{
    struct Case {
        const char* route;
        const char* answer;
    };
    const Case cases[] = {{"/display", "No"}, {"/display", ""}, {"/colors", "No"}, {"/dignities", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.answer);
        quietUi();
        App::settings().showHouses = false;
        App::settings().useColorsOnTables = true;
        App::settings().colors.fixedStars = Qt::red;
        App::settings().dignities[Planet::SUN][DignityType::DOMICILE].clear();
        auto* page = openPage<SettingsPageFrame>(QLatin1String(c.route));
        ASSERT_NE(page, nullptr);
        const Settings before = App::settings();
        // The edits above go straight into App::settings() without a save by the test, so the
        // stored text may lack them. It is therefore compared with its own earlier value and not
        // with the settings map.
        const QString storedBefore = stored();
        ChangeCount changes;
        QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
        answerRestore(host.get(), QLatin1String(c.answer));
        EXPECT_EQ(changes.settled(), 0);
        EXPECT_TRUE(App::settings() == before);
        EXPECT_EQ(stored(), storedBefore);
    }
}

// --- General ---

TEST_F(SettingsWindow, TheDefaultPlaceShowsTheCityAloneWithoutACountry)
{
    App::settings().defaultLocation = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5));
    auto* page = openPage<GeneralSettingsPage>(QStringLiteral("/general"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->placeLabel()->text(), QStringLiteral("Budapest"));
    EXPECT_EQ(page->coordinatesLabel()->text(), GeoPosition(19.04, 47.5).toString());
    EXPECT_EQ(page->restoreButton(), nullptr) << "the general page has no restore";
}

// Covers the two halves of the place dialog: edits stay in the dialog until OK, and OK works the
// time zone out from the final coordinates. The city and country are kept as chosen, so London
// with Budapest's coordinates ends up in Europe/Budapest.
TEST_F(SettingsWindow, OkTakesTheZoneFromTheTypedCoordinatesAndCancelOrOutsideChangeNothing)
{
    const GeoLocation start(QStringLiteral("Szeged"), GeoPosition(20.15, 46.25), QStringLiteral("Hungary"));
    App::settings().defaultLocation = start;
    auto* page = openPage<GeneralSettingsPage>(QStringLiteral("/general"));
    ASSERT_NE(page, nullptr);
    ChangeCount changes;

    // Cancel, then a click beside the dialog.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(page->locationRow(), Qt::LeftButton);
        AppDialog* dialog = dialogOver(host.get());
        ASSERT_NE(dialog, nullptr);
        // Place takes the longitude first and then the latitude, the same order as GeoPosition.
        // The negative longitude is what shows as W in the form further down.
        page->locationEditor()->updatePlace(Place{-0.1275, 51.5072, QStringLiteral("London"), QStringLiteral("UK"),
                                                  QStringLiteral("Europe/London")});
        if (round == 0)
            QTest::mouseClick(qobject_cast<AbstractDialog*>(dialog->content())->button(QStringLiteral("Cancel")),
                              Qt::LeftButton);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_TRUE(waitFor([&] { return openDialog(host.get()) == nullptr; }));
    }
    EXPECT_EQ(changes.settled(), 0);
    EXPECT_TRUE(App::settings().defaultLocation == start);

    // London chosen, then Budapest's coordinates typed.
    QTest::mouseClick(page->locationRow(), Qt::LeftButton);
    AppDialog* dialog = dialogOver(host.get());
    ASSERT_NE(dialog, nullptr);
    LocationSelect* editor = page->locationEditor();
    editor->updatePlace(Place{-0.1275, 51.5072, QStringLiteral("London"), QStringLiteral("UK"),
                              QStringLiteral("Europe/London")});
    editor->setExpanded(true);
    GeoPositionForm* form = editor->positionForm();
    ASSERT_EQ(form->longitudeDirection()->currentText(), QStringLiteral("W"));
    form->longitudeDirection()->setFocus();
    // The minutes and seconds fields carry no sign; the direction box does. Up moves from W to E,
    // without which the digits typed below would give 19.04 west.
    QTest::keyClick(form->longitudeDirection(), Qt::Key_Up);
    ASSERT_EQ(form->longitudeDirection()->currentText(), QStringLiteral("E"));
    // The six fields add up to the expected position: 19 + 2/60 + 24/3600 = 19.04 degrees east and
    // 47 + 30/60 = 47.5 degrees north. Such sums are not exact in binary, so the checks below
    // allow 1e-9.
    for (auto [field, text] : {std::pair{GeoPositionForm::LongitudeDegrees, "19"}, {GeoPositionForm::LongitudeMinutes, "2"},
                               {GeoPositionForm::LongitudeSeconds, "24"}, {GeoPositionForm::LatitudeDegrees, "47"},
                               {GeoPositionForm::LatitudeMinutes, "30"}, {GeoPositionForm::LatitudeSeconds, "0"}}) {
        TextFormFieldSelectAll* f = form->field(field);
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, QLatin1String(text));
    }
    settle();
    // Asserted before OK is pressed, because it makes the later check mean something: the zone is
    // still London's here, so Budapest's can only come from what OK does.
    ASSERT_EQ(editor->location().timezone, QStringLiteral("Europe/London")) << "the editor remembers the chosen zone";
    QTest::mouseClick(qobject_cast<AbstractDialog*>(dialog->content())->button(QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_EQ(changes.settled(), 1);
    const GeoLocation& place = App::settings().defaultLocation;
    EXPECT_EQ(place.city, QStringLiteral("London"));
    EXPECT_EQ(place.country, QStringLiteral("UK"));
    EXPECT_NEAR(place.position.longitude, 19.04, 1e-9);
    EXPECT_NEAR(place.position.latitude, 47.5, 1e-9);
    EXPECT_EQ(place.timezone, QStringLiteral("Europe/Budapest"));
    EXPECT_EQ(page->placeLabel()->text(), QStringLiteral("London, UK"));
    EXPECT_EQ(stored(), jsonText(App::settings().toMap()));
}

// --- Display ---

TEST_F(SettingsWindow, AMissingNodeEntryShowsTickedAndClearingItStoresFalse)
{
    // Stands for settings that hold no entry for this point. The checkbox treats a missing key as
    // shown.
    App::settings().showPlanets.remove(QStringLiteral("L"));
    auto* page = openPage<DisplaySettingsPage>(QStringLiteral("/display"));
    ASSERT_NE(page, nullptr);
    auto* box = page->findChild<QCheckBox*>(QStringLiteral("planet_L"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    ChangeCount changes;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(changes.settled(), 1);
    // Asks for the key first, because value() gives false for a missing key too: without this line
    // the next check would pass even if the click had stored nothing.
    ASSERT_TRUE(App::settings().showPlanets.contains(QStringLiteral("L")));
    EXPECT_FALSE(App::settings().showPlanets.value(QStringLiteral("L")));
    EXPECT_FALSE(page->findChild<QCheckBox*>(QStringLiteral("planet_L"))->isChecked());
}

// The object names stay planet_K and planet_L whichever node type is chosen, and only the drawn
// text changes, K to y and the other to z. Code that looks for the widgets must go by the name and
// not by the glyph.
TEST_F(SettingsWindow, TheTrueNodeDrawsTheNodesAsYAndZ)
{
    auto* page = openPage<DisplaySettingsPage>(QStringLiteral("/display"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<AstroSign*>(QStringLiteral("planet_K_glyph"))->plainText(), QStringLiteral("K"));
    QComboBox* node = page->findChild<QComboBox*>(QStringLiteral("moonNodeType"));
    node->setFocus();
    QTest::keyClick(node, Qt::Key_Down);
    settle();
    EXPECT_EQ(App::settings().moonNodeType, MoonNodeType::TRUE);
    EXPECT_EQ(page->findChild<AstroSign*>(QStringLiteral("planet_K_glyph"))->plainText(), QStringLiteral("y"));
    EXPECT_EQ(page->findChild<AstroSign*>(QStringLiteral("planet_L_glyph"))->plainText(), QStringLiteral("z"));
}

// A new theme mode has to reach the settings, the theme host, the window services, the store and
// the label, yet it raises no settings.changed. The restore in the second half changes the mode
// too but does raise one event, since it also resets display settings.
TEST_F(SettingsWindow, TheThemeDialogStoresTheModeAndRaisesNothing)
{
    SettingsPage* window = openWindow();
    ASSERT_NE(window, nullptr);
    auto* page = qobject_cast<DisplaySettingsPage*>(window->home()->navigator()->pushNamed(QStringLiteral("/display")));
    ASSERT_NE(page, nullptr);
    ChangeCount changes;
    QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("themeRow")), Qt::LeftButton);
    AbstractDialog* chooser = nullptr;
    ASSERT_TRUE(waitFor([&] { return (chooser = openContent<AbstractDialog>(root.get())) != nullptr; }));
    AppDialog* dialog = AppDialog::of(chooser);
    EXPECT_EQ(qobject_cast<AbstractDialog*>(dialog->content())->titleLabel()->text(), QStringLiteral("Choose theme"));
    QTest::mouseClick(dialog->content()->findChild<QWidget*>(QStringLiteral("theme_1")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return App::settings().themeMode == ThemeMode::dark; }));
    EXPECT_EQ(changes.settled(), 0);
    EXPECT_EQ(root->themeHost()->mode(), ThemeMode::dark);
    EXPECT_EQ(BrightnessWindowServices::brightness, Brightness::dark);
    EXPECT_EQ(stored(), jsonText(App::settings().toMap()));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("themeModeLabel"))->text(), QStringLiteral("Dark"));

    // Restore after dark: the system's mode and brightness; two switches stay as they were.
    App::settings().animationsEnabled = false;
    App::settings().showHouseScopes = false;
    App::settings().useColorsOnTables = true;
    App::settings().showDignities = true;
    QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
    answerRestore(root.get(), QStringLiteral("Yes"));
    EXPECT_EQ(changes.settled(), 1);
    EXPECT_EQ(App::settings().themeMode, ThemeMode::system);
    EXPECT_EQ(root->themeHost()->mode(), ThemeMode::system);
    EXPECT_EQ(BrightnessWindowServices::brightness, Brightness::light) << "the fake system is light";
    EXPECT_FALSE(App::settings().useColorsOnTables);
    EXPECT_FALSE(App::settings().showDignities);
    EXPECT_FALSE(App::settings().animationsEnabled);
    EXPECT_FALSE(App::settings().showHouseScopes);
}

// The cards are resized directly, so 650 is a limit on their own width and not on that of the
// window. The height is kept, and 649 against 650 fixes the side on which the limit itself falls.
TEST_F(SettingsWindow, TheLowerCardsStackBelow650AndStandInTwoColumnsFrom650)
{
    auto* page = openPage<DisplaySettingsPage>(QStringLiteral("/display"));
    ASSERT_NE(page, nullptr);
    auto* lower = page->findChild<DisplayLowerCards*>();
    ASSERT_NE(lower, nullptr);
    lower->resize(649, lower->height());
    EXPECT_FALSE(lower->isTwoColumns());
    lower->resize(650, lower->height());
    EXPECT_TRUE(lower->isTwoColumns());
}

// The second round is the real test. If a restore put a shared defaults object into the settings,
// the next click would change the defaults themselves, and the following restore would bring back
// the unticked aspect.
TEST_F(SettingsWindow, ARestoreInstallsFreshDefaultsEachTime)
{
    auto* page = openPage<DisplaySettingsPage>(QStringLiteral("/display"));
    ASSERT_NE(page, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(page->findChild<QCheckBox*>(QStringLiteral("aspect_") + sextile), Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_FALSE(App::settings().showAspects.value(sextile, true));
        QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
        answerRestore(host.get(), QStringLiteral("Yes"));
        EXPECT_TRUE(App::settings().showAspects == Settings::defaults().showAspects);
        EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("aspect_") + sextile)->isChecked());
    }
}

// --- Colours ---

TEST_F(SettingsWindow, OkWithThePickerUntouchedStoresTheSameColourAndRaisesTheEvent)
{
    auto* page = openPage<ColorsSettingsPage>(QStringLiteral("/colors"));
    ASSERT_NE(page, nullptr);
    const QColor mars = App::settings().colors.planets.value(Planet::MARS);
    auto* button = page->findChild<ColorpickerButton*>(QStringLiteral("color_planet_E"));
    ASSERT_NE(button, nullptr);
    ChangeCount changes;
    QTest::mouseClick(button, Qt::LeftButton);
    AppDialog* dialog = dialogOver(host.get());
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(qobject_cast<AbstractDialog*>(dialog->content())->button(QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_EQ(changes.settled(), 1);
    EXPECT_EQ(App::settings().colors.planets.value(Planet::MARS), mars);
    EXPECT_EQ(stored(), jsonText(App::settings().toMap()));
}

TEST_F(SettingsWindow, TheColourRestoreResetsTheWholeTableAndTheTablesSwitch)
{
    // Changes one entry in each of the five tables and both single colours, so that a restore
    // which leaves out a table differs from a default UIColors in the comparison below.
    UIColors changed;
    changed.planets[Planet::SUN] = Qt::black;
    changed.aspects[Aspect::TRINE] = Qt::black;
    changed.elements[AstroElement::AIR] = Qt::black;
    changed.dignities[DignityType::FALL] = Qt::black;
    changed.zodiacs[Zodiac::LEO] = Qt::black;
    changed.fixedStars = Qt::black;
    changed.astrogramBackground = Qt::black;
    App::settings().colors = changed;
    App::settings().useColorsOnTables = true;
    auto* page = openPage<ColorsSettingsPage>(QStringLiteral("/colors"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->findChild<SettingsSwitch*>(QStringLiteral("switch_useColorsOnTables"))->isChecked());
    ChangeCount changes;
    QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
    answerRestore(host.get(), QStringLiteral("Yes"));
    EXPECT_EQ(changes.settled(), 1);
    EXPECT_TRUE(App::settings().colors == UIColors());
    EXPECT_FALSE(App::settings().useColorsOnTables);
    EXPECT_FALSE(page->findChild<SettingsSwitch*>(QStringLiteral("switch_useColorsOnTables"))->isChecked());
    EXPECT_EQ(page->findChild<ColorpickerButton*>(QStringLiteral("color_planet_A"))->color(),
              UIColors().planets.value(Planet::SUN));
}

// --- Dignities ---

TEST_F(SettingsWindow, ASignTappedTwiceGoesToTheEndAndOnlyTapsSave)
{
    auto* page = openPage<DignitiesSettingsPage>(QStringLiteral("/dignities"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->selectedPlanet(), Planet::SUN);
    EXPECT_EQ(page->selectedKind(), DignityType::DOMICILE);
    ChangeCount changes;
    const QString storedBefore = stored();
    // The rail and the tabs choose what the grid shows and are not settings, so neither may save
    // or announce. Tab 0 is domicile, 1 exaltation and 2 fall; the last click goes back to 0, on
    // which the taps below depend.
    QTest::mouseClick(page->railButtons().at(Planet::MARS), Qt::LeftButton);
    QTest::mouseClick(page->tabBar(), Qt::LeftButton, {}, page->tabBar()->tabRect(2).center());
    EXPECT_EQ(page->selectedKind(), DignityType::FALL);
    QTest::mouseClick(page->tabBar(), Qt::LeftButton, {}, page->tabBar()->tabRect(0).center());
    EXPECT_EQ(changes.settled(), 0) << "tabs and rail save nothing";
    EXPECT_EQ(stored(), storedBefore);

    DignitySignCell* aries = page->signGrid()->cells().at(Zodiac::ARIES);
    EXPECT_TRUE(aries->isSelected());
    QTest::mouseClick(aries, Qt::LeftButton);
    EXPECT_FALSE(aries->isSelected());
    QTest::mouseClick(aries, Qt::LeftButton);
    EXPECT_EQ(changes.settled(), 2);
    // Mars starts with both signs. The first tap leaves only Scorpio, the second appends Aries,
    // and each tap is a save with an event of its own, hence the 2 above.
    EXPECT_EQ(App::settings().dignities[Planet::MARS][DignityType::DOMICILE].items(),
              (std::vector<Zodiac>{Zodiac::SCORPIO, Zodiac::ARIES}));
    EXPECT_EQ(stored(), jsonText(App::settings().toMap()));
}

// Shows that a restore resets the data but not the view. Gemini is tapped off and Leo on, so the
// exaltation list goes from Gemini to empty to Leo; after Yes Gemini is back, with the same planet
// and tab still chosen.
TEST_F(SettingsWindow, TheNodesDomicileIsEmptyAndRestoreKeepsTabAndPlanet)
{
    auto* page = openPage<DignitiesSettingsPage>(QStringLiteral("/dignities"));
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->railButtons().at(Planet::MOON_ASC_NODE), Qt::LeftButton);
    for (DignitySignCell* cell : page->signGrid()->cells())
        EXPECT_FALSE(cell->isSelected()) << cell->sign().name().toStdString();
    QTest::mouseClick(page->tabBar(), Qt::LeftButton, {}, page->tabBar()->tabRect(1).center());
    QTest::mouseClick(page->signGrid()->cells().at(Zodiac::GEMINI), Qt::LeftButton);
    QTest::mouseClick(page->signGrid()->cells().at(Zodiac::LEO), Qt::LeftButton);
    EXPECT_EQ(App::settings().dignities[Planet::MOON_ASC_NODE][DignityType::EXALTATION].items(),
              (std::vector<Zodiac>{Zodiac::LEO}));
    QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
    answerRestore(host.get(), QStringLiteral("Yes"));
    EXPECT_EQ(page->selectedPlanet(), Planet::MOON_ASC_NODE);
    EXPECT_EQ(page->selectedKind(), DignityType::EXALTATION);
    EXPECT_TRUE(page->signGrid()->cells().at(Zodiac::GEMINI)->isSelected());
    EXPECT_FALSE(page->signGrid()->cells().at(Zodiac::LEO)->isSelected());
    EXPECT_TRUE(App::settings().dignities == Settings::defaultDignities());
}

// The widths are those of the window, on both sides of 600 and 900. Each case opens a new window,
// and the column count is waited for because the layout may come later than the page.
TEST_F(SettingsWindow, TheSignGridHas4Or6Or12ColumnsByTheWindowsWidth)
{
    struct Case {
        int width;
        int columns;
    };
    for (const Case& c : {Case{599, 4}, Case{600, 6}, Case{899, 6}, Case{900, 12}}) {
        SCOPED_TRACE(c.width);
        auto* page = openPage<DignitiesSettingsPage>(QStringLiteral("/dignities"), c.width, 700);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitFor([&] { return page->signGrid()->columns() == c.columns; }));
        DignitySignCell* first = page->signGrid()->cells().first();
        // Cells are meant to be 1.2 times as wide as they are high. The sizes are whole pixels, so
        // the ratio can miss that a little and gets a margin of 0.05.
        EXPECT_NEAR(double(first->width()) / first->height(), 1.2, 0.05);
    }
}

// --- Rules ---

TEST_F(SettingsWindow, TheRuleAndTheSwitchLeaveEachOtherAndRestoreTogether)
{
    auto* page = openPage<RulesSettingsPage>(QStringLiteral("/rules"));
    ASSERT_NE(page, nullptr);
    ChangeCount changes;
    QTest::mouseClick(page->findChild<SettingsSwitch*>(QStringLiteral("switch_directionAspectThroughConjunction")),
                      Qt::LeftButton);
    auto* orbis = page->findChild<QRadioButton*>(QStringLiteral("rule_orbis"));
    // On its round mark, where a person clicks.
    QTest::mouseClick(orbis, Qt::LeftButton, {}, QPoint(10, orbis->height() / 2));
    EXPECT_EQ(changes.settled(), 2);
    EXPECT_EQ(App::settings().rules.conjunction, ConjunctionRule::ORBIS);
    EXPECT_TRUE(App::settings().rules.directionAspectThroughConjunction) << "the radio leaves the switch";
    QTest::mouseClick(page->findChild<SettingsSwitch*>(QStringLiteral("switch_directionAspectThroughConjunction")),
                      Qt::LeftButton);
    EXPECT_EQ(App::settings().rules.conjunction, ConjunctionRule::ORBIS) << "the switch leaves the radio";
    EXPECT_TRUE(page->findChild<QRadioButton*>(QStringLiteral("rule_orbis"))->isChecked());
    // Turns the switch on again after the click before had turned it off, so that the restore
    // below has both the rule and the switch to reset.
    QTest::mouseClick(page->findChild<SettingsSwitch*>(QStringLiteral("switch_directionAspectThroughConjunction")),
                      Qt::LeftButton);
    // Lets the events of the last two clicks arrive before the count goes back to 0; otherwise
    // they could be added to the single event expected from the restore.
    changes.settled();
    changes.count = 0;

    QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
    answerRestore(host.get(), QStringLiteral("Yes"));
    EXPECT_EQ(changes.settled(), 1);
    EXPECT_TRUE(App::settings().rules == Rules());
    EXPECT_EQ(App::settings().rules.conjunction, ConjunctionRule::HOUSE_OR_ZODIAC);
    auto* sameHouseOrSign = page->findChild<QRadioButton*>(QStringLiteral("rule_") + ConjunctionRule(ConjunctionRule::HOUSE_OR_ZODIAC).value());
    ASSERT_NE(sameHouseOrSign, nullptr);
    EXPECT_TRUE(sameHouseOrSign->isChecked());
    EXPECT_EQ(sameHouseOrSign->text(), QStringLiteral("Same house or zodiac"));
    EXPECT_FALSE(page->findChild<SettingsSwitch*>(QStringLiteral("switch_directionAspectThroughConjunction"))->isChecked());
    EXPECT_EQ(stored(), jsonText(App::settings().toMap()));
}

// --- Orbs ---

void typeInto(TextFormFieldSelectAll* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// The number is stored as read, but the text is left alone while the user types, so "007" stores 7
// and still reads 007, and a cleared cell stores 0 and stays empty. Rewriting the text during
// typing would disturb the next keystroke.
TEST_F(SettingsWindow, OrbCellsStoreEachKeystrokeAndKeepTheTextAsTyped)
{
    auto* page = openPage<OrbisSettingsPage>(QStringLiteral("/orbis"));
    ASSERT_NE(page, nullptr);
    const Aspect trine(Aspect::TRINE);
    TextFormFieldSelectAll* cell = page->cell(QStringLiteral("A"), trine);
    ASSERT_NE(cell, nullptr);
    ChangeCount changes;
    typeInto(cell, QStringLiteral("15"));
    EXPECT_EQ(changes.settled(), 2) << "1, then 15, each saved and announced";
    EXPECT_EQ(App::settings().orbises.planets.at(QStringLiteral("A")).value(trine), 15.0);
    EXPECT_EQ(stored(), jsonText(App::settings().toMap()));

    typeInto(cell, QStringLiteral("007"));
    EXPECT_EQ(App::settings().orbises.planets.at(QStringLiteral("A")).value(trine), 7.0);
    EXPECT_EQ(cell->text(), QStringLiteral("007"));

    // A paste passes through the same filter as typing: the letter drops out and "1a2" becomes 12,
    // stored as such.
    QGuiApplication::clipboard()->setText(QStringLiteral("1a2"));
    cell->selectAll();
    QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell->text(), QStringLiteral("12"));
    EXPECT_EQ(App::settings().orbises.planets.at(QStringLiteral("A")).value(trine), 12.0);

    typeInto(page->angularField(), QStringLiteral("9"));
    EXPECT_EQ(App::settings().orbises.cusps.value(Cusp::ANGULAR), 9);
    cell->selectAll();
    QTest::keyClick(cell, Qt::Key_Delete);
    EXPECT_EQ(App::settings().orbises.planets.at(QStringLiteral("A")).value(trine), 0.0);
    EXPECT_EQ(cell->text(), QString());


    // Going back and pushing the route again gives a page that fills its fields from the settings.
    // The old page and the cell taken from it must not be used after the pop.
    home->navigator()->pop();
    page = qobject_cast<OrbisSettingsPage*>(home->navigator()->pushNamed(QStringLiteral("/orbis")));
    EXPECT_EQ(page->cell(QStringLiteral("A"), trine)->text(), QStringLiteral("0")) << "reopened, the cleared cell shows 0";
    EXPECT_EQ(page->angularField()->text(), QStringLiteral("9"));
}

// Typed orbs once went unbounded: 999999999999 as the Sun's conjunction made it conjunct every
// point, and a 23-digit entry was stored as 0 while the cell still showed the digits.
TEST_F(SettingsWindow, EveryNumberFieldRefusesWhatLiesOutsideItsRangeAndShowsTheStoredValue)
{
    auto* page = openPage<OrbisSettingsPage>(QStringLiteral("/orbis"));
    ASSERT_NE(page, nullptr);
    ManualToastTimer toasts(page);
    // Collects the titles of the error toasts still open under the host. It runs again at each
    // check, since toasts come and go between the steps.
    auto shownErrors = [&] {
        QStringList titles;
        for (Toast* t : host->findChildren<Toast*>())
            if (!t->isClosing() && t->type() == ToastType::error)
                titles << t->title();
        return titles;
    };
    const Aspect conjunction(Aspect::CONJUNCTION);
    struct Case {
        TextFormFieldSelectAll* field;
        // A function rather than a value, because the setting is read anew after each edit. The
        // three fields write to different places: a planet's aspect, the fixed stars and a cusp
        // held as a whole number.
        std::function<double()> stored;
    };
    const Case cases[] = {
        {page->cell(QStringLiteral("A"), conjunction),
         [] { return App::settings().orbises.planets.at(QStringLiteral("A")).value(Aspect(Aspect::CONJUNCTION)); }},
        {page->fixedStarsField(), [] { return App::settings().orbises.fixedStars; }},
        {page->intermediateField(), [] { return double(App::settings().orbises.cusps.value(Cusp::INTERMEDIATE)); }},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.field, nullptr);
        typeInto(c.field, QStringLiteral("30"));
        // Stops the test if 30 is refused, because the checks that follow expect the field to go
        // back to exactly this value.
        ASSERT_EQ(c.stored(), 30.0) << "the top of the range is taken";
        EXPECT_TRUE(shownErrors().isEmpty());
        // Pasted whole: refused whole.
        for (const QString& pasted : {QStringLiteral("999999999999"), QString(23, QLatin1Char('9'))}) {
            SCOPED_TRACE(pasted.toStdString());
            QGuiApplication::clipboard()->setText(pasted);
            c.field->setFocus();
            c.field->selectAll();
            // A paste is one edit, unlike typing, so no part of the number is stored on the way.
            // The 23 nines are too many for a 64-bit integer, so the refusal must also cover text
            // that can't be converted.
            QTest::keyClick(c.field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(c.stored(), 30.0);
            EXPECT_EQ(c.field->text(), QStringLiteral("30")) << "the field shows what is stored";
            EXPECT_TRUE(shownErrors().contains(QStringLiteral("The value must be between 0 and 30.")))
                << shownErrors().join(QLatin1Char('|')).toStdString();
            // Clears the toasts of this round, so that an old message can't satisfy the check of
            // the next one.
            toasts.fireAll();
            settle();
        }
        // Typed: each keystroke is stored while it stays in the range; the first beyond is
        // refused, and the field and the setting go back to the value before the edit, not to
        // the "3" typed on the way.
        typeInto(c.field, QStringLiteral("31"));
        EXPECT_EQ(c.stored(), 30.0);
        EXPECT_EQ(c.field->text(), QStringLiteral("30"));
        EXPECT_FALSE(shownErrors().isEmpty());
        toasts.fireAll();
        settle();
        EXPECT_EQ(stored(), jsonText(App::settings().toMap()));
    }

    // The directions' orb, applied on Enter.
    auto* directions = new DirectionsSettingsPage(DirectionsSettingsPage::Kind::primary, host.get());
    directions->show();
    settle();
    const double orb = App::settings().primaryDirectionsSettings.orbis;
    // The first "1" is not stored, since this field applies on Enter and not on each key. The
    // refusal therefore puts back the orb that was never replaced.
    typeInto(directions->orbField(), QStringLiteral("11"));
    QTest::keyClick(directions->orbField(), Qt::Key_Return);
    EXPECT_EQ(App::settings().primaryDirectionsSettings.orbis, orb);
    EXPECT_EQ(directions->orbField()->text(), DirectionsSettingsPage::orbText(orb));
    EXPECT_TRUE(shownErrors().contains(QStringLiteral("The value must be between 0 and 10.")));
    // A decimal comma is read like a point, so "9,5" gives 9.5, just inside the limit of 10.
    typeInto(directions->orbField(), QStringLiteral("9,5"));
    QTest::keyClick(directions->orbField(), Qt::Key_Return);
    EXPECT_EQ(App::settings().primaryDirectionsSettings.orbis, 9.5);
}

// Moon trine 8, the cell clicked, all selected and "99" typed: the "9" stored on the way once
// stayed, under a toast that said 0 to 30.
TEST_F(SettingsWindow, ARefusedOrbOrScorePutsBackTheValueBeforeTheEdit)
{
    auto* page = openPage<OrbisSettingsPage>(QStringLiteral("/orbis"));
    ASSERT_NE(page, nullptr);
    ManualToastTimer toasts(page);
    const QString moon = Planet(Planet::MOON).value();
    const Aspect trine(Aspect::TRINE);
    const double before = App::settings().orbises.planets.at(moon).value(trine);
    // Makes sure of the default the rest depends on: the cell must read 8 again at the end, and
    // not the 9 that passes through on the way.
    ASSERT_EQ(before, 8.0);
    TextFormFieldSelectAll* cell = page->cell(moon, trine);
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton);
    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cell, QStringLiteral("99"));
    EXPECT_EQ(App::settings().orbises.planets.at(moon).value(trine), before);
    EXPECT_EQ(cell->text(), QStringLiteral("8"));
    EXPECT_EQ(stored(), jsonText(App::settings().toMap())) << "what is saved is the value before the edit too";
    // Typing on goes from there.
    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
    // A refusal must leave the field ready for a new edit: 7 is in range and is stored as usual,
    // without the old value coming back a second time.
    QTest::keyClicks(cell, QStringLiteral("7"));
    EXPECT_EQ(App::settings().orbises.planets.at(moon).value(trine), 7.0);
    toasts.fireAll();
    settle();

    home->navigator()->pop();
    auto* scores = qobject_cast<ScoresSettingsPage*>(home->navigator()->pushNamed(QStringLiteral("/scores")));
    ASSERT_NE(scores, nullptr);
    settle();
    const QString mars = Planet(Planet::MARS).value();
    TextFormFieldSelectAll* first = scores->field(mars, 0);
    const int score = App::settings().scores.value(mars)[0];
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    // Scores end at 100, so 1 and 15 are taken on the way and 150 is refused. What comes back is
    // the score from before the first key, not 15.
    QTest::keyClicks(first, QStringLiteral("150"));
    EXPECT_EQ(App::settings().scores.value(mars)[0], score);
    EXPECT_EQ(first->text(), QString::number(score));
}

// No must leave the edited values in place, in the store and on the page, and Yes must put back
// each group of orbs. The last part then edits a cell after the restore, which would show a
// settings object still tied to the defaults.
TEST_F(SettingsWindow, TheOrbRestoreShowsTheDefaultsAndALaterEditChangesOnlyItsCell)
{
    auto* page = openPage<OrbisSettingsPage>(QStringLiteral("/orbis"));
    ASSERT_NE(page, nullptr);
    const Aspect square(Aspect::SQUARE);
    typeInto(page->cell(QStringLiteral("B"), square), QStringLiteral("23"));
    typeInto(page->fixedStarsField(), QStringLiteral("4"));
    ChangeCount changes;
    QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
    answerRestore(host.get(), QStringLiteral("No"));
    EXPECT_EQ(changes.settled(), 0);
    EXPECT_EQ(page->cell(QStringLiteral("B"), square)->text(), QStringLiteral("23"));

    QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
    answerRestore(host.get(), QStringLiteral("Yes"));
    EXPECT_EQ(changes.settled(), 1);
    EXPECT_TRUE(App::settings().orbises == OrbisDefaults());
    const double defaultSquare = OrbisDefaults().planets.at(QStringLiteral("B")).value(square);
    // The cell shows a whole number without a decimal part, so the stored double is cast before it
    // is turned into text.
    EXPECT_EQ(page->cell(QStringLiteral("B"), square)->text(), QString::number(qint64(defaultSquare)));
    EXPECT_EQ(page->fixedStarsField()->text(), QStringLiteral("1"));
    EXPECT_EQ(page->angularField()->text(), QStringLiteral("5"));
    EXPECT_EQ(page->intermediateField()->text(), QStringLiteral("3"));

    typeInto(page->cell(QStringLiteral("C"), square), QStringLiteral("2"));
    // Builds the expected table from new defaults with a single change and compares all of it, so
    // an edit that spilled into another cell or group would fail.
    Orbises expected = OrbisDefaults();
    expected.planets[QStringLiteral("C")][square] = 2;
    EXPECT_TRUE(App::settings().orbises == expected) << "only that cell changed";
    EXPECT_EQ(OrbisDefaults().planets.at(QStringLiteral("C")).value(square),
              Settings::defaults().orbises.planets.at(QStringLiteral("C")).value(square));
    // OrbisDefaults must still give its own value after the edit. A 2 here would mean that typing
    // in the page had changed the defaults.
    EXPECT_NE(OrbisDefaults().planets.at(QStringLiteral("C")).value(square), 2.0);
}

// --- Directions ---

TEST_F(SettingsWindow, TheOrbTextIsTheShortestThatReadsBack)
{
    struct Case {
        double orb;
        const char* text;
    };
    for (const Case& c : {Case{2, "2.0"}, Case{0.3, "0.3"}, Case{0.75, "0.75"}, Case{1000000, "1000000.0"},
                          Case{0, "0.0"}, Case{123456789.125, "123456789.125"}})
        EXPECT_EQ(DirectionsSettingsPage::orbText(c.orb), QLatin1String(c.text)) << c.orb;
    for (double orb : {1e21, 1e-7, 0.1 + 0.2, 1e20})
        EXPECT_EQ(DirectionsSettingsPage::orbText(orb).toDouble(), orb) << orb;
    EXPECT_TRUE(DirectionsSettingsPage::orbText(1e21).contains(QLatin1Char('e')));
    EXPECT_FALSE(DirectionsSettingsPage::orbText(1e20).contains(QLatin1Char('e')));
    EXPECT_TRUE(DirectionsSettingsPage::orbText(1e-7).contains(QLatin1Char('e')));
}

TEST_F(SettingsWindow, TheDirectionOrbAppliesOnEnterAndLeavingAndEveryChangeShowsTheStoredOrb)
{
    host = hostWindow(600, 400);
    auto* layout = new QVBoxLayout(host.get());
    auto* page = new DirectionsSettingsPage(DirectionsSettingsPage::Kind::tertiary, host.get());
    layout->addWidget(page);
    // Gives the focus somewhere to go, so that leaving the orb field can be tested apart from
    // pressing Enter.
    auto* other = new QLineEdit(host.get());
    layout->addWidget(other);
    settle();
    // Qt sends focus events to the active window's widgets, and the apply on leaving depends on
    // one.
    QApplication::setActiveWindow(host.get());
    TextFormFieldSelectAll* orb = page->orbField();
    EXPECT_EQ(orb->text(), QStringLiteral("0.75"));
    ChangeCount changes;
    auto submit = [&](const QString& text) {
        orb->setFocus();
        orb->selectAll();
        QTest::keyClicks(orb, text);
        QTest::keyClick(orb, Qt::Key_Return);
    };
    // The text is rewritten from the stored number after an apply: the typed "0,5" comes back as
    // 0.5, and "2" as 2.0.
    submit(QStringLiteral("0,5"));
    EXPECT_EQ(App::settings().tertiaryDirectionsSettings.orbis, 0.5);
    EXPECT_EQ(orb->text(), QStringLiteral("0.5"));
    submit(QStringLiteral("2"));
    EXPECT_EQ(orb->text(), QStringLiteral("2.0"));
    // Beyond the directions' range: refused, nothing stored or announced.
    submit(QStringLiteral("1000000"));
    EXPECT_EQ(App::settings().tertiaryDirectionsSettings.orbis, 2.0);
    EXPECT_EQ(orb->text(), QStringLiteral("2.0"));
    // Two events for three submissions: 0.5 and 2 were applied, and the refused 1000000 added
    // none.
    EXPECT_EQ(changes.settled(), 2);
    EXPECT_EQ(stored(), jsonText(App::settings().toMap()));

    // Pasted text keeps only its leading number.
    for (auto [pasted, kept] : {std::pair{"1.5x", "1.5"}, {"1.2.3", "1.2"}, {"abc", ""}, {"3,25,1", "3,25"}}) {
        // Nothing is applied in this loop, as no Enter follows. Either mark may serve as the
        // decimal sign, but a second one ends the number: "1.2.3" keeps 1.2 and "3,25,1" keeps
        // 3,25.
        QGuiApplication::clipboard()->setText(QLatin1String(pasted));
        orb->setFocus();
        orb->selectAll();
        QTest::keyClick(orb, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(orb->text(), QLatin1String(kept)) << pasted;
    }

    // Cleared and left: the orb stays and shows again; the apply still saves and announces once.
    changes.settled();
    changes.count = 0;
    orb->setFocus();
    orb->selectAll();
    QTest::keyClick(orb, Qt::Key_Delete);
    // Moving the focus away is what applies the empty text. There is no number to take, so the orb
    // stays 2.0.
    other->setFocus();
    EXPECT_EQ(changes.settled(), 1);
    EXPECT_EQ(App::settings().tertiaryDirectionsSettings.orbis, 2.0);
    EXPECT_EQ(orb->text(), QStringLiteral("2.0"));

    // A box ticked while "9" waits in the field stores the box and shows the stored orb.
    orb->setFocus();
    orb->selectAll();
    QTest::keyClicks(orb, QStringLiteral("9"));
    auto* pluto = page->findChild<QCheckBox*>(QStringLiteral("planet_J"));
    // click() ticks the box without moving the focus, so the field does not apply first. The
    // refresh that follows the change then replaces the waiting "9", and the orb remains 2.0.
    pluto->click();
    EXPECT_FALSE(App::settings().tertiaryDirectionsSettings.planets.value(QStringLiteral("J"), true));
    EXPECT_EQ(orb->text(), QStringLiteral("2.0"));
}

TEST_F(SettingsWindow, DirectionRestoresGiveTheDefaultPlanetsAndTheKindsOrb)
{
    // With its entry gone the point shows as ticked, although the defaults leave it unticked. The
    // restore therefore has to write the entry back, which the loop over the checkboxes confirms.
    App::settings().tertiaryDirectionsSettings.planets.remove(QStringLiteral("K"));
    struct Case {
        DirectionsSettingsPage::Kind kind;
        double orb;
        const char* title;
    };
    for (const Case& c : {Case{DirectionsSettingsPage::Kind::tertiary, 0.75, "Tertiary directions"},
                          Case{DirectionsSettingsPage::Kind::primary, 0.3, "Primary directions"}}) {
        SCOPED_TRACE(c.title);
        host = hostWindow(600, 400);
        auto* layout = new QVBoxLayout(host.get());
        auto* page = new DirectionsSettingsPage(c.kind, host.get());
        layout->addWidget(page);
        settle();
        EXPECT_EQ(page->titleLabel()->fullText(), QLatin1String(c.title));
        if (c.kind == DirectionsSettingsPage::Kind::tertiary) {
            EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("planet_K"))->isChecked()) << "no entry shows ticked";
        }
        // Takes one planet away from the default, so that the comparison after the restore can
        // fail if the planets were left alone.
        page->findChild<QCheckBox*>(QStringLiteral("planet_A"))->click();
        ChangeCount changes;
        QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
        answerRestore(host.get(), QStringLiteral("Yes"));
        EXPECT_EQ(changes.settled(), 1);
        // Each kind has its own settings and its own default orb, 0.75 for tertiary and 0.3 for
        // primary, while the default planets are the same for both.
        const DirectionsSettings& d = c.kind == DirectionsSettingsPage::Kind::primary
                                          ? App::settings().primaryDirectionsSettings
                                          : App::settings().tertiaryDirectionsSettings;
        EXPECT_EQ(d.orbis, c.orb);
        EXPECT_TRUE(d.planets == DirectionsSettings::defaultPlanets());
        // By default each planet is ticked except the two nodes. The boxes are read from the page,
        // which shows that the restore refreshed it as well as the settings.
        for (Planet p : Planet::values())
            EXPECT_EQ(page->findChild<QCheckBox*>(QStringLiteral("planet_") + p.value())->isChecked(),
                      p != Planet::MOON_ASC_NODE && p != Planet::MOON_DESC_NODE)
                << p.value().toStdString();
        EXPECT_EQ(page->orbField()->text(), DirectionsSettingsPage::orbText(c.orb));
    }
}

// Here the settings page is a route of the program's navigator and not a page inside the settings
// window, so its Back has to close the dialog itself and bring nav to depth 0.
TEST_F(SettingsWindow, TheDirectionPagesBackClosesItsRoute)
{
    root = std::make_unique<MyApp>(ThemeMode::light, quietOptionsWithServices());
    root->resize(1400, 900);
    root->show();
    settle();
    nav = root->navigator();
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("/directions/primary/settings")));
    settle();
    ASSERT_NE(nav->topDialog(), nullptr);
    auto* page = qobject_cast<DirectionsSettingsPage*>(nav->topDialog()->content());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(nav->topDialog()->box()->size(), QSize(600, 300));
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 0; }));
}

// --- Scores ---

TEST_F(SettingsWindow, EachKeystrokeStoresItsScoreAndTheFieldKeepsItsText)
{
    auto* page = openPage<ScoresSettingsPage>(QStringLiteral("/scores"));
    ASSERT_NE(page, nullptr);
    const QString mars = Planet(Planet::MARS).value();
    TextFormFieldSelectAll* second = page->field(mars, 1);
    ASSERT_NE(second, nullptr) << "rows for every point";
    ASSERT_NE(second, nullptr);
    const int first = App::settings().scores.value(mars)[0];
    ChangeCount changes;
    second->setFocus();
    second->selectAll();
    QTest::keyClicks(second, QStringLiteral("15"));
    EXPECT_EQ(changes.settled(), 2) << "one save and one event per keystroke";
    EXPECT_EQ(App::settings().scores.value(mars)[1], 15);
    EXPECT_EQ(App::settings().scores.value(mars)[0], first) << "the second field leaves the first";
    EXPECT_EQ(stored(), jsonText(App::settings().toMap()));

    second->selectAll();
    QTest::keyClick(second, Qt::Key_Delete);
    EXPECT_EQ(App::settings().scores.value(mars)[1], 0);
    EXPECT_EQ(second->text(), QString()) << "the field stays empty";

    struct Case {
        const char* text;
        std::optional<int> score;
    };
    // An empty result means refused. 100 is the highest score, 101 is out of range, 2147483648 is
    // one more than a 32-bit int can hold, and the row of nines exceeds 64 bits: none may wrap
    // round to a valid score. Empty text counts as 0.
    for (const Case& c : {Case{"007", 7}, Case{"100", 100}, Case{"101", std::nullopt}, Case{"2147483648", std::nullopt},
                          Case{"99999999999999999999", std::nullopt}, Case{"", 0}})
        EXPECT_EQ(ScoresSettingsPage::scoreOf(QLatin1String(c.text)), c.score) << c.text;

    // Reopened, the cleared field shows 0.
    home->navigator()->pop();
    page = qobject_cast<ScoresSettingsPage*>(home->navigator()->pushNamed(QStringLiteral("/scores")));
    EXPECT_EQ(page->field(mars, 1)->text(), QStringLiteral("0"));
}

TEST_F(SettingsWindow, TheScoreRestoreShowsTheDefaultsSavesOnceAndLeavesThemIntact)
{
    auto* page = openPage<ScoresSettingsPage>(QStringLiteral("/scores"));
    ASSERT_NE(page, nullptr);
    // Moves each row off its default, as none of them is {9, 9}, so a row the restore skipped
    // would stand out in the table below.
    for (const QString& key : ScoresSettingsPage::points())
        App::settings().scores[key] = ScoreWeights{9, 9};
    ChangeCount changes;
    QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
    answerRestore(host.get(), QStringLiteral("Yes"));
    // The restore sets the text of many fields. Were those changes treated like typing, each would
    // save and announce again.
    EXPECT_EQ(changes.settled(), 1) << "one event for the restore, none for the texts it sets";
    // The rows F to J have different weights, 1 and 0, so the table would also catch the two
    // columns being swapped.
    const QList<std::pair<QString, ScoreWeights>> expected{
        {"n", {2, 2}}, {"o", {0, 0}}, {"A", {2, 2}}, {"B", {2, 2}}, {"C", {2, 2}}, {"D", {1, 1}}, {"E", {1, 1}},
        {"F", {1, 0}}, {"G", {1, 0}}, {"H", {1, 0}}, {"I", {1, 0}}, {"J", {1, 0}}, {"K", {0, 0}}, {"L", {0, 0}}};
    for (const auto& [key, weights] : expected) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(App::settings().scores.value(key), weights);
        EXPECT_EQ(page->field(key, 0)->text(), QString::number(weights[0]));
        EXPECT_EQ(page->field(key, 1)->text(), QString::number(weights[1]));
    }
    TextFormFieldSelectAll* sun = page->field(QStringLiteral("A"), 0);
    sun->setFocus();
    sun->selectAll();
    QTest::keyClicks(sun, QStringLiteral("5"));
    // One edit after the restore changes one weight of one point. The two checks on the defaults
    // below show that the restored scores are a copy and not the default table itself.
    EXPECT_EQ(App::settings().scores.value(QStringLiteral("A")), (ScoreWeights{5, 2}));
    EXPECT_EQ(App::settings().scores.value(QStringLiteral("B")), (ScoreWeights{2, 2}));
    EXPECT_EQ(Settings::defaultScores().value(QStringLiteral("A")), (ScoreWeights{2, 2}));
    EXPECT_EQ(Settings::defaults().scores.value(QStringLiteral("A")), (ScoreWeights{2, 2}));
}

} // namespace

namespace {

// The settings window of a signed-in account whose service is a loopback fake, over a chart database
// the test fills.
class SignOut : public SettingsWindow {
protected:
    void SetUp() override
    {
        // The base goes first: it prepares the interface and the key storage to which the lines
        // below write the server's address.
        SettingsWindow::SetUp();
        LoginScreen::registerPage();
        test::freshChartDatabase();
        removeKeptAside();
        HoroscopeManager::reset();
        App::keyStorage().setValue(OrvelApiConfig::hostKey, server.url().toString());
        // Without this mark of the last sync the account starts as one that has not synced,
        // whatever an earlier test left behind.
        App::keyStorage().remove(Sync::lastKey);
        User::id = 7;
        User::token = QStringLiteral("tk");
        User::name = QStringLiteral("Kovács Anna");
        User::email = QStringLiteral("anna@example.org");
    }
    void TearDown() override
    {
        // Closes the windows first, while the account and the server still exist, and then clears
        // what outlives the test. Otherwise the next test would start signed in, with this
        // server's address in the key storage.
        SettingsWindow::TearDown();
        AppRouter::unregisterPage(QStringLiteral("LoginScreen"));
        HoroscopeManager::reset();
        removeKeptAside();
        for (const char* key : {"vendorHost", "user.id", "user.token", "user.name", "user.email"})
            App::keyStorage().remove(QString::fromLatin1(key));
        User::id = 0;
        User::token.clear();
        User::name.clear();
        User::email.clear();
    }
    // The pattern asks for a further dot after the database's name, so it finds the files set
    // aside at sign-out but not horoscopes.db itself.
    static QStringList keptAside()
    {
        return QDir(DB::folder()).entryList({QStringLiteral("horoscopes.db.*")}, QDir::Files);
    }
    static void removeKeptAside()
    {
        for (const QString& name : keptAside())
            QFile::remove(QDir(DB::folder()).filePath(name));
    }
    // Saving gives the chart its id, which the tests then dereference to open it again as a
    // separate object.
    static RadixHoroscopePtr storedChart(const QString& name)
    {
        RadixHoroscope::Options o;
        o.name = name;
        o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                                 QStringLiteral("Europe/Budapest"));
        auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
        RadixHoroscope::save(chart);
        return chart;
    }
    // Takes the connection by value, so that it closes when the function returns and does not hold
    // the file open while a sign-out moves the database. The names come in the order of their ids,
    // which here is the order of saving.
    static QStringList chartNames(SQLite::Database db)
    {
        QStringList names;
        SQLite::Statement q(db, "SELECT name FROM horoscopes ORDER BY id");
        while (q.executeStep())
            names << QString::fromStdString(q.getColumn(0).getString());
        return names;
    }
    // Presses Sign Out and waits, through the sync, for the question.
    SignOutDialog* askToSignOut()
    {
        // The button is fetched through reopenRoot, so the helper can be called again after a No
        // or Cancel and uses the window still open. It returns a value, so gtest allows EXPECT
        // here but not ASSERT, and callers must expect null.
        QPushButton* button = reopenRoot()->accountButton();
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        SignOutDialog* question = nullptr;
        EXPECT_TRUE(waitFor([&] { return (question = openContent<SignOutDialog>(root.get())) != nullptr; }, 10000));
        return question;
    }
    // The settings window's grid: the one open, else a newly opened one.
    SettingsRoot* reopenRoot()
    {
        // The QPointer turns null when the grid is deleted, and a hidden grid belongs to a window
        // being closed. In both cases a new settings window is opened, in the existing MyApp if
        // there is one.
        if (m_grid && m_grid->isVisible())
            return m_grid;
        SettingsPage* page = root ? reopen() : openWindow();
        m_grid = page ? page->home()->rootPage() : nullptr;
        return m_grid;
    }
    QPointer<SettingsRoot> m_grid;
    void answer(SignOutDialog* question, const QString& text)
    {
        ASSERT_NE(question, nullptr);
        ASSERT_NE(question->button(text), nullptr) << text.toStdString();
        QTest::mouseClick(question->button(text), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return openContent<SignOutDialog>(root.get()) == nullptr; }));
        settle();
    }
    // Joins the texts of the question's labels with nothing between them, so look for a phrase
    // that lies within a single label.
    QString questionText(SignOutDialog* question) const
    {
        QString all;
        for (const QLabel* l : question->findChildren<QLabel*>())
            all += l->text();
        return all;
    }
    FakeHttpServer server;
};

} // namespace

// Without an account the account button reads Sign In and leads, past the settings window, to the
// sign-in screen: its way back needs no account, and a sign-in there brings the account home.
TEST_F(SignOut, SignedOutTheAccountButtonSignsInThroughTheSignInScreen)
{
    // Done before the window opens, as SetUp has just signed the account in and the button's text
    // depends on it.
    User::id = 0;
    User::name.clear();
    User::email.clear();
    QPointer<SettingsRoot> grid = reopenRoot();
    ASSERT_NE(grid, nullptr);
    QPushButton* button = grid->accountButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("Sign In"));
    EXPECT_TRUE(button->isEnabled());

    auto signInScreen = [&]() -> LoginScreen* {
        LoginScreen* login = nullptr;
        // Asks for more than a login page: no dialog may be left on top, so the settings window
        // has to be gone, and the page must be visible.
        EXPECT_TRUE(waitFor([&] {
            login = nav->topDialog() == nullptr ? qobject_cast<LoginScreen*>(nav->currentPage()) : nullptr;
            return login != nullptr && login->isVisible();
        }));
        return login;
    };
    QTest::mouseClick(button, Qt::LeftButton);
    LoginScreen* login = signInScreen();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(nav->topRoute()->settings.name, QStringLiteral("/login"));
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing is asked before the user signs in";
    QTest::mouseClick(login->withoutAccountButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 0; }));
    EXPECT_EQ(User::id, 0);

    // Set only now, after the first visit was shown to send no request. The id in the reply is the
    // one the wait below looks for.
    server.setReply({200, R"({"result":{"code":0},"id":7,"name":"Kovács Anna","token":"tk"})"});
    QTest::mouseClick(reopenRoot()->accountButton(), Qt::LeftButton);
    login = signInScreen();
    ASSERT_NE(login, nullptr);
    QTest::keyClicks(login->emailField(), QStringLiteral("anna@example.org"));
    QTest::keyClicks(login->passwordField(), QStringLiteral("pw"));
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    // Waits for both effects of the sign-in, the account set and the navigator back at its start,
    // since one could come before the other.
    ASSERT_TRUE(waitFor([&] { return User::id == 7 && nav->depth() == 0; }, 10000));
    grid = reopenRoot();
    EXPECT_EQ(grid->accountButton()->text(), QStringLiteral("Sign Out"));
    EXPECT_EQ(grid->findChild<ElidedLabel*>(QStringLiteral("settingsAccountName"))->fullText(),
              QStringLiteral("Kovács Anna"));
}

// Nothing the service holds only here: the plain question; No changes nothing, Yes signs out, the
// settings window closes and the sign-in screen, in front, leads back without an account.
TEST_F(SignOut, SyncsFirstThenAsksAndShowsTheSignInScreenInFront)
{
    // An empty body with status 200 lets the sync succeed with nothing to store, so the question
    // has no unsynced charts to mention and offers a plain Yes and No.
    server.setReply({200, QByteArray(), "application/zip"});
    SignOutDialog* question = askToSignOut();
    EXPECT_EQ(server.requests().size(), 1) << "a sync ran before the question";
    EXPECT_EQ(server.requests().value(0).target, QByteArray("/rest/sync/horoscopes/zip"));
    answer(question, QStringLiteral("No"));
    EXPECT_EQ(User::id, 7) << "No signs nobody out";

    // The No left the settings window open, so the second question comes from the same grid, after
    // another sync.
    question = askToSignOut();
    answer(question, QStringLiteral("Yes"));
    EXPECT_EQ(User::id, 0);
    // Depth 1 without a dialog means that the settings route is gone and the sign-in screen stands
    // alone as a page.
    ASSERT_TRUE(waitFor([&] { return nav->topDialog() == nullptr && nav->depth() == 1; }));
    ASSERT_NE(nav->topRoute(), nullptr);
    EXPECT_EQ(nav->topRoute()->settings.name, QStringLiteral("/login"));
    auto* login = qobject_cast<LoginScreen*>(nav->currentPage());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(keptAside().isEmpty()) << "an empty database is not kept aside";

    QTest::mouseClick(login->withoutAccountButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 0; }));
}

// An open stored chart whose notebook holds entries closes with the account: the question names
// the notebook, and Cancel keeps it.
TEST_F(SignOut, TheQuestionNamesTheNotebooksTheSignOutDrops)
{
    server.setReply({200, QByteArray(), "application/zip"});
    // Opened again by its id, because the notebook belongs to an open stored chart. The same
    // object goes to the manager and gets the entry, so the last check can count what Cancel kept.
    const RadixHoroscopePtr anna = RadixHoroscope::open(*storedChart(QStringLiteral("Anna"))->id);
    HoroscopeManager::open(anna);
    addNotebookEntry(*anna, {ChartDateTime(2024, 5, 10, 9, 0, 0), QStringLiteral("reggel")});

    SignOutDialog* question = askToSignOut();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(questionText(question).contains(QStringLiteral("Anna's notebook (1 entry, lost on closing)")))
        << questionText(question).toStdString();
    answer(question, QStringLiteral("Cancel"));
    EXPECT_EQ(User::id, 7);
    EXPECT_EQ(notebookEntries(*anna).size(), 1);
}

// Two charts the service never took (its sync fails): the question counts them, and nothing is
// deleted without the user's word. Signing out keeps the whole database aside, where it opens as a
// chart database; the open chart of it closes.
TEST_F(SignOut, ChartsTheServiceDoesNotHoldAreNeverDeleted)
{
    // The failing reply keeps the sync from handing the charts over. They remain known to this
    // computer alone, which is what the question has to count.
    server.setReply({500, QByteArray("down")});
    const RadixHoroscopePtr anna = storedChart(QStringLiteral("Anna"));
    storedChart(QStringLiteral("Béla"));
    {
        // The inner block closes the connection before the sign-out sets the file aside. The row
        // is not a chart, so it proves later that the whole database was kept and not the charts
        // alone.
        SQLite::Database db = Horoscopes::open();
        db.exec("INSERT INTO life_event_schemes (name, analogies, determines) VALUES ('Saját', '1', 'A')");
    }
    HoroscopeManager::open(RadixHoroscope::open(*anna->id));

    SignOutDialog* question = askToSignOut();
    EXPECT_TRUE(questionText(question).contains(QStringLiteral("2 charts exist only on this computer")))
        << questionText(question).toStdString();
    answer(question, QStringLiteral("Cancel"));
    EXPECT_EQ(User::id, 7);
    EXPECT_EQ(chartNames(Horoscopes::open()), (QStringList{"Anna", "Béla"}));
    EXPECT_TRUE(keptAside().isEmpty());
    EXPECT_EQ(HoroscopeManager::horoscopes().size(), 1);

    answer(askToSignOut(), QStringLiteral("Sign Out"));
    EXPECT_EQ(User::id, 0);
    // After the sign-out the usual database exists again but is empty; the charts are to be found
    // in the file set aside.
    EXPECT_TRUE(chartNames(Horoscopes::open()).isEmpty());
    EXPECT_TRUE(HoroscopeManager::horoscopes().isEmpty()) << "its database is gone";
    const QStringList aside = keptAside();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(aside.first().startsWith(QStringLiteral("horoscopes.db.signed-out-"))) << aside.first().toStdString();
    {
        // Opened read-only, so that the check can't change the kept file. quick_check asks SQLite
        // whether the file is sound, which a copy cut off halfway would not be.
        SQLite::Database kept = DB::open(aside.first(), SQLite::OPEN_READONLY);
        EXPECT_EQ(kept.execAndGet("PRAGMA quick_check").getString(), "ok");
        EXPECT_EQ(chartNames(DB::open(aside.first(), SQLite::OPEN_READONLY)), (QStringList{"Anna", "Béla"}));
        EXPECT_EQ(kept.execAndGet("SELECT COUNT(*) FROM life_event_schemes WHERE name = 'Saját'").getInt(), 1);
    }
    QStringList notices;
    // The notice may hang on any window, because the settings have closed and the sign-in screen
    // has taken their place. All widgets are therefore searched, not just those under root.
    for (QWidget* w : QApplication::allWidgets())
        if (const auto* t = qobject_cast<Toast*>(w))
            notices << t->title();
    EXPECT_TRUE(notices.join(QLatin1Char('|')).contains(aside.first()))
        << "the notice names the kept file: " << notices.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(nav->topRoute()->settings.name, QStringLiteral("/login"));
}

// A service that holds the start's sync for minutes: Sign Out ends that run rather than waiting
// behind it, and its own shows a Cancel, which ends it too; the question comes all the same.
TEST_F(SignOut, ASlowServiceHoldsNeitherRunCancelEndsItsOwnAndTheQuestionFollows)
{
    // Accepts connections and leaves them without a reply, so a run against it ends only by being
    // cancelled.
    StallingServer stalling;
    App::keyStorage().setValue(OrvelApiConfig::hostKey, stalling.url().toString());
    // The outer optional says whether the callback has run, the inner one carries its error text.
    // Held by shared_ptr, so that a callback arriving after the test has returned still writes to
    // living memory.
    auto startRun = std::make_shared<std::optional<std::optional<QString>>>();
    Sync::horoscopes([startRun](const std::optional<QString>& e) { *startRun = e; });
    ASSERT_TRUE(waitFor([&] { return stalling.accepted() == 1; }, 10000));

    QPushButton* button = reopenRoot()->accountButton();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return startRun->has_value(); }, 10000)) << "the start's run ends";
    EXPECT_EQ(**startRun, Sync::cancelled);
    // The second connection shows that Sign Out started a run of its own once the first had ended
    // with Sync::cancelled, and did not take over the first one.
    ASSERT_TRUE(waitFor([&] { return stalling.accepted() == 2; }, 10000)) << "Sign Out's own run goes out at once";
    EXPECT_FALSE(button->isEnabled());
    SyncDialog* progress = openContent<SyncDialog>(root.get());
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(progress->button(QStringLiteral("Cancel")), nullptr);
    EXPECT_EQ(openContent<SignOutDialog>(root.get()), nullptr) << "no question while the run goes on";

    QTest::mouseClick(progress->button(QStringLiteral("Cancel")), Qt::LeftButton);
    SignOutDialog* question = nullptr;
    ASSERT_TRUE(waitFor([&] { return (question = openContent<SignOutDialog>(root.get())) != nullptr; }, 10000));
    EXPECT_FALSE(Sync::inProgress());
    EXPECT_EQ(openContent<SyncDialog>(root.get()), nullptr);
    // The button was disabled during the run, which keeps a second click from starting another
    // sign-out. It must work again once the question is there.
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("Sign Out"));
    answer(question, QStringLiteral("Yes"));
    EXPECT_EQ(User::id, 0);
    EXPECT_EQ(stalling.accepted(), 2) << "nothing more was sent";
}

// Escape or a click beside Sign Out's progress box closes the box alone: the run goes on to its
// end, and the question follows it.
TEST_F(SignOut, AClickBesideTheProgressBoxLeavesTheRunGoing)
{
    server.setReply({200, QByteArray(), "application/zip"});
    // Holds the reply back until release(), so that the test decides how long the run lasts and
    // can look at the state in the middle of it.
    server.hold();
    QPushButton* button = reopenRoot()->accountButton();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }, 10000));
    SyncDialog* progress = openContent<SyncDialog>(root.get());
    ASSERT_NE(progress, nullptr);
    QTest::mouseClick(AppDialog::of(progress), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(waitFor([&] { return openContent<SyncDialog>(root.get()) == nullptr; }));
    settle();
    // Closing the box is not a cancel. The run is still under way and the question has to wait for
    // it, so neither may be taken from the box having gone.
    EXPECT_TRUE(Sync::inProgress()) << "the run goes on";
    EXPECT_EQ(openContent<SignOutDialog>(root.get()), nullptr);
    server.release();
    SignOutDialog* question = nullptr;
    ASSERT_TRUE(waitFor([&] { return (question = openContent<SignOutDialog>(root.get())) != nullptr; }, 10000));
    EXPECT_FALSE(Sync::inProgress());
    answer(question, QStringLiteral("Yes"));
    EXPECT_EQ(User::id, 0);
}

// Keeping them: the charts the service does not hold stay in the new database with their ids (an open
// one stays open), the one it holds is only in the kept-aside file.
TEST_F(SignOut, KeptChartsStayToWorkOnWithoutAnAccount)
{
    server.setReply({200, QByteArray(), "application/zip"});
    const RadixHoroscopePtr held = storedChart(QStringLiteral("Held"));
    {
        // Gives this chart a remote id, which marks it as one the service holds. The connection
        // closes with the block, before the other charts are saved.
        SQLite::Database db = Horoscopes::open();
        SQLite::Statement link(db, "UPDATE horoscopes SET remote_id = 900 WHERE id = ?");
        link.bind(1, static_cast<int64_t>(*held->id));
        link.exec();
    }
    // Puts the last sync two seconds ahead of now, so that it is later than the save of the chart
    // above. Anna and Béla get no remote id and are the 2 charts in the question.
    App::keyStorage().setValue(Sync::lastKey, QDateTime::currentMSecsSinceEpoch() + 2000);
    const RadixHoroscopePtr anna = storedChart(QStringLiteral("Anna"));
    const RadixHoroscopePtr bela = storedChart(QStringLiteral("Béla"));
    const RadixHoroscopePtr openAnna = RadixHoroscope::open(*anna->id);
    HoroscopeManager::open(openAnna);
    HoroscopeManager::open(RadixHoroscope::open(*held->id));

    SignOutDialog* question = askToSignOut();
    EXPECT_TRUE(questionText(question).contains(QStringLiteral("2 charts"))) << questionText(question).toStdString();
    answer(question, QStringLiteral("Keep Them and Sign Out"));
    EXPECT_EQ(User::id, 0);
    EXPECT_EQ(chartNames(Horoscopes::open()), (QStringList{"Anna", "Béla"}));
    EXPECT_EQ(RadixHoroscope::open(*bela->id)->name(), QStringLiteral("Béla")) << "the same id";
    ASSERT_EQ(HoroscopeManager::horoscopes().size(), 1);
    // Compares the pointers: the open chart must be the same object as before, not one loaded
    // again from the new database, while the held chart, open as well, has been closed.
    EXPECT_EQ(HoroscopeManager::horoscopes().first(), openAnna);
    ASSERT_EQ(keptAside().size(), 1);
    EXPECT_EQ(chartNames(DB::open(keptAside().first(), SQLite::OPEN_READONLY)),
              (QStringList{"Held", "Anna", "Béla"}));
}

// Renders the closed dropdown under the real style sheet and examines the pixels at its edge.
// Whether a text is cut or shortened with an ellipsis can't be read from the widget's text, which
// stays complete either way.
TEST(DropdownTiles, AChoiceWiderThanTheClosedFieldEndsInAnEllipsisNotACutLetter)
{
    quietUi();
    // The style's font and palette go back with the sheet, so that no later test lays out in them.
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    // Runs at any return, including that of a failed ASSERT. It is declared before host, so the
    // window is destroyed first and the style is reset after it.
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(QString());
        QApplication::setFont(font);
        QApplication::setPalette(palette);
    });
    AppStyle::apply(LightTheme().themeData);
    auto host = hostWindow(600, 200);
    auto* tile = new DropdownTile(QStringLiteral("Fényszögerősség jelzése"), QStringLiteral("opacity"),
                                  {{QStringLiteral("opacity"), QStringLiteral("Vonalvastagság és halványítás")},
                                   {QStringLiteral("dashed"), QStringLiteral("Szaggatott vonal")}},
                                  [](const QVariant&) {}, host.get());
    tile->setGeometry(0, 0, 440, 60);
    host->show();
    settle();
    QComboBox* combo = tile->comboBox();
    // Secures the point of the test: if the text fitted into the field, no shortening would be
    // needed and the check on the picture would prove nothing.
    ASSERT_LT(combo->width(), combo->fontMetrics().horizontalAdvance(combo->currentText())) << "the text does not fit";
    // The closed field draws no arrow: its text is the only ink in it.
    const QImage shot = combo->grab().toImage();
    EXPECT_FALSE(endsInACutLetter(shot, combo->rect()));
}
