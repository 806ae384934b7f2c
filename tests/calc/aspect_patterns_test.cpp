#include "calc/aspect_patterns.h"
#include "core/app.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// A chart made by hand: the planets (longitude and house) and exactly the aspects a case lists, so a
// pattern shows only what the search makes of them.
class AspectPatterns : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }

    PlanetInfoPtr put(Planet planet, double longitude, int house = 1)
    {
        auto p = std::make_shared<PlanetInfo>(planet, house, longitude, 1.0);
        m_planets.append(p);
        return p;
    }
    void aspect(Aspect type, const AstroObjectPtr& first, const AstroObjectPtr& second)
    {
        m_aspects.append(AspectInfo::create(type, first, second));
    }
    QList<AspectPattern> patterns() const { return getAspectPatterns(m_aspects, m_planets); }

    QList<PlanetInfoPtr> m_planets;
    QList<AspectInfoPtr> m_aspects;
};

AspectPattern pattern(const QString& key, std::initializer_list<Planet::Value> planets)
{
    AspectPattern p{key, {}};
    for (Planet::Value v : planets)
        p.planets.append(v);
    return p;
}

std::string describe(const QList<AspectPattern>& list)
{
    std::string s;
    for (const AspectPattern& p : list) {
        s += p.name.toStdString() + " ";
        for (Planet pl : p.planets)
            s += pl.value().toStdString();
        s += "; ";
    }
    return s;
}

using P = Planet;
const QString kTSquare = QStringLiteral("tkvadrat");

} // namespace

TEST_F(AspectPatterns, NoConfigurationGivesNothing)
{
    auto sun = put(P::SUN, 10), moon = put(P::MOON, 70), mars = put(P::MARS, 200);
    aspect(Aspect::SEXTILE, sun, moon);
    aspect(Aspect::OPPOSITION, sun, mars);
    EXPECT_TRUE(patterns().isEmpty());
}

TEST_F(AspectPatterns, TSquareIsWidenedByConjunctionsAndNeverHoldsAnAngleOrANode)
{
    auto sun = put(P::SUN, 10), moon = put(P::MOON, 190), venus = put(P::VENUS, 101), mars = put(P::MARS, 100);
    aspect(Aspect::OPPOSITION, sun, moon);
    aspect(Aspect::SQUARE, sun, mars);
    aspect(Aspect::SQUARE, moon, mars);
    EXPECT_EQ(patterns(), (QList<AspectPattern>{pattern(kTSquare, {P::SUN, P::MOON, P::MARS})})) << describe(patterns());

    // Venus conjunct the apex joins the pattern (whatever the conjunction rule of the settings).
    App::settings().rules.conjunction = ConjunctionRule::HOUSE;
    aspect(Aspect::CONJUNCTION, venus, mars);
    EXPECT_EQ(patterns(), (QList<AspectPattern>{pattern(kTSquare, {P::SUN, P::MOON, P::VENUS, P::MARS})}))
        << describe(patterns());

    // The same shape with the ascendant or a node at the apex is no pattern.
    for (const char* glyph : {"n", "o", "K"}) {
        m_aspects.clear();
        AstroObjectPtr apex;
        if (QLatin1String(glyph) == QLatin1String("K"))
            apex = put(P::MOON_ASC_NODE, 100);
        else
            apex = std::make_shared<AstroObject>(QString::fromLatin1(glyph), 100.0);
        aspect(Aspect::OPPOSITION, sun, moon);
        aspect(Aspect::SQUARE, sun, apex);
        aspect(Aspect::SQUARE, moon, apex);
        EXPECT_TRUE(patterns().isEmpty()) << glyph;
    }
}

// For an opposition P-Q, a planet quincunx P and semisextile Q wins; only without one does a planet
// semisextile P and quincunx Q count.
TEST_F(AspectPatterns, ResolvedPatternPrefersTheFirstListSideOfTheFirstEnd)
{
    auto sun = put(P::SUN, 0), jupiter = put(P::JUPITER, 30), saturn = put(P::SATURN, 180);
    auto mars = put(P::MARS, 150);
    aspect(Aspect::SEMISEXTILE, sun, jupiter);
    aspect(Aspect::OPPOSITION, sun, saturn);
    aspect(Aspect::QUINCUNX, jupiter, saturn);
    const QList<AspectInfoPtr> withoutMars = m_aspects;
    aspect(Aspect::QUINCUNX, sun, mars);
    aspect(Aspect::SEMISEXTILE, mars, saturn);
    const QString key = QStringLiteral("nevelooppozicio");
    EXPECT_EQ(patterns(), (QList<AspectPattern>{pattern(key, {P::SUN, P::MARS, P::SATURN})})) << describe(patterns());

    m_aspects = withoutMars;
    EXPECT_EQ(patterns(), (QList<AspectPattern>{pattern(key, {P::SUN, P::JUPITER, P::SATURN})}))
        << describe(patterns());
}

