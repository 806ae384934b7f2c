// Damaged support files: a chart database that cannot be used is kept aside only when the user
// says so, the saved filters and the gazetteer are kept aside and renewed on their own, a
// read-only chart database is read and never written, and the user's scheme edits survive starts.
#include "core/app.h"
#include "core/assets.h"
#include "core/db.h"
#include "core/ending.h"
#include "core/errors.h"
#include "core/settings/settings.h"
#include "storage/cities.h"
#include "storage/filters.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "storage/horoscopes.h"
#include "storage/life_event_dto.h"
#include "storage/quick_search_query.h"
#include "storage/suggestions.h"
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
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>
#include <sys/resource.h>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <vector>

using namespace orvelle;
using orvelle::test::readAll;

namespace {

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

// The ways a file was found damaged; each leaves what it did in the folder for the test to keep.
enum class Damage { halved, noise, folder };
const Damage kDamages[] = {Damage::halved, Damage::noise, Damage::folder};
const char* damageName(Damage d)
{
    return d == Damage::halved ? "cut in half" : d == Damage::noise ? "random bytes" : "a folder in its place";
}

void damage(const QString& file, Damage how)
{
    const QByteArray bytes = readAll(file);
    ASSERT_GT(bytes.size(), 8192) << "the fixture must span many pages";
    if (how == Damage::halved) {
        ASSERT_TRUE(QFile::resize(file, bytes.size() / 2));
    } else if (how == Damage::noise) {
        writeAll(file, noise(bytes.size()));
    } else {
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/inside")));
    }
}

// What stands in the folder under the kept-aside name of a file, without the companions of its
// log kept beside it.
QStringList keptAside(const QString& fileName)
{
    QStringList names = QDir(DB::folder()).entryList({fileName + QStringLiteral(".damaged-*")},
                                                     QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    names.removeIf([](const QString& name) {
        return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm"));
    });
    return names;
}

void removeKeptAside()
{
    for (const QString& name : QDir(DB::folder()).entryList({QStringLiteral("*.damaged-*")},
                                                           QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = QDir(DB::folder()).filePath(name);
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

// Enough charts for the file to span a few hundred pages, so that cutting it in half damages
// the chart table.
void storeCharts(int count)
{
    test::freshChartDatabase();
    QList<RadixHoroscopePtr> charts;
    for (int i = 0; i < count; ++i) {
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Chart %1").arg(i);
        o.note = QString(400, QLatin1Char('x'));
        o.tags = {QStringLiteral("t%1").arg(i % 7)};
        charts << std::make_shared<RadixHoroscope>(ChartDateTime(1950 + i % 60, 1 + i % 12, 1 + i % 28, 12), std::move(o));
    }
    RadixHoroscope::saveAll(charts);
    // Into the file itself, as the program's checkpoints leave it, so that damage to the file
    // reaches the charts.
    HoroscopeStore::checkpoint(true);
}

class DamagedDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        DB::initPath();
        removeKeptAside();
        StartupNotices::take();
        capture.emplace(lines);
    }
    void TearDown() override
    {
        capture.reset();
        HoroscopeStore::setOnKeptAside({});
        DB::setReadOnly(DB::horoscopesFile, false);
        QDir(DB::path(DB::horoscopesFile)).removeRecursively();
        QDir(DB::path(DB::filtersFile)).removeRecursively();
        removeKeptAside();
        StartupNotices::take();
    }
    int linesWith(const QString& words) const
    {
        int n = 0;
        for (const QString& l : lines)
            n += l.contains(words);
        return n;
    }
    QStringList lines;
    std::optional<test::LogCapture> capture;
};

} // namespace

TEST_F(DamagedDatabase, TheChartDatabaseIsKeptAsideOnlyWhenTheUserSaysSo)
{
    const QString file = DB::path(DB::horoscopesFile);
    const QRegularExpression asideName(QStringLiteral("^horoscopes\\.db\\.damaged-\\d{8}-\\d{6}$"));
    for (const Damage how : kDamages) {
        SCOPED_TRACE(damageName(how));
        QDir(file).removeRecursively();
        storeCharts(300);
        lines.clear();
        damage(file, how);
        const bool wasFolder = QFileInfo(file).isDir();
        const QByteArray damaged = readAll(file);

        // Without a question the start fails, naming the file; nothing is moved.
        try {
            Horoscopes::init();
            ADD_FAILURE() << "a damaged database was taken";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(file)) << e.what();
        }

        // Quitting leaves the file as it was.
        QStringList asked;
        EXPECT_THROW(Horoscopes::init([&](const QString& f, const QString&) {
                         asked << f;
                         return false;
                     }),
                     StartupDeclined);
        EXPECT_EQ(asked, QStringList{file});
        EXPECT_TRUE(keptAside(DB::horoscopesFile).isEmpty());
        EXPECT_EQ(QFileInfo(file).isDir(), wasFolder);
        EXPECT_EQ(readAll(file), damaged);

        // Keeping it aside renames it, whole, and starts on a new database with the defaults.
        Horoscopes::init([](const QString&, const QString&) { return true; });
        const QStringList aside = keptAside(DB::horoscopesFile);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(asideName.match(aside[0]).hasMatch()) << aside[0].toStdString();
        const QString asidePath = QDir(DB::folder()).filePath(aside[0]);
        EXPECT_EQ(QFileInfo(asidePath).isDir(), wasFolder);
        if (!wasFolder) {
            EXPECT_EQ(readAll(asidePath), damaged);
        }
        EXPECT_TRUE(HoroscopeManager::all().isEmpty());
        EXPECT_FALSE(LifeEventDTO::all().isEmpty());
        EXPECT_EQ(linesWith(QStringLiteral("kept aside as ") + asidePath), 1);
        const QStringList notices = StartupNotices::take();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].contains(aside[0]));
        removeKeptAside();
    }
}

