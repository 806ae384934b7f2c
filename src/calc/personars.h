#pragma once
// Personars: the moments of the first year after birth at which the transiting Sun passes the natal
// ascendant, midheaven and planets.
#include "core/chart/astro_object.h"
#include "core/ordered_map.h"

#include <QList>
#include <QString>

namespace orvelle {

struct PersonarResult {
    double julianDay = 0; // UT
    int house = 0;        // of the passed point among the cusps of that moment at the birth place
    bool nearCusp = false; // the house without the cusp orb differs
};

// By glyph: "n" ascendant, "o" midheaven, then each planet's glyph, in that order. A point passed twice
// within the year keeps the later passage; the Sun's own passage at birth is not counted, so its entry
// is the solar return.
OrderedMap<QString, PersonarResult> calcPersonars(const QList<PlanetInfoPtr>& planets, double ascendant,
                                                  double midheaven, double natalJulianDay, double latitude,
                                                  double longitude);

} // namespace orvelle
