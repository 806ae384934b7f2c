#include "calc/calc.h"
#include "calc/chart_fixture.h"
#include "core/app.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class Scoring : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }
};

QStringList keysOf(const ScoringMap& map)
{
    QStringList keys;
    for (const auto& [key, item] : map)
        keys << key;
    return keys;
}

// score / score2 / contributors of one bucket, readable in a failure message.
void expectBucket(const ScoringMap& map, const char* key, int score, int score2, QList<ScorePoint> objects)
{
    SCOPED_TRACE(key);
    const ScoringItem& item = map.at(QLatin1String(key));
    EXPECT_EQ(item.score, score);
    EXPECT_EQ(item.score2, score2);
    EXPECT_TRUE(item.objects == objects) << "contributors differ: " << item.objects.size();
}

} // namespace

TEST_F(Scoring, HoldsTheHundredAndFourKeysInTableOrderEvenWhenNothingScores)
{
    const QStringList& keys = scoringKeys();
    ASSERT_EQ(keys.size(), 104);
    // The first and last key of each block of the table.
    const std::pair<int, const char*> anchors[] = {
        {1, "fire_cardinal"},   {8, "fire_all_2"},    {9, "earth_cardinal"},    {32, "water_all_2"},
        {33, "all_cardinal"},   {38, "all_mutable_2"}, {39, "spring"},          {46, "winter_2"},
        {47, "positive"},       {50, "negative_2"},   {51, "quarter_I"},        {58, "west"},
        {59, "quarter_I_2"},    {66, "west_2"},       {67, "life_heel"},        {82, "trial_all"},
        {83, "heel_all"},       {85, "declining_all"}, {86, "life_heel_2"},     {101, "trial_all_2"},
        {102, "heel_all_2"},    {104, "declining_all_2"},
    };
    for (const auto& [position, key] : anchors)
        EXPECT_EQ(keys[position - 1], QLatin1String(key)) << "position " << position;
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 104);

    // Every point weighted 0: all buckets present, in order, untouched.
    for (auto& [code, weights] : App::settings().scores)
        weights = {0, 0};
    const QList<PlanetInfoPtr> planets{body(Planet::SUN, 10, 1), body(Planet::MOON, 200, 7),
                                       body(Planet::MOON_ASC_NODE, 300, 10)};
    const ScoringMap map = Calc::scoring(equalCusps(0), planets);
    EXPECT_EQ(keysOf(map), keys);
    for (const auto& [key, item] : map) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(item.score, 0);
        EXPECT_EQ(item.score2, 0);
        EXPECT_TRUE(item.objects.isEmpty());
    }
}

TEST_F(Scoring, DefaultWeightsFeedPlainBucketsWithTheFirstNumberAndTwinsWithTheSecond)
{
    // Ascendant at 60 (Gemini), MC at 330; Jupiter at 5 in house 10, the node in house 4.
    QList<HouseCuspInfoPtr> cusps = equalCusps(60);
    const QList<PlanetInfoPtr> planets{body(Planet::JUPITER, 5, 10), body(Planet::MOON_ASC_NODE, 100, 4)};
    const ScoringMap map = Calc::scoring(cusps, planets);
    const ScorePoint jupiter = Planet(Planet::JUPITER);
    const ScorePoint asc = Axes(Axes::ASC);

    // Jupiter [1, 0]: plain sign, quarter, compass and house buckets; of the twins only the
    // house twin, which takes the first number too.
    for (const char* key : {"fire_cardinal", "quarter_IV", "south", "east", "activity_heel", "activity_heel_2"})
        expectBucket(map, key, 1, 0, {jupiter});
    for (const char* key : {"fire_cardinal_2", "quarter_IV_2", "south_2", "east_2"})
        expectBucket(map, key, 0, 0, {});

    // The ascendant [2, 2]: its sign buckets and their twins, never a quarter or house bucket.
    for (const char* key : {"air_mutable", "air_mutable_2", "positive_2", "spring_2"})
        expectBucket(map, key, 2, 2, {asc});
    expectBucket(map, "spring", 3, 2, {asc, jupiter});
    expectBucket(map, "positive", 3, 2, {asc, jupiter});

    // The MC (at 330, Pisces) and the node weigh nothing with the defaults.
    expectBucket(map, "water_mutable", 0, 0, {});
    expectBucket(map, "water_cardinal", 0, 0, {});
    expectBucket(map, "trial_heel", 0, 0, {});

    // Totals: the plain `score` of their parts only.
    struct Total {
        const char* key;
        int score;
    };
    const Total totals[] = {{"fire_all", 1},      {"air_all", 2},         {"fire_all_2", 0},  {"air_all_2", 2},
                            {"all_cardinal", 1},  {"all_mutable", 2},     {"all_mutable_2", 2}, {"activity_all", 1},
                            {"heel_all", 1},      {"activity_all_2", 1},  {"heel_all_2", 1},  {"life_all", 0}};
    for (const Total& t : totals)
        expectBucket(map, t.key, t.score, 0, {});
}

