/*
 * Runs the account sign-in, the chart exchange and the user's account state against HTTP servers
 * started inside the test. A test sets the server's canned reply, starts a request, spins the
 * event loop until a callback has filled a local variable, then checks both that result and the
 * request the server recorded. The account lives in static fields of User, which the provider puts
 * into its headers, so the fixtures reset them before a test. Tests of User also put the server's
 * address into the key storage, because User takes no host argument. The last test covers
 * sign-out, with a real database file.
 */
#include "core/app.h"
#include "core/json.h"
#include "online/orvel_api_provider.h"
#include "online/token_store.h"
#include "online/user.h"
#include "support/fake_http_server.h"
#include "support/full_disk.h"
#include "support/key_storage.h"
#include "support/qt_print.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace orvelle;
using orvelle::test::FakeHttpServer;
using orvelle::test::ensureKeyStorage;

namespace {

// What came back from one sign-in. The callbacks fill one of the two fields, and done() is the
// condition the wait polls; both stay empty if the wait runs out.
struct SignIn {
    std::optional<Json> reply;
    std::optional<QString> error;
    bool done() const { return reply || error; }
};

class OrvelApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fields are static and outlive a test: an account left by an earlier one would go out
        // in the headers, where the first test expects the id "0" and an empty token.
        User::id = 0;
        User::token.clear();
        User::name.clear();
        User::email.clear();
    }

    // Makes the asynchronous call look synchronous. The callbacks write into a local by reference,
    // so the event loop has to run here until one of them has fired. A timeout is recorded as a
    // failure but still returns, with neither field set, so callers assert the field they need
    // before reading it.
    SignIn signIn(const QString& email, const QString& password, const QUrl& host)
    {
        OrvelApiProvider api(&client, host);
        SignIn out;
        api.authenticate(
            email, password, [&](const Json& r) { out.reply = r; },
            [&](const ReplyFailure& f) { out.error = f.message; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return out.done(); }, 10000));
        return out;
    }

    QNetworkAccessManager client;
    FakeHttpServer server;
};

TEST_F(OrvelApiTest, SignInPostsTheFormValueByValueWithTheAccountHeaders)
{
    server.setReply({200, R"({"result":{"code":0},"id":7})"});
    // The values hold the form's own separators, a space and a non-ASCII letter. Each must arrive
    // escaped: "+" as %2B, the space as %20 and not "+", and "é" as its two UTF-8 bytes %C3%A9. An
    // unescaped "&" would cut the email in two.
    const SignIn out = signIn(QStringLiteral("a+b&c=d@x.hu"), QStringLiteral("p w+&=é"), server.url());
    ASSERT_TRUE(out.reply) << out.error.value_or(QString()).toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/rest/app/authenticate");
    EXPECT_EQ(request.body, "email=a%2Bb%26c%3Dd%40x.hu&password=p%20w%2B%26%3D%C3%A9");
    EXPECT_TRUE(request.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    // Signed out, both headers still go out.
    EXPECT_EQ(request.header("X-Orvel-User-Id"), "0");
    // A null QByteArray also equals "", so the comparison of the value cannot prove that the
    // header was sent; its presence is checked separately.
    EXPECT_TRUE(request.hasHeader("X-Orvel-Token"));
    EXPECT_EQ(request.header("X-Orvel-Token"), "");
}

TEST_F(OrvelApiTest, SignInCarriesTheSignedInAccount)
{
    User::id = 42;
    User::token = QStringLiteral("tok");
    server.setReply({200, R"({"result":{"code":0}})"});
    // Empty credentials still produce both form fields, as the expected body below shows.
    ASSERT_TRUE(signIn(QString(), QString(), server.url()).reply);
    EXPECT_EQ(server.requests().front().header("X-Orvel-User-Id"), "42");
    EXPECT_EQ(server.requests().front().header("X-Orvel-Token"), "tok");
    EXPECT_EQ(server.requests().front().body, "email=&password=");
}

TEST_F(OrvelApiTest, SignInFailures)
{
    struct Case {
        const char* what;
        FakeHttpServer::Reply reply;
        QString message; // empty: any message
    };
    // The two status cases carry a body that would succeed with 200, so the status alone must fail
    // them. A code given as the text "0" is no success either, yet its message is passed on. In
    // the latin-1 case the byte f3 is not valid UTF-8 where it stands, and the message must still
    // read "ó".
    const QList<Case> cases = {
        {"status 500", {500, R"({"result":{"code":0}})"}, OrvelApiProvider::fetchFailed},
        {"status 201", {201, R"({"result":{"code":0}})"}, OrvelApiProvider::fetchFailed},
        {"refusal", {200, R"({"result":{"code":3,"message":"Tiltott fiók"}})"}, QStringLiteral("Tiltott fiók")},
        {"the text \"0\"", {200, R"({"result":{"code":"0","message":"nem szám"}})"}, QStringLiteral("nem szám")},
        {"refusal in latin-1", {200, "{\"result\":{\"code\":3,\"message\":\"Tiltott fi\xf3k\"}}", "text/plain"},
         QStringLiteral("Tiltott fiók")},
        {"no JSON", {200, "<html>"}, {}},
        {"no result", {200, R"({"id":7})"}, {}},
        {"an array", {200, R"([1])"}, {}},
    };
    for (const Case& c : cases) {
        server.setReply(c.reply);
        const SignIn out = signIn(QStringLiteral("e"), QStringLiteral("p"), server.url());
        ASSERT_TRUE(out.error) << c.what;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(*out.error, c.message) << c.what;
        }
        // "password" is the name of a form field, while the value sent is "p": finding the word
        // would mean that the request's body had leaked into the error text.
        EXPECT_FALSE(out.error->contains(QStringLiteral("password"))) << c.what;
    }
}

