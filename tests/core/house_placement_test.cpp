/*
 * Checks which house a longitude falls into, given twelve cusps and the cusp orbs in the program's
 * settings. An orb makes a house begin that many degrees before its cusp. The settings are global,
 * so the test installs fresh ones first and changes one orb later.
 */
#include "core/app.h"
#include "core/chart/house_cusp_info.h"
#include "core/settings/settings.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {
QList<HouseCuspInfoPtr> cuspsEvery30From(double first)
{
    QList<HouseCuspInfoPtr> cusps;
    // fmod() keeps the cusps below 360 when the first one lies at 30 or beyond.
    for (int i = 0; i < 12; ++i)
        cusps << std::make_shared<HouseCuspInfo>(i + 1, std::fmod(first + 30 * i, 360));
    return cusps;
}
} // namespace

TEST(HousePlacement, CuspOrbsMoveABodyIntoTheNextHouse)
{
    App::setSettings(Settings()); // angular 5, intermediate 3
    const auto cusps = cuspsEvery30From(10);
    struct Case {
        double longitude;
        bool withoutOrbis;
        int house;
    };
    // The cusps lie at 10, 40, 70 and so on. With an orb of 3 house 2 begins at 37, so 38 is in it
    // and 36 is not. Cusps 1 and 4 are angular with an orb of 5: 6 is in house 1, 3 still in house
    // 12, and 95 just reaches house 4. NaN gives 0, which is no house.
    const Case cases[] = {
        {38, false, 2},  {36, false, 1},  {3, false, 12},  {6, false, 1},    {38, true, 1},
        {39.5, true, 2}, {40, false, 2},  {10, true, 1},   {355, false, 12}, {95, false, 4},
        {94, false, 3},  {359.9, false, 12}, {0, false, 12}, {std::nan(""), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.longitude << (c.withoutOrbis ? " without orbs" : ""));
        EXPECT_EQ(NumExtension::toHouse(c.longitude, cusps, c.withoutOrbis), c.house);
    }

    // Without this orb house 2 no longer reaches back to 38, which returns to house 1.
    App::settings().orbises.cusps.insert(Cusp::INTERMEDIATE, 0);
    EXPECT_EQ(NumExtension::toHouse(38, cusps), 1);
    EXPECT_THROW(NumExtension::toHouse(38, cusps.mid(0, 11)), Error);
}
