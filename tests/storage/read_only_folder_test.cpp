// A chart database the user may not write is read as it stands only when nothing beside it holds
// pages it depends on: a rollback journal left by a write killed mid-way, or a log SQLite cannot
// read without the index it would make beside it. Otherwise nothing of it is shown, the user is
// told why, and the journal stays untouched for the recovery that a writable folder allows.
// The reading runs in a child process as an ordinary user, as file permissions do not bind root.
#include "core/app.h"
#include "core/db.h"
#include "core/settings/settings.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "storage/horoscopes.h"
#include "storage/startup_notices.h"
#include "storage_support.h"
#include "support/chart_database.h"
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>

using namespace orvelle;

namespace {

const char* const kReadOnlyRole = "ORVELLE_READ_ONLY_ROLE";
constexpr uid_t kNobody = 65534;

// Starts this program as a child on the parent's folder in the given role; the lines it reported.
QStringList runReadOnlyChild(const char* role)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kReadOnlyRole), QString::fromLatin1(role));
    env.insert(QStringLiteral("ORVELLE_TEST_HOME"), qEnvironmentVariable("HOME"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ReadOnlyFolderChild.*")});
    if (!child.waitForFinished(-1))
        return {QStringLiteral("child did not run")};
    QStringList reported;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("ro|")))
            reported << line.mid(3);
    return reported;
}

void report(const QString& line)
{
    std::printf("ro|%s\n", QString(line).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData());
    std::fflush(stdout);
}

QStringList chartNamesInFolder()
{
    QStringList names;
    for (const RadixHoroscopePtr& chart : HoroscopeManager::all())
        names << chart->name();
    names.sort();
    return names;
}

// The folders from the support folder up to HOME, which a child reading as another user must be
// able to pass, with the permissions they had.
class PassableFolders {
public:
    PassableFolders()
    {
        const QString home = QDir(qEnvironmentVariable("HOME")).absolutePath();
        for (QDir dir(DB::folder()); dir.absolutePath().startsWith(home); ) {
            m_kept.append({dir.absolutePath(), QFile::permissions(dir.absolutePath())});
            QFile::setPermissions(dir.absolutePath(), m_kept.last().second | QFileDevice::ExeOther | QFileDevice::ReadOther);
            if (dir.absolutePath() == home || !dir.cdUp())
                break;
        }
    }
    ~PassableFolders()
    {
        for (const auto& [path, permissions] : m_kept)
            QFile::setPermissions(path, permissions);
    }

private:
    QList<std::pair<QString, QFileDevice::Permissions>> m_kept;
};

constexpr QFileDevice::Permissions kReadAndPass = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions kAnyoneWrites = kReadAndPass | QFileDevice::WriteOwner | QFileDevice::WriteGroup
                                                   | QFileDevice::WriteOther;
constexpr QFileDevice::Permissions kReadOnlyFile = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

class ReadOnlyFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        test::freshChartDatabase();
        save(QStringLiteral("Committed 1"));
        StartupNotices::take();
    }
    void TearDown() override
    {
        QFile::setPermissions(DB::folder(), kReadAndPass | QFileDevice::WriteOwner);
        HoroscopeManager::reset();
        DB::setReadOnly(DB::horoscopesFile, false);
        QFile::remove(file() + QStringLiteral("-journal"));
        test::freshChartDatabase();
        StartupNotices::take();
    }
    static QString file() { return DB::path(DB::horoscopesFile); }
    static void save(const QString& name)
    {
        RadixHoroscope::Options o;
        o.name = name;
        RadixHoroscope::save(std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 1, 12, 0), std::move(o)));
    }
    // The file as an earlier version kept it: its charts in the file itself, under a rollback journal.
    static void asRollbackFile()
    {
        HoroscopeStore::closeFile();
        DB::setWriteAhead(DB::horoscopesFile, false);
        SQLite::Database db(file().toStdString(), SQLite::OPEN_READWRITE);
        ASSERT_EQ(db.execAndGet("PRAGMA journal_mode = DELETE").getString(), "delete");
    }
    const test::LogCapture quiet;
};

} // namespace

// The children's parts: run only when a test of ReadOnlyFolder starts this program in a role.
TEST(ReadOnlyFolderChild, Run)
{
    const QByteArray role = qgetenv(kReadOnlyRole);
    if (role.isEmpty())
        GTEST_SKIP() << "run by the tests of ReadOnlyFolder";
    DB::initPath();
    if (role == "writer") {
        // A write of an earlier version, killed once some of its pages stood in the file: a tag
        // of more pages than its cache holds pushes the chart's page out before the commit.
        SQLite::Database db(DB::path(DB::horoscopesFile).toStdString(), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA cache_size = 10");
        db.exec("BEGIN");
        db.exec("UPDATE horoscopes SET name = 'HALF RENAMED' WHERE name = 'Committed 1'");
        db.exec("INSERT INTO horoscopes (name, date_time) VALUES ('HALF WRITTEN 2', 2450000.5)");
        db.exec("INSERT INTO tags (horoscope_id, tag) VALUES (last_insert_rowid(), hex(zeroblob(1000000)))");
        std::raise(SIGKILL);
    }
    // The reader: a start of the program by a user who may not write the folder.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
        report(QStringLiteral("cannot read as another user"));
        return;
    }
    const test::LogCapture quiet;
    App::setSettings(Settings());
    try {
        Horoscopes::init([](const QString&, const QString& reason) {
            report(QStringLiteral("asked to keep aside: ") + reason);
            return false;
        });
        report(Horoscopes::isReadOnly() ? QStringLiteral("read-only") : QStringLiteral("writable"));
        for (const QString& notice : StartupNotices::take())
            report(QStringLiteral("notice: ") + notice);
        HoroscopeManager::init();
        report(QStringLiteral("recent: %1").arg(HoroscopeManager::recent().size()));
    } catch (const std::exception& e) {
        report(QStringLiteral("start failed: ") + QString::fromUtf8(e.what()));
    }
    try {
        for (const QString& name : chartNamesInFolder())
            report(QStringLiteral("chart: ") + name);
    } catch (const std::exception& e) {
        report(QStringLiteral("list failed: ") + QString::fromUtf8(e.what()));
    }
}

