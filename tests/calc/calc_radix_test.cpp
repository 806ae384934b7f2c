/*
 * Computes charts, cusps, planet positions and fixed stars through Calc and checks them against
 * direct ephemeris calls, hand-made geometry and stored swetest values. The fixture installs
 * default settings and collects log lines before each test, then restores the built-in star
 * selection after it. Some state belongs to a thread, such as which fallbacks have been reported
 * and which ephemeris file is open, so tests that depend on it compute on fresh threads. Such
 * threads install their own settings and close their ephemeris state before ending.
 */
#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "calc/house_systems.h"
#include "calc/swetest_fixture.h"
#include "calc/threads.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/chart/fixed_stars.h"
#include "core/settings/settings.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <thread>
#include <optional>

using namespace orvelle;
using orvelle::test::angleGap;
using orvelle::test::kArcsecHundredth;

namespace {

class CalcRadix : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        m_capture.emplace(log);
    }
    // Some tests replace the star selection, which SetUp does not reset. Without this line a later
    // test would find their two or zero stars where it expects 96.
    void TearDown() override
    {
        m_capture.reset();
        FixedStars::setCurrent(FixedStars::builtIn());
    }
    // Declared before the capture that writes into it, so it is destroyed after the capture.
    QStringList log;
    std::optional<test::LogCapture> m_capture;
};

constexpr double kJ2000 = 2451545.0;

// The moment near `guess` at which a body reaches a longitude (Newton steps on the ephemeris).
double whenAt(int body, double longitude, double guess)
{
    double jd = guess;
    for (int i = 0; i < 20; ++i) {
        const eph::Position p = eph::calc(jd, body);
        // The remainder lies between -180 and 180, so the step takes the short way round: a body
        // at 359.9 aimed at 0.1 is -0.2 off, not 359.8.
        const double diff = std::remainder(p.lon - longitude, 360.0);
        if (std::abs(diff) < 1e-10)
            break;
        // Degrees divided by degrees per day give days, and the sign also suits backward motion. A
        // node at 201 aimed at 200 with a speed of -0.05 gives 1 / -0.05 = -20, so the moment
        // moves 20 days later. The speed must not be near zero, which rules out guesses close to a
        // station.
        jd -= diff / p.lonSpeed;
    }
    // After twenty rounds the last estimate is returned without any sign of failure, so callers
    // check the longitude they reached.
    return jd;
}

// The houses computed on a thread of their own: the fallback to Porphyry is told once per thread
// and house system, so a fresh thread tells it again.
CuspCollection housesOnAFreshThread(double julianDay, double latitude, double longitude, int houseSystem)
{
    CuspCollection out;
    // An exception leaving this function would end the whole program, so call the helper only with
    // input that Calc::houses accepts.
    std::thread worker([&] {
        App::setSettings(Settings());
        out = Calc::houses(julianDay, latitude, longitude, houseSystem);
        // Comes after the last ephemeris call of this thread, since a later call would open the
        // library's state again.
        eph::closeThread();
    });
    // The result is written by the other thread and may be read only after the join.
    worker.join();
    return out;
}

// Copies the numbers out, because comparing the cusp lists themselves would compare pointers. The
// collection must hold at least twelve cusps.
std::array<double, 12> cuspLongitudes(const CuspCollection& c)
{
    std::array<double, 12> out{};
    for (int i = 0; i < 12; ++i)
        out[i] = c.houses[i]->longitude;
    return out;
}

} // namespace

