// Chart scoring: the weights of the points spread over the 104 buckets.
#include "calc/calc.h"
#include "core/app.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"

#include <array>

namespace orvelle {

namespace {

// The order of the steps here is the order of the scoring map. The groups add up as 32 element
// keys, 6 modality totals, 8 seasons, 4 polarities, 16 quarters and halves and 38 house keys, 104
// in all.
QStringList buildScoringKeys()
{
    QStringList keys;
    // Appends the whole group first and its twins after it, so a key and its twin lie one group
    // length apart, not side by side.
    const auto withTwin = [&keys](const QStringList& group) {
        keys << group;
        for (const QString& key : group)
            keys << key + QStringLiteral("_2");
    };
    for (const char* element : {"fire", "earth", "air", "water"}) {
        QStringList group;
        for (const char* modality : {"cardinal", "fixed", "mutable", "all"})
            group << QStringLiteral("%1_%2").arg(QLatin1String(element), QLatin1String(modality));
        withTwin(group);
    }
    withTwin({QStringLiteral("all_cardinal"), QStringLiteral("all_fixed"), QStringLiteral("all_mutable")});
    withTwin({QStringLiteral("spring"), QStringLiteral("summer"), QStringLiteral("autumn"), QStringLiteral("winter")});
    withTwin({QStringLiteral("positive"), QStringLiteral("negative")});
    withTwin({QStringLiteral("quarter_I"), QStringLiteral("quarter_II"), QStringLiteral("quarter_III"),
              QStringLiteral("quarter_IV"), QStringLiteral("south"), QStringLiteral("north"), QStringLiteral("east"),
              QStringLiteral("west")});
    // The sixteen area keys and three totals are collected into one list, so their twins follow
    // only after all nineteen.
    QStringList houses;
    for (const char* area : {"life", "activity", "contact", "trial"})
        for (const char* kind : {"heel", "follower", "declining", "all"})
            houses << QStringLiteral("%1_%2").arg(QLatin1String(area), QLatin1String(kind));
    houses << QStringLiteral("heel_all") << QStringLiteral("follower_all") << QStringLiteral("declining_all");
    withTwin(houses);
    return keys;
}

// Keys are stored without a suffix; addScore appends "_2" when it fills the twins. Each text must
// match a key from buildScoringKeys, since contribute looks it up in the map.
struct SignBuckets {
    const char* elementModality;
    const char* season;
    const char* polarity;
};

// By sign index from Aries; the buckets follow the longitude alone.
constexpr std::array<SignBuckets, 12> kSignBuckets{{
    {"fire_cardinal", "spring", "positive"},
    {"earth_fixed", "spring", "negative"},
    {"air_mutable", "spring", "positive"},
    {"water_cardinal", "summer", "negative"},
    {"fire_fixed", "summer", "positive"},
    {"earth_mutable", "summer", "negative"},
    {"air_cardinal", "autumn", "positive"},
    {"water_fixed", "autumn", "negative"},
    {"fire_mutable", "autumn", "positive"},
    {"earth_cardinal", "winter", "negative"},
    {"air_fixed", "winter", "positive"},
    {"water_mutable", "winter", "negative"},
}};

// By house 1..12 (index 0 is house 1).
constexpr std::array<const char*, 12> kHouseBuckets{
    "life_heel",         "activity_follower", "contact_declining", "trial_heel",
    "life_follower",     "activity_declining", "contact_heel",     "trial_follower",
    "life_declining",    "activity_heel",     "contact_follower",  "trial_declining",
};

// The key must already be in the map, which scoring ensures by inserting them all first. A point
// that reaches the same bucket again is listed once, but its weights are added each time.
void contribute(ScoringMap& map, const QString& key, const ScorePoint& point, int weight, int sideWeight)
{
    ScoringItem& item = map.at(key);
    if (!item.objects.contains(point))
        item.objects.append(point);
    // The two sums are kept apart: score takes the weight of the current variant, score2 the side
    // weight.
    item.score += weight;
    item.score2 += sideWeight;
}

// Tells the two alternatives of the point apart, since an axis gets no quarter or compass
// contributions.
bool isAxis(const ScorePoint& point)
{
    return std::holds_alternative<Axes>(point);
}

// The sign-based and, for bodies, the position-based contributions of one point. Variant 0 is
// the main scoring, 2 the second (keys with "_2").
void addScore(const QList<HouseCuspInfoPtr>& cusps, ScoringMap& map, const ScorePoint& point, int variant,
              int weight, int sideWeight, double longitude)
{
    // A zero weight keeps the point out of the buckets altogether: it is not listed as an object,
    // and its side weight is not added either.
    if (weight == 0)
        return;
    const QString suffix = variant < 1 ? QString() : QStringLiteral("_%1").arg(variant);

    // No wrap on purpose: a longitude outside [0, 360) belongs to no sign row.
    if (longitude >= 0 && longitude < 360) {
        // Each sign spans 30 degrees: longitude 95 gives index 3, so the point goes to
        // water_cardinal, summer and negative. The cap at 11 keeps the index inside the table.
        const SignBuckets& row = kSignBuckets[size_t(std::min(11, int(longitude / 30)))];
        for (const char* key : {row.elementModality, row.season, row.polarity})
            contribute(map, QLatin1String(key) + suffix, point, weight, sideWeight);
    }

    // An axis stops here with its sign buckets only; the quarters and compass halves below count
    // bodies.
    if (isAxis(point))
        return;

    const double orb = App::settings().orbises.cuspOrb(Cusp::ANGULAR);
    // Each boundary lies one orb before its cusp, so a body shortly before an angle already counts
    // beyond it. With cusp 4 at 100 and an orb of 5, the boundary is 95 and a body at 97 is in the
    // second quarter.
    const auto cusp = [&cusps, orb](int house) { return cusps.at(house - 1)->longitude - orb; };
    // The fourth quarter is the fallback for whatever the three tests below do not claim. They run
    // in order, so the first that holds decides, and each body gets exactly one quarter.
    int quarter = 4;
    if (NumExtension::isDegBetween(longitude, cusp(1), cusp(4)))
        quarter = 1;
    else if (NumExtension::isDegBetween(longitude, cusp(4), cusp(7)))
        quarter = 2;
    else if (NumExtension::isDegBetween(longitude, cusp(7), cusp(10)))
        quarter = 3;

    static const char* const quarterKeys[] = {"quarter_I", "quarter_II", "quarter_III", "quarter_IV"};
    contribute(map, QLatin1String(quarterKeys[quarter - 1]) + suffix, point, weight, sideWeight);
    // Quarters 1 and 2 make up north, 3 and 4 south; on the next split 4 and 1 make up east, 2 and
    // 3 west. A body therefore adds its weight to one bucket of each pair.
    contribute(map, QLatin1String(quarter <= 2 ? "north" : "south") + suffix, point, weight, sideWeight);
    contribute(map, QLatin1String(quarter == 1 || quarter == 4 ? "east" : "west") + suffix, point, weight,
               sideWeight);
}

// Replaces the total's score with the sum of its parts, so the parts must be complete before the
// call. Only score is set; the total's score2 and object list are left as they were.
void sumInto(ScoringMap& map, const QString& total, std::initializer_list<const char*> parts, const QString& suffix)
{
    int sum = 0;
    for (const char* part : parts)
        sum += map.at(QLatin1String(part) + suffix).score;
    map.at(total + suffix).score = sum;
}

// Every total is summed from basic buckets and never from another total, so the three blocks do
// not depend on each other's order. Both variants are totalled separately, since the suffix
// applies to the parts as well as the total.
void addTotals(ScoringMap& map)
{
    const QString plain;
    const QString second = QStringLiteral("_2");
    for (const QString& suffix : {plain, second}) {
        sumInto(map, QStringLiteral("fire_all"), {"fire_cardinal", "fire_fixed", "fire_mutable"}, suffix);
        sumInto(map, QStringLiteral("earth_all"), {"earth_cardinal", "earth_fixed", "earth_mutable"}, suffix);
        sumInto(map, QStringLiteral("air_all"), {"air_cardinal", "air_fixed", "air_mutable"}, suffix);
        sumInto(map, QStringLiteral("water_all"), {"water_cardinal", "water_fixed", "water_mutable"}, suffix);
    }
    for (const QString& suffix : {plain, second}) {
        sumInto(map, QStringLiteral("all_cardinal"),
                {"fire_cardinal", "earth_cardinal", "air_cardinal", "water_cardinal"}, suffix);
        sumInto(map, QStringLiteral("all_fixed"), {"fire_fixed", "earth_fixed", "air_fixed", "water_fixed"}, suffix);
        sumInto(map, QStringLiteral("all_mutable"),
                {"fire_mutable", "earth_mutable", "air_mutable", "water_mutable"}, suffix);
    }
    for (const QString& suffix : {plain, second}) {
        sumInto(map, QStringLiteral("life_all"), {"life_heel", "life_follower", "life_declining"}, suffix);
        sumInto(map, QStringLiteral("activity_all"), {"activity_heel", "activity_follower", "activity_declining"},
                suffix);
        sumInto(map, QStringLiteral("contact_all"), {"contact_heel", "contact_follower", "contact_declining"},
                suffix);
        sumInto(map, QStringLiteral("trial_all"), {"trial_heel", "trial_follower", "trial_declining"}, suffix);
        sumInto(map, QStringLiteral("heel_all"), {"life_heel", "activity_heel", "contact_heel", "trial_heel"},
                suffix);
        sumInto(map, QStringLiteral("follower_all"),
                {"life_follower", "activity_follower", "contact_follower", "trial_follower"}, suffix);
        sumInto(map, QStringLiteral("declining_all"),
                {"life_declining", "activity_declining", "contact_declining", "trial_declining"}, suffix);
    }
}

} // namespace

const QStringList& scoringKeys()
{
    // The list is built on the first call and kept for the life of the program, so the returned
    // reference stays valid.
    static const QStringList keys = buildScoringKeys();
    return keys;
}

ScoringMap Calc::scoring(const QList<HouseCuspInfoPtr>& houses, const QList<PlanetInfoPtr>& planets)
{
    ScoringMap map;
    // Inserting every key up front gives the map its fixed order, keeps buckets without points
    // present, and lets contribute and sumInto find each key they ask for.
    for (const QString& key : scoringKeys())
        map.insert(key, ScoringItem{});

    const ScoreTable& scores = App::settings().scores;
    // Scores one point in both variants. A weight pair of 3 and 1 adds 3 to score and 1 to score2
    // in the main buckets, and 1 to both in the twins. The pair is returned so that the planet
    // loop can reuse it for the houses.
    const auto addPoint = [&](const ScorePoint& point, const QString& glyph, double longitude) {
        const ScoreWeights& weights = scores.at(glyph);
        addScore(houses, map, point, 0, weights[0], weights[1], longitude);
        addScore(houses, map, point, 2, weights[1], weights[1], longitude);
        return weights;
    };

    // The axes have no entries of their own in the input: the ascendant is read from the first
    // cusp and the midheaven from the tenth, so the cusp list must be in house order.
    addPoint(Axes(Axes::ASC), Axes(Axes::ASC).value(), houses.at(0)->longitude);
    addPoint(Axes(Axes::MC), Axes(Axes::MC).value(), houses.at(9)->longitude);

    for (const PlanetInfoPtr& planet : planets) {
        const ScoreWeights weights = addPoint(planet->planet, planet->glyph, planet->longitude);
        // The house buckets and their twins both take the main pair, gated by the main weight.
        if (weights[0] == 0 || planet->house < 1 || planet->house > 12)
            continue;
        // The check above keeps the index within the twelve entries. House 5 reads index 4,
        // life_follower.
        const QString key = QLatin1String(kHouseBuckets[size_t(planet->house - 1)]);
        contribute(map, key, planet->planet, weights[0], weights[1]);
        // With a pair of 3 and 1 this twin gains 3, whereas the sign and quarter twins gain 1.
        contribute(map, key + QStringLiteral("_2"), planet->planet, weights[0], weights[1]);
    }

    // Runs last, because a contribution made after it would be missing from the totals.
    addTotals(map);
    return map;
}

} // namespace orvelle
