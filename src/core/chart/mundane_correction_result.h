#pragma once
// The mundane correction of a chart: per house (1..12) and axis (ASC, MC, DSC, IC) the facts of
// the mundane house (the natural zodiac) beside those of the horizon house (the chart).
#include "core/enums.h"
#include "core/ordered_map.h"
#include "core/utils.h"

#include <QList>
#include <memory>
#include <optional>
#include <variant>

namespace orvelle {

struct MundaneCorrectionHouseInfo {
    Zodiac zodiac = Zodiac::ARIES;
    QList<Planet> planets; // in the chart's planet order; empty for axes
    Planet lord = Planet::SUN;
    std::optional<Planet> analogicalLord;
    Zodiac lordZodiac = Zodiac::ARIES;
    Zodiac lordDecade = Zodiac::ARIES;
    std::optional<Zodiac> analogicalLordZodiac;
    std::optional<Zodiac> analogicalLordDecade;
    int lordHouse = 0;
    std::optional<int> analogicalLordHouse;
    QList<Planet> lordConjunctions;
    QList<Planet> analogicalLordConjunctions;
    OrderedSet<Planet> lordAspectPairs;
    OrderedSet<Planet> analogicalLordAspectPairs;
    OrderedSet<Analogy> analogies;
};

struct MundaneCorrectionHouseSummary {
    MundaneCorrectionHouseInfo mundane;
    MundaneCorrectionHouseInfo horizon;
    bool isMatching = false;
};
using MundaneCorrectionHouseSummaryPtr = std::shared_ptr<const MundaneCorrectionHouseSummary>;

// A house number 1..12 or an axis.
using MundaneHouseKey = std::variant<int, Axes>;

struct MundaneCorrectionResult {
    // Houses 1..12, then ASC, MC, DSC, IC; empty when the correction was not computed.
    OrderedMap<MundaneHouseKey, MundaneCorrectionHouseSummaryPtr> houses;
    bool allHousesMatch = false;
    bool anyAxisMatches = false;

    // A new map holding the same summaries.
    MundaneCorrectionResult copyWith() const { return *this; }
};

} // namespace orvelle
