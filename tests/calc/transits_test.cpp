/*
 * Checks which contacts between natal points and a transit chart are reported, what that chart
 * carries, and how fixed stars narrow contacts down to the royal transits and their keys. Most
 * inputs are built backwards: a test first asks the ephemeris where a transiting body stands, then
 * puts natal points or stars at a chosen distance from it. Results are matched by shared pointer,
 * so a test must keep the very objects it passes in. Language, texts and settings are
 * process-wide, and the fixture puts them back around the tests.
 */
#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "calc/transits.h"
#include "core/app.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"

#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// Settings are replaced before a test and language and texts cleaned up after it, so the Hungarian
// title test cannot leak into its neighbours, even when one of its assertions fails.
class Transits : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }
    void TearDown() override
    {
        App::setCurrentLanguageCode(QStringLiteral("en"));
        Texts::reset();
    }
};

const GeoLocation kBudapestLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("Hungary"),
                            QStringLiteral("Europe/Budapest"), 5400);

PlanetInfoPtr planetWithSpeed(Planet p, double longitude, double speed = 0.5)
{
    return std::make_shared<PlanetInfo>(p, 1, longitude, speed);
}

FixedStarObjectPtr star(const char* name, double longitude)
{
    return std::make_shared<FixedStarObject>(QString::fromLatin1(name), QStringList(), QString(), longitude);
}

// Builds twelve equal houses of 30 degrees from the ascendant. The midheaven is set on its own and
// need not fall on the tenth cusp, which lets a test put both angles wherever it wants a contact.
CuspCollection cuspsWith(double ascendant, double midheaven)
{
    CuspCollection c;
    // Without the reduction an ascendant of 202 would give the seventh cusp 382 instead of 22.
    for (int i = 0; i < 12; ++i)
        c.houses.append(std::make_shared<HouseCuspInfo>(i + 1, NumExtension::normalize(ascendant + 30 * i)));
    c.ASC = std::make_shared<AstroObject>(QStringLiteral("n"), ascendant);
    c.MC = std::make_shared<AstroObject>(QStringLiteral("o"), midheaven);
    return c;
}

// 2024-10-15 12:00 at Budapest (10:00 UT): the transit Sun stands near 202 degrees, so the natal points
// below share its binary exponent and their differences from it are exact.
const ChartDateTime kReading(2024, 10, 15, 12, 0);
// The same instant as kReading, given in universal time: 12:00 on the Budapest clock less two
// hours of summer time. Change the two together, or the reading and the Julian day passed to
// getTransits disagree.
const double kMoment = julianDay(2024, 10, 15, 10.0, CalendarType::Gregorian);

TransitsResult transitsFor(const QList<PlanetInfoPtr>& natal, const CuspCollection& cusps,
                           TransitZoneRule rule = {})
{
    return getTransits(cusps, kReading, 80, natal, kBudapestLocation, kMoment, rule);
}

// Gives the aspect of the first item that joins this natal object to the transit point with the
// glyph. The natal side is compared by pointer, so an equal copy would not be found.
std::optional<Aspect> contact(const TransitsResult& r, const AstroObjectPtr& natal, const QString& transitGlyph)
{
    for (const TransitsResultItem& item : r.items)
        if (item.natal == natal && item.transit->glyph == transitGlyph)
            return item.aspect;
    // No contact is a value of its own here, so a test can expect it in the same table as the
    // aspects.
    return std::nullopt;
}

} // namespace

