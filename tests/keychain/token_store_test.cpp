// The account token against a real secret service: a session bus and a GNOME Keyring of this
// program's own, never the user's. They outlive every test of the program (the GIO connection
// that the secret store's library keeps ends the program when its bus goes), so these tests have
// a program of their own.
#include "core/app.h"
#include "online/orvel_api_provider.h"
#include "online/sync.h"
#include "online/token_store.h"
#include "online/user.h"
#include "support/chart_database.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>

#include <csignal>
#include <optional>
#include <sys/prctl.h>

using namespace orvelle;
using orvelle::test::LogCapture;

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

// The bus and the keyring daemon, started at first use and ended by the kernel when this
// program ends.
class PrivateKeyring {
public:
    static PrivateKeyring& get()
    {
        static PrivateKeyring keyring;
        return keyring;
    }

    // Empty when the bus and the daemon run.
    QString unavailable;

    bool running() const { return m_daemon.state() == QProcess::Running; }
    // The secret store's library keeps its session with the first keyring it meets, and a keyring
    // started again is not one it can use: the daemon starts once per program.
    bool started() const { return m_started; }

    bool start()
    {
        if (std::exchange(m_started, true))
            return running();
        m_daemon.setProcessEnvironment(environment());
        m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_daemon.waitForStarted(10000)) {
            unavailable = QStringLiteral("gnome-keyring-daemon could not start: ") + m_daemon.errorString();
            return false;
        }
        // --unlock reads the login keyring's password up to the end of its input.
        m_daemon.write("orvelle-test-password");
        m_daemon.closeWriteChannel();
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("keychain-test"));
        const bool up = QTest::qWaitFor(
            [&] { return bus.interface() && bus.interface()->isServiceRegistered(kSecrets).value(); }, 10000);
        if (!up) {
            unavailable = QStringLiteral("gnome-keyring-daemon did not take the Secret Service's name: ") +
                          QString::fromLocal8Bit(m_daemon.readAllStandardError());
            return false;
        }
        return true;
    }

    void pause(bool paused)
    {
        if (running())
            ::kill(static_cast<pid_t>(m_daemon.processId()), paused ? SIGSTOP : SIGCONT);
    }

    // What the secret service itself holds for the account token, asked with secret-tool.
    std::optional<QString> lookup() { return secretTool({QStringLiteral("lookup")}, {}); }
    // An entry as an earlier run left it.
    void put(const QString& token)
    {
        auto* job = new QKeychain::WritePasswordJob(TokenStore::service());
        job->setKey(TokenStore::entryKey);
        job->setTextData(token);
        bool done = false;
        QObject::connect(job, &QKeychain::Job::finished, [&] { done = true; });
        job->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    }
    void remove() { secretTool({QStringLiteral("clear")}, {}); }

private:
    PrivateKeyring()
    {
        for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                unavailable = QStringLiteral("%1 is not installed (scripts/install-deps installs it)")
                                  .arg(QString::fromLatin1(tool));
                return;
            }
        QDir(m_dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A session bus that starts no service on demand: the keyring is there only while the
        // test runs it.
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly)) {
            unavailable = QStringLiteral("cannot write the bus configuration");
            return;
        }
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                    "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                                    "<auth>EXTERNAL</auth><policy context=\"default\">"
                                    "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                    "<allow own=\"*\"/></policy></busconfig>\n")
                         .arg(m_dir.filePath(QStringLiteral("bus")))
                         .toUtf8());
        config.close();
        m_bus.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(10000) ||
            !QTest::qWaitFor([&] { return m_bus.canReadLine() || m_bus.state() != QProcess::Running; }, 10000) ||
            !m_bus.canReadLine()) {
            unavailable = QStringLiteral("dbus-daemon could not start: ") + m_bus.errorString() +
                          QString::fromLocal8Bit(m_bus.readAllStandardError());
            return;
        }
        m_address = QString::fromUtf8(m_bus.readLine().trimmed());
        // Before the first request of the secret store's library, which keeps its connection.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }

    std::optional<QString> secretTool(QStringList args, const QString& secret)
    {
        args << QStringLiteral("user") << TokenStore::entryKey << QStringLiteral("server") << TokenStore::service();
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("secret-tool"), args);
        tool.write(secret.toUtf8());
        tool.closeWriteChannel();
        EXPECT_TRUE(tool.waitForFinished(10000));
        if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_daemon;
    QString m_address;
    bool m_started = false;
};

int count(const QStringList& lines, const QString& part)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); }));
}

class TokenStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrivateKeyring& keyring = PrivateKeyring::get();
        if (keyring.unavailable.isEmpty() && withKeyring())
            keyring.start();
        if (!keyring.unavailable.isEmpty())
            GTEST_SKIP() << keyring.unavailable.toStdString();
        if (!withKeyring() && keyring.started())
            GTEST_SKIP() << "a keyring already answered in this program; run this test in a program of its own (ctest "
                            "does)";
        try {
            App::keyStorage();
        } catch (const std::exception&) {
            App::openKeyStorage();
        }
        test::freshChartDatabase();
        if (withKeyring())
            keyring.remove();
        QSettings().remove(TokenStore::fileKey);
        for (const char* key : {"user.id", "user.token", "user.name", "user.email"})
            App::keyStorage().remove(QString::fromLatin1(key));
        User::id = 0;
        User::token.clear();
        User::name.clear();
        User::email.clear();
    }

    void TearDown() override
    {
        TokenStore::setWait(std::chrono::milliseconds(5000));
        PrivateKeyring::get().pause(false);
        settle();
    }

    virtual bool withKeyring() const { return true; }

    void settle() { ASSERT_TRUE(QTest::qWaitFor([] { return TokenStore::idle(); }, 30000)); }

    void signIn(const QString& token)
    {
        User::id = 7;
        User::token = token;
        User::name = QStringLiteral("Anna");
        User::email = QStringLiteral("a@b");
        User::store();
        settle();
    }

    // The next run's start: the account as it was stored.
    void restart()
    {
        User::id = 0;
        User::token.clear();
        User::init();
    }

    static QByteArray preferencesBytes()
    {
        QSettings preferences;
        preferences.sync();
        QFile file(preferences.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList log;
};

// Declared first: in a program that runs every test, this one runs before a keyring starts.
class NoSecretServiceTest : public TokenStoreTest {
protected:
    bool withKeyring() const override { return false; }
};

TEST_F(NoSecretServiceTest, TheTokenStaysInTheOwnerOnlyFileAndThatIsSaidOnce)
{
    const QString token = QStringLiteral("tok-in-the-file");
    {
        LogCapture capture(log);
        signIn(QStringLiteral("first-token"));
        signIn(token);
        restart();
        settle();
    }
    EXPECT_EQ(User::token, token);
    QSettings preferences;
    EXPECT_EQ(preferences.value(TokenStore::fileKey).toString(), token);
    const QFileDevice::Permissions perms = QFile::permissions(preferences.fileName());
    EXPECT_EQ(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                       QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(count(log, QStringLiteral("No secret service answered")), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(log, token) + count(log, QStringLiteral("first-token")), 0);

    // Signed out, the file keeps nothing.
    User::signOut();
    settle();
    EXPECT_FALSE(QSettings().contains(TokenStore::fileKey));
}

TEST_F(TokenStoreTest, SignInStoresTheTokenInTheSecretStoreAndSignOutDeletesIt)
{
    const QString token = QStringLiteral("tok-in-the-store");
    {
        LogCapture capture(log);
        signIn(token);
        EXPECT_EQ(PrivateKeyring::get().lookup(), token);
        EXPECT_FALSE(preferencesBytes().contains(token.toUtf8()));
        EXPECT_FALSE(QSettings().contains(TokenStore::fileKey));

        restart();
        settle();
        EXPECT_EQ(User::id, 7);
        EXPECT_EQ(User::token, token);

        User::signOut();
        settle();
        EXPECT_EQ(PrivateKeyring::get().lookup(), std::nullopt);
        // A stored account whose token is gone.
        App::keyStorage().setValue(QStringLiteral("user.id"), 7);
        restart();
        settle();
        EXPECT_TRUE(User::token.isEmpty());
    }
    EXPECT_EQ(count(log, token), 0) << log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TokenStoreTest, AFileTokenOfAnEarlierRunMovesIntoTheSecretStore)
{
    // The file's token is the newer one: a store that reached the secret store removes it.
    PrivateKeyring::get().put(QStringLiteral("older-token"));
    QSettings preferences;
    preferences.setValue(QStringLiteral("user.id"), 7);
    preferences.setValue(TokenStore::fileKey, QStringLiteral("tok-from-file"));
    preferences.sync();

    restart();
    EXPECT_EQ(User::token, QStringLiteral("tok-from-file"));
    settle();
    EXPECT_FALSE(QSettings().contains(TokenStore::fileKey));
    EXPECT_FALSE(preferencesBytes().contains("tok-from-file"));
    EXPECT_EQ(PrivateKeyring::get().lookup(), QStringLiteral("tok-from-file"));

    // Now from the secret store, which answers after the start.
    restart();
    settle();
    EXPECT_EQ(User::token, QStringLiteral("tok-from-file"));
}

// The start does not wait for the secret store: its answer fills the token when it comes, and
// what needs the token (the chart sync) waits for that answer, or for wait() without one.
TEST_F(TokenStoreTest, TheStartDoesNotWaitForTheSecretStoreButWhatNeedsTheTokenDoes)
{
    const QString token = QStringLiteral("tok-on-its-way");
    signIn(token);
    restart();
    EXPECT_TRUE(User::token.isEmpty()) << "read without waiting";
    std::optional<QString> seen;
    TokenStore::afterRead([&] { seen = User::token; });
    EXPECT_FALSE(seen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.has_value(); }, 30000));
    EXPECT_EQ(*seen, token);
    EXPECT_EQ(User::token, token);

    // With no read under way, at once.
    bool now = false;
    TokenStore::afterRead([&] { now = true; });
    EXPECT_TRUE(now);
}

