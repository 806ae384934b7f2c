#include "calc/calc.h"
#include "calc/chart_fixture.h"
#include "core/app.h"
#include "core/time/chart_date_time.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class HouseLordsAndActivations : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }
};

// A chart on equal cusps from 0 (house n on the n-th sign) with every traditional ruler in
// a sign of the other parity: Mars in Taurus (house 2) rules houses 1 and 8.
struct Chart {
    QList<HouseCuspInfoPtr> cusps = equalCusps(0);
    PlanetInfoPtr sun = body(Planet::SUN, 200, 7);
    PlanetInfoPtr moon = body(Planet::MOON, 350, 12);
    PlanetInfoPtr mercury = body(Planet::MERCURY, 95, 4);
    PlanetInfoPtr venus = body(Planet::VENUS, 10, 1);
    PlanetInfoPtr mars = body(Planet::MARS, 45, 2);
    PlanetInfoPtr jupiter = body(Planet::JUPITER, 70, 3);
    PlanetInfoPtr saturn = body(Planet::SATURN, 130, 5);

    QList<PlanetInfoPtr> planets() const { return {sun, moon, mercury, venus, mars, jupiter, saturn}; }
};

std::optional<int> lordOfHouse(const HouseLords& lords, int house)
{
    return lords.at(house);
}

} // namespace

TEST_F(HouseLordsAndActivations, ParityRuleWithConjunctionPartners)
{
    Chart c;
    const HouseLords plain = Calc::houseLords(c.cusps, c.planets(), {});
    ASSERT_EQ(plain.size(), 12);
    int expectedKey = 1;
    for (const auto& [house, value] : plain)
        EXPECT_EQ(house, expectedKey++);
    // Mars in Taurus for the Aries house: parities 0 and 1, no partner: dropped.
    EXPECT_EQ(lordOfHouse(plain, 1), std::nullopt);
    // Houses ruled by the Sun (5, Leo) and the Moon (4, Cancer) always name a house.
    EXPECT_EQ(lordOfHouse(plain, 5), 7);
    EXPECT_EQ(lordOfHouse(plain, 4), 12);

    const auto partner = [&](Planet p, int house = 2, double longitude = 47) {
        return aspect(Aspect::CONJUNCTION, c.mars, body(p, longitude, house));
    };
    const auto asc = std::make_shared<AstroObject>(QStringLiteral("n"), 44.0);
    struct Case {
        const char* name;
        QList<AspectInfoPtr> aspects;
        std::optional<int> house1;
    };
    const QList<Case> cases{
        {"one partner flips the rule", {partner(Planet::VENUS)}, 2},
        {"a single Uranus still flips it", {partner(Planet::URANUS)}, 2},
        {"two partners, one of them Pluto: as with none", {partner(Planet::VENUS), partner(Planet::PLUTO)}, std::nullopt},
        {"two ordinary partners: as with one", {partner(Planet::VENUS), partner(Planet::SATURN)}, 2},
        {"a node is no partner", {partner(Planet::MOON_ASC_NODE)}, std::nullopt},
        {"the ascendant is no partner", {aspect(Aspect::CONJUNCTION, asc, c.mars)}, std::nullopt},
        {"a sextile is no conjunction", {aspect(Aspect::SEXTILE, c.mars, body(Planet::VENUS, 105, 4))}, std::nullopt},
        // Under the default rule (house or sign) a conjunction across signs and houses fails.
        {"a conjunction the rule rejects", {partner(Planet::VENUS, 3, 61)}, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const HouseLords lords = Calc::houseLords(c.cusps, c.planets(), k.aspects);
        EXPECT_EQ(lordOfHouse(lords, 1), k.house1);
        EXPECT_EQ(lordOfHouse(lords, 5), 7);
    }

    // Mundane houses give sign numbers: Mars in Aries gives 1 for house 1.
    Chart own;
    own.mars = body(Planet::MARS, 15, 1);
    const HouseLords mundane = Calc::houseLords(own.cusps, own.planets(), {}, true);
    EXPECT_EQ(lordOfHouse(mundane, 1), 1);
    EXPECT_EQ(lordOfHouse(mundane, 4), 12); // the Moon in Pisces

    // Horizon houses follow the cusp's sign, not the house number: the Aries-cusp house 3.
    QList<HouseCuspInfoPtr> shifted = equalCusps(300);
    EXPECT_EQ(lordOfHouse(Calc::houseLords(shifted, own.planets(), {}), 3), 1);

    // Every traditional ruler is needed.
    QList<PlanetInfoPtr> noSaturn = c.planets();
    noSaturn.removeLast();
    EXPECT_THROW(Calc::houseLords(c.cusps, noSaturn, {}), Error);
}

TEST_F(HouseLordsAndActivations, ActivationYearsFromTheDegreeInTheSign)
{
    const ChartDateTime birth(1990, 6, 15, 12, 0);
    const auto fifteen = body(Planet::VENUS, 75, 3);   // 15 degrees of Gemini
    const auto zero = body(Planet::MARS, 120, 5);      // 0 degrees of Leo
    const auto node = body(Planet::MOON_ASC_NODE, 45, 2);
    const Activations a = Calc::activations(birth, {fifteen, zero, node});

    QList<int> years;
    for (const auto& [year, item] : a)
        years << year;
    // Mars: 0, 30, 60, 90 and 30, 60, 90, 120; Venus: 15, 45, 75, 105 twice each.
    EXPECT_EQ(years, (QList<int>{1990, 2005, 2020, 2035, 2050, 2065, 2080, 2095, 2110}));

    const auto planetsOf = [&](int year) { return a.at(year).planets; };
    EXPECT_EQ(a.at(1990).age, 0);
    EXPECT_EQ(planetsOf(1990), QList<PlanetInfoPtr>({zero}));
    EXPECT_EQ(a.at(2005).age, 15);
    EXPECT_EQ(planetsOf(2005), QList<PlanetInfoPtr>({fifteen, fifteen}));
    EXPECT_EQ(planetsOf(2020), QList<PlanetInfoPtr>({zero, zero}));
    EXPECT_EQ(planetsOf(2110), QList<PlanetInfoPtr>({zero}));
    for (const auto& [year, item] : a)
        EXPECT_FALSE(item.planets.contains(node)) << year;

    // Ages become whole months before the year is taken: born in December, 14.95 years is
    // 179 months, the fifteenth calendar year after; 15.05 is 181 months, the sixteenth.
    const ChartDateTime december(2000, 12, 31, 23, 0);
    const auto p = body(Planet::SUN, 14.95, 1);
    const Activations late = Calc::activations(december, {p});
    EXPECT_EQ(late.at(2015).age, 14);
    EXPECT_EQ(late.at(2015).planets, QList<PlanetInfoPtr>({p}));
    EXPECT_EQ(late.at(2016).age, 15);

    // A later planet joins an existing year without changing its age: Saturn at 15.6 degrees
    // creates 2006 with age 15, the Moon at 16 degrees reaches the same year at age 16.
    const auto saturn = body(Planet::SATURN, 75.6, 3);
    const auto moon = body(Planet::MOON, 136, 5);
    const Activations shared = Calc::activations(birth, {saturn, moon});
    EXPECT_EQ(shared.at(2006).age, 15);
    EXPECT_EQ(shared.at(2006).planets, QList<PlanetInfoPtr>({saturn, moon}));

    // Born in 10 BC: fifteen years on is AD 6, with no year 0 between.
    const Activations early = Calc::activations(ChartDateTime(-10, 6, 15, 12, 0), {fifteen});
    EXPECT_EQ(early.at(6).age, 15);
}
