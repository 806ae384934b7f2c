#include "calc/calc.h"
#include "core/app.h"
#include "core/settings/settings.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace orvelle;
using P = Planet;

namespace {

// A chart made by hand: the planets with their houses and exactly the aspects a case lists.
class HouseAnalogiesTest : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }

    PlanetInfoPtr put(Planet planet, double longitude, int house)
    {
        auto p = std::make_shared<PlanetInfo>(planet, house, longitude, 1.0);
        m_planets.append(p);
        return p;
    }
    void aspect(Aspect type, const AstroObjectPtr& first, const AstroObjectPtr& second)
    {
        m_aspects.append(AspectInfo::create(type, first, second));
    }
    // Members as "letter, then s for secondary and c for via conjunction".
    QStringList analogies(double cuspLongitude, int house = 1) const
    {
        QStringList out;
        const HouseAnalogies set = Calc::getHouseAnalogies(HouseCuspInfo(house, cuspLongitude), m_aspects, m_planets);
        for (const PlanetAnalogy& a : set.items())
            out << a.planet.value() + (a.isSecondary ? "s" : "") + (a.viaConjunction ? "c" : "");
        return out;
    }

    QList<PlanetInfoPtr> m_planets;
    QList<AspectInfoPtr> m_aspects;
};

} // namespace

TEST_F(HouseAnalogiesTest, RulersThenPlanetsInTheHouse)
{
    put(P::SUN, 130, 1);
    put(P::MOON_ASC_NODE, 131, 1); // nodes never stand for a house
    put(P::VENUS, 300, 6);
    EXPECT_EQ(analogies(215, 8), QStringList({"E", "J"})) << "Scorpio: Mars, then Pluto";
    EXPECT_EQ(analogies(125), QStringList({"A"})) << "Leo with the Sun inside: the Sun once";
    EXPECT_EQ(analogies(5), QStringList({"E", "A"}));
}

TEST_F(HouseAnalogiesTest, ConjunctionChainsFollowTheListOrder)
{
    auto mars = put(P::MARS, 10, 3);
    auto venus = put(P::VENUS, 12, 3);
    auto jupiter = put(P::JUPITER, 14, 3);
    // Venus joins through Mars, but Jupiter's conjunction with Venus came earlier in the list.
    aspect(Aspect::CONJUNCTION, venus, jupiter);
    aspect(Aspect::CONJUNCTION, mars, venus);
    EXPECT_EQ(analogies(5), QStringList({"E", "Dc"}));

    m_aspects.clear();
    aspect(Aspect::CONJUNCTION, mars, venus);
    aspect(Aspect::CONJUNCTION, venus, jupiter);
    EXPECT_EQ(analogies(5), QStringList({"E", "Dc", "Fsc"}));
}

TEST_F(HouseAnalogiesTest, ConjunctionsWithNodesAxesOrOtherAspectsAddNothing)
{
    auto mars = put(P::MARS, 10, 3);
    auto node = put(P::MOON_ASC_NODE, 11, 3);
    auto saturn = put(P::SATURN, 100, 6);
    auto asc = std::make_shared<AstroObject>(QStringLiteral("n"), 10.5);
    aspect(Aspect::CONJUNCTION, mars, node);
    aspect(Aspect::CONJUNCTION, asc, mars);
    aspect(Aspect::SQUARE, mars, saturn);
    EXPECT_EQ(analogies(5), QStringList({"E"}));
}

TEST_F(HouseAnalogiesTest, EqualityAndOrder)
{
    // The second Saturn is dropped: a planet keeps its first member and that member's flags.
    const HouseAnalogies set{{P::SATURN, true, true}, {P::MARS, false, false}, {P::SATURN, false, false},
                             {P::VENUS, true, true}, {P::JUPITER, false, true}};
    ASSERT_EQ(set.size(), 4);
    EXPECT_TRUE(set.at(0).isSecondary);

    QStringList sorted;
    for (const PlanetAnalogy& a : sortedAnalogies(set))
        sorted << a.toString();
    EXPECT_EQ(sorted, QStringList({"E", "F", "D", "G"}));
}
