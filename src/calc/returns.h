#pragma once
// Returns of a body to its natal longitude, solar returns and the Sun's cardinal ingresses. The entry
// points that belong to Calc (calcRevolutionJulDay, solarRevolution, quarters, planetReturn,
// _refineReturn) are declared with Calc and defined in returns.cpp.
#include "core/time/chart_date_time.h"
#include "core/enums.h"
#include "core/places/geo_location.h"
#include "core/places/geo_position.h"

#include <QList>
#include <optional>

namespace orvelle {

// One return moment.
struct RevolutionResult {
    double julianDay = 0; // UT
    // House of the body's natal longitude in the chart of the return moment at the chosen place, with the
    // cusp orb.
    int house = 0;
    bool retrograde = false; // the body moves backwards at the return
    bool nearCusp = false;   // the house without the cusp orb differs: the body is within orb of the next cusp
    std::optional<GeoLocation> location; // left empty by the calculators; the revolutions view fills it
};

// `count` consecutive returns of `planet` to its natal longitude, searched from `startJulianDay` forwards
// (direction +1) or backwards (-1), at `position`; always in ascending time.
QList<RevolutionResult> calcRevolutions(Planet planet, const GeoPosition& position, int count, int direction,
                                        double natalJulianDay, double startJulianDay);

// Where the search for the solar return of `date`'s solar year starts: two days before the birthday of
// that year at the birth time (a 29 February becomes 1 March).
double solarReturnSearchStart(const ChartDateTime& natal, const ChartDateTime& date);

} // namespace orvelle
