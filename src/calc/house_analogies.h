#pragma once
// The planets that stand for a house: its ruler, its analogical ruler, the planets in it and the
// planets joined to these by conjunctions, in the order they were found.
#include "core/chart/aspect_info.h"
#include "core/enums.h"
#include "core/chart/house_cusp_info.h"
#include "core/ordered_map.h"

#include <QList>
#include <QString>

namespace orvelle {

struct PlanetAnalogy {
    Planet planet;
    // Reached through a conjunction with a member that was itself reached through one.
    bool isSecondary = false;
    // Reached through a conjunction at all (false for the rulers and the planets in the house).
    bool viaConjunction = false;

    // One member per planet: the flags take no part.
    bool operator==(const PlanetAnalogy& other) const { return planet == other.planet; }
    // First-hand members before secondary ones, each group by planet letter.
    int compareTo(const PlanetAnalogy& other) const;
    bool operator<(const PlanetAnalogy& other) const { return compareTo(other) < 0; }
    QString toString() const { return planet.value(); }
};

inline size_t qHash(const PlanetAnalogy& analogy, size_t seed = 0) noexcept
{
    return qHash(analogy.planet, seed);
}

// Insertion-ordered; adding a planet already present keeps the first member and its flags.
using HouseAnalogies = OrderedSet<PlanetAnalogy>;

// The members sorted by PlanetAnalogy::compareTo.
QList<PlanetAnalogy> sortedAnalogies(const HouseAnalogies& analogies);

} // namespace orvelle
