#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "calc/return_search.h"
#include "calc/returns.h"
#include "core/app.h"
#include "core/chart/house_cusp_info.h"
#include "core/time/date_time_extension.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace orvelle;

namespace {

// One second, in days: the tolerance of every return below.
constexpr double kOneSecond = 1.0 / 86400;

class Returns : public testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }
};

double longitude(double jd, int body)
{
    return eph::calc(jd, body).lon;
}

double jdOf(int year, int month, int day, double hour = 0)
{
    return julianDay(year, month, day, hour, CalendarType::Gregorian);
}

// The return search as the walk describes it, one step at a time with no leaps and no shortcut: the
// moment every return is meant to be.
double walkedReturn(int body, int direction, double natal, double start)
{
    const double target = NumExtension::normalize(longitude(natal, body));
    const auto diff = [&](double t) { return NumExtension::angularDiff(NumExtension::normalize(longitude(t, body)), target); };
    const auto sign = [](double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); };
    const double step = (body == eph::Sun ? 0.1 / 0.098564733 : 0.5) * direction;
    double c = start, g = start, f = diff(start);
    for (int k = 1;; ++k) {
        g = start + k * step;
        const double d = diff(g);
        if (sign(f) != sign(d) && std::abs(f) < 10 && std::abs(d) < 10)
            break;
        f = d;
        c = g;
    }
    while (std::abs(g - c) > kOneSecond) {
        const double t = (c + g) / 2;
        (sign(diff(t)) != sign(f) ? g : c) = t;
    }
    return (c + g) / 2;
}

} // namespace

// The Sun's and the Moon's returns are found by a faster method, yet land on the walk's own moment
// (the midpoint of its last second), not on the exact crossing up to half a second away.
TEST_F(Returns, SunAndMoonReturnsAreTheWalksMoment)
{
    struct Case {
        Planet planet;
        int body, direction;
        double natal, start;
    } const cases[] = {
        {Planet::SUN, eph::Sun, 1, jdOf(1961, 8, 4, 23.4), jdOf(2020, 1, 1)},
        {Planet::SUN, eph::Sun, -1, jdOf(1961, 8, 4, 23.4), jdOf(2020, 1, 1)},
        {Planet::SUN, eph::Sun, 1, jdOf(1800, 3, 21, 6), jdOf(1850, 3, 19, 6)},
        {Planet::MOON, eph::Moon, 1, jdOf(1984, 7, 3, 15.25), jdOf(2001, 5, 5, 1)},
        {Planet::MOON, eph::Moon, -1, jdOf(2075, 2, 28, 18), jdOf(2090, 6, 6)},
        {Planet::SUN, eph::Sun, 1, jdOf(1984, 7, 3, 15.25), jdOf(1984, 7, 3, 15.25)}, // at the start itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planet.name().toStdString() + (c.direction > 0 ? " forwards" : " backwards"));
        EXPECT_NEAR(Calc::calcRevolutionJulDay(c.planet, c.direction, c.natal, c.start),
                    walkedReturn(c.body, c.direction, c.natal, c.start), 1e-9);
    }
}

// A place where a house boundary passes the natal Sun between the exact crossing and the walk's moment:
// the return chart is cast for the walk's moment, and so is the house.
TEST_F(Returns, TheSolarReturnsHouseIsTheOneAtTheWalksMoment)
{
    constexpr double latitude = 47.5;
    const auto houseAt = [&](double natalSun, double jd, double geoLongitude) {
        return NumExtension::toHouse(natalSun, Calc::houses(jd, latitude, geoLongitude).houses);
    };
    // A birth whose return's exact crossing and walked moment lie a quarter of a second apart or more.
    double natal = 0, date = 0, walked = 0, exact = 0;
    for (int i = 0; i < 200 && std::abs(walked - exact) < 0.25 * kOneSecond; ++i) {
        natal = jdOf(1950 + i % 40, 1 + i % 12, 5 + i % 20, 0.37 * i);
        date = natal + 365.25 * 30 + 60;
        const double start =
            solarReturnSearchStart(DoubleExtension::toDateTime(natal), DoubleExtension::toDateTime(date));
        walked = walkedReturn(eph::Sun, 1, natal, start);
        exact = eph::sunCrossing(NumExtension::normalize(longitude(natal, eph::Sun)), start);
    }
    ASSERT_GE(std::abs(walked - exact), 0.25 * kOneSecond);
    const double natalSun = NumExtension::normalize(longitude(natal, eph::Sun));

    // Between the two moments, find a geographic longitude at which a house boundary meets the natal Sun.
    const double middle = (walked + exact) / 2;
    double west = -180, east = -179;
    while (east <= 180 && houseAt(natalSun, middle, west) == houseAt(natalSun, middle, east)) {
        west = east;
        east += 1;
    }
    ASSERT_LE(east, 180);
    const int westHouse = houseAt(natalSun, middle, west);
    while (east - west > 1e-10) {
        const double m = (west + east) / 2;
        (houseAt(natalSun, middle, m) == westHouse ? west : east) = m;
    }
    const double place = (west + east) / 2;
    ASSERT_NE(houseAt(natalSun, walked, place), houseAt(natalSun, exact, place)) << "the case tells them apart";

    const RevolutionResult r = Calc::solarRevolution(natal, date, latitude, place);
    EXPECT_NEAR(r.julianDay, walked, 1e-9);
    EXPECT_EQ(r.house, houseAt(natalSun, walked, place));
}

