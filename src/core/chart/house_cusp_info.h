#pragma once
#include "core/chart/astro_object.h"

#include <QList>
#include <memory>
#include <optional>

namespace orvelle {

struct HouseCuspInfo {
    HouseCuspInfo(int house, double longitude) : house(house), longitude(longitude) {}

    const int house; // 1..12
    const double longitude;
    // Bodies Sun to Pluto in the house (nodes not counted); counted up by the chart computation.
    double planetCount = 0;
};
using HouseCuspInfoPtr = std::shared_ptr<HouseCuspInfo>;

// What the house computation gives. Collections built from an existing chart for drawing or
// transits carry only the houses and the two axes.
struct CuspCollection {
    QList<HouseCuspInfoPtr> houses; // 12, house 1 first
    AstroObjectPtr ASC;             // glyph "n"
    AstroObjectPtr MC;              // glyph "o"
    std::optional<double> armc;     // hours
    std::optional<double> vertex;
    std::optional<double> equatorialAsc;
    std::optional<double> coAsc;
    std::optional<double> polarAsc;
};

namespace NumExtension {
// The house (1..12) of a longitude among twelve cusps, house 1 first: a longitude within the
// settings' cusp orb before a cusp counts in the house that cusp opens (the angular orb for
// cusps 1, 4, 7 and 10, the intermediate orb for the others; a fixed 1 degree with
// withoutOrbis). 0 when no house holds it. Fewer than twelve cusps is an Error.
int toHouse(double longitude, const QList<HouseCuspInfoPtr>& cusps, bool withoutOrbis = false);
} // namespace NumExtension

} // namespace orvelle
