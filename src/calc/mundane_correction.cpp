#include "calc/mundane_correction.h"

#include "core/num_extension.h"
#include "core/utils.h"

#include "core/errors.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace orvelle {
namespace {

bool isIgnoredGlyph(const QString& glyph)
{
    // The angles and the nodes are never house planets, and aspects touching them do not count.
    if (glyph.size() != 1)
        return false;
    const char16_t c = glyph.front().unicode();
    return c == u'n' || c == u'o' || c == u'K' || c == u'L';
}

PlanetInfoPtr findPlanet(const QList<PlanetInfoPtr>& planets, Planet planet)
{
    for (const PlanetInfoPtr& p : planets)
        if (p->planet == planet)
            return p;
    throwNoElement();
}

// What the house scans read of a lord: the same for every house it rules, so it is looked up once a chart.
struct LordFacts {
    PlanetInfoPtr record;
    Zodiac zodiac;
    Zodiac decade;
};

// The identity group of each sign, house and planet, numbered as the groups are first met going through
// them; -1 where a value has none. No value is in two groups.
struct IdentityGroups {
    static constexpr int kMax = 15; // there are seven
    std::array<qint8, 12> sign{};
    std::array<qint8, 13> house{};
    std::array<qint8, 16> planet{};
    std::array<const QList<Analogy>*, kMax> members{};

    static const IdentityGroups& get()
    {
        static const IdentityGroups groups = [] {
            IdentityGroups g;
            int count = 0;
            const auto numberOf = [&](const Analogy& value) -> qint8 {
                const QList<Analogy>& group = Utils::identityConverter(value);
                if (group.isEmpty())
                    return -1;
                for (int i = 0; i < count; ++i)
                    if (g.members[size_t(i)] == &group)
                        return qint8(i);
                if (count == kMax)
                    throw Error(QStringLiteral("Mundane correction: too many identity groups"));
                g.members[size_t(count)] = &group;
                return qint8(count++);
            };
            for (size_t i = 0; i < g.sign.size(); ++i)
                g.sign[i] = numberOf(Zodiac::fromIndex(int(i)));
            for (size_t i = 0; i < g.house.size(); ++i)
                g.house[i] = numberOf(int(i));
            for (size_t i = 0; i < g.planet.size(); ++i)
                g.planet[i] = i < 12 ? numberOf(Planet::fromIndex(int(i))) : qint8(-1);
            // A set of whole groups is then their members one after another.
            std::vector<Analogy> seen;
            for (int i = 0; i < count; ++i)
                for (const Analogy& member : *g.members[size_t(i)]) {
                    if (std::find(seen.begin(), seen.end(), member) != seen.end())
                        throw Error(QStringLiteral("Mundane correction: a value in two identity groups"));
                    seen.push_back(member);
                }
            return g;
        }();
        return groups;
    }
};

// Collects the identity groups of values; a group already added is skipped whole, since each of its members is
// in the set already. The set is then the members of the groups in the order the groups were first met.
class AnalogyCollector {
public:
    void add(Zodiac sign) { addGroup(at(m_groups.sign, sign.index())); }
    void add(int house) { addGroup(at(m_groups.house, house)); }
    void add(Planet planet) { addGroup(at(m_groups.planet, planet.index())); }

    quint32 groups() const { return m_added; }

    OrderedSet<Analogy> set() const
    {
        std::vector<Analogy> items;
        items.reserve(size_t(m_size));
        for (int i = 0; i < m_count; ++i) {
            const QList<Analogy>& members = *m_groups.members[size_t(m_order[size_t(i)])];
            items.insert(items.end(), members.begin(), members.end());
        }
        return OrderedSet<Analogy>::fromDistinct(std::move(items));
    }

private:
    template <size_t N>
    static int at(const std::array<qint8, N>& groups, int i)
    {
        return i >= 0 && i < int(N) ? groups[size_t(i)] : -1;
    }

    void addGroup(int g)
    {
        if (g < 0 || (m_added & (1u << g)))
            return;
        m_added |= 1u << g;
        m_order[size_t(m_count++)] = qint8(g);
        m_size += m_groups.members[size_t(g)]->size();
    }

