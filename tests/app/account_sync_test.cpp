// The chart synchronisation as the program composes it: with no account there is none, and the
// start page never shows a sync time for it; signed in, an exchange with our own service counts.
#include "app/composition_root.h"
#include "core/app.h"
#include "online/orvel_api_provider.h"
#include "online/sync.h"
#include "online/user.h"
#include "support/chart_database.h"
#include "support/fake_http_server.h"
#include "online/token_store.h"
#include "storage/horoscope_manager.h"
#include "storage/startup_notices.h"
#include "support/zip_archive.h"
#include "ui/account/login_screen.h"
#include "ui/home_screen_support.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_support.h"
#include "ui/window/app_drawer.h"
#include "ui/window/chart_sync.h"
#include "ui/window/home_page.h"
#include "ui/window/my_app.h"
#include "ui/widgets/overlays/toast.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <SQLiteCpp/SQLiteCpp.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// One ChartSync is shared by the page and the drawer, so a single run is visible to both. The test
// tries three ways to sync while signed out, makes one real exchange signed in, and then clears
// the account. The page is rebuilt before each later look at its label, so the label is judged as
// freshly made.
TEST(AccountSync, SignedOutNoSyncRunsAndNoSyncTimeIsShown)
{
    quietUi();
    ensureKeyStorage();
    freshChartDatabase();
    useLanguage(QStringLiteral("en"));
    FakeHttpServer service;
    // The same empty body answers whatever is asked for. The signed-in run further down has to end
    // without an error on it.
    service.setReply({200, "", "application/zip"});
    // Sends the program's requests to the local server, where they can be counted. The key is
    // removed at the end, because the server lives only as long as this test.
    App::keyStorage().setValue(OrvelApiConfig::hostKey, service.url().toString());
    // No sync time is left from an earlier test, so a time shown later can only come from the
    // exchange made here.
    App::keyStorage().remove(Sync::lastKey);
    User::id = 0;

    const std::shared_ptr<ChartSync> sync = CompositionRoot::makeChartSync();
    auto host = hostWindow();
    auto* page = new HomePage(sync, {}, host.get());
    page->show();
    settle();
    // Without an exchange the footer shows no time: its line stands hidden and empty.
    const auto noTime = [&] { return page->lastSyncLabel()->isHidden() && page->lastSyncLabel()->text().isEmpty(); };
    EXPECT_TRUE(noTime());

    // The pull, the drawer's entry and a run asked for directly.
    page->refresh();
    AppDrawer drawer({}, false, sync, host.get());
    drawer.show();
    QPushButton* entry = drawer.entry(QStringLiteral("sync"));
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isEnabled());
    EXPECT_EQ(entry->toolTip(), ChartSync::signedOutReason());
    // A disabled button takes no click, so this must change nothing. The check for an empty
    // request list below covers it together with the pull and the direct run.
    QTest::mouseClick(entry, Qt::LeftButton);
    // The outer optional tells whether the callback ran at all, the inner one carries its error.
    // Never called leaves the outer one empty; a success would set the outer one and leave the
    // inner one empty.
    std::optional<std::optional<QString>> outcome;
    sync->run([&](const std::optional<QString>& e) { outcome = e; });
    // There is no wait before this check: signed out, the callback has to come before run returns.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, ChartSync::signedOutReason());
    settle();
    page->rebuild();
    EXPECT_TRUE(noTime());
    // The refused runs may leave no dialog over the window, and none of the three attempts may
    // have reached the service.
    EXPECT_EQ(openDialog(host.get()), nullptr);
    EXPECT_TRUE(service.requests().isEmpty());

    // Signed in, an exchange with the service is the last sync, until the account signs out.
    User::id = 7;
    User::token = QStringLiteral("t");
    User::bumpGeneration();
    // The drawer was built signed out, so it is rebuilt before its entry is looked at. The entry
    // is fetched anew, as the earlier pointer belongs to the state before the rebuild.
    drawer.rebuild();
    EXPECT_TRUE(drawer.entry(QStringLiteral("sync"))->isEnabled());
    // Signed in, the callback may come later, from the event loop, so the flag is waited for. It
    // is captured by reference and has to outlive the run.
    bool ended = false;
    sync->run([&](const std::optional<QString>& e) {
        ended = true;
        EXPECT_FALSE(e) << e->toStdString();
    });
    ASSERT_TRUE(waitFor([&] { return ended; }));
    // The list was empty after the signed-out attempts, so this one request belongs to the run
    // just made.
    EXPECT_EQ(service.requests().size(), 1);
    page->rebuild();
    EXPECT_FALSE(noTime());
    // The account is cleared by its fields alone. The test removes no stored sync time before the
    // last check, so the line has to hide because nobody is signed in.
    User::id = 0;
    User::token.clear();
    User::bumpGeneration();
    page->rebuild();
    EXPECT_TRUE(noTime());
    App::keyStorage().remove(OrvelApiConfig::hostKey);
}

