#pragma once
#include <QList>
#include <QString>
#include <optional>

namespace orvelle {

// One house system the ephemeris computes: the code a chart stores, the ephemeris letter, the label.
struct HouseSystem {
    int code;
    char letter;
    QString label; // empty for the two codes the chart editor does not offer (69 "E", 71 "G")
};

// The one table of house-system codes and letters; every reader and writer of letters uses it.
// A code is the character code of its letter, except axial rotation (58, "X") and APC (59, "Y").
// The Sun-based systems 1 to 3 are computed by the engine itself and have no letter.
class HouseSystems {
public:
    static constexpr int Placidus = 80;
    static constexpr int Porphyry = 79;
    static constexpr int SunEqual = 1;          // equal houses from the Sun
    static constexpr int SunWholeSign = 2;      // whole signs from the Sun's sign
    static constexpr int SunMidFirstHouse = 3;  // equal houses, the Sun in the middle of the first

    // The 25 ephemeris systems in the order in which codes are matched.
    static const QList<HouseSystem>& all();
    static std::optional<HouseSystem> byCode(int code);
    static std::optional<HouseSystem> byLetter(char letter);
    static std::optional<char> letterOf(int code);
    static std::optional<int> codeOf(char letter);
    static bool isSunBased(int code) { return code >= SunEqual && code <= SunMidFirstHouse; }
};

} // namespace orvelle
