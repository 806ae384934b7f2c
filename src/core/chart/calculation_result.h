#pragma once
// A computed chart. Copies share the point, house and aspect records; the chart computation
// fills every field before the result is handed out.
#include "core/chart/aspect_info.h"
#include "core/time/chart_date_time.h"
#include "core/places/geo_location.h"
#include "core/chart/house_cusp_info.h"
#include "core/chart/mundane_correction_result.h"
#include "core/time/time_zone_info.h"

#include <QList>
#include <optional>

namespace orvelle {

struct CalculationResult {
    std::optional<QString> title; // set by techniques that compute a chart of their own
    AstroObjectPtr ASC;
    AstroObjectPtr MC;
    double julianDay = 0; // UT
    GeoLocation location{QString(), GeoPosition(), QString(), QStringLiteral("UTC")};
    TimeZoneInfo gmt;
    ChartDateTime dateTime; // the civil reading, held as if it were UTC
    double armc = 0;          // hours
    double siderialTime = 0;  // Greenwich sidereal time, hours
    double epsTrue = 0;
    double obliquityEcliptic = 0;
    double nutation = 0;
    double vertex = 0;
    double equatorialAsc = 0;
    double coAsc = 0;
    double polarAsc = 0;
    double ayanamsa = 0;
    double deltaT = 0; // days
    QList<HouseCuspInfoPtr> houses;
    QList<PlanetInfoPtr> planets; // Sun..Pluto, ascending node, descending node
    QList<AspectInfoPtr> aspects;
    QList<FixedStarObjectPtr> fixedStars;
    MundaneCorrectionResult mundaneCorrection;

    // A copy for an edited chart: new ASC and MC points, the same house, planet, aspect and
    // fixed-star records in new lists.
    CalculationResult copyWith() const;
};

} // namespace orvelle
