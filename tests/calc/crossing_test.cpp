/*
 * Feeds each Julian day the Sun and Moon crossing searches return back into eph::calc and compares
 * the longitude there with the target, then checks that NaN or infinite arguments throw.
 */
#include "calc/ephemeris.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvelle;

namespace {

double separation(double a, double b)
{
    // Folds the gap to the shorter way round the circle: 359.999 and 0.001 differ by 359.998,
    // which becomes 0.002.
    const double d = std::fmod(std::abs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

} // namespace

// The library's crossing searches land where calc puts the body on the target, the next time after the
// start, to well within a second of time.
TEST(EphemerisCrossing, SunAndMoonReachTheTargetAfterTheStart)
{
    struct Case {
        int body;
        double target, start;
    } const cases[] = {
        {eph::Sun, 0.0, 2460310.5},   {eph::Sun, 359.999, 2451545.0}, {eph::Sun, 123.4, 2378496.5},
        {eph::Moon, 0.0, 2460310.5},  {eph::Moon, 250.25, 2444298.9}, {eph::Moon, 17.0, 2488068.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "body " << c.body << " target " << c.target);
        const bool sun = c.body == eph::Sun;
        const double jd = sun ? eph::sunCrossing(c.target, c.start) : eph::moonCrossing(c.target, c.start);
        EXPECT_GT(jd, c.start);
        // One circuit takes the Sun about 365.25 days and the Moon about 27.3, so a search that
        // skipped the next crossing would exceed these limits.
        EXPECT_LT(jd - c.start, sun ? 366 : 28);
        const double speed = std::abs(eph::calc(jd, c.body).lonSpeed);
        // Degrees over degrees per day give days, then seconds; at the Sun's rate of about 1
        // degree a day, 0.2 s allows some 0.0000023 degrees.
        EXPECT_LT(separation(eph::calc(jd, c.body).lon, c.target) / speed * 86400, 0.2);
    }
}

TEST(EphemerisCrossing, NonFiniteInputIsAnError)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is tried as target and then as start; the Moon search gets an infinite start.
    EXPECT_THROW(eph::sunCrossing(nan, 2451545.0), Error);
    EXPECT_THROW(eph::sunCrossing(10, nan), Error);
    EXPECT_THROW(eph::moonCrossing(10, std::numeric_limits<double>::infinity()), Error);
}
