#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "calc/personars.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvelle;

namespace {

class Personars : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }
};

constexpr double kLatitude = 47.5, kLongitude = 19.04;

double sunAt(double jd)
{
    return eph::calc(jd, eph::Sun).lon;
}

} // namespace

TEST_F(Personars, PassagesOfTheFirstYear)
{
    const double natal = julianDay(1984, 3, 14, 8.5, CalendarType::Gregorian);
    const CuspCollection natalCusps = Calc::houses(natal, kLatitude, kLongitude);
    // The Sun, and two points the Sun reaches 0.3 and 0.9 days after birth.
    QList<PlanetInfoPtr> planets = Calc::planetPositions(natal, natalCusps.houses);
    const auto point = [](Planet p, double longitude) { return std::make_shared<PlanetInfo>(p, 1, longitude, 0.0); };
    QList<PlanetInfoPtr> points{planets[0], point(Planet::MOON, sunAt(natal + 0.3)), point(Planet::MERCURY, sunAt(natal + 0.9))};

    const auto result = calcPersonars(points, natalCusps.ASC->longitude, natalCusps.MC->longitude, natal, kLatitude,
                                      kLongitude);
    ASSERT_EQ(result.size(), 5);
    for (const char* glyph : {"n", "o", "A", "B", "C"})
        EXPECT_TRUE(result.contains(QString::fromLatin1(glyph))) << glyph;

    // The natal Sun: the solar return, never the birth moment.
    EXPECT_NEAR(result.value(QStringLiteral("A")).julianDay - natal, 365.24, 0.02);
    // Reached 0.3 days after birth: the passage of the following year replaces it.
    EXPECT_NEAR(result.value(QStringLiteral("B")).julianDay - natal, 365.54, 0.02);
    // Reached 0.9 days after birth: the next passage falls after the last day tested.
    EXPECT_NEAR(result.value(QStringLiteral("C")).julianDay - natal, 0.9, 0.001);

    // The house among the cusps of the moment at the birth place, with the cusp orb; nearCusp when the
    // plain placement differs.
    for (const auto& [glyph, passage] : result) {
        SCOPED_TRACE(glyph.toStdString());
        EXPECT_GT(passage.julianDay, natal);
        EXPECT_LE(passage.julianDay, natal + 366);
        const double lon = glyph == u"n"   ? natalCusps.ASC->longitude
                           : glyph == u"o" ? natalCusps.MC->longitude
                                           : points[glyph == u"A" ? 0 : glyph == u"B" ? 1 : 2]->longitude;
        EXPECT_NEAR(NumExtension::degDiff(sunAt(passage.julianDay), lon), 0.0, 0.001);
        const CuspCollection cusps = Calc::houses(passage.julianDay, kLatitude, kLongitude);
        EXPECT_EQ(passage.house, NumExtension::toHouse(lon, cusps.houses));
        EXPECT_EQ(passage.nearCusp, passage.house != NumExtension::toHouse(lon, cusps.houses, true));
    }
}

TEST_F(Personars, NonFiniteInputIsAnError)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(calcPersonars({}, 10, 100, nan, kLatitude, kLongitude), Error);
    EXPECT_THROW(calcPersonars({}, nan, 100, 2451545.0, kLatitude, kLongitude), Error);
}
