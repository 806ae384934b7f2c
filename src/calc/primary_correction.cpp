#include "calc/primary_correction.h"

#include "calc/mundane_correction.h"
#include "core/app.h"
#include "core/date_time_extension.h"
#include "core/errors.h"
#include "core/num_extension.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/utils.h"

#include "calc/ephemeris.h"
#include "calc/threads.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <unordered_map>
#include <vector>

namespace orvelle {

// ---------------------------------------------------------------------------------------------
// Enumerations

QString PrimaryDirectionMatchingType::name() const
{
    switch (m_v) {
    case NONE: return QStringLiteral("NONE");
    case VALID: return QStringLiteral("VALID");
    case ONLY_DETERMINER: return QStringLiteral("ONLY_DETERMINER");
    case WITH_CONJUNCTION: return QStringLiteral("WITH_CONJUNCTION");
    }
    return {};
}

QString PrimaryDirectionMatchingType::toString() const
{
    return QStringLiteral("PrimaryDirectionMatchingType.") + name();
}

const QList<PrimaryDirectionMatchingType>& PrimaryDirectionMatchingType::values()
{
    static const QList<PrimaryDirectionMatchingType> all{NONE, VALID, ONLY_DETERMINER, WITH_CONJUNCTION};
    return all;
}

QString PrimaryCorrectionSearchMode::name() const
{
    switch (m_v) {
    case all: return QStringLiteral("all");
    case acceptedOnly: return QStringLiteral("acceptedOnly");
    case fullDay: return QStringLiteral("fullDay");
    }
    return {};
}

QString PrimaryCorrectionSearchMode::toString() const
{
    return QStringLiteral("PrimaryCorrectionSearchMode.") + name();
}

const QList<PrimaryCorrectionSearchMode>& PrimaryCorrectionSearchMode::values()
{
    static const QList<PrimaryCorrectionSearchMode> modes{all, acceptedOnly, fullDay};
    return modes;
}

// ---------------------------------------------------------------------------------------------
// Records

Json PrimaryCorrectionAspect::toMap() const
{
    Json houses = Json::array();
    for (int h : analogies)
        houses.push_back(h);
    return Json{{"aspect", aspect.toStdString()},
                {"analogies", houses},
                {"aspectDirection", aspectDirection.value()},
                {"isUpper", isUpper},
                {"isWeakReference", isWeakReference},
                {"matchingType", matchingType.toString().toStdString()},
                {"planet", planet.value().toStdString()},
                {"aspectType", aspectType.value().toStdString()}};
}

PrimaryDirectionMatchingType PrimaryCorrectionDirectionDetail::matchingType() const
{
    if (ownMatchingType != PrimaryDirectionMatchingType::NONE)
        return ownMatchingType;
    bool withConjunction = false;
    for (const PrimaryCorrectionAspect& a : aspects) {
        if (a.matchingType == PrimaryDirectionMatchingType::VALID)
            return PrimaryDirectionMatchingType::VALID;
        if (a.matchingType == PrimaryDirectionMatchingType::WITH_CONJUNCTION)
            withConjunction = true;
    }
    return withConjunction ? PrimaryDirectionMatchingType::WITH_CONJUNCTION : PrimaryDirectionMatchingType::NONE;
}

QString PrimaryCorrectionDirectionDetail::toString() const
{
    return prefix + QStringLiteral("  ") + aspect.value() + QStringLiteral("  ") + planet.qualifiedName();
}

namespace {

PrimaryDirectionMatchingType matchingTypeOf(const QList<const PrimaryCorrectionDirectionDetail*>& details)
{
    if (details.isEmpty())
        return PrimaryDirectionMatchingType::NONE;
    for (const PrimaryCorrectionDirectionDetail* d : details) {
        const PrimaryDirectionMatchingType t = d->matchingType();
        if (t == PrimaryDirectionMatchingType::VALID || t == PrimaryDirectionMatchingType::WITH_CONJUNCTION)
            return t;
    }
    return details.last()->matchingType();
}

} // namespace

bool PrimaryCorrectionResult::isValid() const
{
    return std::any_of(details.begin(), details.end(), [](const PrimaryCorrectionDirectionDetail& d) {
        return d.matchingType() != PrimaryDirectionMatchingType::NONE;
    });
}

PrimaryDirectionMatchingType PrimaryCorrectionResult::matchingType() const
{
    QList<const PrimaryCorrectionDirectionDetail*> all;
    for (const PrimaryCorrectionDirectionDetail& d : details)
        all.append(&d);
    return matchingTypeOf(all);
}

PrimaryDirectionMatchingType PrimaryCorrectionResult::getMatchingType(const QString& prefix, Planet planet,
                                                                      Aspect aspect) const
{
    QList<const PrimaryCorrectionDirectionDetail*> some;
    for (const PrimaryCorrectionDirectionDetail& d : details)
        if (d.prefix == prefix && d.planet == planet && d.aspect == aspect)
            some.append(&d);
    return matchingTypeOf(some);
}

// ---------------------------------------------------------------------------------------------
// The chart's clock

namespace DoubleExtension {

ChartDateTime toDateTimeFromHoroscope(double julianDay, const RadixChartFields& chart)
{
    const CalendarType calendar = chart.calendarType == 0 ? CalendarType::Julian : CalendarType::Gregorian;
    // UTC to the second, in the ephemeris' astronomical year numbering (0 is 1 BC).
    const ChartDateTime utc = toDateTime(julianDay, calendar);
    const GeoLocation& place = chart.location;
    ChartDateTime clock = utc;
    switch (chart.timeZoneType) {
    case TimeZoneType::ZONE: {
        const QString zone = place.timezone.isEmpty() ? place.position.toTimeZoneName() : place.timezone;
        clock = DateTimeExtension::toLocalTime(utc, zone);
        break;
    }
    case TimeZoneType::GMT:
        break;
    case TimeZoneType::LMT:
    case TimeZoneType::LAT: {
        // The reading's conversion subtracts the offset to the millisecond, and the Julian day then drops
        // the milliseconds of the instant: adding the offset back and rounding up to the second gives the
        // reading again.
        const qint64 offset = qint64(std::floor(place.position.longitude * 240000.0));
        clock = utc.addMSecs(offset);
        if (clock.millisecond() != 0)
            clock = clock.addMSecs(1000 - clock.millisecond());
        break;
    }
    case TimeZoneType::MANUAL:
        clock = utc.addSecs(place.timezoneOffset);
        break;
    }
    // The chart keeps B.C. years in historical numbering (-1 is 1 BC).
    const int year = clock.year() <= 0 ? clock.year() - 1 : clock.year();
    return ChartDateTime(year, clock.month(), clock.day(), clock.hour(), clock.minute(), clock.second(), 0,
                         calendar, true);
}

} // namespace DoubleExtension

QString PrimaryCorrectionSearchResult::getInterval(const RadixChartFields& chart) const
{
    if (mode == PrimaryCorrectionSearchMode::fullDay)
        return Texts::pick(QStringLiteral("Egész nap"), QStringLiteral("Whole day"));
    const ChartDateTime centre = DoubleExtension::toDateTimeFromHoroscope(julianDay, chart);
    return DateTimeExtension::HHmmss(centre.addSecs(-1800)) + QStringLiteral(" - ")
        + DateTimeExtension::HHmmss(centre.addSecs(1800));
}

// ---------------------------------------------------------------------------------------------
// Correction of one life event

namespace {

bool isNode(Planet planet)
{
    return planet == Planet::MOON_ASC_NODE || planet == Planet::MOON_DESC_NODE;
}

const PlanetInfo* asPlanet(const AstroObjectPtr& p)
{
    return dynamic_cast<const PlanetInfo*>(p.get());
}

bool isDirectionAspect(Aspect a)
{
    return a == Aspect::CONJUNCTION || a == Aspect::SEXTILE || a == Aspect::SQUARE || a == Aspect::TRINE
        || a == Aspect::OPPOSITION;
}

bool meets(const QList<int>& wanted, const QList<int>& houses)
{
    return std::any_of(wanted.begin(), wanted.end(), [&](int h) { return houses.contains(h); });
}

// Glyphs of the chart's points as small indices: the planets' letters "A".."L" by planet, then the
// ascendant "n" and the midheaven "o"; -1 for anything else.
constexpr int kPoints = 14;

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

struct Contact {
    bool found = false;
    bool byConjunction = false;
};

// What the correction reads of one computed chart, worked out once and shared by all its events.
class ChartFacts {
public:
    ChartFacts(const QList<PlanetInfoPtr>& planets, const QList<AspectInfoPtr>& aspects,
               const QList<HouseCuspInfoPtr>& houses)
        : m_aspects(aspects), m_throughConjunction(App::settings().rules.directionAspectThroughConjunction)
    {
        for (const PlanetInfoPtr& p : planets)
            if (!m_planet[p->planet.index()])
                m_planet[p->planet.index()] = p.get();
        // The cusps whose sign each planet rules, in cusp order.
        for (const HouseCuspInfoPtr& cusp : houses) {
            double lon = cusp->longitude;
            if (lon < 0)
                lon += 360;
            const int sign = int(std::floor(std::fmod(lon, 360.0) / 30.0));
            if (sign < 0 || sign > 11)
                throw Error(QStringLiteral("Primary correction: the cusp of house %1 is not a longitude").arg(cusp->house));
            const Zodiac zodiac = Zodiac::fromIndex(sign);
            m_ruled[zodiac.getLord().index()].append(cusp->house);
            if (const std::optional<Planet> analogical = zodiac.getAnalogicalLord())
                m_ruled[analogical->index()].append(cusp->house);
        }
        m_ends.reserve(aspects.size());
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

    bool throughConjunction() const { return m_throughConjunction; }
    const QList<AspectInfoPtr>& aspects() const { return m_aspects; }

    const PlanetInfo* planetInfo(Planet planet) const
    {
        const PlanetInfo* p = m_planet[planet.index()];
        if (!p)
            throw Error(QStringLiteral("No element"));
        return p;
    }

    // The planet's own house, then the houses whose cusp sign it rules, ascending without repeats.
    const QList<int>& houseSet(Planet planet) const
    {
        std::optional<QList<int>>& cached = m_houseSets[planet.index()];
        if (!cached) {
            QList<int> houses{planetInfo(planet)->house};
            for (int h : m_ruled[planet.index()])
                if (!houses.contains(h))
                    houses.append(h);
            std::sort(houses.begin(), houses.end());
            cached = std::move(houses);
        }
        return *cached;
    }

    // The planets conjunct with the planet's record under the conjunction rule, in aspect-list order.
    const QList<Planet>& conjunctionPartners(const PlanetInfo* x) const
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
                if (other && !isNode(other->planet))
                    partners.append(other->planet);
            }
            cached = std::move(partners);
        }
        return *cached;
    }

