/*
 * Checks coordinates and places: building a position from degrees, minutes and seconds, writing a
 * place to JSON and reading it back, and the text shown to the user. Reading is lenient about
 * missing keys, which take defaults, but strict about types, which must match exactly. A missing
 * time zone is worked out from the position. The position's text depends on the current language,
 * so that test sets it for each case.
 */
#include "core/app.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/places/geo_location.h"
#include "core/num_extension.h"
#include "core/text/texts.h"

#include <gtest/gtest.h>

using namespace orvelle;

TEST(GeoPosition, FromDegreesMinutesSeconds)
{
    // Longitude comes first, then latitude, three numbers each. The sign of the degrees covers the
    // whole value: -(19 + 2/60 + 25/3600) = -19.0402777.
    const GeoPosition p = GeoPosition::angle(-19, 2, 25, 47, 29, 54);
    EXPECT_NEAR(p.longitude, -19.0402777, 1e-6);
    EXPECT_NEAR(p.latitude, 47.4983333, 1e-6);
    EXPECT_EQ(p.altitude, 0.0);
    // A coordinate between -1 and 0 carries its sign on the minutes or the seconds.
    EXPECT_DOUBLE_EQ(GeoPosition::angle(0, -30, 0, 0, 0, -36).longitude, -0.5);
    // The minus on the minutes also covers the positive seconds: -(7/60 + 48/3600) = -0.13.
    EXPECT_DOUBLE_EQ(GeoPosition::angle(0, -7, 48, 0, 0, -36).longitude, -0.13);
    EXPECT_DOUBLE_EQ(GeoPosition::angle(0, -7, 48, 0, 0, -36).latitude, -0.01);
}

TEST(GeoLocation, MapFormKeepsKeyOrderAndRealsAndRoundTrips)
{
    const GeoLocation place(QStringLiteral("Győr"), GeoPosition(17.0, 47.6833, 0), QStringLiteral("Hungary"),
                            QStringLiteral("Europe/Budapest"), 3600);
    // 17.0 has to keep its decimal point: written as 17 it would be an integer, which fromMap()
    // refuses for a coordinate.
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
    // The default position 0, 0 is used for the zone as well, so even a place read from an empty
    // object has one.
    EXPECT_EQ(empty.timezone, GeoPosition(0, 0).toTimeZoneName());
    EXPECT_FALSE(empty.timezone.isEmpty());

    // Defaults also apply inside the position, where only the longitude is missing, and an empty
    // zone is treated like an absent one.
    const GeoLocation partial = GeoLocation::fromMap(
        parseJson(QStringLiteral("{\"city\":\"X\",\"position\":{\"latitude\":-33.9},\"timezone\":\"\"}")));
    EXPECT_EQ(partial.position, GeoPosition(0.0, -33.9, 0.0));
    EXPECT_EQ(partial.timezone, GeoPosition(0.0, -33.9).toTimeZoneName());
}

TEST(GeoLocation, ValuesOfTheWrongTypeAreErrors)
{
    // Types are not converted in either direction: a coordinate must be real, an offset must be an
    // integer. 99999999999 is too large for a 32-bit integer and has to be refused, not wrapped.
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
    // All these texts are well-formed JSON, so the error comes from fromMap() and not from the
    // parser.
    for (const char* text : bad)
        EXPECT_THROW(GeoLocation::fromMap(parseJson(QString::fromUtf8(text))), Error) << text;
}

TEST(GeoLocation, TextIsCityAndCountryWithoutASeparatorForAMissingOne)
{
    struct Case {
        const char* city;
        const char* country;
        const char* expected;
    };
    // A country of blanks only counts as missing, so no comma is left hanging after the city.
    for (const Case c : {Case{"Pécs", "Hungary", "Pécs, Hungary"}, Case{"Roma", "", "Roma"}, Case{"", "Italia", "Italia"},
                         Case{"", "", ""}, Case{"Roma", "  ", "Roma"}}) {
        SCOPED_TRACE(std::string(c.city) + "|" + c.country);
        const GeoLocation place(QString::fromUtf8(c.city), GeoPosition(12.48, 41.9), QString::fromUtf8(c.country),
                                QStringLiteral("UTC"));
        EXPECT_EQ(place.toString(), QString::fromUtf8(c.expected));
    }
}

TEST(GeoPosition, TextShowsLatitudeFirstWithTheLanguagesHemisphereLetters)
{
    struct Case {
        const char* language;
        GeoPosition position;
        QString expected;
    };
    // The expected angles come from the same function the text uses, so the cases test order,
    // letters and sign only. The last check of this test pins the angle format itself.
    const QString half = DoubleExtension::toAngleString(0.5);
    const QString budapestLat = DoubleExtension::toAngleString(47.4983333);
    const QString budapestLng = DoubleExtension::toAngleString(19.0402777);
    // The sign moves into the letter: -0.5 becomes W or NY with a plain 30'. A latitude of exactly
    // 0 counts as north.
    const Case cases[] = {
        {"en", GeoPosition(-0.5, 0.0), QStringLiteral("N ") + DoubleExtension::toAngleString(0.0) + QStringLiteral(" - W ") + half},
        {"hu", GeoPosition(-0.5, 0.0), QStringLiteral("É ") + DoubleExtension::toAngleString(0.0) + QStringLiteral(" - NY ") + half},
        {"en", GeoPosition(19.0402777, -47.4983333), QStringLiteral("S ") + budapestLat + QStringLiteral(" - E ") + budapestLng},
        {"hu", GeoPosition(19.0402777, -47.4983333), QStringLiteral("D ") + budapestLat + QStringLiteral(" - K ") + budapestLng},
    };
    for (const Case& c : cases) {
        App::setCurrentLanguageCode(QString::fromUtf8(c.language));
        // toString() takes its letters from the loaded texts, so they must be loaded again after
        // each change of language.
        Texts::init();
        EXPECT_EQ(c.position.toString(), c.expected) << c.language;
    }
    EXPECT_EQ(half, QStringLiteral("30'"));
}
