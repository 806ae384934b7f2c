#include "calc/calc.h"
#include "calc/directions.h"
#include "calc/ephemeris.h"
#include "core/app.h"
#include "core/time/date_time_extension.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace orvelle;

namespace {

class Directions_ : public testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }
};

PlanetInfoPtr planet(Planet p, double longitude)
{
    return std::make_shared<PlanetInfo>(p, 1, NumExtension::normalize(longitude));
}

const GeoPosition kBudapest(19.0402, 47.4979);
const double kNatal = 2444417.1875; // 1980-06-26 16:30 UT

double readingJd(int year, int month, int day)
{
    return DateTimeExtension::toJulianDay(ChartDateTime(year, month, day));
}

bool holds(const QList<PrimaryDirectionListItem>& list, Planet p, Aspect a)
{
    return list.contains(PrimaryDirectionListItem{p, a});
}

} // namespace

TEST_F(Directions_, NaibodAndTertiaryRates)
{
    EXPECT_DOUBLE_EQ(Directions::primaryArc(365.24219879), 0.985647335364406);
    EXPECT_DOUBLE_EQ(Directions::primaryArc(-365.24219879), -0.985647335364406);

    // A year after birth a planet at 0.5 Aries stands at 355.42715277777778: a natal planet there within
    // the orb of 0.75 is met, one just beyond it is not.
    const double natal = 2451545.0;
    const double yearLater = natal + 365.24219879;
    const double directed = 355.42715277777778;
    struct Case {
        double other;
        bool met;
        Aspect aspect;
    } const cases[] = {
        {directed + 0.74, true, Aspect::CONJUNCTION}, {directed - 0.74, true, Aspect::CONJUNCTION},
        {directed + 0.76, false, Aspect::NONE},       {directed - 0.76, false, Aspect::NONE},
        {directed - 180.7, true, Aspect::OPPOSITION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        const QList<TertiaryDirectionResult> r =
            Directions::tertiary({planet(Planet::SUN, 0.5), planet(Planet::MARS, c.other)}, natal, yearLater);
        ASSERT_EQ(r.size(), c.met ? 1 : 0);
        if (c.met) {
            EXPECT_EQ(r[0].aspect->aspectType, c.aspect);
            EXPECT_EQ(r[0].aspect->object1->glyph, QStringLiteral("A")); // the directed planet first
        }
    }
}

TEST_F(Directions_, TertiaryPairsSwitchesAndSigns)
{
    const double natal = 2451545.0;
    // At birth a natal conjunction is listed from both sides; the node beside them is switched off by
    // default and a planet is never paired with itself.
    const QList<PlanetInfoPtr> planets{planet(Planet::SUN, 10.0), planet(Planet::MOON, 10.5),
                                       planet(Planet::MOON_ASC_NODE, 10.2)};
    const QList<TertiaryDirectionResult> atBirth = Directions::tertiary(planets, natal, natal);
    ASSERT_EQ(atBirth.size(), 2);
    EXPECT_EQ(atBirth[0].aspect->object1, planets[0]);
    EXPECT_EQ(atBirth[0].aspect->object2, planets[1]);
    EXPECT_EQ(atBirth[1].aspect->object1, planets[1]);
    EXPECT_EQ(atBirth[1].aspect->object2, planets[0]);
    EXPECT_EQ(atBirth[0].houses, (QList<int>{1, 4, 5})); // Aries for both; Leo, Cancer for their rule

    // A letter missing from the switches counts as off.
    App::settings().tertiaryDirectionsSettings.planets = OrderedMap<QString, bool>{{QStringLiteral("A"), true}};
    EXPECT_TRUE(Directions::tertiary(planets, natal, natal).isEmpty());

    // Sun in Leo directed back onto Mars in Aries: Aries, Leo, and Scorpio for Mars's rule.
    App::setSettings(Settings());
    const double days = 120.0 / Directions::kTertiaryRate * Directions::kTropicalYear;
    const QList<TertiaryDirectionResult> r =
        Directions::tertiary({planet(Planet::SUN, 125.0), planet(Planet::MARS, 5.0)}, natal, natal + days);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].aspect->aspectType, Aspect::CONJUNCTION);
    EXPECT_EQ(r[0].houses, (QList<int>{1, 5, 8}));
}

