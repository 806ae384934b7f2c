/*
 * Compares a natal chart with the sky of one moment in two independent ways. getTransits casts a
 * full transit chart and pairs natal and transit points, both including ASC and MC, purely by
 * longitude difference. getRoyalTransit takes only the bodies from Sun to Pluto, finds the fixed
 * stars conjunct each one, and keeps a natal-transit contact only if a star stands on at least one
 * side. getRoyalTransitActiveKeys runs that same search and reduces its items to a set of
 * comparable keys.
 */
#include "calc/transits.h"

#include "calc/chart_clock.h"
#include "calc/calc.h"
#include "calc/lunar_nodes.h"
#include "core/time/date_time_extension.h"
#include "core/num_extension.h"
#include "core/text/texts.h"

#include <QSet>

namespace orvelle {

namespace {

const Aspect kAspectOrder[] = {Aspect::CONJUNCTION, Aspect::SEMISEXTILE, Aspect::SEMISQUARE,
                               Aspect::SEXTILE,     Aspect::SQUARE,      Aspect::TRINE,
                               Aspect::SESQUISQUARE, Aspect::QUINCUNX,   Aspect::OPPOSITION};

// Relies on the enum order: everything up to PLUTO counts as a body, the same range that bodies()
// lists. Changing that order changes both.
bool isBody(const PlanetInfo& p)
{
    return p.planet.index() <= Planet::PLUTO;
}

const QList<Planet>& bodies()
{
    static const QList<Planet> list = [] {
        QList<Planet> l;
        for (int i = Planet::SUN; i <= Planet::PLUTO; ++i)
            l.append(Planet(Planet::Value(i)));
        return l;
    }();
    return list;
}

// The stars conjunct the point within one degree, in the stars' order. A conjunction within one degree
// needs the two within one degree of each other, which spares the full aspect test for most stars.
QList<FixedStarObjectPtr> starsOn(const QList<FixedStarObjectPtr>& stars, const PlanetInfoPtr& planet)
{
    QList<FixedStarObjectPtr> on;
    for (const FixedStarObjectPtr& star : stars) {
        if (NumExtension::degDiff(star->longitude, planet->longitude) > 1.0)
            continue;
        const AspectInfoPtr a = Calc::aspect(star, planet);
        if (a && a->aspectType == Aspect::CONJUNCTION && a->withinOneDegree)
            on.append(star);
    }
    return on;
}

struct Moment {
    QList<PlanetInfoPtr> planets;
    // Runs parallel to planets: entry i holds the stars on planets[i], and is an empty list where
    // there are none, so one index serves both.
    QList<QList<FixedStarObjectPtr>> starsOnPlanet; // per transit planet
};

Moment momentOf(double julianDay, const QList<FixedStarObjectPtr>& transitStars)
{
    Moment m;
    m.planets = Calc::planetPositions(julianDay, std::nullopt, bodies());
    m.starsOnPlanet.reserve(m.planets.size());
    for (const PlanetInfoPtr& p : m.planets)
        m.starsOnPlanet.append(starsOn(transitStars, p));
    return m;
}

QString signAndPlanet(const PlanetInfo& p)
{
    return p.zodiac.value() + p.planet.value();
}

} // namespace

// The key holds sign plus planet for each side and the aspect name, but no stars. A contact
// therefore gets a different key once the transit planet enters another sign. Both planets must be
// set; a missing aspect becomes an empty string.
RoyalTransitActiveKey RoyalTransitActiveKey::of(const RoyalTransitResultItem& item)
{
    return {signAndPlanet(*item.natalPlanet), signAndPlanet(*item.transitPlanet),
            item.aspect ? item.aspect->aspectType.value() : QString()};
}

// The positions come from julianDay, while gmt and the chart's shown time come from dateTime and
// the zone rule. Nothing here compares them, so the caller must pass the same moment in both
// forms.
TransitsResult getTransits(const CuspCollection& natalCusps, const ChartDateTime& dateTime, int houseSystem,
                           const QList<PlanetInfoPtr>& natalPlanets, const GeoLocation& location,
                           double julianDay, const TransitZoneRule& zoneRule)
{
    TransitsResult result;
    CalculationResult& chart = result.transitChart;
    chart = Calc::radix(location.position, houseSystem, julianDay, true, true);
    chart.title = Tr{QStringLiteral("Tranzit"), QStringLiteral("Transit")}.text();
    chart.location = location;
    chart.gmt = ChartClock::toUniversal(dateTime, zoneRule.type, location.position, location.timezone,
                                         zoneRule.manualOffsetSeconds);
    chart.dateTime = dateTime.withUtc(true);

    QList<AstroObjectPtr> natal;
    for (const PlanetInfoPtr& p : natalPlanets)
        natal.append(p);
    natal << natalCusps.ASC << natalCusps.MC;
    QList<AstroObjectPtr> transit;
    for (const PlanetInfoPtr& p : chart.planets)
        transit.append(p);
    transit << chart.ASC << chart.MC;

    for (const AstroObjectPtr& n : natal) {
        if (!n || isLunarNodeGlyph(n->glyph))
            continue;
        for (const AstroObjectPtr& t : transit) {
            if (!t || isLunarNodeGlyph(t->glyph))
                continue;
            const double separation = NumExtension::degDiff(t->longitude, n->longitude);
            for (Aspect aspect : kAspectOrder) {
                // The orb is one degree, inclusive, whatever the aspect: a separation of 89.2 lies
                // 0.8 from 90 and counts as a square, while 88.9 lies 1.1 away and gives nothing.
                // The aspect angles are at least 15 degrees apart, so no second one could match
                // and the loop can stop.
                if (std::abs(separation - *aspect.angle()) <= 1) {
                    result.items.append({n, t, aspect});
                    break;
                }
            }
        }
    }
    return result;
}

RoyalTransitResult getRoyalTransit(const QList<FixedStarObjectPtr>& natalFixedStars,
                                   const QList<PlanetInfoPtr>& natalPlanets, double julianDay,
                                   const std::optional<QList<FixedStarObjectPtr>>& transitFixedStarsOverride)
{
    RoyalTransitResult result;
    // An override is taken as it is, even when empty; the stars are computed for julianDay only
    // when none is given.
    result.transitFixedStars = transitFixedStarsOverride ? *transitFixedStarsOverride : Calc::fixedStars(julianDay);
    const Moment moment = momentOf(julianDay, result.transitFixedStars);
    result.transitPlanets = moment.planets;

    bool visited = false;
    for (const PlanetInfoPtr& natal : natalPlanets) {
        if (!isBody(*natal))
            continue;
        visited = true;
        std::optional<QList<FixedStarObjectPtr>> natalStars; // computed at the first contact of the planet
        for (qsizetype i = 0; i < moment.planets.size(); ++i) {
            const PlanetInfoPtr& transit = moment.planets[i];
            const AspectInfoPtr aspect = Calc::aspect(natal, transit);
            if (!aspect || !aspect->withinOneDegree)
                continue;
            // Being optional, it tells "not yet looked up" from "no stars found", so an empty
            // result is not searched for again at the planet's next contact.
            if (!natalStars)
                natalStars = starsOn(natalFixedStars, natal);
            const QList<FixedStarObjectPtr>& transitStars = moment.starsOnPlanet[i];
            if (!natalStars->isEmpty() || !transitStars.isEmpty())
                result.items.append({natal, *natalStars, transit, transitStars, aspect});
        }
    }
    // The stars are gathered while natal planets are visited: none without them.
    if (visited) {
        // Collects the stars on all transit planets, including planets that touch no natal one, so
        // this list can hold stars that appear in no item. A star on two planets is listed once by
        // name, at the place of the first.
        QSet<QString> seen;
        for (const QList<FixedStarObjectPtr>& stars : moment.starsOnPlanet)
            for (const FixedStarObjectPtr& star : stars)
                if (!seen.contains(star->name)) {
                    seen.insert(star->name);
                    result.activeFixedStars.append(star);
                }
    }
    return result;
}

QSet<RoyalTransitActiveKey> getRoyalTransitActiveKeys(const QList<FixedStarObjectPtr>& natalFixedStars,
                                                      const QList<PlanetInfoPtr>& natalPlanets,
                                                      const QList<FixedStarObjectPtr>& transitFixedStars,
                                                      double julianDay)
{
    // Handing over the stars as the override skips their computation, so a caller can use one star
    // list for several moments.
    const RoyalTransitResult contacts = getRoyalTransit(natalFixedStars, natalPlanets, julianDay, transitFixedStars);
    QSet<RoyalTransitActiveKey> keys;
    // Contacts with equal keys collapse into one entry, so the set can be smaller than the item
    // list.
    for (const RoyalTransitResultItem& item : contacts.items)
        keys.insert(RoyalTransitActiveKey::of(item));
    return keys;
}

} // namespace orvelle
