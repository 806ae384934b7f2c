/*
 * Checks a solar return calculation and the planet pairs it picks for a given date. Return moments
 * are compared with rows of a reference file, while the pair list is rebuilt from the sky at the
 * return. That second check first asks for the return moment itself, then calls again with dates
 * counted from it, so each case has a known number of elapsed days. The expected houses come from
 * a rulership table kept here, apart from the code under test.
 */
#include "calc/calc.h"
#include "calc/solar_ingress.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvelle;

namespace {

class SolarIngress : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }
};

// Latitude comes first here, but GeoPosition takes longitude first, hence the swap.
GeoLocation placeAt(double latitude, double longitude)
{
    return GeoLocation(QStringLiteral("Here"), GeoPosition(longitude, latitude), QString(), QStringLiteral("UTC"));
}

// Traditional rulers of Aries .. Pisces, and the modern co-rulers of Scorpio, Aquarius and Pisces.
const Planet::Value kRuler[12] = {Planet::MARS, Planet::VENUS, Planet::MERCURY, Planet::MOON, Planet::SUN,
                                  Planet::MERCURY, Planet::VENUS, Planet::MARS, Planet::JUPITER, Planet::SATURN,
                                  Planet::SATURN, Planet::JUPITER};

// Collects the signs the two planets stand in and the signs they rule, numbered 1 to 12 without
// repeats and in ascending order. The Sun at 10 and Mars at 75 give 1 and 3 by position, 5 for the
// Sun's rulership and 1 and 8 for Mars, so the list is 1, 3, 5, 8.
QList<int> expectedHouses(const PlanetInfo& a, const PlanetInfo& b)
{
    QSet<int> houses{int(a.longitude / 30) + 1, int(b.longitude / 30) + 1};
    for (int s = 0; s < 12; ++s)
        if (kRuler[s] == a.planet || kRuler[s] == b.planet)
            houses.insert(s + 1);
    const auto modern = [&](Planet p, int sign) {
        if (a.planet == p || b.planet == p)
            houses.insert(sign);
    };
    modern(Planet::PLUTO, 8);
    modern(Planet::URANUS, 11);
    modern(Planet::NEPTUNE, 12);
    QList<int> list(houses.begin(), houses.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// The return moment against the library's own crossing search (tests/calc/fixtures/lunations.txt).
TEST_F(SolarIngress, ReturnMomentMatchesTheReferenceToAMinute)
{
    QFile file(test::sourceDir() + QStringLiteral("/tests/calc/fixtures/lunations.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    int checked = 0;
    while (!in.atEnd()) {
        const QStringList p = in.readLine().split(u' ', Qt::SkipEmptyParts);
        if (p.value(0) != QLatin1String("ingress"))
            continue;
        SCOPED_TRACE(p.join(u' ').toStdString());
        const SolarIngressResult r = solarIngress(placeAt(p[3].toDouble(), p[4].toDouble()), 80, p[1].toDouble(),
                                                  p[2].toDouble());
        EXPECT_NEAR(r.chart.julianDay, p[5].toDouble(), 1.0 / 1440);
        EXPECT_FALSE(r.chart.title.has_value());
        ++checked;
    }
    // Fails when the file holds too few ingress rows, since a loop that finds none would otherwise
    // pass.
    EXPECT_GE(checked, 5);
}

// A degree a day, folded at half a year, within half a degree either way; nodes never take part.
TEST_F(SolarIngress, PairsWhoseSeparationMatchesTheElapsedDays)
{
    const GeoLocation place = placeAt(47.5, 19.04);
    const double natal = 2446139.02; // 1985-03-14
    const double probe = 2460400.5;
    const double r = solarIngress(place, 80, natal, probe).chart.julianDay;
    const QList<PlanetInfoPtr> sky = Calc::planetPositions(r);
    // A separation taken from this very sky, so at least one pair is sure to match the first case.
    const double sunMars = NumExtension::degDiff(sky[Planet::SUN]->longitude, sky[Planet::MARS]->longitude);

    // Past half a year, about 182.62 days, the elapsed days count back from 365.24219879: 183.0
    // becomes 182.24. Both that and 180.6 lie more than half a degree above 180, the widest
    // separation, so no pair is expected.
    struct Case {
        double elapsed, window; // the date r + elapsed; pairs expected within window of `window`
    } const cases[] = {
        {sunMars, sunMars},
        {sunMars + 0.4, sunMars + 0.4},
        {0.2, 0.2},                       // the day of the return: only close pairs
        {365.24219879 - sunMars, sunMars}, // folded
        {183.0, 182.24219879},            // folded, beyond any separation
        {180.6, 180.6},                   // beyond any separation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        const SolarIngressResult result = solarIngress(place, 80, natal, r + c.elapsed);
        ASSERT_NEAR(result.chart.julianDay, r, 1e-9);
        QList<QPair<Planet, Planet>> expected;
        // The first ten bodies only, which leaves the nodes out; j starts after i, so a pair
        // appears once, in the order the result must keep.
        for (int i = 0; i < 10; ++i)
            for (int j = i + 1; j < 10; ++j) {
                const double s = NumExtension::degDiff(sky[i]->longitude, sky[j]->longitude);
                if (std::abs(s - c.window) <= 0.5 + 1e-9)
                    expected.append({sky[i]->planet, sky[j]->planet});
            }
        QList<QPair<Planet, Planet>> got;
        for (const SolarIngressItem& item : result.items) {
            got.append({item.first->planet, item.second->planet});
            EXPECT_EQ(item.houses, expectedHouses(*item.first, *item.second));
            const AspectInfoPtr a = Calc::aspect(item.first, item.second);
            EXPECT_EQ(bool(item.aspect), bool(a));
            if (a && item.aspect) {
                EXPECT_EQ(item.aspect->aspectType, a->aspectType);
            }
        }
        EXPECT_EQ(got, expected);
        // Exact comparison of doubles works here because window is a plain copy of sunMars in two
        // of the cases.
        if (c.window == sunMars) {
            EXPECT_TRUE(got.contains(qMakePair(Planet(Planet::SUN), Planet(Planet::MARS))));
        }
    }
}

TEST_F(SolarIngress, NonFiniteJulianDayIsAnError)
{
    EXPECT_THROW(solarIngress(placeAt(0, 0), 80, std::numeric_limits<double>::quiet_NaN(), 2460000.5), Error);
}
