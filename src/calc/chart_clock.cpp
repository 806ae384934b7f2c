/*
 * Converts between a chart's clock reading and universal time, and works out the present moment
 * and steps in time on top of that. Local apparent time is first turned into local mean time with
 * the ephemeris and then handed to the core conversions; the way back runs in the opposite order.
 * Under zone time, a reading is resolved against the zone's clock, which shows whether it was
 * skipped or repeated. The functions share no state: whatever they need comes in as arguments.
 */
#include "calc/chart_clock.h"

#include "calc/ephemeris.h"
#include "core/errors.h"
#include "core/time/date_time_extension.h"
#include "core/time/time_zones.h"

#include <cmath>

namespace orvelle::ChartClock {

namespace {

constexpr double kMSecsPerDay = 86400000.0;

// The reading moved by the equation of time, which the ephemeris gives between two Julian days
// of the local clock.
template <class Convert>
ChartDateTime sundialShift(const ChartDateTime& reading, std::optional<CalendarType> calendar, Convert convert)
{
    // The calendar only decides which Julian day the reading stands for. The difference is then
    // added to the reading itself: 0.01 day becomes 864000 milliseconds.
    const double from = DateTimeExtension::toJulianDay(reading, calendar);
    const double to = convert(from);
    return reading.addMSecs(std::llround((to - from) * kMSecsPerDay));
}

// The reading a zone's clock resolved as `wall` is cast for: past a gap, the clock at the instant.
ChartDateTime castAt(const ChartDateTime& reading, const TimeZones::WallClock& wall)
{
    // Only a skipped time is rewritten; a repeated one is a real clock time and passes unchanged.
    if (wall.fit != TimeZones::Fit::Skipped)
        return reading;
    const ChartDateTime instant = ChartDateTime::fromMSecsSinceEpoch(wall.utcMSecs, reading.calendar());
    // Adding the zone's offset turns the instant into its wall clock: 01:30 universal with 7200
    // seconds gives 03:30. The UTC flag is then taken from the original reading.
    return instant.addSecs(wall.offsetSeconds).withUtc(reading.isUtc());
}

// Returns a reference into the caller's optional, so the optional must outlive its use.
const GeoPosition& requirePosition(const std::optional<GeoPosition>& position)
{
    if (!position)
        throw Error(QStringLiteral("Local apparent time needs a position"));
    return *position;
}

} // namespace

TimeZoneInfo toUniversal(const ChartDateTime& reading, TimeZoneType type, const std::optional<GeoPosition>& position,
                         const std::optional<QString>& zoneName, int manualOffsetSeconds,
                         std::optional<CalendarType> calendar)
{
    if (type != TimeZoneType::LAT)
        return DateTimeExtension::toGMT(reading, type, position, zoneName, manualOffsetSeconds);
    const GeoPosition& place = requirePosition(position);
    // The range is checked before the longitude goes into the equation of time.
    place.checkRange();
    const ChartDateTime mean = sundialShift(
        reading, calendar, [&](double jd) { return eph::apparentToMeanTime(jd, place.longitude); });
    // The reading is mean time by now, so it goes on as LMT; passing LAT would name the wrong rule
    // for it.
    return DateTimeExtension::toGMT(mean, TimeZoneType::LMT, place, zoneName, manualOffsetSeconds);
}

ChartDateTime toReading(const ChartDateTime& utc, TimeZoneType type, const std::optional<GeoPosition>& position,
                        const std::optional<QString>& zoneName, int manualOffsetSeconds,
                        std::optional<CalendarType> calendar)
{
    if (type != TimeZoneType::LAT)
        return DateTimeExtension::fromGMT(utc, type, position, zoneName, manualOffsetSeconds);
    const GeoPosition& place = requirePosition(position);
    // Mean time has to come first, because the shift to apparent time is computed from the mean
    // reading.
    const ChartDateTime mean = DateTimeExtension::fromGMT(utc, TimeZoneType::LMT, place, zoneName, manualOffsetSeconds);
    return sundialShift(mean, calendar, [&](double jd) { return eph::meanToApparentTime(jd, place.longitude); });
}

ChartDateTime castReading(const ChartDateTime& reading, TimeZoneType type, const std::optional<GeoPosition>& position,
                          const std::optional<QString>& zoneName)
{
    if (type != TimeZoneType::ZONE)
        return reading;
    // A non-empty name wins over the coordinates; with neither, the zone is looked up under an
    // empty name.
    const QString name = zoneName && !zoneName->isEmpty() ? *zoneName
        : position                                       ? position->toTimeZoneName()
                                                         : QString();
    const QTimeZone zone = TimeZones::zone(name);
    // The fold tells the resolver which of two passes of a repeated clock time is meant.
    return castAt(reading, TimeZones::resolveWallClock(zone, reading.toMSecsSinceEpoch(), reading.fold()));
}

Resolved resolve(const ChartDateTime& reading, TimeZoneType type, const std::optional<GeoPosition>& position,
                 const std::optional<QString>& zoneName, int manualOffsetSeconds, std::optional<CalendarType> calendar)
{
    // A zone known only by the place's coordinates reads its daylight saving by a reference
    // reading of its own; only a named zone's instant and cast reading come of one resolution.
    if (type != TimeZoneType::ZONE || !zoneName || zoneName->isEmpty())
        return {toUniversal(reading, type, position, zoneName, manualOffsetSeconds, calendar),
                castReading(reading, type, position, zoneName)};
    const QTimeZone zone = TimeZones::zone(*zoneName);
    // The instant, the daylight saving flag and the cast reading below all come from this one
    // result, so they cannot disagree. The manual offset and the calendar play no part on this
    // path.
    const TimeZones::WallClock wall = TimeZones::resolveWallClock(zone, reading.toMSecsSinceEpoch(), reading.fold());
    return {TimeZoneInfo{*zoneName, wall.isDST, ChartDateTime::fromMSecsSinceEpoch(wall.utcMSecs, reading.calendar())},
            castAt(reading, wall)};
}

ChartDateTime shownReading(const ChartDateTime& reading, TimeZoneType type, const GeoLocation& place)
{
    try {
        return castReading(reading, type, place.position, place.timezone);
    } catch (const std::exception&) {
        // A failed zone lookup must not keep a chart from being shown, so the reading is returned
        // unchanged.
        return reading;
    }
}

ChartDateTime stepped(const ChartDateTime& reading, qint64 seconds, TimeZoneType type,
                      const std::optional<GeoPosition>& position, const std::optional<QString>& zoneName,
                      int manualOffsetSeconds, std::optional<CalendarType> calendar)
{
    if (type != TimeZoneType::ZONE)
        return reading.addSecs(seconds);
    // 3600 seconds takes this branch, and so does 90000, a day and an hour. Negative steps work
    // too, since their remainder is simply negative.
    if (seconds % 86400 != 0) {
        const TimeZoneInfo from = toUniversal(reading, type, position, zoneName, manualOffsetSeconds, calendar);
        // The step is added to the instant and converted back, so the clock reading may move by
        // more or less than the step when the offset changes between the two.
        return toReading(from.time.addSecs(seconds), type, position, zoneName, manualOffsetSeconds, calendar)
            .withUtc(reading.isUtc());
    }
    const ChartDateTime next = reading.addSecs(seconds);
    // Without a fold there is nothing to carry over to the new day.
    if (!reading.fold())
        return next;
    const QString name = zoneName && !zoneName->isEmpty() ? *zoneName
        : position                                       ? position->toTimeZoneName()
                                                         : QString();
    // Asks with the fold set whether the new clock time is repeated as well; if it is not, the
    // flag is cleared.
    const TimeZones::WallClock wall = TimeZones::resolveWallClock(TimeZones::zone(name), next.toMSecsSinceEpoch(), true);
    return next.withFold(wall.fit == TimeZones::Fit::Repeated);
}

ChartDateTime present(TimeZoneType type, const std::optional<GeoPosition>& position, const QString& zoneName,
                      int manualOffsetSeconds, const InstantClock& clock)
{
    const ChartDateTime instant = (clock ? clock() : ChartDateTime::currentUtc()).withUtc(true);
    // Drops the milliseconds before the conversion, so 4.250 seconds becomes 4, never 5.
    const ChartDateTime whole = instant.addMSecs(-instant.millisecond());
    return toReading(whole, type, position, zoneName, manualOffsetSeconds);
}

// Fixes the rule to zone time and takes the rest from the place; an empty clock means the current
// UTC time.
ChartDateTime presentAt(const GeoLocation& place, const InstantClock& clock)
{
    return present(TimeZoneType::ZONE, place.position, place.timezone, place.timezoneOffset, clock);
}

} // namespace orvelle::ChartClock
