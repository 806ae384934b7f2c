/*
 * Runs the city database's installation, the start-up of the databases and the nearest-city lookup
 * against real SQLite files. The first fixture builds a small asset in a temporary directory; its
 * tests hand that asset to Cities::reset or Cities::init, then read the installed file back with
 * plain SQL. The second fixture writes its own rows and asks Cities::nearest about chosen points.
 * Both share one path in the database folder, so they call DB::initPath before asking for it and
 * delete the file before and after each test.
 */
#include "core/db.h"
#include "core/errors.h"
#include "storage/cities.h"
#include "support/log_capture.h"
#include "storage/databases.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <optional>

using namespace orvelle;

namespace {

// A stand-in for the shipped gazetteer with one named city, and the log lines of a test.
class Gazetteer : public ::testing::Test {
protected:
    void SetUp() override
    {
        DB::initPath();
        QFile::remove(target());
        // The reset test lists the folder and expects an exact set of names, so a copy left by an
        // earlier test must go as well.
        QFile::remove(target() + QStringLiteral(".shipped"));
        asset = assets.filePath(QStringLiteral("cities.db"));
        makeCities(asset, "('Győr', 'Hungary', 'Europe/Budapest', 47.68, 17.63)");
        // Capturing starts last, so lines holds nothing from the preparation above and a test can
        // compare the whole list.
        m_capture.emplace(lines);
    }
    void TearDown() override
    {
        m_capture.reset();
        QFile::remove(target());
        QFile::remove(target() + QStringLiteral(".shipped"));
    }
    static QString target() { return DB::path(DB::citiesFile); }
    // Writes a gazetteer with the given rows, a comma-separated list of SQL tuples in the column
    // order of the INSERT. The table is created unconditionally, so a file that already has one
    // makes this throw; remove the file first. Ids are left to SQLite, which numbers the rows 1, 2
    // and so on in the order given.
    static void makeCities(const QString& file, const char* rows)
    {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, "
                "time_zone_name TEXT, latitude REAL, longitude REAL)");
        db.exec(std::string("INSERT INTO cities (name, country, time_zone_name, latitude, longitude) VALUES ") + rows);
    }
    // Reads the names in insertion order. A NULL shows as "<null>", so it can't be mistaken for an
    // empty name, and the read-only open throws on a missing file instead of creating an empty
    // one.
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
    // Optional so that capturing can begin and end inside a test's life. It is declared after
    // lines, which it refers to, and so is destroyed before it.
    std::optional<test::LogCapture> m_capture;
};

} // namespace

TEST_F(Gazetteer, ResetCopiesTheAssetOverTheFile)
{
    // Two old rows against one in the asset: if the copy merged with the old content, names()
    // would return more than one city.
    makeCities(target(), "('Old', 'X', 'UTC', 1.0, 1.0), ('Older', 'X', 'UTC', 2.0, 2.0)");
    Cities::reset(target(), asset);
    EXPECT_EQ(names(target()), QStringList{QStringLiteral("Győr")});
    EXPECT_EQ(lines, QStringList{QStringLiteral("Copy cities DB")});
    // Nothing is left beside it.
    EXPECT_EQ(QDir(DB::folder()).entryList({QStringLiteral("cities.db*")}, QDir::Files),
              (QStringList{QStringLiteral("cities.db"), QStringLiteral("cities.db.shipped")}));
}

TEST_F(Gazetteer, ResetWithoutTheAssetFailsAndKeepsTheFile)
{
    makeCities(target(), "('Old', 'X', 'UTC', 1.0, 1.0)");
    EXPECT_THROW(Cities::reset(target(), assets.filePath(QStringLiteral("missing.db"))), std::exception);
    EXPECT_EQ(names(target()), QStringList{QStringLiteral("Old")});
}

TEST_F(Gazetteer, InitInstallsAMissingOrNamelessGazetteerAndKeepsANamedOne)
{
    // SetUp removed the target, so this is the missing-file case.
    Cities::init(asset);
    EXPECT_EQ(names(target()), QStringList{QStringLiteral("Győr")});
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Init cities DB"), QStringLiteral("Copy cities DB")}));

    QFile::remove(target());
    // The name differs from the asset's, so finding it after init proves that the file was not
    // replaced.
    makeCities(target(), "('Pécs', 'Hungary', 'Europe/Budapest', 46.07, 18.23)");
    lines.clear();
    Cities::init(asset);
    EXPECT_EQ(names(target()), QStringList{QStringLiteral("Pécs")});
    EXPECT_TRUE(lines.contains(QStringLiteral("Cities DB exists")));

    // Rows without a name count as none.
    QFile::remove(target());
    // The table exists and has two rows, so a plain row count would wrongly keep this file.
    makeCities(target(), "(NULL, 'X', 'UTC', 1.0, 1.0), (NULL, 'Y', 'UTC', 2.0, 2.0)");
    Cities::init(asset);
    EXPECT_EQ(names(target()), QStringList{QStringLiteral("Győr")});
}

