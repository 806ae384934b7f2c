#pragma once
// Synodic lunations: the returns of the natal lunar phase (the angle from the Sun to the Moon) within a
// calendar year.
#include "core/enums.h"
#include "core/places/geo_position.h"
#include "core/chart/house_cusp_info.h"

#include <QList>
#include <QString>

namespace orvelle {

struct SynodicLunationsResult {
    double julianDay = 0; // UT
    QString polarity;     // "+" with the Moon in Aries, Gemini, ..; "-" in Taurus, Cancer, ..
    Zodiac moonSign;
    int moonHouse = 0;      // among the cusps of the moment at the natal place (cusp orb)
    int moonNatalHouse = 0; // among the natal cusps
    Zodiac sunSign;
    int sunHouse = 0;
    int sunNatalHouse = 0;
};

// The moments of the year (from 1 January 0h UT to 1 January of the next year, Gregorian; a year below
// 0 counts as historical, -1 being 1 BC) at which Moon - Sun equals natalMoon - natalSun, ascending.
QList<double> synodicLunationMoments(int year, double natalMoon, double natalSun);

// The same moments with the lights' signs and houses. The cusps of a moment are cast at the natal place
// in Placidus.
QList<SynodicLunationsResult> calcSynodicLunations(const QList<HouseCuspInfoPtr>& natalCusps,
                                                   const GeoPosition& natalPlace, int year, double natalMoon,
                                                   double natalSun);

} // namespace orvelle
