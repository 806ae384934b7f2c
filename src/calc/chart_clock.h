#pragma once
// A chart's clock reading and the instant it stands for, under the chart's time rule. The core
// conversions know every rule but the sundial's: local apparent time needs the equation of time,
// which only the ephemeris gives. So every conversion of a chart's reading, and every "now" of the
// program, goes through here.
#include "core/enums.h"
#include "core/places/geo_location.h"
#include "core/places/geo_position.h"
#include "core/time/chart_date_time.h"
#include "core/time/time_zone_info.h"

#include <QString>
#include <optional>

namespace orvelle::ChartClock {

// DateTimeExtension::toGMT, with local apparent time turned into local mean time by the equation
// of time of the moment before the longitude's hours are taken off. The calendar (else the
// reading's own) dates the moment whose equation of time is taken.
TimeZoneInfo toUniversal(const ChartDateTime& reading, TimeZoneType type, const std::optional<GeoPosition>& position,
                         const std::optional<QString>& zoneName, int manualOffsetSeconds = 0,
                         std::optional<CalendarType> calendar = {});

// The inverse (DateTimeExtension::fromGMT): the reading that toUniversal turns into `utc`. Under
// zone time a reading the clock shows twice carries its fold.
ChartDateTime toReading(const ChartDateTime& utc, TimeZoneType type, const std::optional<GeoPosition>& position,
                        const std::optional<QString>& zoneName, int manualOffsetSeconds = 0,
                        std::optional<CalendarType> calendar = {});

// The reading a chart is cast for: the reading itself, save under zone time for a clock time the
// zone skipped, which moves to the zone's clock at the instant that stands for it (past the gap,
// its date too when the day moves). What the chart's header shows and its months count from.
ChartDateTime castReading(const ChartDateTime& reading, TimeZoneType type, const std::optional<GeoPosition>& position,
                          const std::optional<QString>& zoneName);

// The instant of a reading (toUniversal) and the reading it is cast for (castReading) at once,
// the zone's clock resolved once for both: what every computation of a chart takes.
struct Resolved {
    TimeZoneInfo universal;
    ChartDateTime cast;
};
Resolved resolve(const ChartDateTime& reading, TimeZoneType type, const std::optional<GeoPosition>& position,
                 const std::optional<QString>& zoneName, int manualOffsetSeconds = 0,
                 std::optional<CalendarType> calendar = {});

// castReading of a chart's reading at its place, or the reading as it stands when no zone can be
// asked (a place without one): the reading every view of a chart shows, the header's, the
// printout's, the browser's.
ChartDateTime shownReading(const ChartDateTime& reading, TimeZoneType type, const GeoLocation& place);

// The reading `seconds` on (back when negative) under a rule. Under zone time a step that is no
// whole number of days moves the instant by exactly that, across a change of the clocks too; a
// step of whole days moves the calendar day and keeps the clock time. A reading still repeated
// after a step keeps the fold it had.
ChartDateTime stepped(const ChartDateTime& reading, qint64 seconds, TimeZoneType type,
                      const std::optional<GeoPosition>& position, const std::optional<QString>& zoneName,
                      int manualOffsetSeconds = 0, std::optional<CalendarType> calendar = {});

// The present instant (from clock, else the computer's), to the whole second, as the reading of a
// place under a rule; the computer's own zone plays no part. A chart made of it computes back to
// this very instant, in a repeated hour too.
ChartDateTime present(TimeZoneType type, const std::optional<GeoPosition>& position, const QString& zoneName,
                      int manualOffsetSeconds, const InstantClock& clock = {});

// The present at a place by its zone (its name, else its coordinates).
ChartDateTime presentAt(const GeoLocation& place, const InstantClock& clock = {});

} // namespace orvelle::ChartClock
