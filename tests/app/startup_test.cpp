#include "app/composition_root.h"
#include "app/startup_dialogs.h"
#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "calc/threads.h"
#include "core/app.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "online/sync.h"
#include "storage/cities.h"
#include "storage/ephemeris_files.h"
#include "storage/filters.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "storage/startup_notices.h"
#include "storage/suggestions.h"
#include "support/chart_database.h"
#include "ui/widgets/overlays/toast.h"
#include <SQLiteCpp/Database.h>
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <thread>
#include <algorithm>
#include <optional>

using namespace orvelle;
using namespace std::chrono_literals;

namespace {

// A start on the private application-support folder of the test run, emptied first.
class Start : public ::testing::Test {
protected:
    void SetUp() override
    {
        DB::initPath();
        App::setSupportPath(DB::folder());
        for (const QString& f : {DB::horoscopesFile, DB::citiesFile, DB::filtersFile}) {
            QDir(DB::path(f)).removeRecursively();
            QFile::remove(DB::path(f));
            QFile::remove(DB::path(f) + QStringLiteral(".shipped"));
        }
        for (const QString& name : QDir(DB::folder()).entryList({QStringLiteral("*.damaged-*")},
                                                               QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            QDir(DB::path(name)).removeRecursively();
            QFile::remove(DB::path(name));
        }
        QDir(ephe()).removeRecursively();
        QSettings().remove(QStringLiteral("settings"));
        m_capture.emplace(lines);
    }
    void TearDown() override
    {
        m_capture.reset();
        Texts::reset();
    }
    static QString ephe() { return DB::folder() + QStringLiteral("/ephe_files"); }
    // Reads on a thread of its own, as a run's first chart does: the ephemeris remembers per
    // thread which damaged file it has read again, which the test's own thread would carry into
    // a later run of the test. The thread closes its files as it ends.
    template <class Read>
    static void readOnFreshThread(Read read)
    {
        std::thread reader([&read] {
            try {
                read();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the read threw: " << e.what();
            }
        });
        reader.join();
    }
    bool logged(const QString& prefix) const
    {
        for (const QString& l : lines)
            if (l.startsWith(prefix))
                return true;
        return false;
    }
    QStringList lines;
    std::optional<test::LogCapture> m_capture;
};

} // namespace

TEST_F(Start, FirstStartCreatesTheDatabasesAndCopiesTheEphemerisLaterStartsCopyOnlyWhatIsBroken)
{
    CompositionRoot::runSteps();
    for (const QString& f : {DB::horoscopesFile, DB::citiesFile, DB::filtersFile})
        EXPECT_TRUE(QFile::exists(DB::path(f))) << f.toStdString();
    EXPECT_EQ(QDir(ephe()).entryList(QDir::Files).size(), 110) << "the 55 files and their records";
    EXPECT_TRUE(lines.contains(QStringLiteral("Ephemeris files copied: 55")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Texts init")));
    EXPECT_TRUE(lines.contains(QStringLiteral("DB init")));
    EXPECT_EQ(eph::defaultDataPath(), ephe());
    EXPECT_EQ(App::settings(), Settings()) << "no stored settings: the defaults";
    EXPECT_FALSE(QSettings().contains(QStringLiteral("settings"))) << "start-up writes no settings";

    lines.clear();
    CompositionRoot::runSteps();
    EXPECT_FALSE(logged(QStringLiteral("Ephemeris files copied")));

    // A copy cut short by an earlier crash is replaced at the next start.
    const QString moon = ephe() + QStringLiteral("/semo_00.se1");
    const qint64 full = QFileInfo(moon).size();
    ASSERT_TRUE(QFile::resize(moon, full / 3));
    EXPECT_EQ(CompositionRoot::installEphemeris(), QStringList{QStringLiteral("semo_00.se1")});
    EXPECT_EQ(QFileInfo(moon).size(), full);
}

// The copied files cover the package's whole range: charts from 5000 B.C. on compute every body
// from them (before, the Moon came from the library's analytical theory before the era, and no
// body computed before about 3000 B.C.).
TEST_F(Start, ChartsBeforeTheEraComputeEveryBodyFromTheCopiedFiles)
{
    CompositionRoot::runSteps();
    ASSERT_EQ(eph::defaultDataPath(), ephe());
    const GeoLocation rome(QStringLiteral("Roma"), GeoPosition(12.4833, 41.9), QStringLiteral("IT"),
                           QStringLiteral("Europe/Rome"));
    auto noonAtRome = [&rome](int year, CalendarType calendar) {
        RadixHoroscope::Options o;
        o.location = rome;
        o.timeZoneType = TimeZoneType::LMT;
        o.calendarType = calendar;
        return RadixHoroscope(ChartDateTime(year, 3, 15, 12, 0, 0, 0, calendar), std::move(o)).chartFields();
    };

    QStringList failures;
    bool fellBack = true;
    std::optional<CalculationResult> idesOfMarch;
    const EngineContext context = EngineContext::capture();
    std::thread worker([&] {
        context.install();
        eph::initThread(ephe());
        if (eph::threadDataPath() != ephe())
            failures << QStringLiteral("computed from ") + eph::threadDataPath();
        for (const int year : {-5000, -4001, -3500, -3001, -2000, -1000, -44, -1, 1, 600, 1200, 1800}) {
            try {
                const CalendarType calendar = year < 1583 ? CalendarType::Julian : CalendarType::Gregorian;
                const CalculationResult r = Calc::radixFromHoroscope(noonAtRome(year, calendar));
                if (year == -44)
                    idesOfMarch = r;
            } catch (const std::exception& e) {
                failures << QStringLiteral("%1: %2").arg(year).arg(QString::fromUtf8(e.what()));
            }
        }
        fellBack = eph::fellBackToAnalytical();
        eph::closeThread();
    });
    worker.join();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(fellBack) << "a body came from the analytical theory: "
                           << lines.filter(QStringLiteral("analytical")).join(QLatin1Char('\n')).toStdString();

    // B.C. 44-03-15 12:00 LMT at Rome: the Moon as the library's own test program gives it from the
    // package's full set of files, at the same moment.
    ASSERT_TRUE(idesOfMarch);
    QProcess swetest;
    swetest.start(QStringLiteral("swetest"),
                  {QStringLiteral("-edir") + EphemerisFiles::packagedFolder(),
                   QStringLiteral("-bj%1").arg(idesOfMarch->julianDay, 0, 'f', 8), QStringLiteral("-ut"),
                   QStringLiteral("-p1"), QStringLiteral("-fl"), QStringLiteral("-head")});
    ASSERT_TRUE(swetest.waitForFinished(60000)) << "swetest (scripts/install-deps) did not run";
    bool read = false;
    const double reference = QString::fromLatin1(swetest.readAllStandardOutput()).trimmed().toDouble(&read);
    ASSERT_TRUE(read);
    const PlanetInfoPtr moon = *std::find_if(idesOfMarch->planets.begin(), idesOfMarch->planets.end(),
                                             [](const PlanetInfoPtr& p) { return p->planet == Planet::MOON; });
    EXPECT_NEAR(moon->longitude, reference, 1.0 / 3600.0);
    EXPECT_NEAR(moon->longitude, 299.5585, 0.01) << "29 Capricorn 33";
}

TEST_F(Start, UnreadableSettingsTextGivesTheDefaultsAndStartGoesOn)
{
    QSettings().setValue(QStringLiteral("settings"), QStringLiteral("{not json"));
    QSettings().sync();
    const QString store = QSettings().fileName();
    StartupNotices::take();
    CompositionRoot::runSteps();
    EXPECT_TRUE(logged(QStringLiteral("Settings could not be read")));
    EXPECT_EQ(App::settings(), Settings());
    EXPECT_TRUE(QFile::exists(DB::path(DB::horoscopesFile)));
    EXPECT_EQ(QSettings().value(QStringLiteral("settings")).toString(), QStringLiteral("{not json"))
        << "the stored text stays until the user saves";

    // A copy keeps the text the next save replaces, and the window says so.
    const QStringList copies = QFileInfo(store).dir().entryList({QFileInfo(store).fileName() + QStringLiteral(".damaged-*")});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(QSettings(QFileInfo(store).dir().filePath(copies.first()), QSettings::IniFormat)
                    .value(QStringLiteral("settings"))
                    .toString()
                    .startsWith(QStringLiteral("{not json")));
    const QStringList notices = StartupNotices::take();
    ASSERT_EQ(notices.size(), 1) << notices.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(notices.first().contains(copies.first())) << notices.first().toStdString();
    QFile::remove(QFileInfo(store).dir().filePath(copies.first()));
}

// A store that cannot be read at all would be overwritten by the next change: it goes aside
// whole, the window says so, and the next save starts a new one.
TEST_F(Start, AnUnreadablePreferencesFileIsKeptAsideAndSaid)
{
    QSettings().sync();
    const QString store = QSettings().fileName();
    const QByteArray noise("\x01\x02\x00garbage\xff\xfe", 12);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    {
        QFile f(store);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(noise);
    }
    StartupNotices::take();
    CompositionRoot::runSteps();
    EXPECT_EQ(App::settings(), Settings());
    const QDir folder = QFileInfo(store).dir();
    const QStringList kept = folder.entryList({QFileInfo(store).fileName() + QStringLiteral(".damaged-*")});
    ASSERT_EQ(kept.size(), 1);
    QFile aside(folder.filePath(kept.first()));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), noise);
    const QStringList notices = StartupNotices::take();
    ASSERT_EQ(notices.size(), 1) << notices.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(notices.first().contains(kept.first()));

    App::settings().showHouses = !Settings().showHouses;
    ASSERT_TRUE(App::applySettings());
    QSettings reread;
    EXPECT_EQ(reread.status(), QSettings::NoError);
    EXPECT_TRUE(reread.contains(QStringLiteral("settings")));
    QFile::remove(aside.fileName());
    QSettings().remove(QStringLiteral("settings"));
}

// A chart database that went away between two starts is made again, and said; on a first start
// nothing is said.
TEST_F(Start, AMissingChartDatabaseIsMadeAgainAndSaidButNotOnAFirstStart)
{
    auto missingNotices = [] {
        QStringList found;
        for (const QString& n : StartupNotices::take())
            if (n.contains(QStringLiteral("missing")) || n.contains(QStringLiteral("hiányzott")))
                found << n;
        return found;
    };
    StartupNotices::take();
    CompositionRoot::runSteps();
    EXPECT_TRUE(missingNotices().isEmpty()) << "a first start";

    ASSERT_TRUE(QFile::remove(DB::path(DB::horoscopesFile)));
    CompositionRoot::runSteps();
    EXPECT_TRUE(QFile::exists(DB::path(DB::horoscopesFile)));
    EXPECT_EQ(missingNotices().size(), 1);

    CompositionRoot::runSteps();
    EXPECT_TRUE(missingNotices().isEmpty()) << "present again";
}

// Settings that name no language keep naming none, so that every start follows the platform,
// whatever language the process held before; a language the user picked stays.
TEST_F(Start, TheLanguageFollowsThePlatformUntilTheUserPicksOne)
{
    const QString platform = App::chooseLanguageCode(QString(), QLocale::system().name());
    const QString other = platform == QLatin1String("hu") ? QStringLiteral("en") : QStringLiteral("hu");
    enum Stored { nothing, null, absent, picked };
    struct Case {
        const char* name;
        Stored stored;
        QString current, kept;
    } const cases[] = {
        {"no settings", nothing, platform, QString()},
        {"null", null, platform, QString()},
        {"no key", absent, platform, QString()},
        {"picked", picked, other, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().remove(QStringLiteral("settings"));
        if (c.stored != nothing) {
            Json stored = Settings().toMap();
            if (c.stored == absent)
                stored.erase("languageCode");
            else
                stored["languageCode"] = c.stored == null ? Json(nullptr) : Json(other.toStdString());
            QSettings().setValue(QStringLiteral("settings"), jsonText(stored));
        }
        App::setCurrentLanguageCode(other == c.current ? platform : other);

        CompositionRoot::runSteps();
        EXPECT_EQ(App::currentLanguageCode(), c.current);
        EXPECT_EQ(App::settings().languageCode, c.kept);

        // Saving keeps it so: the next start follows the platform again.
        ASSERT_TRUE(App::applySettings());
        const Json saved = parseJson(QSettings().value(QStringLiteral("settings")).toString());
        if (c.kept.isEmpty())
            EXPECT_TRUE(saved.at("languageCode").is_null());
        else
            EXPECT_EQ(saved.at("languageCode"), c.kept.toStdString());
    }
}

namespace {

// Answers start-up's questions as a test says and remembers what was asked and shown.
class FakeDialogs : public StartupDialogs {
public:
    bool keep = true;
    QStringList asked;
    QStringList failures;
    bool askKeepAside(const QString& file, const QString&) override
    {
        asked << file;
        return keep;
    }
    void showFailure(const QString& message) override { failures << message; }
    void showAlreadyRunning() override { failures << QStringLiteral("already running"); }
};

// Whether this process has been through a start already (or a test opened what it opens).
bool startedBefore()
{
    if (App::isDesktop())
        return true;
    try {
        App::keyStorage();
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace

// A failing step is shown before the program ends, not only logged: a user starting from a menu
// has no terminal. A locked chart database (another copy of the program holds it) is no damage:
// nothing is asked and nothing moved.
TEST_F(Start, AFailedStepIsShownAndLoggedAndTheWindowNeverOpens)
{
    // The start marks the desktop and opens the preferences store, once per process: after
    // another test of this program did either, the test runs alone in a program of its own.
    if (startedBefore()) {
        const QString self = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ORVELLE_TEST_HOME")); // a support folder of its own
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Start.") + self});
        ASSERT_TRUE(child.waitForFinished(-1));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("[  SKIPPED ]"))) << output.toStdString();
        return;
    }
    CompositionRoot::runSteps();
    // Beside the write-ahead log readers go on past a writer: only a connection that takes the
    // file for itself keeps them out, once the connection the steps kept has gone.
    DB::closeKept(DB::horoscopesFile);
    SQLite::Database holder(DB::path(DB::horoscopesFile).toStdString(), SQLite::OPEN_READWRITE);
    holder.exec("PRAGMA locking_mode = EXCLUSIVE");
    holder.exec("BEGIN EXCLUSIVE");
    holder.exec("CREATE TABLE held (x)");

    FakeDialogs dialogs;
    CompositionRoot root(&dialogs);
    EXPECT_THROW(root.start(), std::exception);
    holder.exec("ROLLBACK");
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(QLatin1String("Start-up failed: ")));
    ASSERT_EQ(dialogs.failures.size(), 1);
    EXPECT_TRUE(dialogs.failures[0].contains(DB::path(DB::horoscopesFile))) << dialogs.failures[0].toStdString();
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_TRUE(QFileInfo(DB::path(DB::horoscopesFile)).isFile());
    EXPECT_TRUE(App::isDesktop());
    EXPECT_EQ(App::supportPath(), DB::folder());
    EXPECT_THROW(App::openKeyStorage(), Error) << "the preferences store is set once";
}

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of the support folder and the preferences, by path, to tell what a start changed.
QMap<QString, QByteArray> snapshot()
{
    QMap<QString, QByteArray> files;
    QStringList folders{DB::folder()};
    while (!folders.isEmpty()) {
        const QDir dir(folders.takeFirst());
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (info.isDir())
                folders << info.filePath();
            else
                files.insert(info.filePath(), readAll(info.filePath()));
        }
    }
    const QString preferences = QSettings().fileName();
    files.insert(preferences, readAll(preferences));
    return files;
}

enum class Damage { halved, noise, folder, deleted };

void damage(const QString& file, Damage how)
{
    const QByteArray bytes = readAll(file);
    QFile f(file);
    switch (how) {
    case Damage::halved:
        ASSERT_TRUE(f.resize(bytes.size() / 2));
        break;
    case Damage::noise: {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray noise(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 2654435761u) >> 13);
        f.write(noise);
        break;
    }
    case Damage::folder:
        ASSERT_TRUE(f.remove());
        ASSERT_TRUE(QDir().mkpath(file));
        break;
    case Damage::deleted:
        ASSERT_TRUE(f.remove());
        break;
    }
}

} // namespace

