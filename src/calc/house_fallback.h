#pragma once
// Whether a chart's house system is what its houses were computed in. Where the engine cannot
// compute the system (an unknown code, or one that fails inside the polar circles), the chart
// computation puts Porphyry's houses in its place; a view says so from here.
#include <optional>

namespace orvelle {

struct HouseSystemFallback {
    int asked = 0;        // the code of the chart's system
    bool unknown = false; // no such system; else it cannot be computed at that latitude
};

// None when the system is computed at that moment and place; else what stood behind Porphyry.
std::optional<HouseSystemFallback> houseSystemFallback(int houseSystem, double julianDay, double latitude,
                                                       double longitude);

} // namespace orvelle