    // Some aspect joins the two points (any aspect of the point when both are the same).
    bool joined(int a, int b) const { return a >= 0 && b >= 0 && m_between[a][b]; }
    // Some aspect has an end among the first points and an end (possibly the same) among the second.
    bool joinsAny(quint32 first, quint32 second) const
    {
        for (const auto& [i1, i2] : m_ends) {
            const quint32 ends = (i1 >= 0 ? 1u << i1 : 0u) | (i2 >= 0 ? 1u << i2 : 0u);
            if ((ends & first) && (ends & second))
                return true;
        }
        return false;
    }

private:
    const QList<AspectInfoPtr>& m_aspects;
    const bool m_throughConjunction;
    const PlanetInfo* m_planet[12] = {};
    QList<int> m_ruled[12];
    QList<std::pair<int, int>> m_ends;
    bool m_between[kPoints][kPoints] = {};
    mutable std::optional<QList<int>> m_houseSets[12];
    mutable std::optional<QList<Planet>> m_partners[12];
};

// The verdicts of one event against one chart.
class EventCorrector {
public:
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
        if (!m_contactKnown[planet.index()]) {
            m_contactKnown[planet.index()] = true;
            for (const PlanetAnalogy& m : m_analogies.items()) {
                if (m_facts.joined(m.planet.index(), planet.index())) {
                    cached = Contact{true, m.viaConjunction};
                    break;
                }
            }
        }
        return cached;
    }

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
            if (!other || isNode(other->planet))
                continue;
            if (weak && other->planet == original->planet)
                continue;
            const AstroObject* reference = weak ? original : a->other(otherPtr).get();

            PrimaryCorrectionAspect map;
            map.isUpper = AspectInfo::forwardDistance(reference->longitude, other->longitude) <= 180;
            map.analogies = m_facts.houseSet(other->planet);
            const double exact = NumExtension::normalize(reference->longitude + *a->aspectType.angle());
            if (NumExtension::degDiff(other->longitude, exact) <= 1) {
                map.aspectDirection = AspectDirection::EXACT;
            } else {
                int s = NumExtension::signedDiff(exact, other->longitude) >= 0 ? 1 : -1;
                if (other->retrograde)
                    s = -s;
                map.aspectDirection = AspectDirection::fromValue(s);
            }
            const Contact contact = analogyContact(weak ? original->planet : q);
            const int wanted = m_event.aspectDirection.value();
            const bool directionFits = wanted == 0 || map.aspectDirection == AspectDirection::EXACT
                || map.aspectDirection.value() == wanted;
            if (map.isUpper && directionFits && contact.found && meets(m_event.analogies, map.analogies))
                map.matchingType = contact.byConjunction ? PrimaryDirectionMatchingType::WITH_CONJUNCTION
                                                         : PrimaryDirectionMatchingType::VALID;
            map.aspect = lead + QStringLiteral("  ") + a->aspectType.value() + QStringLiteral("  ") + other->glyph
                + (other->retrograde ? QLatin1Char('r') : QLatin1Char(' '));
            map.isWeakReference = weak;
            map.planet = q;
            map.aspectType = a->aspectType;
            maps.append(std::move(map));
        }
        return maps;
    }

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
            quint32 partnerPoints = 0;
            for (Planet q : partners)
                partnerPoints |= 1u << q.index();
            if (partnerPoints && m_facts.joinsAny(partnerPoints, m_members))
                contact = Contact{true, true};
        }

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

