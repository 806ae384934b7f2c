#include "calc/returns.h"

#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "calc/return_search.h"
#include "core/time/date_time_extension.h"
#include "core/errors.h"
#include "core/chart/house_cusp_info.h"
#include "core/num_extension.h"
#include "core/utils.h"

#include <cmath>
#include <optional>

namespace orvelle {
namespace {

using returnsearch::requireFinite;
using returnsearch::Stepping;

// How far each body moves in a day (the search steps 0.1 degree of it, at least half a day), how fast it
// can move at most (degrees per day, with room), and the longest wait for a return (days).
struct Motion {
    double daily;
    double maxSpeed;
    double maxSpan;
};

Motion motionOf(Planet planet)
{
    switch (planet) {
    case Planet::SUN: return {0.098564733, 1.1, 400}; // a tenth of the mean motion: about a day's step
    case Planet::MOON: return {13.17639659, 16, 40};
    case Planet::MERCURY: return {4.092337175, 2.5, 800};
    case Planet::VENUS: return {1.60213, 1.4, 1000};
    case Planet::MARS: return {0.524166667, 1.0, 1500};
    case Planet::JUPITER: return {0.083085781, 0.3, 4800};
    case Planet::SATURN: return {0.03346907, 0.16, 11500};
    case Planet::URANUS: return {0.01172352, 0.08, 31500};
    case Planet::NEPTUNE: return {0.005953704, 0.05, 61000};
    case Planet::PLUTO: return {0.00397292, 0.05, 93000};
    case Planet::MOON_ASC_NODE: return {0.000529538083, 0.35, 7200}; // the true node wobbles up to 0.26/day
    case Planet::MOON_DESC_NODE: break;
    }
    throw Error(QStringLiteral("Returns are searched for the Sun, the Moon, the planets and the ascending node "
                               "only, not for %1")
                    .arg(planet.name()));
}

Stepping steppingOf(Planet planet)
{
    const Motion m = motionOf(planet);
    double step = std::max(0.5, 0.1 / m.daily);
    // The node's tabled step (about 189 days) moves it some ten degrees, as far as a crossing may lie
    // from both ends of its step: the true node, whose speed varies, would have most of its crossings
    // passed over and be found a whole node cycle later. A day's step keeps every crossing; the leaps
    // over far stretches keep the search short.
    if (planet == Planet::MOON_ASC_NODE)
        step = 1.0;
    return {step, m.maxSpeed, m.maxSpan};
}

double longitudeAt(double julianDay, int body)
{
    return NumExtension::normalize(eph::calc(julianDay, body).lon);
}

double sunLongitude(double julianDay)
{
    return longitudeAt(julianDay, eph::Sun);
}

void requireDirection(int direction)
{
    if (direction != 1 && direction != -1)
        throw Error(QStringLiteral("Return search: the direction must be +1 or -1, not %1").arg(direction));
}

// The Sun and the Moon never move backwards, so from any start the next crossing in either direction is
// the one Newton's method reaches from a guess made with the current speed: a few positions instead of the
// stepping and halving. Returns nothing when it does not settle, and the stepping search takes over.
// The exact crossing, not yet the search's moment (replayCrossing).
std::optional<double> monotonicReturn(int body, double target, int direction, double start)
{
    eph::Position pos = eph::calc(start, body);
    const double lon = NumExtension::normalize(pos.lon);
    if (NumExtension::angularDiff(lon, target) == 0)
        return start;
    if (!(pos.lonSpeed > 0))
        return std::nullopt;
    const double way = direction > 0 ? NumExtension::normalize(target - lon) : NumExtension::normalize(lon - target);
    double t = start + direction * way / pos.lonSpeed;
    for (int i = 0; i < 20; ++i) {
        pos = eph::calc(t, body);
        if (!(pos.lonSpeed > 0))
            return std::nullopt;
        const double off = NumExtension::angularDiff(NumExtension::normalize(pos.lon), target);
        const double dt = off / pos.lonSpeed;
        t -= dt;
        // Newton's error squares at each step: after a correction below 1e-4 day (9 seconds) what is left
        // is far below a millisecond for both bodies.
        if (std::abs(dt) < 1e-4) {
            const double period = body == eph::Sun ? 366.0 : 28.0;
            const double ahead = (t - start) * direction;
            if (ahead < 0 || ahead > period)
                return std::nullopt;
            return t;
        }
    }
    return std::nullopt;
}

// The return to `natalLongitude`, from `start` in `direction`.
double returnTo(Planet planet, int body, double natalLongitude, int direction, double start)
{
    requireFinite(start, "the start Julian day");
    requireFinite(natalLongitude, "the natal longitude");
    requireDirection(direction);
    auto diffAt = [&](double t) { return NumExtension::angularDiff(longitudeAt(t, body), natalLongitude); };
    const Stepping stepping = steppingOf(planet);
    // The crossing found quickly, then the walk's own moment (the midpoint of its last second) taken
    // from it: the return chart's houses are cast for that moment.
    if (body == eph::Sun || body == eph::Moon)
        if (const std::optional<double> t = monotonicReturn(body, natalLongitude, direction, start))
            return returnsearch::replayCrossing(diffAt, start, direction, stepping.step, *t);
    return returnsearch::findCrossing(diffAt, start, direction, stepping);
}

} // namespace

double Calc::calcRevolutionJulDay(Planet planet, int direction, double natalJulianDay, double startJulianDay)
{
    steppingOf(planet); // rejects the descending node before any ephemeris call
    requireFinite(natalJulianDay, "the natal Julian day");
    requireFinite(startJulianDay, "the start Julian day");
    requireDirection(direction);
    const int body = toSwephPlanet(planet);
    return returnTo(planet, body, longitudeAt(natalJulianDay, body), direction, startJulianDay);
}

double solarReturnSearchStart(const ChartDateTime& natal, const ChartDateTime& date)
{
    // Historical years, as readings hold them, to the astronomical ones of the calendar arithmetic; the
    // plain arithmetic takes a birthday of 29 February in any year.
    const int year = astronomicalYear(Utils::whichSolarYear(natal, date));
    const double hour = natal.hour() + natal.minute() / 60.0 + natal.second() / 3600.0;
    return orvelle::julianDay(year, natal.month(), natal.day(), hour, CalendarType::Gregorian) - 2;
}

RevolutionResult Calc::solarRevolution(double natalJulianDay, double julianDay, double latitude, double longitude)
{
    requireFinite(natalJulianDay, "the natal Julian day");
    requireFinite(julianDay, "the Julian day");
    requireFinite(latitude, "the latitude");
    requireFinite(longitude, "the longitude");
    const double natalSun = sunLongitude(natalJulianDay);

    const double start =
        solarReturnSearchStart(DoubleExtension::toDateTime(natalJulianDay), DoubleExtension::toDateTime(julianDay));

    RevolutionResult result;
    result.julianDay = returnTo(Planet::SUN, eph::Sun, natalSun, 1, start);
    const CuspCollection cusps = Calc::houses(result.julianDay, latitude, longitude);
    result.house = NumExtension::toHouse(natalSun, cusps.houses);
    return result;
}

double Calc::_refineReturn(bool direct, double longitude, double low, double high)
{
    return returnsearch::refineBracket(sunLongitude, direct, NumExtension::normalize(longitude), low, high);
}

double Calc::planetReturn(double longitude, double startJulianDay)
{
    requireFinite(longitude, "the longitude");
    requireFinite(startJulianDay, "the start Julian day");
    const double target = NumExtension::normalize(longitude);
    constexpr double hour = 1.0 / 24;
    constexpr double maxReach = 1.1 * hour; // the Sun moves at most about 1.02 degrees a day
    constexpr std::int64_t maxHours = 400 * 24;

    // Hour by hour on the grid start + k hours; stretches the Sun cannot cross yet are leapt over whole.
    double p = sunLongitude(startJulianDay);
    double before = startJulianDay;
    std::int64_t k = 0;
    for (;;) {
        std::int64_t n = 1;
        const double room = std::floor(NumExtension::normalize(target - p) / maxReach) - 1;
        if (room > 1)
            n = std::int64_t(room);
        k += n;
        if (k > maxHours)
            throw Error(QStringLiteral("Sun return: longitude %1 not reached within 400 days").arg(target));
        const double reached = startJulianDay + double(k) * hour;
        const double q = sunLongitude(reached);
        if (returnsearch::sweeps(true, p, q, target))
            return _refineReturn(true, target, before, reached) + returnsearch::kSecond;
        p = q;
        before = reached;
    }
}

QList<double> Calc::quarters(int year)
{
    QList<double> moments;
    const int months[] = {3, 6, 9, 12};
    for (int i = 0; i < 4; ++i)
        moments.append(planetReturn(90.0 * i, DateTimeExtension::toJulianDay(ChartDateTime(year, months[i], 1))));
    return moments;
}

QList<RevolutionResult> calcRevolutions(Planet planet, const GeoPosition& position, int count, int direction,
                                        double natalJulianDay, double startJulianDay)
{
    steppingOf(planet);
    requireDirection(direction);
    requireFinite(natalJulianDay, "the natal Julian day");
    requireFinite(startJulianDay, "the start Julian day");
    requireFinite(position.latitude, "the latitude");
    requireFinite(position.longitude, "the longitude");
    if (count < 0)
        throw Error(QStringLiteral("Returns: the count must not be negative, not %1").arg(count));

    const int body = toSwephPlanet(planet);
    const double natalLongitude = NumExtension::normalize(eph::calc(natalJulianDay, body).lon);
    QList<RevolutionResult> results;
    results.reserve(count);
    double t = startJulianDay;
    for (int i = 0; i < count; ++i) {
        RevolutionResult r;
        r.julianDay = returnTo(planet, body, natalLongitude, direction, t);
        r.retrograde = eph::calc(r.julianDay, body).lonSpeed < 0;
        const CuspCollection cusps = Calc::houses(r.julianDay, position.latitude, position.longitude);
        r.house = NumExtension::toHouse(natalLongitude, cusps.houses);
        r.nearCusp = r.house != NumExtension::toHouse(natalLongitude, cusps.houses, true);
        if (direction < 0)
            results.prepend(r);
        else
            results.append(r);
        t = r.julianDay + direction; // a day on, past the return just found
    }
    return results;
}

} // namespace orvelle