TEST_F(Gazetteer, InitKeepsAFileThatIsNoGazetteerAsideAndInstallsTheShippedOne)
{
    {
        // A sound SQLite file, but without a cities table. The block closes the connection before
        // init has to deal with the file.
        SQLite::Database db(target().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE other (x)");
    }
    Cities::init(asset);
    EXPECT_EQ(names(target()), QStringList{QStringLiteral("Győr")});
    const QStringList aside = QDir(DB::folder()).entryList({QStringLiteral("cities.db.damaged-*")}, QDir::Files);
    // Stops here on a wrong count, since aside[0] is read next.
    ASSERT_EQ(aside.size(), 1);
    SQLite::Database kept(QDir(DB::folder()).filePath(aside[0]).toStdString(), SQLite::OPEN_READONLY);
    EXPECT_TRUE(kept.tableExists("other"));
    // TearDown doesn't remove this file, and one left in the folder would raise the count above in
    // a later run.
    QFile::remove(QDir(DB::folder()).filePath(aside[0]));
}

TEST(DatabaseStartUp, LogsAndCreatesTheChartAndFilterDatabases)
{
    QStringList lines;
    std::optional<test::LogCapture> capture(std::in_place, lines);
    Databases::init();
    capture.reset();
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

namespace {

// A small gazetteer in the database folder: Budapest, and a village 30 miles north of the
// probe point used below.
class NearestCity : public ::testing::Test {
protected:
    void SetUp() override
    {
        DB::initPath();
        QFile::remove(DB::path(DB::citiesFile));
        SQLite::Database db(DB::path(DB::citiesFile).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, "
                "time_zone_name TEXT, latitude REAL, longitude REAL)");
        db.exec("INSERT INTO cities (name, country, time_zone_name, latitude, longitude) VALUES "
                "('Budapest', 'Hungary', 'Europe/Budapest', 47.4983333, 19.0402777),"
                "('Vác', 'Hungary', NULL, 47.7758, 19.1361),"
                "('Far', 'Nowhere', 'Europe/Budapest', 10.4341534, 20.0)");
    }
    void TearDown() override { QFile::remove(DB::path(DB::citiesFile)); }
};

} // namespace

TEST_F(NearestCity, FindsTheClosestCityWithItsOwnCoordinates)
{
    const auto place = Cities::nearest(47.4983333, 19.0402777);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->city, QStringLiteral("Budapest"));
    EXPECT_EQ(place->country, QStringLiteral("Hungary"));
    // GeoPosition takes longitude first, while Cities::nearest takes latitude first.
    EXPECT_EQ(place->position, GeoPosition(19.0402777, 47.4983333, 0.0));
    EXPECT_EQ(place->timezone, QStringLiteral("Europe/Budapest"));
    EXPECT_EQ(place->timezoneOffset, 0);

    // Closer to Vác; its missing zone name comes from its coordinates.
    const auto vac = Cities::nearest(47.75, 19.13);
    // Both cities are in range of this point, Vác at about 2 miles and Budapest at about 17, so
    // distance decides.
    ASSERT_TRUE(vac);
    EXPECT_EQ(vac->city, QStringLiteral("Vác"));
    EXPECT_EQ(vac->timezone, GeoPosition(19.1361, 47.7758).toTimeZoneName());
}

TEST_F(NearestCity, RowsWithoutANameAreSkipped)
{
    {
        SQLite::Database db(DB::path(DB::citiesFile).toStdString(), SQLite::OPEN_READWRITE);
        // Nearer to the point asked for than Budapest is.
        db.exec("INSERT INTO cities (name, country, time_zone_name, latitude, longitude) VALUES "
                "('', 'Hungary', 'Europe/Budapest', 47.49, 19.03),"
                "('  ', 'Hungary', 'Europe/Budapest', 47.49, 19.03),"
                "(NULL, 'Hungary', 'Europe/Budapest', 47.49, 19.03),"
                "('', 'Nowhere', NULL, 10.0, 20.0)");
    }
    // Three nameless rows (empty, blanks, NULL) lie exactly here, at distance 0, while Budapest is
    // under a mile off. It must win although it is farther.
    const auto place = Cities::nearest(47.49, 19.03);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->city, QStringLiteral("Budapest"));
    EXPECT_FALSE(Cities::nearest(10.0, 20.0)) << "only a nameless row is near";
}

TEST_F(NearestCity, NothingWithinTwentyFiveMiles)
{
    // "Far" lies 30 miles (0.4341534 degrees of latitude) north of this point.
    EXPECT_FALSE(Cities::nearest(10.0, 20.0));
    // Now 0.3341534 degrees from "Far", about 23 miles, which is just inside the limit.
    EXPECT_TRUE(Cities::nearest(10.1, 20.0));
}

TEST_F(NearestCity, WrongColumnTypesAndMissingTableAreErrors)
{
    {
        SQLite::Database db(DB::path(DB::citiesFile).toStdString(), SQLite::OPEN_READWRITE);
        // SQLite keeps a blob as a blob even in a TEXT column, so the name now has the wrong type.
        // The lookup below asks for this row's own coordinates.
        db.exec("UPDATE cities SET name = X'4275' WHERE name = 'Budapest'");
    }
    EXPECT_THROW(Cities::nearest(47.4983333, 19.0402777), Error);
    QFile::remove(DB::path(DB::citiesFile));
    // With the file gone the lookup must throw; an empty result would read as no city being near.
    EXPECT_THROW(Cities::nearest(47.4983333, 19.0402777), std::exception);
}
