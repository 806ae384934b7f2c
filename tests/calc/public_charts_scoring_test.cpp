// Scores and analyses of well-known birth charts as this engine computes them.
#include "calc/calc.h"
#include "core/app.h"
#include "core/time/chart_date_time.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <optional>

using namespace orvelle;

namespace {

struct PublicChart {
    const char* name;
    double longitude, latitude;
    int year, month, day;
    double universalHour; // local mean time turned into UT by the place's longitude
};

// Einstein, Ulm, 11:30 LMT; Gandhi, Porbandar, 07:12 LMT; Freud, Příbor, 18:30 LMT.
const PublicChart kEinstein{"Einstein", 10.0, 48.4, 1879, 3, 14, 10 + 50 / 60.0};
const PublicChart kCharts[] = {
    kEinstein,
    {"Gandhi", 69.6, 21.6333, 1869, 10, 2, 2.56},
    {"Freud", 18.1667, 49.6333, 1856, 5, 6, 17 + 17 / 60.0 + 20 / 3600.0},
};

CalculationResult radixOf(const PublicChart& c)
{
    return Calc::radix(GeoPosition(c.longitude, c.latitude), 80,
                       julianDay(c.year, c.month, c.day, c.universalHour, CalendarType::Gregorian), false, false);
}

// "key=score/score2" of every bucket that holds something, in map order.
QStringList filledBuckets(const ScoringMap& map)
{
    QStringList out;
    for (const auto& [key, item] : map)
        if (item.score != 0 || item.score2 != 0)
            out << QStringLiteral("%1=%2/%3").arg(key).arg(item.score).arg(item.score2);
    return out;
}

class PublicCharts : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        m_capture.emplace();
        App::setCurrentLanguageCode(QStringLiteral("en"));
        Texts::init();
    }
    void TearDown() override
    {
        Texts::reset();
        m_capture.reset();
    }
    std::optional<test::LogCapture> m_capture;
};

} // namespace