TEST_F(OrvelApiTest, ARedirectIsNotFollowed)
{
    FakeHttpServer other;
    // The second server would answer with a valid sign-in, so a followed redirect would show up as
    // a reply instead of an error.
    other.setReply({200, R"({"result":{"code":0},"id":7})"});
    // Status 307 tells a client to repeat the same method and body at the new address, so
    // following it would send the password there.
    server.setReply({307, "", "text/plain", {"Location: " + other.url().toEncoded() + "/rest/app/authenticate"}});
    const SignIn out = signIn(QStringLiteral("e"), QStringLiteral("secret"), server.url());
    ASSERT_TRUE(out.error);
    EXPECT_EQ(*out.error, OrvelApiProvider::fetchFailed);
    // Lets events that are already queued run, so that a request on its way to the other server
    // has a chance to be recorded before the list is checked.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.requests().isEmpty()) << "the password went to another host";
}

TEST_F(OrvelApiTest, PlainHttpIsRefusedOutsideTheLoopback)
{
    const SignIn out = signIn(QStringLiteral("e"), QStringLiteral("p"), QUrl(QStringLiteral("http://example.com")));
    ASSERT_TRUE(out.error);
    EXPECT_TRUE(OrvelApiConfig::acceptable(QUrl(QStringLiteral("https://example.com"))));
}

TEST_F(OrvelApiTest, AfterIsRoundedToWholeSeconds)
{
    EXPECT_EQ(OrvelApiProvider::afterField(std::nullopt), QString());
    // The exact half goes up: 2500 ms gives 3, where cutting off the fraction would give 2. The
    // 2400 ms below shows that it does not round up in general.
    EXPECT_EQ(OrvelApiProvider::afterField(QDateTime::fromMSecsSinceEpoch(2500)), QStringLiteral("3"));
    EXPECT_EQ(OrvelApiProvider::afterField(QDateTime::fromMSecsSinceEpoch(2400)), QStringLiteral("2"));
}

