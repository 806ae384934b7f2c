/*
 * Signs in through LoginScreen against a local HTTP server and checks what becomes of the account,
 * the chart database and the open charts. The fixture points the host setting at that server,
 * clears User and builds a new screen; a test then prepares a reply, presses the button or Enter
 * and waits for a dialog or for pending() to end. A successful sign-in fills User, puts an empty
 * database in place and keeps stored charts in a file named horoscopes.db.before-sign-in-*. User,
 * the settings and HoroscopeManager outlive a single test, so setup and teardown clear what the
 * next one would trip over.
 */
#include "core/app.h"
#include "core/db.h"
#include "online/orvel_api_provider.h"
#include "online/token_store.h"
#include "online/user.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "storage/notebook_entry.h"
#include "support/chart_database.h"
#include "support/fake_http_server.h"
#include "ui/account/login_screen.h"
#include "ui/browser/open_horoscope_page.h"
#include "ui/browser/tags_filter_page.h"
#include "ui/dialogs/save_changes_dialog.h"
#include "ui/views/radix_stepper.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/toast.h"
#include "ui_support.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <SQLiteCpp/SQLiteCpp.h>

using namespace orvelle;
using orvelle::test::FakeHttpServer;

namespace {

class LoginScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::quietUi();
        test::ensureKeyStorage();
        test::freshChartDatabase();
        App::keyStorage().setValue(OrvelApiConfig::hostKey, server.url().toString());
        // These are static and survive from test to test. A leftover id of 7 would satisfy the
        // waits for User::id == 7 before any reply has come.
        User::id = 0;
        User::token.clear();
        User::name.clear();
        User::email.clear();
        host = test::hostWindow();
        screen = new LoginScreen(host.get());
        host->setLayout(new QVBoxLayout);
        host->layout()->addWidget(screen);
        test::settle();
    }
    void TearDown() override
    {
        // The window goes first, so none of its widgets is left when HoroscopeManager is reset.
        host.reset();
        HoroscopeManager::reset();
        // Removes the files set aside by sign-ins. One left over would make keptAsideFile() find
        // two in the next test and return an empty path.
        for (const QString& name : QDir(DB::folder()).entryList({QStringLiteral("horoscopes.db.*")}, QDir::Files))
            QFile::remove(DB::path(name));
        // A sign-in's token may still be on its way to the store: it would land in the next test.
        EXPECT_TRUE(test::waitFor([] { return TokenStore::idle(); }, 10000));
        QSettings& store = App::keyStorage();
        for (const char* key : {"vendorHost", "user.id", "user.token", "user.name", "user.email"})
            store.remove(QString::fromLatin1(key));
    }

    void type(const QString& email, const QString& password)
    {
        QTest::keyClicks(screen->emailField(), email);
        QTest::keyClicks(screen->passwordField(), password);
    }
    // Joins the labels of the open dialog with a bar after each, so that a search cannot match
    // across two labels. Without a dialog the result is empty, and a check that some text is
    // absent would pass for nothing; wait for the dialog before such a check.
    QString dialogText() const
    {
        QString all;
        if (AppDialog* d = test::openDialog(host.get()))
            for (const QLabel* l : d->findChildren<QLabel*>())
                all += l->text() + QLatin1Char('|');
        return all;
    }
    // Counts tables called marker, not charts. A test creates that table beforehand: 1 then means
    // the same database is still in place, 0 that another has replaced it.
    int chartRows() const
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        return db.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE name = 'marker'").getInt();
    }

    // A chart stored in the database in use and opened, as the recent list shows it.
    static RadixHoroscopePtr openStoredChart(const QString& name)
    {
        RadixHoroscope::Options o;
        o.name = name;
        o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                                 QStringLiteral("Europe/Budapest"));
        auto saved = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
        // Saving has to come first, as it sets the id that is dereferenced for openStored() below.
        RadixHoroscope::save(saved);
        return HoroscopeManager::openStored(*saved->id);
    }
    // Gives the path only when exactly one such file exists; none or several give an empty string,
    // which callers can test.
    static QString keptAsideFile()
    {
        const QStringList aside =
            QDir(DB::folder()).entryList({QStringLiteral("horoscopes.db.before-sign-in-*")}, QDir::Files);
        return aside.size() == 1 ? DB::path(aside.first()) : QString();
    }
    // Reads the first chart's time, held in seconds, and returns the minute within the hour.
    // Dividing by 60 gives whole minutes and the remainder by 60 drops the hours: 1860 seconds are
    // 31 minutes, hence 31. An offset of whole hours does not change the result. An empty table
    // makes getInt64() throw.
    static int storedMinute(const QString& file)
    {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        return int(db.execAndGet("SELECT date_time FROM horoscopes").getInt64() / 60 % 60);
    }

    FakeHttpServer server;
    std::unique_ptr<QWidget> host;
    // Belongs to host as its child, so it dangles once TearDown has reset host.
    LoginScreen* screen = nullptr;
};

