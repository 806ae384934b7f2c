#include "calc/house_fallback.h"

#include "calc/ephemeris.h"
#include "calc/house_systems.h"
#include "core/errors.h"

namespace orvelle {

std::optional<HouseSystemFallback> houseSystemFallback(int houseSystem, double julianDay, double latitude,
                                                       double longitude)
{
    // The rule of the chart computation (Calc::houses): the Sun-based systems are the engine's own.
    if (HouseSystems::isSunBased(houseSystem))
        return std::nullopt;
    const std::optional<char> letter = HouseSystems::letterOf(houseSystem);
    if (!letter)
        return HouseSystemFallback{houseSystem, true};
    try {
        eph::houses(julianDay, latitude, longitude, *letter);
        return std::nullopt;
    } catch (const Error&) {
        return HouseSystemFallback{houseSystem, false};
    }
}

} // namespace orvelle