TEST_F(PublicCharts, EinsteinMatchesTheHandCheck)
{
    const CalculationResult r = radixOf(kEinstein);

    // The premise of the hand check: sign and house of each point (default weights in brackets).
    // ASC Cancer [2,2], MC Pisces [0,0]; Sun Pisces 10 [2,2], Moon Sagittarius 6 [2,2],
    // Mercury Aries 10 [2,2], Venus Aries 11 [1,1], Mars Capricorn 8 [1,1], Jupiter Aquarius 9,
    // Saturn Aries 10, Uranus Virgo 3, Neptune Taurus 11, Pluto Taurus 11 [1,0]; nodes [0,0].
    // Quarters (cusps less 5): I from 96.6 to 157.8, II to 276.6, III to 337.8, IV the rest.
    EXPECT_EQ(NumExtension::toZodiac(r.houses[0]->longitude), Zodiac::CANCER);
    EXPECT_EQ(NumExtension::toZodiac(r.houses[9]->longitude), Zodiac::PISCES);
    const std::tuple<Planet::Value, Zodiac::Value, int> premise[] = {
        {Planet::SUN, Zodiac::PISCES, 10},    {Planet::MOON, Zodiac::SAGITTARIUS, 6},
        {Planet::MERCURY, Zodiac::ARIES, 10}, {Planet::VENUS, Zodiac::ARIES, 11},
        {Planet::MARS, Zodiac::CAPRICORN, 8}, {Planet::JUPITER, Zodiac::AQUARIUS, 9},
        {Planet::SATURN, Zodiac::ARIES, 10},  {Planet::URANUS, Zodiac::VIRGO, 3},
        {Planet::NEPTUNE, Zodiac::TAURUS, 11}, {Planet::PLUTO, Zodiac::TAURUS, 11},
    };
    for (const auto& [planet, sign, house] : premise) {
        const PlanetInfoPtr& p = r.planets[Planet(planet).index()];
        SCOPED_TRACE(p->glyph.toStdString());
        EXPECT_EQ(p->zodiac, sign);
        EXPECT_EQ(p->house, house);
    }

    // Worked out by hand from the list above, e.g. fire_cardinal = Mercury 2 + Venus 1 +
    // Saturn 1 with side weights 2 + 1 + 0; spring adds Neptune and Pluto (1, 0) to those;
    // quarter_IV holds Sun, Mercury, Venus, Saturn, Neptune and Pluto.
    const QStringList expected{
        "fire_cardinal=4/3", "fire_mutable=2/2", "fire_all=6/0", "fire_cardinal_2=3/3", "fire_mutable_2=2/2",
        "fire_all_2=5/0", "earth_cardinal=1/1", "earth_fixed=2/0", "earth_mutable=1/0", "earth_all=4/0",
        "earth_cardinal_2=1/1", "earth_all_2=1/0", "air_fixed=1/0", "air_all=1/0", "water_cardinal=2/2",
        "water_mutable=2/2", "water_all=4/0", "water_cardinal_2=2/2", "water_mutable_2=2/2", "water_all_2=4/0",
        "all_cardinal=7/0", "all_fixed=3/0", "all_mutable=5/0", "all_cardinal_2=6/0", "all_mutable_2=4/0",
        "spring=6/3", "summer=3/2", "autumn=2/2", "winter=4/3", "spring_2=3/3", "summer_2=2/2", "autumn_2=2/2",
        "winter_2=3/3", "positive=7/5", "negative=8/5", "positive_2=5/5", "negative_2=5/5",
        "quarter_I=1/0", "quarter_II=2/2", "quarter_III=2/1", "quarter_IV=8/5", "south=10/6", "north=3/2",
        "east=9/5", "west=4/3", "quarter_II_2=2/2", "quarter_III_2=1/1", "quarter_IV_2=5/5", "south_2=6/6",
        "north_2=2/2", "east_2=5/5", "west_2=3/3",
        "life_declining=1/0", "life_all=1/0", "activity_heel=5/4", "activity_declining=2/2", "activity_all=7/0",
        "contact_follower=3/1", "contact_declining=1/0", "contact_all=4/0", "trial_follower=1/1", "trial_all=1/0",
        "heel_all=5/0", "follower_all=4/0", "declining_all=4/0",
        "life_declining_2=1/0", "life_all_2=1/0", "activity_heel_2=5/4", "activity_declining_2=2/2",
        "activity_all_2=7/0", "contact_follower_2=3/1", "contact_declining_2=1/0", "contact_all_2=4/0",
        "trial_follower_2=1/1", "trial_all_2=1/0", "heel_all_2=5/0", "follower_all_2=4/0", "declining_all_2=4/0",
    };
    const ScoringMap scores = Calc::scoring(r.houses, r.planets);
    EXPECT_EQ(filledBuckets(scores), expected);
    EXPECT_TRUE(scores.at(QStringLiteral("activity_heel")).objects
                == QList<ScorePoint>({Planet(Planet::SUN), Planet(Planet::MERCURY), Planet(Planet::SATURN)}));

    // Fire 6 and cardinal 7 lead alone: Aries, not the Cancer rising. Activity 7 and heel 5:
    // house 10. Spring 6 then winter 4: Aries. Houses 10 and 11 hold three bodies each.
    EXPECT_EQ(Calc::hiddenAsc(Zodiac::CANCER, scores), Zodiac::ARIES);
    EXPECT_EQ(Calc::hiddenHouse(scores), 10);
    EXPECT_EQ(Calc::seasonalDivision(scores),
              QList<SeasonalDivision>({{QStringLiteral("Spring - Winter"), Zodiac::ARIES}}));
    EXPECT_EQ(Calc::strongestHouse(r.houses), -1);
    // The Sun in 10 is the hyleg; nothing opposes or squares it.
    EXPECT_EQ(Calc::hyleg(r.planets), ScorePoint(Planet(Planet::SUN)));
    EXPECT_EQ(Calc::anareta(Calc::hyleg(r.planets), r.aspects), std::nullopt);
    // Neptune alone of the two in a strong house (11), unattacked.
    const FateTypeResult fate = Calc::fateType(r.planets, r.houses, r.aspects);
    EXPECT_EQ(fate.label, QStringLiteral("self sacrificing / sacrificial"));
    EXPECT_EQ(fate.explanation, (QList<TextRun>{{QStringLiteral("I"), TextRun::Style::Glyph},
                                                {QStringLiteral(" In the 11. house"), TextRun::Style::Plain}}));
    // A man: the Sun neither in 4, 8, 12 nor hit by Mars or Jupiter; the Moon in 6 not strong.
    EXPECT_EQ(Calc::injuredModel(1, r.planets, r.aspects), InjuredModelResult{});

    // Lords: Mercury and Saturn are conjunct each other and the Sun (both in house 10), so
    // two ordinary partners want signs of different parity.
    const auto lords = [](const HouseLords& map) {
        QList<std::optional<int>> out;
        for (const auto& [house, value] : map)
            out << value;
        return out;
    };
    const auto none = std::nullopt;
    EXPECT_EQ(lords(Calc::houseLords(r.houses, r.planets, r.aspects)),
              (QList<std::optional<int>>{6, 6, 10, 10, 11, 9, 10, 10, none, none, none, none}));
    EXPECT_EQ(lords(Calc::houseLords(r.houses, r.planets, r.aspects, true)),
              (QList<std::optional<int>>{none, none, none, 9, 12, 1, 1, 10, 11, 1, none, none}));

    // The Sun at 23.5 degrees: ages 6.49 and 23.51, so 1885 and 1902.
    const Activations activations = Calc::activations(ChartDateTime(1879, 3, 14, 11, 30), r.planets);
    EXPECT_TRUE(activations.at(1885).planets.contains(r.planets[0]));
    EXPECT_TRUE(activations.at(1902).planets.contains(r.planets[0]));
}