TEST_F(LoginScreenTest, AnUnknownAccountShowsItsDialogAndStoresNothing)
{
    test::useLanguage(QStringLiteral("en"));
    {
        // The block closes this connection before the sign-in starts to work with the file.
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec("CREATE TABLE marker (x)");
    }
    // Code 0 alone is no success: with a null id it stands for an account that does not exist.
    server.setReply({200, R"({"result":{"code":0},"id":null})"});
    type(QStringLiteral("a@b.hu"), QStringLiteral("pw"));
    QTest::keyClick(screen->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitFor([&] { return test::openDialog(host.get()) != nullptr; }, 10000));
    EXPECT_TRUE(dialogText().contains(QStringLiteral("The specified user account does not exist")));
    EXPECT_EQ(screen->emailField()->text(), QStringLiteral("a@b.hu"));
    EXPECT_EQ(screen->passwordField()->text(), QStringLiteral("pw"));
    EXPECT_FALSE(App::keyStorage().contains(QStringLiteral("user.token")));
    EXPECT_EQ(chartRows(), 1) << "the database stays";
}

TEST_F(LoginScreenTest, ARefusalShowsTheGeneralErrorAndNotTheServicesText)
{
    test::useLanguage(QStringLiteral("hu"));
    // Any message the service sends along must stay out of the dialog, so the reply carries one
    // that can be searched for.
    server.setReply({200, R"({"result":{"code":3,"message":"belső ok"}})"});
    // Nothing has been typed, which is why the request body below has both names with empty
    // values.
    QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return test::openDialog(host.get()) != nullptr; }, 10000));
    EXPECT_TRUE(dialogText().contains(QStringLiteral("A bejelentkezés nem sikerült")));
    EXPECT_FALSE(dialogText().contains(QStringLiteral("belső ok")));
    EXPECT_EQ(server.requests().value(0).body, "email=&password=") << "empty fields are sent as they are";
}

TEST_F(LoginScreenTest, ASignInStoresTheAccountAndEmptiesTheDatabaseOnce)
{
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec("CREATE TABLE marker (x)");
    }
    // Planted here so the test can see the sign-in remove it; a sync mark kept from the former
    // database would not fit the empty one.
    App::keyStorage().setValue(QStringLiteral("sync.horoscopes.last"), 99);
    server.setReply({200, R"({"result":{"code":0},"id":7,"name":"Anna","token":"tk"})"});
    type(QStringLiteral("a@b.hu"), QStringLiteral("pw"));
    QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !screen->pending(); }, 10000));
    test::settle();
    EXPECT_EQ(server.requests().size(), 1) << "a second press while pending does nothing";
    EXPECT_EQ(User::id, 7);
    // Where the token went (secret store or, with none answering, the owner-only file) the next
    // run finds it.
    ASSERT_TRUE(test::waitFor([] { return TokenStore::idle(); }, 10000));
    // Dropping the copy in memory makes init() fetch the token again, so the comparison proves it
    // was stored. The wait before this line lets the writing finish, the one after init() lets the
    // reading finish.
    User::token.clear();
    User::init();
    ASSERT_TRUE(test::waitFor([] { return TokenStore::idle(); }, 10000));
    EXPECT_EQ(User::token, QStringLiteral("tk"));
    EXPECT_EQ(App::keyStorage().value(QStringLiteral("user.email")).toString(), QStringLiteral("a@b.hu"));
    EXPECT_FALSE(App::keyStorage().contains(QStringLiteral("sync.horoscopes.last")));
    EXPECT_EQ(chartRows(), 0);
    EXPECT_EQ(test::openDialog(host.get()), nullptr);
}

