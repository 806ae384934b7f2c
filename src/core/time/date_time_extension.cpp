/*
 * Converts a chart's clock reading to UTC and back under several kinds of time zone, turns
 * readings into Julian days and back, and formats them for display. toGMT and fromGMT mirror each
 * other: named zones go through TimeZones, a position supplies either a zone name or a longitude
 * offset, and a manual offset is plain addition. The arithmetic itself is left to ChartDateTime,
 * which keeps the reading's calendar. Display texts take their wording from Texts when they are
 * built, so they follow the current language.
 */
#include "core/time/date_time_extension.h"
#include "core/printable.h"

#include "core/errors.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/time_zones.h"

#include <cmath>

namespace orvelle {

namespace {

QString two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Era prefix and the year as written after it.
QString yearText(int year)
{
    if (year >= 0)
        return QString::number(year);
    // The minus sign gives way to the era prefix, so -5 reads "B.C. 5" in English. Widening before
    // the negation keeps the smallest int from overflowing.
    const QString prefix = Texts::pick(QStringLiteral("i.e. "), QStringLiteral("B.C. "));
    return prefix + QString::number(-qint64(year));
}

// After 1582 a date is read as Gregorian unless it says otherwise.
QString calendarMark(const ChartDateTime& d)
{
    // A Julian date in 1700 is marked, while one in 1582 or earlier is not. A Gregorian date gets
    // no mark in any year.
    if (d.calendar() != CalendarType::Julian || d.year() <= 1582)
        return {};
    return Texts::pick(QStringLiteral(" (Julián)"), QStringLiteral(" (Julian)"));
}

QString dayText(const ChartDateTime& d)
{
    return yearText(d.year()) + QStringLiteral(". ") + two(d.month()) + QStringLiteral(". ")
        + two(d.day()) + QLatin1Char('.');
}

} // namespace

// Converts the reading, then the same clock time on 1 January of its year, and sets isDST when the
// two UTC hours differ. If noon is 10:00 UTC in July but 11:00 UTC in January, the July reading is
// flagged. The fold is passed for the reading alone.
TimeZoneInfo TimeZoneInfo::fromZoneReference(const ChartDateTime& reading, const QString& zoneName)
{
    const QTimeZone zone = TimeZones::zone(zoneName);
    const CalendarType calendar = reading.calendar();
    const qint64 instant = TimeZones::utcFromWallClock(zone, reading.toMSecsSinceEpoch(), reading.fold());
    const ChartDateTime newYear(reading.year(), 1, 1, reading.hour(), reading.minute(),
                                reading.second(), reading.millisecond(), calendar);
    const qint64 reference = TimeZones::utcFromWallClock(zone, newYear.toMSecsSinceEpoch());
    const ChartDateTime utc = ChartDateTime::fromMSecsSinceEpoch(instant, calendar);
    const bool isDST = utc.hour() != ChartDateTime::fromMSecsSinceEpoch(reference, calendar).hour();
    return TimeZoneInfo{zoneName, isDST, utc};
}

TimeZoneInfo TimeZoneInfo::geoPosition(int year, double latitude, double longitude, int month,
                                       int day, int hour, int minute, int second, int millisecond)
{
    const ChartDateTime reading(year, month, day, hour, minute, second, millisecond);
    // GeoPosition takes longitude first, the reverse of this method's parameters.
    return fromZoneReference(reading, GeoPosition(longitude, latitude).toTimeZoneName());
}

namespace DateTimeExtension {

// Uses the clock fields as they stand, without any zone shift, so a caller who wants universal
// time must pass a UTC reading. A given calendar reinterprets the same fields rather than
// converting the date. Hours, minutes and seconds make up the decimal hour, so 13:30 is 13.5;
// milliseconds do not enter it.
double toJulianDay(const ChartDateTime& reading, std::optional<CalendarType> calendar)
{
    const int year = astronomicalYear(reading.year());
    const double hour = reading.hour() + reading.minute() / 60.0 + reading.second() / 3600.0;
    return julianDay(year, reading.month(), reading.day(), hour, calendar.value_or(reading.calendar()));
}

TimeZoneInfo toGMT(const ChartDateTime& reading, TimeZoneType type,
                   const std::optional<GeoPosition>& position,
                   const std::optional<QString>& zoneName, int manualOffsetSeconds)
{
    const bool named = zoneName && !zoneName->isEmpty();
    // Relabels the clock fields as UTC without moving them; the branches below then subtract the
    // offset from this value.
    const ChartDateTime asUtc = reading.withUtc(true);
    switch (type) {
    case TimeZoneType::ZONE: {
        // A zone name wins over a position. Here isDST comes from the zone's own answer, while the
        // position path below uses the 1 January comparison of fromZoneReference.
        if (named) {
            const QTimeZone zone = TimeZones::zone(*zoneName);
            // A skipped reading is read by the clock before the gap; its daylight saving is that
            // in force at the instant, past the gap, where the chart's reading moves.
            const TimeZones::WallClock wall =
                TimeZones::resolveWallClock(zone, reading.toMSecsSinceEpoch(), reading.fold());
            return TimeZoneInfo{*zoneName, wall.isDST,
                                ChartDateTime::fromMSecsSinceEpoch(wall.utcMSecs, reading.calendar())};
        }
        if (!position)
            throw Error(QStringLiteral("The time zone needs a zone name or a position"));
        return TimeZoneInfo::fromZoneReference(reading, position->toTimeZoneName());
    }
    case TimeZoneType::GMT:
        // The fields already are UTC, so a given zone name serves as a label and shifts nothing.
        return TimeZoneInfo{named ? *zoneName : QStringLiteral("UTC"), false, asUtc};
    case TimeZoneType::LMT:
    case TimeZoneType::LAT: {
        if (!position)
            throw Error(QStringLiteral("Local mean time needs a position"));
        position->checkRange();
        // Four minutes of time per degree, east ahead of Greenwich.
        const qint64 offset = qint64(std::floor(position->longitude * 240000.0));
        return TimeZoneInfo{QString(), false, asUtc.addMSecs(-offset)};
    }
    case TimeZoneType::MANUAL: {
        // Positive offsets lie ahead of UTC: -5400 is named "UTC-01:30" and adds 5400 seconds to
        // the reading. Odd seconds are left out of the name but still count in the shift, so 3661
        // reads "UTC+01:01".
        const qint64 magnitude = std::abs(qint64(manualOffsetSeconds));
        const QString name = QStringLiteral("UTC%1%2:%3")
                                 .arg(manualOffsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                 .arg(two(int(magnitude / 3600)), two(int(magnitude % 3600 / 60)));
        return TimeZoneInfo{name, false, asUtc.addSecs(-qint64(manualOffsetSeconds))};
    }
    }
    // Reached when the value matches none of the cases, for example a stored number cast to the
    // enum.
    throw Error(QStringLiteral("Unknown time-zone type %1").arg(int(type)));
}

ChartDateTime toLocalTime(const ChartDateTime& utc, const QString& zoneName)
{
    return TimeZones::toWallClock(utc, zoneName);
}

// The inverse of toGMT: offsets are added instead of subtracted, with the same rule that a zone
// name wins over a position. The result holds local clock fields but is marked UTC, the form in
// which a chart keeps its reading.
ChartDateTime fromGMT(const ChartDateTime& utc, TimeZoneType type, const std::optional<GeoPosition>& position,
                      const std::optional<QString>& zoneName, int manualOffsetSeconds)
{
    const bool named = zoneName && !zoneName->isEmpty();
    const ChartDateTime instant = utc.withUtc(true);
    switch (type) {
    case TimeZoneType::ZONE:
        if (named)
            return toLocalTime(instant, *zoneName).withUtc(true);
        if (!position)
            throw Error(QStringLiteral("The time zone needs a zone name or a position"));
        return toLocalTime(instant, position->toTimeZoneName()).withUtc(true);
    case TimeZoneType::GMT:
        return instant;
    case TimeZoneType::LMT:
    case TimeZoneType::LAT: {
        if (!position)
            throw Error(QStringLiteral("Local mean time needs a position"));
        position->checkRange();
        return instant.addMSecs(qint64(std::floor(position->longitude * 240000.0)));
    }
    case TimeZoneType::MANUAL:
        return instant.addSecs(qint64(manualOffsetSeconds));
    }
    throw Error(QStringLiteral("Unknown time-zone type %1").arg(int(type)));
}

QString YYMMDD(const ChartDateTime& d)
{
    return dayText(d) + calendarMark(d);
}

// Unlike YYMMDD, this ends without a period and carries no calendar mark: "2024. 03".
QString YYMM(const ChartDateTime& d)
{
    return yearText(d.year()) + QStringLiteral(". ") + two(d.month());
}

// Milliseconds are cut off, not rounded.
QString HHmmss(const ChartDateTime& d)
{
    return two(d.hour()) + QLatin1Char(':') + two(d.minute()) + QLatin1Char(':') + two(d.second());
}

QString YYMMDDHHmmss(const ChartDateTime& d)
{
    // Built from dayText rather than YYMMDD so that the calendar mark comes after the time: "1700.
    // 03. 01. 12:00:00 (Julian)".
    return dayText(d) + QLatin1Char(' ') + HHmmss(d) + calendarMark(d);
}

} // namespace DateTimeExtension

namespace DoubleExtension {

ChartDateTime toDateTime(double julianDay, CalendarType calendarType,
                         const std::optional<QString>& timeZone)
{
    // Must come before revJulianDay, which converts its results to int; NaN or infinity has no int
    // value.
    if (!std::isfinite(julianDay))
        throw Error(QStringLiteral("Invalid Julian day: %1").arg(julianDay));
    int year, month, day;
    double hour;
    revJulianDay(julianDay, calendarType, year, month, day, hour);
    // The time of day to the millisecond first: a Julian day resolves about 40 microseconds,
    // so flooring alone would turn 10:59:59.5 into 10:59:59.499 and lose the rounding.
    const qint64 dayMs = std::llround(hour * 3600000.0);
    // Rounds half a second up: 39599500 ms, or 10:59:59.5, gives 39600 seconds and so 11:00:00.
    const qint64 seconds = dayMs / 1000 + (dayMs % 1000 >= 500 ? 1 : 0);
    // Shown dates and the chart's own readings count years historically (1 BC is -1).
    const ChartDateTime utc =
        ChartDateTime(historicalYear(year), month, day, 0, 0, 0, 0, calendarType).addSecs(seconds);
    // An empty zone name counts as none, and the reading stays in UTC.
    if (timeZone && !timeZone->isEmpty())
        return DateTimeExtension::toLocalTime(utc, *timeZone);
    return utc;
}

// Writes decimal hours as hours, minutes and seconds, so 13.75 is "13:45:00". Hours do not wrap at
// 24: 25.5 is "25:30:00". A value that printable rejects yields the placeholder.
QString toTimeString(double hours)
{
    if (!printable(hours))
        return placeholder();
    const double whole = std::trunc(hours);
    double fraction = std::fmod(hours, 1.0);
    if (fraction < 0)
        fraction += 1.0;
    const auto minutes = qint64(std::floor(fraction * 60.0));
    // Both parts are floored, so a fraction of a second never rounds up into a 60: 1.2578125 has
    // 928.125 seconds past the hour and gives "01:15:28".
    const auto seconds = qint64(std::floor(std::fmod(fraction * 3600.0, 60.0)));
    auto pad = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return pad(qint64(whole)) + QLatin1Char(':') + pad(minutes) + QLatin1Char(':') + pad(seconds);
}

} // namespace DoubleExtension

} // namespace orvelle
