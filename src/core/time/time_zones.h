#pragma once
// The time-zone database (the system tzdata through QTimeZone): zones by name, wall-clock
// readings to instants and back.
#include "core/time/chart_date_time.h"

#include <QString>
#include <QTimeZone>

namespace orvelle {

class TimeZones {
public:
    // The zone of a database name; an Error for a name the database does not hold.
    static QTimeZone zone(const QString& name);

    // Offset from UTC in seconds in effect at an instant (milliseconds since the epoch).
    static int offsetSeconds(const QTimeZone& zone, qint64 utcMSecs);
    // Whether the clock at the instant stands ahead of the zone's winter time: the database's
    // flag, save that a negative saving is none, and a standard clock between two winters of
    // negative saving (a summer of Ireland's, of Namibia's) saves.
    static bool isDaylightTime(const QTimeZone& zone, qint64 utcMSecs);

    // How a wall-clock reading falls in its zone: once, never (the clocks went forward over it)
    // or twice (they went back over it).
    enum class Fit { Once, Skipped, Repeated };
    struct WallClock {
        qint64 utcMSecs = 0;
        Fit fit = Fit::Once;
        // The offset from UTC (seconds) and the daylight saving in force at the instant: in a
        // gap the clock after it, since the clock before it reads a reading past the gap.
        int offsetSeconds = 0;
        bool isDST = false;
    };
    // The instant of a wall-clock reading (its fields read as UTC milliseconds). A reading the
    // zone skips takes the offset in effect just before the gap; a reading it repeats is the
    // first of its two instants, or the later one with `later`.
    static WallClock resolveWallClock(const QTimeZone& zone, qint64 wallMSecs, bool later = false);
    static qint64 utcFromWallClock(const QTimeZone& zone, qint64 wallMSecs, bool later = false)
    {
        return resolveWallClock(zone, wallMSecs, later).utcMSecs;
    }

    // The wall-clock reading of a UTC reading in the named zone (not UTC-flagged), in the
    // reading's calendar; in a repeated hour it carries the fold of the later instant.
    static ChartDateTime toWallClock(const ChartDateTime& utc, const QString& zoneName);
};

} // namespace orvelle