// Random pages inside the file: the list reads it as malformed, and a save once reported
// success into it. It is refused now, nothing of it is written, and the file goes aside.
TEST_F(DamagedDatabase, ASaveIntoADamagedChartDatabaseIsRefusedAndTheFileKeptAside)
{
    const QString file = DB::path(DB::horoscopesFile);
    storeCharts(300);
    QByteArray bytes = readAll(file);
    const qsizetype page = 4096;
    ASSERT_GT(bytes.size(), 40 * page);
    bytes.replace(10 * page, 20 * page, noise(20 * page));
    writeAll(file, bytes);

    RadixHoroscope::Options o;
    o.name = QStringLiteral("Refused");
    const auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1990, 5, 17, 14, 30), std::move(o));
    chart->isModified = true;
    try {
        RadixHoroscope::save(chart);
        ADD_FAILURE() << "saved into a damaged database";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("damaged"))) << e.what();
    }
    EXPECT_TRUE(chart->isModified);
    EXPECT_FALSE(chart->id);

    const QStringList aside = keptAside(DB::horoscopesFile);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(QDir(DB::folder()).filePath(aside[0])), bytes) << "kept whole, the refused save not in it";
    EXPECT_EQ(linesWith(QStringLiteral("kept aside as ")), 1);

    // The new database takes the chart.
    EXPECT_TRUE(HoroscopeManager::all().isEmpty());
    RadixHoroscope::save(chart);
    ASSERT_TRUE(chart->id);
    EXPECT_EQ(RadixHoroscope::open(*chart->id)->name(), QStringLiteral("Refused"));
}

// The whole-file check a save needs is read ahead, off the UI thread. It vouches only for a file
// found sound and unchanged since; a file damaged afterwards is still refused by its save.
TEST_F(DamagedDatabase, TheCheckAheadVouchesOnlyForASoundFileAsItStands)
{
    const QString file = DB::path(DB::horoscopesFile);
    storeCharts(300);
    const auto touched = [&file] {
        const std::filesystem::path p(QFile::encodeName(file).toStdString());
        std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(2));
    };
    // Changed by other hands than this run's saves: not vouched for until checked again.
    touched();
    EXPECT_FALSE(HoroscopeStore::checkedSound());
    HoroscopeStore::checkAhead();
    EXPECT_TRUE(HoroscopeStore::checkedSound());

    QByteArray bytes = readAll(file);
    const qsizetype page = 4096;
    ASSERT_GT(bytes.size(), 40 * page);
    bytes.replace(10 * page, 20 * page, noise(20 * page));
    writeAll(file, bytes);
    touched();
    HoroscopeStore::checkAhead();
    EXPECT_FALSE(HoroscopeStore::checkedSound());
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Refused");
    const auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1990, 5, 17, 14, 30), std::move(o));
    EXPECT_THROW(RadixHoroscope::save(chart), Error);
    EXPECT_FALSE(chart->id);
    EXPECT_EQ(keptAside(DB::horoscopesFile).size(), 1);
}

namespace {

// Random bytes over pages in the middle of the file: the header reads, the charts do not.
void damagePages(const QString& file)
{
    HoroscopeStore::checkpoint(true);
    QByteArray bytes = readAll(file);
    const qsizetype page = 4096;
    ASSERT_GT(bytes.size(), 40 * page);
    bytes.replace(10 * page, 20 * page, noise(20 * page));
    writeAll(file, bytes);
}

RadixHoroscopePtr openStored(qint64 id)
{
    const RadixHoroscopePtr chart = RadixHoroscope::open(id);
    HoroscopeManager::open(chart);
    return chart;
}

QString storedName(qint64 id)
{
    return RadixHoroscope::open(id)->name();
}

} // namespace