TEST_F(LoginScreenTest, ASignInThatIsNeverAnsweredShowsBusyThenSaysWhyAndCanBeTriedAgain)
{
    test::useLanguage(QStringLiteral("en"));
    test::StallingServer stalling;
    // Replaces the address SetUp stored, so this test's request goes to the server that gives no
    // reply.
    App::keyStorage().setValue(OrvelApiConfig::hostKey, stalling.url().toString());
    const auto timeout = std::chrono::milliseconds(300);
    // The timeout is a constructor argument, so the fixture's screen has to make way for a new
    // one. Assigning it to the same member keeps type() and the other helpers working.
    delete screen;
    screen = new LoginScreen(host.get(), timeout);
    host->layout()->addWidget(screen);
    test::settle();

    type(QStringLiteral("a@b.hu"), QStringLiteral("pw"));
    QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    // The click is handled before mouseClick() returns, so the busy state can be checked at once,
    // well before the 300 ms are over.
    ASSERT_TRUE(screen->pending());
    EXPECT_FALSE(screen->signInButton()->isEnabled());
    EXPECT_EQ(screen->signInButton()->text(), QStringLiteral("Signing in…"));
    // Enter is a second way to sign in and is not covered by the disabled button; the count of
    // accepted connections below shows whether it is held back too.
    QTest::keyClick(screen->passwordField(), Qt::Key_Return);

    ASSERT_TRUE(test::waitFor([&] { return test::openDialog(host.get()) != nullptr; }, 10000));
    EXPECT_TRUE(dialogText().contains(noAnswerWithin(timeout))) << dialogText().toStdString();
    EXPECT_TRUE(dialogText().contains(QStringLiteral("Signing in did not succeed")));
    EXPECT_EQ(stalling.accepted(), 1) << "Enter while busy sent nothing more";
    EXPECT_FALSE(screen->pending());
    EXPECT_TRUE(screen->signInButton()->isEnabled());
    EXPECT_EQ(screen->signInButton()->text(), QStringLiteral("Sign In"));
    EXPECT_EQ(User::id, 0);
}