// The multipart field of a name: its headers and its body.
std::pair<QByteArray, QByteArray> part(const FakeHttpServer::Request& request, const QByteArray& name)
{
    // The boundary is taken from the header up to its end, so it must be the last parameter there;
    // 9 is the length of "boundary=". Quotes around it are dropped because the delimiters in the
    // body have none.
    const QByteArray type = request.header("Content-Type");
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9).replace('"', QByteArray());
    qsizetype at = 0;
    while ((at = request.body.indexOf(boundary, at)) >= 0) {
        // Steps over the delimiter and the two bytes after it. Those are a line break before a
        // field, or the "--" of the closing delimiter, after which no header end is found and the
        // loop stops.
        at += boundary.size() + 2;
        const qsizetype headEnd = request.body.indexOf("\r\n\r\n", at);
        // The line break before the next delimiter belongs to the delimiter and not to the field,
        // so it is searched for together with it and left out of the body. With the header end at
        // 60 and the next delimiter at 65, the body is the one byte at 64.
        const qsizetype next = request.body.indexOf("\r\n" + boundary, headEnd);
        if (headEnd < 0 || next < 0)
            break;
        const QByteArray head = request.body.mid(at, headEnd - at);
        // The closing quote keeps a longer name that begins the same way from matching.
        if (head.contains("name=\"" + name + "\""))
            return {head, request.body.mid(headEnd + 4, next - headEnd - 4)};
    }
    // An unknown field gives an empty pair. Callers tell it from a field with an empty body by the
    // header half, which is not empty for a field that was found.
    return {};
}

TEST_F(OrvelApiTest, ExchangeUploadsTheFileAndReturnsTheBody)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.zip"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the constructor would otherwise stop at the zero byte. The 18
    // counts the 17 characters written here and the literal's own terminating zero.
    const QByteArray zip("PK\x03\x04 zip bytes \x00\x01", 18);
    f.write(zip);
    // Closing flushes the file. The provider is given the path, not this object, and must find all
    // the bytes on disk.
    f.close();
    const QString replyFile = dir.filePath(QStringLiteral("reply.zip"));

    struct Case {
        std::optional<QDateTime> after;
        QByteArray sent;
        QByteArray reply;
    };
    // The passes share one reply file, and the second reply is empty after a longer one: bytes
    // left over from "PKreply" would show up in the comparison. An empty body still counts as
    // success.
    const QList<Case> cases = {
        {std::nullopt, "", "PKreply"},
        {QDateTime::fromMSecsSinceEpoch(2500), "3", ""},
        {QDateTime::fromMSecsSinceEpoch(2400), "2", "x"},
    };
    for (const Case& c : cases) {
        server.setReply({200, c.reply, "application/zip"});
        OrvelApiProvider api(&client, server.url());
        std::optional<QByteArray> body;
        std::optional<QString> error;
        api.horoscopesZip(
            c.after, file, replyFile,
            [&] {
                QFile saved(replyFile);
                // The success callback carries no data, so the body is read back from the file.
                // The placeholder turns a file that cannot be opened into a plain mismatch instead
                // of a wait that runs out.
                body = saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray("unreadable");
            },
            [&](const ReplyFailure& f) { error = f.message; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return body || error; }, 10000));
        ASSERT_TRUE(body) << error->toStdString();
        EXPECT_EQ(*body, c.reply);
        // The same server serves all the passes, so the newest request is the one to look at.
        const auto& request = server.requests().back();
        EXPECT_EQ(request.target, "/rest/sync/horoscopes/zip");
        EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data"));
        EXPECT_EQ(request.header("X-Orvel-User-Id"), "0");
        EXPECT_TRUE(request.hasHeader("X-Orvel-Token"));
        const auto after = part(request, "after");
        EXPECT_FALSE(after.first.isEmpty()) << "the field \"after\" is sent even when empty";
        EXPECT_EQ(after.second, c.sent);
        EXPECT_EQ(part(request, "filters").second, "null");
        const auto upload = part(request, "horoscopes");
        EXPECT_TRUE(upload.first.contains("filename=\"export.zip\"")) << upload.first.constData();
        EXPECT_TRUE(upload.first.contains("application/octet-stream"));
        EXPECT_EQ(upload.second, zip);
        // The order of the fields.
        EXPECT_LT(request.body.indexOf("name=\"after\""), request.body.indexOf("name=\"filters\""));
        EXPECT_LT(request.body.indexOf("name=\"filters\""), request.body.indexOf("name=\"horoscopes\""));
    }

    // The body and its type look like an archive: the status alone must make the exchange fail.
    server.setReply({404, "PK", "application/zip"});
    OrvelApiProvider api(&client, server.url());
    std::optional<QString> error;
    api.horoscopesZip(std::nullopt, file, replyFile, {}, [&](const ReplyFailure& f) { error = f.message; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return error.has_value(); }, 10000));
    EXPECT_EQ(*error, OrvelApiProvider::fetchFailed);
}

