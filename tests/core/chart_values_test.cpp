/*
 * Checks the values that planets, points and aspects work out from position, speed and settings,
 * and how a calculation result is copied. Small helpers build the objects, AspectInfo::create
 * joins two of them, and the tests read the graded fields. Orbs, dignities and the conjunction
 * rule come from the app-wide settings, so a test changes these before it builds the objects that
 * depend on them.
 */
#include "core/app.h"
#include "core/chart/aspect_info.h"
#include "core/chart/calculation_result.h"
#include "core/settings/settings.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// Every test starts from default settings, so orbs, dignities or rules changed by one test do not
// reach the next.
class ChartValues : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }
};

// Builds a bare point with a glyph but no house. Its speed and declination default to 0, so tests
// that ignore motion or parallels can leave them out.
AstroObjectPtr point(const char* glyph, double longitude, double speed = 0, double declination = 0)
{
    return std::make_shared<AstroObject>(QString::fromLatin1(glyph), longitude, speed, 0.0, declination);
}

// The house comes last here but second in the PlanetInfo constructor. Its default of 1 puts
// planets in the same house unless a test says otherwise, and the default speed of 1 means forward
// motion.
PlanetInfoPtr planet(Planet p, double longitude, double speed = 1, int house = 1)
{
    return std::make_shared<PlanetInfo>(p, house, longitude, speed);
}

} // namespace

