/*
 * Keeps the chart form's numbers and its typed texts side by side and works out from the date and
 * the place which calendar, time rule, zone and shift apply. A chosen place goes in through
 * updatePlace, which writes the coordinates and then runs dateTimeCheck; a stored chart goes in
 * through load, which leaves that run to its caller. dateTimeCheck settles calendar, rule, zone
 * and shift in that order, since the later steps read what the earlier ones decided. isValid
 * judges the result and changes nothing.
 */
#include "ui/editing/edit_horoscope_state.h"

#include "calc/chart_clock.h"
#include "core/log.h"
#include "core/places/dms.h"
#include "core/time/date_time_extension.h"
#include "core/time/time_zone_info.h"
#include "core/time/time_zones.h"
#include "storage/horoscope.h"

#include <cmath>

namespace orvelle {

namespace {

// The sign comes from the direction alone, so a place at 0 degrees south or west keeps its side
// and a degree that already carries the sign is not negated twice. Fractions of a second are cut:
// direction -1, degree -19, minute 30, second 45.7 give -(19 + 0.5 + 45 / 3600) = -19.5125.
double coordinate(int direction, int degree, int minute, double second)
{
    return direction * (std::abs(degree) + minute / 60.0 + std::trunc(second) / 3600.0);
}

} // namespace

int EditHoroscopePageState::readInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

bool EditHoroscopePageState::filled(const QString& text)
{
    return !text.trimmed().isEmpty();
}

ChartDateTime EditHoroscopePageState::lmtLimit()
{
    return ChartDateTime(1890, 10, 1);
}

bool EditHoroscopePageState::isValid(bool namelessPlace) const
{
    // The texts are asked first because an empty one may stand beside a value of 0, which is a
    // valid hour, minute or second.
    for (int t : {Year, Month, Day, Hour, Minute, Second})
        if (!filled(texts[t]))
            return false;
    // Year and month are tested before the day, so typedRange sees a usable month; for Day it
    // returns a pair on each path, so the dereference finds one.
    const bool date = year != 0 && month >= 1 && month <= 12 && day >= 1 && day <= typedRange(Day)->second &&
                      hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    if (!date || (!filled(city) && !namelessPlace))
        return false;
    for (int t : {LatitudeDegree, LatitudeMinute, LatitudeSecond, LongitudeDegree, LongitudeMinute, LongitudeSecond})
        if (!filled(texts[t]) || !coordinateInRange(Text(t)))
            return false;
    return true;
}

std::optional<std::pair<int, int>> EditHoroscopePageState::dateRange(Text text)
{
    switch (text) {
    case Month: return std::pair(1, 12);
    case Day: return std::pair(1, 31);
    case Hour: return std::pair(0, 23);
    case Minute:
    case Second: return std::pair(0, 59);
    default: return std::nullopt;
    }
}

std::optional<std::pair<int, int>> EditHoroscopePageState::typedRange(Text text) const
{
    if (text != Day || year == 0 || month < 1 || month > 12)
        return dateRange(text);
    // A typed day is taken as it stands or refused: the last day is day 0 of the month after.
    const std::optional<ChartDateTime> end = ChartDateTime::rollOver(year, month + 1, 0, 0, 0, 0, calendarType);
    // December works too: month 13, day 0 is 31 December. For February 2023 the end is day 28, so
    // isValid refuses a typed 29. When rollOver gives nothing, the month counts as 31 days.
    return std::pair(1, end ? end->day() : 31);
}

int EditHoroscopePageState::coordinateTop(Text text)
{
    switch (text) {
    case LatitudeDegree: return 90;
    case LongitudeDegree: return 180;
    default: return 59;
    }
}

bool EditHoroscopePageState::coordinateInRange(Text text) const
{
    // The values, not the texts: a loaded 59.9 seconds shows as "60" and is in range.
    switch (text) {
    case LatitudeDegree: return std::abs(latitudeDegree) <= 90;
    case LongitudeDegree: return std::abs(longitudeDegree) <= 180;
    case LatitudeMinute: return latitudeMinute <= 59;
    case LongitudeMinute: return longitudeMinute <= 59;
    case LatitudeSecond: return latitudeSecond < 60;
    case LongitudeSecond: return longitudeSecond < 60;
    default: return true;
    }
}

int EditHoroscopePageState::timezoneOffset() const
{
    // The sign is held apart from the texts so that a shift under an hour can be negative: sign -1
    // with the texts 0, 30, 0 gives -1800. An empty text adds 0.
    return timezoneOffsetSign *
           (readInt(texts[ShiftHours]) * 3600 + readInt(texts[ShiftMinutes]) * 60 + readInt(texts[ShiftSeconds]));
}

GeoPosition EditHoroscopePageState::position() const
{
    return GeoPosition(coordinate(longitudeDirection, longitudeDegree, longitudeMinute, longitudeSecond),
                       coordinate(latitudeDirection, latitudeDegree, latitudeMinute, latitudeSecond));
}

std::optional<ChartDateTime> EditHoroscopePageState::clockTime() const
{
    const std::optional<ChartDateTime> t =
        ChartDateTime::rollOver(year, month, day, hour, minute, second, calendarType, true);
    // The zone is asked only where its answer can change the result: the later reading is wanted
    // and zone time is in force.
    if (!t || !later || timeZoneType != TimeZoneType::ZONE)
        return t;
    try {
        const QString name = timezoneName && !timezoneName->isEmpty() ? *timezoneName : position().toTimeZoneName();
        const TimeZones::WallClock wall =
            TimeZones::resolveWallClock(TimeZones::zone(name), t->toMSecsSinceEpoch(), true);
        // A clock put back from 03:00 to 02:00 shows 02:30 twice, and only for such a time is the
        // fold set. For a time shown once, `later` has no effect here and stays as it is.
        if (wall.fit == TimeZones::Fit::Repeated)
            return t->withFold(true);
    } catch (const std::exception&) {
        // No zone to ask: the reading as the zone database takes it.
    }
    return t;
}

void EditHoroscopePageState::setShift(int seconds)
{
    timezoneOffsetSign = seconds < 0 ? -1 : 1;
    // Widened before abs, as the lowest int has no positive counterpart in int. 4650 seconds
    // become 1, 17 and 30; -4650 gives the same texts with the sign at -1, and 0 counts as
    // positive.
    const qint64 a = std::abs(qint64(seconds));
    texts[ShiftHours] = QString::number(a / 3600);
    texts[ShiftMinutes] = QString::number(a % 3600 / 60);
    texts[ShiftSeconds] = QString::number(a % 60);
}

void EditHoroscopePageState::dateTimeCheck(bool doNotModifyCalendarType, bool doNotModifyTimeZoneName,
                                           bool doNotModifyTimeZoneType)
{
    const GeoPosition p = position();
    // Has to come before clockTime, which reads the date in calendarType. The year alone decides:
    // 1582 as a whole is Julian, 1583 the first Gregorian year.
    if (!doNotModifyCalendarType)
        calendarType = year > 1582 ? CalendarType::Gregorian : CalendarType::Julian;
    // A shift set by hand is not recomputed; the calendar above may still have changed.
    if (timeZoneType == TimeZoneType::MANUAL)
        return;

    // A year the date arithmetic cannot hold (or year 0) has no clock time: the rule and the
    // zone are still decided as far as they can be, the shift shows 0.
    const std::optional<ChartDateTime> t = clockTime();
    if (!doNotModifyTimeZoneType) {
        // Before the limit the rule becomes local mean time. From the limit on, or without a clock
        // time, local mean time gives way to zone time and another rule stays as it is.
        if (t && t->toCalendar(CalendarType::Gregorian).toMSecsSinceEpoch() < lmtLimit().toMSecsSinceEpoch())
            timeZoneType = TimeZoneType::LMT;
        else if (timeZoneType == TimeZoneType::LMT)
            timeZoneType = TimeZoneType::ZONE;
    }

    if (timeZoneType == TimeZoneType::ZONE) {
        if (t) {
            try {
                // The lookup runs even when the name is to be kept; its result is then dropped. If
                // it throws, the former name stays and the shift below is tried with it.
                const TimeZoneInfo found = TimeZoneInfo::geoPosition(t->year(), p.latitude, p.longitude, t->month(),
                                                                     t->day(), t->hour(), t->minute(), t->second());
                if (!doNotModifyTimeZoneName)
                    timezoneName = found.timezone;
            } catch (const std::exception& e) {
                qCWarning(lcUi).noquote() << QStringLiteral("Zone lookup failed: ") + QString::fromUtf8(e.what());
                isDST = false;
            }
        } else {
            isDST = false;
        }
    } else {
        // Outside zone time the name is emptied whatever doNotModifyTimeZoneName says.
        isDST = false;
        timezoneName = QString();
    }

    int shift = 0;
    // Cleared before the calculation, so that a failure or a missing clock time leaves no gap or
    // repetition from an earlier date.
    skipped.reset();
    repeated.reset();
    if (t) {
        try {
            const TimeZoneInfo u = ChartClock::toUniversal(*t, timeZoneType, p, timezoneName.value_or(QString()), 0,
                                                           calendarType);
            // Clock time minus universal time: 14:00 on the clock for 12:00 UT gives 7200.
            shift = int((t->toMSecsSinceEpoch() - u.time.toMSecsSinceEpoch()) / 1000);
            // What the zone's rules say at this very moment, not a comparison with 1 January,
            // which takes a southern summer for standard time and its winter for summer time.
            if (timeZoneType == TimeZoneType::ZONE) {
                const QTimeZone zone = TimeZones::zone(u.timezone);
                const TimeZones::WallClock wall =
                    TimeZones::resolveWallClock(zone, t->toMSecsSinceEpoch(), t->fold());
                isDST = wall.isDST;
                if (wall.fit == TimeZones::Fit::Skipped) {
                    // Say 02:30 falls in a jump from 02:00 to 03:00 and is cast as 01:30 UT, which
                    // the zone shows as 03:30. The difference above would be 3600, while the
                    // offset in force is 7200.
                    skipped = Skipped{u.time, TimeZones::toWallClock(u.time, u.timezone)};
                    // Cast for the reading past the gap: the shift is the offset in force there.
                    shift = wall.offsetSeconds;
                }
                if (wall.fit == TimeZones::Fit::Repeated) {
                    // Both readings are worked out, whichever one the form stands for. Clocks
                    // going from two hours ahead back to one show 02:30 at 00:30 UT and again at
                    // 01:30 UT.
                    const qint64 first = TimeZones::utcFromWallClock(zone, t->toMSecsSinceEpoch(), false);
                    const qint64 second = TimeZones::utcFromWallClock(zone, t->toMSecsSinceEpoch(), true);
                    repeated = Repeated{ChartDateTime::fromMSecsSinceEpoch(first, t->calendar()),
                                        ChartDateTime::fromMSecsSinceEpoch(second, t->calendar())};
                }
            }
        } catch (const std::exception& e) {
            // An empty zone name or one the system's tzdata does not hold: no shift, no
            // daylight saving, and the rest of the form as the run left it.
            qCInfo(lcUi).noquote() << QStringLiteral("No time shift for zone \"") + timezoneName.value_or(QString()) +
                    QStringLiteral("\": ") + QString::fromUtf8(e.what());
            shift = 0;
            isDST = false;
        }
    }
    setShift(shift);
}

void EditHoroscopePageState::setCoordinate(bool latitude, const DMS& dms, bool negative)
{
    // The sign is passed apart from the DMS because 0 degrees cannot carry one, as with -0.5. The
    // degree is stored with the sign, its text without.
    const int direction = negative ? -1 : 1;
    const int degrees = std::abs(dms.degrees());
    const int minutes = std::abs(dms.minutes());
    const double seconds = std::abs(dms.seconds());
    if (latitude) {
        latitudeDirection = direction;
        latitudeDegree = direction * degrees;
        latitudeMinute = minutes;
        latitudeSecond = seconds;
    } else {
        longitudeDirection = direction;
        longitudeDegree = direction * degrees;
        longitudeMinute = minutes;
        longitudeSecond = seconds;
    }
    // Relies on degree, minute and second following each other in the Text enum.
    const int first = latitude ? LatitudeDegree : LongitudeDegree;
    texts[first] = QString::number(degrees);
    texts[first + 1] = QString::number(minutes);
    texts[first + 2] = QString::number(qRound(seconds));
}

void EditHoroscopePageState::updatePlace(const Place& place)
{
    const double lng = place.lng.value_or(0);
    const double lat = place.lat.value_or(0);
    setCoordinate(false, DMS::fromDouble(lng), lng < 0);
    setCoordinate(true, DMS::fromDouble(lat), lat < 0);
    country = place.countryText();
    texts[CountryText] = country;
    const bool named = place.timeZoneName && !place.timeZoneName->isEmpty();
    if (named)
        timezoneName = *place.timeZoneName;
    // The coordinates and the name have to be in place by now, as the check reads both. A name
    // that came with the place is protected from the lookup; under local mean time it is emptied
    // all the same.
    dateTimeCheck(false, named, false);
    city = place.nameText();
    texts[CityText] = city;
}

// Nothing is derived here: calendar, rule, zone and shift are taken as stored, while isDST,
// skipped and repeated keep their former values until dateTimeCheck runs.
void EditHoroscopePageState::load(const RadixHoroscope& chart)
{
    name = chart.name();
    description = chart.description;
    genderId = chart.genderId;
    year = chart.dateTime.year();
    month = chart.dateTime.month();
    day = chart.dateTime.day();
    hour = chart.dateTime.hour();
    minute = chart.dateTime.minute();
    second = chart.dateTime.second();
    later = chart.dateTime.fold();
    isBC = year < 0;
    city = chart.location.city;
    country = chart.location.country;
    const double lng = chart.location.position.longitude;
    const double lat = chart.location.position.latitude;
    setCoordinate(false, DMS::fromDouble(lng), lng < 0);
    setCoordinate(true, DMS::fromDouble(lat), lat < 0);
    houseSystem = chart.houseSystem;
    timeZoneType = chart.timeZoneType;
    calendarType = chart.calendarType;
    timezoneName = chart.location.timezone;
    setShift(chart.location.timezoneOffset);
    chartLifeEvents = chart.lifeEvents;
    lifeEventCount = int(chart.lifeEvents.size());
    tags = chart.tags;
    texts[CityText] = city;
    texts[CountryText] = country;
    texts[Year] = QString::number(std::abs(year));
    texts[Month] = QString::number(month);
    texts[Day] = QString::number(day);
    texts[Hour] = QString::number(hour);
    texts[Minute] = QString::number(minute);
    texts[Second] = QString::number(second);
}

} // namespace orvelle
