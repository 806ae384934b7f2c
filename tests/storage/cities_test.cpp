#include "core/db.h"
#include "core/log.h"
#include "storage/cities.h"
#include "storage/databases.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// A stand-in for the shipped gazetteer with one named city, and the log lines of a test.
class Gazetteer : public ::testing::Test {
protected:
    void SetUp() override
    {
        DB::initPath();
        QFile::remove(target());
        asset = assets.filePath(QStringLiteral("cities.db"));
        makeCities(asset, "('Győr', 'Hungary', 'Europe/Budapest', 47.68, 17.63)");
        setLogSink([this](const QString& line) { lines << line; });
    }
    void TearDown() override
    {
        setLogSink({});
        QFile::remove(target());
    }
    static QString target() { return DB::path(DB::citiesFile); }
    static void makeCities(const QString& file, const char* rows)
    {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, "
                "time_zone_name TEXT, latitude REAL, longitude REAL)");
        db.exec(std::string("INSERT INTO cities (name, country, time_zone_name, latitude, longitude) VALUES ") + rows);
    }
    static QStringList names(const QString& file)
    {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT name FROM cities ORDER BY id");
        QStringList result;
        while (q.executeStep())
            result << (q.getColumn(0).isNull() ? QStringLiteral("<null>") : QString::fromUtf8(q.getColumn(0).getText()));
        return result;
    }
    QTemporaryDir assets;
    QString asset;
    QStringList lines;
};

} // namespace

TEST_F(Gazetteer, ResetCopiesTheAssetOverTheFile)
{
    makeCities(target(), "('Old', 'X', 'UTC', 1.0, 1.0), ('Older', 'X', 'UTC', 2.0, 2.0)");
    Cities::reset(target(), asset);
    EXPECT_EQ(names(target()), QStringList{QStringLiteral("Győr")});
    EXPECT_EQ(lines, QStringList{QStringLiteral("Copy cities DB")});
    // Nothing is left beside it.
    EXPECT_EQ(QDir(DB::folder()).entryList({QStringLiteral("cities.db*")}, QDir::Files),
              QStringList{QStringLiteral("cities.db")});
}

TEST_F(Gazetteer, ResetWithoutTheAssetFailsAndKeepsTheFile)
{
    makeCities(target(), "('Old', 'X', 'UTC', 1.0, 1.0)");
    EXPECT_THROW(Cities::reset(target(), assets.filePath(QStringLiteral("missing.db"))), std::exception);
    EXPECT_EQ(names(target()), QStringList{QStringLiteral("Old")});
}

TEST_F(Gazetteer, InitInstallsAMissingOrNamelessGazetteerAndKeepsANamedOne)
{
    Cities::init(asset);
    EXPECT_EQ(names(target()), QStringList{QStringLiteral("Győr")});
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Init cities DB"), QStringLiteral("Copy cities DB")}));

    QFile::remove(target());
    makeCities(target(), "('Pécs', 'Hungary', 'Europe/Budapest', 46.07, 18.23)");
    lines.clear();
    Cities::init(asset);
    EXPECT_EQ(names(target()), QStringList{QStringLiteral("Pécs")});
    EXPECT_TRUE(lines.contains(QStringLiteral("Cities DB exists")));

    // Rows without a name count as none.
    QFile::remove(target());
    makeCities(target(), "(NULL, 'X', 'UTC', 1.0, 1.0), (NULL, 'Y', 'UTC', 2.0, 2.0)");
    Cities::init(asset);
    EXPECT_EQ(names(target()), QStringList{QStringLiteral("Győr")});
}

TEST_F(Gazetteer, InitOnAFileThatIsNoGazetteerFailsAndCopiesNothing)
{
    {
        SQLite::Database db(target().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE other (x)");
    }
    EXPECT_THROW(Cities::init(asset), SQLite::Exception);
    EXPECT_FALSE(lines.contains(QStringLiteral("Copy cities DB")));
}

TEST(DatabaseStartUp, LogsAndCreatesTheChartAndFilterDatabases)
{
    QStringList lines;
    setLogSink([&](const QString& line) { lines << line; });
    Databases::init();
    setLogSink({});
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("DB init"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Init cities DB")));
    EXPECT_TRUE(QFile::exists(DB::path(DB::horoscopesFile)));
    EXPECT_TRUE(QFile::exists(DB::path(DB::filtersFile)));
    SQLite::Database filters = DB::open(DB::filtersFile);
    EXPECT_TRUE(filters.tableExists("saved_filters"));
    SQLite::Database charts = DB::open(DB::horoscopesFile);
    EXPECT_TRUE(charts.tableExists("life_event_schemes"));
}