// Charts made before signing in exist nowhere else: the account's new database does not delete them.
TEST_F(LoginScreenTest, ASignInKeepsTheChartsMadeWithoutAnAccountAside)
{
    {
        // The row goes in by SQL and not through HoroscopeManager, so no chart is open and the
        // sign-in has nothing to ask about.
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec("INSERT INTO horoscopes (name, date_time) VALUES ('Local', 2450000.5)");
    }
    server.setReply({200, R"({"result":{"code":0},"id":7,"name":"Anna","token":"tk"})"});
    QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    // Both conditions are needed: pending() is also false after a refusal, and the id alone does
    // not tell that the sign-in has finished.
    ASSERT_TRUE(test::waitFor([&] { return User::id == 7 && !screen->pending(); }, 10000));
    test::settle();
    SQLite::Database db = DB::open(DB::horoscopesFile);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 0);
    const QStringList aside =
        QDir(DB::folder()).entryList({QStringLiteral("horoscopes.db.before-sign-in-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    {
        // Opened in a block of its own so that the connection is closed before the file is
        // removed; some platforms refuse to delete an open file.
        SQLite::Database kept = DB::open(aside.first(), SQLite::OPEN_READONLY);
        EXPECT_EQ(kept.execAndGet("SELECT name FROM horoscopes").getString(), "Local");
    }
    QFile::remove(DB::path(aside.first()));
}

// Signing in closes the open charts of the database it sets aside: a stepped minute and a
// notebook's entries are named first. Cancel sends nothing and keeps both; Save stores the edit
// in the database set aside before the account's new one takes its place.
TEST_F(LoginScreenTest, ASignInAsksBeforeItClosesChangedChartsAndNotebooks)
{
    test::useLanguage(QStringLiteral("en"));
    const RadixHoroscopePtr anna = openStoredChart(QStringLiteral("Anna"));
    // Moves the chart just opened by 60 seconds, from 18:30 to 18:31, and leaves it modified but
    // unsaved. The 31 is what the end of the test looks for in the file set aside.
    RadixStepper::radixStep(60);
    ASSERT_TRUE(anna->isModified);
    addNotebookEntry(*anna, {ChartDateTime(2024, 5, 10, 9, 0, 0), QStringLiteral("reggel")});
    server.setReply({200, R"({"result":{"code":0},"id":7,"name":"Kovács Anna","token":"tk"})"});
    type(QStringLiteral("anna@example.org"), QStringLiteral("pw"));

    QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    auto* question = test::openContent<SaveChangesDialog>(host.get());
    ASSERT_NE(question, nullptr);
    // One line for each thing at stake: the changed chart, then its notebook with the number of
    // entries that would go.
    EXPECT_TRUE(dialogText().contains(QStringLiteral("Anna\nAnna's notebook (1 entry, lost on closing)")))
        << dialogText().toStdString();
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return test::openDialog(host.get()) == nullptr; }));
    test::settle();
    EXPECT_TRUE(server.requests().isEmpty()) << "Cancel signs nobody in";
    EXPECT_EQ(User::id, 0);
    // Compares pointers: after Cancel it must be the very same open chart, not one loaded again
    // from the database.
    EXPECT_EQ(HoroscopeManager::current(), anna);
    EXPECT_TRUE(anna->isModified);
    EXPECT_EQ(notebookEntries(*anna).size(), 1);

    // The second try uses Enter, which must lead to the same question, as the chart is still
    // modified. The fields still hold what was typed before.
    QTest::keyClick(screen->passwordField(), Qt::Key_Return);
    question = test::openContent<SaveChangesDialog>(host.get());
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(question->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return User::id == 7 && !screen->pending(); }, 10000));
    test::settle();
    EXPECT_TRUE(HoroscopeManager::isEmpty());
    const QString aside = keptAsideFile();
    ASSERT_FALSE(aside.isEmpty());
    EXPECT_EQ(storedMinute(aside), 31) << "the stepped minute was saved before the file was set aside";
}

// Save in the question while a sync's merge holds the chart database: the sign-in waits for the
// merge, saying so once and nothing else, and the stepped chart goes into the file it sets aside.
TEST_F(LoginScreenTest, SaveBeforeASignInDuringAMergeWaitsForItAndNeverFails)
{
    test::useLanguage(QStringLiteral("en"));
    test::ManualToastTimer toasts(host.get());
    openStoredChart(QStringLiteral("Anna"));
    RadixStepper::radixStep(60);
    server.setReply({200, R"({"result":{"code":0},"id":7,"name":"Kovács Anna","token":"tk"})"});
    type(QStringLiteral("anna@example.org"), QStringLiteral("pw"));
    // The turn lasts as long as this object, which is why it sits in a pointer the test can reset
    // midway. It is taken only after openStoredChart(), whose own save uses the same database.
    auto merge = std::make_unique<HoroscopeStore::MergeTurn>();

    QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    auto* question = test::openContent<SaveChangesDialog>(host.get());
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(question->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return test::openDialog(host.get()) == nullptr; }));
    test::settle();
    // Collects the toasts that exist at the moment of the call, so it gives a fresh list before
    // and after the merge.
    const auto titles = [&] {
        QStringList all;
        for (const Toast* t : host->findChildren<Toast*>())
            all << t->title();
        return all;
    };
    // Comparing the whole list, not searching it, is what shows that the notice came once and
    // alone.
    EXPECT_EQ(titles(), QStringList{QStringLiteral("A synchronisation is running: signing in follows once it has "
                                                   "ended and the charts are saved.")});
    // The screen counts as pending from the wait onwards, although no request has gone out yet.
    EXPECT_TRUE(screen->pending());
    EXPECT_TRUE(server.requests().isEmpty()) << "nobody signs in before the save";

    // Ends the merge. The save can now go through, and only after it does the request leave and
    // the database change.
    merge.reset();
    ASSERT_TRUE(test::waitFor([&] { return User::id == 7 && !screen->pending(); }, 10000));
    test::settle();
    EXPECT_TRUE(HoroscopeManager::isEmpty());
    EXPECT_EQ(storedMinute(keptAsideFile()), 31) << "saved into the file set aside";
    for (const QString& title : titles())
        EXPECT_FALSE(title.startsWith(QStringLiteral("Saving failed"))) << title.toStdString();
}