// The new database gives its first ids again: an open chart that kept an id of the old file
// was replaced by the chart saved under it, and a later save overwrote another chart's row.
TEST_F(DamagedDatabase, OpenChartsOfADatabaseKeptAsideLoseItsIdsAndOverwriteNoRow)
{
    const QString file = DB::path(DB::horoscopesFile);
    storeCharts(300);
    HoroscopeManager::init();
    const RadixHoroscopePtr first = openStored(1);
    const RadixHoroscopePtr second = openStored(2);
    const RadixHoroscopePtr fourth = openStored(4);
    // A record read before the file went aside and held elsewhere (a list, an editor).
    const RadixHoroscopePtr heldThird = RadixHoroscope::open(3);
    test::drain();
    damagePages(file);

    fourth->setName(QStringLiteral("Lőrincz Gyula"));
    fourth->isModified = true;
    try {
        RadixHoroscope::save(fourth);
        ADD_FAILURE() << "saved into a damaged database";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("open charts are not in it"))) << e.what();
    }
    ASSERT_EQ(keptAside(DB::horoscopesFile).size(), 1);
    for (const RadixHoroscopePtr& c : {first, second, fourth}) {
        SCOPED_TRACE(c->name().toStdString());
        EXPECT_FALSE(c->id);
        EXPECT_TRUE(c->isModified);
    }
    test::drain();

    // Stored anew: the chart that had id 1 in the old file stays itself.
    RadixHoroscope::save(fourth);
    test::drain();
    EXPECT_EQ(*fourth->id, 1);
    EXPECT_EQ(first->name(), QStringLiteral("Chart 0"));
    EXPECT_FALSE(first->id);
    EXPECT_EQ(HoroscopeManager::horoscopes().size(), 3);

    RadixHoroscope::save(second);
    test::drain();
    EXPECT_EQ(*second->id, 2);
    EXPECT_EQ(storedName(1), QStringLiteral("Lőrincz Gyula"));

    RadixHoroscope::Options o;
    o.name = QStringLiteral("Uj Teszt");
    const auto fresh = std::make_shared<RadixHoroscope>(ChartDateTime(2001, 2, 3, 4, 5), std::move(o));
    RadixHoroscope::save(fresh);
    ASSERT_EQ(*fresh->id, 3);

    // The record held from the old file goes in as a new chart, not over id 3.
    RadixHoroscope::save(heldThird);
    EXPECT_EQ(storedName(3), QStringLiteral("Uj Teszt"));
    ASSERT_TRUE(heldThird->id);
    EXPECT_EQ(*heldThird->id, 4);
    EXPECT_EQ(storedName(4), QStringLiteral("Chart 2"));
    EXPECT_EQ(HoroscopeManager::openCopyOf(1), fourth);
    HoroscopeManager::reset();
}

// A failing disk changes a page and keeps the file's size, time and change counter, so the
// record of the last check vouches for it: saves went on saying "Saved!" over it and re-recorded
// it, and the damage showed only as "database disk image is malformed" in the list. A read that
// meets it now keeps the file aside as a save does, and the open charts of it become unsaved.
TEST_F(DamagedDatabase, DamageTheCheckRecordCannotSeeIsKeptAsideWhenAReadMeetsIt)
{
    QTemporaryDir preferences;
    HoroscopeStore::setCheckRecord(preferences.filePath(QStringLiteral("horoscopes.db.checked")));
    const QString file = DB::path(DB::horoscopesFile);
    const std::filesystem::path path(QFile::encodeName(file).toStdString());
    struct Read {
        const char* name;
        std::function<void()> run;
        QStringList damaged; // the leaves of these; none: pages in the middle of the file
    };
    const QStringList charts{QStringLiteral("horoscopes")};
    const Read reads[] = {
        {"the chart list", [] { HoroscopeManager::all(); }},
        {"the chart list's order", [] { HoroscopeManager::allOrder(); }},
        {"the list's records", [] {
             QList<qint64> ids;
             for (qint64 id = 1; id <= 300; ++id)
                 ids << id;
             HoroscopeManager::records(ids);
         }},
        {"opening charts one by one", [] {
             for (qint64 id = 1; id <= 300; ++id)
                 RadixHoroscope::open(id);
         }},
        {"the tag suggestions", [] { fetchTagSuggestions(QStringLiteral("t")); }, {QStringLiteral("tags")}},
        {"every tag", [] { fetchAllTags(); }, {QStringLiteral("tags")}},
        {"the life-event suggestions", [] { fetchLifeEventSuggestions(QStringLiteral("a")); },
         {QStringLiteral("life_event_schemes")}},
        {"the quick search", [] { QuickSearchQuery::fetchSuggestions(QStringLiteral("Chart"), 25); }, charts},
        {"the recent list", [] { HoroscopeManager::getRecentList(); }, charts},
        {"the change export", [] { HoroscopeManager::exportChanges(); }, charts},
    };
    QStringList notices;
    HoroscopeStore::setOnKeptAside([&notices](const QString& notice) { notices << notice; });
    for (const Read& r : reads) {
        SCOPED_TRACE(r.name);
        storeCharts(300);
        HoroscopeManager::init();
        const RadixHoroscopePtr open = openStored(4);
        test::drain();
        // The opened stamp into the file too, before the file's time is taken.
        HoroscopeStore::checkpoint(true);
        // Found sound and recorded, as by the check of a start.
        HoroscopeStore::checkAhead();
        const auto time = std::filesystem::last_write_time(path);
        const QByteArray header = readAll(file).left(100);
        if (r.damaged.isEmpty())
            damagePages(file);
        else
            test::damageLeavesOf(file, r.damaged);
        std::filesystem::last_write_time(path, time);
        ASSERT_EQ(readAll(file).left(100), header);
        notices.clear();
        ASSERT_FALSE(HoroscopeStore::needsCheckAhead()) << "the record cannot see this damage";
        lines.clear();

        try {
            r.run();
            ADD_FAILURE() << "read a damaged database";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("kept in the same folder"))) << e.what();
        }
        const QStringList aside = keptAside(DB::horoscopesFile);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(readAll(QDir(DB::folder()).filePath(aside[0])).startsWith(header));
        EXPECT_EQ(linesWith(QStringLiteral("kept aside as ")), 1);
        // Told once, naming the kept file in full.
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].contains(aside[0])) << notices[0].toStdString();
        EXPECT_FALSE(open->id);
        EXPECT_TRUE(open->isModified);
        // The new file is read as it stands, and no record vouches for it before its check.
        EXPECT_TRUE(HoroscopeManager::all().isEmpty());
        EXPECT_TRUE(HoroscopeStore::needsCheckAhead());
        HoroscopeManager::reset();
        removeKeptAside();
    }
    HoroscopeStore::setOnKeptAside({});
    HoroscopeStore::setCheckRecord(QString());
}

