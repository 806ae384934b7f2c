#pragma once
// Solar ingress: the solar return of the solar year holding a date, and the pairs of its planets whose
// separation in degrees equals the days from the return to the date (a degree a day, folded at half a
// year), within half a degree.
#include "core/chart/aspect_info.h"
#include "core/chart/calculation_result.h"
#include "core/places/geo_location.h"

#include <QList>

namespace orvelle {

struct SolarIngressItem {
    PlanetInfoPtr first;  // earlier in planet order
    PlanetInfoPtr second; // later
    AspectInfoPtr aspect; // null when the two make no aspect within the orbs
    QList<int> houses;    // ascending, 1..12: the signs of the two and the signs either rules
};

struct SolarIngressResult {
    CalculationResult chart; // the return chart; title, place, gmt and reading left unset
    QList<SolarIngressItem> items;
};

SolarIngressResult solarIngress(const GeoLocation& place, int houseSystem, double natalJulianDay, double julianDay);

} // namespace orvelle
