#include "calc/solar_ingress.h"

#include "calc/calc.h"
#include "core/errors.h"
#include "core/num_extension.h"

#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {

constexpr double kTropicalYear = 365.24219879;
constexpr double kHalfYear = kTropicalYear / 2; // 182.621099395

int signNumber(double longitude)
{
    return int(std::floor(NumExtension::mod(longitude, 360.0) / 30)) + 1;
}

QList<int> housesOf(const PlanetInfo& a, const PlanetInfo& b)
{
    QList<int> houses{signNumber(a.longitude), signNumber(b.longitude)};
    const auto either = [&](const std::optional<Planet>& p) { return p && (*p == a.planet || *p == b.planet); };
    for (Zodiac z : Zodiac::values())
        if (either(HouseLord::fromZodiac(z)))
            houses.append(z.index() + 1);
    for (Zodiac z : Zodiac::values())
        if (either(AnalogicalLord::fromZodiac(z)))
            houses.append(z.index() + 1);
    std::sort(houses.begin(), houses.end());
    houses.erase(std::unique(houses.begin(), houses.end()), houses.end());
    return houses;
}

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
    if (elapsed > kHalfYear)
        elapsed = kTropicalYear - elapsed;
    for (qsizetype i = 0; i < planets.size(); ++i) {
        const PlanetInfoPtr& a = planets[i];
        if (a->planet.index() > Planet::PLUTO)
            continue;
        for (qsizetype j = i + 1; j < planets.size(); ++j) {
            const PlanetInfoPtr& b = planets[j];
            if (b->planet.index() > Planet::PLUTO)
                continue;
            const double separation = NumExtension::degDiff(a->longitude, b->longitude);
            if (separation < elapsed - 0.5 || separation > elapsed + 0.5)
                continue;
            result.items.append({a, b, Calc::aspect(a, b), housesOf(*a, *b)});
        }
    }
    result.chart = Calc::radix(position, houseSystem, r, true, true);
    return result;
}

} // namespace orvelle
