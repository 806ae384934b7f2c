#pragma once
// Small hand-made charts for the engine's evaluations: cusps, bodies and aspects built directly,
// without the ephemeris.
#include "calc/chart_analyses.h"
#include "core/chart/aspect_info.h"
#include "core/chart/house_cusp_info.h"

#include <QList>
#include <initializer_list>
#include <memory>
#include <utility>

namespace orvelle::test {

// Twelve cusps 30 degrees apart from the ascendant, with optional planet counts by house.
inline QList<HouseCuspInfoPtr> equalCusps(double ascendant,
                                          std::initializer_list<std::pair<int, double>> counts = {})
{
    QList<HouseCuspInfoPtr> cusps;
    for (int house = 1; house <= 12; ++house) {
        double longitude = ascendant + 30.0 * (house - 1);
        while (longitude >= 360)
            longitude -= 360;
        cusps.append(std::make_shared<HouseCuspInfo>(house, longitude));
    }
    for (const auto& [house, count] : counts)
        cusps[house - 1]->planetCount = count;
    return cusps;
}

inline PlanetInfoPtr body(Planet planet, double longitude, int house = 1, double speed = 0.5)
{
    return std::make_shared<PlanetInfo>(planet, house, longitude, speed);
}

inline AspectInfoPtr aspect(Aspect type, const AstroObjectPtr& a, const AstroObjectPtr& b)
{
    return AspectInfo::create(type, a, b);
}

// A bucket map holding only the given scores (score, score2), every other bucket empty.
inline ScoringMap scoresOf(std::initializer_list<std::pair<const char*, std::pair<int, int>>> values)
{
    ScoringMap map;
    for (const QString& key : scoringKeys())
        map.insert(key, ScoringItem{});
    for (const auto& [key, value] : values) {
        map.at(QLatin1String(key)).score = value.first;
        map.at(QLatin1String(key)).score2 = value.second;
    }
    return map;
}

} // namespace orvelle::test