    const IdentityGroups& m_groups = IdentityGroups::get();
    std::array<qint8, IdentityGroups::kMax> m_order{};
    int m_count = 0;
    quint32 m_added = 0;
    qsizetype m_size = 0;
};

void addRow(OrderedSet<Planet>& set, Planet planet)
{
    for (Planet p : aspectPairsOf(planet))
        set.insert(p);
}

// The two planets of an aspect that the house scans read.
struct AspectEnds {
    Planet first;
    Planet second;
};

// The signs (bit n - 1 for the n-th) whose span NumExtension::isDegBetween(longitude, (n - 1) * 30, n * 30) finds the
// longitude in, with the longitude reduced once for all twelve; the bounds are both inclusive, so a longitude on a
// cusp is in both signs.
quint16 signsHolding(double longitude)
{
    struct Span {
        double start, end;
    };
    static const std::array<Span, 12> spans = [] {
        std::array<Span, 12> s{};
        for (int n = 1; n <= 12; ++n)
            s[size_t(n - 1)] = {NumExtension::normalize2((n - 1) * 30.0), NumExtension::normalize2(n * 30.0)};
        return s;
    }();
    const double a = NumExtension::normalize2(longitude);
    quint16 signs = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        const Span& span = spans[i];
        const bool in = span.start > span.end ? a >= span.start || a <= span.end : a >= span.start && a <= span.end;
        signs |= quint16(in ? 1u << i : 0u);
    }
    return signs;
}

Planet planetOf(const AstroObject& point)
{
    if (auto p = dynamic_cast<const PlanetInfo*>(&point))
        return p->planet;
    return point.toPlanet();
}

class HouseInfoBuilder {
public:
    HouseInfoBuilder(const QList<AspectInfoPtr>& aspects, const QList<HouseCuspInfoPtr>& houses,
                     const QList<PlanetInfoPtr>& planets)
        : m_houses(houses), m_planets(planets)
    {
        for (const AspectInfoPtr& a : aspects) {
            if (isIgnoredGlyph(a->object1->glyph) || isIgnoredGlyph(a->object2->glyph))
                continue;
            const AspectEnds ends{planetOf(*a->object1), planetOf(*a->object2)};
            if (a->aspectType == Aspect::SQUARE || a->aspectType == Aspect::OPPOSITION)
                m_squares.append(ends);
            else if (a->isConjunction())
                m_conjunctions.append(ends);
        }
        for (const PlanetInfoPtr& p : planets)
            if (!isIgnoredGlyph(p->glyph))
                m_housePlanetCandidates.append({p->planet, p->house, signsHolding(p->longitude)});
    }

    // `groups` gets the identity groups of the house's analogies, bit g for group g.
    MundaneCorrectionHouseInfo build(int n, bool mundane, quint32& groups) const
    {
        MundaneCorrectionHouseInfo info;
        info.zodiac = NumExtension::toZodiac(mundane ? (n - 1) * 30.0 : m_houses.at(n - 1)->longitude);

        info.lord = info.zodiac.getLord();
        const LordFacts& lord = lordFacts(info.lord);
        info.lordZodiac = lord.zodiac;
        info.lordDecade = lord.decade;
        info.lordHouse = lord.record->house;

        info.analogicalLord = info.zodiac.getAnalogicalLord();
        if (info.analogicalLord) {
            const LordFacts& analogical = lordFacts(*info.analogicalLord);
            info.analogicalLordZodiac = analogical.zodiac;
            info.analogicalLordDecade = analogical.decade;
            info.analogicalLordHouse = analogical.record->house;
        }

        // Gathered first, so that the list is made once at its size.
        QVarLengthArray<Planet, 16> inHouse;
        quint32 inHouseSet = 0; // bit i for the planet of index i
        for (const Candidate& p : m_housePlanetCandidates) {
            const bool in = mundane ? (p.signs >> (n - 1) & 1u) != 0 : p.house == n;
            if (in) {
                inHouse.append(p.planet);
                inHouseSet |= bitOf(p.planet);
            }
        }
        info.planets = QList<Planet>(inHouse.begin(), inHouse.end());

        QVarLengthArray<Planet, 16> lordConjunctions, analogicalLordConjunctions;
        for (const AspectEnds& a : m_conjunctions) {
            if (a.first == info.lord || a.second == info.lord)
                lordConjunctions.append(a.first == info.lord ? a.second : a.first);
            if (info.analogicalLord) {
                const Planet al = *info.analogicalLord;
                if (a.first == al || a.second == al)
                    analogicalLordConjunctions.append(a.first == al ? a.second : a.first);
            }
        }
        // The pairs are gathered in sets kept for the whole correction, and each house's copy is made at its size.
        m_pairs.clear();
        m_analogicalPairs.clear();
        for (const AspectEnds& a : m_squares) {
            if (a.first == info.lord || a.second == info.lord)
                addRow(m_pairs, a.first == info.lord ? a.second : a.first);
            // Only one end is taken as the house planet: the first when both stand in the house.
            if (inHouseSet & bitOf(a.first))
                addRow(m_pairs, a.second);
            else if (inHouseSet & bitOf(a.second))
                addRow(m_pairs, a.first);

            if (info.analogicalLord) {
                const Planet al = *info.analogicalLord;
                if (a.first == al || a.second == al)
                    addRow(m_analogicalPairs, a.first == al ? a.second : a.first);
            }
        }
        info.lordAspectPairs = m_pairs;
        info.analogicalLordAspectPairs = m_analogicalPairs;
        info.lordConjunctions = QList<Planet>(lordConjunctions.begin(), lordConjunctions.end());
        info.analogicalLordConjunctions =
            QList<Planet>(analogicalLordConjunctions.begin(), analogicalLordConjunctions.end());
        info.analogies = analogiesOf(info, false, &groups);
        return info;
    }

