#include "app/profile_lock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace orvelle;
using namespace std::chrono_literals;

namespace {

using Claim = ProfileLock::Claim;

// A later start's claim as it would come from another program: the holder answers on this
// thread's event loop, which the claim runs while it waits.
struct Holder {
    explicit Holder(const QString& folder) : lock(folder, [this] { ++cameForward; }) {}
    int cameForward = 0;
    ProfileLock lock;
};

// A process id that ran a moment ago and has ended.
qint64 deadPid()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    EXPECT_TRUE(p.waitForStarted());
    const qint64 pid = p.processId();
    EXPECT_TRUE(p.waitForFinished());
    return pid;
}

// A socket file bound and never removed, as a killed program leaves it.
void leaveSocketFile(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
    std::copy(name.begin(), name.end(), address.sun_path);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));
}

} // namespace

TEST(ProfileLock, ASecondStartOnOneProfileHandsOverAndTheFirstComesForward)
{
    QTemporaryDir folder;
    Holder first(folder.path());
    ASSERT_EQ(first.lock.claim(), Claim::Owned);

    int secondCameForward = 0;
    ProfileLock second(folder.path(), [&] { ++secondCameForward; });
    EXPECT_EQ(second.claim(), Claim::HandedOver);
    EXPECT_EQ(first.cameForward, 1);
    // The second holds nothing: a third start still reaches the first.
    ProfileLock third(folder.path(), {});
    EXPECT_EQ(third.claim(), Claim::HandedOver);
    EXPECT_EQ(first.cameForward, 2);
    EXPECT_EQ(secondCameForward, 0);
}

TEST(ProfileLock, ProfilesInOtherFoldersDoNotMeet)
{
    QTemporaryDir a, b;
    QDir(b.path()).mkpath(QStringLiteral("inner"));
    Holder first(a.path());
    Holder other(b.path());
    Holder inner(b.path() + QStringLiteral("/inner"));
    EXPECT_EQ(first.lock.claim(), Claim::Owned);
    EXPECT_EQ(other.lock.claim(), Claim::Owned);
    EXPECT_EQ(inner.lock.claim(), Claim::Owned);
    EXPECT_EQ(first.cameForward + other.cameForward + inner.cameForward, 0);
    EXPECT_NE(ProfileLock::socketName(a.path()), ProfileLock::socketName(b.path()));
    // One folder however it is named.
    EXPECT_EQ(ProfileLock::socketName(b.path() + QStringLiteral("/inner/..")), ProfileLock::socketName(b.path()));
}

// A killed program leaves its lock file, naming its process, and its socket file; neither keeps
// the next start out, and that start is reached by the one after it.
TEST(ProfileLock, WhatAKilledProgramLeftDoesNotKeepTheNextStartOut)
{
    QTemporaryDir folder;
    const QString lockFile = folder.path() + QStringLiteral("/orvelle.lock");
    QByteArray lockText;
    {
        // The lock as this Qt writes it, then with the process id of one that has ended.
        QLockFile own(lockFile);
        ASSERT_TRUE(own.tryLock(0));
        QFile f(lockFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        lockText = f.readAll();
    }
    lockText = QByteArray::number(deadPid()) + lockText.mid(lockText.indexOf('\n'));
    {
        QFile f(lockFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lockText);
    }
    leaveSocketFile(QDir::tempPath() + QLatin1Char('/') + ProfileLock::socketName(folder.path()));

    Holder next(folder.path());
    ASSERT_EQ(next.lock.claim(), Claim::Owned);
    ProfileLock later(folder.path(), {});
    EXPECT_EQ(later.claim(), Claim::HandedOver);
    EXPECT_EQ(next.cameForward, 1);
}

// A live holder that does not answer (hung, or between its lock and its socket) is not taken
// over: the start gives up once the wait is over.
TEST(ProfileLock, AHolderThatDoesNotAnswerKeepsTheProfile)
{
    for (const bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "a socket nobody serves" : "no socket");
        QTemporaryDir folder;
        QLockFile held(folder.path() + QStringLiteral("/orvelle.lock"));
        ASSERT_TRUE(held.tryLock(0));
        QLocalServer silent;
        if (listening) {
            ASSERT_TRUE(silent.listen(ProfileLock::socketName(folder.path())));
        }

        Holder start(folder.path());
        EXPECT_EQ(start.lock.claim(200ms), Claim::Unreachable);
        EXPECT_TRUE(held.isLocked());
    }
}