TEST_F(ReadOnlyFolder, AJournalOrLogTheFileNeedsKeepsItUnreadAndSaysWhyAnEmptyOneDoesNot)
{
    const QString journal = file() + QStringLiteral("-journal");
    const auto killedWriter = [&] {
        asRollbackFile();
        runReadOnlyChild("writer");
        ASSERT_GT(QFileInfo(journal).size(), 0);
        ASSERT_TRUE(test::readAll(file()).contains("HALF WRITTEN 2")) << "the killed write stands in the file";
    };
    const auto leftoverJournal = [&](const QByteArray& bytes) {
        asRollbackFile();
        QFile out(journal);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    // A later chart in the log, left with or without its index by a program that ended unasked.
    const auto inLog = [&](bool withIndex) {
        HoroscopeStore::checkpoint(true);
        save(QStringLiteral("In log 3"));
        DB::closeKept(DB::horoscopesFile, false);
        ASSERT_GT(QFileInfo(file() + QStringLiteral("-wal")).size(), 0);
        if (!withIndex)
            QFile::remove(file() + QStringLiteral("-shm"));
    };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QFileDevice::Permissions folder = kReadAndPass;
        QFileDevice::Permissions file = kReadOnlyFile;
        QStringList charts; // none: the file needs a recovery, which the user is told of
    };
    const Case cases[] = {
        {"a journal of a killed write, in a read-only folder", killedWriter},
        {"a journal of a killed write, beside a read-only file", killedWriter, kAnyoneWrites},
        {"an empty journal", [&] { leftoverJournal({}); }, kReadAndPass, kReadOnlyFile, {"Committed 1"}},
        {"a journal with its header zeroed", [&] { leftoverJournal(QByteArray(4096, '\0')); }, kReadAndPass,
         kReadOnlyFile, {"Committed 1"}},
        {"no journal", [&] { asRollbackFile(); }, kReadAndPass, kReadOnlyFile, {"Committed 1"}},
        {"a log with its index", [&] { inLog(true); }, kReadAndPass, kReadOnlyFile, {"Committed 1", "In log 3"}},
        {"a log without its index", [&] { inLog(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.prepare();
        if (HasFatalFailure())
            return;
        const QByteArray journalBefore = test::readAll(journal);
        QStringList reported;
        {
            const PassableFolders passable;
            QFile::setPermissions(file(), c.file);
            QFile::setPermissions(DB::folder(), c.folder);
            reported = runReadOnlyChild("reader");
            QFile::setPermissions(DB::folder(), kAnyoneWrites);
            QFile::setPermissions(file(), kReadOnlyFile | QFileDevice::WriteOwner);
        }
        if (reported.contains(QStringLiteral("cannot read as another user")))
            GTEST_SKIP() << "no other user to read as";
        EXPECT_TRUE(reported.contains(QStringLiteral("read-only"))) << reported.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(reported.filter(QStringLiteral("asked to keep aside")).isEmpty()) << "a sound file is no damage";
        EXPECT_TRUE(reported.filter(QStringLiteral("start failed")).isEmpty()) << reported.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(test::readAll(journal), journalBefore) << "nothing beside the file is touched";
        QStringList charts = reported.filter(QRegularExpression(QStringLiteral("^chart: ")));
        charts.replaceInStrings(QStringLiteral("chart: "), QString());
        if (!c.charts.isEmpty()) {
            EXPECT_EQ(charts, c.charts);
            EXPECT_TRUE(reported.filter(QStringLiteral("recovery")).isEmpty());
            continue;
        }
        EXPECT_TRUE(charts.isEmpty()) << "nothing is shown from it, nothing never committed above all";
        const QStringList told = reported.filter(QStringLiteral("notice: The chart database (%1) needs a recovery").arg(file()));
        EXPECT_EQ(told.size(), 1) << reported.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(reported.contains(QStringLiteral("recent: 0")));
        const QStringList listTold = reported.filter(QStringLiteral("list failed: %1 needs a recovery").arg(file()));
        EXPECT_EQ(listTold.size(), 1) << reported.join(QLatin1Char('\n')).toStdString();

        // Where the file may be written, SQLite recovers it: the committed chart, as committed.
        Horoscopes::init();
        QStringList committed{QStringLiteral("Committed 1")};
        if (c.name == std::string("a log without its index"))
            committed << QStringLiteral("In log 3");
        EXPECT_EQ(chartNamesInFolder(), committed);
        EXPECT_FALSE(QFileInfo::exists(journal));
    }
}