// Each kind of damage to the chart database, the saved filters and the ephemeris copies: the start
// comes up, asks only about the chart database, keeps the damaged file, changes no other file, and a
// chart saved before still opens wherever its database could be read.
TEST_F(Start, EachKindOfDamageToAFileStillStartsAndKeepsTheDamagedFile)
{
    struct Case {
        const char* file; // in the support folder
        Damage how;
        bool asks;
    };
    const Case cases[] = {
        {"horoscopes.db", Damage::halved, true},     {"horoscopes.db", Damage::noise, true},
        {"horoscopes.db", Damage::folder, true},     {"horoscopes.db", Damage::deleted, false},
        {"filters.db", Damage::halved, false},       {"filters.db", Damage::noise, false},
        {"filters.db", Damage::folder, false},       {"filters.db", Damage::deleted, false},
        {"ephe_files/sepl_18.se1", Damage::halved, false}, {"ephe_files/sepl_18.se1", Damage::noise, false},
        {"ephe_files/semo_00.se1", Damage::folder, false}, {"ephe_files/semo_00.se1", Damage::deleted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(int(c.how)));
        SetUp();
        CompositionRoot::runSteps();
        QList<RadixHoroscopePtr> saved;
        for (int i = 0; i < 200; ++i) {
            RadixHoroscope::Options o;
            o.name = QStringLiteral("Saved %1").arg(i);
            o.note = QString(300, QLatin1Char('n'));
            saved << std::make_shared<RadixHoroscope>(ChartDateTime(1980, 3, 1 + i % 28, 12), std::move(o));
        }
        RadixHoroscope::saveAll(saved);
        {
            SQLite::Database db = DB::open(DB::filtersFile);
            db.exec("BEGIN");
            for (int i = 0; i < 100; ++i)
                Filters::save(db, QStringLiteral("Filter %1").arg(i), QString(300, QLatin1Char('[')));
            db.exec("COMMIT");
        }
        HoroscopeManager::reset();
        StartupNotices::take();
        // The run ends as the program's exit ends it: the chart database's log is in the file.
        HoroscopeStore::closeFile();

        const QString file = DB::folder() + QLatin1Char('/') + QString::fromLatin1(c.file);
        damage(file, c.how);
        QMap<QString, QByteArray> before = snapshot();
        // The file and its record (a renewed copy is recorded anew).
        before.removeIf([&](const auto& entry) { return entry.key().startsWith(file); });

        FakeDialogs dialogs;
        lines.clear();
        ASSERT_NO_THROW(CompositionRoot::runSteps(&dialogs));
        EXPECT_EQ(dialogs.asked.size(), c.asks ? 1 : 0);
        EXPECT_TRUE(dialogs.failures.isEmpty());

        // The damaged file is kept beside its place; every other file is as it was.
        QMap<QString, QByteArray> after = snapshot();
        const QString keptPrefix = file + QStringLiteral(".damaged-");
        int kept = 0;
        for (auto it = after.begin(); it != after.end();) {
            if (it.key().startsWith(keptPrefix) || it.key().startsWith(file)) {
                // The log and its index go aside with the file they belong to.
                kept += it.key().startsWith(keptPrefix) && !it.key().endsWith(QLatin1String("-wal"))
                        && !it.key().endsWith(QLatin1String("-shm"));
                it = after.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = before.begin(); it != before.end(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString() << " changed";
        const bool keptSomething = c.how != Damage::deleted && c.how != Damage::folder;
        if (keptSomething)
            EXPECT_EQ(kept, 1);
        else if (c.how == Damage::folder) {
            EXPECT_TRUE(!QDir(QFileInfo(file).absolutePath()).entryList({QFileInfo(file).fileName() + ".damaged-*"}, QDir::Dirs).isEmpty());
        }

        // The charts are there unless their own database was the damaged one.
        const bool chartsLost = QString::fromLatin1(c.file) == DB::horoscopesFile;
        EXPECT_EQ(HoroscopeManager::all().size(), chartsLost ? 0 : 200);
        if (!chartsLost) {
            EXPECT_EQ(RadixHoroscope::open(*saved[7]->id)->name(), QStringLiteral("Saved 7"));
        }
        EXPECT_EQ(eph::defaultDataPath(), ephe());
        EXPECT_EQ(readAll(ephe() + QStringLiteral("/sepl_18.se1")),
                  readAll(EphemerisFiles::packagedFolder() + QStringLiteral("/sepl_18.se1")));
        HoroscopeManager::reset();
        StartupNotices::take();
    }
}

// The last-sync stamp described the chart database that start-up keeps aside as damaged: the
// first sync into the new one asks for everything. A stamp with no such keep-aside stays.
TEST_F(Start, AChartDatabaseKeptAsideAtStartUpTakesItsLastSyncStampWithIt)
{
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "sound");
        SetUp();
        CompositionRoot::runSteps();
        QSettings().setValue(Sync::lastKey, 2500);
        if (damaged)
            damage(DB::path(DB::horoscopesFile), Damage::noise);
        FakeDialogs dialogs;
        ASSERT_NO_THROW(CompositionRoot::runSteps(&dialogs));
        EXPECT_EQ(dialogs.asked.size(), damaged ? 1 : 0);
        EXPECT_EQ(QSettings().contains(Sync::lastKey), !damaged);
        QSettings().remove(Sync::lastKey);
        HoroscopeManager::reset();
        StartupNotices::take();
    }
}

// Start-up hashes only a copy whose size or time changed: one damaged with both kept failed every
// chart at every start. The failing read renews it, once, says so, and the chart computes.
TEST_F(Start, AnEphemerisCopyDamagedWithItsSizeAndTimeKeptIsRenewedWhenItFailsToRead)
{
    CompositionRoot::runSteps();
    const QString copy = ephe() + QStringLiteral("/sepl_18.se1");
    const QString packaged = EphemerisFiles::packagedFolder() + QStringLiteral("/sepl_18.se1");
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QDateTime time = f.fileTime(QFileDevice::FileModificationTime);
        ASSERT_TRUE(f.seek(100));
        f.write(QByteArray("\xAA\xBB\xCC\xDD\xEE\xFF\x11\x22", 8));
        f.flush();
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    lines.clear();
    StartupNotices::take();
    CompositionRoot::runSteps();
    EXPECT_FALSE(logged(QStringLiteral("Ephemeris files copied"))) << "start-up does not see it";
    ASSERT_NE(readAll(copy), readAll(packaged));

    readOnFreshThread([&] {
        const eph::Position sun = eph::calc(2451545.0, eph::Sun);
        EXPECT_NEAR(sun.lon, 280.37, 0.1);
        EXPECT_EQ(readAll(copy), readAll(packaged));
        const QStringList kept = QDir(ephe()).entryList({QStringLiteral("sepl_18.se1.damaged-*")});
        EXPECT_EQ(kept.size(), 1);
        const QStringList notices = StartupNotices::take();
        ASSERT_EQ(notices.size(), 1) << notices.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(notices.first().contains(QStringLiteral("sepl_18.se1"))) << notices.first().toStdString();

        // Once: damaged again in this run, the failure stands and nothing is copied.
        {
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(100));
            f.write(QByteArray("\xAA\xBB\xCC\xDD\xEE\xFF\x11\x22", 8));
        }
        eph::closeThread();
        EXPECT_THROW(eph::calc(2451545.0, eph::Sun), Error);
        EXPECT_EQ(QDir(ephe()).entryList({QStringLiteral("sepl_18.se1.damaged-*")}).size(), 1);
    });
    QFile::remove(copy);
}