// A sign-in fills the account's new, empty chart database at once, as a start does: nobody has to
// press Synchronize for the account's charts to come.
TEST(AccountSync, ASignInIsFollowedByItsSync)
{
    quietUi();
    ensureKeyStorage();
    freshChartDatabase();
    useLanguage(QStringLiteral("en"));
    // Comes after the fresh database is in place, so the manager starts from the new file and not
    // from what an earlier test loaded.
    HoroscopeManager::reset();
    HoroscopeManager::init();
    User::id = 0;
    User::token.clear();
    FakeHttpServer service;
    service.setReply("/rest/app/authenticate",
                     {200, R"({"result":{"code":0},"id":7,"name":"Anna","token":"tk"})", "application/json"});
    const QByteArray chart = R"({"id":900,"name":"Anna","genderId":2,"calendar":"g","dateTime":2450000.5,"DST":0,
        "timezoneType":0,"timezone":3600,"modifiedOn":1700000000,"lastOpenedOn":1700000001,"description":"",
        "note":"","tags":[],"lifeEvents":[],"location":{"city":"Budapest","country":"HU",
        "longitude":{"degree":19,"minute":2,"second":0},"latitude":{"degree":47,"minute":30,"second":0}}})";
    // The archive holds exactly one chart, so the count of stored charts has to go from 0 to 1.
    service.setReply("/rest/sync/horoscopes/zip", {200, zipOf({{QStringLiteral("1.hor"), chart}}), "application/zip"});
    App::keyStorage().setValue(OrvelApiConfig::hostKey, service.url().toString());
    App::keyStorage().remove(Sync::lastKey);
    // Both pages are registered before the window exists, since the window shows the home page at
    // its start and the login page is opened by its route name.
    HomeScreen::registerPage(withWheelPage({.sync = CompositionRoot::makeChartSync()}));
    LoginScreen::registerPage();
    auto storedCharts = [] {
        // Opened anew on each call: a sign-in puts another file in place of the database, and a
        // connection kept from before would go on reading the old one.
        SQLite::Database db = DB::open(DB::horoscopesFile);
        return db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt();
    };
    {
        MyAppOptions options;
        options.checkForUpdates = false;
        MyApp window(ThemeMode::light, std::move(options));
        window.resize(1200, 800);
        window.show();
        settle();
        auto* home = window.findChild<HomeScreen*>();
        ASSERT_NE(home, nullptr);
        Navigator::of(home)->pushNamed(QStringLiteral("/login"));
        LoginScreen* login = nullptr;
        // The predicate also assigns the pointer: it holds once the page is found and visible, so
        // the keys typed next have a field to go to.
        ASSERT_TRUE(waitFor([&] { return (login = window.findChild<LoginScreen*>()) && login->isVisible(); }));
        QTest::keyClicks(login->emailField(), QStringLiteral("a@b.hu"));
        QTest::keyClicks(login->passwordField(), QStringLiteral("pw"));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);

        // Nothing here asks for a sync after the click on the sign-in button; the test only
        // watches the table until the chart appears.
        ASSERT_TRUE(waitFor([&] { return storedCharts() == 1; }, 20000)) << "the account's chart came by itself";
        QStringList paths;
        // Targets are gathered in the order they came, so the comparison checks the sequence as
        // well as the number: a sync before the sign-in or a second one after it would fail.
        for (const FakeHttpServer::Request& r : service.requests())
            paths << QString::fromLatin1(r.target);
        EXPECT_EQ(paths, (QStringList{QStringLiteral("/rest/app/authenticate"), QStringLiteral("/rest/sync/horoscopes/zip")}))
            << "signed out, the first frame sent nothing; signed in, one sync";
        // The chart can be seen in the table before the run is over, so the end of the run is
        // awaited before the window goes.
        EXPECT_TRUE(waitFor([] { return !Sync::inProgress(); }));
        settle();
    }
    AppRouter::unregisterPage(QStringLiteral("HomeScreen"));
    AppRouter::unregisterPage(QStringLiteral("LoginScreen"));
    HoroscopeManager::reset();
    // Waits until the token store has nothing under way before the stored account keys are
    // removed, so its work does not overlap the cleanup.
    EXPECT_TRUE(waitFor([] { return TokenStore::idle(); }, 10000));
    User::id = 0;
    User::token.clear();
    User::name.clear();
    User::email.clear();
    for (const char* key : {"user.id", "user.token", "user.name", "user.email"})
        App::keyStorage().remove(QString::fromLatin1(key));
    App::keyStorage().remove(OrvelApiConfig::hostKey);
    App::keyStorage().remove(Sync::lastKey);
    // The pattern needs a further dot and suffix: a name like horoscopes.db.x is removed, while
    // horoscopes.db itself does not match.
    for (const QString& name : QDir(DB::folder()).entryList({QStringLiteral("horoscopes.db.*")}, QDir::Files))
        QFile::remove(DB::path(name));
}

