// The verdicts of the primary correction: each directed planet of an event, and its aspects, judged
// against the event's houses and planets and the analogies of the solar return's house.
#include "calc/primary_correction_matching.h"

#include "calc/lunar_nodes.h"
#include "core/app.h"
#include "core/time/date_time_extension.h"
#include "core/errors.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"

#include <algorithm>
#include <cmath>

namespace orvelle {

namespace correction {

namespace {

// Gives null both for an empty pointer and for an object that is not a planet, such as an angle,
// so callers must test the result before reading it.
const PlanetInfo* asPlanet(const AstroObjectPtr& p)
{
    return dynamic_cast<const PlanetInfo*>(p.get());
}

// Only these five aspects are listed and judged in a detail. The contact and partner lookups in
// ChartFacts do not apply this filter and read the whole aspect list.
bool isDirectionAspect(Aspect a)
{
    return a == Aspect::CONJUNCTION || a == Aspect::SEXTILE || a == Aspect::SQUARE || a == Aspect::TRINE
        || a == Aspect::OPPOSITION;
}

// An empty list on either side meets nothing, so an event without analogies can never score a
// house hit.
bool meets(const QList<int>& wanted, const QList<int>& houses)
{
    return std::any_of(wanted.begin(), wanted.end(), [&](int h) { return houses.contains(h); });
}

// Glyphs of the chart's points as small indices: the planets' letters "A".."L" by planet, then the
// ascendant "n" and the midheaven "o"; -1 for anything else.
int pointIndex(const QString& glyph)
{
    if (glyph.size() != 1)
        return -1;
    const char16_t c = glyph.at(0).unicode();
    if (c >= u'A' && c <= u'L')
        return int(c - u'A');
    if (c == u'n')
        return 12;
    if (c == u'o')
        return 13;
    return -1;
}

// The default means that no analogy member is reached. byConjunction has a meaning only when found
// is true; it then turns a VALID verdict into WITH_CONJUNCTION.
struct Contact {
    bool found = false;
    bool byConjunction = false;
};

} // namespace

// Keeps a reference to the aspect list and bare pointers to the planets' records, so the caller's
// lists must outlive the facts. The conjunction setting is read once here, so every event judged
// with these facts follows the same rule.
ChartFacts::ChartFacts(const QList<PlanetInfoPtr>& planets, const QList<AspectInfoPtr>& aspects,
                       const QList<HouseCuspInfoPtr>& houses)
    : m_aspects(aspects), m_throughConjunction(App::settings().rules.directionAspectThroughConjunction)
{
    // With two records of one planet the first wins. The planet's index must stay below 12, the
    // size of the arrays it addresses.
    for (const PlanetInfoPtr& p : planets)
        if (!m_planet[p->planet.index()])
            m_planet[p->planet.index()] = p.get();
    // The cusps whose sign each planet rules, in cusp order.
    for (const HouseCuspInfoPtr& cusp : houses) {
        // A cusp at -15 becomes 345 and falls in sign 11. One turn is added at most, so a cusp at
        // -400 stays negative, gives sign -2 and is refused below instead of indexing outside the
        // zodiac.
        double lon = cusp->longitude;
        if (lon < 0)
            lon += 360;
        const int sign = int(std::floor(std::fmod(lon, 360.0) / 30.0));
        if (sign < 0 || sign > 11)
            throw Error(QStringLiteral("Primary correction: the cusp of house %1 is not a longitude").arg(cusp->house));
        const Zodiac zodiac = Zodiac::fromIndex(sign);
        // A sign can have two rulers, and its house is then entered under both. Repeats are left
        // in here, because houseSet() drops them.
        m_ruled[zodiac.getLord().index()].append(cusp->house);
        if (const std::optional<Planet> analogical = zodiac.getAnalogicalLord())
            m_ruled[analogical->index()].append(cusp->house);
    }
    m_ends.reserve(aspects.size());
    // Each aspect is kept in two forms: the pair of ends for the mask test of joinsAny(), and the
    // symmetric table for joined(). The diagonal is set for a point with at least one aspect,
    // which lets a planet that is itself an analogy member count as joined. An end outside the
    // indexed points is -1 and never enters the table.
    for (const AspectInfoPtr& a : aspects) {
        const int i1 = pointIndex(a->object1->glyph);
        const int i2 = pointIndex(a->object2->glyph);
        m_ends.append({i1, i2});
        if (i1 >= 0)
            m_between[i1][i1] = true;
        if (i2 >= 0)
            m_between[i2][i2] = true;
        if (i1 >= 0 && i2 >= 0)
            m_between[i1][i2] = m_between[i2][i1] = true;
    }
}

// Throws rather than returning null, so callers may use the record without a test. A planet
// missing from the chart therefore ends the whole correction of the event.
const PlanetInfo* ChartFacts::planetInfo(Planet planet) const
{
    const PlanetInfo* p = m_planet[planet.index()];
    if (!p)
        throw Error(QStringLiteral("No element"));
    return p;
}

// Worked out on the first request and then kept, since the events of one chart ask for the same
// planets again. The returned reference stays good as long as the facts do, because a filled slot
// is never reset. This const method writes to the cache, so two threads must not share one
// instance without a lock.
const QList<int>& ChartFacts::houseSet(Planet planet) const
{
    std::optional<QList<int>>& cached = m_houseSets[planet.index()];
    if (!cached) {
        // The planet's own house goes in first and ruled houses only if new: house 7 with ruled
        // houses 11, 2 and 7 gives 2, 7, 11 after sorting.
        QList<int> houses{planetInfo(planet)->house};
        for (int h : m_ruled[planet.index()])
            if (!houses.contains(h))
                houses.append(h);
        std::sort(houses.begin(), houses.end());
        cached = std::move(houses);
    }
    return *cached;
}

// Ends are compared by record address, not by planet, so x must be the very object the aspects
// point to. The cache is keyed by planet, which works only while each planet is asked for with one
// and the same record.
const QList<Planet>& ChartFacts::conjunctionPartners(const PlanetInfo* x) const
{
    std::optional<QList<Planet>>& cached = m_partners[x->planet.index()];
    if (!cached) {
        QList<Planet> partners;
        for (const AspectInfoPtr& a : m_aspects) {
            if (a->object1.get() != x && a->object2.get() != x)
                continue;
            if (!a->isConjunction())
                continue;
            const PlanetInfo* other = asPlanet(a->object1.get() == x ? a->object2 : a->object1);
            // Lunar nodes and points that are not planets never become partners, so no aspect or
            // contact is reached through them.
            if (other && !isLunarNode(other->planet))
                partners.append(other->planet);
        }
        cached = std::move(partners);
    }
    return *cached;
}

bool ChartFacts::joinsAny(quint32 first, quint32 second) const
{
    for (const auto& [i1, i2] : m_ends) {
        // An end of -1 adds no bit, because shifting by a negative count is undefined. Ends 2 and
        // 13 give 4 | 8192 = 8196, which meets first = 4 and second = 8192. One end may satisfy
        // both masks.
        const quint32 ends = (i1 >= 0 ? 1u << i1 : 0u) | (i2 >= 0 ? 1u << i2 : 0u);
        if ((ends & first) && (ends & second))
            return true;
    }
    return false;
}

namespace {

// The verdicts of one event against one chart.
class EventCorrector {
public:
    // Holds references only, so the facts, the event and the analogies must outlive the corrector.
    // The members are also gathered into a bit mask, the form joinsAny() takes.
    EventCorrector(const ChartFacts& facts, const PrimaryCorrectionEvent& event, const HouseAnalogies& analogies)
        : m_facts(facts), m_event(event), m_analogies(analogies)
    {
        for (const PlanetAnalogy& m : analogies.items())
            m_members |= 1u << m.planet.index();
    }