namespace {

// Every free file descriptor taken, under a lowered limit, until destroyed.
class FileDescriptorsTaken {
public:
    FileDescriptorsTaken()
    {
        getrlimit(RLIMIT_NOFILE, &m_limit);
        const auto open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
        rlimit lowered = m_limit;
        lowered.rlim_cur = std::min<rlim_t>(m_limit.rlim_cur, rlim_t(open + 64));
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd = dup(0); fd >= 0; fd = dup(0))
            m_taken.push_back(fd);
    }
    ~FileDescriptorsTaken()
    {
        for (const int fd : m_taken)
            close(fd);
        setrlimit(RLIMIT_NOFILE, &m_limit);
    }
    FileDescriptorsTaken(const FileDescriptorsTaken&) = delete;
    FileDescriptorsTaken& operator=(const FileDescriptorsTaken&) = delete;

private:
    rlimit m_limit{};
    std::vector<int> m_taken;
};

// The platform's file layer, except that the folder refuses the journal and the log, as an
// unwritable folder does, until destroyed.
class JournalRefused {
public:
    JournalRefused()
    {
        s_real = sqlite3_vfs_find(nullptr);
        m_vfs = *s_real;
        m_vfs.zName = "journal-refused";
        m_vfs.xOpen = &openRefusingJournal;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~JournalRefused() { sqlite3_vfs_unregister(&m_vfs); }
    JournalRefused(const JournalRefused&) = delete;
    JournalRefused& operator=(const JournalRefused&) = delete;

private:
    static int openRefusingJournal(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) {
            file->pMethods = nullptr;
            errno = EACCES;
            return SQLITE_CANTOPEN;
        }
        return s_real->xOpen(s_real, name, file, flags, outFlags);
    }
    static inline sqlite3_vfs* s_real = nullptr;
    sqlite3_vfs m_vfs{};
};

} // namespace

