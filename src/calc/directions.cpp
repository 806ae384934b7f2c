#include "calc/directions.h"

#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "calc/return_search.h"
#include "core/app.h"
#include "core/time/date_time_extension.h"
#include "core/errors.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "core/utils.h"

#include <QMap>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace orvelle {

const PrimaryYearEntry* PrimaryYearMap::find(const ChartDateTime& date) const
{
    for (const PrimaryYearEntry& e : m_entries)
        if (e.date == date)
            return &e;
    return nullptr;
}

PrimaryYearEntry* PrimaryYearMap::find(const ChartDateTime& date)
{
    for (PrimaryYearEntry& e : m_entries)
        if (e.date == date)
            return &e;
    return nullptr;
}

PrimaryYearEntry& PrimaryYearMap::append(PrimaryYearEntry entry)
{
    m_entries.append(std::move(entry));
    return m_entries.last();
}

namespace {

using returnsearch::requireFinite;

using PrimaryContext = PrimaryDirectionsContext;

PrimaryContext primaryContext(const GeoPosition& position, const QList<PlanetInfoPtr>& planets,
                              double natalJulianDay, char houseSystem, std::optional<double> siderealTime = {})
{
    requireFinite(natalJulianDay, "the natal Julian day");
    requireFinite(position.latitude, "the latitude");
    requireFinite(position.longitude, "the longitude");
    const PrimaryDirectionsSettings& settings = App::settings().primaryDirectionsSettings;
    PrimaryContext c;
    if (siderealTime)
        requireFinite(*siderealTime, "the sidereal time");
    c.natalArmc = (siderealTime ? *siderealTime : eph::siderealTime(natalJulianDay)) * 15 + position.longitude;
    c.latitude = position.latitude;
    c.natalJulianDay = natalJulianDay;
    c.houseSystem = houseSystem;
    c.orb = settings.orbis;
    for (const PlanetInfoPtr& p : planets) {
        // A letter without an entry counts as switched on.
        const auto it = settings.planets.find(p->planet.value());
        if (it == settings.planets.end() || it->second)
            c.planets.append(p);
    }
    return c;
}

// Ascendant and midheaven for an ARMC. The house routine's verdict on the system is not wanted here (only
// the angles are, and they do not depend on it), so a system it rejects at this latitude is replaced.
// Every system gives the angles Porphyry gives, except those that turn the midheaven round inside the polar
// circles; for the others Porphyry, which has no cusps to search for, computes them.
std::pair<double, double> angles(double armc, double latitude, double obliquity, char houseSystem)
{
    switch (houseSystem) {
    case 'C': case 'I': case 'R': case 'T': case 'Y': break;
    default: houseSystem = 'O';
    }
    eph::Houses h;
    try {
        h = eph::housesFromArmc(armc, latitude, obliquity, houseSystem);
    } catch (const Error&) {
        h = eph::housesFromArmc(armc, latitude, obliquity, 'O');
    }
    return {h.ascendant, h.midheaven};
}

PrimaryDirectionResult primaryAngles(const PrimaryContext& c, double julianDay,
                                     std::optional<double> knownObliquity = {})
{
    requireFinite(julianDay, "the Julian day");
    const double obliquity = knownObliquity ? *knownObliquity : eph::eclipticNutation(julianDay).trueObliquity;
    const double arc = Directions::primaryArc(julianDay - c.natalJulianDay);
    const auto [directAsc, directMC] = angles(c.natalArmc + arc, c.latitude, obliquity, c.houseSystem);
    const auto [converseAsc, converseMC] = angles(c.natalArmc - arc, c.latitude, obliquity, c.houseSystem);

    PrimaryDirectionResult r;
    r.julianDay = julianDay;
    r.days = julianDay - c.natalJulianDay;
    r.directMC = directMC;
    r.directAsc = directAsc;
    r.converseMC = converseMC;
    r.converseAsc = converseAsc;
    return r;
}

PrimaryDirectionResult primaryAt(const PrimaryContext& c, double julianDay, std::optional<double> knownObliquity = {})
{
    PrimaryDirectionResult r = primaryAngles(c, julianDay, knownObliquity);
    const double angleOf[4] = {r.directMC, r.directAsc, r.converseMC, r.converseAsc};
    QList<PrimaryDirectionListItem>* listOf[4] = {&r.directions.directMC, &r.directions.directASC,
                                                  &r.directions.converseMC, &r.directions.converseASC};
    // Degrees within the sign are compared first (no wrap at the sign boundary); the 15-degree shift of the
    // second pass brings the semi-squares and sesqui-squares within reach.
    QVarLengthArray<double, 16> inSign; // each planet's degrees within its sign
    for (const PlanetInfoPtr& planet : c.planets)
        inSign.append(NumExtension::mod(planet->longitude, 30.0));
    for (const double shift : {0.0, 15.0}) {
        double angleInSign[4];
        for (int i = 0; i < 4; ++i)
            angleInSign[i] = NumExtension::mod(angleOf[i] + shift, 30.0);
        for (qsizetype k = 0; k < c.planets.size(); ++k) {
            const PlanetInfoPtr& planet = c.planets[k];
            const double p = inSign[k];
            for (int i = 0; i < 4; ++i) {
                const double angle = angleOf[i];
                if (std::abs(angleInSign[i] - p) > c.orb)
                    continue;
                const auto point = std::make_shared<AstroObject>(QStringLiteral("o"), angle);
                const AspectInfoPtr aspect = Calc::aspect(point, planet);
                if (!aspect)
                    continue;
                listOf[i]->append({planet->planet, aspect->aspectType, julianDay, julianDay});
            }
        }
    }
    return r;
}

bool overlaps(const QList<PrimaryDirectionListItem>& list, const QList<PrimaryDirectionListItem>& reference)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& item) { return reference.contains(item); });
}

