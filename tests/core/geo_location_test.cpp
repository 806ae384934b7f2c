#include "core/app.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/places/geo_location.h"
#include "core/num_extension.h"
#include "core/text/texts.h"

#include <QDir>
#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace orvelle;

TEST(GeoPosition, FromDegreesMinutesSeconds)
{
    const GeoPosition p = GeoPosition::angle(-19, 2, 25, 47, 29, 54);
    EXPECT_NEAR(p.longitude, -19.0402777, 1e-6);
    EXPECT_NEAR(p.latitude, 47.4983333, 1e-6);
    EXPECT_EQ(p.altitude, 0.0);
    // A coordinate between -1 and 0 carries its sign on the minutes or the seconds.
    EXPECT_DOUBLE_EQ(GeoPosition::angle(0, -30, 0, 0, 0, -36).longitude, -0.5);
    EXPECT_DOUBLE_EQ(GeoPosition::angle(0, -7, 48, 0, 0, -36).longitude, -0.13);
    EXPECT_DOUBLE_EQ(GeoPosition::angle(0, -7, 48, 0, 0, -36).latitude, -0.01);
}

TEST(GeoLocation, MapFormKeepsKeyOrderAndRealsAndRoundTrips)
{
    const GeoLocation place(QStringLiteral("Győr"), GeoPosition(17.0, 47.6833, 0), QStringLiteral("Hungary"),
                            QStringLiteral("Europe/Budapest"), 3600);
    EXPECT_EQ(jsonText(place.toMap()),
              QStringLiteral("{\"city\":\"Győr\",\"country\":\"Hungary\",\"position\":{\"longitude\":17.0,"
                             "\"latitude\":47.6833,\"altitude\":0.0},\"timezone\":\"Europe/Budapest\","
                             "\"timezoneOffset\":3600}"));
    EXPECT_EQ(GeoLocation::fromMap(parseJson(jsonText(place.toMap()))), place);
    EXPECT_EQ(GeoLocation::fromMap(place.toMap()).copyWith(), place);
}

TEST(GeoLocation, MissingKeysTakeDefaultsAndTheZoneComesFromTheCoordinate)
{
    const GeoLocation empty = GeoLocation::fromMap(Json::object());
    EXPECT_EQ(empty.city, QString());
    EXPECT_EQ(empty.country, QString());
    EXPECT_EQ(empty.position, GeoPosition(0, 0, 0));
    EXPECT_EQ(empty.timezoneOffset, 0);
    EXPECT_EQ(empty.timezone, GeoPosition(0, 0).toTimeZoneName());
    EXPECT_FALSE(empty.timezone.isEmpty());

    const GeoLocation partial = GeoLocation::fromMap(
        parseJson(QStringLiteral("{\"city\":\"X\",\"position\":{\"latitude\":-33.9},\"timezone\":\"\"}")));
    EXPECT_EQ(partial.position, GeoPosition(0.0, -33.9, 0.0));
    EXPECT_EQ(partial.timezone, GeoPosition(0.0, -33.9).toTimeZoneName());
}

TEST(GeoLocation, ValuesOfTheWrongTypeAreErrors)
{
    const char* bad[] = {
        R"({"position":{"longitude":19,"latitude":47.5}})", // an integer where a real is required
        R"({"position":{"longitude":"19.0"}})",
        R"({"position":[19.0,47.5]})",
        R"({"city":12})",
        R"({"country":false})",
        R"({"timezone":1.0})",
        R"({"timezoneOffset":3600.0})",
        R"({"timezoneOffset":99999999999})",
        R"([1,2])",
    };
    for (const char* text : bad)
        EXPECT_THROW(GeoLocation::fromMap(parseJson(QString::fromUtf8(text))), Error) << text;
}

TEST(GeoLocation, TextIsCityAndCountry)
{
    EXPECT_EQ(GeoLocation(QStringLiteral("Pécs"), GeoPosition(18.23, 46.07), QStringLiteral("Hungary"), QStringLiteral("UTC")).toString(),
              QStringLiteral("Pécs, Hungary"));
    EXPECT_EQ(GeoLocation(QStringLiteral("Pécs"), GeoPosition(18.23, 46.07), QString(), QStringLiteral("UTC")).toString(),
              QStringLiteral("Pécs"));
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
    const auto place = GeoLocation::nearest(47.4983333, 19.0402777);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->city, QStringLiteral("Budapest"));
    EXPECT_EQ(place->country, QStringLiteral("Hungary"));
    EXPECT_EQ(place->position, GeoPosition(19.0402777, 47.4983333, 0.0));
    EXPECT_EQ(place->timezone, QStringLiteral("Europe/Budapest"));
    EXPECT_EQ(place->timezoneOffset, 0);

    // Closer to Vác; its missing zone name comes from its coordinates.
    const auto vac = GeoLocation::nearest(47.75, 19.13);
    ASSERT_TRUE(vac);
    EXPECT_EQ(vac->city, QStringLiteral("Vác"));
    EXPECT_EQ(vac->timezone, GeoPosition(19.1361, 47.7758).toTimeZoneName());
}

TEST_F(NearestCity, NothingWithinTwentyFiveMiles)
{
    // "Far" lies 30 miles (0.4341534 degrees of latitude) north of this point.
    EXPECT_FALSE(GeoLocation::nearest(10.0, 20.0));
    EXPECT_TRUE(GeoLocation::nearest(10.1, 20.0));
}

TEST_F(NearestCity, WrongColumnTypesAndMissingTableAreErrors)
{
    {
        SQLite::Database db(DB::path(DB::citiesFile).toStdString(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE cities SET name = X'4275' WHERE name = 'Budapest'");
    }
    EXPECT_THROW(GeoLocation::nearest(47.4983333, 19.0402777), Error);
    QFile::remove(DB::path(DB::citiesFile));
    EXPECT_THROW(GeoLocation::nearest(47.4983333, 19.0402777), std::exception);
}

TEST(GeoPosition, TextShowsLatitudeFirstWithTheLanguagesHemisphereLetters)
{
    struct Case {
        const char* language;
        GeoPosition position;
        QString expected;
    };
    const QString half = DoubleExtension::toAngleString(0.5);
    const QString budapestLat = DoubleExtension::toAngleString(47.4983333);
    const QString budapestLng = DoubleExtension::toAngleString(19.0402777);
    const Case cases[] = {
        {"en", GeoPosition(-0.5, 0.0), QStringLiteral("N ") + DoubleExtension::toAngleString(0.0) + QStringLiteral(" - W ") + half},
        {"hu", GeoPosition(-0.5, 0.0), QStringLiteral("É ") + DoubleExtension::toAngleString(0.0) + QStringLiteral(" - NY ") + half},
        {"en", GeoPosition(19.0402777, -47.4983333), QStringLiteral("S ") + budapestLat + QStringLiteral(" - E ") + budapestLng},
        {"hu", GeoPosition(19.0402777, -47.4983333), QStringLiteral("D ") + budapestLat + QStringLiteral(" - K ") + budapestLng},
    };
    for (const Case& c : cases) {
        App::setCurrentLanguageCode(QString::fromUtf8(c.language));
        Texts::init();
        EXPECT_EQ(c.position.toString(), c.expected) << c.language;
    }
    EXPECT_EQ(half, QStringLiteral("30'"));
}