    // The decan scan of a house, from its full scan of the same kind: the same lords and conjunctions, without
    // the planets in the house and the aspect pairs.
    static MundaneCorrectionHouseInfo decanOf(const MundaneCorrectionHouseInfo& full)
    {
        MundaneCorrectionHouseInfo info;
        info.zodiac = full.zodiac;
        info.lord = full.lord;
        info.analogicalLord = full.analogicalLord;
        info.lordZodiac = full.lordZodiac;
        info.lordDecade = full.lordDecade;
        info.analogicalLordZodiac = full.analogicalLordZodiac;
        info.analogicalLordDecade = full.analogicalLordDecade;
        info.lordHouse = full.lordHouse;
        info.analogicalLordHouse = full.analogicalLordHouse;
        info.lordConjunctions = full.lordConjunctions;
        info.analogicalLordConjunctions = full.analogicalLordConjunctions;
        info.analogies = analogiesOf(info, true);
        return info;
    }

private:
    // A planet that stands in the house, with what says so: its house, and the signs that hold it.
    struct Candidate {
        Planet planet;
        int house;
        quint16 signs;
    };

    static quint32 bitOf(Planet planet) { return 1u << planet.index(); }

    static OrderedSet<Analogy> analogiesOf(const MundaneCorrectionHouseInfo& info, bool decade,
                                           quint32* groups = nullptr)
    {
        AnalogyCollector set;
        set.add(info.lordZodiac);
        set.add(info.lordHouse);
        for (Planet p : info.lordConjunctions)
            set.add(p);
        if (!decade) {
            set.add(info.zodiac);
            for (Planet p : info.planets)
                set.add(p);
            set.add(info.lord);
            for (Planet p : info.lordAspectPairs)
                set.add(p);
        } else {
            set.add(info.lordDecade);
        }
        if (info.analogicalLord) {
            set.add(*info.analogicalLordZodiac);
            set.add(*info.analogicalLordHouse);
            for (Planet p : info.analogicalLordConjunctions)
                set.add(p);
            if (!decade) {
                set.add(*info.analogicalLord);
                for (Planet p : info.analogicalLordAspectPairs)
                    set.add(p);
            } else {
                set.add(*info.analogicalLordDecade);
            }
        }
        if (groups)
            *groups = set.groups();
        return set.set();
    }

    // Looked up when first asked for, so that a missing lord fails where it always did.
    const LordFacts& lordFacts(Planet planet) const
    {
        std::optional<LordFacts>& known = m_lords[size_t(planet.index())];
        if (!known) {
            PlanetInfoPtr record = findPlanet(m_planets, planet);
            const Zodiac zodiac = NumExtension::toZodiac(record->longitude);
            const Zodiac decade = NumExtension::toDecade(record->longitude);
            known = LordFacts{std::move(record), zodiac, decade};
        }
        return *known;
    }