    void addDetails(QList<PrimaryCorrectionDirectionDetail>& out, const QList<PrimaryDirectionListItem>& items,
                    const QString& prefix) const
    {
        for (const PrimaryDirectionListItem& item : items)
            out.append(detailOf(item, prefix));
    }

private:
    // The first analogy member joined to the planet by some aspect of the chart.
    Contact analogyContact(Planet planet) const
    {
        Contact& cached = m_contacts[planet.index()];
        // A separate flag is needed because not found is also an answer worth keeping; without it,
        // planets with no contact would be searched again for each aspect.
        if (!m_contactKnown[planet.index()]) {
            m_contactKnown[planet.index()] = true;
            for (const PlanetAnalogy& m : m_analogies.items()) {
                // The order of the analogies decides: the first member joined supplies
                // viaConjunction, even if a later one would be joined without a conjunction.
                if (m_facts.joined(m.planet.index(), planet.index())) {
                    cached = Contact{true, m.viaConjunction};
                    break;
                }
            }
        }
        return cached;
    }

    // Lists the aspects of q. With weak set, q is a conjunction partner standing in for original:
    // the text, the reference longitude and the contact are then those of original, while the
    // other end still comes from q's aspect. original may be null only when weak is false.
    QList<PrimaryCorrectionAspect> aspectsWith(Planet q, bool weak, const PlanetInfo* original) const
    {
        QList<PrimaryCorrectionAspect> maps;
        const QString letter = q.value();
        const QString lead = weak ? original->planet.value() : letter;
        for (const AspectInfoPtr& a : m_facts.aspects()) {
            if (!isDirectionAspect(a->aspectType) || !a->isParticipateByGlyph(letter))
                continue;
            const AstroObjectPtr otherPtr = a->otherByGlyph(letter);
            const PlanetInfo* other = asPlanet(otherPtr);
            if (!other || isLunarNode(other->planet))
                continue;
            // Seen from the partner, the conjunction that made it a partner leads back to the
            // original planet, which cannot aspect itself.
            if (weak && other->planet == original->planet)
                continue;
            const AstroObject* reference = weak ? original : a->other(otherPtr).get();

            PrimaryCorrectionAspect map;
            map.isUpper = AspectInfo::forwardDistance(reference->longitude, other->longitude) <= 180;
            map.analogies = m_facts.houseSet(other->planet);
            // The exact point is taken forwards of the reference: from 350 a trine of 120 gives
            // 470, normalized to 110, and a planet at 110.5 is within one degree and counts as
            // EXACT. The dereference relies on the filter above leaving only aspects that have an
            // angle.
            const double exact = NumExtension::normalize(reference->longitude + *a->aspectType.angle());
            if (NumExtension::degDiff(other->longitude, exact) <= 1) {
                map.aspectDirection = AspectDirection::EXACT;
            } else {
                int s = NumExtension::signedDiff(exact, other->longitude) >= 0 ? 1 : -1;
                // A retrograde planet moves the other way, so the same gap to the exact point
                // means the opposite direction.
                if (other->retrograde)
                    s = -s;
                map.aspectDirection = AspectDirection::fromValue(s);
            }
            const Contact contact = analogyContact(weak ? original->planet : q);
            const int wanted = m_event.aspectDirection.value();
            // A wanted direction of 0 accepts either one, and an exact aspect fits whatever the
            // event asks for.
            const bool directionFits = wanted == 0 || map.aspectDirection == AspectDirection::EXACT
                || map.aspectDirection.value() == wanted;
            if (map.isUpper && directionFits && contact.found && meets(m_event.analogies, map.analogies))
                map.matchingType = contact.byConjunction ? PrimaryDirectionMatchingType::WITH_CONJUNCTION
                                                         : PrimaryDirectionMatchingType::VALID;
            // This text is also the key by which detailOf() drops repeats, so a weak aspect must
            // be spelled exactly like the planet's own.
            map.aspect = lead + QStringLiteral("  ") + a->aspectType.value() + QStringLiteral("  ") + other->glyph
                + (other->retrograde ? QLatin1Char('r') : QLatin1Char(' '));
            map.isWeakReference = weak;
            map.planet = q;
            map.aspectType = a->aspectType;
            maps.append(std::move(map));
        }
        return maps;
    }