void addDetails(PrimaryCorrectionResult& result, const ChartFacts& facts, const PrimaryCorrectionEvent& event)
{
    const EventCorrector corrector(facts, event, result.analogies);
    const PrimaryDirectionList& d = result.directions.directions;
    corrector.addDetails(result.details, d.directASC, QStringLiteral("un"));
    corrector.addDetails(result.details, d.directMC, QStringLiteral("uo"));
    corrector.addDetails(result.details, d.converseASC, QStringLiteral("Zn"));
    corrector.addDetails(result.details, d.converseMC, QStringLiteral("Zo"));
}

// The correction of an event whose directions and solar return are already known.
PrimaryCorrectionResult correct(const ChartFacts& facts, const QList<PlanetInfoPtr>& planets,
                                const QList<AspectInfoPtr>& aspects, const QList<HouseCuspInfoPtr>& houses,
                                const PrimaryCorrectionEvent& event, RevolutionResult revolution,
                                PrimaryDirectionResult directions)
{
    PrimaryCorrectionResult result;
    result.revolution = std::move(revolution);
    const int house = result.revolution.house;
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

} // namespace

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

void PrimaryCorrection::getAnalogies(PrimaryCorrectionResult& result, const QList<PlanetInfoPtr>& planets,
                                     const QList<AspectInfoPtr>& aspects, const QList<HouseCuspInfoPtr>& houses,
                                     const PrimaryCorrectionEvent& event)
{
    const ChartFacts facts(planets, aspects, houses);
    addDetails(result, facts, event);
}