// The reply goes to disk as it comes: a disk that fills up fails the exchange rather than
// handing on a cut archive, and says that the disk is full, also when a write went in part.
TEST_F(OrvelApiTest, AReplyThatDoesNotFitOnTheDiskFailsTheExchangeSayingWhy)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.zip"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK");
    f.close();
    // One MiB is more than either disk below can hold. With room 0 nothing can be written; with
    // 100000 bytes the beginning fits and a later write fails.
    server.setReply({200, QByteArray(1024 * 1024, 'z'), "application/zip"});
    for (const qint64 room : {qint64(0), qint64(100000)}) {
        SCOPED_TRACE(room);
        test::FullDisk disk({}, room);
        if (!disk.skipReason().isEmpty())
            GTEST_SKIP() << disk.skipReason().toStdString();
        OrvelApiProvider api(&client, server.url());
        bool saved = false;
        std::optional<ReplyFailure> error;
        api.horoscopesZip(
            std::nullopt, file, disk.path(QStringLiteral("reply.zip")), [&] { saved = true; },
            [&](const ReplyFailure& e) { error = e; });
        // Success ends the wait too, so an exchange that wrongly reports a saved file fails at the
        // next assertion rather than after the whole timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved || error; }, 10000));
        ASSERT_TRUE(error);
        // The message keeps the system's own error text, while the reason is a sentence worded for
        // the user.
        EXPECT_EQ(error->message, QStringLiteral("The reply could not be saved: No space left on device"));
        EXPECT_EQ(error->reason, QStringLiteral("The reply could not be saved: the disk is full."));
    }
}

TEST_F(OrvelApiTest, APeerThatNeverAnswersEndsBothRequestsWithinTheTimeOut)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.zip"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(200000, 'z'));
    f.close();

    test::StallingServer stalling;
    const auto timeout = std::chrono::milliseconds(300);
    // The provider's 300 ms are far below the 10 seconds of the wait, so it is the provider that
    // has to end the requests.
    OrvelApiProvider api(&client, stalling.url(), nullptr, timeout);
    std::optional<ReplyFailure> signIn, exchange;
    // Both requests are started before the wait and so run side by side on one provider.
    api.authenticate(
        QStringLiteral("e"), QStringLiteral("p"), [](const Json&) {}, [&](const ReplyFailure& e) { signIn = e; });
    api.horoscopesZip(
        std::nullopt, file, dir.filePath(QStringLiteral("reply.zip")), {}, [&](const ReplyFailure& e) { exchange = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return signIn && exchange; }, 10000));
    // Both connections were accepted, so the failures come from the silence and not from a refused
    // connection.
    EXPECT_EQ(stalling.accepted(), 2);
    for (const ReplyFailure& failure : {*signIn, *exchange}) {
        EXPECT_EQ(failure.reason, noAnswerWithin(timeout)) << "the user is told why";
        EXPECT_FALSE(failure.reason.isEmpty());
    }

    // The service's own refusal is never a reason shown to the user.
    server.setReply({200, R"({"result":{"code":3,"message":"belső"}})"});
    std::optional<ReplyFailure> refused;
    // A provider of its own, without the short time-out, so that the refusal is what ends this
    // request.
    OrvelApiProvider refusing(&client, server.url());
    refusing.authenticate(QStringLiteral("e"), QStringLiteral("p"), {}, [&](const ReplyFailure& e) { refused = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.has_value(); }, 10000));
    EXPECT_TRUE(refused->reason.isEmpty());
}