TEST_F(CalcRadix, HouseSystemCodesChooseTheirSystem)
{
    struct Case {
        int code;
        char letter;
        bool logged;
    };
    // Code 79 asks for Porphyry and logs nothing, while 0, 88 and 89 are not known and reach the
    // same 'O' with one message each. The last column tells a chosen Porphyry from a fallback.
    const Case cases[] = {
        {80, 'P', false}, {79, 'O', false}, {75, 'K', false}, {58, 'X', false}, {59, 'Y', false},
        {105, 'i', false}, {87, 'W', false}, {0, 'O', true}, {88, 'O', true}, {89, 'O', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The count at the end of the round is for this case alone, so lines of earlier cases have
        // to go.
        log.clear();
        const CuspCollection h = housesOnAFreshThread(kJ2000, 47.5, 19.05, c.code);
        const eph::Houses ref = eph::houses(kJ2000, 47.5, 19.05, c.letter);
        ASSERT_EQ(h.houses.size(), 12);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(h.houses[i]->house, i + 1);
            // The library numbers its cusps from 1, so list index 0 is compared with cusps[1].
            EXPECT_DOUBLE_EQ(h.houses[i]->longitude, ref.cusps[i + 1]);
            EXPECT_EQ(h.houses[i]->planetCount, 0);
        }
        EXPECT_DOUBLE_EQ(h.ASC->longitude, ref.ascendant);
        EXPECT_EQ(h.ASC->glyph, QStringLiteral("n"));
        EXPECT_EQ(h.MC->glyph, QStringLiteral("o"));
        // The collection keeps the ARMC in hours and the library gives degrees, at 15 degrees to
        // the hour: 180 degrees become 12 hours.
        EXPECT_DOUBLE_EQ(*h.armc, ref.armc / 15.0);
        EXPECT_EQ(log.size(), c.logged ? 1 : 0) << log.join('\n').toStdString();
    }
    // The codes 88 and 89 are the character codes of "X" and "Y", which the table keeps at 58 and 59.
    EXPECT_NE(cuspLongitudes(Calc::houses(kJ2000, 47.5, 19.05, 58)), cuspLongitudes(Calc::houses(kJ2000, 47.5, 19.05, 88)));
}

TEST_F(CalcRadix, PolarPlacidusFallsBackToPorphyryAndSaysSo)
{
    // Latitude 70 lies beyond the polar circle, where some degrees of the ecliptic neither rise
    // nor set and Placidus cusps cannot be formed.
    const CuspCollection h = housesOnAFreshThread(kJ2000, 70.0, 25.0, 80);
    const eph::Houses porphyry = eph::houses(kJ2000, 70.0, 25.0, 'O');
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(h.houses[i]->longitude, porphyry.cusps[i + 1]);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QLatin1String("Placidus")) && log[0].contains(QLatin1String("Porphyry")))
        << log[0].toStdString();
}

// Seven computations fall back here, but only three messages may appear: one for Placidus, one for
// Koch and one for the unknown code. Neither another day nor another latitude brings a message
// back.
TEST_F(CalcRadix, TheFallbackIsToldOncePerThreadAndHouseSystem)
{
    std::thread worker([] {
        App::setSettings(Settings());
        for (int day = 0; day < 3; ++day)
            Calc::houses(kJ2000 + day, 70.0, 25.0, 80); // Placidus, polar
        Calc::houses(kJ2000, 75.0, 25.0, 75);           // Koch, polar
        Calc::houses(kJ2000, 72.0, 25.0, 80);
        Calc::houses(kJ2000, 47.5, 19.05, 0); // unknown
        Calc::houses(kJ2000, 47.5, 19.05, 0);
        eph::closeThread();
    });
    worker.join();
    ASSERT_EQ(log.size(), 3) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].contains(QLatin1String("Placidus")));
    EXPECT_TRUE(log[1].contains(QLatin1String("Koch")));
    EXPECT_TRUE(log[2].contains(QLatin1String("unknown")));

    log.clear();
    // The same system speaks up again here, which shows that the memory of told fallbacks goes
    // with the thread and not with the program. Only the log matters, so the cusps are dropped.
    housesOnAFreshThread(kJ2000, 70.0, 25.0, 80);
    EXPECT_EQ(log.size(), 1);
}