// ---------------------------------------------------------------------------------------------
// Search

QString PrimaryCorrection::signatureGroup(const QList<PrimaryDirectionListItem>& items)
{
    QString group(QLatin1Char('#'));
    for (const PrimaryDirectionListItem& item : items)
        group += item.aspect.value() + item.planet.value();
    return group;
}

QString PrimaryCorrection::signature(const PrimaryDirectionResult& directions)
{
    const PrimaryDirectionList& d = directions.directions;
    return signatureGroup(d.directMC) + signatureGroup(d.directASC) + signatureGroup(d.converseMC)
        + signatureGroup(d.converseASC);
}

PrimaryCorrection::Window PrimaryCorrection::window(const CalculationResult& result, PrimaryCorrectionSearchMode mode,
                                                    double julianDay)
{
    if (!std::isfinite(julianDay))
        throw Error(QStringLiteral("Primary correction: the centre Julian day is not a finite number"));
    Window w;
    if (mode == PrimaryCorrectionSearchMode::fullDay) {
        if (!std::isfinite(result.julianDay))
            throw Error(QStringLiteral("Primary correction: the chart's Julian day is not a finite number"));
        // The chart's offset from UT in whole seconds: noon by the chart's own clock on its date.
        const qint64 offsetMs = result.dateTime.toMSecsSinceEpoch() - result.gmt.time.toMSecsSinceEpoch();
        const qint64 offset = offsetMs / 1000;
        w.centre = std::round(result.julianDay) - double(offset) / 86400.0;
        w.step = 10.0 / 86400.0;
        w.halfSteps = 4320;
    } else {
        w.centre = julianDay;
        w.step = kSecond;
        w.halfSteps = 1800;
    }
    return w;
}

