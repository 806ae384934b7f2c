// The small evaluations of a computed chart shown in the chart details: seasonal division,
// fate type, strongest house, injured model, hyleg and anareta, hidden house and ascendant.
#include "calc/calc.h"
#include "core/app.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"

#include <algorithm>
#include <array>

namespace orvelle {

namespace {

// The strong set is shared: fateType wants exactly one of two planets in it, and injuredModel lets
// it favour the Sun or Moon. Changing the set moves both results.
bool isStrongHouse(int house)
{
    return house == 1 || house == 5 || house == 9 || house == 10 || house == 11;
}

bool isWeakHouse(int house)
{
    return house == 4 || house == 8 || house == 12;
}

// This is not the strong set: house 7 counts here, while houses 1 and 5 do not, so a Sun in house
// 1 is strong for injuredModel yet is passed over by hyleg.
bool isHylegHouse(int house)
{
    return house == 7 || house == 9 || house == 10 || house == 11;
}

bool isHard(const AspectInfoPtr& aspect)
{
    return aspect->aspectType == Aspect::SQUARE || aspect->aspectType == Aspect::OPPOSITION;
}

// Whether a square or opposition joins a point of the first glyph with one of the others.
bool hitByHardAspect(const QList<AspectInfoPtr>& aspects, const QString& target, const QStringList& attackers)
{
    for (const AspectInfoPtr& aspect : aspects) {
        if (!isHard(aspect))
            continue;
        for (const QString& attacker : attackers)
            if (aspect->isBetweenByGlyph(attacker, target))
                return true;
    }
    return false;
}

// The index of the single greatest value. The maximum starts at 0, so a leading 0 already ties.
std::optional<int> singleMaximum(const ScoringMap& scores, std::initializer_list<const char*> keys)
{
    // The scan remembers whether the current maximum has been met more than once. Scores 0, 4, 1
    // first tie on the starting 0, then 4 clears the tie and index 1 comes back; 5, 5, 8 gives
    // index 2; 5, 8, 8 gives nothing, and so do four zeros.
    int maximum = 0;
    int index = 0;
    bool tie = false;
    int i = 0;
    for (const char* key : keys) {
        const int value = scores.at(QLatin1String(key)).score;
        if (value > maximum) {
            maximum = value;
            index = i;
            // A new maximum makes ties among smaller values irrelevant, so the flag must be reset
            // here or 5, 5, 8 would be reported as undecided.
            tie = false;
        } else if (value == maximum) {
            tie = true;
        }
        // The index counts keys in the order the caller lists them, and callers use it directly as
        // a table row or column.
        ++i;
    }
    if (tie)
        return std::nullopt;
    return index;
}

TextRun glyphRun(const QString& text)
{
    return {text, TextRun::Style::Glyph};
}

TextRun plainRun(const QString& text)
{
    return {text, TextRun::Style::Plain};
}

// The house text is placed before the Hungarian word but inside the English phrase, so each
// language is assembled whole instead of sharing a prefix.
QString inHouse(const QString& house)
{
    return Texts::pick(house + QStringLiteral(". házban"), QStringLiteral("In the ") + house + QStringLiteral(". house"));
}

QString attackedInHouse(const QString& house)
{
    return Texts::pick(house + QStringLiteral(". házban támadva"),
                       QStringLiteral("is attacked in ") + house + QStringLiteral(". house"));
}

} // namespace

// Favoured wins over injured if both flags of one body are set, though injuredModel sets at most
// one of them for each body. The result reads like "-A +B", or is empty when no flag is set.
QString InjuredModelResult::toString() const
{
    QString sun;
    if (sunFavoured)
        sun = QStringLiteral("+A");
    else if (sunInjured)
        sun = QStringLiteral("-A");
    QString moon;
    if (moonFavoured)
        moon = QStringLiteral(" +B");
    else if (moonInjured)
        moon = QStringLiteral(" -B");
    // The Moon's mark carries its own leading space as separator; trimming removes it when the Sun
    // has no mark, so " -B" becomes "-B".
    return (sun + moon).trimmed();
}

// Ranks the four seasons and turns the leaders into ordered pairs, each giving a label and a sign.
// With spring 10, summer 7, autumn 7 and winter 3, the pairs are spring-summer and spring-autumn,
// which give Gemini and Taurus.
QList<SeasonalDivision> Calc::seasonalDivision(const ScoringMap& scores)
{
    struct Season {
        QString name;
        int score;
        int score2;
    };
    QList<Season> seasons;
    for (const char* name : {"spring", "summer", "autumn", "winter"}) {
        const QString key = QLatin1String(name);
        seasons.append({key, scores.at(key).score, scores.at(key + QStringLiteral("_2")).score});
    }
    // The "_2" score only orders seasons whose main scores are equal. The stable sort keeps
    // spring, summer, autumn, winter order when both scores agree, so the result does not vary
    // between runs.
    std::stable_sort(seasons.begin(), seasons.end(), [](const Season& a, const Season& b) {
        return a.score != b.score ? a.score > b.score : a.score2 > b.score2;
    });
    const Season& s0 = seasons[0];
    const Season& s1 = seasons[1];
    const Season& s2 = seasons[2];
    const Season& s3 = seasons[3];

    // Ties are judged on the main score alone.
    QList<std::pair<QString, QString>> pairs;
    // With a shared lead neither season can be called first, so both directions are listed: spring
    // and summer level at the top give Gemini for spring-summer and Cancer for summer-spring. A
    // third season on the same score adds its four pairs with them, six in total.
    if (s0.score == s1.score) {
        pairs << std::pair{s0.name, s1.name} << std::pair{s1.name, s0.name};
        if (s0.score == s2.score)
            pairs << std::pair{s0.name, s2.name} << std::pair{s2.name, s0.name} << std::pair{s1.name, s2.name}
                  << std::pair{s2.name, s1.name};
    } else {
        // A sole leader is first in each pair, and whatever ties for second place supplies the
        // other half.
        pairs << std::pair{s0.name, s1.name};
        if (s1.score == s2.score)
            pairs << std::pair{s0.name, s2.name};
        // Because the scores are sorted, the fourth can equal the second only if the third does
        // too, so this adds a third pair to the two already made.
        if (s1.score == s3.score)
            pairs << std::pair{s0.name, s3.name};
    }

    // The positions in this list index both the sign table and the display names below, so all
    // three must keep the same season order.
    static const QStringList order{QStringLiteral("spring"), QStringLiteral("summer"), QStringLiteral("autumn"),
                                   QStringLiteral("winter")};
    // [first][second] by season index; the diagonal is never asked for.
    static const Zodiac::Value signs[4][4] = {
        {Zodiac::ARIES, Zodiac::GEMINI, Zodiac::TAURUS, Zodiac::ARIES},
        {Zodiac::CANCER, Zodiac::CANCER, Zodiac::LEO, Zodiac::VIRGO},
        {Zodiac::LIBRA, Zodiac::SAGITTARIUS, Zodiac::LIBRA, Zodiac::SCORPIO},
        {Zodiac::AQUARIUS, Zodiac::PISCES, Zodiac::CAPRICORN, Zodiac::AQUARIUS},
    };
    const QStringList names{Texts::pick(QStringLiteral("Tavasz"), QStringLiteral("Spring")),
                            Texts::pick(QStringLiteral("Nyár"), QStringLiteral("Summer")),
                            Texts::pick(QStringLiteral("Ősz"), QStringLiteral("Autumn")),
                            Texts::pick(QStringLiteral("Tél"), QStringLiteral("Winter"))};

    QList<SeasonalDivision> result;
    for (const auto& [first, second] : pairs) {
        // Both lookups succeed because the pairs are built from the same four season keys that the
        // order list holds.
        const auto a = order.indexOf(first);
        const auto b = order.indexOf(second);
        result.append({names[a] + QStringLiteral(" - ") + names[b], Zodiac(signs[a][b])});
    }
    return result;
}

// A chain of rules in falling priority, where the first one that decides returns: a lone outer
// planet in a strong house, then a lone Saturn or Jupiter there, then the planet counts of houses
// 11 and 12, then the scores in Pisces and Aquarius, and last the hard aspects to Neptune. Each
// rule but the last passes an undecided case on, so moving a block changes results.
FateTypeResult Calc::fateType(const QList<PlanetInfoPtr>& planets, const QList<HouseCuspInfoPtr>& houses,
                              const QList<AspectInfoPtr>& aspects)
{
    const QStringList personal{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                               QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
    const bool neptuneAttacked = hitByHardAspect(aspects, Planet(Planet::NEPTUNE).value(), personal);
    const bool uranusAttacked = hitByHardAspect(aspects, Planet(Planet::URANUS).value(), personal);

    // The rules after the first share these values: self sacrificing goes with Neptune leading the
    // planet list, vulnerable with Uranus leading. Keep the label and the list matched when adding
    // a rule.
    const QString selfSacrificing = Texts::pick(QStringLiteral("önfeláldozó"), QStringLiteral("self sacrificing"));
    const QString vulnerable = Texts::pick(QStringLiteral("kiszolgáltatott"), QStringLiteral("vulnerable"));
    const QList<Planet> neptuneFirst{Planet::NEPTUNE, Planet::URANUS};
    const QList<Planet> uranusFirst{Planet::URANUS, Planet::NEPTUNE};

    // Which of the two planets stands in a strong house, with its house; nothing unless
    // exactly one does.
    const auto aloneInStrongHouse = [&planets](Planet a, Planet b) -> std::optional<std::pair<Planet, int>> {
        // The first match is kept while the count goes on, so that two planets in strong houses
        // can be told from one. Uranus in 5 and Neptune in 9 gives a count of 2 and therefore
        // nothing, just as when neither is in a strong house.
        std::optional<std::pair<Planet, int>> found;
        int count = 0;
        for (const PlanetInfoPtr& p : planets) {
            if ((p->planet == a || p->planet == b) && isStrongHouse(p->house)) {
                if (!found)
                    found = std::pair{p->planet, p->house};
                ++count;
            }
        }
        if (count != 1)
            return std::nullopt;
        return found;
    };

    // A hard aspect does not alter the label or the planet here, only the explanation. This result
    // also names a single planet, where the later rules return both in order of weight.
    if (const auto outer = aloneInStrongHouse(Planet::URANUS, Planet::NEPTUNE)) {
        const auto [planet, house] = *outer;
        const bool neptune = planet == Planet::NEPTUNE;
        const bool attacked = neptune ? neptuneAttacked : uranusAttacked;
        const QString h = NumExtension::toHouseString(house);
        FateTypeResult result;
        result.label = neptune ? Texts::pick(QStringLiteral("önfeláldozó / áldozat"),
                                             QStringLiteral("self sacrificing / sacrificial"))
                               : Texts::pick(QStringLiteral("független / kiszolgáltatott"),
                                             QStringLiteral("independent / vulnerable"));
        result.planets = {planet};
        result.explanation = {glyphRun(Planet(planet).value()),
                              plainRun(QStringLiteral(" ") + (attacked ? attackedInHouse(h) : inHouse(h)))};
        // The label offers two readings; for an attacked planet the second one is repeated in
        // brackets on a new line, in the light style.
        if (attacked) {
            const QString victim = neptune ? Texts::pick(QStringLiteral("áldozat"), QStringLiteral("sacrificial"))
                                           : Texts::pick(QStringLiteral("kiszolgáltatott"), QStringLiteral("vulnerable"));
            result.explanation.append({QStringLiteral("\n(") + victim + QStringLiteral(")"), TextRun::Style::Light});
        }
        return result;
    }

    // Saturn stands in for Neptune's side and Jupiter for that of Uranus. Hard aspects play no
    // part in this rule, and the explanation shows the glyph of the ruler found, not of the
    // planets returned.
    if (const auto ruler = aloneInStrongHouse(Planet::SATURN, Planet::JUPITER)) {
        const auto [planet, house] = *ruler;
        const bool saturn = planet == Planet::SATURN;
        return FateTypeResult{
            saturn ? selfSacrificing : vulnerable,
            {glyphRun(Planet(planet).value()),
             plainRun(QStringLiteral(" ") + inHouse(NumExtension::toHouseString(house)))},
            saturn ? neptuneFirst : uranusFirst,
        };
    }

    // The list is read by position, so it must hold at least twelve cusps in house order: index 10
    // is the 11th house and index 11 the 12th. Equal counts, including two empty houses, fall
    // through to the signs.
    const double count11 = houses.at(10)->planetCount;
    const double count12 = houses.at(11)->planetCount;
    if (count11 > count12)
        return FateTypeResult{vulnerable,
                              {plainRun(Texts::pick(QStringLiteral("11. házas túlsúly"),
                                                    QStringLiteral("Overemphasis on the 11. house")))},
                              uranusFirst};
    if (count12 > count11)
        return FateTypeResult{selfSacrificing,
                              {plainRun(Texts::pick(QStringLiteral("12. házas túlsúly"),
                                                    QStringLiteral("Overemphasis on the 12. house")))},
                              neptuneFirst};

    // Planets are weighed by the first number of their row in the score settings, not merely
    // counted. Two planets worth 3 and 2 in Pisces outweigh one worth 4 in Aquarius, 5 to 4; equal
    // sums, such as 0 and 0, leave the decision to Neptune.
    const ScoreTable& scores = App::settings().scores;
    int pisces = 0;
    int aquarius = 0;
    for (const PlanetInfoPtr& p : planets) {
        const Zodiac sign = NumExtension::toZodiac(p->longitude);
        if (sign == Zodiac::PISCES)
            pisces += scores.at(p->planet.value())[0];
        else if (sign == Zodiac::AQUARIUS)
            aquarius += scores.at(p->planet.value())[0];
    }
    const QString overemphasis = QStringLiteral(" ") + Texts::pick(QStringLiteral("túlsúly"), QStringLiteral("overemphasis"));
    if (pisces > aquarius)
        return FateTypeResult{selfSacrificing, {glyphRun(Zodiac(Zodiac::PISCES).value()), plainRun(overemphasis)},
                              neptuneFirst};
    if (aquarius > pisces)
        return FateTypeResult{vulnerable, {glyphRun(Zodiac(Zodiac::AQUARIUS).value()), plainRun(overemphasis)},
                              uranusFirst};

    const QString neptuneGlyph = Planet(Planet::NEPTUNE).value();
    // Being a plain yes or no, this test cannot tie, so the method ends with a result for any
    // chart that gets this far.
    if (neptuneAttacked)
        return FateTypeResult{vulnerable,
                              {glyphRun(neptuneGlyph),
                               plainRun(QStringLiteral(" ") + Texts::pick(QStringLiteral("támadva"), QStringLiteral("is attacked")))},
                              uranusFirst};
    return FateTypeResult{selfSacrificing,
                          {glyphRun(neptuneGlyph),
                           plainRun(QStringLiteral(" ") + Texts::pick(QStringLiteral("nincs támadva"), QStringLiteral("not attacked")))},
                          neptuneFirst};
}

// Returns the house with the greatest planet count, or -1 when several share it. Counts of 2, 4
// and 4 give -1, and so does a chart whose counts are all 0, since each cusp then equals the
// starting maximum. An empty list gives 0, so callers have two values that are not houses.
int Calc::strongestHouse(const QList<HouseCuspInfoPtr>& houses)
{
    double maximum = 0;
    int result = 0;
    for (const HouseCuspInfoPtr& cusp : houses) {
        if (cusp->planetCount > maximum) {
            maximum = cusp->planetCount;
            result = cusp->house;
        }
    }
    // Comparing doubles exactly works here because a positive maximum is a copy of one of the
    // counts; no arithmetic has been done on it.
    const auto atMaximum = std::count_if(houses.begin(), houses.end(),
                                         [maximum](const HouseCuspInfoPtr& c) { return c->planetCount == maximum; });
    return atMaximum > 1 ? -1 : result;
}

// The gender value decides which body can be injured and which favoured: for 1 the Sun is injured
// and the Moon favoured, for 2 the reverse. A value of 0 yields no result at all, which differs
// from a result with no flag set.
std::optional<InjuredModelResult> Calc::injuredModel(int gender, const QList<PlanetInfoPtr>& planets,
                                                     const QList<AspectInfoPtr>& aspects)
{
    if (gender == 0)
        return std::nullopt;
    InjuredModelResult result;
    const QStringList attackers{Planet(Planet::JUPITER).value(), Planet(Planet::MARS).value()};
    if (gender == 1)
        result.sunInjured = hitByHardAspect(aspects, Planet(Planet::SUN).value(), attackers);
    else
        result.moonInjured = hitByHardAspect(aspects, Planet(Planet::MOON).value(), attackers);

    // The house checks only ever set flags, so an injury already found through a hard aspect stays
    // even if the body stands outside the weak houses.
    for (const PlanetInfoPtr& p : planets) {
        if (p->planet == Planet::SUN) {
            if (gender == 2) {
                if (isStrongHouse(p->house))
                    result.sunFavoured = true;
            } else if (isWeakHouse(p->house)) {
                result.sunInjured = true;
            }
        } else if (p->planet == Planet::MOON) {
            if (gender == 1) {
                if (isStrongHouse(p->house))
                    result.moonFavoured = true;
            } else if (isWeakHouse(p->house)) {
                result.moonInjured = true;
            }
        }
    }
    return result;
}

// The order of the list decides when both the Sun and the Moon qualify. With the Sun in house 4
// and the Moon in house 10 the Moon is returned; if neither stands in a hyleg house, the ascendant
// takes the role.
ScorePoint Calc::hyleg(const QList<PlanetInfoPtr>& planets)
{
    for (const PlanetInfoPtr& p : planets)
        if ((p->planet == Planet::SUN || p->planet == Planet::MOON) && isHylegHouse(p->house))
            return p->planet;
    return Axes(Axes::ASC);
}

// Looks for the planet in the strongest opposition to the hyleg, then in the strongest square, and
// returns nothing if neither exists.
std::optional<Planet> Calc::anareta(const ScorePoint& hyleg, const QList<AspectInfoPtr>& aspects)
{
    // The hyleg may be a planet or an axis; both are reduced to the glyph text by which aspects
    // are searched.
    const QString glyph = std::visit([](auto point) { return point.value(); }, hyleg);
    // Partners with these glyphs can never be the answer. "n" and "o" are the glyphs
    // fixedStarsAspects gives to the ascendant and midheaven, which are not planets.
    const QStringList excluded{QStringLiteral("K"), QStringLiteral("L"), QStringLiteral("n"), QStringLiteral("o")};

    const auto strongest = [&](Aspect type) -> std::optional<Planet> {
        std::optional<Planet> candidate;
        double best = 0;
        for (const AspectInfoPtr& aspect : aspects) {
            if (aspect->aspectType != type || !aspect->isParticipateByGlyph(glyph))
                continue;
            const QString partner = aspect->otherByGlyph(glyph)->glyph;
            // An excluded partner must not raise the best strength, or it would hide a weaker but
            // eligible planet. The strict comparison keeps the earlier of two equal aspects and
            // ignores one of strength 0.
            if (aspect->strength > best && !excluded.contains(partner)) {
                candidate = Planet::fromValue(partner);
                best = aspect->strength;
            }
        }
        return candidate;
    };

    // The kind of aspect outranks its strength: an opposition of strength 1 is preferred to a
    // square of strength 9.
    if (const auto opposing = strongest(Aspect::OPPOSITION))
        return opposing;
    return strongest(Aspect::SQUARE);
}

// Crosses the leading life area with the leading house kind, and needs a single winner in both.
// Activity ahead among the areas and declining among the kinds read row 1, column 2, which is
// house 6.
std::optional<int> Calc::hiddenHouse(const ScoringMap& scores)
{
    const auto area = singleMaximum(scores, {"life_all", "activity_all", "contact_all", "trial_all"});
    if (!area)
        return std::nullopt;
    const auto kind = singleMaximum(scores, {"heel_all", "follower_all", "declining_all"});
    if (!kind)
        return std::nullopt;
    // Rows follow the order of the area keys and columns that of the kind keys above; reordering
    // either key list without the table would return wrong houses.
    static const int table[4][3] = {{1, 5, 9}, {10, 2, 6}, {7, 11, 3}, {4, 8, 12}};
    return table[*area][*kind];
}

// Finds the sign belonging to the leading element and leading modality. Earth and fixed give
// Taurus; a tie in either group gives nothing.
std::optional<Zodiac> Calc::hiddenAsc(Zodiac ascendantSign, const ScoringMap& scores)
{
    const auto element = singleMaximum(scores, {"fire_all", "earth_all", "air_all", "water_all"});
    if (!element)
        return std::nullopt;
    const auto modality = singleMaximum(scores, {"all_cardinal", "all_fixed", "all_mutable"});
    if (!modality)
        return std::nullopt;
    // Rows are fire, earth, air, water and columns cardinal, fixed, mutable, matching the key
    // lists; each sign appears once.
    static const Zodiac::Value table[4][3] = {
        {Zodiac::ARIES, Zodiac::LEO, Zodiac::SAGITTARIUS},
        {Zodiac::CAPRICORN, Zodiac::TAURUS, Zodiac::VIRGO},
        {Zodiac::LIBRA, Zodiac::AQUARIUS, Zodiac::GEMINI},
        {Zodiac::CANCER, Zodiac::SCORPIO, Zodiac::PISCES},
    };
    const Zodiac sign = table[*element][*modality];
    // A sign equal to the real ascendant is not hidden, so it is reported like a tie, and the
    // caller cannot tell the two cases apart.
    if (sign == ascendantSign)
        return std::nullopt;
    return sign;
}

} // namespace orvelle