// A sound file that a save could not open or write was renamed as damaged and replaced by an
// empty one, with SQLite's bare "unable to open database file" for a message.
TEST_F(DamagedDatabase, ASaveThatFailsForAnotherReasonThanDamageLeavesTheFileWhereItIs)
{
    const QString file = DB::path(DB::horoscopesFile);
    const QString log = file + QStringLiteral("-wal");
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> fail; // the failure lasts while the result lives
        QString reason;
    };
    const Case cases[] = {
        {"no file descriptor left", [] { return std::make_shared<FileDescriptorsTaken>(); },
         QString::fromUtf8(std::strerror(EMFILE))},
        {"the log's folder refuses it",
         [] {
             // Each connection opens the log anew only while none of the run holds it.
             DB::closeKept(DB::horoscopesFile);
             auto refused = std::make_shared<JournalRefused>();
             return std::shared_ptr<void>(refused.get(), [refused](void*) mutable {
                 refused.reset();
                 DB::keepOpen(DB::horoscopesFile);
             });
         },
         QString::fromUtf8(std::strerror(EACCES))},
        {"a folder in the log's place",
         [log]() -> std::shared_ptr<void> {
             DB::closeKept(DB::horoscopesFile);
             QDir().mkpath(log + QStringLiteral("/inside"));
             return std::shared_ptr<void>(nullptr, [log](void*) {
                 QDir(log).removeRecursively();
                 DB::keepOpen(DB::horoscopesFile);
             });
         },
         QString::fromUtf8(std::strerror(EISDIR))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
#ifdef __SANITIZE_ADDRESS__
        // The sanitizers test memory through a pipe of their own: with no descriptor left they
        // take every object for a broken one.
        if (std::strcmp(c.name, "no file descriptor left") == 0)
            continue;
#endif
        storeCharts(30);
        const RadixHoroscopePtr chart = RadixHoroscope::open(7);
        chart->setName(QStringLiteral("Renamed"));
        chart->isModified = true;
        const QByteArray before = readAll(file);
        {
            const std::shared_ptr<void> failing = c.fail();
            try {
                RadixHoroscope::save(chart);
                ADD_FAILURE() << "saved";
            } catch (const std::exception& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.reason)) << e.what();
                EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QLatin1String("damaged"))) << e.what();
            }
        }
        EXPECT_TRUE(keptAside(DB::horoscopesFile).isEmpty());
        EXPECT_EQ(readAll(file), before);
        EXPECT_TRUE(chart->isModified);
        EXPECT_EQ(chart->id, 7);
        // Once the cause is gone the same chart saves into the same file.
        RadixHoroscope::save(chart);
        EXPECT_EQ(storedName(7), QStringLiteral("Renamed"));
        EXPECT_EQ(HoroscopeManager::all().size(), 30);
        removeKeptAside();
    }
}

// Every start read the whole chart database (most of a second for 50,000 charts); now only a
// file changed since this program last found it sound is read, judged by a record kept between
// runs. This program's own writes keep the record current.
TEST_F(DamagedDatabase, OnlyAChartDatabaseChangedSinceItsLastCheckIsReadAtStart)
{
    // In a folder not made yet, as the preferences' is until they are first written.
    QTemporaryDir preferences;
    const QString record = preferences.filePath(QStringLiteral("Orvelle/horoscopes.db.checked"));
    HoroscopeStore::setCheckRecord(record);
    const QString file = DB::path(DB::horoscopesFile);
    const std::filesystem::path path(QFile::encodeName(file).toStdString());

    storeCharts(30);
    EXPECT_FALSE(HoroscopeStore::needsCheckAhead()) << "the saves found it sound and recorded it";
    HoroscopeManager::stampOpened(5);
    EXPECT_FALSE(HoroscopeStore::needsCheckAhead()) << "opening a chart is a write of ours";

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"its time", [&] { std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2)); }},
        {"its bytes by other hands, size and time kept", [&] {
             const auto time = std::filesystem::last_write_time(path);
             {
                 SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
                 db.exec("UPDATE horoscopes SET note = 'y' || substr(note, 2) WHERE id = 3");
             }
             std::filesystem::last_write_time(path, time);
         }},
        {"no record", [&] { QFile::remove(record); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        EXPECT_TRUE(HoroscopeStore::needsCheckAhead());
        HoroscopeStore::checkAhead();
        EXPECT_TRUE(HoroscopeStore::checkedSound());
        EXPECT_FALSE(HoroscopeStore::needsCheckAhead());
    }
    HoroscopeStore::setCheckRecord(QString());
}

// The exit waited for the whole-file check and the copies of the start-up's threads; once the
// program is ending they stop at their next step, leaving nothing half done.
TEST_F(DamagedDatabase, TheWholeFileWorkOfTheStartStopsWhenTheProgramEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    storeCharts(300);
    const QString file = DB::path(DB::horoscopesFile);
    // Changed by other hands: a start would check it.
    const std::filesystem::path path(QFile::encodeName(file).toStdString());
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    const auto endWhileWorking = [&file] {
        Ending::begin();
        HoroscopeStore::checkAhead();
        const bool vouched = HoroscopeStore::checkedSound();
        const QString copy = DB::path(QStringLiteral("copy.db"));
        bool copyStopped = false;
        bool hashStopped = false;
        try {
            copyReplacing(file, copy);
        } catch (const Error&) {
            copyStopped = !QFileInfo::exists(copy);
        }
        try {
            fileSha256(file);
        } catch (const Error&) {
            hashStopped = true;
        }
        std::fprintf(stderr, "vouched=%d copy-stopped=%d hash-stopped=%d\n", vouched, copyStopped, hashStopped);
        std::exit(0);
    };
    EXPECT_EXIT(endWhileWorking(), ::testing::ExitedWithCode(0), "vouched=0 copy-stopped=1 hash-stopped=1");
}