namespace {

int firstPriorityCount(const QList<PrimaryCorrectionEvent>& events)
{
    return int(std::count_if(events.begin(), events.end(), [](const PrimaryCorrectionEvent& e) { return e.priority == 1; }));
}

// How one step gets an event's directions and solar return (by event index).
struct StepSources {
    std::function<PrimaryDirectionResult(qsizetype)> directions;
    std::function<RevolutionResult(qsizetype)> revolution;
};

// One candidate moment from the chart at that moment; an empty signature marks a rejected moment.
PrimaryCorrectionSearchResultItem buildItem(const CalculationResult& chart, const QList<PrimaryCorrectionEvent>& events,
                                            PrimaryCorrectionSearchMode mode, double julianDay, bool onlyFirstPriority,
                                            const StepSources& sources)
{
    const ChartFacts facts(chart.planets, chart.aspects, chart.houses);
    PrimaryCorrectionSearchResultItem item;
    item.julianDay = julianDay;
    QString signature;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const PrimaryCorrectionEvent& e = events.at(i);
        if (onlyFirstPriority && e.priority > 1)
            continue;
        PrimaryDirectionResult directions = sources.directions(i);
        if (directions.isEmpty()) {
            if (e.priority == 1)
                return item; // rejected
            continue;
        }
        const QString group = PrimaryCorrection::signature(directions);
        const PrimaryCorrectionResult r = correct(facts, chart.planets, chart.aspects, chart.houses, e,
                                                  sources.revolution(i), std::move(directions));
        const bool valid = r.isValid();
        switch (e.priority) {
        case 1:
            if ((mode == PrimaryCorrectionSearchMode::acceptedOnly || onlyFirstPriority) && !valid)
                return item; // rejected
            ++item.directedCount1;
            item.validCount1 += valid ? 1 : 0;
            break;
        case 2:
            ++item.directedCount2;
            item.validCount2 += valid ? 1 : 0;
            break;
        case 3:
            ++item.directedCount3;
            item.validCount3 += valid ? 1 : 0;
            break;
        default: break;
        }
        signature += group;
    }
    item.directions = signature;
    item.allFirstPriorityValid = item.validCount1 == firstPriorityCount(events);
    const MundaneCorrectionResult m = calcMundaneCorrection(chart.aspects, chart.houses, chart.planets);
    item.allHousesMatch = m.allHousesMatch;
    item.anyAxisMatches = m.anyAxisMatches;
    return item;
}

// Whether every first-priority event is directed and valid: what decides, in the strict modes, whether a
// moment whose signature is already known is rejected.
bool firstPriorityValid(const CalculationResult& chart, const QList<PrimaryCorrectionEvent>& events,
                        const StepSources& sources)
{
    const ChartFacts facts(chart.planets, chart.aspects, chart.houses);
    for (qsizetype i = 0; i < events.size(); ++i) {
        const PrimaryCorrectionEvent& e = events.at(i);
        if (e.priority != 1)
            continue;
        PrimaryDirectionResult directions = sources.directions(i);
        if (directions.isEmpty())
            return false;
        const PrimaryCorrectionResult r = correct(facts, chart.planets, chart.aspects, chart.houses, e,
                                                  sources.revolution(i), std::move(directions));
        if (!r.isValid())
            return false;
    }
    return true;
}