TEST_F(CalcRadix, SunBasedHouses)
{
    // The guess is the end of March 2000, when the Sun is already close to 10 degrees, so the
    // steps settle on that year's passage.
    const double jd = whenAt(eph::Sun, 10.0, 2451634.5);
    const double sunSpeed = eph::calc(jd, eph::Sun).lonSpeed;
    struct Case {
        int code;
        double cusp1, cusp10, asc, mc;
    };
    // With the Sun at 10, code 1 starts the first house at the Sun, code 2 at the start of its
    // sign, 0, and code 3 at 15 degrees before it, 355. Tenth cusps lie 270 degrees further on.
    // For code 3 the midheaven is not the tenth cusp: it stays at 280, 90 degrees behind the Sun,
    // while the cusp is at 265.
    const Case cases[] = {
        {1, 10, 280, 10, 280},
        {2, 0, 270, 0, 270},
        {3, 355, 265, 355, 280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const CuspCollection h = Calc::houses(jd, 47.5, 19.05, c.code);
        EXPECT_NEAR(h.houses[0]->longitude, c.cusp1, 1e-8);
        EXPECT_NEAR(h.houses[9]->longitude, c.cusp10, 1e-8);
        EXPECT_NEAR(h.ASC->longitude, c.asc, 1e-8);
        EXPECT_NEAR(h.MC->longitude, c.mc, 1e-8);
        // Both angles are derived from the Sun, so they move at its speed.
        EXPECT_DOUBLE_EQ(h.ASC->speed, sunSpeed);
        EXPECT_DOUBLE_EQ(h.MC->speed, sunSpeed);
        for (const auto& cusp : h.houses)
            EXPECT_TRUE(cusp->longitude >= 0 && cusp->longitude < 360);
        // The local sidereal time stands in for the ARMC these systems do not have.
        ASSERT_TRUE(h.armc.has_value());
        // The sidereal time is in hours, so the longitude is divided by 15: 19.05 degrees east add
        // 1.27 hours. The remainder by 24 keeps the sum within one day.
        EXPECT_NEAR(*h.armc, std::fmod(eph::siderealTime(jd) + 19.05 / 15.0, 24.0), 1e-12);
        EXPECT_FALSE(h.vertex || h.equatorialAsc || h.coAsc || h.polarAsc);
    }
    // The two switches turn off fixed stars and mundane correction, which this check does not
    // need. An angle missing from the cusps appears as 0 in the chart result, as the vertex shows
    // below.
    const CalculationResult r = Calc::radix(GeoPosition(19.05, 47.5), 3, jd, false, false);
    EXPECT_NEAR(r.ASC->longitude, 355, 1e-8);
    EXPECT_GT(r.armc, 0);
    EXPECT_EQ(r.vertex, 0);
}

TEST_F(CalcRadix, PlanetListAndTheDescendingNode)
{
    // A moment at which the mean node stands at 200.
    const double jd = whenAt(eph::MeanNode, 200.0, kJ2000);
    const auto cusps = Calc::houses(jd, 47.5, 19.05).houses;
    const auto planets = Calc::planetPositions(jd, cusps);
    ASSERT_EQ(planets.size(), 12);
    // The position in the list equals the planet's index, which lets other tests read the nodes at
    // 10 and 11 directly.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(planets[i]->planet.index(), i);
    const PlanetInfoPtr& node = planets[10];
    const PlanetInfoPtr& desc = planets[11];
    EXPECT_NEAR(node->longitude, 200, 1e-8);
    EXPECT_NEAR(desc->longitude, 20, 1e-8);
    EXPECT_EQ(desc->speed, node->speed);
    // The opposite point on the equator as well.
    EXPECT_NEAR(angleGap(desc->rightAscension, node->rightAscension + 180), 0, 1e-12);
    EXPECT_EQ(desc->declination, -node->declination);
    // Opposite houses are six apart, counted from 1 to 12: house 3 gives 8 % 12 + 1 = 9 and house
    // 10 gives 15 % 12 + 1 = 4. The house 0 of a call without cusps gives 5 + 1 = 6 by the same
    // formula.
    EXPECT_EQ(desc->house, (node->house + 5) % 12 + 1);

    // Without cusps every house is 0 and the descending node's is 6.
    const auto bare = Calc::planetPositions(jd, std::nullopt, QList<Planet>{Planet::SUN, Planet::MOON_ASC_NODE});
    // Two bodies were asked for and three come back, because the ascending node brings the
    // descending one with it.
    ASSERT_EQ(bare.size(), 3);
    EXPECT_EQ(bare[0]->planet, Planet::SUN);
    EXPECT_EQ(bare[0]->house, 0);
    EXPECT_EQ(bare[1]->house, 0);
    EXPECT_EQ(bare[2]->planet, Planet::MOON_DESC_NODE);
    EXPECT_EQ(bare[2]->house, 6);

    EXPECT_EQ(toSwephPlanet(Planet::MOON_ASC_NODE), 10);
    EXPECT_EQ(toSwephPlanet(Planet::PLUTO), 9);
    // Changes the settings in place. The next SetUp puts the defaults back, so later tests are not
    // affected.
    App::settings().moonNodeType = MoonNodeType::TRUE;
    EXPECT_EQ(toSwephPlanet(Planet::MOON_ASC_NODE), 11);
    // The node type changes the body number of the node only; other planets keep theirs.
    EXPECT_EQ(toSwephPlanet(Planet::PLUTO), 9);
    const auto withTrueNode = Calc::planetPositions(jd, cusps);
    ASSERT_EQ(withTrueNode.size(), 12);
    EXPECT_EQ(withTrueNode[10]->planet, Planet::MOON_ASC_NODE);
    EXPECT_DOUBLE_EQ(withTrueNode[10]->longitude, eph::calc(jd, eph::TrueNode).lon);
}

// The chart turns each body's ecliptic position into the equatorial one by the true obliquity instead of
// asking the library a second time: over ten centuries, both node types and both chart entries, every right
// ascension and declination stays within 1e-9 degree of the library's equatorial call, and the sidereal time,
// taken from the chart's nutation, is the library's own to the bit.
TEST_F(CalcRadix, EquatorialPositionsAreTheLibrarysOwn)
{
    double worst = 0;
    for (const MoonNodeType nodeType : {MoonNodeType::MEAN, MoonNodeType::TRUE}) {
        App::settings().moonNodeType = nodeType;
        for (int year = 1500; year <= 2500; year += 13) {
            // Month, day and hour are taken from the year, so the dates spread over the seasons
            // and times of day. The day is at most 28 and so exists in every month: 1500 gives 17
            // January at 12.41 hours.
            const double jd = julianDay(year, 1 + year % 12, 1 + year % 28, (year % 24) + 0.41, CalendarType::Gregorian);
            const CalculationResult chart = Calc::radix(GeoPosition(19.05, 47.5), 80, jd, false, false);
            const QList<PlanetInfoPtr> alone = Calc::planetPositions(jd);
            ASSERT_EQ(chart.planets.size(), 12);
            ASSERT_EQ(alone.size(), 12);
            for (int i = 0; i < 12; ++i) {
                const Planet planet = chart.planets[i]->planet;
                const bool descending = planet == Planet::MOON_DESC_NODE;
                // The library has no body for the descending node, so the ascending one is asked
                // for and turned to the opposite point: right ascension 200 becomes 380 and then
                // 20, and declination -8 becomes 8.
                const eph::Position equ =
                    eph::calc(jd, toSwephPlanet(descending ? Planet(Planet::MOON_ASC_NODE) : planet), eph::Frame::Equatorial);
                const double ra = descending ? std::fmod(equ.lon + 180.0, 360.0) : equ.lon;
                const double dec = descending ? -equ.lat : equ.lat;
                for (const PlanetInfoPtr& p : {chart.planets[i], alone[i]}) {
                    SCOPED_TRACE(QStringLiteral("year %1 planet %2").arg(year).arg(planet.index()).toStdString());
                    worst = std::max({worst, angleGap(p->rightAscension, ra), std::fabs(p->declination - dec)});
                    EXPECT_LT(angleGap(p->rightAscension, ra), 1e-9);
                    EXPECT_LT(std::fabs(p->declination - dec), 1e-9);
                    EXPECT_GE(p->rightAscension, 0.0);
                    EXPECT_LT(p->rightAscension, 360.0);
                }
            }
            // Compared exactly, unlike the positions above: the same nutation has to give the same
            // bits, and any tolerance would hide a second way of computing it.
            EXPECT_EQ(chart.siderialTime, eph::siderealTime(jd)) << "year " << year;
        }
    }
    // Leaves the largest deviation in the test report, so a slow approach to the limit can be seen
    // while the test still passes.
    RecordProperty("worst", QString::number(worst).toStdString());
}

TEST_F(CalcRadix, DescendingNodeHouseIsOpposite)
{
    // House 1 gives 7, 7 gives 1, 12 gives 6: cusps every 30 degrees from 0 and nodes placed by hand.
    const double jd = kJ2000;
    const double node = Calc::planetPositions(jd, std::nullopt, QList<Planet>{Planet::MOON_ASC_NODE})[0]->longitude;
    for (int h : {1, 7, 12}) {
        // Cusps arranged so that the node stands in the middle of house h.
        QList<HouseCuspInfoPtr> cusps;
        // Puts cusp h 15 degrees before the node and the next one 15 degrees after it. For a node
        // at 125 and h = 7 the first cusp is 125 - 180 - 15 = -70, which puts cusp 7 at 110 and
        // cusp 8 at 140.
        const double first = node - (h - 1) * 30.0 - 15.0;
        // The first cusp can be as low as -345. Adding 720 keeps the value positive, since fmod
        // would otherwise return a negative longitude.
        for (int n = 0; n < 12; ++n)
            cusps.append(std::make_shared<HouseCuspInfo>(n + 1, std::fmod(first + n * 30.0 + 720.0, 360.0)));
        const auto list = Calc::planetPositions(jd, cusps, QList<Planet>{Planet::MOON_ASC_NODE});
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list[0]->house, h);
        EXPECT_EQ(list[1]->house, (h + 5) % 12 + 1) << h;
    }
}

