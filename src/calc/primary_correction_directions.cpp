#include "calc/primary_correction_directions.h"

#include "core/app.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"

#include <cmath>
#include <limits>

namespace orvelle::correction {

namespace {

// Far above the rounding of any comparison on longitudes below 360 degrees, far below a planet's
// motion between two moments of a search.
constexpr double kSweepSlack = 1e-6;

// The unsigned separation of two longitudes within one turn, as the aspect search takes it.
double sweepSeparation(double a, double b)
{
    const double r = std::fabs(b - a);
    return r > 180.0 ? 360.0 - r : r;
}

} // namespace

double DirectionSweep::speedBound(int body)
{
    // About one and a half times the fastest geocentric motion of each body (the Sun 1.02, the Moon
    // 15.4, Mercury 2.2, Venus 1.26, Mars 0.8 degrees a day, the outer planets well under half a degree).
    switch (body) {
    case eph::Sun: return 1.5;
    case eph::Moon: return 24;
    case eph::Mercury: return 3.5;
    case eph::Venus: return 2;
    case eph::Mars: return 1.5;
    case eph::Jupiter:
    case eph::Saturn:
    case eph::Uranus:
    case eph::Neptune:
    case eph::Pluto: return 0.75;
    default: break;
    }
    // The true node swings too fast to bound simply, and the mean one costs no more than the check.
    return std::numeric_limits<double>::infinity();
}

DirectionSweep::DirectionSweep(const GeoPosition& place, const QList<double>& eventDays,
                               const QList<double>& obliquities)
    : m_place(place), m_eventDays(eventDays), m_obliquities(obliquities)
{
    // The bodies Directions::primaryContext keeps of Calc::planetLongitudes, in their order.
    const bool trueNode = App::settings().moonNodeType == MoonNodeType::TRUE;
    const PrimaryDirectionsSettings& settings = App::settings().primaryDirectionsSettings;
    const AstroObject point(QStringLiteral("o"), 0.0);
    const auto add = [&](Planet planet, int body, bool opposite) {
        // A letter without an entry counts as switched on.
        const auto it = settings.planets.find(planet.value());
        if (it != settings.planets.end() && !it->second)
            return;
        Body b;
        b.planet = planet;
        b.body = body;
        b.opposite = opposite;
        b.speedBound = speedBound(body);
        b.windows = Calc::aspectWindows(point, PlanetInfo(planet, 0, 0.0));
        m_bodies.push_back(std::move(b));
    };
    for (int body = eph::Sun; body <= eph::TrueNode; ++body) {
        if (body == (trueNode ? eph::MeanNode : eph::TrueNode))
            continue;
        if (body <= eph::Pluto) {
            add(Planet(Planet::Value(body)), body, false);
        } else {
            add(Planet::MOON_ASC_NODE, body, false);
            add(Planet::MOON_DESC_NODE, body, true);
        }
    }
}

void DirectionSweep::moveTo(double t)
{
    m_t = t;
    m_at = eph::moment(t);
    const double siderealTime = eph::siderealTime(t, eph::eclipticNutation(m_at));
    m_context = Directions::primaryContext(m_place, {}, t, 'P', siderealTime);
    m_orb = m_context.orb;
    for (Body& b : m_bodies) {
        b.record.reset();
        b.ranged = false;
        if (!b.known || !std::isfinite(b.speedBound))
            continue;
        b.width = b.speedBound * std::fabs(t - b.knownAt) + kSweepSlack;
        const double inSign = NumExtension::mod(b.longitude, 30.0);
        b.inSignLow = inSign - b.width;
        b.inSignHigh = inSign + b.width;
        // A range across a sign's end has no single degree within the sign to compare.
        b.ranged = b.inSignLow > kSweepSlack && b.inSignHigh < 30.0 - kSweepSlack && b.width < 10.0;
    }
}

void DirectionSweep::compute(Body& b)
{
    // As Calc::planetLongitudes makes its records.
    const double longitude = eph::eclipticLongitude(m_at, b.body);
    b.known = true;
    b.knownAt = m_t;
    b.longitude = longitude;
    b.record = std::make_shared<PlanetInfo>(
        b.planet, b.opposite ? NumExtension::toOppositeHouse(0) : 0,
        b.opposite ? NumExtension::mod(longitude + 180.0, 360.0) : longitude, 0.0, 0.0, 0.0);
    if (b.opposite)
        b.longitude = b.record->longitude;
}

DirectionSweep::Outcome DirectionSweep::settle(const Body& b, double angle, double angleInSign, Aspect& aspect) const
{
    // The distance within the sign over the range: beyond the orb throughout, within it throughout, or
    // either.
    const double nearest = angleInSign < b.inSignLow ? b.inSignLow - angleInSign
        : angleInSign > b.inSignHigh               ? angleInSign - b.inSignHigh
                                                    : 0.0;
    if (nearest > m_orb + kSweepSlack)
        return Outcome::none;
    const double farthest = std::max(std::fabs(angleInSign - b.inSignLow), std::fabs(angleInSign - b.inSignHigh));
    if (farthest > m_orb - kSweepSlack)
        return Outcome::unsettled;
    // The separation moves no faster than the longitude.
    const double d = sweepSeparation(angle, b.longitude);
    const double low = d - b.width;
    const double high = d + b.width;
    for (const Calc::AspectWindow& w : b.windows) {
        const double from = w.angle - w.orb;
        const double to = w.angle + w.orb;
        if (high < from - kSweepSlack || low > to + kSweepSlack)
            continue;
        if (from + kSweepSlack <= low && high <= to - kSweepSlack) {
            aspect = w.aspect;
            return Outcome::aspect;
        }
        return Outcome::unsettled;
    }
    return Outcome::none;
}

PrimaryDirectionResult DirectionSweep::directions(qsizetype event)
{
    const double julianDay = m_eventDays.at(event);
    PrimaryDirectionResult r = Directions::primaryAngles(m_context, julianDay, m_obliquities.at(event));
    const double angleOf[4] = {r.directMC, r.directAsc, r.converseMC, r.converseAsc};
    QList<PrimaryDirectionListItem>* listOf[4] = {&r.directions.directMC, &r.directions.directASC,
                                                  &r.directions.converseMC, &r.directions.converseASC};
    // As Directions::primaryAt compares, in its order.
    for (const double shift : {0.0, 15.0}) {
        double angleInSign[4];
        for (int i = 0; i < 4; ++i)
            angleInSign[i] = NumExtension::mod(angleOf[i] + shift, 30.0);
        for (Body& b : m_bodies) {
            for (int i = 0; i < 4; ++i) {
                const double angle = angleOf[i];
                if (!b.record) {
                    Aspect aspect;
                    const Outcome o = b.ranged ? settle(b, angle, angleInSign[i], aspect) : Outcome::unsettled;
                    if (o == Outcome::none)
                        continue;
                    if (o == Outcome::aspect) {
                        listOf[i]->append({b.planet, aspect, julianDay, julianDay});
                        continue;
                    }
                    compute(b);
                }
                const std::optional<Aspect> aspect = Directions::directedAspect(angle, angleInSign[i], b.record, m_orb);
                if (aspect)
                    listOf[i]->append({b.planet, *aspect, julianDay, julianDay});
            }
        }
    }
    return r;
}

} // namespace orvelle::correction