// The house of the natal Sun in the solar return of one event, for many birth moments. The Sun's
// positions around the event's birthdays do not depend on the birth moment: they are computed once, on
// a grid, and the return moment is found on the curve through them. Only when the house could differ
// within a second of that moment is the return computed in full.
class SolarReturnHouse {
public:
    SolarReturnHouse(const PrimaryCorrectionEvent& event, double eventDay)
        : m_eventDay(eventDay), m_latitude(event.position.latitude), m_longitude(event.position.longitude),
          m_eventDate(DoubleExtension::toDateTime(eventDay))
    {
    }

    RevolutionResult revolution(double natalJulianDay, const ChartDateTime& natalDate, double natalSun)
    {
        // Where the full computation starts.
        const double start = solarReturnSearchStart(natalDate, m_eventDate);

        double t = start;
        double speed = 0;
        double lon = sunAt(t, speed);
        t += NumExtension::normalize(natalSun - lon) / speed;
        for (int i = 0; i < 8; ++i) {
            lon = sunAt(t, speed);
            const double dt = NumExtension::angularDiff(NumExtension::normalize(lon), natalSun) / speed;
            t -= dt;
            if (std::abs(dt) < 1e-11)
                break;
        }
        if (std::isfinite(t) && t > start && t - start < 366) {
            const int before = NumExtension::toHouse(natalSun, Calc::houses(t - kMargin, m_latitude, m_longitude).houses);
            const int after = NumExtension::toHouse(natalSun, Calc::houses(t + kMargin, m_latitude, m_longitude).houses);
            // The cusps only move forwards, so a house that holds at both ends holds between them.
            if (before == after) {
                RevolutionResult r;
                r.julianDay = t;
                r.house = before;
                return r;
            }
        }
        return Calc::solarRevolution(natalJulianDay, m_eventDay, m_latitude, m_longitude);
    }

private:
    static constexpr double kGrid = 0.25;           // days between the stored positions
    static constexpr double kMargin = 1.0 / 86400; // the full computation lands well within a second

    // The Sun's longitude (continuous across 360) and speed at t, by cubic Hermite interpolation.
    double sunAt(double t, double& speed)
    {
        const double k = std::floor(t / kGrid);
        const auto key = qint64(k);
        const eph::Position& p0 = gridPoint(key);
        const eph::Position& p1 = gridPoint(key + 1);
        const double l0 = p0.lon;
        const double l1 = l0 + NumExtension::angularDiff(p1.lon, p0.lon);
        const double s = (t - k * kGrid) / kGrid;
        const double m0 = p0.lonSpeed * kGrid;
        const double m1 = p1.lonSpeed * kGrid;
        const double s2 = s * s;
        const double s3 = s2 * s;
        const double lon = (2 * s3 - 3 * s2 + 1) * l0 + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * l1 + (s3 - s2) * m1;
        const double dlon = (6 * s2 - 6 * s) * l0 + (3 * s2 - 4 * s + 1) * m0 + (-6 * s2 + 6 * s) * l1 + (3 * s2 - 2 * s) * m1;
        speed = dlon / kGrid;
        return lon;
    }

    const eph::Position& gridPoint(qint64 k)
    {
        auto it = m_grid.find(k);
        if (it == m_grid.end())
            it = m_grid.emplace(k, eph::calc(double(k) * kGrid, eph::Sun)).first;
        return it->second;
    }

    const double m_eventDay;
    const double m_latitude;
    const double m_longitude;
    const ChartDateTime m_eventDate;
    std::unordered_map<qint64, eph::Position> m_grid;
};

// What one step of the search found: its signature (empty when the moment is rejected or has no
// direction) and, when it was needed, the whole item.
struct StepOutcome {
    QString signature;
    std::optional<PrimaryCorrectionSearchResultItem> item;
};