// The whole chart against the independent swetest run: planets, speeds, declinations, cusps, angles
// and the fixed stars (whose equatorial position is derived, not asked of the library).
TEST_F(CalcRadix, ChartsAgreeWithSwetest)
{
    const auto charts = test::loadReferenceCharts();
    // Without charts the loop would not run and the test would pass without comparing anything.
    ASSERT_FALSE(charts.empty());
    for (const auto& c : charts) {
        SCOPED_TRACE(QStringLiteral("jd %1 lat %2").arg(c.jd, 0, 'f', 6).arg(c.latitude).toStdString());
        for (const char letter : {'P', 'K', 'X', 'Y', 'W'}) {
            SCOPED_TRACE(std::string(1, letter));
            // Entries 0 to 11 are the cusps, followed by ascendant, midheaven, ARMC in degrees and
            // vertex at 12 to 15. The equatorial ascendant is at 16, the co-ascendant at 18 and
            // the polar ascendant at 19; entry 17 is not compared.
            const auto& ref = c.houses.at(letter);
            // The fourth argument is true only for Placidus, the one round that goes on to compare
            // the fixed stars.
            const CalculationResult r = Calc::radix(GeoPosition(c.longitude, c.latitude),
                                                    *HouseSystems::codeOf(letter), c.jd, letter == 'P', true);
            for (int i = 0; i < 12; ++i)
                EXPECT_LT(angleGap(r.houses[i]->longitude, ref[i]), kArcsecHundredth) << "cusp " << i + 1;
            EXPECT_LT(angleGap(r.ASC->longitude, ref[12]), kArcsecHundredth);
            EXPECT_LT(angleGap(r.MC->longitude, ref[13]), kArcsecHundredth);
            EXPECT_LT(angleGap(r.armc * 15.0, ref[14]), kArcsecHundredth);
            EXPECT_LT(angleGap(r.vertex, ref[15]), kArcsecHundredth);
            EXPECT_LT(angleGap(r.equatorialAsc, ref[16]), kArcsecHundredth);
            EXPECT_LT(angleGap(r.coAsc, ref[18]), kArcsecHundredth);
            EXPECT_LT(angleGap(r.polarAsc, ref[19]), kArcsecHundredth);

            double counted = 0;
            for (const auto& h : r.houses)
                counted += h->planetCount;
            // The chart lists twelve bodies but the houses count only ten, so the size of the
            // planet list is no substitute for this sum.
            EXPECT_EQ(counted, 10);

            // Bodies and stars do not depend on the house system, so comparing them once per chart
            // is enough.
            if (letter != 'P')
                continue;
            ASSERT_EQ(r.planets.size(), 12);
            // Stops at 10, the ascending node. The descending node is derived from it and is
            // checked in tests of its own.
            for (int body = 0; body <= 10; ++body) {
                const auto& p = c.planets.at(body);
                const PlanetInfoPtr& mine = r.planets[body];
                EXPECT_LT(angleGap(mine->longitude, p[0]), kArcsecHundredth) << body;
                EXPECT_NEAR(mine->speed, p[2], kArcsecHundredth) << body;
                EXPECT_LT(angleGap(mine->rightAscension, p[3]), kArcsecHundredth) << body;
                EXPECT_NEAR(mine->declination, p[4], kArcsecHundredth) << body;
            }
            EXPECT_LT(angleGap(r.siderialTime * 15.0, c.siderealDegrees), kArcsecHundredth);

            ASSERT_EQ(r.fixedStars.size(), 96);
            FixedStarObjectPtr star;
            for (const auto& s : r.fixedStars)
                if (s->name == c.star)
                    star = s;
            // The pointer stays null if no star bears the reference name, and the lines below
            // would then dereference it.
            ASSERT_TRUE(star) << c.star.toStdString();
            EXPECT_LT(angleGap(star->longitude, c.starValues[0]), kArcsecHundredth);
            EXPECT_NEAR(star->speed, c.starValues[1], kArcsecHundredth);
            EXPECT_LT(angleGap(star->rightAscension, c.starValues[2]), kArcsecHundredth);
            EXPECT_NEAR(star->declination, c.starValues[3], kArcsecHundredth);
            EXPECT_FALSE(star->nomenclature.isEmpty());
        }
    }
    EXPECT_FALSE(eph::fellBackToAnalytical());
}