    // The aspects between planets that the scans read, in the chart's order: the squares and oppositions, and
    // the conjunctions that the conjunction rule accepts.
    QVarLengthArray<AspectEnds, 32> m_squares, m_conjunctions;
    const QList<HouseCuspInfoPtr>& m_houses;
    const QList<PlanetInfoPtr>& m_planets;
    QVarLengthArray<Candidate, 16> m_housePlanetCandidates;
    mutable std::array<std::optional<LordFacts>, 12> m_lords;
    mutable OrderedSet<Planet> m_pairs, m_analogicalPairs;
};

} // namespace

const QList<Planet>& aspectPairsOf(Planet planet)
{
    using P = Planet;
    static const QList<Planet> rows[] = {
        {P::MOON, P::MARS, P::URANUS},      // Sun
        {P::SUN, P::VENUS, P::SATURN},      // Moon
        {P::JUPITER, P::NEPTUNE},           // Mercury
        {P::MOON, P::MARS},                 // Venus
        {P::SUN, P::VENUS},                 // Mars
        {P::MERCURY, P::SATURN},            // Jupiter
        {P::MOON, P::JUPITER, P::URANUS},   // Saturn
        {P::SUN, P::SATURN},                // Uranus
        {P::MERCURY},                       // Neptune
        {P::VENUS, P::MARS},                // Pluto
    };
    static const QList<Planet> none;
    return planet.index() <= Planet::PLUTO ? rows[planet.index()] : none;
}

bool checkDecadeAnalogies(Zodiac decade, const MundaneCorrectionHouseInfo& horizon,
                          const MundaneCorrectionHouseInfo& mundane)
{
    const AnalogyRow& row = decade.toAnalogies();
    for (const MundaneCorrectionHouseInfo* info : {&horizon, &mundane}) {
        if (row.contains(info->lordZodiac) || row.contains(info->lordDecade) || row.containsHouse(info->lordHouse))
            return true;
        if ((info->analogicalLordZodiac && row.contains(*info->analogicalLordZodiac))
            || (info->analogicalLordDecade && row.contains(*info->analogicalLordDecade))
            || (info->analogicalLordHouse && row.containsHouse(*info->analogicalLordHouse)))
            return true;
    }
    for (const QList<Planet>* list : {&horizon.lordConjunctions, &mundane.lordConjunctions,
                                      &horizon.analogicalLordConjunctions, &mundane.analogicalLordConjunctions})
        for (Planet p : *list)
            if (row.contains(p))
                return true;
    return false;
}

MundaneCorrectionResult calcMundaneCorrection(const QList<AspectInfoPtr>& aspects,
                                              const QList<HouseCuspInfoPtr>& houses,
                                              const QList<PlanetInfoPtr>& planets)
{
    const HouseInfoBuilder builder(aspects, houses, planets);
    MundaneCorrectionResult result;
    result.allHousesMatch = true;
    std::array<std::shared_ptr<const MundaneCorrectionHouseSummary>, 13> byHouse;
    for (int n = 1; n <= 12; ++n) {
        auto summary = std::make_shared<MundaneCorrectionHouseSummary>();
        byHouse[size_t(n)] = summary;
        quint32 horizonGroups = 0, mundaneGroups = 0;
        summary->horizon = builder.build(n, false, horizonGroups);
        summary->mundane = builder.build(n, true, mundaneGroups);
        // Two sets of whole groups share a value exactly when they share a group.
        summary->isMatching = (horizonGroups & mundaneGroups) != 0;
        if (!summary->isMatching)
            result.allHousesMatch = false;
        result.houses.insert(n, summary);
    }

    struct Axis {
        Axes axis;
        int house;
    };
    const Axis axes[] = {{Axes::ASC, 1}, {Axes::MC, 10}, {Axes::DSC, 7}, {Axes::IC, 4}};
    for (const Axis& ax : axes) {
        auto summary = std::make_shared<MundaneCorrectionHouseSummary>();
        summary->horizon = HouseInfoBuilder::decanOf(byHouse[size_t(ax.house)]->horizon);
        summary->mundane = HouseInfoBuilder::decanOf(byHouse[size_t(ax.house)]->mundane);
        // The decan comes from the house cusp, not from the chart's ascendant or midheaven point.
        const Zodiac decan = NumExtension::toDecade(houses.at(ax.house - 1)->longitude);
        summary->isMatching = checkDecadeAnalogies(decan, summary->horizon, summary->mundane);
        if (summary->isMatching)
            result.anyAxisMatches = true;
        result.houses.insert(ax.axis, summary);
    }
    return result;
}

} // namespace orvelle