// A direction met on a run of days; the first day's item is kept.
struct DirectionSpan {
    PrimaryDirectionListItem item;
    double start = 0;
    double end = 0;
};

enum class Tag { dASC, cASC, dMC, cMC };

QList<PrimaryDirectionListItem>& listOfTag(PrimaryDirectionList& lists, Tag tag)
{
    switch (tag) {
    case Tag::dASC: return lists.directASC;
    case Tag::cASC: return lists.converseASC;
    case Tag::dMC: return lists.directMC;
    case Tag::cMC: break;
    }
    return lists.converseMC;
}

// Days the widening at either end may reach: a direction stays within orb for some 220 days at the
// Naibod rate, far longer only where the ascendant creeps near the polar circles.
constexpr int kMaxWideningDays = 100 * 366;

} // namespace

PrimaryDirectionResult Directions::primary(const GeoPosition& position, const QList<PlanetInfoPtr>& planets,
                                           double natalJulianDay, double julianDay, char houseSystem)
{
    return primaryAt(primaryContext(position, planets, natalJulianDay, houseSystem), julianDay);
}

PrimaryDirectionsContext Directions::primaryContext(const GeoPosition& position, const QList<PlanetInfoPtr>& planets,
                                                    double natalJulianDay, char houseSystem,
                                                    std::optional<double> natalSiderealTime)
{
    return orvelle::primaryContext(position, planets, natalJulianDay, houseSystem, natalSiderealTime);
}

PrimaryDirectionResult Directions::primaryAt(const PrimaryDirectionsContext& context, double julianDay,
                                             std::optional<double> obliquity)
{
    if (obliquity)
        requireFinite(*obliquity, "the obliquity");
    return orvelle::primaryAt(context, julianDay, obliquity);
}

PrimaryDirectionResult Directions::primaryAngles(const PrimaryDirectionsContext& context, double julianDay,
                                                 double obliquity)
{
    requireFinite(obliquity, "the obliquity");
    return orvelle::primaryAngles(context, julianDay, obliquity);
}

