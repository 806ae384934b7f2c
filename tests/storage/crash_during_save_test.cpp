// A save cut off at any moment loses nothing that was committed and leaves no half-saved chart:
// a child process saves in a loop and is killed at a random write of the database or its log;
// the parent then checks the file and every chart the child reported as committed.
#include "core/app.h"
#include "core/db.h"
#include "core/settings/settings.h"
#include "storage/horoscope.h"
#include "storage/horoscope_store.h"
#include "storage/horoscopes.h"
#include "storage/life_event.h"
#include "support/chart_database.h"
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <random>

using namespace orvelle;

namespace {

// A VFS over the platform's own that kills the process at the given write, truncate or sync of
// any file: a crash between two of the steps SQLite relies on.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_killer;
long g_stepsLeft = 0;

struct KillerFile {
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

KillerFile* of(sqlite3_file* f) { return reinterpret_cast<KillerFile*>(f); }

void step()
{
    if (--g_stepsLeft == 0)
        std::raise(SIGKILL);
}

int kClose(sqlite3_file* f) { return of(f)->real()->pMethods->xClose(of(f)->real()); }
int kRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return of(f)->real()->pMethods->xRead(of(f)->real(), b, n, o); }
int kWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    step();
    return of(f)->real()->pMethods->xWrite(of(f)->real(), b, n, o);
}
int kTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    step();
    return of(f)->real()->pMethods->xTruncate(of(f)->real(), size);
}
int kSync(sqlite3_file* f, int flags)
{
    step();
    return of(f)->real()->pMethods->xSync(of(f)->real(), flags);
}
int kFileSize(sqlite3_file* f, sqlite3_int64* size) { return of(f)->real()->pMethods->xFileSize(of(f)->real(), size); }
int kLock(sqlite3_file* f, int l) { return of(f)->real()->pMethods->xLock(of(f)->real(), l); }
int kUnlock(sqlite3_file* f, int l) { return of(f)->real()->pMethods->xUnlock(of(f)->real(), l); }
int kCheckReserved(sqlite3_file* f, int* r) { return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), r); }
int kFileControl(sqlite3_file* f, int op, void* a) { return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, a); }
int kSectorSize(sqlite3_file* f) { return of(f)->real()->pMethods->xSectorSize(of(f)->real()); }
int kDevice(sqlite3_file* f) { return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real()); }

// The write-ahead log's index lives in shared memory, which holds nothing a crash could lose: it
// passes through. Memory mapping only ever reads, so every change goes through kWrite.
int kShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p)
{
    return of(f)->real()->pMethods->xShmMap(of(f)->real(), page, size, extend, p);
}
int kShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return of(f)->real()->pMethods->xShmLock(of(f)->real(), offset, n, flags);
}
void kShmBarrier(sqlite3_file* f) { of(f)->real()->pMethods->xShmBarrier(of(f)->real()); }
int kShmUnmap(sqlite3_file* f, int deleteFlag) { return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), deleteFlag); }

const sqlite3_io_methods kMethods = {2, kClose, kRead, kWrite, kTruncate, kSync, kFileSize, kLock, kUnlock,
                                     kCheckReserved, kFileControl, kSectorSize, kDevice,
                                     kShmMap, kShmLock, kShmBarrier, kShmUnmap, nullptr, nullptr};

int kOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    KillerFile* k = of(file);
    k->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, k->real(), flags, outFlags);
    if (k->real()->pMethods)
        k->base.pMethods = &kMethods;
    return rc;
}

void installKiller(long steps)
{
    g_real = sqlite3_vfs_find(nullptr);
    g_killer = *g_real;
    g_killer.zName = "killer";
    g_killer.szOsFile = int(sizeof(KillerFile)) + g_real->szOsFile;
    g_killer.xOpen = kOpen;
    g_stepsLeft = steps;
    sqlite3_vfs_register(&g_killer, 1);
}

const char* const kKillAt = "ORVELLE_SAVE_KILL_AT";

QString eventName(int version, int n) { return QStringLiteral("e%1-%2").arg(version).arg(n); }

RadixHoroscopePtr newChart(int version)
{
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Crash %1").arg(version);
    o.note = QString(600, QLatin1Char('a' + version % 26));
    o.tags = {QStringLiteral("crash"), QStringLiteral("t%1").arg(version)}; // in the order they read back
    return std::make_shared<RadixHoroscope>(ChartDateTime(1900 + version % 100, 1 + version % 12, 3, 12), std::move(o));
}

} // namespace