// Evaluates the steps of one search on one thread. The cheap part (the planets at the moment and each
// event's directions) runs for every step; the chart's houses and aspects, the solar returns and the
// analogies only where the outcome depends on them.
class StepEvaluator {
public:
    StepEvaluator(const RadixChartFields& chart, const QList<PrimaryCorrectionEvent>& events,
                  PrimaryCorrectionSearchMode mode)
        : m_chart(chart), m_events(events), m_mode(mode),
          m_onlyFirstPriority(mode == PrimaryCorrectionSearchMode::fullDay),
          m_strict(mode != PrimaryCorrectionSearchMode::all)
    {
        for (const PrimaryCorrectionEvent& e : events) {
            const double day = eventJulianDay(e);
            m_eventDays.append(day);
            m_obliquities.append(eph::eclipticNutation(day).trueObliquity);
            m_solar.emplace_back(e, day);
        }
    }

    // `previous` is the signature of the step before, or none when it is not known yet (the first step
    // of a share of the work): the item is then computed whenever the moment is not rejected.
    StepOutcome evaluate(double t, const QString* previous)
    {
        const GeoPosition& place = m_chart.location.position;
        const QList<PlanetInfoPtr> planets = Calc::planetPositions(t);
        const PrimaryDirectionsContext context = Directions::primaryContext(place, planets, t);
        QList<std::optional<PrimaryDirectionResult>> directions(m_events.size());
        QString signature;
        for (qsizetype i = 0; i < m_events.size(); ++i) {
            const PrimaryCorrectionEvent& e = m_events.at(i);
            if (m_onlyFirstPriority && e.priority > 1)
                continue;
            directions[i] = Directions::primaryAt(context, m_eventDays.at(i), m_obliquities.at(i));
            if (directions[i]->isEmpty()) {
                if (e.priority == 1)
                    return {}; // a first-priority event without directions rejects the moment
                continue;
            }
            signature += PrimaryCorrection::signature(*directions[i]);
        }
        if (signature.isEmpty())
            return {};
        const bool changed = !previous || signature != *previous;
        if (!changed && !m_strict)
            return {signature, std::nullopt};

        const CalculationResult chart = Calc::radix(place, m_chart.houseSystem, t, false, false);
        const ChartDateTime natalDate = DoubleExtension::toDateTime(t);
        double natalSun = 0;
        for (const PlanetInfoPtr& p : chart.planets)
            if (p->planet == Planet::SUN)
                natalSun = NumExtension::normalize(p->longitude);
        const StepSources sources{
            [&](qsizetype i) { return *directions.at(i); },
            [&](qsizetype i) { return m_solar.at(size_t(i)).revolution(t, natalDate, natalSun); },
        };
        if (!changed) {
            if (!firstPriorityValid(chart, m_events, sources))
                return {};
            return {signature, std::nullopt};
        }
        PrimaryCorrectionSearchResultItem item = buildItem(chart, m_events, m_mode, t, m_onlyFirstPriority, sources);
        if (item.directions.isEmpty())
            return {};
        return {item.directions, std::move(item)};
    }

private:
    const RadixChartFields& m_chart;
    const QList<PrimaryCorrectionEvent>& m_events;
    const PrimaryCorrectionSearchMode m_mode;
    const bool m_onlyFirstPriority;
    const bool m_strict;
    QList<double> m_eventDays;
    QList<double> m_obliquities; // the true obliquity at each event's moment
    std::vector<SolarReturnHouse> m_solar;
};

// Runs [begin, end) of the pass positions in order; the first one does not know its predecessor.
void runShare(StepEvaluator& evaluator, const std::function<double(int)>& momentOf, int begin, int end,
              std::vector<StepOutcome>& outcomes, const std::atomic<bool>* cancel,
              const std::function<void()>& stepDone)
{
    for (int p = begin; p < end; ++p) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return;
        const QString* previous = p == begin ? nullptr : &outcomes[size_t(p - 1)].signature;
        outcomes[size_t(p)] = evaluator.evaluate(momentOf(p), previous);
        stepDone();
    }
}

} // namespace