namespace {

// The program as a user starts it, on a home of its own, the network closed.
class Program {
public:
    explicit Program(const QString& home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(ORVELLE_BINARY_DIR "/orvelle"), {});
        EXPECT_TRUE(m_process.waitForStarted());
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits for a log line holding `text`; false when the program ended first or the guard ran
    // out.
    bool waitForLine(const QString& text)
    {
        const QDeadlineTimer guard(60s);
        for (;;) {
            m_log += QString::fromLocal8Bit(m_process.readAll());
            if (m_log.contains(text))
                return true;
            if (m_process.state() == QProcess::NotRunning || guard.hasExpired())
                return false;
            m_process.waitForReadyRead(int(guard.remainingTime()));
        }
    }
    // Waits for the end while this thread's events run; false when the guard ran out.
    bool finishServing()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        QEventLoop loop;
        QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60s, &loop, &QEventLoop::quit);
        loop.exec();
        return m_process.state() == QProcess::NotRunning;
    }
    QProcess& process() { return m_process; }
    QString log() { return m_log += QString::fromLocal8Bit(m_process.readAll()); }

private:
    QProcess m_process;
    QString m_log;
};

const QString kServed = QStringLiteral("Time zones:"); // logged after the profile is claimed
const QString kCameForward = QStringLiteral("A second start on this profile handed over");

QString prepareHome(const QString& home)
{
    QDir().mkpath(home + QStringLiteral("/.config/Orvelle"));
    QFile prefs(home + QStringLiteral("/.config/Orvelle/Orvelle.conf"));
    EXPECT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write("[General]\nvendorHost=https://127.0.0.1:9\nplaceSearch.host=https://127.0.0.1:9\n");
    const QString support = home + QStringLiteral("/.local/share/Orvelle/Orvelle");
    QDir().mkpath(support);
    return support;
}

} // namespace

// Started twice on one home, the second start ends at once with success and the first runs on,
// brought forward; killed, the first leaves nothing that keeps the next start out.
TEST(ProfileLock, TheProgramStartedTwiceOnOneHomeRunsOnce)
{
    QTemporaryDir home;
    const QString support = prepareHome(home.path());
    Program first(home.path());
    ASSERT_TRUE(first.waitForLine(kServed)) << first.log().toStdString();

    Program second(home.path());
    ASSERT_TRUE(second.process().waitForFinished(60000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0) << second.log().toStdString();
    EXPECT_TRUE(first.waitForLine(kCameForward)) << first.log().toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);

    first.process().kill();
    ASSERT_TRUE(first.process().waitForFinished());
    ASSERT_TRUE(QFile::exists(support + QStringLiteral("/orvelle.lock")));
    Program third(home.path());
    ASSERT_TRUE(third.waitForLine(kServed)) << third.log().toStdString();
    ProfileLock fourth(support, {});
    EXPECT_EQ(fourth.claim(60s), ProfileLock::Claim::HandedOver);
    EXPECT_TRUE(third.waitForLine(kCameForward)) << third.log().toStdString();
}

// A start that hands over writes nothing: no preferences, no database, no ephemeris copy.
TEST(ProfileLock, AStartThatHandsOverChangesNothing)
{
    QTemporaryDir home;
    const QString support = prepareHome(home.path());
    QFile prefs(home.path() + QStringLiteral("/.config/Orvelle/Orvelle.conf"));
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    const QByteArray before = prefs.readAll();
    prefs.close();
    Holder running(support);
    ASSERT_EQ(running.lock.claim(), Claim::Owned);

    Program second(home.path());
    // This thread's events serve the hand-over meanwhile.
    ASSERT_TRUE(second.finishServing()) << second.log().toStdString();
    EXPECT_EQ(second.process().exitCode(), 0) << second.log().toStdString();
    EXPECT_EQ(running.cameForward, 1);
    EXPECT_EQ(QDir(support).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("orvelle.lock")});
    EXPECT_EQ(QDir(home.path() + QStringLiteral("/.config/Orvelle")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Orvelle.conf")});
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    EXPECT_EQ(prefs.readAll(), before);
}
