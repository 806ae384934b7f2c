#include "calc/synodic_lunations.h"

#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "core/time/chart_date_time.h"
#include "core/errors.h"
#include "core/num_extension.h"

#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {

constexpr int kHalvings = 30;
constexpr int kNewtonSteps = 5;
// A year has 366 day starts at most, 367 with the closing bound; the cap only guards the loop.
constexpr int kMaxDays = 370;
// The halvings leave a bracket of about two units in the last place of a Julian day; a polish that
// lands a rounding step below it has still found the moment inside the bracket.
constexpr double kBracketSlack = 1e-6;

// Moon - Sun - natal phase, in [-180, 180].
double phaseDifference(double jd, double natalPhase, double* relativeSpeed = nullptr)
{
    const eph::Position sun = eph::calc(jd, eph::Sun);
    const eph::Position moon = eph::calc(jd, eph::Moon);
    if (relativeSpeed)
        *relativeSpeed = moon.lonSpeed - sun.lonSpeed;
    double d = moon.lon - sun.lon - natalPhase;
    // The operands lie in [0, 360), so two turns at most either way.
    for (int i = 0; d > 180 && i < 4; ++i)
        d -= 360;
    for (int i = 0; d < -180 && i < 4; ++i)
        d += 360;
    return d;
}

} // namespace

QList<double> synodicLunationMoments(int year, double natalMoon, double natalSun)
{
    if (!std::isfinite(natalMoon) || !std::isfinite(natalSun))
        throw Error(QStringLiteral("Synodic lunations: a natal longitude is not a finite number"));
    const double natalPhase = NumExtension::normalize(natalMoon - natalSun);
    const int y = year < 0 ? year + 1 : year;
    const double a = julianDay(y, 1, 1, 0.0, CalendarType::Gregorian);
    const double b = julianDay(y + 1, 1, 1, 0.0, CalendarType::Gregorian);

    QList<double> moments;
    // The difference at the end of a day is the one at the start of the next: each is computed once.
    double t1 = phaseDifference(a, natalPhase);
    for (int k = 0; k <= kMaxDays; ++k) {
        const double d = a + k;
        if (d > b)
            break;
        const double t0 = t1;
        t1 = phaseDifference(d + 1, natalPhase);
        if (t0 * t1 > 0)
            continue;

        double lo = d;
        double hi = std::min(d + 1, b);
        for (int i = 0; i < kHalvings; ++i) {
            const double m = (lo + hi) / 2;
            if (phaseDifference(m, natalPhase) > 0)
                hi = m;
            else
                lo = m;
        }
        double w = (lo + hi) / 2;
        bool dropped = false;
        for (int i = 0; i < kNewtonSteps; ++i) {
            double v = 0;
            const double g = phaseDifference(w, natalPhase, &v);
            if (v == 0 || std::abs(v) < 1e-6)
                break;
            w -= g / v;
            if (w < lo - kBracketSlack || w > b) {
                dropped = true;
                break;
            }
        }
        // The sign test also fires where the difference jumps from +180 to -180 (the opposite phase):
        // the polish from there leaves the bracket backwards (dropped) or reaches the next return, which
        // the scan meets again on its own day and drops as a repeat.
        if (dropped || w > b || (!moments.isEmpty() && std::abs(w - moments.last()) < 0.5))
            continue;
        moments.append(w);
    }
    return moments;
}

QList<SynodicLunationsResult> calcSynodicLunations(const QList<HouseCuspInfoPtr>& natalCusps,
                                                   const GeoPosition& natalPlace, int year, double natalMoon,
                                                   double natalSun)
{
    QList<SynodicLunationsResult> result;
    for (double w : synodicLunationMoments(year, natalMoon, natalSun)) {
        const double sun = eph::calc(w, eph::Sun).lon;
        const double moon = eph::calc(w, eph::Moon).lon;
        const CuspCollection cusps = Calc::houses(w, natalPlace.latitude, natalPlace.longitude);
        SynodicLunationsResult r;
        r.julianDay = w;
        r.polarity = int(std::floor(moon / 30)) % 2 == 0 ? QStringLiteral("+") : QStringLiteral("-");
        r.moonSign = NumExtension::toZodiac(moon);
        r.sunSign = NumExtension::toZodiac(sun);
        r.moonHouse = NumExtension::toHouse(moon, cusps.houses);
        r.moonNatalHouse = NumExtension::toHouse(moon, natalCusps);
        r.sunHouse = NumExtension::toHouse(sun, cusps.houses);
        r.sunNatalHouse = NumExtension::toHouse(sun, natalCusps);
        result.append(r);
    }
    return result;
}

} // namespace orvelle
