#pragma once
// The stepping searches behind the returns, written over a plain "where is the body at t" function so the
// stepping itself can be checked without the ephemeris.
#include "core/errors.h"

#include <cmath>
#include <cstdint>

namespace orvelle::returnsearch {

constexpr double kSecond = 1.0 / 86400.0;
// A crossing counts only when both ends of its step lie this close to the target. It keeps the jump of
// the difference from +180 to -180 (the body passing the opposite point) from being taken as a return.
constexpr double kCrossingBound = 10.0;

// How a body is stepped. `step` is the specified step in days; `maxSpeed` bounds the body's geocentric
// speed (degrees per day, with room to spare) and lets the search leap over stretches in which the body
// cannot reach the target; `maxSpan` is the longest wait for a return, in days, after which the search
// gives up with an error instead of running on.
struct Stepping {
    double step = 1.0;
    double maxSpeed = 1.0;
    double maxSpan = 400.0;
};

inline int signOf(double x)
{
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

inline void requireFinite(double value, const char* what)
{
    if (!std::isfinite(value))
        throw Error(QStringLiteral("Return search: %1 is not a finite number").arg(QLatin1String(what)));
}

// Halves the bracket [c, g] of a crossing down to a second and returns its midpoint. The sign at c stays
// the one found there when the walk stopped (`fSign`).
template <class SignAt>
double halveToSecond(SignAt&& signAt, double c, double g, int fSign)
{
    for (int i = 0; std::abs(g - c) > kSecond; ++i) {
        if (i > 200) // a bracket of a few hundred days needs about 30 halvings
            throw Error(QStringLiteral("Return search: refinement does not converge"));
        const double t = (c + g) / 2;
        if (signAt(t) != fSign)
            g = t;
        else
            c = t;
    }
    return (c + g) / 2;
}

// First moment from `start` in the direction of `direction` (+1 or -1) at which `diffAt` (the body's
// signed distance from the target in (-180, 180]) changes sign near zero, to one second.
//
// The visited moments are start + k * step for an integer k, exactly the moments of a plain one-step-at-a-
// time walk; the walk only skips moments at which the body, at its greatest speed, could not yet have
// reached the target, so no crossing that the plain walk would take is passed over.
template <class DiffAt>
double findCrossing(DiffAt&& diffAt, double start, int direction, const Stepping& s)
{
    requireFinite(start, "the start Julian day");
    if (direction != 1 && direction != -1)
        throw Error(QStringLiteral("Return search: the direction must be +1 or -1, not %1").arg(direction));
    const double step = s.step * direction;
    const double reach = s.maxSpeed * s.step; // the most the body can move in one step
    const auto maxSteps = std::int64_t(std::ceil(s.maxSpan / s.step));

    auto diff = [&](double t) {
        const double d = diffAt(t);
        if (!std::isfinite(d))
            throw Error(QStringLiteral("Return search: no finite position at Julian day %1").arg(t, 0, 'f', 5));
        return d;
    };

    double f = diff(start);
    double c = start;
    double g = start;
    std::int64_t k = 0;
    for (;;) {
        // Leave one ordinary step before the earliest moment at which the target could be reached.
        std::int64_t n = 1;
        const double room = std::floor(std::abs(f) / reach) - 1;
        if (room > 1)
            n = room > double(maxSteps) ? maxSteps : std::int64_t(room);
        if (k + n > maxSteps)
            throw Error(QStringLiteral("Return search: no return within %1 days of Julian day %2")
                            .arg(s.maxSpan, 0, 'f', 0)
                            .arg(start, 0, 'f', 5));
        k += n;
        g = start + double(k) * step;
        const double d = diff(g);
        if (signOf(f) != signOf(d) && std::abs(f) < kCrossingBound && std::abs(d) < kCrossingBound)
            break;
        f = d;
        c = g;
    }

    return halveToSecond([&](double t) { return signOf(diff(t)); }, c, g, signOf(f));
}

// The moment findCrossing returns, for a body whose distance from the target only grows (the Sun, the
// Moon) and whose crossing after `start` in the direction is known to lie at `root` (found by a faster
// method, to far better than `kNear`). The walk's steps and halvings are replayed from the root: a
// moment clearly before it has the sign -1, one clearly after it +1, and only a moment within kNear of
// it asks `diffAt`. The step's ends lie within a step of the root, where the 10-degree bound of the walk
// always holds for these bodies. The crossing's exact moment and this one differ by up to half a second,
// enough for the house of a point to change.
template <class DiffAt>
double replayCrossing(DiffAt&& diffAt, double start, int direction, double stepDays, double root)
{
    constexpr double kNear = 1e-7; // days, about 9 ms
    requireFinite(root, "the crossing");
    const double step = stepDays * direction;
    auto signAt = [&](double t) {
        if (t > root + kNear)
            return 1;
        if (t < root - kNear)
            return -1;
        return signOf(diffAt(t));
    };
    const double before = std::floor((root - start) / step) - 1;
    if (!(before < 1e9))
        throw Error(QStringLiteral("Return search: the crossing lies too far from the start"));
    std::int64_t k = before > 0 ? std::int64_t(before) : 0;
    double c = start + double(k) * step;
    int fSign = signAt(c);
    for (int i = 0; i < 4; ++i) {
        const double g = start + double(k + 1) * step;
        const int dSign = signAt(g);
        if (dSign != fSign)
            return halveToSecond(signAt, c, g, fSign);
        c = g;
        fSign = dSign;
        ++k;
    }
    throw Error(QStringLiteral("Return search: the crossing was not where it was found"));
}

// Whether `target` lies on the arc swept from `from` to `to` by a longitude that increases (`direct`) or
// decreases, passing 360 where needed. All three in [0, 360).
inline bool sweeps(bool direct, double from, double to, double target)
{
    if (direct)
        return from > to ? (target >= from || target <= to) : (from <= target && target <= to);
    return from < to ? (target >= to || target <= from) : (to <= target && target <= from);
}

// The moment inside [low, high] at which a longitude (`lonAt`, folded to [0, 360)) passes `target`:
// 53 halvings, enough to bring a bracket of an hour down to the resolution of a double.
template <class LonAt>
double refineBracket(LonAt&& lonAt, bool direct, double target, double low, double high)
{
    requireFinite(target, "the longitude");
    requireFinite(low, "the Julian day");
    requireFinite(high, "the Julian day");
    double l = lonAt(low);
    for (int i = 0; i < 53; ++i) {
        const double t = (low + high) / 2;
        const double m = lonAt(t);
        if (sweeps(direct, l, m, target)) {
            high = t;
        } else {
            low = t;
            l = m;
        }
    }
    return (low + high) / 2;
}

} // namespace orvelle::returnsearch