// A Moon file of random bytes of its own size fails the Sun's read too, and after its first failure
// the library names the planet file of the period, which is sound: every file of the period is
// checked, so the first read renews the Moon file and computes.
TEST_F(Start, AReadFailureRenewsTheDamagedFileOfThePeriodWhicheverFileTheMessageNames)
{
    CompositionRoot::runSteps();
    const QString moon = ephe() + QStringLiteral("/semo_06.se1");
    const QByteArray shipped = readAll(EphemerisFiles::packagedFolder() + QStringLiteral("/semo_06.se1"));
    {
        QFile f(moon);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QDateTime time = f.fileTime(QFileDevice::FileModificationTime);
        QByteArray noise(shipped.size(), Qt::Uninitialized);
        quint32 state = 12345;
        for (char& c : noise) {
            state = state * 1664525u + 1013904223u;
            c = char(state >> 24);
        }
        ASSERT_EQ(f.write(noise), noise.size());
        f.flush();
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    lines.clear();
    StartupNotices::take();
    CompositionRoot::runSteps();
    ASSERT_NE(readAll(moon), shipped) << "start-up does not see it";

    const double jan1st1000 = 2086307.5;
    // As a chart computes: at a moment, which the library's first failure sends to the UT call.
    readOnFreshThread([&] {
        EXPECT_NO_THROW(eph::calc(eph::moment(jan1st1000), eph::Sun)) << "the first read repairs and computes";
    });
    EXPECT_EQ(readAll(moon), shipped);
    EXPECT_EQ(QDir(ephe()).entryList({QStringLiteral("semo_06.se1.damaged-*")}).size(), 1);
    EXPECT_TRUE(QDir(ephe()).entryList({QStringLiteral("sepl_06.se1.damaged-*"), QStringLiteral("seas_06.se1.damaged-*"),
                                        QStringLiteral("seplm06.se1.damaged-*")})
                    .isEmpty())
        << "the sound files of the period stay";
    const QStringList notices = StartupNotices::take();
    ASSERT_EQ(notices.size(), 1) << notices.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(notices.first().contains(QStringLiteral("semo_06.se1"))) << notices.first().toStdString();
}

// When no copy can be made (a file where the ephemeris folder belongs), the charts compute from
// the packaged files and the window is told.
TEST_F(Start, WithoutACopyTheEphemerisReadsThePackagedFiles)
{
    QFile blocker(ephe());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    StartupNotices::take();
    EXPECT_TRUE(CompositionRoot::installEphemeris().isEmpty());
    EXPECT_EQ(eph::defaultDataPath(), EphemerisFiles::packagedFolder());
    EXPECT_EQ(StartupNotices::take().size(), 1);
    EXPECT_TRUE(logged(QStringLiteral("Ephemeris files could not be copied")));
    QFile::remove(ephe());
}

// The copies made on workers while start-up goes on: a chart computed meanwhile waits for the
// ephemeris and reads the copied files, or the packaged ones (with a notice) when no copy can be
// made; a place looked up meanwhile waits for the gazetteer.
TEST_F(Start, AChartOrPlaceAskedForDuringTheCopiesWaitsForThem)
{
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "no ephemeris copy possible" : "copied");
        SetUp();
        QFile::remove(ephe());
        if (blocked) {
            QFile blocker(ephe());
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            blocker.write("not a folder");
        }
        StartupNotices::take();
        std::vector<std::thread> jobs;
        QString path;
        qsizetype filesSeen = 0;
        std::optional<GeoLocation> place;
        std::vector<std::thread> asks;
        // Each asked for as soon as its job is handed over.
        const std::function<void()> ask[] = {
            [&] {
                eph::calc(2451545.0, eph::Moon);
                path = eph::threadDataPath();
                filesSeen = QDir(ephe()).entryList(QDir::Files).size();
                eph::closeThread();
            },
            [&] {
                try {
                    place = Cities::nearest(47.4979, 19.0402);
                } catch (const std::exception&) {
                }
            },
        };
        CompositionRoot::runSteps(nullptr, [&](std::function<void()> job) {
            if (asks.size() < std::size(ask))
                asks.emplace_back(ask[asks.size()]);
            jobs.emplace_back(std::move(job));
        });
        for (std::thread& t : asks)
            t.join();
        for (std::thread& t : jobs)
            t.join();
        EXPECT_EQ(jobs.size(), 2u);
        EXPECT_EQ(path, blocked ? EphemerisFiles::packagedFolder() : ephe());
        EXPECT_EQ(filesSeen, blocked ? 0 : 2 * EphemerisFiles::names().size());
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(place->city, QStringLiteral("Budapest"));
        EXPECT_EQ(StartupNotices::take().size(), blocked ? 1 : 0);
        HoroscopeManager::reset();
    }
    QFile::remove(ephe());
}

