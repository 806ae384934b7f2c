/*
 * These tests feed small handmade charts and score tables to the analysis functions of Calc and
 * compare whole results, including their order and wording. Most of the inputs are tables of
 * cases, looped over under a trace that names the failing one. Helpers flatten result objects into
 * plain lists so that one comparison covers them. Wording depends on the current language, which
 * is process-wide state: a test must switch language before the call whose text it checks. Ties
 * and missing evidence get as much attention as clear winners, because several functions answer
 * with an empty optional or -1 then.
 */
#include "calc/calc.h"
#include "calc/chart_fixture.h"
#include "core/app.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <optional>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Gives each test default settings, English texts and a running log capture. A test may finish in
// Hungarian without harm to the next one in this fixture, since SetUp selects English again.
class ChartAnalyses : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        // Started before the first language switch, because that switch already logs.
        m_capture.emplace(); // "Texts init" on every switch
        useLanguage("en");
    }
    void TearDown() override
    {
        // Texts go first, so the capture is still running while they are dropped.
        Texts::reset();
        m_capture.reset();
    }

    // Sets the code before calling init(), which takes no argument and so must find the language
    // already in place. Results computed earlier keep the words they were built with.
    static void useLanguage(const char* code)
    {
        App::setCurrentLanguageCode(QLatin1String(code));
        Texts::init();
    }

    // Optional so that capturing starts in SetUp and ends in TearDown at chosen points, not with
    // the fixture object's own lifetime.
    std::optional<test::LogCapture> m_capture;
};

// Keeps the order of the divisions, so comparing the lists also checks which pairing comes first.
QList<Zodiac> signsOf(const QList<SeasonalDivision>& divisions)
{
    QList<Zodiac> signs;
    for (const SeasonalDivision& d : divisions)
        signs << d.zodiac;
    return signs;
}

// Turns each run into "style:text", for example "glyph:I", so style, text and order are checked
// together. A style other than Glyph or Light is reported as "plain".
QStringList runsOf(const FateTypeResult& result)
{
    QStringList out;
    for (const TextRun& run : result.explanation) {
        const char* style = run.style == TextRun::Style::Glyph ? "glyph" : run.style == TextRun::Style::Light ? "light" : "plain";
        // Both values go into one arg() call, so a percent sign followed by a digit inside the
        // run's text is not taken for a placeholder.
        out << QStringLiteral("%1:%2").arg(QLatin1String(style), run.text);
    }
    return out;
}

} // namespace