// A sync that fails as a whole says why, at the start and from the drawer, in the user's language,
// on a notice that stays until it is closed; a reply whose one chart cannot be stored (an event without a date) stores
// the rest and names that chart.
TEST(AccountSync, AFailedSyncSaysWhyAndARefusedChartIsNamedUntilClosed)
{
    quietUi();
    ensureKeyStorage();
    freshChartDatabase();
    useLanguage(QStringLiteral("en"));
    HoroscopeManager::reset();
    HoroscopeManager::init();
    // The account is set before the window is made, so the window's start already has someone to
    // sync for; the first failure below comes from that run, not from a click.
    User::id = 7;
    User::token = QStringLiteral("tk");
    User::bumpGeneration();
    FakeHttpServer service;
    // The status is 200, so the request itself succeeds and the failure comes from reading the
    // body as an archive.
    service.setReply("/rest/sync/horoscopes/zip", {200, "garbage", "application/zip"});
    App::keyStorage().setValue(OrvelApiConfig::hostKey, service.url().toString());
    App::keyStorage().remove(Sync::lastKey);
    HomeScreen::registerPage(withWheelPage({.sync = CompositionRoot::makeChartSync()}));
    {
        MyAppOptions options;
        options.checkForUpdates = false;
        MyApp window(ThemeMode::light, std::move(options));
        ManualToastTimer toasts(&window);
        window.resize(1200, 800);
        window.show();
        auto notices = [&] {
            QList<Toast*> open;
            // Only toasts directly under the window count, and closing ones are left out: a
            // dismissed toast may still be a child for a while and would otherwise be taken for an
            // open notice.
            for (Toast* t : window.findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly))
                if (!t->isClosing() && t->type() == ToastType::error)
                    open << t;
            return open;
        };
        // Past every timed toast's end: what is left stays until it is closed.
        auto lastingNotice = [&]() -> QString {
            toasts.fireAll();
            settle();
            const QList<Toast*> open = notices();
            // An empty string stands for every wrong state: no notice, more than one, or one that
            // would end by itself. The comparisons with a title then fail.
            if (open.size() != 1 || open.first()->life() != ToastLife::untilClosed)
                return QString();
            // The title is copied before the dismissal, after which the toast may be gone.
            const QString title = open.first()->title();
            // Closing it matters for the next sync too: the wait there takes any open error notice
            // as the result, and an old one would end it too early.
            open.first()->dismiss();
            settle();
            return title;
        };
        const QString unreadable = QStringLiteral("An error occurred while syncing horoscopes. The sync reply is no zip archive");
        ASSERT_TRUE(waitFor([&] { return !notices().isEmpty(); })) << "the start's sync tells its failure";
        EXPECT_TRUE(lastingNotice().startsWith(unreadable));

        auto* home = window.findChild<HomeScreen*>();
        ASSERT_NE(home, nullptr);
        auto syncFromTheDrawer = [&] {
            QTest::mouseClick(home->menuButton(), Qt::LeftButton);
            QTest::mouseClick(home->drawer()->entry(QStringLiteral("sync")), Qt::LeftButton);
            // Both conditions are needed: the run has ended, and its notice is up. This relies on
            // the notice before it having been dismissed.
            EXPECT_TRUE(waitFor([&] { return !Sync::inProgress() && !notices().isEmpty(); }));
            // A dialog still open would lie over the menu button that the next call clicks.
            EXPECT_TRUE(waitFor([&] { return openDialog(&window) == nullptr; }));
        };
        // In either language.
        useLanguage(QStringLiteral("hu"));
        syncFromTheDrawer();
        EXPECT_TRUE(lastingNotice().startsWith(
            QStringLiteral("Hiba történt a horoszkópok letöltése közben. A szolgáltatás válasza nem zip-archívum")));
        useLanguage(QStringLiteral("en"));

        // The event date is put into the JSON as raw text, so "2451000" becomes a number and
        // "null" a JSON null. Apart from id and name, that is the only difference between the
        // charts.
        auto chart = [](int id, const char* name, const char* eventDate) {
            return QByteArray(R"({"id":)") + QByteArray::number(id) + R"(,"name":")" + name
                   + R"(","genderId":2,"calendar":"g","dateTime":2450000.5,"DST":0,"timezoneType":0,"timezone":3600,
                "modifiedOn":1700000000,"lastOpenedOn":1700000001,"description":"","note":"","tags":[],
                "location":{"city":"Budapest","country":"HU","longitude":{"degree":19,"minute":2,"second":0},
                "latitude":{"degree":47,"minute":30,"second":0}},"lifeEvents":[{"event":"Házasság","analogies":[1],
                "priority":1,"determining":"A","approaching":0,"dateTime":)"
                   + eventDate + R"(,"location":{"city":"Budapest","country":"HU",
                "longitude":{"degree":19,"minute":2,"second":0},"latitude":{"degree":47,"minute":30,"second":0}}}]})";
        };
        // The refused chart stands between two good ones, so the third being stored shows that the
        // run went on after the refusal.
        service.setReply("/rest/sync/horoscopes/zip",
                         {200,
                          zipOf({{QStringLiteral("1.hor"), chart(900, "Anna", "2451000")},
                                 {QStringLiteral("2.hor"), chart(901, "Nulla", "null")},
                                 {QStringLiteral("3.hor"), chart(902, "Béla", "2451000")}}),
                          "application/zip"});
        syncFromTheDrawer();
        // Two charts stored and one refused, named Nulla. The whole text is compared here, not
        // just its beginning.
        EXPECT_EQ(lastingNotice(), Sync::refusedCharts(2, {1, {QStringLiteral("Nulla")}}));
        SQLite::Database db = DB::open(DB::horoscopesFile);
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM horoscopes WHERE remote_id IN (900, 902)").getInt(), 2);
        EXPECT_TRUE(App::keyStorage().contains(Sync::lastKey)) << "the rest was merged";
    }
    AppRouter::unregisterPage(QStringLiteral("HomeScreen"));
    HoroscopeManager::reset();
    EXPECT_TRUE(waitFor([] { return TokenStore::idle(); }, 10000));
    User::id = 0;
    User::token.clear();
    User::bumpGeneration();
    App::keyStorage().remove(OrvelApiConfig::hostKey);
    App::keyStorage().remove(Sync::lastKey);
}