TEST_F(PublicCharts, ScoresAreStableAndAccountForEveryWeight)
{
    for (const PublicChart& c : kCharts) {
        SCOPED_TRACE(c.name);
        const CalculationResult first = radixOf(c);
        const CalculationResult again = radixOf(c);
        const ScoringMap scores = Calc::scoring(first.houses, first.planets);
        EXPECT_EQ(filledBuckets(scores), filledBuckets(Calc::scoring(again.houses, again.planets)));
        EXPECT_EQ(Calc::seasonalDivision(scores), Calc::seasonalDivision(Calc::scoring(again.houses, again.planets)));
        EXPECT_EQ(Calc::fateType(first.planets, first.houses, first.aspects).explanation,
                  Calc::fateType(again.planets, again.houses, again.aspects).explanation);
        EXPECT_EQ(Calc::houseLords(first.houses, first.planets, first.aspects),
                  Calc::houseLords(again.houses, again.planets, again.aspects));

        // Each weight lands exactly once per division.
        const ScoreTable& weights = App::settings().scores;
        int points = weights.at(QStringLiteral("n"))[0] + weights.at(QStringLiteral("o"))[0];
        int pointsSecond = weights.at(QStringLiteral("n"))[1] + weights.at(QStringLiteral("o"))[1];
        int bodies = 0;
        for (const PlanetInfoPtr& p : first.planets) {
            points += weights.at(p->glyph)[0];
            pointsSecond += weights.at(p->glyph)[1];
            bodies += weights.at(p->glyph)[0];
        }
        const auto sum = [&scores](std::initializer_list<const char*> keys) {
            int total = 0;
            for (const char* key : keys)
                total += scores.at(QLatin1String(key)).score;
            return total;
        };
        EXPECT_EQ(sum({"fire_all", "earth_all", "air_all", "water_all"}), points);
        EXPECT_EQ(sum({"all_cardinal", "all_fixed", "all_mutable"}), points);
        EXPECT_EQ(sum({"spring", "summer", "autumn", "winter"}), points);
        EXPECT_EQ(sum({"positive_2", "negative_2"}), pointsSecond);
        EXPECT_EQ(sum({"quarter_I", "quarter_II", "quarter_III", "quarter_IV"}), bodies);
        EXPECT_EQ(sum({"north", "south"}), bodies);
        EXPECT_EQ(sum({"life_all", "activity_all", "contact_all", "trial_all"}), bodies);
        EXPECT_EQ(sum({"heel_all", "follower_all", "declining_all"}), bodies);
    }
}
