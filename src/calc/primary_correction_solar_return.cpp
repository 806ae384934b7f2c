/*
 * Finds when the Sun returns to its natal longitude for an event, and the house this gives at the
 * event's place. revolution() reaches the moment by Newton steps on sunAt(), which interpolates
 * between Sun positions that gridPoint() computes once and keeps for later birth moments. If the
 * result is out of range or its house is not certain, the full Calc::solarRevolution answers
 * instead.
 */
#include "calc/primary_correction_solar_return.h"

#include "core/time/date_time_extension.h"
#include "core/num_extension.h"

#include <cmath>

namespace orvelle::correction {

SolarReturnHouse::SolarReturnHouse(const PrimaryCorrectionEvent& event, double eventDay)
    : m_eventDay(eventDay), m_latitude(event.position.latitude), m_longitude(event.position.longitude),
      m_eventDate(DoubleExtension::toDateTime(eventDay))
{
}

RevolutionResult SolarReturnHouse::revolution(double natalJulianDay, const ChartDateTime& natalDate, double natalSun)
{
    // Where the full computation starts.
    const double start = solarReturnSearchStart(natalDate, m_eventDate);

    double t = start;
    double speed = 0;
    double lon = sunAt(t, speed);
    // The normalized gap is never negative, so this first step goes forwards to the next return;
    // the later steps may go either way.
    t += NumExtension::normalize(natalSun - lon) / speed;
    for (int i = 0; i < 8; ++i) {
        lon = sunAt(t, speed);
        const double dt = NumExtension::angularDiff(NumExtension::normalize(lon), natalSun) / speed;
        t -= dt;
        if (std::abs(dt) < 1e-11)
            break;
    }
    if (std::isfinite(t) && t > start && t - start < 366) {
        const int before = NumExtension::toHouse(natalSun, Calc::houseCusps(t - kMargin, m_latitude, m_longitude));
        const int after = NumExtension::toHouse(natalSun, Calc::houseCusps(t + kMargin, m_latitude, m_longitude));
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

double SolarReturnHouse::sunAt(double t, double& speed)
{
    const double k = std::floor(t / kGrid);
    const auto key = qint64(k);
    // Fetching the second point may insert into m_grid while p0 is held, so the container must
    // keep references valid on insertion.
    const eph::Position& p0 = gridPoint(key);
    const eph::Position& p1 = gridPoint(key + 1);
    const double l0 = p0.lon;
    // Unwraps the step across 0 degrees: from 359.5 to 0.5 l1 becomes 360.5, so the curve does not
    // run backwards.
    const double l1 = l0 + NumExtension::angularDiff(p1.lon, p0.lon);
    const double s = (t - k * kGrid) / kGrid;
    // Cubic Hermite form: speeds per day become slopes per grid step, and dlon is divided back
    // below.
    const double m0 = p0.lonSpeed * kGrid;
    const double m1 = p1.lonSpeed * kGrid;
    const double s2 = s * s;
    const double s3 = s2 * s;
    const double lon = (2 * s3 - 3 * s2 + 1) * l0 + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * l1 + (s3 - s2) * m1;
    const double dlon = (6 * s2 - 6 * s) * l0 + (3 * s2 - 4 * s + 1) * m0 + (-6 * s2 + 6 * s) * l1 + (3 * s2 - 2 * s) * m1;
    speed = dlon / kGrid;
    return lon;
}

const eph::Position& SolarReturnHouse::gridPoint(qint64 k)
{
    auto it = m_grid.find(k);
    if (it == m_grid.end())
        it = m_grid.emplace(k, eph::calc(double(k) * kGrid, eph::Sun)).first;
    return it->second;
}

} // namespace orvelle::correction
