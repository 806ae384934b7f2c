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
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>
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

// The directions one directed angle makes. Degrees within the sign are compared first (no wrap at the
// sign boundary); the 15-degree shift of the second pass brings the semi-squares and sesqui-squares
// within reach.
QList<PrimaryDirectionListItem> directionsOfAngle(const PrimaryContext& c, double angle, double julianDay)
{
    QList<PrimaryDirectionListItem> list;
    for (const double shift : {0.0, 15.0}) {
        const double angleInSign = NumExtension::mod(angle + shift, 30.0);
        for (const PlanetInfoPtr& planet : c.planets)
            if (const std::optional<Aspect> aspect = Directions::directedAspect(angle, angleInSign, planet, c.orb))
                list.append({planet->planet, *aspect, julianDay, julianDay});
    }
    return list;
}

PrimaryDirectionResult primaryAt(const PrimaryContext& c, double julianDay, std::optional<double> knownObliquity = {})
{
    PrimaryDirectionResult r = primaryAngles(c, julianDay, knownObliquity);
    r.directions.directMC = directionsOfAngle(c, r.directMC, julianDay);
    r.directions.directASC = directionsOfAngle(c, r.directAsc, julianDay);
    r.directions.converseMC = directionsOfAngle(c, r.converseMC, julianDay);
    r.directions.converseASC = directionsOfAngle(c, r.converseAsc, julianDay);
    return r;
}

bool overlaps(const QList<PrimaryDirectionListItem>& list, const QList<PrimaryDirectionListItem>& reference)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& item) { return reference.contains(item); });
}

bool listsOverlap(const PrimaryDirectionList& a, const PrimaryDirectionList& b)
{
    return overlaps(a.directASC, b.directASC) || overlaps(a.converseASC, b.converseASC)
        || overlaps(a.directMC, b.directMC) || overlaps(a.converseMC, b.converseMC);
}