// Runs the same server behind User's own functions, which find the host in the key storage.
class UserTest : public OrvelApiTest {
protected:
    void SetUp() override
    {
        // GoogleTest calls just the overriding SetUp, so the base one, which clears the account,
        // has to be called here.
        OrvelApiTest::SetUp();
        ensureKeyStorage();
        App::keyStorage().setValue(OrvelApiConfig::hostKey, server.url().toString());
    }
    // The server ends with the fixture, and its address must not stay behind in storage that later
    // tests share.
    void TearDown() override { App::keyStorage().remove(OrvelApiConfig::hostKey); }

    // Three outcomes: true or false is what User reports about the account, and an empty result
    // means that the request failed or nothing came in time. The caller's error is overwritten on
    // success as well, with an empty value.
    std::optional<bool> authenticate(std::optional<QString>* error = nullptr)
    {
        std::optional<bool> known;
        std::optional<QString> failure;
        User::authenticate(
            QStringLiteral("Me@X.hu"), QStringLiteral("pw"), [&](bool k) { known = k; },
            [&](const ReplyFailure& e) { failure = e.message; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return known || failure; }, 10000));
        if (error)
            *error = failure;
        return known;
    }
};

TEST_F(UserTest, AuthenticateReadsTheAccountFromTheReply)
{
    struct Case {
        const char* body;
        bool known;
        int id;
        QString name, token;
    };
    // A reply with an id replaces the whole account: a name or token that is missing or null
    // clears the old one. Without an id, or with a null one, the result is false and the old
    // account stays untouched.
    const QList<Case> cases = {
        {R"({"result":{"code":0},"id":7})", true, 7, {}, {}},
        {R"({"result":{"code":0},"id":8,"name":"Kiss Anna","token":"t1","email":"other@x"})", true, 8,
         QStringLiteral("Kiss Anna"), QStringLiteral("t1")},
        {R"({"result":{"code":0},"id":9,"name":null,"token":null})", true, 9, {}, {}},
        {R"({"result":{"code":0}})", false, 5, QStringLiteral("old"), QStringLiteral("oldtok")},
        {R"({"result":{"code":0},"id":null})", false, 5, QStringLiteral("old"), QStringLiteral("oldtok")},
    };
    for (const Case& c : cases) {
        // Set again in every pass, since a case with an id overwrites the fields.
        User::id = 5;
        User::name = QStringLiteral("old");
        User::token = QStringLiteral("oldtok");
        User::email = QStringLiteral("old@x");
        server.setReply({200, c.body});
        const auto known = authenticate();
        ASSERT_TRUE(known) << c.body;
        EXPECT_EQ(*known, c.known) << c.body;
        EXPECT_EQ(User::id, c.id) << c.body;
        EXPECT_EQ(User::name, c.name) << c.body;
        EXPECT_EQ(User::token, c.token) << c.body;
        // The email kept is the one typed in, in its own letter case; the "other@x" of the second
        // reply is ignored.
        EXPECT_EQ(User::email, c.known ? QStringLiteral("Me@X.hu") : QStringLiteral("old@x")) << c.body;
        EXPECT_FALSE(App::keyStorage().contains(QStringLiteral("user.token"))) << "nothing is stored";
    }
}

TEST_F(UserTest, AnIdThatIsNoIntegerFails)
{
    server.setReply({200, R"({"result":{"code":0},"id":"7"})"});
    std::optional<QString> error;
    // This tests whether the optional holds a value, not the bool in it: an id given as text must
    // be an error, where a missing id is a valid answer of false.
    EXPECT_FALSE(authenticate(&error));
    EXPECT_TRUE(error);
    EXPECT_EQ(User::id, 0);
}