TEST(AppState, WindowTitleAnimationDurationAndSetOnceMembers)
{
    QStringList shown;
    App::setWindowTitleListener([&](const QString& t) { shown << t; });
    App::setTitle(QStringLiteral("Anna"));
    App::setTitle(QStringLiteral("Orvelle"));
    App::setWindowTitleListener({});
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[1], QStringLiteral("Anna :: Orvelle"));
    EXPECT_EQ(shown[2], QStringLiteral("Orvelle :: Orvelle"));
    EXPECT_EQ(App::title(), QStringLiteral("Orvelle"));

    Settings s;
    App::setSettings(s);
    EXPECT_EQ(App::animationDuration(250ms), 250ms);
    App::settings().animationsEnabled = false;
    EXPECT_EQ(App::animationDuration(250ms), 0ms);

    try {
        App::setDesktop(true);
    } catch (const Error&) {
    }
    try {
        App::setDesktop(true);
        FAIL() << "a second set must fail";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("isDesktop")));
    }
}

TEST_F(Start, AWorkerTakesTheEngineContextOfTheUIThread)
{
    CompositionRoot::installEphemeris();
    Settings shown;
    shown.animationsEnabled = false;
    App::setSettings(shown); // not saved: the worker takes what the UI thread holds

    const EngineContext context = EngineContext::capture();
    bool workerAnimations = true;
    QString workerPath;
    std::thread worker([&] {
        context.install();
        workerAnimations = App::settings().animationsEnabled;
        workerPath = eph::threadDataPath();
    });
    worker.join();
    EXPECT_FALSE(workerAnimations);
    EXPECT_EQ(workerPath, ephe());
}

