#pragma once
// The primary directions of a birth-time search's events at its many moments, with the planets'
// longitudes computed only where they decide something.
#include "calc/calc.h"
#include "calc/directions.h"
#include "calc/ephemeris.h"

#include <QList>
#include <vector>

namespace orvelle::correction {

// Directions::primaryAt for each event at a run of birth moments, to the bit. A direction reads a
// planet's longitude only through comparisons with the directed angles (the orb within the sign, then
// the aspect windows), and a planet moves little between neighbouring moments. So a planet keeps the
// last longitude computed for it: widened by the farthest it can move since, a range that settles every
// comparison of the moment needs no new longitude; a range that does not is computed afresh.
class DirectionSweep {
public:
    // The events' moments (UT) and the true obliquity at each.
    DirectionSweep(const GeoPosition& place, const QList<double>& eventDays, const QList<double>& obliquities);

    // Starts the birth moment t (UT): the natal ARMC from its sidereal time.
    void moveTo(double t);
    // Directions::primaryAt at the current moment for the event.
    PrimaryDirectionResult directions(qsizetype event);

    // The fastest a body's geocentric longitude moves, with a wide margin, in degrees per day.
    static double speedBound(int body);

private:
    struct Body {
        Planet planet;
        int body;              // the library's number
        bool opposite = false; // the descending node: the point opposite the body
        double speedBound = 0; // degrees per day; infinite for a body computed at every moment
        std::array<Calc::AspectWindow, 9> windows{};
        // The last longitude computed and its moment.
        bool known = false;
        double knownAt = 0;
        double longitude = 0;
        PlanetInfoPtr record; // at the current moment, once computed
        // The range at the current moment, when it is known to stay within one sign.
        bool ranged = false;
        double inSignLow = 0, inSignHigh = 0;
        double width = 0;
    };

    enum class Outcome { none, aspect, unsettled };
    Outcome settle(const Body& b, double angle, double angleInSign, Aspect& aspect) const;
    void compute(Body& b);

    const GeoPosition m_place;
    const QList<double> m_eventDays;
    const QList<double> m_obliquities;
    double m_orb = 0;
    std::vector<Body> m_bodies;
    double m_t = 0;
    eph::Moment m_at{};
    PrimaryDirectionsContext m_context;
};

} // namespace orvelle::correction