// A notice of the chart database speaks of the file in use: once a sign-in, and then a sign-out,
// has put another file in its place, it goes; a notice of another file stays until read.
TEST(AccountSync, ANoticeOfTheChartDatabaseGoesWhenASignInOrOutReplacesTheFile)
{
    quietUi();
    ensureKeyStorage();
    freshChartDatabase();
    useLanguage(QStringLiteral("en"));
    HoroscopeManager::reset();
    HoroscopeManager::init();
    User::id = 0;
    User::token.clear();
    FakeHttpServer service;
    service.setReply("/rest/app/authenticate",
                     {200, R"({"result":{"code":0},"id":7,"name":"Anna","token":"tk"})", "application/json"});
    // An archive without entries lets the sync after the sign-in have nothing to store.
    service.setReply("/rest/sync/horoscopes/zip", {200, zipOf({}), "application/zip"});
    App::keyStorage().setValue(OrvelApiConfig::hostKey, service.url().toString());
    App::keyStorage().remove(Sync::lastKey);
    HomeScreen::registerPage(withWheelPage({.sync = CompositionRoot::makeChartSync()}));
    LoginScreen::registerPage();
    {
        MyAppOptions options;
        options.checkForUpdates = false;
        MyApp window(ThemeMode::light, std::move(options));
        window.resize(1200, 800);
        window.show();
        settle();
        // Declared after the window and therefore destroyed before it, so the root never outlives
        // the window it is attached to.
        CompositionRoot root;
        root.attachWindow(window);
        const auto shown = [&](const QString& text) {
            // A guarded pointer turns null when its toast is deleted, so the later checks can ask
            // about a notice that may already be gone. A null result means no open toast has that
            // title.
            QPointer<Toast> found;
            for (Toast* t : window.findChildren<Toast*>())
                if (t->title() == text && !t->isClosing())
                    found = t;
            return found;
        };
        const QString ofTheFile = QStringLiteral("The damaged chart database was kept aside.");
        const QString ofAnother = QStringLiteral("A damaged ephemeris file was copied again.");
        // The call that adds a notice decides which kind it is: this one is tied to the chart
        // database file, the next one is not.
        StartupNotices::addOfChartFile(ofTheFile);
        StartupNotices::add(ofAnother);
        CompositionRoot::showNotices(window);
        const QPointer<Toast> fileNotice = shown(ofTheFile);
        ASSERT_NE(fileNotice, nullptr);
        ASSERT_NE(shown(ofAnother), nullptr);

        auto* home = window.findChild<HomeScreen*>();
        ASSERT_NE(home, nullptr);
        Navigator::of(home)->pushNamed(QStringLiteral("/login"));
        LoginScreen* login = nullptr;
        ASSERT_TRUE(waitFor([&] { return (login = window.findChild<LoginScreen*>()) && login->isVisible(); }));
        QTest::keyClicks(login->emailField(), QStringLiteral("a@b.hu"));
        QTest::keyClicks(login->passwordField(), QStringLiteral("pw"));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        // 7 is the id in the login reply, so reaching it shows that the sign-in was taken over.
        ASSERT_TRUE(waitFor([&] { return User::id == 7; }, 20000));
        // Either state counts as gone: already deleted, which leaves the pointer null, or still on
        // its way out.
        EXPECT_TRUE(waitFor([&] { return !fileNotice || fileNotice->isClosing(); })) << "gone with its file";
        EXPECT_NE(shown(ofAnother), nullptr) << "another file's notice stays";
        // The sync that follows the sign-in has to be over before the next notice is added and the
        // account signs out.
        EXPECT_TRUE(waitFor([] { return !Sync::inProgress(); }));
        settle();

        // The sign-out's new file takes a notice of the one it replaces away too.
        StartupNotices::addOfChartFile(ofTheFile);
        CompositionRoot::showNotices(window);
        // Closing toasts are skipped by the lookup, so this is the new notice even if the first
        // one with the same text has not quite gone.
        const QPointer<Toast> again = shown(ofTheFile);
        ASSERT_NE(again, nullptr);
        // This goes through the program's own sign-out, unlike the reset of the fields in the
        // first test, because the change of file is what has to take the notice away.
        User::signOut({});
        EXPECT_TRUE(waitFor([&] { return !again || again->isClosing(); }));
        // The unrelated notice has now outlived both changes of file.
        EXPECT_NE(shown(ofAnother), nullptr);
        settle();
    }
    AppRouter::unregisterPage(QStringLiteral("HomeScreen"));
    AppRouter::unregisterPage(QStringLiteral("LoginScreen"));
    HoroscopeManager::reset();
    EXPECT_TRUE(waitFor([] { return TokenStore::idle(); }, 10000));
    User::id = 0;
    User::token.clear();
    User::name.clear();
    User::email.clear();
    // The sign-in is kept in the key storage as well as in the User fields, so both are cleared,
    // or a later test could start signed in.
    for (const char* key : {"user.id", "user.token", "user.name", "user.email"})
        App::keyStorage().remove(QString::fromLatin1(key));
    App::keyStorage().remove(OrvelApiConfig::hostKey);
    App::keyStorage().remove(Sync::lastKey);
    for (const QString& name : QDir(DB::folder()).entryList({QStringLiteral("horoscopes.db.*")}, QDir::Files))
        QFile::remove(DB::path(name));
}

} // namespace
