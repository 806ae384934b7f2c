#include "calc/glahn_directions.h"
#include "core/app.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace orvelle;

namespace {

class GlahnDirections : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }
};

QList<HouseCuspInfoPtr> cuspsOf(const std::array<double, 12>& longitudes)
{
    QList<HouseCuspInfoPtr> cusps;
    for (int i = 0; i < 12; ++i)
        cusps.append(std::make_shared<HouseCuspInfo>(i + 1, longitudes[i]));
    return cusps;
}

// Equal houses of 30 degrees from an ascendant at 15.
const std::array<double, 12> kEqual = {15, 45, 75, 105, 135, 165, 195, 225, 255, 285, 315, 345};
// House 12 of 100 degrees (ascendant 100, cusp 12 at 0), house 11 of 20, house 10 of 40; the others
// share the rest.
const std::array<double, 12> kUneven = {100, 130, 160, 190, 220, 250, 280, 287, 294, 300, 340, 0};

PlanetInfoPtr planetAt(Planet p, double longitude)
{
    return std::make_shared<PlanetInfo>(p, 1, longitude, 1.0);
}

qint64 monthCount(const QString& date)
{
    // "1984-07", "-44-03"
    const qsizetype dash = date.lastIndexOf(u'-');
    return date.left(dash).toLongLong() * 12 + date.mid(dash + 1).toInt();
}

} // namespace

TEST_F(GlahnDirections, ClockRunsBackwardsFromTheAscendantInQuartersOf25Months)
{
    const QList<GlahnCusp> clock = glahnClock(ChartDateTime(1984, 11, 3, 10, 0), cuspsOf(kEqual));
    ASSERT_EQ(clock.size(), 49);
    EXPECT_EQ(clock[0].house, 12);
    EXPECT_DOUBLE_EQ(clock[0].longitude, 15 + 360); // the ascendant, below cusp 12 by number
    EXPECT_EQ(clock[0].label, QStringLiteral("1984-11"));
    EXPECT_EQ(clock[1].label, QStringLiteral("1986-12"));
    EXPECT_DOUBLE_EQ(clock[1].longitude, 375 - 7.5);
    EXPECT_EQ(clock[4].house, 11);
    EXPECT_DOUBLE_EQ(clock[4].longitude, 345);
    EXPECT_DOUBLE_EQ(clock[4].months, 100);
    EXPECT_EQ(clock[44].house, 1);
    EXPECT_EQ(clock[48].house, 0);
    EXPECT_DOUBLE_EQ(clock[48].months, 1200);
    EXPECT_EQ(clock[48].label, QStringLiteral("2084-11"));
    EXPECT_DOUBLE_EQ(clock[48].longitude, clock[47].longitude - 7.5);

    // Across the era the months run from 1 BC into AD 1, with no year 0 between.
    const QList<GlahnCusp> early = glahnClock(ChartDateTime(-2, 11, 3, 10, 0), cuspsOf(kEqual));
    EXPECT_EQ(early[0].label, QStringLiteral("-2-11"));
    EXPECT_EQ(early[1].label, QStringLiteral("1-12"));
}

TEST_F(GlahnDirections, ReadingALongitude)
{
    const QList<GlahnCusp> uneven = glahnClock(ChartDateTime(1984, 5, 1), cuspsOf(kUneven));
    struct Case {
        double longitude, months;
        int house, quarter;
    } const cases[] = {
        {100, 0, 12, 1},      // on the ascendant: the start of the clock, never its end
        {75, 25, 12, 1},      // on a clock point: the segment that ends there
        {0, 100, 12, 1},      // on cusp 12: still house 12
        {350, 100 + 50, 11, 1}, // house 11 of 20 degrees: 0.2 degrees a month
        {320, 200 + 50, 10, 1}, // house 10 of 40 degrees: 0.4 degrees a month
        {130, 1100, 2, 4},      // cusp 2 ends house 2 before it starts house 1
        {115, 1150, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longitude);
        const auto pos = glahnPosition(uneven, c.longitude);
        ASSERT_TRUE(pos);
        EXPECT_NEAR(pos->months, c.months, 1e-9);
        EXPECT_EQ(pos->house, c.house);
        EXPECT_EQ(pos->quarter, c.quarter);
    }
}