TEST_F(UserTest, TheStoredAccountIsRestoredAndOwnerOnly)
{
    User::id = 7;
    User::token = QStringLiteral("secret-token");
    User::name = QStringLiteral("Anna");
    User::email = QStringLiteral("a@b");
    User::store();
    // The token may still be on its way into its store when store() returns, so the file and the
    // restart are looked at after that has finished.
    ASSERT_TRUE(QTest::qWaitFor([] { return TokenStore::idle(); }, 10000));
    const QFileDevice::Permissions perms = QFile::permissions(App::keyStorage().fileName());
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                          QFileDevice::WriteOther));
    // Cleared by hand, so that whatever is found after init() must have come from the store.
    User::id = 0;
    User::token.clear();
    User::name.clear();
    User::email.clear();
    User::init();
    // init() can return before the token has been read; checking earlier could find it empty.
    ASSERT_TRUE(QTest::qWaitFor([] { return TokenStore::idle(); }, 10000));
    EXPECT_EQ(User::id, 7);
    EXPECT_EQ(User::token, QStringLiteral("secret-token"));
    EXPECT_EQ(User::name, QStringLiteral("Anna"));
    EXPECT_EQ(User::email, QStringLiteral("a@b"));
    for (const QString& key : {QStringLiteral("user.id"), QStringLiteral("user.token"), QStringLiteral("user.name"),
                               QStringLiteral("user.email")})
        App::keyStorage().remove(key);
}

} // namespace

#include "core/db.h"
#include "storage/events.h"
#include "support/chart_database.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace {

int count(SQLite::Database& db, const char* sql) { return db.execAndGet(sql).getInt(); }

// A plain test without a fixture, so it prepares the key storage and the database itself.
TEST(UserSignOut, LeavesNoAccountAndAnEmptyDatabaseWithTheDefaultSchemes)
{
    ensureKeyStorage();
    test::freshChartDatabase();
    int schemes = 0;
    {
        // The block closes this connection before sign-out replaces the database. The default
        // schemes are counted before the test adds its own, which spares it a fixed number.
        SQLite::Database db = DB::open(DB::horoscopesFile);
        schemes = count(db, "SELECT COUNT(*) FROM life_event_schemes");
        db.exec("INSERT INTO life_event_schemes (name, analogies, determines) VALUES ('mine', '1', 'a')");
        // The extra table marks this very database: the new one must lack it and the one set aside
        // must have it.
        db.exec("CREATE TABLE marker (x)");
    }
    User::id = 7;
    User::token = QStringLiteral("t");
    User::name = QStringLiteral("Anna");
    User::email = QStringLiteral("a@b");
    User::store();
    App::keyStorage().setValue(QStringLiteral("sync.horoscopes.last"), 1234);
    App::setTitle(QStringLiteral("Kiss Anna"));
    // Declared before the subscription, whose callback writes into it by reference, so it also
    // outlives the subscription.
    QStringList raised;
    Subscription sub = Events::on([&](const Event& e) { raised << e.name; });
    const int generation = User::generation();

    const QString aside = User::signOut();

    EXPECT_EQ(User::id, 0);
    EXPECT_TRUE(User::token.isEmpty() && User::name.isEmpty() && User::email.isEmpty());
    for (const char* key : {"user.id", "user.token", "user.name", "user.email", "sync.horoscopes.last"})
        EXPECT_FALSE(App::keyStorage().contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(App::windowTitle(), QStringLiteral("Orvelle :: Orvelle"));
    EXPECT_NE(User::generation(), generation);
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'marker'"), 0);
        // Equal to the count taken before 'mine' was added: the defaults are back and the user's
        // scheme is not among them.
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM life_event_schemes"), schemes);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM horoscopes"), 0);
    }
    // The user's own scheme made the old database worth keeping: kept aside, not deleted.
    ASSERT_FALSE(aside.isEmpty());
    {
        // Read-only, so a missing file is an error instead of a new empty database, and the check
        // cannot change what was kept.
        SQLite::Database kept(aside.toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(count(kept, "SELECT COUNT(*) FROM life_event_schemes WHERE name = 'mine'"), 1);
        EXPECT_EQ(count(kept, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'marker'"), 1);
    }
    QFile::remove(aside);
    // The event need not have been raised when signOut() returns, so the loop runs until it
    // arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised.contains(QStringLiteral("user.signed_out")); }, 5000));
    sub.cancel();
}

} // namespace
