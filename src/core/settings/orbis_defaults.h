#pragma once
// The default orb table and the default fixed-star selection.
#include "core/json_fwd.h"
#include "core/ordered_map.h"
#include "core/enums.h"

#include <QStringList>

namespace orvelle {

// The orb table of the settings ("orbises"): per point code ("n", "o", "A".."L") the orb of
// each of the nine aspects, the orbs of angular and intermediate cusps, the fixed-star orb.
// Orbs are whole degrees as the orb page writes them; a stored non-whole number is kept.
struct Orbises {
    OrderedMap<QString, OrderedMap<Aspect, double>> planets;
    OrderedMap<Cusp, int> cusps;
    double fixedStars = 1;

    // The orb of a point for an aspect: 0 when the row has no entry for the aspect; the default
    // table's orb when the point has no row. Throws Error for a point of no table.
    double planetOrb(const QString& glyph, Aspect aspect) const;
    // The orb of a cusp kind; 0 when it has no entry.
    double cuspOrb(Cusp cusp) const;

    Json toMap() const;
    bool operator==(const Orbises& other) const = default;
};

// Built once on first use and never changed: fourteen points by nine aspects, cusps 5 and 3,
// fixed stars 1.
const Orbises& OrbisDefaults();

// The 96 catalogue keys of the default fixed-star selection, in catalogue order.
const QStringList& FixedStarsDefaults();

} // namespace orvelle
