#pragma once
// The table of a monthly ephemeris: for every day of a month at 0h UT, the Greenwich sidereal time and
// the longitudes of the Sun to Pluto and of the true and the mean lunar node.
#include "core/enums.h"

#include <QFuture>
#include <QList>
#include <functional>

namespace orvelle {

struct EphemerisColumn {
    Planet planet; // the body named in the heading
    int body = 0;  // the ephemeris body of the longitudes
};

struct EphemerisDay {
    int day = 0;              // from 1
    double siderealTime = 0;  // hours, at 0h UT
    QList<double> longitudes; // one per column, in [0, 360)
};

class Ephemeris {
public:
    // Progress of a month: days done, days of the month.
    using Progress = std::function<void(int done, int total)>;

    // Sun .. Pluto (bodies 0 .. 9), then the ascending node twice: true (11) and mean (10), whatever
    // node the settings choose.
    static const QList<EphemerisColumn>& columns();

    // Proleptic Gregorian leap rule for every year, also those before 1. A month outside 1..12 is an
    // Error.
    static int daysInMonth(int year, int month);

    // One row of the table, computed at once.
    static EphemerisDay calculateDay(int year, int month, int day);

    // The rows of a month, in day order. The work runs on the calling thread's event loop: a stretch of
    // at most seven days, the progress call, then a zero-length timer before the next stretch, so the
    // loop repaints and handles input in between. The first stretch runs inside this call. A failure
    // (an ephemeris error, a month outside 1..12) finishes the future with that error and drops the
    // rows; cancelling the future stops the work at the next stretch.
    static QFuture<QList<EphemerisDay>> calculateMonth(int year, int month, Progress progress = {});

    // Days computed between two yields.
    static constexpr int kDaysPerStretch = 7;
};

} // namespace orvelle
