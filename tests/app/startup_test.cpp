#include "app/composition_root.h"
#include "calc/ephemeris.h"
#include "calc/threads.h"
#include "core/app.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "storage/ephemeris_files.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <thread>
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
        for (const QString& f : {DB::horoscopesFile, DB::citiesFile, DB::filtersFile})
            QFile::remove(DB::path(f));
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
    EXPECT_EQ(QDir(ephe()).entryList(QDir::Files).size(), 36);
    EXPECT_TRUE(lines.contains(QStringLiteral("Ephemeris files copied: 36")));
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

TEST_F(Start, UnreadableSettingsTextGivesTheDefaultsAndStartGoesOn)
{
    QSettings().setValue(QStringLiteral("settings"), QStringLiteral("{not json"));
    CompositionRoot::runSteps();
    EXPECT_TRUE(logged(QStringLiteral("Settings could not be read")));
    EXPECT_EQ(App::settings(), Settings());
    EXPECT_TRUE(QFile::exists(DB::path(DB::horoscopesFile)));
    EXPECT_EQ(QSettings().value(QStringLiteral("settings")).toString(), QStringLiteral("{not json"))
        << "the stored text stays until the user saves";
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

TEST_F(Start, AppInitStopsWithALoggedErrorOnAChartDatabaseThatIsNotSQLite)
{
    if (App::isDesktop())
        GTEST_SKIP() << "start-up runs once per process";
    QFile f(DB::path(DB::horoscopesFile));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database, this is a note of mine");
    f.close();

    CompositionRoot root;
    EXPECT_THROW(root.start(), std::exception);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(QLatin1String("Start-up failed: ")));
    EXPECT_TRUE(lines.last().contains(QLatin1String("horoscopes.db"))) << lines.last().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Ephemeris files copied: 36"))) << "the steps before it ran";
    EXPECT_TRUE(App::isDesktop());
    EXPECT_EQ(App::supportPath(), DB::folder());
    EXPECT_THROW(App::openKeyStorage(), Error) << "the preferences store is set once";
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
