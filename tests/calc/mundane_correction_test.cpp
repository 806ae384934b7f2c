#include "calc/mundane_correction.h"
#include "core/app.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// A hand-made chart: equal houses from 0 Aries (so horizon and mundane houses share their signs) and
// planets whose house numbers are given with them.
class Mundane : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        for (int n = 0; n < 12; ++n)
            houses.append(std::make_shared<HouseCuspInfo>(n + 1, n * 30.0));
        const double longitudes[] = {130, 200, 70, 50, 10, 250, 280, 310, 340, 220, 15, 195};
        for (int i = 0; i < 12; ++i)
            planets.append(std::make_shared<PlanetInfo>(Planet(Planet::Value(i)), int(longitudes[i] / 30) + 1,
                                                        longitudes[i], 0.5));
    }

    PlanetInfoPtr& at(Planet p) { return planets[p.index()]; }
    void place(Planet p, double longitude, int house)
    {
        at(p) = std::make_shared<PlanetInfo>(p, house, longitude, 0.5);
    }
    AspectInfoPtr aspect(Aspect type, Planet a, Planet b) { return AspectInfo::create(type, at(a), at(b)); }
    const MundaneCorrectionHouseSummary& summary(const MundaneCorrectionResult& r, int house)
    {
        return *r.houses.at(MundaneHouseKey(house));
    }

    QList<HouseCuspInfoPtr> houses;
    QList<PlanetInfoPtr> planets;
};

} // namespace

TEST_F(Mundane, HousesAndAxesInOrder)
{
    const MundaneCorrectionResult r = calcMundaneCorrection({}, houses, planets);
    ASSERT_EQ(r.houses.size(), 16);
    int n = 1;
    for (const auto& [key, value] : r.houses) {
        if (n <= 12) {
            EXPECT_EQ(std::get<int>(key), n);
        }
        ++n;
    }
    const auto keys = r.houses.keys();
    EXPECT_EQ(std::get<Axes>(keys[12]), Axes::ASC);
    EXPECT_EQ(std::get<Axes>(keys[13]), Axes::MC);
    EXPECT_EQ(std::get<Axes>(keys[14]), Axes::DSC);
    EXPECT_EQ(std::get<Axes>(keys[15]), Axes::IC);
    // Houses that coincide with their signs agree everywhere.
    EXPECT_TRUE(r.allHousesMatch);

    // Rulers of the natural houses.
    struct Case {
        int house;
        Planet lord;
        std::optional<Planet> analogical;
    };
    const Case cases[] = {{1, Planet::MARS, {}}, {8, Planet::MARS, Planet::PLUTO}, {11, Planet::SATURN, Planet::URANUS},
                          {12, Planet::JUPITER, Planet::NEPTUNE}, {5, Planet::SUN, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.house);
        const MundaneCorrectionHouseInfo& m = summary(r, c.house).mundane;
        EXPECT_EQ(m.lord, c.lord);
        EXPECT_EQ(m.analogicalLord, c.analogical);
        EXPECT_EQ(m.analogicalLordZodiac.has_value(), c.analogical.has_value());
        EXPECT_EQ(m.analogicalLordHouse.has_value(), c.analogical.has_value());
        EXPECT_EQ(m.lordHouse, at(c.lord)->house);
    }
    // The axis form holds no house planets.
    EXPECT_TRUE(r.houses.at(MundaneHouseKey(Axes(Axes::ASC)))->horizon.planets.isEmpty());
}

TEST_F(Mundane, SignBoundariesBelongToBothMundaneHouses)
{
    place(Planet::SATURN, 30.0, 2);
    place(Planet::URANUS, 0.0, 1);
    const MundaneCorrectionResult r = calcMundaneCorrection({}, houses, planets);
    EXPECT_TRUE(summary(r, 1).mundane.planets.contains(Planet::SATURN));
    EXPECT_TRUE(summary(r, 2).mundane.planets.contains(Planet::SATURN));
    EXPECT_TRUE(summary(r, 12).mundane.planets.contains(Planet::URANUS));
    EXPECT_TRUE(summary(r, 1).mundane.planets.contains(Planet::URANUS));
    // The horizon side goes by the planet's house number only.
    EXPECT_FALSE(summary(r, 1).horizon.planets.contains(Planet::SATURN));
    // Nodes are never house planets.
    for (const auto& [key, s] : r.houses) {
        EXPECT_FALSE(s->mundane.planets.contains(Planet::MOON_ASC_NODE));
        EXPECT_FALSE(s->horizon.planets.contains(Planet::MOON_DESC_NODE));
    }
}

