#pragma once
// Conversions between a chart's reading, its UTC instant, the ephemeris' Julian day and the
// date and time texts.
#include "core/time/chart_date_time.h"
#include "core/enums.h"
#include "core/places/geo_position.h"
#include "core/time/time_zone_info.h"

#include <QString>
#include <optional>

namespace orvelle {

namespace DateTimeExtension {

// Julian day (UT) of the reading's fields; a negative year is historical (-1 is 1 BC).
// Without a calendar the reading's own calendar is used (Gregorian unless it says Julian).
// Milliseconds are not used.
double toJulianDay(const ChartDateTime& reading, std::optional<CalendarType> calendar = {});

// The UTC instant of a reading under a zone rule. ZONE needs a zone name or a position, LMT and
// LAT a position; a missing one or an unknown zone name is an Error. An empty name counts as
// none.
TimeZoneInfo toGMT(const ChartDateTime& reading, TimeZoneType type,
                   const std::optional<GeoPosition>& position,
                   const std::optional<QString>& zoneName, int manualOffsetSeconds = 0);

// The same instant as the wall clock of the named zone; an Error for an unknown name.
ChartDateTime toLocalTime(const ChartDateTime& utc, const QString& zoneName);

// The inverse of toGMT: the reading (UTC-flagged, as a chart's) that the same rule, position,
// zone name and offset turn into the instant `utc`. The computer's own zone plays no part.
ChartDateTime fromGMT(const ChartDateTime& utc, TimeZoneType type, const std::optional<GeoPosition>& position,
                      const std::optional<QString>& zoneName, int manualOffsetSeconds = 0);

// "2024. 03. 05.", "2024. 03", "09:05:07", "2024. 03. 05. 09:05:07"; a negative year shows as
// its absolute value after "B.C. " (English) or "i.e. " (Hungarian). A reading in the Julian
// calendar after 1582 ends in " (Julian)" (" (Julián)"): there a plain date reads as Gregorian.
QString YYMMDD(const ChartDateTime& dateTime);
QString YYMM(const ChartDateTime& dateTime);
QString HHmmss(const ChartDateTime& dateTime);
QString YYMMDDHHmmss(const ChartDateTime& dateTime);

} // namespace DateTimeExtension

namespace DoubleExtension {

// A Julian day as a UTC reading in the calendar (historical year: -1 is 1 BC), rounded to the
// second (half a second up); with a zone name the wall clock of that zone. The inverse of
// toJulianDay to the second.
ChartDateTime toDateTime(double julianDay, CalendarType calendarType = CalendarType::Gregorian,
                         const std::optional<QString>& timeZone = {});

// Decimal hours as "HH:MM:SS" (13.5 gives "13:30:00", 105.0 "105:00:00").
QString toTimeString(double hours);

} // namespace DoubleExtension

} // namespace orvelle