TEST_F(Directions_, PrimaryAtBirthDirectAndConverseCoincide)
{
    const PrimaryDirectionResult none = Directions::primary(kBudapest, {}, kNatal, kNatal);
    const QList<PlanetInfoPtr> planets{planet(Planet::SUN, none.directMC + 90.1),
                                       planet(Planet::MOON, none.directAsc - 0.2)};
    const PrimaryDirectionResult r = Directions::primary(kBudapest, planets, kNatal, kNatal);
    EXPECT_EQ(r.days, 0);
    EXPECT_DOUBLE_EQ(r.directMC, r.converseMC);
    EXPECT_DOUBLE_EQ(r.directAsc, r.converseAsc);
    EXPECT_TRUE(holds(r.directions.directMC, Planet::SUN, Aspect::SQUARE));
    EXPECT_TRUE(holds(r.directions.directASC, Planet::MOON, Aspect::CONJUNCTION));
    EXPECT_EQ(r.directions.directMC, r.directions.converseMC);
    EXPECT_EQ(r.directions.directASC, r.directions.converseASC);
    EXPECT_TRUE(r.isNotEmpty());
}

TEST_F(Directions_, PrimaryPreTestPassesAndSwitches)
{
    const double target = kNatal + 20 * 365.25;
    const PrimaryDirectionResult angles = Directions::primary(kBudapest, {}, kNatal, target);
    EXPECT_NEAR(angles.days, 20 * 365.25, 1e-9);
    const double mc = angles.directMC;
    const QList<PlanetInfoPtr> planets{
        planet(Planet::SUN, mc + 60.2),   // sextile, first pass
        planet(Planet::MOON, mc + 45.1),  // semi-square, second pass only
        planet(Planet::VENUS, mc + 75.1), // passes the second pre-test, no aspect at 75 degrees
        planet(Planet::MARS, mc + 90.25), // square, first pass
    };
    const PrimaryDirectionResult r = Directions::primary(kBudapest, planets, kNatal, target);
    const QList<PrimaryDirectionListItem>& list = r.directions.directMC;
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toString(), QStringLiteral("PA")); // first-pass items in planet order, then the second
    EXPECT_EQ(list[1].toString(), QStringLiteral("RE"));
    EXPECT_EQ(list[2].toString(), QStringLiteral("OB"));
    EXPECT_EQ(list[0].start, target);
    EXPECT_EQ(list[0].end, target);

    // A planet switched off is never listed; a letter with no entry counts as on.
    OrderedMap<QString, bool> switches{{QStringLiteral("A"), false}, {QStringLiteral("B"), true}};
    App::settings().primaryDirectionsSettings.planets = switches;
    const QList<PrimaryDirectionListItem> switched =
        Directions::primary(kBudapest, planets, kNatal, target).directions.directMC;
    ASSERT_EQ(switched.size(), 2);
    EXPECT_EQ(switched[0].planet, Planet::MARS);
    EXPECT_EQ(switched[1].planet, Planet::MOON);
}

// Within-sign degrees are compared without a wrap: 29.9 and 0.1 of the next sign are 29.8 apart.
TEST_F(Directions_, PrimaryPreTestHasNoWrapAtTheSignBoundary)
{
    double target = kNatal;
    double mc = 0;
    for (int k = 0; k < 4000; ++k) {
        target = kNatal + 10.0 * k;
        mc = Directions::primary(kBudapest, {}, kNatal, target).directMC;
        if (NumExtension::mod(mc, 30.0) > 0.05 && NumExtension::mod(mc, 30.0) < 0.15)
            break;
    }
    ASSERT_LT(NumExtension::mod(mc, 30.0), 0.15);
    const QList<PlanetInfoPtr> planets{planet(Planet::SUN, mc - 0.2), planet(Planet::MOON, mc + 0.2)};
    const PrimaryDirectionResult r = Directions::primary(kBudapest, planets, kNatal, target);
    EXPECT_FALSE(holds(r.directions.directMC, Planet::SUN, Aspect::CONJUNCTION));
    EXPECT_TRUE(holds(r.directions.directMC, Planet::MOON, Aspect::CONJUNCTION));
}

TEST_F(Directions_, AnyOverlapComparesListByList)
{
    PrimaryDirectionResult a, b;
    a.directions.directMC.append({Planet::SUN, Aspect::SQUARE, 1, 1});
    b.directions.directASC.append({Planet::SUN, Aspect::SQUARE, 5, 9});
    EXPECT_FALSE(Directions::_anyOverlap(a, b));
    b.directions.directMC.append({Planet::SUN, Aspect::SQUARE, 5, 9}); // equal whatever the days
    EXPECT_TRUE(Directions::_anyOverlap(a, b));
}