TEST_F(Transits, ContactsWithinExactlyOneDegree)
{
    const double sun = eph::calc(kMoment, eph::Sun).lon;
    // With the Sun at 190 or more, sun - 61 is at least 129 and stays in the range from 128 to 256
    // where doubles are evenly spaced. The difference is then exactly 61, and the edge case tests
    // the limit and not a rounding error.
    ASSERT_GE(sun, 128.0 + 62);
    struct Case {
        double natal;
        std::optional<Aspect> aspect;
    } const cases[] = {
        {sun - 61, Aspect::SEXTILE},      // one degree off: still a contact
        {sun - 61.0001, std::nullopt},    // just beyond
        {sun - 59, Aspect::SEXTILE},
        {sun - 181, Aspect::OPPOSITION},  // 181 apart counts as 179
        {sun - 1, Aspect::CONJUNCTION},
        {sun - 44.5, Aspect::SEMISQUARE}, // first in order wins, the fixed orb only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.natal - sun);
        const auto natal = planetWithSpeed(Planet::MARS, c.natal);
        const TransitsResult r = transitsFor({natal}, cuspsWith(0.5, 271.3));
        // Comparing optionals catches a missing contact, an unwanted one and a wrong aspect in one
        // check.
        EXPECT_EQ(contact(r, natal, QStringLiteral("A")), c.aspect);
    }
}

TEST_F(Transits, AnglesTakePartAndNodesNever)
{
    // A first run without natal planets, made just to learn where the transit ascendant falls for
    // this moment and place. The second run uses that longitude as its natal midheaven.
    const TransitsResult probe = transitsFor({}, cuspsWith(0, 270));
    const double ascendant = probe.transitChart.ASC->longitude;
    const double sun = eph::calc(kMoment, eph::Sun).lon;
    // A natal node on the transit Sun, the natal ascendant on it too, the natal midheaven on the transit
    // ascendant.
    const auto node = planetWithSpeed(Planet::MOON_ASC_NODE, sun);
    // Kept in a variable because the checks below look up cusps.ASC and cusps.MC by pointer.
    const CuspCollection cusps = cuspsWith(sun, ascendant);
    const TransitsResult r = transitsFor({node}, cusps);
    EXPECT_EQ(contact(r, cusps.ASC, QStringLiteral("A")), Aspect::CONJUNCTION);
    EXPECT_EQ(contact(r, cusps.MC, QStringLiteral("n")), Aspect::CONJUNCTION);
    for (const TransitsResultItem& item : r.items) {
        // The node stands exactly on the transit Sun, so it would show up as a conjunction if
        // natal nodes were not left out.
        EXPECT_NE(item.natal, node);
        EXPECT_FALSE(item.transit->glyph == u"K" || item.transit->glyph == u"L");
    }
    // Natal points in order: the ascendant's contacts before the midheaven's.
    qsizetype lastAsc = -1, firstMc = r.items.size();
    // Finds the last ascendant item and the first midheaven item. Comparing these two proves that
    // the groups do not interleave, which comparing the first of each would not. The contacts
    // expected above show that both indexes are really set.
    for (qsizetype i = 0; i < r.items.size(); ++i) {
        if (r.items[i].natal == cusps.ASC)
            lastAsc = i;
        if (r.items[i].natal == cusps.MC)
            firstMc = std::min(firstMc, i);
    }
    EXPECT_LT(lastAsc, firstMc);
}

TEST_F(Transits, TransitChartCarriesTitlePlaceAndTheInstantUnderTheZoneRule)
{
    TransitsResult r = transitsFor({}, cuspsWith(0, 270));
    EXPECT_EQ(r.transitChart.title, QStringLiteral("Transit"));
    EXPECT_EQ(r.transitChart.location, kBudapestLocation);
    // The date and time keep the wall clock reading of 12 although they are marked as UTC; the
    // converted instant is in gmt.
    EXPECT_TRUE(r.transitChart.dateTime.isUtc());
    EXPECT_EQ(r.transitChart.dateTime.hour(), 12);
    EXPECT_DOUBLE_EQ(r.transitChart.julianDay, kMoment);
    EXPECT_EQ(r.transitChart.gmt.time.hour(), 10); // summer time in Budapest

    // A manual offset of 5400 seconds is 1 h 30 min, so 12:00 becomes 10:30 in place of the 10:00
    // that the zone gives.
    r = transitsFor({}, cuspsWith(0, 270), {TimeZoneType::MANUAL, 5400});
    EXPECT_EQ(r.transitChart.gmt.time.hour(), 10);
    EXPECT_EQ(r.transitChart.gmt.time.minute(), 30);

    // The language code is set before the texts are loaded, so that init picks up the Hungarian
    // ones.
    App::setCurrentLanguageCode(QStringLiteral("hu"));
    Texts::init();
    EXPECT_EQ(transitsFor({}, cuspsWith(0, 270)).transitChart.title, QStringLiteral("Tranzit"));
}