TEST_F(Scoring, BoundariesOfSignsQuartersAndWeights)
{
    // Cusps from 0; the angular orb (5) moves the quarter borders back: quarter I runs from
    // 355 to 85, quarter II from 85 to 175, quarter III to 265, quarter IV to 355.
    App::settings().scores.insert(QStringLiteral("C"), {0, 3});
    const QList<PlanetInfoPtr> planets{
        body(Planet::SUN, 30, 2),      // exactly 30: Taurus
        body(Planet::MOON, 85, 3),     // exactly C4 - orb: still quarter I
        body(Planet::MERCURY, 250, 9), // first number 0, second 3
        body(Planet::VENUS, 360, 12),  // 360 and negative longitudes belong to no sign,
        body(Planet::MARS, -10, 12),   // yet they have a quarter
    };
    const ScoringMap map = Calc::scoring(equalCusps(0), planets);
    const ScorePoint asc = Axes(Axes::ASC), sun = Planet(Planet::SUN), moon = Planet(Planet::MOON),
                     mercury = Planet(Planet::MERCURY), venus = Planet(Planet::VENUS), mars = Planet(Planet::MARS);

    expectBucket(map, "earth_fixed", 2, 2, {sun});
    expectBucket(map, "negative", 2, 2, {sun});
    expectBucket(map, "spring", 6, 6, {asc, sun, moon});
    expectBucket(map, "positive", 4, 4, {asc, moon});

    expectBucket(map, "quarter_I", 5, 5, {sun, moon, venus});
    expectBucket(map, "north", 5, 5, {sun, moon, venus});
    expectBucket(map, "quarter_II", 0, 0, {});
    expectBucket(map, "quarter_IV", 1, 1, {mars});
    expectBucket(map, "east", 6, 6, {sun, moon, venus, mars});

    // Mercury: (3, 3) in its sign and position twins only, in no plain and no house bucket.
    expectBucket(map, "fire_mutable_2", 3, 3, {mercury});
    expectBucket(map, "autumn_2", 3, 3, {mercury});
    expectBucket(map, "positive_2", 7, 7, {asc, moon, mercury});
    expectBucket(map, "quarter_III_2", 3, 3, {mercury});
    expectBucket(map, "south_2", 4, 4, {mercury, mars});
    for (const char* key : {"fire_mutable", "autumn", "quarter_III", "west", "life_declining", "life_declining_2"})
        expectBucket(map, key, 0, 0, {});

    // Venus at 360 and Mars at -10 are in no sign bucket at all.
    for (const QString& key : scoringKeys().mid(0, 50)) {
        EXPECT_FALSE(map.at(key).objects.contains(venus)) << key.toStdString();
        EXPECT_FALSE(map.at(key).objects.contains(mars)) << key.toStdString();
    }
    expectBucket(map, "trial_declining", 2, 2, {venus, mars});
    expectBucket(map, "trial_declining_2", 2, 2, {venus, mars});
}