TEST_F(CalcRadix, ResultFieldsAndSwitches)
{
    // Both switches are left out here, and the 96 stars and 16 mundane houses below show that they
    // are on by default.
    const CalculationResult r = Calc::radix(GeoPosition(19.05, 47.5), 80, kJ2000);
    const eph::EclipticNutation nut = eph::eclipticNutation(kJ2000);
    EXPECT_EQ(r.julianDay, kJ2000);
    EXPECT_EQ(r.epsTrue, nut.trueObliquity);
    EXPECT_EQ(r.obliquityEcliptic, nut.meanObliquity);
    EXPECT_EQ(r.nutation, nut.nutationLongitude);
    EXPECT_EQ(r.deltaT, eph::deltaT(kJ2000));
    EXPECT_EQ(r.ayanamsa, eph::ayanamsa(kJ2000));
    EXPECT_GT(r.ayanamsa, 23.0);
    EXPECT_FALSE(r.aspects.isEmpty());
    EXPECT_EQ(r.mundaneCorrection.houses.size(), 16);
    EXPECT_EQ(r.fixedStars.size(), 96);
    // The equatorial position of the ascendant is that of an ecliptic point without latitude.
    const auto equ = eph::cotrans({r.ASC->longitude, 0, 1}, -r.epsTrue);
    // The minus sign on the obliquity in the call above selects the turn from ecliptic to
    // equatorial; a positive angle would turn the other way.
    EXPECT_DOUBLE_EQ(r.ASC->rightAscension, equ[0]);
    EXPECT_DOUBLE_EQ(r.ASC->declination, equ[1]);

    const CalculationResult bare = Calc::radix(GeoPosition(19.05, 47.5), 80, kJ2000, false, false);
    EXPECT_TRUE(bare.fixedStars.isEmpty());
    EXPECT_TRUE(bare.mundaneCorrection.houses.isEmpty());
    EXPECT_FALSE(bare.mundaneCorrection.allHousesMatch);
    EXPECT_FALSE(bare.mundaneCorrection.anyAxisMatches);
}

