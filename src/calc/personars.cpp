/*
 * Finds when the moving Sun, in the year after birth, reaches the natal longitude of each planet,
 * the ascendant and the midheaven, and which house that longitude falls in at that moment. The Sun
 * is sampled daily, a crossing is interpolated between two samples, and houses are then cast for
 * the resulting time.
 */
#include "calc/personars.h"

#include "calc/calc.h"
#include "calc/directions.h"
#include "calc/ephemeris.h"
#include "core/errors.h"
#include "core/num_extension.h"

#include <cmath>
#include <vector>

namespace orvelle {

OrderedMap<QString, PersonarResult> calcPersonars(const QList<PlanetInfoPtr>& planets, double ascendant,
                                                  double midheaven, double natalJulianDay, double latitude,
                                                  double longitude)
{
    for (double v : {ascendant, midheaven, natalJulianDay, latitude, longitude})
        if (!std::isfinite(v))
            throw Error(QStringLiteral("Personars: a position or the Julian day is not a finite number"));

    struct Point {
        QString glyph;
        double longitude;
    };
    QList<Point> points{{QStringLiteral("n"), ascendant}, {QStringLiteral("o"), midheaven}};
    for (const PlanetInfoPtr& p : planets) {
        if (!std::isfinite(p->longitude))
            throw Error(QStringLiteral("Personars: the longitude of %1 is not a finite number").arg(p->glyph));
        points.append({p->glyph, p->longitude});
    }

    // Day starts natal + k for k = 0 .. 365; the Sun is taken once at each day start and at the end of the
    // last day, and shared by every point.
    const int days = int(std::floor(Directions::kTropicalYear)) + 1;
    // One entry more than there are days, because day k also reads sun[k + 1] as its end.
    std::vector<double> sun(days + 1);
    for (int k = 0; k <= days; ++k)
        sun[k] = eph::calc(natalJulianDay + k, eph::Sun).lon;

    OrderedMap<QString, PersonarResult> result;
    // Days form the outer loop, so results are inserted by day of crossing, and within a day in
    // the order of the points.
    for (int k = 0; k < days; ++k) {
        const double d = natalJulianDay + k;
        const double s0 = sun[k];
        const double s1 = sun[k + 1];
        for (const Point& p : points) {
            if (!NumExtension::isDegBetween(p.longitude, s0, s1))
                continue;
            const double span = NumExtension::degDiff(s1, s0);
            // Treats the Sun's motion as even within the day: from 359.5 to 0.5, a point at 0.25
            // gives 0.75 / 1, or 18 hours after the day start. A zero span would divide by zero.
            const double fraction = span == 0 ? 0.0 : NumExtension::degDiff(p.longitude, s0) / span;
            const double t = d + fraction;
            // A point exactly on the natal Sun gives t equal to birth on day 0 and is skipped; the
            // Sun meets it again during the last day, k = 365.
            if (!(t > natalJulianDay))
                continue;
            const CuspCollection cusps = Calc::houses(t, latitude, longitude);
            const int house = NumExtension::toHouse(p.longitude, cusps.houses);
            // The stored house is from the plain lookup; the flagged one serves only to see
            // whether the number changes.
            const bool nearCusp = house != NumExtension::toHouse(p.longitude, cusps.houses, true);
            result.insert(p.glyph, PersonarResult{t, house, nearCusp});
        }
    }
    return result;
}

} // namespace orvelle