// Nothing to lose, no question; and the recent list leaves the file set aside at once, so that
// no row of it opens a chart of the new database under its name.
TEST_F(LoginScreenTest, ASignInWithNothingToLoseAsksNothingAndTheRecentListFollowsTheNewDatabase)
{
    // The chart is open but unchanged and has no notebook entries, so closing it loses nothing.
    openStoredChart(QStringLiteral("Anna"));
    ASSERT_EQ(HoroscopeManager::recent().size(), 1);
    server.setReply({200, R"({"result":{"code":0},"id":7,"name":"Kovács Anna","token":"tk"})"});

    QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    // Checked straight after the click, the point at which the tests above already find their
    // question open.
    EXPECT_EQ(test::openDialog(host.get()), nullptr);
    ASSERT_TRUE(test::waitFor([&] { return User::id == 7 && !screen->pending(); }, 10000));
    test::settle();
    EXPECT_TRUE(HoroscopeManager::isEmpty());
    EXPECT_TRUE(HoroscopeManager::recent().isEmpty());
}

// The chart browser and the tag filter open over the database a sign-in or a sign-out sets
// aside went on showing its rows and tags: a click opened a chart of the new file under that id.
TEST_F(LoginScreenTest, TheOpenChartListsFollowTheDatabaseASignInAndASignOutPutInPlace)
{
    // Stores a chart without opening it: the lists get a row and a tag, while the sign-in has no
    // open chart to close.
    auto storeTagged = [](const QString& name, const QString& tag) {
        RadixHoroscope::Options o;
        o.name = name;
        o.tags = {tag};
        o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                                 QStringLiteral("Europe/Budapest"));
        RadixHoroscope::save(std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o));
    };
    storeTagged(QStringLiteral("Anna"), QStringLiteral("before"));
    // A top-level widget apart from the login screen's window, so the lists have to learn of the
    // new database without any tie to that screen. It owns both pages and takes them along at the
    // end of the test.
    QWidget lists;
    lists.resize(800, 800);
    auto* column = new QVBoxLayout(&lists);
    auto* browser = new OpenHoroscopePage(&lists);
    auto* tagFilter = new TagsFilterPage({}, &lists);
    column->addWidget(browser);
    column->addWidget(tagFilter);
    lists.show();
    ASSERT_TRUE(test::waitFor([&] { return !browser->isLoading(); }));
    ASSERT_EQ(browser->allCharts().size(), 1);
    ASSERT_EQ(tagFilter->allTags(), QStringList{QStringLiteral("before")});

    server.setReply({200, R"({"result":{"code":0},"id":7,"name":"Kovács Anna","token":"tk"})"});
    QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return User::id == 7 && !screen->pending(); }, 10000));
    // isLoading() is also false before a reload has begun, so the wait asks for the empty list as
    // well.
    EXPECT_TRUE(test::waitFor([&] { return !browser->isLoading() && browser->allCharts().isEmpty(); }, 10000))
        << "signed in: " << browser->allCharts().size() << " rows of the file set aside";
    EXPECT_TRUE(tagFilter->allTags().isEmpty());
    EXPECT_TRUE(tagFilter->chips().isEmpty());

    // The account's chart, then a sign-out that keeps none of it.
    storeTagged(QStringLiteral("Béla"), QStringLiteral("account"));
    // Brings the new row into the browser before the sign-out; otherwise the list would still be
    // empty from the sign-in and the check after it would prove nothing.
    browser->refresh();
    ASSERT_TRUE(test::waitFor([&] { return !browser->isLoading() && browser->allCharts().size() == 1; }));
    User::signOut();
    EXPECT_TRUE(test::waitFor([&] { return !browser->isLoading() && browser->allCharts().isEmpty(); }, 10000))
        << "signed out: " << browser->allCharts().size() << " rows of the file set aside";
    EXPECT_TRUE(tagFilter->allTags().isEmpty());
}

} // namespace