TEST(AppState, TheAttachedWindowFollowsTheTitleUntilTheRootGoes)
{
    QWidget window;
    {
        CompositionRoot root;
        root.attachWindow(window);
        App::setTitle(QStringLiteral("Orvelle"));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvelle :: Orvelle"));
        App::setTitle(QStringLiteral("Anna"));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Anna :: Orvelle"));
    }
    App::setTitle(QStringLiteral("Orvelle"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Anna :: Orvelle"));
}

namespace {

QStringList keptCharts()
{
    return test::keptChartFiles();
}

void storeTaggedCharts(int count)
{
    QList<RadixHoroscopePtr> charts;
    for (int i = 0; i < count; ++i) {
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Stored %1").arg(i);
        o.note = QString(300, QLatin1Char('n'));
        o.tags = {QStringLiteral("first %1").arg(i % 5)};
        charts << std::make_shared<RadixHoroscope>(ChartDateTime(1980, 3, 1 + i % 28, 12), std::move(o));
    }
    RadixHoroscope::saveAll(charts);
}

} // namespace

// A failing disk changes the charts' pages and keeps the file's size, time and change counter, so
// the start's record of the file still matches and its own reads never reach them; the recent
// list, read at every start, met the damage outside the start's question, and every start ended
// with "database disk image is malformed".
TEST_F(Start, DamageInTheChartsPagesIsAskedAboutAndTheProgramStarts)
{
    CompositionRoot::runSteps();
    storeTaggedCharts(200);
    HoroscopeManager::reset();
    StartupNotices::take();
    test::damageLeavesOf(DB::path(DB::horoscopesFile), {QStringLiteral("horoscopes"), QStringLiteral("tags")});

    FakeDialogs dialogs;
    ASSERT_NO_THROW(CompositionRoot::runSteps(&dialogs));
    EXPECT_EQ(dialogs.asked, QStringList{DB::path(DB::horoscopesFile)});
    EXPECT_TRUE(dialogs.failures.isEmpty());
    const QStringList kept = keptCharts();
    ASSERT_EQ(kept.size(), 1);
    const QStringList notices = StartupNotices::take();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(kept[0])) << notices[0].toStdString();
    EXPECT_TRUE(StartupNotices::ofChartFile(notices[0])) << "it goes with the file it speaks of";
    EXPECT_TRUE(HoroscopeManager::recent().isEmpty());
    EXPECT_TRUE(HoroscopeManager::all().isEmpty()) << "the new database";
    HoroscopeManager::reset();
}

// A read of the running program that meets damage keeps the file aside; the window tells it with
// the kept file's whole name, and the notice stays until the user closes it. It says that the open
// charts are marked unsaved only when a chart read from that file is open.
TEST_F(Start, AKeepAsideOfTheRunningProgramStaysOnTheWindowUntilClosed)
{
    const QString openCharts = Texts::pick(QStringLiteral("nyitott horoszkópok nincsenek benne"),
                                           QStringLiteral("open charts are not in it"));
    for (const bool chartOpen : {false, true}) {
        SCOPED_TRACE(chartOpen ? "a chart open" : "none open");
        CompositionRoot::runSteps();
        storeTaggedCharts(200);
        if (chartOpen)
            HoroscopeManager::open(RadixHoroscope::open(1));
        QWidget window;
        window.resize(900, 600);
        window.show();
        int timed = 0;
        new ToastHost(&window, [&timed](std::chrono::milliseconds, QObject*, std::function<void()>) { ++timed; });
        {
            CompositionRoot root;
            root.attachWindow(window);
            test::damageLeavesOf(DB::path(DB::horoscopesFile), {QStringLiteral("tags")});
            EXPECT_THROW(fetchTagSuggestions(QStringLiteral("fi")), ChartDatabaseKeptAside);
            const QStringList kept = keptCharts();
            ASSERT_EQ(kept.size(), 1);
            QTRY_COMPARE(window.findChildren<Toast*>().size(), 1);
            Toast* notice = window.findChildren<Toast*>().first();
            EXPECT_TRUE(notice->title().contains(kept[0])) << notice->title().toStdString();
            EXPECT_EQ(notice->title().contains(openCharts), chartOpen) << notice->title().toStdString();
            EXPECT_EQ(notice->type(), ToastType::error);
            EXPECT_EQ(timed, 0) << "no timer closes it";
            // Read, and closed by its button.
            QTest::mouseClick(notice->closeButton(), Qt::LeftButton);
            EXPECT_TRUE(notice->isClosing());
        }
        HoroscopeManager::reset();
        StartupNotices::take();
        for (const QString& name : QDir(DB::folder()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files))
            QFile::remove(DB::path(name));
    }
}
