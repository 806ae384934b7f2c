#include "calc/calc.h"
#include "core/app.h"
#include "core/json.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>

using namespace orvelle;

namespace {

class Aspects : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }

    static PlanetInfoPtr planet(Planet p, double longitude, double speed = 1.0)
    {
        return std::make_shared<PlanetInfo>(p, 1, longitude, speed);
    }
    static AstroObjectPtr point(const char* glyph, double longitude)
    {
        return std::make_shared<AstroObject>(QString::fromLatin1(glyph), longitude);
    }
    static FixedStarObjectPtr star(double longitude)
    {
        return std::make_shared<FixedStarObject>(QStringLiteral("Star"), QStringList{}, QString(), longitude);
    }
};

} // namespace

TEST_F(Aspects, OrbWindowIsTheMeanOfBothOrbsAndClosed)
{
    struct Case {
        double moon;
        double ratio;
        Aspect expected;
    };
    const Case cases[] = {
        {12.0, 1.0, Aspect::CONJUNCTION},
        {13.5, 1.0, Aspect::CONJUNCTION}, // (15 + 12) / 2, both ends included
        {14.0, 1.0, Aspect::NONE},
        {6.75, 0.5, Aspect::CONJUNCTION},
        {6.8, 0.5, Aspect::NONE},
        {97.0, 1.0, Aspect::SQUARE},       // orb 8, 7 off exact
        {99.0, 1.0, Aspect::NONE},
        {349.0, 1.0, Aspect::CONJUNCTION}, // across 0 Aries
        {180.0, 1.0, Aspect::OPPOSITION},
    };
    const auto sun = planet(Planet::SUN, 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moon);
        const AspectInfoPtr a = Calc::aspect(sun, planet(Planet::MOON, c.moon), c.ratio);
        if (c.expected == Aspect::NONE) {
            EXPECT_EQ(a, nullptr);
        } else {
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->aspectType, c.expected);
            EXPECT_EQ(a->object1, sun);
        }
    }
    // An angle has no semisextile orb of its own: the Sun's 4 halves to 2.
    EXPECT_EQ(Calc::aspect(planet(Planet::SUN, 32.0), point("n", 0.0))->aspectType, Aspect::SEMISEXTILE);
    EXPECT_EQ(Calc::aspect(planet(Planet::SUN, 32.1), point("n", 0.0)), nullptr);
    // A star as first point brings the single fixed-star orb (1), not a mean with the Sun's 15.
    EXPECT_EQ(Calc::aspect(star(0.0), planet(Planet::SUN, 1.5)), nullptr);
    EXPECT_EQ(Calc::aspect(star(0.0), planet(Planet::SUN, 0.9))->aspectType, Aspect::CONJUNCTION);
}

TEST_F(Aspects, ChartAspectsOrderAndExclusions)
{
    // Sun 10, Moon 100, Mercury 14, ascending node 12, descending node 192; ascendant 11, midheaven 280.
    const QList<PlanetInfoPtr> planets = {
        planet(Planet::SUN, 10), planet(Planet::MOON, 100), planet(Planet::MERCURY, 14),
        planet(Planet::MOON_ASC_NODE, 12, -0.05), planet(Planet::MOON_DESC_NODE, 192, -0.05),
    };
    const auto asc = point("n", 11);
    const auto mc = point("o", 280);
    const QList<AspectInfoPtr> list = Calc::aspects(planets, asc, mc);
    QStringList pairs;
    for (const auto& a : list)
        pairs << a->object1->glyph + a->object2->glyph + a->aspectType.value();
    // Per planet: its ascendant aspect, its midheaven aspect, then later planets; the descending node
    // takes part in nothing; the angles are always second and stand still.
    EXPECT_EQ(pairs, (QStringList{"AnM", "AoR", "ABR", "ACM", "AKM", "BnR", "BoW", "BCR", "BKR", "CnM", "CoR",
                                  "CKM", "KnM", "KoR"}));
    for (const auto& a : list) {
        if (a->object2->glyph == QLatin1String("n")) {
            EXPECT_NE(a->object2, asc);
            EXPECT_EQ(a->object2->speed, 0);
            EXPECT_EQ(a->object2->longitude, 11);
        }
    }

    // The last record of a list that does not end with the descending node gets no angle aspects.
    const QList<AspectInfoPtr> short_ = Calc::aspects({planet(Planet::SUN, 100), planet(Planet::MOON, 0)},
                                                      point("n", 1), point("o", 190));
    for (const auto& a : short_)
        EXPECT_NE(a->object1->glyph, QStringLiteral("B"));
}