// The child's part: runs only when the parent starts this program with a step to die at.
TEST(CrashDuringSave, Child)
{
    const QByteArray killAt = qgetenv(kKillAt);
    if (killAt.isEmpty())
        GTEST_SKIP() << "run by CrashDuringSave.CommittedChartsSurviveAKillAtAnyMoment";
    const test::LogCapture quiet;
    App::setSettings(Settings());
    DB::initPath();
    // As the program starts: the file's connections as it makes them, and its check, since the
    // last child changed the file after this program found it sound.
    Horoscopes::init();
    HoroscopeStore::checkAhead();
    installKiller(killAt.toLong());

    // The first chart is rewritten by every save, together with a new chart: its note and its
    // life events carry the version of the save that wrote them.
    SQLite::Database db = DB::open(DB::horoscopesFile);
    const qint64 firstId = db.execAndGet("SELECT id FROM horoscopes WHERE name = 'First'").getInt64();
    const int start = db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt();
    RadixHoroscopePtr first = RadixHoroscope::open(firstId);
    for (int version = start; version < start + 40; ++version) {
        first->note = QStringLiteral("v%1").arg(version);
        first->lifeEvents.clear();
        for (int n = 1; n <= 2; ++n) {
            first->lifeEvents << std::make_shared<LifeEvent>(ChartDateTime(2000 + n, 1, 1), RadixHoroscope::defaultLocation(),
                                                             LifeEvent::Options{.name = eventName(version, n)});
        }
        RadixHoroscope::saveAll({first, newChart(version)});
        std::printf("committed %d\n", version);
        std::fflush(stdout);
        // The log goes into the file now and then, as the program has it done beside the window.
        if (version % 4 == 0)
            HoroscopeStore::checkpoint(false);
    }
}

TEST(CrashDuringSave, CommittedChartsSurviveAKillAtAnyMoment)
{
    App::setSettings(Settings());
    test::freshChartDatabase();
    {
        const test::LogCapture quiet;
        RadixHoroscope::Options o;
        o.name = QStringLiteral("First");
        RadixHoroscope::saveAll({std::make_shared<RadixHoroscope>(ChartDateTime(1970, 1, 1), std::move(o))});
    }
    std::mt19937 random(20261214);
    int committed = 0; // the last version a child reported
    int killed = 0;
    for (int round = 0; round < 30; ++round) {
        const long killAt = std::uniform_int_distribution<long>(1, 400)(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed at step " + std::to_string(killAt));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kKillAt), QString::number(killAt));
        env.insert(QStringLiteral("ORVELLE_TEST_HOME"), qEnvironmentVariable("HOME"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CrashDuringSave.Child")});
        ASSERT_TRUE(child.waitForFinished(-1));
        killed += child.exitStatus() == QProcess::CrashExit;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (line.startsWith("committed "))
                committed = std::max(committed, line.mid(10).toInt());

        // The parent's first connection rolls back what the killed save left in its journal.
        const test::LogCapture quiet;
        SQLite::Database db = DB::open(DB::horoscopesFile);
        ASSERT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
        const int charts = db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt();
        // Versions 1..charts-1 were saved whole, and nothing after them: the first chart holds the
        // last of them, with both its events.
        ASSERT_GE(charts - 1, committed) << "a committed save was lost";
        const RadixHoroscopePtr first = RadixHoroscope::open(1);
        const int last = charts - 1;
        if (last > 0) {
            EXPECT_EQ(first->note, QStringLiteral("v%1").arg(last));
            ASSERT_EQ(first->lifeEvents.size(), 2);
            EXPECT_EQ(first->lifeEvents[0]->name, eventName(last, 1));
            EXPECT_EQ(first->lifeEvents[1]->name, eventName(last, 2));
        }
        SQLite::Statement chartsQuery(db, "SELECT id, name FROM horoscopes WHERE id > 1 ORDER BY id");
        int version = 0;
        while (chartsQuery.executeStep()) {
            ++version;
            const RadixHoroscopePtr chart = RadixHoroscope::open(chartsQuery.getColumn(0).getInt64());
            const RadixHoroscopePtr expected = newChart(version);
            ASSERT_EQ(chart->name(), expected->name());
            EXPECT_EQ(chart->note, expected->note);
            EXPECT_EQ(chart->tags, expected->tags);
            EXPECT_EQ(chart->dateTime, expected->dateTime);
        }
    }
    EXPECT_GT(killed, 20) << "most children must die while saving";
    EXPECT_GT(committed, 30) << "and most must commit something first";
}