bool noDirections(const PrimaryDirectionList& lists)
{
    return lists.directMC.isEmpty() && lists.directASC.isEmpty() && lists.converseMC.isEmpty()
        && lists.converseASC.isEmpty();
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

// Which directions one directed angle makes, as a function of the angle alone, changes only where one of
// primaryAt's tests flips: the in-sign distance to a planet reaching the orb, the in-sign degree wrapping,
// or the separation to a planet reaching the edge of an aspect's orb while within the in-sign orb. Between
// two such edges (a cell) the directions are those of any angle in it. For a day whose four angles are
// known to lie well inside cells, the exact angles (which need the library's nutation for the day's true
// obliquity) are not needed: the true obliquity lies within a bound of the mean obliquity, and that
// bounds how far each angle can be from one computed with the mean.
class DirectionCells {
public:
    // Empty where the bound is not known to hold (a latitude near or beyond the polar circles, where the
    // angles are ill-conditioned and some systems turn the midheaven round) or an orb is not a number.
    static std::optional<DirectionCells> make(const PrimaryContext& c)
    {
        if (!(std::abs(c.latitude) <= kMaxLatitude) || !std::isfinite(c.orb) || !std::isfinite(c.natalArmc))
            return std::nullopt;
        DirectionCells cells;
        std::vector<double>& edges = cells.m_edges;
        for (int m = 0; m <= 24; ++m)
            edges.push_back(15.0 * m); // the in-sign degree wraps, for both shifts
        const AstroObject point(QStringLiteral("o"), 0.0);
        for (const PlanetInfoPtr& planet : c.planets) {
            const double longitude = planet->longitude;
            if (!std::isfinite(longitude))
                return std::nullopt;
            const double p = NumExtension::mod(longitude, 30.0);
            for (const double shift : {0.0, 15.0})
                for (const double v : {p - c.orb - shift, p + c.orb - shift})
                    for (int sign = 0; sign < 12; ++sign)
                        edges.push_back(NumExtension::mod(v + 30.0 * sign, 360.0));
            // Near the in-sign orb of either shift: only there is the aspect asked for.
            const auto nearInSignOrb = [&](double x) {
                for (const double shift : {0.0, 15.0}) {
                    const double gap = std::abs(NumExtension::mod(x + shift, 30.0) - p);
                    if (std::min(gap, 30.0 - gap) <= c.orb + 1e-6)
                        return true;
                }
                return false;
            };
            std::array<Calc::AspectWindow, 9> windows;
            try {
                windows = Calc::aspectWindows(point, *planet);
            } catch (const Error&) {
                return std::nullopt; // primaryAt raises it where it first asks, as before
            }
            for (const Calc::AspectWindow& w : windows) {
                if (!std::isfinite(w.orb))
                    return std::nullopt;
                for (const double v : {w.angle - w.orb, w.angle + w.orb})
                    for (const double x : {longitude + v, longitude - v}) {
                        const double at = NumExtension::mod(x, 360.0);
                        if (nearInSignOrb(at))
                            edges.push_back(at);
                    }
            }
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        cells.m_lists.resize(edges.size());
        return cells;
    }

    // The cell holding every angle within `radius` of `angle` (degrees, 0 to below 360), or -1.
    int cellOf(double angle, double radius) const
    {
        const double low = angle - radius - kMargin;
        const double high = angle + radius + kMargin;
        if (!(low > 0 && high < 360.0))
            return -1;
        const auto above = std::upper_bound(m_edges.begin(), m_edges.end(), high);
        if (*(above - 1) >= low)
            return -1;
        return int(above - m_edges.begin());
    }

    // The directions of a cell, made once from `angle`, an angle within it.
    const QList<PrimaryDirectionListItem>& lists(const PrimaryContext& c, int cell, double angle, double julianDay)
    {
        std::optional<QList<PrimaryDirectionListItem>>& list = m_lists[size_t(cell)];
        if (!list)
            list = directionsOfAngle(c, angle, julianDay);
        return *list;
    }

    // Where the obliquity bound holds.
    static bool covers(double julianDay)
    {
        return julianDay >= Directions::_obliquityBoundFirstDay && julianDay <= Directions::_obliquityBoundLastDay;
    }

private:
    // Within 90 less the largest obliquity of 1000-3000, with room to spare.
    static constexpr double kMaxLatitude = 66.0;
    // Far above the rounding of the angles and of primaryAt's tests, far below a day's motion.
    static constexpr double kMargin = 1e-7;

    std::vector<double> m_edges; // ascending; 0 and 360 among them
    std::vector<std::optional<QList<PrimaryDirectionListItem>>> m_lists;
};

// The four directed angles of a day with the mean obliquity, and how far the true one can move each.
struct BoundedAngles {
    double angle[4]; // directMC, directAsc, converseMC, converseAsc
    double radius[4];
};

std::optional<BoundedAngles> boundedAngles(const PrimaryContext& c, double julianDay)
{
    constexpr double rad = M_PI / 180.0;
    const double obliquity = Directions::_meanObliquity(julianDay) * rad;
    const double bound = Directions::_obliquityBound * rad;
    const double sinE = std::sin(obliquity);
    const double cosE = std::cos(obliquity);
    const double tanLatitude = std::tan(c.latitude * rad);
    const double arc = Directions::primaryArc(julianDay - c.natalJulianDay);
    BoundedAngles out;
    const double armcs[2] = {c.natalArmc + arc, c.natalArmc - arc};
    for (int k = 0; k < 2; ++k) {
        const double a = NumExtension::mod(armcs[k], 360.0) * rad;
        const double sinA = std::sin(a);
        const double cosA = std::cos(a);
        // The midheaven moves by at most tan(e) / 2 (below 0.25 here) per unit of obliquity.
        double mc = std::atan2(sinA, cosA * cosE) / rad;
        if (mc < 0)
            mc += 360.0;
        // The ascendant, atan2(y, x) with x the only part that depends on the obliquity e:
        // |d asc / de| = |y x'| / (x^2 + y^2), |x'| <= 1 + |tan latitude|.
        const double y = cosA;
        const double x = -(sinA * cosE + tanLatitude * sinE);
        const double slope = 1.0 + std::abs(tanLatitude);
        const double xLeast = std::max(0.0, std::abs(x) - bound * slope);
        const double least = y * y + xLeast * xLeast;
        if (!(least > 1e-8)) // near the singularity at the polar circles, where rounding grows too
            return std::nullopt;
        double asc = std::atan2(y, x) / rad;
        if (asc < 0)
            asc += 360.0;
        out.angle[2 * k] = mc;
        out.radius[2 * k] = 0.25 * Directions::_obliquityBound;
        out.angle[2 * k + 1] = asc;
        out.radius[2 * k + 1] = bound * std::abs(y) * slope / least / rad;
    }
    return out;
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

std::optional<Aspect> Directions::directedAspect(double angle, double angleInSign, const PlanetInfoPtr& planet,
                                                double orb)
{
    if (std::abs(angleInSign - NumExtension::mod(planet->longitude, 30.0)) > orb)
        return std::nullopt;
    const auto point = std::make_shared<AstroObject>(QStringLiteral("o"), angle);
    const AspectInfoPtr aspect = Calc::aspect(point, planet);
    if (!aspect)
        return std::nullopt;
    return aspect->aspectType;
}

double Directions::_meanObliquity(double julianDay)
{
    const double t = (julianDay - 2451545.0) / 36525.0;
    const double seconds = 84381.406
        + t * (-46.836769 + t * (-0.0001831 + t * (0.00200340 + t * (-0.000000576 + t * -0.0000000434))));
    return seconds / 3600.0;
}

bool Directions::_anyOverlap(const PrimaryDirectionResult& result, const PrimaryDirectionResult& reference)
{
    return listsOverlap(result.directions, reference.directions);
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
    // The scan needs only each day's directions, which most days have without their exact angles.
    std::optional<DirectionCells> cells = DirectionCells::make(context);
    const auto directionsAt = [&](double t) -> PrimaryDirectionList {
        if (cells && DirectionCells::covers(t)) {
            if (const std::optional<BoundedAngles> bounded = boundedAngles(context, t)) {
                int cell[4];
                bool inside = true;
                for (int i = 0; i < 4 && inside; ++i) {
                    cell[i] = cells->cellOf(bounded->angle[i], bounded->radius[i]);
                    inside = cell[i] >= 0;
                }
                if (inside) {
                    PrimaryDirectionList lists;
                    lists.directMC = cells->lists(context, cell[0], bounded->angle[0], t);
                    lists.directASC = cells->lists(context, cell[1], bounded->angle[1], t);
                    lists.converseMC = cells->lists(context, cell[2], bounded->angle[2], t);
                    lists.converseASC = cells->lists(context, cell[3], bounded->angle[3], t);
                    return lists;
                }
            }
        }
        return at(t).directions;
    };

    // Widen the scan to the whole run of days that share a direction with either end of the range.
    const PrimaryDirectionList atStart = directionsAt(j1);
    if (!noDirections(atStart)) {
        for (int k = 1; k <= kMaxWideningDays; ++k) {
            const double t = startDay - 1;
            if (!listsOverlap(directionsAt(t), atStart))
                break;
            startDay = t;
        }
    }
    const PrimaryDirectionList atEnd = directionsAt(j2);
    if (!noDirections(atEnd)) {
        for (int k = 1; k <= kMaxWideningDays; ++k) {
            const double t = endDay + 1;
            if (!listsOverlap(directionsAt(t), atEnd))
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
        const PrimaryDirectionList lists = directionsAt(t);
        if (noDirections(lists))
            continue;
        const std::pair<Tag, const QList<PrimaryDirectionListItem>*> groups[] = {
            {Tag::dASC, &lists.directASC},
            {Tag::cASC, &lists.converseASC},
            {Tag::dMC, &lists.directMC},
            {Tag::cMC, &lists.converseMC},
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
