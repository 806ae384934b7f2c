#pragma once
// The house of the natal Sun in the solar return of one life event, for the many birth moments of a
// birth-time search.
#include "calc/ephemeris.h"
#include "calc/primary_correction.h"

#include <unordered_map>

namespace orvelle::correction {

// The house of the natal Sun in the solar return of one event, for many birth moments. The Sun's
// positions around the event's birthdays do not depend on the birth moment: they are computed once, on
// a grid, and the return moment is found on the curve through them. Only when the house could differ
// within a second of that moment is the return computed in full.
class SolarReturnHouse {
public:
    SolarReturnHouse(const PrimaryCorrectionEvent& event, double eventDay);

    RevolutionResult revolution(double natalJulianDay, const ChartDateTime& natalDate, double natalSun);

private:
    static constexpr double kGrid = 0.25;           // days between the stored positions
    static constexpr double kMargin = 1.0 / 86400; // the full computation lands well within a second

    // The Sun's longitude (continuous across 360) and speed at t, by cubic Hermite interpolation.
    double sunAt(double t, double& speed);
    const eph::Position& gridPoint(qint64 k);

    const double m_eventDay;
    const double m_latitude;
    const double m_longitude;
    const ChartDateTime m_eventDate;
    std::unordered_map<qint64, eph::Position> m_grid;
};

} // namespace orvelle::correction