// Spans are runs of days under their middle date: one that is already running on 1 January is widened
// back to its first day; one whose middle falls after the last year is left out.
TEST_F(Directions_, YearSpansWidenAndStayInTheRange)
{
    const double j1 = readingJd(2000, 1, 1);
    const double j2 = readingJd(2001, 1, 1);
    const PrimaryDirectionResult atJ1 = Directions::primary(kBudapest, {}, kNatal, j1);
    const PrimaryDirectionResult atJ2 = Directions::primary(kBudapest, {}, kNatal, j2);
    // Exact some 55 days after 1 January 2000, and some 20 days after 1 January 2001.
    const QList<PlanetInfoPtr> planets{planet(Planet::MOON, atJ1.directMC + 120.15),
                                       planet(Planet::JUPITER, atJ2.directMC + 90.055)};

    const PrimaryYearMap year = Directions::allPrimaryForYear(2000, kBudapest, kBudapest, planets, 'P', kNatal);
    bool moonSeen = false;
    for (const PrimaryYearEntry& e : year) {
        EXPECT_EQ(e.date.year(), 2000);
        const QList<PrimaryDirectionListItem>& lists = e.direction.directions.directMC;
        for (const PrimaryDirectionListItem& item : lists) {
            EXPECT_LE(item.start, e.direction.julianDay);
            EXPECT_GE(item.end, e.direction.julianDay);
            EXPECT_NE(item.planet, Planet::JUPITER);
            if (item.planet != Planet::MOON)
                continue;
            moonSeen = true;
            EXPECT_EQ(item.aspect, Aspect::TRINE);
            EXPECT_LT(item.start, j1); // widened before the year
            // The span is the exact run of days with the direction.
            auto hasMoon = [&](double t) {
                return holds(Directions::primary(kBudapest, planets, kNatal, t).directions.directMC, Planet::MOON,
                             Aspect::TRINE);
            };
            EXPECT_TRUE(hasMoon(item.start));
            EXPECT_TRUE(hasMoon(item.end));
            EXPECT_FALSE(hasMoon(item.start - 1));
            EXPECT_FALSE(hasMoon(item.end + 1));
            const double mid = (item.start + item.end) / 2;
            EXPECT_EQ(e.direction.julianDay, mid);
            const RevolutionResult solar = Calc::solarRevolution(kNatal, mid, kBudapest.latitude, kBudapest.longitude);
            EXPECT_EQ(e.solar.julianDay, solar.julianDay);
            EXPECT_EQ(e.solar.house, solar.house);
            EXPECT_EQ(e.startSolar.julianDay,
                      Calc::solarRevolution(kNatal, item.start, kBudapest.latitude, kBudapest.longitude).julianDay);
        }
    }
    EXPECT_TRUE(moonSeen);

    // Over two years the Jupiter span is kept, under a middle date in 2001.
    const PrimaryYearMap two =
        Directions::allPrimaryForYear(2000, kBudapest, kBudapest, planets, 'P', kNatal, 2001);
    bool jupiterSeen = false;
    for (const PrimaryYearEntry& e : two)
        for (const PrimaryDirectionListItem& item : e.direction.directions.directMC)
            if (item.planet == Planet::JUPITER) {
                jupiterSeen = true;
                EXPECT_EQ(e.date.year(), 2001);
                EXPECT_LT(item.start, j2);
            }
    EXPECT_TRUE(jupiterSeen);
}

TEST_F(Directions_, AYearBeforeTheEraKeepsTheDirectionsOfThatYear)
{
    // Born in 60 BC; a direction exact some 55 days into 44 BC (the calendar's year -43).
    const double natal = julianDay(-59, 6, 1, 12.0, CalendarType::Gregorian);
    const double j1 = julianDay(-43, 1, 1, 0.0, CalendarType::Gregorian);
    const QList<PlanetInfoPtr> planets{
        planet(Planet::MOON, Directions::primary(kBudapest, {}, natal, j1).directMC + 120.15)};
    const PrimaryYearMap year = Directions::allPrimaryForYear(-44, kBudapest, kBudapest, planets, 'P', natal);
    bool moonSeen = false;
    for (const PrimaryYearEntry& e : year) {
        EXPECT_EQ(e.date.year(), -44);
        moonSeen = moonSeen || holds(e.direction.directions.directMC, Planet::MOON, Aspect::TRINE);
    }
    EXPECT_TRUE(moonSeen);
}

