#pragma once
// The code letters a detailed-search condition stores, one letter a choice: the bodies from the
// Sun to the descending node, the signs, the decans and the aspects (the chart font's letters for
// them). The builder and the notes' glyph buttons offer the bodies up to the ascending node; the
// preview reads all of them.
#include <string_view>

namespace orvelle {

struct SearchCodes {
    static constexpr std::string_view planets = "ABCDEFGHIJKL";
    static constexpr std::string_view offeredPlanets = planets.substr(0, 11);
    static constexpr std::string_view signs = "abcdefghijkl";
    static constexpr std::string_view decans = "!\"#$%&'()*+,";
    static constexpr std::string_view aspects = "MNOPRSTVW";
};

} // namespace orvelle