namespace {

// A day of 2020-12-21, when Jupiter and Saturn stood a tenth of a degree apart.
const double kGreatConjunction = julianDay(2020, 12, 21, 18.0, CalendarType::Gregorian);

} // namespace

TEST_F(Transits, RoyalTransitNeedsAnExactAspectAndAStar)
{
    // Positions come from the calculation instead of literals, so the offsets below hold to a
    // fraction of a degree. The list is indexed by the Planet values.
    const QList<PlanetInfoPtr> sky = Calc::planetPositions(kGreatConjunction, std::nullopt);
    const double mars = sky[Planet::MARS]->longitude;
    const double jupiter = sky[Planet::JUPITER]->longitude;
    const double saturn = sky[Planet::SATURN]->longitude;
    const double venus = sky[Planet::VENUS]->longitude;

    const auto natalSun = planetWithSpeed(Planet::SUN, NumExtension::normalize(mars + 90.5));   // square Mars, 0.5 off
    const auto natalMoon = planetWithSpeed(Planet::MOON, NumExtension::normalize(mars + 93));   // in orb, 3 off
    const auto natalMercury = planetWithSpeed(Planet::MERCURY, NumExtension::normalize(venus + 120)); // exact, no star
    // An exact square to Mars, which also has a star on it: the node would make a second item if
    // nodes were not skipped.
    const auto natalNode = planetWithSpeed(Planet::MOON_ASC_NODE, NumExtension::normalize(mars + 90));
    // OnMars is half a degree from Mars. Between is about 0.05 from both Jupiter and Saturn; the
    // plain mean works because the two do not lie on either side of 0 degrees.
    const QList<FixedStarObjectPtr> transitStars = {
        star("OnMars", NumExtension::normalize(mars + 0.5)),
        star("Between", NumExtension::normalize((jupiter + saturn) / 2)),
        star("Far", NumExtension::normalize(mars + 40)),
    };
    const auto natalStar = star("OnMercury", natalMercury->longitude + 5); // not on Mercury
    const RoyalTransitResult r = getRoyalTransit({natalStar}, {natalSun, natalMoon, natalMercury, natalNode},
                                                 kGreatConjunction, transitStars);

    ASSERT_EQ(r.transitPlanets.size(), 10);
    EXPECT_EQ(r.transitFixedStars, transitStars);
    ASSERT_EQ(r.items.size(), 1) << "only the Sun's square to Mars carries a star";
    // A reference into r, used again for the keys below, so r must stay alive and unchanged.
    const RoyalTransitResultItem& item = r.items.first();
    EXPECT_EQ(item.natalPlanet, natalSun);
    EXPECT_EQ(item.transitPlanet->planet, Planet::MARS);
    EXPECT_EQ(item.aspect->aspectType, Aspect::SQUARE);
    EXPECT_TRUE(item.natalFixedStars.isEmpty());
    ASSERT_EQ(item.transitFixedStars.size(), 1);
    EXPECT_EQ(item.transitFixedStars.first()->name, QStringLiteral("OnMars"));

    // Stars on transiting planets, each once though one stands on both Jupiter and Saturn.
    QStringList active;
    for (const auto& s : r.activeFixedStars)
        active << s->name;
    // Between is listed although no item uses it: with natal planets given, this list does not
    // depend on the aspects found.
    EXPECT_EQ(active, (QStringList{QStringLiteral("OnMars"), QStringLiteral("Between")}));

    // The same contacts as keys: sign and planet letters, and the aspect letter.
    const QSet<RoyalTransitActiveKey> keys =
        getRoyalTransitActiveKeys({natalStar}, {natalSun, natalMoon, natalMercury, natalNode}, transitStars, kGreatConjunction);
    // The key function takes the transit stars before the moment, the other way round from
    // getRoyalTransit.
    EXPECT_EQ(keys, QSet<RoyalTransitActiveKey>{RoyalTransitActiveKey::of(item)});
    EXPECT_EQ(RoyalTransitActiveKey::of(item).natal, natalSun->zodiac.value() + QStringLiteral("A"));
    EXPECT_EQ(RoyalTransitActiveKey::of(item).aspect, QStringLiteral("R"));

    // A star on the natal planet is enough; without natal planets nothing is gathered.
    const auto onMercury = star("OnMercury", natalMercury->longitude + 0.3);
    const RoyalTransitResult withNatalStar = getRoyalTransit({onMercury}, {natalMercury}, kGreatConjunction, transitStars);
    // (The Moon of that day stands near Mercury's place as well.)
    ASSERT_FALSE(withNatalStar.items.isEmpty());
    // The Moon may add items of its own, so Venus is searched for and not expected at a fixed
    // index.
    bool venusFound = false;
    for (const RoyalTransitResultItem& i : withNatalStar.items) {
        venusFound = venusFound || i.transitPlanet->planet == Planet::VENUS;
        EXPECT_EQ(i.natalFixedStars, QList<FixedStarObjectPtr>{onMercury});
        EXPECT_TRUE(i.aspect->withinOneDegree);
    }
    EXPECT_TRUE(venusFound);
    const RoyalTransitResult empty = getRoyalTransit({onMercury}, {}, kGreatConjunction, transitStars);
    EXPECT_TRUE(empty.items.isEmpty());
    EXPECT_TRUE(empty.activeFixedStars.isEmpty());
}

