#pragma once
// The table of a monthly ephemeris: for every day of a month at 0h UT, the Greenwich sidereal time and
// the longitudes of the Sun to Pluto and of the true and the mean lunar node.
#include "core/enums.h"

#include <QList>
#include <atomic>
#include <functional>
#include <optional>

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

    // Proleptic Gregorian leap rule for every year, also those before 1. Years are historical (-1 is
    // 1 BC, a leap year); year 0 and a month outside 1..12 are an Error.
    static int daysInMonth(int year, int month);

    // One row of the table, computed at once.
    static EphemerisDay calculateDay(int year, int month, int day);

    // The rows of a month, in day order, computed at once on the calling thread. A month takes a
    // millisecond or two, well under a frame, so the page calls it directly instead of yielding to the
    // event loop between days. The progress call comes after every seventh day and after the last
    // one; a set cancel flag (a caller on a worker, calc/threads.h) stops the work after the day in
    // hand and gives nothing. A failure (an ephemeris error, a month outside 1..12) throws and drops
    // the rows.
    static std::optional<QList<EphemerisDay>> calculateMonth(int year, int month, const Progress& progress = {},
                                                             const std::atomic<bool>* cancel = nullptr);

    // Days computed between two progress calls.
    static constexpr int kDaysPerProgress = 7;
};

} // namespace orvelle