TEST_F(CalcRadix, BadInputRaisesAndReturnsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(Calc::radix(GeoPosition(19.05, nan), 80, kJ2000), Error);
    EXPECT_THROW(Calc::radix(GeoPosition(std::numeric_limits<double>::infinity(), 47.5), 80, kJ2000), Error);
    EXPECT_THROW(Calc::radix(GeoPosition(19.05, 47.5), 80, nan), Error);
    EXPECT_THROW(Calc::houses(nan, 47.5, 19.05), Error);
    // Written as try and catch because the message matters too: a finite date far in the future
    // has to fail for its range and not for some other reason.
    try {
        Calc::radix(GeoPosition(19.05, 47.5), 80, julianDay(6000, 1, 1, 0, CalendarType::Gregorian));
        FAIL() << "a chart beyond the data files was computed";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("outside the range"))) << e.what();
    }
}

TEST_F(CalcRadix, StarsFollowTheSelectionAndSkipUnknownNames)
{
    // The last entry begins with a comma, the library's way of searching by nomenclature instead
    // of by name. The star keeps the entry as its name, while its nomenclature loses the comma.
    FixedStars::restore({QStringLiteral("Aldebaran"), QStringLiteral("No Such Star"), QStringLiteral(", xi-2Sgr")});
    auto stars = Calc::fixedStars(kJ2000);
    ASSERT_EQ(stars.size(), 2);
    EXPECT_EQ(stars[0]->name, QStringLiteral("Aldebaran"));
    EXPECT_EQ(stars[0]->nomenclature, QStringLiteral("alTau"));
    EXPECT_EQ(stars[0]->glyph, QString());
    EXPECT_EQ(stars[1]->name, QStringLiteral(", xi-2Sgr"));
    EXPECT_EQ(stars[1]->nomenclature, QStringLiteral("xi-2Sgr"));
    // Only the unknown name is reported, and it drops out of the list without leaving an empty
    // place.
    EXPECT_EQ(log.filter(QStringLiteral("FixedStars error")).size(), 1);

    FixedStars::restore({});
    EXPECT_TRUE(Calc::fixedStars(kJ2000).isEmpty());
    EXPECT_TRUE(Calc::fixedStarsAspects({}, kJ2000, 0, 90).isEmpty());
}