TEST_F(ChartAnalyses, SeasonalDivisionPairsTheLeadingSeasons)
{
    struct Case {
        const char* name;
        int spring, summer, autumn, winter;
        QList<Zodiac> signs;
    };
    // A pair is read leader first, and its sign depends on that order. With 6, 3, 3, 3 spring
    // leads alone and is paired with each runner-up: summer gives Gemini, autumn Taurus, winter
    // Aries. With 9, 4, 2, 4 autumn drops out and Taurus with it. When three lead together, each
    // pair appears in both directions, hence six signs.
    const Case cases[] = {
        {"three-way tie", 5, 5, 5, 1,
         {Zodiac::GEMINI, Zodiac::CANCER, Zodiac::TAURUS, Zodiac::LIBRA, Zodiac::LEO, Zodiac::SAGITTARIUS}},
        {"runners-up tie", 6, 3, 3, 3, {Zodiac::GEMINI, Zodiac::TAURUS, Zodiac::ARIES}},
        {"all zero, winter never paired", 0, 0, 0, 0,
         {Zodiac::GEMINI, Zodiac::CANCER, Zodiac::TAURUS, Zodiac::LIBRA, Zodiac::LEO, Zodiac::SAGITTARIUS}},
        {"winter leads", 1, 2, 3, 9, {Zodiac::CAPRICORN}},
        {"second tied with the last only", 9, 4, 2, 4, {Zodiac::GEMINI, Zodiac::ARIES}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScoringMap map = scoresOf({{"spring", {c.spring, 0}},
                                         {"summer", {c.summer, 0}},
                                         {"autumn", {c.autumn, 0}},
                                         {"winter", {c.winter, 0}}});
        EXPECT_EQ(signsOf(Calc::seasonalDivision(map)), c.signs);
    }

    // The "_2" buckets order the seasons that tie on their main score: summer before spring.
    const ScoringMap tied = scoresOf({{"spring", {5, 0}}, {"summer", {5, 0}}, {"autumn", {1, 0}},
                                      {"spring_2", {1, 0}}, {"summer_2", {4, 0}}});
    const QList<SeasonalDivision> en = Calc::seasonalDivision(tied);
    // Stops the test here on a wrong size, because the next lines index the list.
    ASSERT_EQ(en.size(), 2);
    EXPECT_EQ(en[0], (SeasonalDivision{QStringLiteral("Summer - Spring"), Zodiac::CANCER}));
    EXPECT_EQ(en[1], (SeasonalDivision{QStringLiteral("Spring - Summer"), Zodiac::GEMINI}));

    // The same scores are computed again after the switch: the season names change while the
    // pairing stays.
    useLanguage("hu");
    const ScoringMap autumnWinter = scoresOf({{"autumn", {4, 0}}, {"winter", {3, 0}}});
    EXPECT_EQ(Calc::seasonalDivision(autumnWinter),
              QList<SeasonalDivision>({{QStringLiteral("Ősz - Tél"), Zodiac::SCORPIO}}));
    EXPECT_EQ(Calc::seasonalDivision(tied)[0].seasons, QStringLiteral("Nyár - Tavasz"));
}

TEST_F(ChartAnalyses, FateTypeVerdictsInBothLanguages)
{
    // Each chart reaches a different step; the words must match in both languages.
    const auto sun = body(Planet::SUN, 10, 3);
    const auto moon = body(Planet::MOON, 40, 3);
    const auto mars9 = body(Planet::MARS, 152, 9);
    const auto neptune9 = body(Planet::NEPTUNE, 242, 9);
    const auto uranus3 = body(Planet::URANUS, 70, 3);

    struct Case {
        const char* name;
        QList<PlanetInfoPtr> planets;
        QList<AspectInfoPtr> aspects;
        QList<std::pair<int, double>> counts; // planet counts of houses 11 and 12
        const char* labelHu;
        const char* labelEn;
        QStringList runsHu;
        QStringList runsEn;
        // The order matters. A verdict with a two-part label names one planet; a one-part label
        // names both, Neptune first for "self sacrificing" and Uranus first for "vulnerable".
        QList<Planet> planetsOfType;
    };
    // Each chart has to keep the other steps quiet. The house 11 and 12 cases hold only the Sun in
    // house 3, so the counts decide. In the Pisces case Aquarius has two bodies, but they weigh 1
    // + 0 against the Moon's 2. In the wrapping case -40 becomes 320, which is in Aquarius. Houses
    // 1 and 10 appear as Roman numerals in the texts, 9 and 11 as Arabic ones.
    const QList<Case> cases{
        {"Neptune alone in a strong house, attacked by Mars",
         {sun, moon, mars9, uranus3, neptune9},
         {aspect(Aspect::SQUARE, mars9, neptune9)},
         {},
         "önfeláldozó / áldozat",
         "self sacrificing / sacrificial",
         {"glyph:I", "plain: 9. házban támadva", "light:\n(áldozat)"},
         {"glyph:I", "plain: is attacked in 9. house", "light:\n(sacrificial)"},
         {Planet::NEPTUNE}},
        {"Uranus alone in house 10, unattacked",
         {sun, body(Planet::URANUS, 300, 10), body(Planet::NEPTUNE, 200, 6)},
         {aspect(Aspect::TRINE, body(Planet::SATURN, 60, 2), body(Planet::URANUS, 300, 10))},
         {},
         "független / kiszolgáltatott",
         "independent / vulnerable",
         {"glyph:H", "plain: X. házban"},
         {"glyph:H", "plain: In the X. house"},
         {Planet::URANUS}},
        {"both outer planets strong: Saturn alone decides",
         {body(Planet::SATURN, 10, 1), body(Planet::JUPITER, 100, 4), body(Planet::URANUS, 130, 5),
          body(Planet::NEPTUNE, 280, 10)},
         {},
         {},
         "önfeláldozó",
         "self sacrificing",
         {"glyph:G", "plain: I. házban"},
         {"glyph:G", "plain: In the I. house"},
         {Planet::NEPTUNE, Planet::URANUS}},
        {"Jupiter alone in a strong house",
         {body(Planet::JUPITER, 310, 11), body(Planet::SATURN, 100, 4)},
         {},
         {},
         "kiszolgáltatott",
         "vulnerable",
         {"glyph:F", "plain: 11. házban"},
         {"glyph:F", "plain: In the 11. house"},
         {Planet::URANUS, Planet::NEPTUNE}},
        {"more bodies in house 11",
         {sun},
         {},
         {{11, 2}, {12, 1}},
         "kiszolgáltatott",
         "vulnerable",
         {"plain:11. házas túlsúly"},
         {"plain:Overemphasis on the 11. house"},
         {Planet::URANUS, Planet::NEPTUNE}},
        {"more bodies in house 12",
         {sun},
         {},
         {{11, 0}, {12, 3}},
         "önfeláldozó",
         "self sacrificing",
         {"plain:12. házas túlsúly"},
         {"plain:Overemphasis on the 12. house"},
         {Planet::NEPTUNE, Planet::URANUS}},
        {"Pisces outweighs Aquarius by first weights (Moon 2 against Venus 1 and node 0)",
         {body(Planet::MOON, 345, 3), body(Planet::VENUS, 310, 2), body(Planet::MOON_ASC_NODE, 305, 2)},
         {},
         {},
         "önfeláldozó",
         "self sacrificing",
         {"glyph:l", "plain: túlsúly"},
         {"glyph:l", "plain: overemphasis"},
         {Planet::NEPTUNE, Planet::URANUS}},
        {"Aquarius outweighs Pisces; a negative longitude wraps",
         {body(Planet::SUN, -40, 3), body(Planet::VENUS, 350, 2)},
         {},
         {},
         "kiszolgáltatott",
         "vulnerable",
         {"glyph:k", "plain: túlsúly"},
         {"glyph:k", "plain: overemphasis"},
         {Planet::URANUS, Planet::NEPTUNE}},
        {"falls through to Neptune, attacked by the Moon",
         {moon, body(Planet::NEPTUNE, 220, 7)},
         {aspect(Aspect::OPPOSITION, moon, body(Planet::NEPTUNE, 220, 7))},
         {},
         "kiszolgáltatott",
         "vulnerable",
         {"glyph:I", "plain: támadva"},
         {"glyph:I", "plain: is attacked"},
         {Planet::URANUS, Planet::NEPTUNE}},
        {"falls through to Neptune, square from Saturn is no attack",
         {moon, body(Planet::NEPTUNE, 130, 7)},
         {aspect(Aspect::SQUARE, body(Planet::SATURN, 40, 3), body(Planet::NEPTUNE, 130, 7))},
         {},
         "önfeláldozó",
         "self sacrificing",
         {"glyph:I", "plain: nincs támadva"},
         {"glyph:I", "plain: not attacked"},
         {Planet::NEPTUNE, Planet::URANUS}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the counts are written through the pointers and would
        // otherwise carry over into the next chart.
        QList<HouseCuspInfoPtr> houses = equalCusps(0);
        // Houses are numbered from 1 and the list from 0, so {11, 2} sets the count at index 10.
        // The counts are independent of the planets list.
        for (const auto& [house, count] : c.counts)
            houses[house - 1]->planetCount = count;

        useLanguage("hu");
        const FateTypeResult hu = Calc::fateType(c.planets, houses, c.aspects);
        // The expected labels are UTF-8; reading them as Latin-1 would split each accented letter
        // in two.
        EXPECT_EQ(hu.label, QString::fromUtf8(c.labelHu));
        EXPECT_EQ(runsOf(hu), c.runsHu);
        EXPECT_EQ(hu.planets, c.planetsOfType);

        useLanguage("en");
        const FateTypeResult en = Calc::fateType(c.planets, houses, c.aspects);
        EXPECT_EQ(en.label, QString::fromUtf8(c.labelEn));
        EXPECT_EQ(runsOf(en), c.runsEn);
        EXPECT_EQ(en.planets, c.planetsOfType);
    }
}

TEST_F(ChartAnalyses, StrongestHouseNeedsASingleMaximum)
{
    // Houses 2 and 7 share the top count of 3, so there is no answer. Raising house 7 to 4 settles
    // it, and a chart without counts is a tie throughout.
    EXPECT_EQ(Calc::strongestHouse(equalCusps(0, {{2, 3}, {7, 3}, {9, 2}})), -1);
    EXPECT_EQ(Calc::strongestHouse(equalCusps(0, {{2, 3}, {7, 4}, {9, 2}})), 7);
    EXPECT_EQ(Calc::strongestHouse(equalCusps(0)), -1);
}

TEST_F(ChartAnalyses, InjuredModelReadsTheSunAndMoonByGender)
{
    const auto mars = body(Planet::MARS, 190, 4);
    const auto jupiter = body(Planet::JUPITER, 100, 1);
    struct Case {
        const char* name;
        int gender;
        int sunHouse, moonHouse;
        QList<AspectInfoPtr> aspects;
        const char* text;
    };
    const auto sunAt = [](int house) { return body(Planet::SUN, 10, house); };
    // In the text A stands for the Sun and B for the Moon, with plus for favour and minus for
    // injury. Gender 1 is a man, 2 a woman. Hard aspects count for the Sun of a man and the Moon
    // of a woman, so Mars opposing a man's Moon leaves the text empty.
    const QList<Case> cases{
        {"man, Sun in 8, Moon in 1", 1, 8, 1, {}, "-A +B"},
        {"man, Sun in 1: no Sun flag", 1, 1, 1, {}, "+B"},
        {"man, Sun opposed by Mars", 1, 2, 3, {aspect(Aspect::OPPOSITION, sunAt(2), mars)}, "-A"},
        {"man, Moon opposed by Mars is not read", 1, 2, 3,
         {aspect(Aspect::OPPOSITION, body(Planet::MOON, 10, 3), mars)}, ""},
        {"woman, Sun in 5, Moon in 12", 2, 5, 12, {}, "+A -B"},
        {"woman, Moon squared by Jupiter", 2, 2, 3, {aspect(Aspect::SQUARE, body(Planet::MOON, 10, 3), jupiter)},
         "-B"},
        {"unknown code reads as a woman for injury", 3, 4, 8, {}, "-A -B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<PlanetInfoPtr> planets{sunAt(c.sunHouse), body(Planet::MOON, 10, c.moonHouse)};
        const auto result = Calc::injuredModel(c.gender, planets, c.aspects);
        // An assertion that ends the test, since the next line dereferences the optional.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->toString(), QLatin1String(c.text));
    }
    // Code 0 gives no result at all, unlike code 3 above, and unlike a present result whose text
    // is empty.
    EXPECT_FALSE(Calc::injuredModel(0, {sunAt(8)}, {}).has_value());

    // Favour wins over injury of the same body in the text.
    EXPECT_EQ((InjuredModelResult{true, false, true, false}.toString()), QStringLiteral("+A"));
    EXPECT_EQ((InjuredModelResult{false, true, false, true}.toString()), QStringLiteral("+B"));
}

TEST_F(ChartAnalyses, HylegAndAnareta)
{
    const auto planetsIn = [](int sunHouse, int moonHouse) {
        return QList<PlanetInfoPtr>{body(Planet::SUN, 10, sunHouse), body(Planet::MOON, 100, moonHouse)};
    };
    // The Sun in 7 is taken even with the Moon in 11. With the Sun in 8 the Moon in 10 takes over,
    // and with the Sun in 1 and the Moon in 12 the ascendant is left.
    EXPECT_EQ(Calc::hyleg(planetsIn(8, 10)), ScorePoint(Planet(Planet::MOON)));
    EXPECT_EQ(Calc::hyleg(planetsIn(7, 11)), ScorePoint(Planet(Planet::SUN)));
    EXPECT_EQ(Calc::hyleg(planetsIn(1, 12)), ScorePoint(Axes(Axes::ASC)));

    // Moon at 100: the node opposite is excluded, so Saturn's square decides.
    const auto moon = body(Planet::MOON, 100, 10);
    const auto node = body(Planet::MOON_DESC_NODE, 280, 4);
    const auto saturn = body(Planet::SATURN, 192, 1);
    const auto mars = body(Planet::MARS, 279, 4);
    const auto venus = body(Planet::VENUS, 283, 4);
    const ScorePoint moonHyleg = Planet(Planet::MOON);
    // Saturn at 192 is 92 degrees from the Moon, 2 off a square, while the node's opposition is
    // exact and still does not count. The Moon stands first in one aspect and second in the other,
    // so both ends must be looked at.
    EXPECT_EQ(Calc::anareta(moonHyleg, {aspect(Aspect::OPPOSITION, moon, node), aspect(Aspect::SQUARE, saturn, moon)}),
              Planet::SATURN);
    // An opposition wins over a closer square; the closer of two oppositions wins.
    EXPECT_EQ(Calc::anareta(moonHyleg, {aspect(Aspect::SQUARE, body(Planet::SATURN, 190, 1), moon),
                                        aspect(Aspect::OPPOSITION, venus, moon),
                                        aspect(Aspect::OPPOSITION, moon, mars)}),
              Planet::MARS);
    // With the node excluded only a trine remains, which names no anareta.
    EXPECT_FALSE(Calc::anareta(moonHyleg, {aspect(Aspect::OPPOSITION, moon, node),
                                           aspect(Aspect::TRINE, moon, body(Planet::JUPITER, 220, 2))}).has_value());

    // The ascendant as hyleg is found by its glyph.
    const auto asc = std::make_shared<AstroObject>(QStringLiteral("n"), 0.0);
    EXPECT_EQ(Calc::anareta(ScorePoint(Axes(Axes::ASC)), {aspect(Aspect::SQUARE, asc, body(Planet::PLUTO, 88, 4))}),
              Planet::PLUTO);
}

TEST_F(ChartAnalyses, HiddenHouseAndAscendantNeedSingleMaxima)
{
    EXPECT_FALSE(Calc::hiddenHouse(scoresOf({})).has_value());
    // Contact leads with 5 and follower beats heel by 4 to 3, which together give house 11.
    EXPECT_EQ(Calc::hiddenHouse(scoresOf({{"life_all", {2, 0}}, {"contact_all", {5, 0}}, {"trial_all", {1, 0}},
                                          {"heel_all", {3, 0}}, {"follower_all", {4, 0}}})),
              11);
    // Contact still leads alone, but heel and follower tie at 4, and that is enough to leave no
    // house.
    EXPECT_FALSE(Calc::hiddenHouse(scoresOf({{"contact_all", {5, 0}}, {"heel_all", {4, 0}}, {"follower_all", {4, 0}}}))
                     .has_value());
    // A zero first total ties with the starting maximum even when others are negative.
    EXPECT_FALSE(Calc::hiddenHouse(scoresOf({{"activity_all", {-1, 0}}, {"heel_all", {2, 0}}})).has_value());

    const ScoringMap earthFixed = scoresOf({{"fire_all", {1, 0}}, {"earth_all", {6, 0}}, {"water_all", {2, 0}},
                                            {"all_cardinal", {2, 0}}, {"all_fixed", {5, 0}}, {"all_mutable", {1, 0}}});
    // Earth leads the elements with 6 and fixed the qualities with 5; the fixed earth sign is
    // Taurus. If the given ascendant is already Taurus there is nothing hidden, and a tie between
    // fixed and mutable also gives no answer.
    EXPECT_EQ(Calc::hiddenAsc(Zodiac::LEO, earthFixed), Zodiac::TAURUS);
    EXPECT_FALSE(Calc::hiddenAsc(Zodiac::TAURUS, earthFixed).has_value());
    EXPECT_FALSE(Calc::hiddenAsc(Zodiac::LEO, scoresOf({{"earth_all", {6, 0}}, {"all_fixed", {5, 0}},
                                                        {"all_mutable", {5, 0}}}))
                     .has_value());
}