TEST_F(Returns, StartAtTheNatalLongitudeIsItsOwnReturn)
{
    const double natal = jdOf(1984, 7, 3, 15.25);
    for (const Planet planet : {Planet::SUN, Planet::MOON, Planet::MERCURY, Planet::PLUTO, Planet::MOON_ASC_NODE}) {
        SCOPED_TRACE(planet.name().toStdString());
        for (const int direction : {1, -1})
            EXPECT_NEAR(Calc::calcRevolutionJulDay(planet, direction, natal, natal), natal, kOneSecond);
    }
}

TEST_F(Returns, DescendingNodeAndBadInputAreErrors)
{
    const double natal = jdOf(1984, 7, 3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const GeoPosition budapest(19.04, 47.5);
    EXPECT_THROW(Calc::calcRevolutionJulDay(Planet::MOON_DESC_NODE, 1, natal, natal + 10), Error);
    EXPECT_THROW(calcRevolutions(Planet::MOON_DESC_NODE, budapest, 3, 1, natal, natal + 10), Error);
    EXPECT_THROW(Calc::calcRevolutionJulDay(Planet::PLUTO, 1, nan, natal), Error);
    EXPECT_THROW(Calc::calcRevolutionJulDay(Planet::MOON, -1, natal, nan), Error);
    EXPECT_THROW(Calc::calcRevolutionJulDay(Planet::SUN, 0, natal, natal + 10), Error);
    EXPECT_THROW(calcRevolutions(Planet::SUN, GeoPosition(19.04, nan), 3, 1, natal, natal + 10), Error);
    EXPECT_THROW(Calc::solarRevolution(natal, nan, 47.5, 19.04), Error);
    EXPECT_THROW(Calc::solarRevolution(natal, natal + 400, 47.5, nan), Error);
    EXPECT_THROW(Calc::planetReturn(nan, natal), Error);
    EXPECT_THROW(Calc::planetReturn(90, std::numeric_limits<double>::infinity()), Error);
}

TEST_F(Returns, SolarReturnsBeforeTheEraShowTheirHistoricalYear)
{
    App::setCurrentLanguageCode(QStringLiteral("en"));
    Texts::init();
    const auto julian = [](int year, int month, int day) {
        return DateTimeExtension::toJulianDay(ChartDateTime(year, month, day, 12, 0, 0, 0, CalendarType::Julian));
    };
    const double natal = julian(-44, 3, 15);
    struct Case {
        ChartDateTime date;
        const char* shown; // the return's year and month
    };
    const Case cases[] = {
        {ChartDateTime(-40, 6, 1, 0, 0, 0, 0, CalendarType::Julian), "B.C. 40. 03"},
        {ChartDateTime(1, 1, 10, 0, 0, 0, 0, CalendarType::Julian), "B.C. 1. 03"}, // the year before AD 1
        {ChartDateTime(1, 6, 1, 0, 0, 0, 0, CalendarType::Julian), "1. 03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const double date = DateTimeExtension::toJulianDay(c.date);
        const RevolutionResult r = Calc::solarRevolution(natal, date, 41.9, 12.5);
        EXPECT_EQ(DateTimeExtension::YYMM(DoubleExtension::toDateTime(r.julianDay, CalendarType::Julian)),
                  QString::fromUtf8(c.shown));
        EXPECT_NEAR(NumExtension::normalize(longitude(r.julianDay, eph::Sun) - longitude(natal, eph::Sun) + 180), 180,
                    1e-4);
    }
}

// Mercury turning back over its natal place passes it three times within weeks, the middle time
// backwards; the list comes in ascending time whichever way it was searched.
TEST_F(Returns, MercuryRetrogradeLoopGivesThreeReturns)
{
    const double natal = jdOf(2024, 4, 10, 12); // Mercury retrograde in Aries
    const GeoPosition place(19.04, 47.5);
    const QList<RevolutionResult> forward =
        calcRevolutions(Planet::MERCURY, place, 3, 1, natal, jdOf(2024, 3, 1));
    ASSERT_EQ(forward.size(), 3);
    EXPECT_LT(forward[2].julianDay - forward[0].julianDay, 60);
    EXPECT_FALSE(forward[0].retrograde);
    EXPECT_TRUE(forward[1].retrograde);
    EXPECT_FALSE(forward[2].retrograde);
    EXPECT_NEAR(forward[1].julianDay, natal, kOneSecond);
    for (const RevolutionResult& r : forward) {
        EXPECT_GE(r.house, 1);
        EXPECT_LE(r.house, 12);
        EXPECT_FALSE(r.location.has_value());
    }

    const QList<RevolutionResult> backward =
        calcRevolutions(Planet::MERCURY, place, 3, -1, natal, forward[2].julianDay + 0.25);
    ASSERT_EQ(backward.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(backward[i].julianDay, forward[i].julianDay, kOneSecond);
}

// The search of our own (backwards) and the library's crossing search (forwards) meet on the same moments.
TEST_F(Returns, BothDirectionsAgreeWithTheLibraryToASecond)
{
    const GeoPosition place(-0.13, 51.5);
    struct Case {
        Planet planet;
        int body;
        double natal, start;
    } const cases[] = {
        {Planet::SUN, eph::Sun, jdOf(1961, 8, 4, 23.4), jdOf(2020, 1, 1)},
        {Planet::MOON, eph::Moon, jdOf(1961, 8, 4, 23.4), jdOf(2020, 1, 1)},
        {Planet::SUN, eph::Sun, jdOf(1800, 3, 21, 6), jdOf(1850, 11, 1)},
        {Planet::MOON, eph::Moon, jdOf(2075, 2, 28, 18), jdOf(2090, 6, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planet.name().toStdString());
        const double target = NumExtension::normalize(longitude(c.natal, c.body));
        const QList<RevolutionResult> forward = calcRevolutions(c.planet, place, 4, 1, c.natal, c.start);
        ASSERT_EQ(forward.size(), 4);
        double t = c.start;
        for (const RevolutionResult& r : forward) {
            const double library = c.body == eph::Sun ? eph::sunCrossing(target, t) : eph::moonCrossing(target, t);
            EXPECT_NEAR(r.julianDay, library, kOneSecond);
            t = library + 1;
        }
        const QList<RevolutionResult> backward =
            calcRevolutions(c.planet, place, 4, -1, c.natal, forward.last().julianDay + 0.5);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(backward[i].julianDay, forward[i].julianDay, kOneSecond);
    }
}

// With the true node the tabled step of about 189 days would pass over this crossing and find the next
// one some 18.6 years on; the search must stop at the first one.
TEST_F(Returns, TrueNodeReturnIsTheFirstCrossing)
{
    App::settings().moonNodeType = MoonNodeType::TRUE;
    const double natal = 2452425.64317;
    const double start = 2459062.42685;
    const double found = Calc::calcRevolutionJulDay(Planet::MOON_ASC_NODE, 1, natal, start);
    EXPECT_GT(found, start);
    EXPECT_LT(found - start, 200);
    const double natalNode = longitude(natal, eph::TrueNode);
    EXPECT_LT(NumExtension::degDiff(longitude(found, eph::TrueNode), natalNode), 1e-5);
    // No earlier crossing between the start and the one found.
    double previous = NumExtension::angularDiff(longitude(start, eph::TrueNode), natalNode);
    for (double t = start + 0.25; t < found - 0.25; t += 0.25) {
        const double d = NumExtension::angularDiff(longitude(t, eph::TrueNode), natalNode);
        EXPECT_FALSE((d > 0) != (previous > 0) && std::abs(d) < 10) << "crossing near " << t;
        previous = d;
    }
}

// Solar returns of charts kept in a file, computed with the library's crossing search by a separate tool.
TEST_F(Returns, SolarReturnsMatchTheReferenceFile)
{
    QFile file(test::sourceDir() + QStringLiteral("/tests/calc/fixtures/solar_returns.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    int charts = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(f.size(), 5) << line.toStdString();
        SCOPED_TRACE(line.toStdString());
        const RevolutionResult r =
            Calc::solarRevolution(f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble());
        EXPECT_NEAR(r.julianDay, f[4].toDouble(), kOneSecond);
        EXPECT_GE(r.house, 1);
        EXPECT_LE(r.house, 12);
        EXPECT_FALSE(r.retrograde);
        EXPECT_FALSE(r.nearCusp);
        ++charts;
    }
    EXPECT_GE(charts, 10);
}

TEST_F(Returns, QuartersAreTheCardinalIngressesPlusASecond)
{
    // 2024: 20 March 03:06, 20 June 20:51, 22 September 12:44, 21 December 09:21 UT.
    const double published[] = {jdOf(2024, 3, 20, 3.1), jdOf(2024, 6, 20, 20.85), jdOf(2024, 9, 22, 12.733),
                                jdOf(2024, 12, 21, 9.35)};
    const QList<double> q = Calc::quarters(2024);
    ASSERT_EQ(q.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(q[i], published[i], 2.0 / 1440);
        const double crossing = eph::sunCrossing(90.0 * i, q[i] - 1);
        EXPECT_NEAR(q[i] - crossing, kOneSecond, 0.05 * kOneSecond);
        if (i > 0) {
            EXPECT_GT(q[i], q[i - 1]);
        }
    }
    // Across 0 Aries from the far side of the circle, and a longitude given outside 0..360.
    const double start = jdOf(2023, 4, 1);
    EXPECT_NEAR(Calc::planetReturn(360.0, start), q[0], 1e-6);
    EXPECT_NEAR(Calc::planetReturn(-270.0, start), Calc::planetReturn(90.0, start), 1e-9);
}
