#pragma once
// The result of converting a chart's reading to UTC.
#include "core/time/chart_date_time.h"

#include <QString>

namespace orvelle {

struct TimeZoneInfo {
    // The zone name used: empty for local mean and apparent time, "UTC+05:30" for a manual
    // offset.
    QString timezone;
    bool isDST = false;
    // The UTC instant.
    ChartDateTime time;

    TimeZoneInfo copyWith() const { return *this; }

    // A wall-clock reading at a coordinate: the zone comes from the coordinate. isDST compares
    // the UTC hour with that of the same clock time on 1 January of the year, so in the
    // southern hemisphere the months of winter count as summer time.
    static TimeZoneInfo geoPosition(int year, double latitude, double longitude, int month = 1,
                                    int day = 1, int hour = 0, int minute = 0, int second = 0,
                                    int millisecond = 0);
    // The same for a reading and a known zone name (the reading's calendar is kept).
    static TimeZoneInfo fromZoneReference(const ChartDateTime& reading, const QString& zoneName);

    bool operator==(const TimeZoneInfo& other) const = default;
};

} // namespace orvelle