    // Builds one directed planet's detail: its houses, its own aspects and those borrowed from
    // partners, then the planet's own verdict. The verdicts of the aspects stay with them and are
    // combined later by matchingType().
    PrimaryCorrectionDirectionDetail detailOf(const PrimaryDirectionListItem& item, const QString& prefix) const
    {
        const Planet p = item.planet;
        const PlanetInfo* x = m_facts.planetInfo(p);
        PrimaryCorrectionDirectionDetail detail;
        detail.planet = p;
        detail.prefix = prefix;
        detail.aspect = item.aspect;
        detail.houses = m_facts.houseSet(p);
        const QList<Planet>& partners = m_facts.conjunctionPartners(x);

        QList<PrimaryCorrectionAspect> maps = aspectsWith(p, false, nullptr);
        if (m_facts.throughConjunction())
            for (Planet q : partners)
                maps.append(aspectsWith(q, true, x));
        // The sort has to be stable: the planet's own aspects were appended first and must stay
        // ahead of partners' ones of the same type, because the loop below keeps the first of
        // equal texts.
        std::stable_sort(maps.begin(), maps.end(), [](const PrimaryCorrectionAspect& a, const PrimaryCorrectionAspect& b) {
            return a.aspectType.index() < b.aspectType.index();
        });
        // A planet's own aspect wins over the same aspect reached through a partner.
        for (PrimaryCorrectionAspect& m : maps)
            if (std::none_of(detail.aspects.begin(), detail.aspects.end(),
                             [&](const PrimaryCorrectionAspect& kept) { return kept.aspect == m.aspect; }))
                detail.aspects.append(std::move(m));

        Contact contact = analogyContact(p);
        if (!contact.found) {
            // With no contact of its own, the planet may borrow a partner's, and the result is
            // always marked as by conjunction. A partner that is itself a member qualifies at
            // once, since the conjunction gives it an aspect.
            quint32 partnerPoints = 0;
            for (Planet q : partners)
                partnerPoints |= 1u << q.index();
            if (partnerPoints && m_facts.joinsAny(partnerPoints, m_members))
                contact = Contact{true, true};
        }

        // A house hit outranks the determiner list, and neither counts without a contact. A planet
        // in determines that misses the houses gets only ONLY_DETERMINER.
        const bool houseHit = meets(m_event.analogies, detail.houses);
        if (houseHit && contact.found)
            detail.ownMatchingType = contact.byConjunction ? PrimaryDirectionMatchingType::WITH_CONJUNCTION
                                                           : PrimaryDirectionMatchingType::VALID;
        else if (m_event.determines.contains(p) && contact.found)
            detail.ownMatchingType = PrimaryDirectionMatchingType::ONLY_DETERMINER;
        return detail;
    }