TEST_F(Mundane, AspectPairsAndConjunctionsOfTheLord)
{
    // House 3 (Gemini, ruled by Mercury at 70 in house 3).
    place(Planet::VENUS, 65.0, 3);
    place(Planet::MARS, 155.0, 3);
    const QList<AspectInfoPtr> aspects = {
        aspect(Aspect::SQUARE, Planet::VENUS, Planet::MARS),           // both house planets: Mars' row only
        aspect(Aspect::CONJUNCTION, Planet::MERCURY, Planet::VENUS),   // conjunct the lord (same sign)
        aspect(Aspect::CONJUNCTION, Planet::MOON_ASC_NODE, Planet::MERCURY), // a node: ignored
        aspect(Aspect::OPPOSITION, Planet::JUPITER, Planet::MERCURY),  // the lord opposed: Jupiter's row
    };
    const MundaneCorrectionResult r = calcMundaneCorrection(aspects, houses, planets);
    const MundaneCorrectionHouseInfo& h = summary(r, 3).horizon;
    EXPECT_EQ(h.lord, Planet::MERCURY);
    EXPECT_EQ(h.planets, (QList<Planet>{Planet::MERCURY, Planet::VENUS, Planet::MARS}));
    EXPECT_EQ(h.lordConjunctions, QList<Planet>{Planet::VENUS});
    QList<Planet> pairs(h.lordAspectPairs.begin(), h.lordAspectPairs.end());
    // Mars' row (Sun, Venus), then Jupiter's row for the lord (Mercury, Saturn) and, the lord being a
    // house planet as well, Jupiter's row again (kept once).
    EXPECT_EQ(pairs, (QList<Planet>{Planet::SUN, Planet::VENUS, Planet::MERCURY, Planet::SATURN}));

    // The analogies are whole identity groups, each once, in the order first met: the lord's sign (Gemini),
    // its conjunction (Venus), the house planets (Mars) and the pairs (Sun, Saturn). House 2 meets some of the
    // same groups in another order: the lord Venus stands in Gemini and its square brings in Mars' row.
    using Z = Zodiac;
    using P = Planet;
    const QList<Analogy> gemini{Z(Z::GEMINI), 3, P(P::MERCURY), Z(Z::VIRGO), 6};
    const QList<Analogy> taurus{Z(Z::TAURUS), 2, P(P::VENUS), Z(Z::LIBRA), 7};
    const QList<Analogy> aries{Z(Z::ARIES), 1, P(P::MARS), Z(Z::SCORPIO), 8, P(P::PLUTO)};
    const QList<Analogy> leo{Z(Z::LEO), 5, P(P::SUN)};
    const QList<Analogy> capricorn{Z(Z::CAPRICORN), 10, P(P::SATURN), Z(Z::AQUARIUS), 11, P(P::URANUS)};
    const auto analogiesOf = [](const MundaneCorrectionHouseInfo& info) {
        return QList<Analogy>(info.analogies.begin(), info.analogies.end());
    };
    EXPECT_EQ(analogiesOf(h), gemini + taurus + aries + leo + capricorn);
    EXPECT_EQ(analogiesOf(summary(r, 2).horizon), gemini + taurus + leo);

    // Under the house rule a conjunction across a cusp is no conjunction, and adds no pair either.
    App::settings().rules.conjunction = ConjunctionRule::HOUSE;
    place(Planet::JUPITER, 92.0, 4);
    const MundaneCorrectionResult byHouse =
        calcMundaneCorrection({aspect(Aspect::CONJUNCTION, Planet::MERCURY, Planet::JUPITER)}, houses, planets);
    EXPECT_TRUE(summary(byHouse, 3).horizon.lordConjunctions.isEmpty());
    EXPECT_TRUE(summary(byHouse, 3).horizon.lordAspectPairs.isEmpty());
}

TEST_F(Mundane, AxesUseTheDecanOfTheirCusp)
{
    // Cusp 1 at 0 Aries: the decan sign is Aries (row Aries, 1, Mars). Mars in Aries matches.
    place(Planet::MARS, 5.0, 1);
    EXPECT_TRUE(calcMundaneCorrection({}, houses, planets).houses.at(MundaneHouseKey(Axes(Axes::ASC)))->isMatching);

    MundaneCorrectionHouseInfo none;
    none.lordZodiac = Zodiac::TAURUS;
    none.lordDecade = Zodiac::TAURUS;
    none.lordHouse = 2;
    EXPECT_FALSE(checkDecadeAnalogies(Zodiac::ARIES, none, none));
    MundaneCorrectionHouseInfo conjunct = none;
    conjunct.lordConjunctions = {Planet::MARS};
    EXPECT_TRUE(checkDecadeAnalogies(Zodiac::ARIES, none, conjunct));
    MundaneCorrectionHouseInfo inHouse = none;
    inHouse.analogicalLordHouse = 1;
    EXPECT_TRUE(checkDecadeAnalogies(Zodiac::ARIES, inHouse, none));
}

TEST_F(Mundane, MissingRulerFails)
{
    planets.removeAt(Planet::MARS);
    EXPECT_THROW(calcMundaneCorrection({}, houses, planets), Error);
}
