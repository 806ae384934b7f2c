#include "calc/return_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>

using namespace orvelle;
using namespace orvelle::returnsearch;

namespace {

double fold360(double x)
{
    const double r = std::fmod(x, 360.0);
    return r < 0 ? r + 360 : r;
}

// The signed distance of a longitude from a target, in (-180, 180].
double distance(double lon, double target)
{
    double d = fold360(lon - target);
    return d > 180 ? d - 360 : d;
}

using Motion = std::function<double(double)>;

double crossing(const Motion& lon, double target, double start, int direction, Stepping s)
{
    return findCrossing([&](double t) { return distance(lon(t), target); }, start, direction, s);
}

} // namespace

// The leaps over far stretches must land on the same moment as a walk of single steps, for bodies that
// move steadily, loop back, or cross the target just after the start.
TEST(ReturnSearch, LeapingWalkFindsWhatThePlainWalkFinds)
{
    struct Case {
        const char* name;
        Motion lon;
        double target, start, step, speed;
        int direction;
    };
    const Case cases[] = {
        {"steady", [](double t) { return 10 + 0.9856 * t; }, 300, 0, 1.014561669, 1.1, 1},
        {"steady backwards", [](double t) { return 10 + 0.9856 * t; }, 300, 0, 1.014561669, 1.1, -1},
        {"slow outer body", [](double t) { return 50 + 0.004 * t + 0.6 * std::sin(t / 58.0); }, 20, 0, 25.170403633,
         0.05, 1},
        {"looping", [](double t) { return 100 + 1.0 * t + 25 * std::sin(t / 18.0); }, 160, 0, 0.5, 2.5, 1},
        {"retrograde node", [](double t) { return 200 - 0.053 * t + 1.5 * std::sin(t / 2.35); }, 150, 0, 1.0, 0.7,
         1},
        {"target just ahead", [](double t) { return 99.99 + 13 * t; }, 100, 0, 0.5, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double leaping = crossing(c.lon, c.target, c.start, c.direction, {c.step, c.speed, 1e5});
        const double plain = crossing(c.lon, c.target, c.start, c.direction, {c.step, 1e9, 1e5});
        EXPECT_EQ(leaping, plain);
        EXPECT_NEAR(distance(c.lon(leaping), c.target), 0.0, 1e-3);
    }
}

TEST(ReturnSearch, FindsTheMomentToASecondInEitherDirection)
{
    const Motion sun = [](double t) { return 10 + 0.9856 * t; };
    const double exact = 290 / 0.9856;
    EXPECT_NEAR(crossing(sun, 300, 0, 1, {1.014561669, 1.1, 400}), exact, kSecond);
    EXPECT_NEAR(crossing(sun, 300, 0, -1, {1.014561669, 1.1, 400}), exact - 360 / 0.9856, kSecond);
}

TEST(ReturnSearch, StartAtTheTargetIsItsOwnReturn)
{
    const Motion sun = [](double t) { return 120 + 0.9856 * t; };
    EXPECT_NEAR(crossing(sun, 120, 0, 1, {1.014561669, 1.1, 400}), 0.0, kSecond);
    EXPECT_NEAR(crossing(sun, 120, 0, -1, {1.014561669, 1.1, 400}), 0.0, kSecond);
}

// Passing the point opposite the target flips the distance from +180 to -180; that is no return.
TEST(ReturnSearch, OppositePointIsNotAReturn)
{
    const Motion moon = [](double t) { return 0 + 13.2 * t; };
    const double found = crossing(moon, 0.0, 0.1, 1, {0.5, 16, 40});
    EXPECT_NEAR(found, 360 / 13.2, kSecond);
}

TEST(ReturnSearch, RetrogradeLoopGivesThreeReturnsInARow)
{
    // Forward 1 degree a day with a loop: the target 160 is met going forwards, backwards, forwards.
    const Motion lon = [](double t) { return 100 + 1.0 * t + 25 * std::sin(t / 18.0); };
    const Stepping s{0.5, 2.5, 1000};
    double t = 0;
    double found[3];
    for (double& f : found) {
        f = crossing(lon, 160, t, 1, s);
        t = f + 1;
    }
    EXPECT_LT(found[0], found[1]);
    EXPECT_LT(found[1], found[2]);
    EXPECT_LT(found[2] - found[0], 120);
    const double h = 1e-4;
    EXPECT_GT(lon(found[0] + h), lon(found[0]));
    EXPECT_LT(lon(found[1] + h), lon(found[1])); // the middle one on the way back
    EXPECT_GT(lon(found[2] + h), lon(found[2]));
}

TEST(ReturnSearch, BadInputFailsFast)
{
    const Motion sun = [](double t) { return 0.9856 * t; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(crossing(sun, 10, nan, 1, {1, 1.1, 400}), Error);
    EXPECT_THROW(crossing(sun, 10, std::numeric_limits<double>::infinity(), 1, {1, 1.1, 400}), Error);
    EXPECT_THROW(crossing(sun, nan, 0, 1, {1, 1.1, 400}), Error);
    EXPECT_THROW(crossing(sun, 10, 0, 0, {1, 1.1, 400}), Error);
    // A body that never arrives ends at the span instead of running on.
    EXPECT_THROW(crossing([](double) { return 5.0; }, 10, 0, 1, {1, 1.1, 400}), Error);
    EXPECT_THROW(refineBracket([](double t) { return t; }, true, nan, 0, 1), Error);
}

TEST(ReturnSearch, RefineBracketAcrossZeroAries)
{
    const auto rising = [](double t) { return fold360(350 + t); };
    EXPECT_NEAR(refineBracket(rising, true, 5, 10, 20), 15, 1e-9);
    EXPECT_NEAR(refineBracket(rising, true, 355, 0, 10), 5, 1e-9);
    const auto falling = [](double t) { return fold360(10 - t); };
    EXPECT_NEAR(refineBracket(falling, false, 355, 0, 20), 15, 1e-9);
}
