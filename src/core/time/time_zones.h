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
    static bool isDaylightTime(const QTimeZone& zone, qint64 utcMSecs);

    // The instant of a wall-clock reading (its fields read as UTC milliseconds). A reading the
    // zone skips (a gap) takes the offset in effect just before the gap; a reading it repeats
    // (an overlap) is the first of the two instants.
    static qint64 utcFromWallClock(const QTimeZone& zone, qint64 wallMSecs);

    // The wall-clock reading of a UTC reading in the named zone (not UTC-flagged), in the
    // reading's calendar.
    static ChartDateTime toWallClock(const ChartDateTime& utc, const QString& zoneName);
};

} // namespace orvelle
