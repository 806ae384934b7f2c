// The chart database keeps a write-ahead log beside it: what was committed stands in the log
// until a checkpoint writes it into the file. Whatever moves the file aside moves the log and its
// index with it, so that the kept file still holds every chart and the new file never reads the
// old file's log; and the record of the file as found sound follows the program's own writes to
// the log, its checkpoints and its close at exit, while another program's write is still seen.
#include "core/app.h"
#include "core/db.h"
#include "core/settings/settings.h"
#include "storage/horoscope.h"
#include "storage/horoscope_store.h"
#include "storage/horoscopes.h"
#include "support/chart_database.h"
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

using namespace orvelle;

namespace {

void storeThree()
{
    for (const char* name : {"Anna", "Béla", "Cili"}) {
        RadixHoroscope::Options o;
        o.name = QString::fromUtf8(name);
        RadixHoroscope::save(std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 1, 12, 0), std::move(o)));
    }
}

int chartsIn(const QString& file)
{
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt();
}

// A merge of many charts in one transaction, as the sync's merge writes them under its turn.
void mergeCharts(int count)
{
    const HoroscopeStore::MergeTurn turn;
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, "INSERT INTO horoscopes (name, date_time, note) VALUES ('Merged', 2450000.5, ?)");
    insert.bind(1, std::string(400, 'n'));
    for (int i = 0; i < count; ++i) {
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

QTimer* foldRetry()
{
    return qApp->findChild<QTimer*>(QString::fromLatin1(HoroscopeStore::logFoldTimerName), Qt::FindDirectChildrenOnly);
}

// Runs the window's events until the condition holds. The bound lies far beyond any wait of the
// code's own and only turns a fault into a failure instead of a hang.
bool until(const std::function<bool()>& holds)
{
    const QDeadlineTimer bound(std::chrono::seconds(60));
    QTimer wake;
    wake.start(200);
    while (!holds()) {
        if (bound.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

class ChartFileLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        test::freshChartDatabase();
    }
    void TearDown() override
    {
        for (const QString& name : QDir(DB::folder()).entryList({DB::horoscopesFile + QStringLiteral(".*-*")}, QDir::Files))
            QFile::remove(QDir(DB::folder()).filePath(name));
        HoroscopeStore::setCheckRecord(QString());
    }
    const test::LogCapture quiet;
};

} // namespace

TEST_F(ChartFileLog, AFileSetAsideTakesItsLogAlongAndTheNewOneStartsWithout)
{
    const QString file = DB::path(DB::horoscopesFile);
    struct Case {
        const char* name;
        std::function<QString()> replace; // the kept file
    };
    const Case cases[] = {
        {"kept aside as damaged", [] {
             const QString aside = Horoscopes::keepFileAside(QStringLiteral("damaged"), false);
             Horoscopes::init();
             return aside;
         }},
        {"set aside at a sign-out", [] { return Horoscopes::setAside(QStringLiteral("signed-out")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshChartDatabase();
        storeThree();
        ASSERT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0) << "the charts stand in the log";
        const QString aside = c.replace();
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_EQ(chartsIn(aside), 3);
        SQLite::Database now = DB::open(DB::horoscopesFile);
        EXPECT_EQ(now.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 0);
    }
}

TEST_F(ChartFileLog, TheRecordFollowsTheProgramsOwnWritesToTheLogAndSeesAnotherProgramsWrite)
{
    QTemporaryDir preferences;
    HoroscopeStore::setCheckRecord(preferences.filePath(QStringLiteral("horoscopes.db.checked")));
    storeThree();
    const QString file = DB::path(DB::horoscopesFile);
    ASSERT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
    EXPECT_FALSE(HoroscopeStore::needsCheckAhead()) << "the saves went into the log and were recorded";
    HoroscopeStore::checkpoint(false);
    EXPECT_FALSE(HoroscopeStore::needsCheckAhead()) << "a checkpoint is a write of this program's own";
    EXPECT_TRUE(HoroscopeStore::vouchedNow());

    // Another program's write goes into the log, the file's size and time kept.
    const std::filesystem::path path(QFile::encodeName(file).toStdString());
    const auto time = std::filesystem::last_write_time(path);
    {
        SQLite::Database other(file.toStdString(), SQLite::OPEN_READWRITE);
        other.exec("UPDATE horoscopes SET note = 'by other hands' WHERE name = 'Anna'");
    }
    std::filesystem::last_write_time(path, time);
    EXPECT_FALSE(HoroscopeStore::vouchedNow());
    EXPECT_TRUE(HoroscopeStore::needsCheckAhead());
    HoroscopeStore::checkAhead();
    EXPECT_TRUE(HoroscopeStore::checkedSound());

    // The exit's close writes the log into the file and removes it; the next start reads nothing.
    HoroscopeStore::closeFile();
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    EXPECT_FALSE(HoroscopeStore::needsCheckAhead());
    EXPECT_EQ(chartsIn(file), 3);
}

// A merge lets go of the file before its log goes into it: the log is folded in beside it, and a
// reader still in the log keeps it only until the reader has let go, which the retry timer or the
// next write of the program's own finds.
TEST_F(ChartFileLog, AMergesLogIsFoldedBesideItOnceNoReaderIsInIt)
{
    const QString file = DB::path(DB::horoscopesFile);
    const QString log = file + QStringLiteral("-wal");
    struct Case {
        const char* name;
        std::function<void()> afterReader;
    };
    const Case cases[] = {
        {"found by the retry timer", [] { foldRetry()->start(0); }},
        {"found by the next own write", [] { storeThree(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshChartDatabase();
        storeThree();
        mergeCharts(1000);
        EXPECT_GT(QFileInfo(log).size(), 0) << "the merge's turn ends without a checkpoint of its own";
        ASSERT_TRUE(until([&] { return QFileInfo(log).size() == 0; })) << "folded beside the merge";

        // A list of the window still reading what stood before the merge's commit.
        std::optional<SQLite::Database> reader;
        reader.emplace(DB::open(DB::horoscopesFile));
        reader->exec("BEGIN");
        ASSERT_EQ(reader->execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 1003);
        mergeCharts(1000);
        const qint64 merged = QFileInfo(log).size();
        ASSERT_TRUE(until([] { return foldRetry() && foldRetry()->isActive(); })) << "the fold met the reader";
        EXPECT_EQ(QFileInfo(log).size(), merged);
        reader.reset();
        c.afterReader();
        EXPECT_TRUE(until([&] { return QFileInfo(log).size() == 0; }));
        foldRetry()->stop();
        EXPECT_EQ(chartsIn(file), QString::fromLatin1(c.name).contains(QLatin1String("write")) ? 2006 : 2003);
    }
}