PrimaryCorrectionSearchResultItem PrimaryCorrection::getDirections(const RadixChartFields& chart,
                                                                   const QList<PrimaryCorrectionEvent>& events,
                                                                   PrimaryCorrectionSearchMode mode, double julianDay,
                                                                   bool onlyFirstPriority)
{
    const GeoPosition& place = chart.location.position;
    const CalculationResult c = Calc::radix(place, chart.houseSystem, julianDay, false, false);
    const StepSources sources{
        [&](qsizetype i) { return Directions::primary(place, c.planets, julianDay, eventJulianDay(events.at(i))); },
        [&](qsizetype i) {
            const PrimaryCorrectionEvent& e = events.at(i);
            return Calc::solarRevolution(julianDay, eventJulianDay(e), e.position.latitude, e.position.longitude);
        },
    };
    return buildItem(c, events, mode, julianDay, onlyFirstPriority, sources);
}

std::optional<PrimaryCorrectionSearchResult>
PrimaryCorrection::search(const RadixChartFields& chart, const CalculationResult& result,
                          const QList<PrimaryCorrectionEvent>& events, PrimaryCorrectionSearchMode mode,
                          const std::function<void(double)>& progress, double julianDay,
                          const SearchOptions& options)
{
    const Window w = window(result, mode, julianDay);
    const int forward = w.halfSteps + 1; // c, c + d, .. c + h
    const int total = forward + w.halfSteps; // then c - d, .. c - h
    // The pass position p: the forward pass first, then the backward one, each moment counted from the
    // centre by an integer.
    const std::function<double(int)> momentOf = [&](int p) {
        return p < forward ? w.centre + double(p) * w.step : w.centre - double(p - forward + 1) * w.step;
    };
    std::vector<StepOutcome> outcomes(static_cast<size_t>(total));
    const std::atomic<bool>* cancel = options.cancel;
    const auto cancelled = [&] { return cancel && cancel->load(); };

    int threads = options.threads > 0 ? options.threads : int(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, 64);

    if (threads == 1) {
        StepEvaluator evaluator(chart, events, mode);
        int done = 0;
        runShare(evaluator, momentOf, 0, total, outcomes, cancel, [&] {
            ++done;
            if (progress)
                progress(double(done) / double(total));
        });
        if (cancelled() || done < total)
            return std::nullopt;
    } else {
        // Shares of consecutive steps, handed out in order; each costs one extra item at its start.
        const int share = std::max(32, total / (threads * 8));
        const int shares = (total + share - 1) / share;
        std::atomic<int> nextShare{0};
        std::atomic<int> done{0};
        TaskGroup group;
        for (int i = 0; i < threads; ++i) {
            group.run([&] {
                StepEvaluator evaluator(chart, events, mode);
                for (int s = nextShare++; s < shares && !group.failed() && !cancelled(); s = nextShare++)
                    runShare(evaluator, momentOf, s * share, std::min(total, (s + 1) * share), outcomes, cancel,
                             [&] { ++done; });
            });
        }
        int reported = 0;
        group.wait([&] {
            const int now = done.load();
            if (now != reported && progress && now < total) {
                reported = now;
                progress(double(now) / double(total));
            }
        });
        if (cancelled() || done.load() < total)
            return std::nullopt;
        if (progress)
            progress(1.0);
    }

    // Within a run of steps with one signature only the step nearest the centre is taken on each side.
    const int firstPriority = firstPriorityCount(events);
    PrimaryCorrectionSearchResult out;
    out.mode = mode;
    out.julianDay = julianDay;
    QList<PrimaryCorrectionSearchResultItem> forwardItems;
    QList<PrimaryCorrectionSearchResultItem> backwardItems;
    for (int p = 0; p < total; ++p) {
        const StepOutcome& o = outcomes[size_t(p)];
        const QString previous = p == 0 ? QString() : outcomes[size_t(p - 1)].signature;
        if (o.signature.isEmpty() || o.signature == previous)
            continue;
        if (!o.item)
            throw Error(QStringLiteral("Primary correction: a changed step was left without its item"));
        if (o.item->directedCount1 != firstPriority)
            continue;
        (p < forward ? forwardItems : backwardItems).append(*o.item);
    }
    std::reverse(backwardItems.begin(), backwardItems.end());
    out.items = backwardItems + forwardItems;
    return out;
}

} // namespace orvelle