bool Directions::_anyOverlap(const PrimaryDirectionResult& result, const PrimaryDirectionResult& reference)
{
    const PrimaryDirectionList& a = result.directions;
    const PrimaryDirectionList& b = reference.directions;
    return overlaps(a.directASC, b.directASC) || overlaps(a.converseASC, b.converseASC)
        || overlaps(a.directMC, b.directMC) || overlaps(a.converseMC, b.converseMC);
}

PrimaryYearMap Directions::allPrimaryForYear(int firstYear, const GeoPosition& position,
                                             const GeoPosition& solarPosition, const QList<PlanetInfoPtr>& planets,
                                             char houseSystem, double natalJulianDay, std::optional<int> lastYear)
{
    requireFinite(solarPosition.latitude, "the latitude of the solar returns");
    requireFinite(solarPosition.longitude, "the longitude of the solar returns");
    const PrimaryContext context = primaryContext(position, planets, natalJulianDay, houseSystem);
    const int last = lastYear.value_or(firstYear);

    // Historical years (-1 is 1 BC) as the dates below show them.
    const double j1 = julianDay(astronomicalYear(firstYear), 1, 1, 0.0, CalendarType::Gregorian);
    const double j2 = julianDay(astronomicalYear(last) + 1, 1, 1, 0.0, CalendarType::Gregorian);
    double startDay = std::floor(j1) + 0.5;
    double endDay = j2;

    // Each day is computed once, though the widening, the scan and the spans' middles meet it again.
    std::unordered_map<double, PrimaryDirectionResult> days;
    const auto at = [&](double t) -> const PrimaryDirectionResult& {
        auto it = days.find(t);
        if (it == days.end())
            it = days.emplace(t, primaryAt(context, t)).first;
        return it->second;
    };

    // Widen the scan to the whole run of days that share a direction with either end of the range.
    const PrimaryDirectionResult atStart = at(j1);
    if (atStart.isNotEmpty()) {
        for (int k = 1; k <= kMaxWideningDays; ++k) {
            const double t = startDay - 1;
            if (!_anyOverlap(at(t), atStart))
                break;
            startDay = t;
        }
    }
    const PrimaryDirectionResult atEnd = at(j2);
    if (atEnd.isNotEmpty()) {
        for (int k = 1; k <= kMaxWideningDays; ++k) {
            const double t = endDay + 1;
            if (!_anyOverlap(at(t), atEnd))
                break;
            endDay = t;
        }
    }

    // Scan day by day, keeping one span per angle, planet and aspect from its first to its last day.
    const auto spanKey = [](Tag tag, const PrimaryDirectionListItem& item) {
        return (int(tag) << 16) | (item.planet.index() << 8) | item.aspect.index();
    };
    QList<int> order;
    QHash<int, std::pair<Tag, DirectionSpan>> spans;
    const auto dayCount = std::int64_t(std::floor(endDay - startDay)) + 1;
    for (std::int64_t k = 0; k < dayCount; ++k) {
        const double t = startDay + double(k);
        const PrimaryDirectionResult& r = at(t);
        if (r.isEmpty())
            continue;
        const std::pair<Tag, const QList<PrimaryDirectionListItem>*> groups[] = {
            {Tag::dASC, &r.directions.directASC},
            {Tag::cASC, &r.directions.converseASC},
            {Tag::dMC, &r.directions.directMC},
            {Tag::cMC, &r.directions.converseMC},
        };
        for (const auto& [tag, items] : groups) {
            for (const PrimaryDirectionListItem& item : *items) {
                const int key = spanKey(tag, item);
                auto it = spans.find(key);
                if (it == spans.end()) {
                    spans.insert(key, {tag, DirectionSpan{item, t, t}});
                    order.append(key);
                } else {
                    it->second.end = t;
                }
            }
        }
    }

    // The solar return depends only on the solar year of the moment: one per year and place is enough.
    QMap<int, RevolutionResult> solarByYear;
    const ChartDateTime natal = DoubleExtension::toDateTime(natalJulianDay);
    auto solarReturn = [&](double julianDay) {
        const int year = Utils::whichSolarYear(natal, DoubleExtension::toDateTime(julianDay));
        auto it = solarByYear.find(year);
        if (it == solarByYear.end())
            it = solarByYear.insert(year, Calc::solarRevolution(natalJulianDay, julianDay, solarPosition.latitude,
                                                                solarPosition.longitude));
        return *it;
    };

    const int lowYear = std::min(firstYear, last);
    const int highYear = std::max(firstYear, last);
    PrimaryYearMap map;
    for (const int key : order) {
        const auto& [tag, span] = spans.value(key);
        const double mid = (span.start + span.end) / 2;
        const ChartDateTime date = DoubleExtension::toDateTime(mid);
        if (date.year() < lowYear || date.year() > highYear)
            continue;
        PrimaryYearEntry* entry = map.find(date);
        if (!entry) {
            const PrimaryDirectionResult& atMid = at(mid);
            PrimaryYearEntry e;
            e.date = date;
            e.solar = solarReturn(mid);
            e.startSolar = solarReturn(span.start);
            e.endSolar = solarReturn(span.end);
            e.direction.julianDay = mid;
            e.direction.days = atMid.days;
            e.direction.directMC = atMid.directMC;
            e.direction.directAsc = atMid.directAsc;
            e.direction.converseMC = atMid.converseMC;
            e.direction.converseAsc = atMid.converseAsc;
            entry = &map.append(std::move(e));
        }
        PrimaryDirectionListItem item = span.item;
        item.start = span.start;
        item.end = span.end;
        listOfTag(entry->direction.directions, tag).append(item);
    }
    return map;
}