TEST_F(GlahnDirections, DirectionsOfTenPlanets)
{
    QList<PlanetInfoPtr> planets;
    for (int i = 0; i < 10; ++i)
        planets.append(planetAt(Planet(Planet::Value(i)), 7.3 + i * 33.1));
    planets.append(planetAt(Planet::MOON_ASC_NODE, 200));
    planets.append(planetAt(Planet::MOON_DESC_NODE, 20));
    const QList<GlahnDirection> list = calcGlahnDirections(ChartDateTime(950, 3, 1), cuspsOf(kEqual), planets);
    ASSERT_EQ(list.size(), 160);
    for (const GlahnDirection& d : list)
        EXPECT_NE(d.glyph, QStringLiteral("K"));
    // Years below 1000 sort by the month count, not as text ("1000-01" < "950-12" as text).
    for (qsizetype i = 1; i < list.size(); ++i)
        EXPECT_LE(monthCount(list[i - 1].date), monthCount(list[i].date)) << list[i].toString().toStdString();
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const auto& d) { return d.date.startsWith("10"); }));
}

TEST_F(GlahnDirections, DirectionDateAgeAndText)
{
    // The Sun on the ascendant; the Moon 24.5 degrees behind it, in a house 12 of 100 degrees passed at
    // one degree a month.
    const QList<HouseCuspInfoPtr> cusps = cuspsOf(kUneven);
    const QList<GlahnDirection> list =
        calcGlahnDirections(ChartDateTime(1984, 5, 20), cusps, {planetAt(Planet::SUN, 100), planetAt(Planet::MOON, 75.5)});
    auto find = [&](const QString& glyph, Aspect aspect, double position) {
        for (const GlahnDirection& d : list)
            if (d.glyph == glyph && d.aspect == aspect && std::abs(d.position - position) < 1e-9)
                return d;
        ADD_FAILURE() << "no direction " << glyph.toStdString() << " " << aspect << " at " << position;
        return GlahnDirection{};
    };
    const GlahnDirection sun = find(QStringLiteral("A"), Aspect::CONJUNCTION, 100);
    EXPECT_EQ(sun.date, QStringLiteral("1984-05"));
    EXPECT_DOUBLE_EQ(sun.age, 0);
    EXPECT_EQ(sun.house, 12);
    EXPECT_EQ(sun.quarter, 1);
    EXPECT_EQ(sun.zodiac, Zodiac::CANCER);
    EXPECT_EQ(sun.toString(),
              QStringLiteral("GlahnDirection(glyph: A, aspect: M, date: 1984-05, age: 0.00, house: 12, zodiac: d)"));

    // 24.5 months: taken up to 25, June 1986.
    const GlahnDirection moon = find(QStringLiteral("B"), Aspect::CONJUNCTION, 75.5);
    EXPECT_EQ(moon.date, QStringLiteral("1986-06"));
    EXPECT_NEAR(moon.age, 24.5 / 12, 1e-12);
    // A point behind the 0/360 boundary is folded: the Moon's sextile point behind it.
    EXPECT_EQ(find(QStringLiteral("B"), Aspect::SEXTILE, 15.5).zodiac, Zodiac::ARIES);
}

// Cusp 12 on the ascendant makes house 12 a house of no size: a planet on the ascendant is reached at
// birth instead of at a month count that is not a number.
TEST_F(GlahnDirections, HouseOfNoSizeIsPassedAtOnce)
{
    std::array<double, 12> cusps = kEqual;
    cusps[11] = cusps[0];
    const QList<GlahnCusp> clock = glahnClock(ChartDateTime(2000, 1, 1), cuspsOf(cusps));
    const auto pos = glahnPosition(clock, cusps[0]);
    ASSERT_TRUE(pos);
    EXPECT_DOUBLE_EQ(pos->months, 0);
    EXPECT_EQ(pos->house, 12);
    const QList<GlahnDirection> list =
        calcGlahnDirections(ChartDateTime(2000, 1, 1), cuspsOf(cusps), {planetAt(Planet::SUN, cusps[0])});
    ASSERT_EQ(list.size(), 16);
    for (const GlahnDirection& d : list)
        EXPECT_TRUE(std::isfinite(d.age)) << d.toString().toStdString();
    EXPECT_EQ(list.first().date, QStringLiteral("2000-01"));
}
