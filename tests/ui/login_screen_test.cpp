#include "core/app.h"
#include "core/db.h"
#include "online/orvel_api_provider.h"
#include "online/token_store.h"
#include "online/user.h"
#include "support/chart_database.h"
#include "support/fake_http_server.h"
#include "ui/account/login_screen.h"
#include "ui/widgets/overlays/abstract_dialog.h"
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
        host.reset();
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
    QString dialogText() const
    {
        QString all;
        if (AppDialog* d = test::openDialog(host.get()))
            for (const QLabel* l : d->findChildren<QLabel*>())
                all += l->text() + QLatin1Char('|');
        return all;
    }
    int chartRows() const
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        return db.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE name = 'marker'").getInt();
    }

    FakeHttpServer server;
    std::unique_ptr<QWidget> host;
    LoginScreen* screen = nullptr;
};

TEST_F(LoginScreenTest, AnUnknownAccountShowsItsDialogAndStoresNothing)
{
    test::useLanguage(QStringLiteral("en"));
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec("CREATE TABLE marker (x)");
    }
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
    server.setReply({200, R"({"result":{"code":3,"message":"belső ok"}})"});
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
    App::keyStorage().setValue(OrvelApiConfig::hostKey, stalling.url().toString());
    const auto timeout = std::chrono::milliseconds(300);
    delete screen;
    screen = new LoginScreen(host.get(), timeout);
    host->layout()->addWidget(screen);
    test::settle();

    type(QStringLiteral("a@b.hu"), QStringLiteral("pw"));
    QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->pending());
    EXPECT_FALSE(screen->signInButton()->isEnabled());
    EXPECT_EQ(screen->signInButton()->text(), QStringLiteral("Signing in…"));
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
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec("INSERT INTO horoscopes (name, date_time) VALUES ('Local', 2450000.5)");
    }
    server.setReply({200, R"({"result":{"code":0},"id":7,"name":"Anna","token":"tk"})"});
    QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return User::id == 7 && !screen->pending(); }, 10000));
    test::settle();
    SQLite::Database db = DB::open(DB::horoscopesFile);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 0);
    const QStringList aside =
        QDir(DB::folder()).entryList({QStringLiteral("horoscopes.db.before-sign-in-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    {
        SQLite::Database kept = DB::open(aside.first(), SQLite::OPEN_READONLY);
        EXPECT_EQ(kept.execAndGet("SELECT name FROM horoscopes").getString(), "Local");
    }
    QFile::remove(DB::path(aside.first()));
}

} // namespace