QList<int> Directions::occupiedAndRuledSigns(const PlanetInfo& a, const PlanetInfo& b)
{
    QList<int> signs{NumExtension::toZodiac(a.longitude).index() + 1, NumExtension::toZodiac(b.longitude).index() + 1};
    const auto either = [&](Planet p) { return p == a.planet || p == b.planet; };
    for (const Zodiac sign : Zodiac::values()) {
        if (either(sign.getLord()))
            signs.append(sign.index() + 1);
        if (const std::optional<Planet> lord = sign.getAnalogicalLord(); lord && either(*lord))
            signs.append(sign.index() + 1);
    }
    std::sort(signs.begin(), signs.end());
    signs.erase(std::unique(signs.begin(), signs.end()), signs.end());
    return signs;
}

QList<TertiaryDirectionResult> Directions::tertiary(const QList<PlanetInfoPtr>& planets, double natalJulianDay,
                                                    double julianDay)
{
    requireFinite(natalJulianDay, "the natal Julian day");
    requireFinite(julianDay, "the Julian day");
    const DirectionsSettings& settings = App::settings().tertiaryDirectionsSettings;
    const double orb = settings.orbis;
    // Every letter should have an entry; one that has none is taken as switched off.
    auto switchedOn = [&](const PlanetInfoPtr& p) {
        const auto it = settings.planets.find(p->planet.value());
        return it != settings.planets.end() && it->second;
    };

    const double arc = tertiaryArc(julianDay - natalJulianDay);
    QList<TertiaryDirectionResult> results;
    for (const PlanetInfoPtr& p : planets) {
        const double directed = NumExtension::normalize(p->longitude - arc);
        for (const PlanetInfoPtr& q : planets) {
            if (q == p || !switchedOn(p) || !switchedOn(q))
                continue;
            Aspect aspect = Aspect::NONE;
            if (NumExtension::degDiff(directed, q->longitude) <= orb)
                aspect = Aspect::CONJUNCTION;
            else if (NumExtension::degDiff(directed, NumExtension::normalize(q->longitude + 180)) <= orb)
                aspect = Aspect::OPPOSITION;
            else
                continue;

            results.append({AspectInfo::create(aspect, p, q), occupiedAndRuledSigns(*p, *q)});
        }
    }
    return results;
}

} // namespace orvelle