// Four planets in a grand cross: the cross once (whichever squares find it) and its four T-squares,
// sorted by key.
TEST_F(AspectPatterns, GrandCrossAndItsTSquaresSortedByKey)
{
    auto sun = put(P::SUN, 0), moon = put(P::MOON, 90), mars = put(P::MARS, 180), saturn = put(P::SATURN, 270);
    aspect(Aspect::SQUARE, sun, moon);
    aspect(Aspect::OPPOSITION, sun, mars);
    aspect(Aspect::SQUARE, sun, saturn);
    aspect(Aspect::SQUARE, moon, mars);
    aspect(Aspect::OPPOSITION, moon, saturn);
    aspect(Aspect::SQUARE, mars, saturn);
    const QList<AspectPattern> expected = {
        pattern(QStringLiteral("keresztkvadrat"), {P::SUN, P::MOON, P::MARS, P::SATURN}),
        pattern(kTSquare, {P::SUN, P::MOON, P::MARS}),
        pattern(kTSquare, {P::SUN, P::MARS, P::SATURN}),
        pattern(kTSquare, {P::SUN, P::MOON, P::SATURN}),
        pattern(kTSquare, {P::MOON, P::MARS, P::SATURN}),
    };
    EXPECT_EQ(patterns(), expected) << describe(patterns());
}

// A kite needs the opposition on the grand trine's first planet; on another one only the grand trine
// stays. The grand trine found again with the kite's opposition widened is not repeated.
TEST_F(AspectPatterns, GrandTrineAndKite)
{
    auto sun = put(P::SUN, 10), mars = put(P::MARS, 130), jupiter = put(P::JUPITER, 250), saturn = put(P::SATURN, 190);
    aspect(Aspect::TRINE, sun, mars);
    aspect(Aspect::TRINE, sun, jupiter);
    aspect(Aspect::TRINE, mars, jupiter);
    const QList<AspectInfoPtr> trines = m_aspects;
    aspect(Aspect::OPPOSITION, sun, saturn);
    EXPECT_EQ(patterns(), (QList<AspectPattern>{pattern(QStringLiteral("nagytrigon"), {P::SUN, P::MARS, P::JUPITER}),
                                                pattern(QStringLiteral("sarkany"),
                                                        {P::SUN, P::MARS, P::JUPITER, P::SATURN})}))
        << describe(patterns());

    m_aspects = trines;
    aspect(Aspect::OPPOSITION, mars, saturn);
    EXPECT_EQ(patterns(), (QList<AspectPattern>{pattern(QStringLiteral("nagytrigon"), {P::SUN, P::MARS, P::JUPITER})}))
        << describe(patterns());
}

TEST_F(AspectPatterns, StelliumOfLinkedConjunctions)
{
    auto sun = put(P::SUN, 100, 10), mercury = put(P::MERCURY, 105, 10), venus = put(P::VENUS, 110, 10);
    aspect(Aspect::CONJUNCTION, sun, mercury);
    EXPECT_TRUE(patterns().isEmpty()); // two planets are no stellium

    // Venus joins through Mercury; house and sign group find the same three: one stellium.
    aspect(Aspect::CONJUNCTION, mercury, venus);
    const QString key = QStringLiteral("stellium");
    EXPECT_EQ(patterns(), (QList<AspectPattern>{pattern(key, {P::SUN, P::MERCURY, P::VENUS})})) << describe(patterns());

    // Mars conjunct Venus from the next house and sign does not extend the groups, but the widening of
    // the recorded pattern takes it in.
    auto mars = put(P::MARS, 121, 11);
    aspect(Aspect::CONJUNCTION, venus, mars);
    EXPECT_EQ(patterns(), (QList<AspectPattern>{pattern(key, {P::SUN, P::MERCURY, P::VENUS, P::MARS})}))
        << describe(patterns());
}