TEST_F(Transits, RoyalTransitComputesTheStarsOfTheMomentUnlessGiven)
{
    const RoyalTransitResult r = getRoyalTransit({}, {}, kGreatConjunction);
    EXPECT_EQ(r.transitFixedStars.size(), Calc::fixedStars(kGreatConjunction).size());
    // Guards the comparison above, which two empty lists would also pass.
    EXPECT_GT(r.transitFixedStars.size(), 90);
}

// A transiting Moon that enters a sign between two moments gives another key, the contact being the same.
TEST_F(Transits, ActiveKeyFollowsTheTransitingSign)
{
    const double entry = eph::moonCrossing(150, kGreatConjunction); // into Virgo
    // 240 - 150 = 90, and the star 0.2 degrees away supplies the star that a royal transit needs.
    const auto natalSun = planetWithSpeed(Planet::SUN, 240);                  // square the Moon at 150
    const QList<FixedStarObjectPtr> natalStars = {star("OnSun", 240.2)};
    // One hour before and after the entry. The Moon covers roughly half a degree an hour, so it is
    // near 149.5 and then 150.5, within one degree of the square both times.
    const auto before = getRoyalTransitActiveKeys(natalStars, {natalSun}, {}, entry - 1.0 / 24);
    const auto after = getRoyalTransitActiveKeys(natalStars, {natalSun}, {}, entry + 1.0 / 24);
    // Sign letters run from a for Aries: 240 / 30 = 8 gives the ninth letter, i, while the Moon
    // passes from e (120 to 150) to f. Just the transit part differs between the two keys.
    const RoyalTransitActiveKey leo{QStringLiteral("iA"), QStringLiteral("eB"), QStringLiteral("R")};
    const RoyalTransitActiveKey virgo{QStringLiteral("iA"), QStringLiteral("fB"), QStringLiteral("R")};
    // Other planets may also aspect this Sun, so the sets are searched and not compared whole.
    EXPECT_TRUE(before.contains(leo));
    EXPECT_FALSE(before.contains(virgo));
    EXPECT_TRUE(after.contains(virgo));
    EXPECT_FALSE(after.contains(leo));
}