TEST_F(DamagedDatabase, AChartDatabaseTheUserMayNotWriteOpensReadOnlyAndSavingSaysSo)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root; run this test as an ordinary user";
    storeCharts(3);
    const QString file = DB::path(DB::horoscopesFile);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = readAll(file);

    Horoscopes::init([](const QString&, const QString&) {
        ADD_FAILURE() << "a read-only database is not damaged";
        return false;
    });
    EXPECT_TRUE(Horoscopes::isReadOnly());
    HoroscopeManager::init();
    const QList<RadixHoroscopePtr> list = HoroscopeManager::all();
    ASSERT_EQ(list.size(), 3);
    const RadixHoroscopePtr chart = RadixHoroscope::open(*list[0]->id);
    HoroscopeManager::open(chart);
    try {
        RadixHoroscope::save(chart);
        ADD_FAILURE() << "saved";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("read-only"))) << e.what();
    }
    EXPECT_EQ(readAll(file), before) << "nothing is written at start or on open";
    HoroscopeManager::reset();
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(DamagedDatabase, TheUsersEditsOfTheDefaultSchemesSurviveEveryStart)
{
    test::freshChartDatabase();
    LifeEventDTO marriage;
    for (const LifeEventDTO& s : LifeEventDTO::all())
        if (s.name == QStringLiteral("Házasság"))
            marriage = s;
    ASSERT_EQ(marriage.name, QStringLiteral("Házasság"));
    marriage.priority = 1;
    marriage.analogies = {7};
    marriage.save();
    LifeEventDTO divorce;
    divorce.name = QStringLiteral("Válás");
    divorce.remove();
    const QList<LifeEventDTO> edited = LifeEventDTO::all();

    Horoscopes::init();
    Horoscopes::init();
    EXPECT_EQ(LifeEventDTO::all(), edited);

    // Restore is the way back; an emptied table gets the defaults at the next start.
    Horoscopes::resetLifeEvents();
    const QList<LifeEventDTO> defaults = LifeEventDTO::all();
    EXPECT_NE(defaults, edited);
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec("DELETE FROM life_event_schemes");
    }
    Horoscopes::init();
    EXPECT_EQ(LifeEventDTO::all(), defaults);
}

TEST_F(DamagedDatabase, ADamagedFilterDatabaseIsKeptAsideAndRenewedWithoutAQuestion)
{
    const QString file = DB::path(DB::filtersFile);
    for (const Damage how : kDamages) {
        SCOPED_TRACE(damageName(how));
        QDir(file).removeRecursively();
        QFile::remove(file);
        Filters::init();
        {
            SQLite::Database db = DB::open(DB::filtersFile);
            SQLite::Transaction transaction(db);
            for (int i = 0; i < 200; ++i)
                Filters::save(db, QStringLiteral("Filter %1").arg(i), QString(200, QLatin1Char('{')));
            transaction.commit();
        }
        damage(file, how);
        const QByteArray damaged = readAll(file);

        Filters::init();
        EXPECT_TRUE(Filters::list().isEmpty());
        Filters::save(QStringLiteral("Kedvenc"), QStringLiteral("{}"));
        const QStringList aside = keptAside(DB::filtersFile);
        ASSERT_EQ(aside.size(), 1);
        if (how != Damage::folder) {
            EXPECT_EQ(readAll(QDir(DB::folder()).filePath(aside[0])), damaged);
        }
        const QStringList notices = StartupNotices::take();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].contains(aside[0]));
        removeKeptAside();
    }
    // A sound one is left alone.
    Filters::init();
    EXPECT_EQ(Filters::list().size(), 1);
    EXPECT_TRUE(StartupNotices::take().isEmpty());
}