    const ChartFacts& m_facts;
    const PrimaryCorrectionEvent& m_event;
    const HouseAnalogies& m_analogies;
    quint32 m_members = 0;
    mutable Contact m_contacts[12];
    mutable bool m_contactKnown[12] = {};
};

// Needs result.analogies and result.directions already filled. Details are appended in this fixed
// order, which matters because the result's overall verdict takes the first full match; the
// prefixes are what getMatchingType() searches by.
void addDetails(PrimaryCorrectionResult& result, const ChartFacts& facts, const PrimaryCorrectionEvent& event)
{
    const EventCorrector corrector(facts, event, result.analogies);
    const PrimaryDirectionList& d = result.directions.directions;
    corrector.addDetails(result.details, d.directASC, QStringLiteral("un"));
    corrector.addDetails(result.details, d.directMC, QStringLiteral("uo"));
    corrector.addDetails(result.details, d.converseASC, QStringLiteral("Zn"));
    corrector.addDetails(result.details, d.converseMC, QStringLiteral("Zo"));
}

} // namespace

// The correction of an event whose directions and solar return are already known.
PrimaryCorrectionResult correct(const ChartFacts& facts, const QList<PlanetInfoPtr>& planets,
                                const QList<AspectInfoPtr>& aspects, const QList<HouseCuspInfoPtr>& houses,
                                const PrimaryCorrectionEvent& event, RevolutionResult revolution,
                                PrimaryDirectionResult directions)
{
    PrimaryCorrectionResult result;
    result.revolution = std::move(revolution);
    const int house = result.revolution.house;
    // The house number is 1-based and picks the cusp by position, so the list must be in house
    // order. The check keeps a failed return, such as house 0, from reading outside it.
    if (house < 1 || house > houses.size())
        throw Error(QStringLiteral("Primary correction: the solar return gave house %1").arg(house));
    result.analogies = Calc::getHouseAnalogies(*houses.at(house - 1), aspects, planets);
    result.directions = std::move(directions);

    addDetails(result, facts, event);
    return result;
}

double eventJulianDay(const PrimaryCorrectionEvent& event)
{
    return DateTimeExtension::toJulianDay(event.dateTime);
}

} // namespace correction

using namespace correction;

PrimaryCorrectionResult PrimaryCorrection::calcLifeEvent(const GeoPosition& position,
                                                         const QList<PlanetInfoPtr>& planets,
                                                         const QList<AspectInfoPtr>& aspects,
                                                         const QList<HouseCuspInfoPtr>& houses,
                                                         const PrimaryCorrectionEvent& event, double julianDay)
{
    const double eventDay = eventJulianDay(event);
    RevolutionResult revolution =
        Calc::solarRevolution(julianDay, eventDay, event.position.latitude, event.position.longitude);
    PrimaryDirectionResult directions = Directions::primary(position, planets, julianDay, eventDay);
    const ChartFacts facts(planets, aspects, houses);
    return correct(facts, planets, aspects, houses, event, std::move(revolution), std::move(directions));
}

// Appends to the details already in the result and does not clear them, so a second call on the
// same result would list each direction twice.
void PrimaryCorrection::getAnalogies(PrimaryCorrectionResult& result, const QList<PlanetInfoPtr>& planets,
                                     const QList<AspectInfoPtr>& aspects, const QList<HouseCuspInfoPtr>& houses,
                                     const PrimaryCorrectionEvent& event)
{
    const ChartFacts facts(planets, aspects, houses);
    addDetails(result, facts, event);
}

} // namespace orvelle
