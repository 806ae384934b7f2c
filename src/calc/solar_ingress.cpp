/*
 * Finds the solar return for a date, then keeps each pair of that moment's planets, up to Pluto,
 * whose separation matches the days elapsed since the return. The same moment serves the pair
 * search and the returned chart, so both describe one sky.
 */
#include "calc/solar_ingress.h"

#include "calc/calc.h"
#include "calc/directions.h"
#include "core/errors.h"
#include "core/num_extension.h"

#include <cmath>

namespace orvelle {

namespace {

constexpr double kHalfYear = Directions::kTropicalYear / 2; // 182.621099395

} // namespace

SolarIngressResult solarIngress(const GeoLocation& place, int houseSystem, double natalJulianDay, double julianDay)
{
    if (!std::isfinite(natalJulianDay) || !std::isfinite(julianDay))
        throw Error(QStringLiteral("Solar ingress: a Julian day is not a finite number"));
    const GeoPosition& position = place.position;
    const double r = Calc::solarRevolution(natalJulianDay, julianDay, position.latitude, position.longitude).julianDay;

    SolarIngressResult result;
    const QList<PlanetInfoPtr> planets = Calc::planetPositions(r);
    double elapsed = julianDay - r;
    // Past half a year the count runs back: 200 days become 365.24 - 200 = 165.24 degrees.
    if (elapsed > kHalfYear)
        elapsed = Directions::kTropicalYear - elapsed;
    for (qsizetype i = 0; i < planets.size(); ++i) {
        const PlanetInfoPtr& a = planets[i];
        if (a->planet.index() > Planet::PLUTO)
            continue;
        for (qsizetype j = i + 1; j < planets.size(); ++j) {
            const PlanetInfoPtr& b = planets[j];
            if (b->planet.index() > Planet::PLUTO)
                continue;
            const double separation = NumExtension::degDiff(a->longitude, b->longitude);
            // Both limits are included: 60 days accept 59.5 to 60.5 degrees.
            if (separation < elapsed - 0.5 || separation > elapsed + 0.5)
                continue;
            // The separation alone decides; a pair that makes no aspect is kept with a null one.
            result.items.append({a, b, Calc::aspect(a, b), Directions::occupiedAndRuledSigns(*a, *b)});
        }
    }
    result.chart = Calc::radix(position, houseSystem, r, true, true);
    return result;
}

} // namespace orvelle
