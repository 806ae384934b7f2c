/*
 * Checks the shipped data files: the city database against the program's own time-zone lookup and
 * the system's zone database, and the way an asset's path is found. The database tests each open
 * the file read-only and walk its rows. The last test redirects the asset folder for the whole
 * process and must clear it again, since the others read the real files through assetPath().
 */
#include "core/assets.h"
#include "core/time/time_zone_lookup.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value. If the file is missing, the constructor then throws and ends the test.
SQLite::Database openGazetteer()
{
    const QString path = assetPath(QStringLiteral("db/cities.db"));
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    return SQLite::Database(path.toStdString(), SQLite::OPEN_READONLY);
}

} // namespace

TEST(GazetteerAsset, AccentedSettlementsAreFoundByTheirOwnNames)
{
    SQLite::Database db = openGazetteer();
    for (const char* name : {"Győr", "Kecskemét", "Székesfehérvár", "Budapest"}) {
        SCOPED_TRACE(name);
        // SQLite compares text byte by byte here, so a name stored without its accents would not
        // match.
        SQLite::Statement q(db, "SELECT country, time_zone_name, latitude, longitude FROM cities WHERE name = ?");
        q.bind(1, name);
        ASSERT_TRUE(q.executeStep());
        EXPECT_EQ(q.getColumn(0).getString(), "Hungary");
        EXPECT_EQ(q.getColumn(1).getString(), "Europe/Budapest");
        // Allows latitudes from 46 to 48; the next line allows longitudes from 17 to 20, which
        // together enclose all four cities.
        EXPECT_NEAR(q.getColumn(2).getDouble(), 47.0, 1.0);
        EXPECT_NEAR(q.getColumn(3).getDouble(), 18.5, 1.5);
    }
}

// Every row carries real coordinates and the zone our own lookup gives there, so a rebuilt
// boundary asset without a rebuilt gazetteer shows up here.
TEST(GazetteerAsset, EveryRowHasRealCoordinatesAndTheLookupsZone)
{
    SQLite::Database db = openGazetteer();
    // typeof() is asked in SQL because getDouble() would quietly convert an integer or a text to a
    // number.
    SQLite::Statement q(db, "SELECT id, name, country, time_zone_name, latitude, longitude, "
                            "typeof(latitude), typeof(longitude) FROM cities");
    int rows = 0, wrong = 0;
    while (q.executeStep()) {
        ++rows;
        const std::string name = q.getColumn(1).getString();
        const double latitude = q.getColumn(4).getDouble(), longitude = q.getColumn(5).getDouble();
        // The order matters: the zone lookup comes last, so it runs only for coordinates already
        // known to be in range.
        const bool sound = !name.empty() && !q.getColumn(2).getString().empty()
            && q.getColumn(6).getString() == "real" && q.getColumn(7).getString() == "real"
            && latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180
            && QString::fromStdString(q.getColumn(3).getString()) == TimeZoneLookup::zoneAt(latitude, longitude);
        // Every bad row is counted, but only the first ten are printed, so a stale database does
        // not flood the log.
        if (!sound && ++wrong <= 10)
            ADD_FAILURE() << "row " << q.getColumn(0).getInt64() << " " << name;
    }
    // An empty or cut-off table would pass the loop without a single failure; this lower bound
    // catches it.
    EXPECT_GT(rows, 100000);
    EXPECT_EQ(wrong, 0);
}

// A zone name the system's time-zone database cannot read would fail every chart of the place.
TEST(GazetteerAsset, EveryZoneNameIsKnownToTheTimeZoneDatabase)
{
    SQLite::Database db = openGazetteer();
    SQLite::Statement q(db, "SELECT DISTINCT time_zone_name FROM cities");
    int zones = 0;
    while (q.executeStep()) {
        ++zones;
        const QByteArray name = QByteArray::fromStdString(q.getColumn(0).getString());
        EXPECT_TRUE(QTimeZone(name).isValid()) << name.toStdString();
    }
    EXPECT_GT(zones, 300);
    // Nautical zones are worked out from the longitude alone and are not taken from the table, so
    // they need a check of their own.
    for (double longitude : {-180.0, -97.0, 0.0, 7.5, 179.0})
        EXPECT_TRUE(QTimeZone(TimeZoneLookup::nauticalZone(longitude).toUtf8()).isValid()) << longitude;
}

TEST(Assets, AreFoundInTheFolderTheCallerNames)
{
    QTemporaryDir folder;
    // Only the subfolder is made. The file itself does not exist, and assetPath() still has to
    // answer with its place there.
    QDir().mkpath(folder.filePath(QStringLiteral("tz")));
    setAssetFolder(folder.path());
    EXPECT_EQ(assetPath(QStringLiteral("tz/zones.bin")), folder.filePath(QStringLiteral("tz/zones.bin")));
    // An empty folder removes the override. Without this line later tests would look for assets in
    // a deleted temporary folder.
    setAssetFolder({});
    EXPECT_TRUE(QFileInfo::exists(assetPath(QStringLiteral("tz/zones.bin"))));
    EXPECT_NE(assetPath(QStringLiteral("tz/zones.bin")), folder.filePath(QStringLiteral("tz/zones.bin")));
}