namespace {

class GazetteerRepair : public DamagedDatabase {
protected:
    void SetUp() override
    {
        DamagedDatabase::SetUp();
        // A gazetteer another test left would be taken as the user's own and kept.
        removeGazetteer();
        asset = assets.filePath(QStringLiteral("cities.db"));
        SQLite::Database db(asset.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, time_zone_name TEXT, "
                "latitude REAL, longitude REAL)");
        db.exec("BEGIN");
        for (int i = 0; i < 2000; ++i)
            db.exec("INSERT INTO cities (name, country, time_zone_name, latitude, longitude) VALUES ('Town " +
                    std::to_string(i) + "', 'Hungary', 'Europe/Budapest', 47.0, 19.0)");
        db.exec("INSERT INTO cities (name, country, time_zone_name, latitude, longitude) "
                "VALUES ('Győr', 'Hungary', 'Europe/Budapest', 47.68, 17.63)");
        db.exec("COMMIT");
    }
    void TearDown() override
    {
        removeGazetteer();
        DamagedDatabase::TearDown();
    }
    static void removeGazetteer()
    {
        const QString file = DB::path(DB::citiesFile);
        QDir(file).removeRecursively();
        QFile::remove(file);
        QFile::remove(file + QStringLiteral(".shipped"));
    }
    static qint64 countNamed(const QString& name)
    {
        SQLite::Database db(DB::path(DB::citiesFile).toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT COUNT(*) FROM cities WHERE name = ?");
        q.bind(1, name.toStdString());
        q.executeStep();
        return q.getColumn(0).getInt64();
    }
    // The gazetteer installed, a settlement the user added, and damage that quick_check finds
    // while the rows still read by id: an index page overwritten.
    void installWithAnAddedSettlementAndADamagedPage()
    {
        const QString file = DB::path(DB::citiesFile);
        Cities::init(asset);
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            DB::registerFunctions(db.getHandle());
            db.exec("INSERT INTO cities (name, country, time_zone_name, latitude, longitude) "
                    "VALUES ('Tanya', 'Hungary', 'Europe/Budapest', 46.5, 20.1)");
            db.exec("CREATE INDEX cities_name ON cities (name)");
        }
        qint64 pageSize, root;
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
            pageSize = db.execAndGet("PRAGMA page_size").getInt64();
            root = db.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'cities_name'").getInt64();
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((root - 1) * pageSize));
        f.write(noise(pageSize));
    }
    QTemporaryDir assets;
    QString asset;
};

const char* const kEndAtLine = "ORVELLE_CITIES_END_AT";
const char* const kCitiesAsset = "ORVELLE_CITIES_ASSET";

// The window closing at the moment the log shows a line: the program's ending begins there.
QString g_endAt;
void endAtLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.contains(g_endAt))
        Ending::begin();
}

} // namespace

TEST_F(GazetteerRepair, IsKeptAsideAndReinstalledCarryingTheSettlementsTheUserAdded)
{
    const QString file = DB::path(DB::citiesFile);
    for (const Damage how : kDamages) {
        SCOPED_TRACE(damageName(how));
        QDir(file).removeRecursively();
        QFile::remove(file);
        Cities::init(asset);
        ASSERT_EQ(lines.count(QStringLiteral("Copy cities DB")), 1);
        lines.clear();
        // Found as it was installed: not read at all.
        Cities::init(asset);
        EXPECT_TRUE(lines.contains(QStringLiteral("Cities DB exists")));
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            DB::registerFunctions(db.getHandle());
            db.exec("INSERT INTO cities (name, country, time_zone_name, latitude, longitude) "
                    "VALUES ('Tanya', 'Hungary', 'Europe/Budapest', 46.5, 20.1)");
        }
        // The user's own row is a change, not damage.
        Cities::init(asset);
        EXPECT_EQ(countNamed(QStringLiteral("Tanya")), 1);
        EXPECT_TRUE(keptAside(DB::citiesFile).isEmpty());

        damage(file, how);
        Cities::init(asset);
        const QStringList aside = keptAside(DB::citiesFile);
        ASSERT_EQ(aside.size(), 1);
        ASSERT_TRUE(Cities::nearest(47.68, 17.63));
        EXPECT_EQ(Cities::nearest(47.68, 17.63)->city, QStringLiteral("Győr"));
        const QStringList notices = StartupNotices::take();
        ASSERT_EQ(notices.size(), 1);
        // Carried or not, the message names the kept file.
        EXPECT_TRUE(notices[0].contains(aside[0])) << notices[0].toStdString();
        lines.clear();
        Cities::init(asset);
        EXPECT_TRUE(lines.contains(QStringLiteral("Cities DB exists")));
        removeKeptAside();
    }
}

TEST_F(GazetteerRepair, AnAddedSettlementIsCarriedFromADamagedButReadableCopy)
{
    installWithAnAddedSettlementAndADamagedPage();
    Cities::init(asset);
    ASSERT_EQ(keptAside(DB::citiesFile).size(), 1);
    EXPECT_EQ(countNamed(QStringLiteral("Tanya")), 1);
    EXPECT_EQ(countNamed(QStringLiteral("Győr")), 1);
    const QStringList notices = StartupNotices::take();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QLatin1String(": 1)"))) << notices[0].toStdString();
}

// The child's part of the test below: a start whose window closes as soon as the log shows the
// line it is given.
TEST(GazetteerEarlyClose, Child)
{
    if (qEnvironmentVariableIsEmpty(kEndAtLine))
        GTEST_SKIP() << "run by GazetteerRepair.AWindowClosedEarlyLosesNoSettlementTheUserAdded";
    App::setSettings(Settings());
    DB::initPath();
    g_endAt = qEnvironmentVariable(kEndAtLine);
    qInstallMessageHandler(endAtLine);
    try {
        Cities::init(qEnvironmentVariable(kCitiesAsset));
    } catch (const std::exception&) {
        // Stopped by the ending, as the start-up's thread is.
    }
    std::printf("ended=%d\n", int(Ending::begun()));
}