TEST_F(Aspects, InheritedConjunctions)
{
    App::settings().orbises.planets[QStringLiteral("A")][Aspect::CONJUNCTION] = 30;
    const auto sun = planet(Planet::SUN, 10);
    const auto mercury = planet(Planet::MERCURY, 24);
    const auto venus = planet(Planet::VENUS, 3);
    const auto moon = planet(Planet::MOON, 20);

    // Sun-Mercury and Sun-Venus share the Sun: Mercury and Venus, 21 apart, become conjunct.
    QList<AspectInfoPtr> list = {AspectInfo::create(Aspect::CONJUNCTION, sun, mercury),
                                 AspectInfo::create(Aspect::CONJUNCTION, sun, venus)};
    Calc::injectInheritedConjunctions(list);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2]->aspectType, Aspect::CONJUNCTION);
    EXPECT_EQ(list[2]->object1, mercury);
    EXPECT_EQ(list[2]->object2, venus);

    // Any aspect already between the two, in either order, blocks it.
    list = {AspectInfo::create(Aspect::CONJUNCTION, sun, mercury), AspectInfo::create(Aspect::CONJUNCTION, sun, venus),
            AspectInfo::create(Aspect::NONE, venus, mercury)};
    Calc::injectInheritedConjunctions(list);
    EXPECT_EQ(list.size(), 3);

    // A shared second point links the first points.
    list = {AspectInfo::create(Aspect::CONJUNCTION, mercury, sun), AspectInfo::create(Aspect::CONJUNCTION, venus, sun)};
    Calc::injectInheritedConjunctions(list);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2]->object1, mercury);
    EXPECT_EQ(list[2]->object2, venus);

    // A chain (the Moon second in one, first in the other) adds nothing, nor does an angle.
    list = {AspectInfo::create(Aspect::CONJUNCTION, sun, moon), AspectInfo::create(Aspect::CONJUNCTION, moon, mercury),
            AspectInfo::create(Aspect::CONJUNCTION, sun, point("n", 12))};
    Calc::injectInheritedConjunctions(list);
    EXPECT_EQ(list.size(), 3);

    // Records, not values: an equal but distinct Mercury is another point.
    const auto twin = planet(Planet::MERCURY, 24);
    list = {AspectInfo::create(Aspect::CONJUNCTION, sun, mercury), AspectInfo::create(Aspect::CONJUNCTION, sun, venus),
            AspectInfo::create(Aspect::NONE, twin, venus)};
    Calc::injectInheritedConjunctions(list);
    EXPECT_EQ(list.size(), 4);

    // Through the full search: the inherited one comes last.
    const auto found = Calc::aspects({sun, mercury, venus}, point("n", 200), point("o", 110));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.last()->object1, mercury);
    EXPECT_EQ(found.last()->object2, venus);
}

TEST_F(Aspects, AnOrbTableWithoutSomePointsStillComputesTheChart)
{
    // Stored settings whose orb table names only the Sun, and settings edited to lose the Moon's row:
    // the missing points take the default orbs, and the chart has the aspects of the defaults.
    const double jd = 2451545.0;
    App::setSettings(Settings());
    const CalculationResult reference = Calc::radix(GeoPosition(19.04, 47.5), 80, jd);

    App::setSettings(Settings::fromMap(parseJson(QStringLiteral(R"({"orbises": {"planets": {"A": {"M": 15}}}})"))));
    EXPECT_EQ(Calc::radix(GeoPosition(19.04, 47.5), 80, jd).aspects.size(), reference.aspects.size());

    Settings edited;
    edited.orbises.planets.remove(QStringLiteral("B"));
    App::setSettings(edited);
    EXPECT_EQ(Calc::radix(GeoPosition(19.04, 47.5), 80, jd).aspects.size(), reference.aspects.size());
    EXPECT_EQ(App::settings().orbises.planetOrb(QStringLiteral("B"), Aspect::TRINE), 8);
}