TEST_F(ChartValues, PlanetGradesItself)
{
    struct Case {
        Planet planet;
        double speed;
        const char* text;
    };
    // After the glyph, s marks a speed near zero and r a negative one. Mercury gets both at -0.3,
    // only r at -0.5 and only s at 0.4129337175. The two node rows get no s although they hardly
    // move, and a NaN speed adds no mark.
    const Case cases[] = {
        {Planet::MERCURY, -0.3, "Csr"},
        {Planet::MERCURY, -0.5, "Cr"},
        {Planet::MERCURY, 0.4129337175, "Cs"},
        {Planet::SATURN, -0.001, "Gsr"},
        {Planet::MOON_ASC_NODE, -0.053, "Kr"},
        {Planet::MOON_DESC_NODE, 0.0, "L"},
        {Planet::SUN, std::nan(""), "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(planet(c.planet, 100, c.speed)->toString(), QString::fromLatin1(c.text));
    }
    // Longitudes outside 0 to 360 are wrapped before the sign is taken: 375 becomes 15, in Aries,
    // and -15 becomes 345, in Pisces.
    EXPECT_EQ(planet(Planet::MARS, 375)->zodiac, Zodiac::ARIES);
    EXPECT_EQ(planet(Planet::MARS, -15)->zodiac, Zodiac::PISCES);
    EXPECT_EQ(planet(Planet::MARS, 10)->toPlanet(), Planet::MARS);
    // A plain point whose glyph belongs to no planet cannot be converted, and it throws instead of
    // returning a default.
    EXPECT_THROW(point("n", 10)->toPlanet(), Error);
}

TEST_F(ChartValues, DignityIsTheFirstKindHoldingTheSign)
{
    OrderedMap<DignityType, OrderedSet<Zodiac>> venus{
        {DignityType::DOMICILE, {Zodiac::TAURUS, Zodiac::LIBRA}},
        {DignityType::DETRIMENT, {Zodiac::ARIES, Zodiac::SCORPIO}}};
    // This replaces the whole table, which is why Mars has no dignity at all below. Signs are 30
    // degrees wide, so 45 is Taurus, 5 is Aries and 100 is Cancer, which neither Venus entry
    // lists.
    App::settings().dignities = DignityTable{{Planet::VENUS, venus}};
    EXPECT_EQ(planet(Planet::VENUS, 45)->dignity, DignityType::DOMICILE);
    EXPECT_EQ(planet(Planet::VENUS, 5)->dignity, DignityType::DETRIMENT);
    EXPECT_EQ(planet(Planet::VENUS, 100)->dignity, std::nullopt);
    EXPECT_EQ(planet(Planet::MARS, 5)->dignity, std::nullopt); // no table for Mars

    // Back to the default table, where the ascending node at 70 degrees, in Gemini, is exalted and
    // the descending node has no entry for that sign.
    App::setSettings(Settings());
    EXPECT_EQ(planet(Planet::MOON_ASC_NODE, 70)->dignity, DignityType::EXALTATION);
    EXPECT_EQ(planet(Planet::MOON_DESC_NODE, 70)->dignity, std::nullopt);
}

TEST_F(ChartValues, TrineGradesOrbStrengthAndOrder)
{
    // Orbs are looked up by glyph, C for Mercury and D for Venus, and the aspect uses their mean:
    // (8 + 5) / 2 = 6.5.
    App::settings().orbises.planets[QStringLiteral("C")].insert(Aspect::TRINE, 8);
    App::settings().orbises.planets[QStringLiteral("D")].insert(Aspect::TRINE, 5);
    const auto at10 = planet(Planet::MERCURY, 10, 1);
    const auto at128 = planet(Planet::VENUS, 128, 0.1);
    const AspectInfoPtr a = AspectInfo::create(Aspect::TRINE, at10, at128);
    EXPECT_DOUBLE_EQ(a->separation, 118);
    EXPECT_DOUBLE_EQ(a->deviation, 2);
    // Strength falls in a straight line from 1 at the exact angle to 0 at the edge of the orb; 2
    // degrees off out of 6.5 leaves about 0.69.
    EXPECT_DOUBLE_EQ(a->strength, 1 - 2 / 6.5);
    EXPECT_FALSE(a->withinOneDegree);
    EXPECT_EQ(a->earlier, at10);
    EXPECT_EQ(a->later, at128);
    // Mercury is the faster one and moves towards Venus, so the 118 degrees shrink further away
    // from the exact 120.
    EXPECT_EQ(a->direction, AspectDirection::RECENDING);
    EXPECT_EQ(a->other(at10), at128);
    EXPECT_EQ(a->otherByGlyph(QStringLiteral("D")), at10);
    // The glyphs are given in the opposite order to create, which must not matter.
    EXPECT_TRUE(a->isBetweenByGlyph(QStringLiteral("D"), QStringLiteral("C")));
    EXPECT_FALSE(a->isParticipateByGlyph(QStringLiteral("A")));

    // A ratio scales the mean orb.
    EXPECT_DOUBLE_EQ(AspectInfo::create(Aspect::TRINE, at10, at128, 0.5)->strength, 1 - 2 / 3.25);
    // Beyond the orb the strength is 0, not negative.
    EXPECT_EQ(AspectInfo::create(Aspect::TRINE, at10, planet(Planet::VENUS, 140))->strength, 0);
}

TEST_F(ChartValues, DirectionFollowsTheFasterEnd)
{
    struct Case {
        double lon1, speed1, lon2, speed2;
        Aspect aspect;
        AspectDirection expected;
    };
    // Approaching means that the deviation from the exact angle shrinks, not that the two bodies
    // draw closer. At 10 and 128 a backward first body widens 118 towards 120, so it approaches;
    // at 10 and 135 a forward one narrows 125 towards 120 and approaches too. An exact pair with
    // no motion counts as RECENDING.
    const Case cases[] = {
        {10, 1, 128, 0.1, Aspect::TRINE, AspectDirection::RECENDING},
        {128, 1, 10, 0.1, Aspect::TRINE, AspectDirection::APPROACHING},
        {10, 0.1, 128, 1, Aspect::TRINE, AspectDirection::APPROACHING},
        {10, -1, 128, 0.1, Aspect::TRINE, AspectDirection::APPROACHING},
        {10, 1, 135, 0.1, Aspect::TRINE, AspectDirection::APPROACHING},
        {10, 0, 130, 0, Aspect::TRINE, AspectDirection::RECENDING},
        // Across 0 degrees: 355 moving forward closes on 5.
        {355, 1, 5, 0.1, Aspect::CONJUNCTION, AspectDirection::APPROACHING},
        {5, 1, 355, 0.1, Aspect::CONJUNCTION, AspectDirection::RECENDING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lon1 << "/" << c.speed1 << " " << c.lon2 << "/" << c.speed2);
        const auto a = AspectInfo::create(c.aspect, point("A", c.lon1, c.speed1), point("B", c.lon2, c.speed2));
        EXPECT_EQ(a->direction, c.expected);
    }
}

TEST_F(ChartValues, EarlierLowerAndParallels)
{
    const auto at350 = point("A", 350);
    const auto at20 = point("B", 20);
    // Both argument orders are tried. The earlier end follows the shorter way round the circle, so
    // 350 precedes 20 across 0 degrees, but in a conjunction lower and upper simply follow the
    // argument order.
    for (const auto& [first, second] : {std::pair{at350, at20}, std::pair{at20, at350}}) {
        const auto a = AspectInfo::create(Aspect::CONJUNCTION, first, second);
        EXPECT_EQ(a->earlier, at350);
        EXPECT_EQ(a->lower, first);
        EXPECT_EQ(a->upper, second);
    }
    const auto a = AspectInfo::create(Aspect::SEXTILE, point("A", 10), point("B", 70));
    // Outside a conjunction the positions decide: B at 70 is lower although it was passed second.
    EXPECT_EQ(a->lower->glyph, QStringLiteral("B"));

    struct Case {
        double d1, d2;
        DeclinationType expected;
    };
    // Equal sides of the equator give a parallel and opposite sides a contra-parallel, if the
    // distances from it nearly match. Differences of 0.7 and 0.9 pass and 1.1 does not. A
    // declination of exactly 0 still counts as parallel with 0.5.
    const Case cases[] = {{12.5, -13.2, DeclinationType::CONTRA_PARALLEL},
                          {12.5, 13.6, DeclinationType::NONE},
                          {0, 0.5, DeclinationType::PARALLEL},
                          {-0.2, -1.1, DeclinationType::PARALLEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d1 << " " << c.d2);
        EXPECT_EQ(AspectInfo::create(Aspect::NONE, point("A", 10, 0, c.d1), point("B", 50, 0, c.d2))->declinationType,
                  c.expected);
    }
    const auto none = AspectInfo::create(Aspect::NONE, point("A", 10), point("B", 50));
    EXPECT_DOUBLE_EQ(none->deviation, 0);
    // Without an aspect there is no exact angle to measure against, so strength is NaN. It needs
    // isnan, because NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(none->strength));
}

TEST_F(ChartValues, OrbsOfStarsAndUnknownPoints)
{
    App::settings().orbises.fixedStars = 2;
    const auto star = std::make_shared<FixedStarObject>(QStringLiteral("Spica"), QStringList(), QStringLiteral("alVir"), 201);
    // The star uses the common fixed-star orb set above, and the other end keeps its own default
    // orb of 15.
    const auto a = AspectInfo::create(Aspect::CONJUNCTION, star, point("A", 200));
    EXPECT_DOUBLE_EQ(a->strength, 1 - 1 / 8.5); // (2 + 15) / 2
    EXPECT_EQ(star->toString(), QStringLiteral("Spica"));
    // A glyph with no orb of its own stops the creation with an Error, since no strength could be
    // worked out.
    EXPECT_THROW(AspectInfo::create(Aspect::CONJUNCTION, point("p", 10), point("A", 12)), Error);
}

TEST_F(ChartValues, ConjunctionRules)
{
    // The longitudes sit around the sign boundary at 30: the Sun at 28 and Mars at 29 are in
    // Aries, the Moon at 32 is in Taurus. Signs and houses can thus agree or differ independently
    // while the bodies stay close.
    const auto sunHouse1 = planet(Planet::SUN, 28, 1, 1);
    const auto moonHouse1 = planet(Planet::MOON, 32, 1, 1);
    const auto moonHouse2 = planet(Planet::MOON, 32, 1, 2);
    const auto marsHouse2 = planet(Planet::MARS, 29, 1, 2);
    const auto asc = point("n", 29);
    struct Case {
        ConjunctionRule rule;
        AstroObjectPtr a, b;
        bool expected;
    };
    // A point without a house never satisfies the HOUSE rule, even one degree from the Sun, but it
    // can still match by sign. Sun and Mars share Aries but not a house, so HOUSE_OR_ZODIAC
    // accepts them and HOUSE_AND_ZODIAC does not.
    const Case cases[] = {
        {ConjunctionRule::ORBIS, sunHouse1, moonHouse2, true},
        {ConjunctionRule::HOUSE, sunHouse1, moonHouse1, true},
        {ConjunctionRule::HOUSE, sunHouse1, moonHouse2, false},
        {ConjunctionRule::HOUSE, asc, sunHouse1, false},
        {ConjunctionRule::ZODIAC, asc, sunHouse1, true},
        {ConjunctionRule::ZODIAC, sunHouse1, moonHouse1, false},
        {ConjunctionRule::HOUSE_OR_ZODIAC, sunHouse1, moonHouse1, true},
        {ConjunctionRule::HOUSE_OR_ZODIAC, sunHouse1, marsHouse2, true},
        {ConjunctionRule::HOUSE_OR_ZODIAC, sunHouse1, moonHouse2, false},
        {ConjunctionRule::HOUSE_AND_ZODIAC, sunHouse1, marsHouse2, false},
        {ConjunctionRule::HOUSE_AND_ZODIAC, marsHouse2, planet(Planet::VENUS, 20, 1, 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rule.value().toStdString() << " " << c.a->glyph.toStdString()
                                        << c.b->glyph.toStdString());
        App::settings().rules.conjunction = c.rule;
        EXPECT_EQ(AspectInfo::create(Aspect::CONJUNCTION, c.a, c.b)->isConjunction(), c.expected);
    }
    App::settings().rules.conjunction = ConjunctionRule::ORBIS;
    // The rule only refines aspects created as conjunctions; the same close pair passed as a
    // sextile is not one.
    EXPECT_FALSE(AspectInfo::create(Aspect::SEXTILE, sunHouse1, moonHouse1)->isConjunction());
}

TEST_F(ChartValues, CopySharesTheRecords)
{
    CalculationResult result;
    result.ASC = point("n", 100);
    result.MC = point("o", 10);
    result.planets = {planet(Planet::SUN, 20), planet(Planet::MOON, 40)};
    result.houses = {std::make_shared<HouseCuspInfo>(1, 100)};
    result.aspects = {AspectInfo::create(Aspect::NONE, result.planets[0], result.planets[1])};
    auto summary = std::make_shared<MundaneCorrectionHouseSummary>();
    result.mundaneCorrection.houses.insert(1, summary);
    // One summary is stored under two keys, the house number and the axis, and the copy must keep
    // the pointer it was given.
    result.mundaneCorrection.houses.insert(Axes(Axes::ASC), summary);
    result.mundaneCorrection.allHousesMatch = true;

    // The copy has its own lists, but their entries point to the same records. Writing to a planet
    // or house through the copy is therefore visible in the original, while removing an entry is
    // not. ASC is different: the copy gets an object of its own.
    CalculationResult copy = result.copyWith();
    copy.planets[0]->plotPosition = 25;
    copy.houses[0]->planetCount = 3;
    copy.ASC->plotPosition = 101;
    copy.planets.removeLast();

    EXPECT_EQ(result.planets[0]->plotPosition, 25);
    EXPECT_EQ(result.houses[0]->planetCount, 3);
    // Still the value from its longitude, 100, not the 101 written through the copy.
    EXPECT_EQ(result.ASC->plotPosition, 100);
    EXPECT_EQ(copy.ASC->longitude, 100);
    EXPECT_EQ(result.planets.size(), 2);
    EXPECT_EQ(copy.aspects[0], result.aspects[0]);
    EXPECT_EQ(copy.mundaneCorrection.houses.at(Axes(Axes::ASC)), summary);
    EXPECT_TRUE(copy.mundaneCorrection.allHousesMatch);
}

TEST_F(ChartValues, GetUpperPrefersTheFirstUpTo180Degrees)
{
    const auto a = planet(Planet::SUN, 10);
    const auto b = planet(Planet::MOON, 190);
    const auto c = planet(Planet::MARS, 191);
    // From 10 forward to 190 is exactly 180 degrees, the same both ways round, so the first
    // argument wins. At 191 the way forward is 181 and the way back 179, so Mars is upper in
    // either argument order.
    EXPECT_EQ(AspectInfo::getUpper(a, b), a);
    EXPECT_EQ(AspectInfo::getUpper(a, c), c);
    EXPECT_EQ(AspectInfo::getUpper(c, a), c);
}