TEST_F(Directions_, TheTrueObliquityStaysWithinTheBoundTheYearScanTakes)
{
    // The scan skips the nutation only on days whose directions no obliquity within the bound can change.
    double worst = 0;
    for (double t = Directions::_obliquityBoundFirstDay; t <= Directions::_obliquityBoundLastDay; t += 37.13)
        worst = std::max(worst, std::abs(eph::eclipticNutation(t).trueObliquity - Directions::_meanObliquity(t)));
    EXPECT_LE(worst, Directions::_obliquityBound);
    EXPECT_GT(worst, 9.0 / 3600); // the nutation's peaks were met
}

// Every span of a year scan starts and ends on a day the direction is met, with the days just outside it
// (within the range) without it: at the edge of the polar circles, in the south, on the equator, with
// several systems, and with a wide orb and odd aspect orbs.
TEST_F(Directions_, EverySpanStartsAndEndsWhereTheDaysDirectionsDo)
{
    Settings wide;
    OrderedMap<QString, bool> all;
    for (const char* code : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"})
        all.insert(QString::fromLatin1(code), true);
    wide.primaryDirectionsSettings = PrimaryDirectionsSettings(all, 1.1);
    for (auto& [code, row] : wide.orbises.planets) {
        row.insert(Aspect::SEMISQUARE, 0.0);
        row.insert(Aspect::SEXTILE, 14.5);
        row.insert(Aspect::QUINCUNX, 0.35);
    }
    struct Case {
        GeoPosition place;
        char system;
        double natal;
        int firstYear;
        bool wideOrbs;
    } const cases[] = {
        {GeoPosition(19.04, 66.0), 'P', kNatal, 2021, false},
        {GeoPosition(-70.9, -55.3), 'C', 2421123.8, 1960, false},
        {GeoPosition(-78.5, 0.2), 'K', 2440000.3, 1999, true},
        {GeoPosition(25.7, 65.9), 'R', 2451000.9, 2030, true},
        {kBudapest, 'P', kNatal, 2021, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place.latitude);
        App::setSettings(c.wideOrbs ? wide : Settings());
        const QList<PlanetInfoPtr> planets = Calc::radix(c.place, 80, c.natal, false, false).planets;
        const double j1 = julianDay(c.firstYear, 1, 1, 0.0, CalendarType::Gregorian);
        const double j2 = julianDay(c.firstYear + 3, 1, 1, 0.0, CalendarType::Gregorian);
        const auto holdsAt = [&](double t, int list, const PrimaryDirectionListItem& item) {
            const PrimaryDirectionList& lists =
                Directions::primary(c.place, planets, c.natal, t, c.system).directions;
            const QList<PrimaryDirectionListItem>* byList[] = {&lists.directMC, &lists.directASC, &lists.converseMC,
                                                              &lists.converseASC};
            return byList[list]->contains(item);
        };
        int spans = 0;
        for (const PrimaryYearEntry& e :
             Directions::allPrimaryForYear(c.firstYear, c.place, c.place, planets, c.system, c.natal, c.firstYear + 2)) {
            const PrimaryDirectionList& lists = e.direction.directions;
            const QList<PrimaryDirectionListItem>* byList[] = {&lists.directMC, &lists.directASC, &lists.converseMC,
                                                              &lists.converseASC};
            for (int list = 0; list < 4; ++list)
                for (const PrimaryDirectionListItem& item : *byList[list]) {
                    SCOPED_TRACE(item.toString().toStdString());
                    ++spans;
                    EXPECT_TRUE(holdsAt(item.start, list, item));
                    EXPECT_TRUE(holdsAt(item.end, list, item));
                    if (item.start - 1 >= j1) {
                        EXPECT_FALSE(holdsAt(item.start - 1, list, item));
                    }
                    if (item.end + 1 <= j2) {
                        EXPECT_FALSE(holdsAt(item.end + 1, list, item));
                    }
                }
        }
        EXPECT_GT(spans, 3);
    }
}

TEST_F(Directions_, NonFiniteInputIsAnError)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(Directions::primary(kBudapest, {}, nan, kNatal), Error);
    EXPECT_THROW(Directions::primary(kBudapest, {}, kNatal, nan), Error);
    EXPECT_THROW(Directions::primary(GeoPosition(nan, 47), {}, kNatal, kNatal + 1), Error);
    EXPECT_THROW(Directions::tertiary({}, kNatal, nan), Error);
    EXPECT_THROW(Directions::allPrimaryForYear(2000, kBudapest, GeoPosition(19, nan), {}, 'P', kNatal), Error);
}