// The window may close at any moment of the repair: the user's settlements reach the new
// gazetteer at the latest at the next start, whose notice names the kept-aside file, and nothing
// is carried twice.
TEST_F(GazetteerRepair, AWindowClosedEarlyLosesNoSettlementTheUserAdded)
{
    const char* const moments[] = {"kept aside as", "Copy cities DB", "Carried 1 added settlements"};
    for (const char* moment : moments) {
        SCOPED_TRACE(moment);
        removeGazetteer();
        removeKeptAside();
        installWithAnAddedSettlementAndADamagedPage();

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kEndAtLine), QString::fromLatin1(moment));
        env.insert(QString::fromLatin1(kCitiesAsset), asset);
        env.insert(QStringLiteral("ORVELLE_TEST_HOME"), qEnvironmentVariable("HOME"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=GazetteerEarlyClose.Child")});
        ASSERT_TRUE(child.waitForFinished(-1));
        ASSERT_TRUE(child.readAllStandardOutput().contains("ended=1")) << "the child closed at the moment";
        const QStringList aside = keptAside(DB::citiesFile);
        ASSERT_EQ(aside.size(), 1);

        StartupNotices::take();
        Cities::init(asset);
        EXPECT_EQ(keptAside(DB::citiesFile), aside);
        EXPECT_EQ(countNamed(QStringLiteral("Tanya")), 1);
        EXPECT_EQ(countNamed(QStringLiteral("Győr")), 1);
        const QStringList notices = StartupNotices::take();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].contains(aside[0])) << notices[0].toStdString();

        // Finished: the start after it finds the gazetteer as it was left.
        lines.clear();
        Cities::init(asset);
        EXPECT_TRUE(lines.contains(QStringLiteral("Cities DB exists")));
        EXPECT_EQ(countNamed(QStringLiteral("Tanya")), 1);
        EXPECT_TRUE(StartupNotices::take().isEmpty());
    }
}

// The process ending by SIGKILL right after its n-th rename of a file (the moves of a repair: the
// marker's write, the damaged file's move aside, the shipped copy's install): the renames of this
// program are taken here, before the C library's, only in the child that arms them.
namespace {

int g_killAfterRename = 0;

void renamed(int result)
{
    if (result == 0 && g_killAfterRename > 0 && --g_killAfterRename == 0)
        ::raise(SIGKILL);
}

template <class F>
F nextSymbol(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int rename(const char* from, const char* to)
{
    static const auto real = nextSymbol<int (*)(const char*, const char*)>("rename");
    const int result = real(from, to);
    renamed(result);
    return result;
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto real = nextSymbol<int (*)(int, const char*, int, const char*)>("renameat");
    const int result = real(fromDir, from, toDir, to);
    renamed(result);
    return result;
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    static const auto real = nextSymbol<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const int result = real(fromDir, from, toDir, to, flags);
    renamed(result);
    return result;
}

namespace {

const char* const kKillAfterRename = "ORVELLE_CITIES_KILL_AFTER_RENAME";

// The child's part of the test below: a start killed after its n-th rename.
TEST(GazetteerKilled, Child)
{
    if (qEnvironmentVariableIsEmpty(kKillAfterRename))
        GTEST_SKIP() << "run by GazetteerRepair.AKillAtAnyMoveLosesNoSettlementTheUserAdded";
    App::setSettings(Settings());
    DB::initPath();
    g_killAfterRename = qEnvironmentVariableIntValue(kKillAfterRename);
    Cities::init(qEnvironmentVariable(kCitiesAsset));
    g_killAfterRename = 0;
    std::printf("finished\n");
}

} // namespace

// The process may be killed at any move of a repair: the next start finds a record of it, carries
// the user's settlements over and names the kept-aside file.
TEST_F(GazetteerRepair, AKillAtAnyMoveLosesNoSettlementTheUserAdded)
{
    const QString file = DB::path(DB::citiesFile);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        removeGazetteer();
        removeKeptAside();
        QFile::remove(file + QStringLiteral(".repairing"));
        installWithAnAddedSettlementAndADamagedPage();

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kKillAfterRename), QString::number(n));
        env.insert(QString::fromLatin1(kCitiesAsset), asset);
        env.insert(QStringLiteral("ORVELLE_TEST_HOME"), qEnvironmentVariable("HOME"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=GazetteerKilled.Child")});
        ASSERT_TRUE(child.waitForFinished(-1));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "killed after move " << n;

        StartupNotices::take();
        Cities::init(asset);
        EXPECT_EQ(countNamed(QStringLiteral("Tanya")), 1);
        EXPECT_EQ(countNamed(QStringLiteral("Győr")), 1);
        const QStringList aside = keptAside(DB::citiesFile);
        ASSERT_EQ(aside.size(), 1);
        const QStringList notices = StartupNotices::take();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].contains(aside[0])) << notices[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".repairing")));
    }
}