TEST_F(CalcRadix, BuiltInStarsCarryTheirNames)
{
    const auto stars = Calc::fixedStars(kJ2000);
    ASSERT_EQ(stars.size(), 96);
    EXPECT_EQ(stars[1]->name, QStringLiteral("Acrux"));
    EXPECT_EQ(stars[1]->aliases, QStringList{QStringLiteral("Macula Magelanica")});
    EXPECT_EQ(stars[25]->name, QStringLiteral("Caput Sagittarii"));
    EXPECT_TRUE(stars[25]->aliases.isEmpty());
    EXPECT_EQ(stars[25]->nomenclature, QStringLiteral("xi-2Sgr"));
    // An empty log means that each of the built-in names was found by the library.
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

TEST_F(CalcRadix, StarAspectsByGlyph)
{
    // The unknown star stands in the middle, so Regulus after it shows that the search goes on
    // past a failure.
    FixedStars::restore({QStringLiteral("Aldebaran"), QStringLiteral("No Such Star"), QStringLiteral("Regulus")});
    const double jd = kJ2000;
    const auto stars = Calc::fixedStars(jd);
    const double aldebaran = stars[0]->longitude;
    const auto planets = Calc::planetPositions(jd);
    // Ascendant exactly on Aldebaran, midheaven far from both stars.
    const FixedStarAspects aspects = Calc::fixedStarsAspects(planets, jd, aldebaran, aldebaran + 100.0);
    ASSERT_EQ(aspects.size(), 2);
    // The earlier call for the stars reports the same unknown name in other words, "FixedStars
    // error", which this filter does not match.
    EXPECT_EQ(log.filter(QStringLiteral("FixedStars aspects error")).size(), 1);
    const auto& first = aspects.begin()->second;
    EXPECT_EQ(aspects.begin()->first->name, QStringLiteral("Aldebaran"));
    ASSERT_TRUE(first.contains(QStringLiteral("n")));
    const AspectInfoPtr& onAsc = first.at(QStringLiteral("n"));
    EXPECT_EQ(onAsc->aspectType, Aspect::CONJUNCTION);
    // Against declination 0 of the point made for the ascendant.
    EXPECT_EQ(onAsc->declinationType, std::abs(stars[0]->declination) > 1 ? DeclinationType::NONE
                                                                            : DeclinationType::PARALLEL);
    // At 100 degrees from the star the midheaven is 10 off a square and 20 off a trine, too far
    // for a fixed star's orb.
    EXPECT_FALSE(first.contains(QStringLiteral("o")));
    // Glyphs follow "n", "o", then the planets in list order.
    QStringList order;
    for (const auto& [glyph, a] : first)
        order << glyph;
    // Built from the planets that did appear, so this checks their order and not which of them
    // have an aspect.
    QStringList expected{QStringLiteral("n")};
    for (const auto& p : planets)
        if (order.contains(p->glyph))
            expected << p->glyph;
    EXPECT_EQ(order, expected);
}

// Two tasks computing at once give exactly what one thread gives.
TEST_F(CalcRadix, TwoThreadsGiveTheOneThreadResults)
{
    struct Input {
        double jd, lon, lat;
        int code;
    };
    // The inputs mix several house systems, the Sun-based one among them, with dates from
    // different centuries, so the two tasks keep moving between ephemeris ranges.
    const Input inputs[] = {
        {2378569.77, -70, -60, 80}, {2414989.49, -0.13, 51.5, 75}, {2440423.34, -74, 40.7, 58},
        {2451545.0, 19.05, 47.5, 3}, {2460409.26, 139.7, 35.7, 82}, {2488434.45, -150, 60, 59},
    };
    auto fingerprint = [&] {
        std::vector<double> v;
        // Each round shifts the date by 0.37 day, so the 30 charts of a run are all different.
        for (int round = 0; round < 5; ++round) {
            for (const Input& in : inputs) {
                const CalculationResult r = Calc::radix(GeoPosition(in.lon, in.lat), in.code, in.jd + round * 0.37);
                v.push_back(r.armc);
                v.push_back(r.ASC->longitude);
                v.push_back(r.ASC->declination);
                for (const auto& h : r.houses)
                    v.insert(v.end(), {h->longitude, h->planetCount});
                for (const auto& p : r.planets)
                    v.insert(v.end(), {p->longitude, p->speed, p->rightAscension, p->declination});
                for (const auto& a : r.aspects)
                    v.insert(v.end(), {a->separation, a->strength, double(a->aspectType.index())});
                for (const auto& s : r.fixedStars)
                    v.insert(v.end(), {s->longitude, s->speed, s->rightAscension, s->declination});
                v.push_back(r.mundaneCorrection.allHousesMatch);
                v.push_back(r.mundaneCorrection.anyAxisMatches);
            }
        }
        // The lists go in without their lengths, yet one additional aspect would still show,
        // because it makes the vector longer.
        return v;
    };
    // The single run gets a fresh thread too: the library keeps the last ephemeris file a thread
    // opened, and where two files overlap (the first date is in February 1800) it reads from that
    // one, so this thread's earlier charts could move the Sun by a fraction of a milliarcsecond.
    std::vector<double> single;
    {
        TaskGroup alone;
        alone.run([&] { single = fingerprint(); });
        alone.wait();
    }
    // Each task writes a vector of its own, and neither is read before the wait.
    std::vector<double> a, b;
    TaskGroup group;
    group.run([&] { a = fingerprint(); });
    group.run([&] { b = fingerprint(); });
    group.wait();
    // Exact equality without a tolerance: any influence of one thread on the other, down to the
    // last bit, has to fail.
    EXPECT_EQ(a, single);
    EXPECT_EQ(b, single);
}

TEST_F(CalcRadix, StoredChartIsComputedAtItsUniversalTime)
{
    RadixChartFields chart;
    chart.dateTime = ChartDateTime(1990, 5, 15, 14, 30);
    chart.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("Hungary"),
                                 QStringLiteral("Europe/Budapest"));
    chart.houseSystem = 75;
    const CalculationResult r = Calc::radixFromHoroscope(chart);
    // Summer time: two hours ahead of universal time.
    const double jd = julianDay(1990, 5, 15, 12.5, CalendarType::Gregorian);
    EXPECT_NEAR(r.julianDay, jd, 1e-9);
    EXPECT_TRUE(r.gmt.isDST);
    EXPECT_EQ(r.gmt.time.hour(), 12);
    EXPECT_EQ(r.location, chart.location);
    EXPECT_EQ(r.dateTime, chart.dateTime.withUtc(true));
    // Uses the Julian day just computed and not the one worked out by hand, so that the ascendants
    // can be compared exactly.
    const CalculationResult direct = Calc::radix(chart.location.position, 75, r.julianDay);
    EXPECT_EQ(r.ASC->longitude, direct.ASC->longitude);
    EXPECT_EQ(r.fixedStars.size(), 96);
    EXPECT_EQ(r.mundaneCorrection.houses.size(), 16);

    // A Julian-calendar reading in universal time.
    chart.dateTime = ChartDateTime(1500, 3, 1, 12, 0, 0, 0, CalendarType::Julian);
    chart.calendarType = 0;
    // The chart still names Europe/Budapest, but in this mode the zone is not applied and 12:00
    // stays 12.0 hours.
    chart.timeZoneType = TimeZoneType::GMT;
    EXPECT_NEAR(Calc::radixFromHoroscope(chart).julianDay, julianDay(1500, 3, 1, 12.0, CalendarType::Julian), 1e-9);

    // Back to ZONE, so that the time depends on the name set next. An unknown zone must raise an
    // error and not pass for universal time.
    chart.timeZoneType = TimeZoneType::ZONE;
    chart.location.timezone = QStringLiteral("Nowhere/Atlantis");
    EXPECT_THROW(Calc::radixFromHoroscope(chart), Error);
}