TEST_F(TokenStoreTest, AStalledSecretStoreIsWaitedOnBrieflyAndItsLateAnswerTaken)
{
    const QString token = QStringLiteral("tok-late");
    signIn(token);
    TokenStore::setWait(std::chrono::milliseconds(100));
    PrivateKeyring::get().pause(true);
    {
        LogCapture capture(log);
        restart();
        EXPECT_TRUE(User::token.isEmpty());
        bool waited = false;
        TokenStore::afterRead([&] { waited = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return waited; }, 30000));
        EXPECT_TRUE(User::token.isEmpty()) << "the wait ended before the answer";
        PrivateKeyring::get().pause(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return User::token == token; }, 30000));
    }
    EXPECT_EQ(count(log, QStringLiteral("did not answer within 100 ms")), 1) << log.join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// A sync asked for while the account token is still on its way from the secret store, and
// cancelled before it comes (the sync dialog's Cancel): nothing of it is sent, with or without a
// token, once the answer comes; the next run asks with the token.
TEST_F(TokenStoreTest, ASyncCancelledWhileTheTokenIsReadSendsNothing)
{
    const QString token = QStringLiteral("tok-for-sync");
    signIn(token);
    test::FakeHttpServer server;
    server.setReply({200, QByteArray(), "application/zip"});
    App::keyStorage().setValue(OrvelApiConfig::hostKey, server.url().toString());
    PrivateKeyring::get().pause(true);
    restart();
    ASSERT_FALSE(TokenStore::idle()) << "the token is being read";

    auto outcome = std::make_shared<std::optional<std::optional<QString>>>();
    Sync::horoscopes([outcome](const std::optional<QString>& e) { *outcome = e; });
    Sync::cancel();
    EXPECT_FALSE(outcome->has_value()) << "told after the call returns";
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->has_value(); }, 30000));
    EXPECT_EQ(**outcome, Sync::cancelled);

    PrivateKeyring::get().pause(false);
    settle();
    EXPECT_EQ(User::token, token);
    EXPECT_FALSE(Sync::inProgress()) << "the cancelled run does not start once the token comes";

    bool ended = false;
    Sync::horoscopes([&](const std::optional<QString>&) { ended = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000));
    ASSERT_EQ(server.requests().size(), 1) << "only the later run went out";
    EXPECT_EQ(server.requests().first().header("X-Orvel-Token"), token.toUtf8());
    App::keyStorage().remove(OrvelApiConfig::hostKey);
    App::keyStorage().remove(Sync::lastKey);
}

} // namespace

namespace {

// A secret store that does not answer within the wait leaves the run without the account's
// token: nothing is sent (neither the account nor the upload), and the run says why.
TEST_F(TokenStoreTest, ASyncWhoseTokenTheSecretStoreDoesNotGiveSendsNothingAndSaysSo)
{
    signIn(QStringLiteral("tok-unread"));
    test::FakeHttpServer server;
    server.setReply({200, QByteArray(), "application/zip"});
    App::keyStorage().setValue(OrvelApiConfig::hostKey, server.url().toString());
    App::keyStorage().remove(Sync::lastKey);
    TokenStore::setWait(std::chrono::milliseconds(100));
    PrivateKeyring::get().pause(true);
    restart();

    std::optional<std::optional<QString>> outcome;
    QString reason;
    Sync::horoscopes([&](const std::optional<QString>& e) {
        outcome = e;
        reason = Sync::failureReason();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30000));
    EXPECT_EQ(*outcome, Sync::tokenUnread());
    EXPECT_EQ(reason, Sync::tokenUnread()) << "a reason the screen tells";
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing went out without the token";
    EXPECT_FALSE(Sync::inProgress());
    EXPECT_FALSE(App::keyStorage().contains(Sync::lastKey));
    EXPECT_TRUE(Sync::failureReason().isEmpty()) << "told only while the callers are";

    PrivateKeyring::get().pause(false);
    settle();
    App::keyStorage().remove(OrvelApiConfig::hostKey);
}

} // namespace
