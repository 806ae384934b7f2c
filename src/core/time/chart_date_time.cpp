/*
 * Turns calendar fields into day numbers, Julian days and milliseconds since the epoch, and back.
 * ChartDateTime rests on the integer pair julianDayNumber and civilFromJulianDayNumber: a reading
 * becomes a day number, then milliseconds, and fromMSecsSinceEpoch builds new fields from the sum.
 * The floating-point pair julianDay and revJulianDay stands apart from the class. Calendar
 * arithmetic runs on astronomical years, where 1 BC is 0, while a reading stores historical ones,
 * where it is -1, so the year is converted at each crossing. The constructor throws on bad fields,
 * whereas rollOver carries them over or returns nothing.
 */
#include "core/time/chart_date_time.h"

#include <limits>

#include "core/errors.h"

#include <cmath>

namespace orvelle {

namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kEpochJdn = 2440588; // 1970-01-01
constexpr int kMaxYear = 1000000;

// C++ division truncates towards zero, which would misplace days and years before the origin. This
// rounds down instead: floorDiv(-1, 12) is -1, not 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

bool isLeap(qint64 year, CalendarType calendar)
{
    if (calendar == CalendarType::Julian)
        return floorDiv(year, 4) * 4 == year;
    // The remainder tests also work for negative years, since a multiple leaves 0 whatever its
    // sign. 1900 is a leap year in the Julian branch above but not here.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table directly, so the caller must have checked that it is 1 to 12. The
// year is astronomical.
int daysInMonth(qint64 year, int month, CalendarType calendar)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && isLeap(year, calendar))
        return 29;
    return days[month - 1];
}

} // namespace

qint64 julianDayNumber(int year, int month, int day, CalendarType calendar)
{
    // The year is counted from March, so the leap day falls at its end and month lengths follow
    // one formula. January and February give a = 1 and belong to the year before. For 1970-01-01
    // Gregorian, y is 6769 and m is 10, base is 2472684, and the century terms and offset bring it
    // to 2440588, the value of kEpochJdn.
    const qint64 a = (14 - month) / 12;
    const qint64 y = qint64(year) + 4800 - a;
    const qint64 m = month + 12 * a - 3;
    const qint64 base = day + floorDiv(153 * m + 2, 5) + 365 * y + floorDiv(y, 4);
    if (calendar == CalendarType::Julian)
        return base - 32083;
    return base - floorDiv(y, 100) + floorDiv(y, 400) - 32045;
}

int historicalYear(int astronomical)
{
    // The subtraction below would overflow for the smallest int.
    if (astronomical == std::numeric_limits<int>::min())
        throw Error(QStringLiteral("The year %1 is out of range").arg(astronomical));
    return astronomical <= 0 ? astronomical - 1 : astronomical;
}

namespace {
// About ±2.9e12 days is ±8e9 years: beyond it the year is no int, and the arithmetic below stays
// far from overflowing.
constexpr qint64 kMaxDayNumber = 700000000000LL;
} // namespace

void civilFromJulianDayNumber(qint64 jdn, CalendarType calendar, int& year, int& month, int& day)
{
    // The limit is about 1.9e9 years, which an int holds, so narrowing the year at the end loses
    // nothing.
    if (jdn > kMaxDayNumber || jdn < -kMaxDayNumber)
        throw Error(QStringLiteral("The Julian day number %1 is out of range").arg(jdn));
    qint64 b, c;
    if (calendar == CalendarType::Gregorian) {
        const qint64 a = jdn + 32044;
        // Splits off whole centuries first, using the 146097 days of a 400-year Gregorian cycle; c
        // is then the day within the century. Julian dates have no century rule, so b stays 0.
        b = floorDiv(4 * a + 3, 146097);
        c = a - floorDiv(146097 * b, 4);
    } else {
        b = 0;
        c = jdn + 32082;
    }
    // From here both calendars share the 1461-day cycle of four years: d is the March-based year,
    // e the day in it and m the month with March as 0. For 2440588 Gregorian, b is 67, d 69, e 306
    // and m 10, which gives 1 January 1970.
    const qint64 d = floorDiv(4 * c + 3, 1461);
    const qint64 e = c - floorDiv(1461 * d, 4);
    const qint64 m = floorDiv(5 * e + 2, 153);
    day = int(e - floorDiv(153 * m + 2, 5) + 1);
    month = int(m + 3 - 12 * floorDiv(m, 10));
    year = int(100 * b + d - 4800 + floorDiv(m, 10));
}

double julianDay(int year, int month, int day, double hour, CalendarType calendar)
{
    double u = year;
    // January and February count as months 13 and 14 of the previous year, which puts the leap day
    // last.
    if (month < 3)
        u -= 1;
    const double u0 = u + 4712.0;
    double u1 = month + 1.0;
    if (u1 < 4)
        u1 += 12.0;
    // The tiny addend keeps a product that should be whole, such as 30.6 * 10, from being floored
    // one too low when rounding leaves it just under.
    double jd = std::floor(u0 * 365.25) + std::floor(30.6 * u1 + 0.000001) + day + hour / 24.0 - 63.5;
    if (calendar == CalendarType::Gregorian) {
        double u2 = std::floor(std::fabs(u) / 100) - std::floor(std::fabs(u) / 400);
        if (u < 0.0)
            u2 = -u2;
        jd = jd - u2 + 2;
        // Working on the absolute value truncates both quotients towards zero. For most negative
        // years the two errors cancel, but in a century year not divisible by 400 just one of them
        // is off: for u = -100, u2 comes out as -1 where flooring gives 0, so a day is taken back.
        if (u < 0.0 && u / 100 == std::floor(u / 100) && u / 400 != std::floor(u / 400))
            jd -= 1;
    }
    return jd;
}

void revJulianDay(double jd, CalendarType calendar, int& year, int& month, int& day, double& hour)
{
    double u0 = jd + 32082.5;
    if (calendar == CalendarType::Gregorian) {
        // A first estimate of the century correction, made from the uncorrected day; the
        // assignment to u0 below repeats the correction from that estimate.
        double u1 = u0 + std::floor(u0 / 36525.0) - std::floor(u0 / 146100.0) - 38.0;
        if (jd >= 1830691.5)
            u1 += 1;
        u0 = u0 + std::floor(u1 / 36525.0) - std::floor(u1 / 146100.0) - 38.0;
    }
    const double u2 = std::floor(u0 + 123.0);
    const double u3 = std::floor((u2 - 122.2) / 365.25);
    // For Julian day 2451545.0 Gregorian, u3 is 6799 and u4 is 14, so the month is 13 - 12 = 1,
    // the day 1 and the year 2000.
    const double u4 = std::floor((u2 - std::floor(365.25 * u3)) / 30.6001);
    month = int(u4 - 1.0);
    if (month > 12)
        month -= 12;
    day = int(u2 - std::floor(365.25 * u3) - std::floor(30.6001 * u4));
    const double y = u3 + std::floor((u4 - 2.0) / 12.0) - 4800;
    // Converting a year beyond an int is undefined; far Julian days are refused instead.
    if (!(y > double(std::numeric_limits<int>::min()) && y <= double(std::numeric_limits<int>::max())))
        throw Error(QStringLiteral("The Julian day %1 is out of range").arg(jd));
    year = int(y);
    // A Julian day starts at noon, so half a day is added to measure from midnight: 2451545.0
    // gives 12 hours.
    hour = (jd - std::floor(jd + 0.5) + 0.5) * 24.0;
}

ChartDateTime::ChartDateTime(int year, int month, int day, int hour, int minute, int second,
                             int millisecond, CalendarType calendar, bool utc)
    : m_year(year), m_month(month), m_day(day), m_hour(hour), m_minute(minute), m_second(second),
      m_millisecond(millisecond), m_calendar(calendar), m_utc(utc)
{
    // The order matters: the month is checked before daysInMonth indexes its table with it. The
    // leap rule needs the astronomical year, so 29 February of year -1 is accepted, being year 0
    // there.
    const bool valid = year >= -kMaxYear && year <= kMaxYear && year != 0 && month >= 1 && month <= 12
        && day >= 1 && day <= daysInMonth(astronomicalYear(year), month, calendar) && hour >= 0 && hour <= 23
        && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 && millisecond >= 0
        && millisecond <= 999;
    if (!valid)
        throw Error(QStringLiteral("Invalid date-time: %1-%2-%3 %4:%5:%6.%7")
                        .arg(year)
                        .arg(month)
                        .arg(day)
                        .arg(hour)
                        .arg(minute)
                        .arg(second)
                        .arg(millisecond));
}

ChartDateTime ChartDateTime::fromMSecsSinceEpoch(qint64 msecs, CalendarType calendar)
{
    // Rounding down keeps the rest of the day non-negative before 1970: -1 ms is day -1 with
    // 86399999 ms left, or 1969-12-31 23:59:59.999.
    const qint64 days = floorDiv(msecs, kMsPerDay);
    qint64 rest = msecs - days * kMsPerDay;
    int y, m, d;
    civilFromJulianDayNumber(kEpochJdn + days, calendar, y, m, d);
    const int ms = int(rest % 1000);
    rest /= 1000;
    return ChartDateTime(historicalYear(y), m, d, int(rest / 3600), int(rest / 60 % 60), int(rest % 60), ms,
                         calendar, true);
}

ChartDateTime ChartDateTime::fromQDateTime(const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    int y, m, d;
    // Goes through the day number, then back to a historical year. An offset or zone of the source
    // is dropped; just its UTC flag survives.
    civilFromJulianDayNumber(date.toJulianDay(), CalendarType::Gregorian, y, m, d);
    return ChartDateTime(historicalYear(y), m, d, time.hour(), time.minute(), time.second(), time.msec(),
                         CalendarType::Gregorian, dateTime.timeSpec() == Qt::UTC);
}

ChartDateTime ChartDateTime::currentUtc()
{
    return fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch());
}

std::optional<ChartDateTime> ChartDateTime::rollOver(qint64 year, qint64 month, qint64 day,
                                                    qint64 hour, qint64 minute, qint64 second,
                                                    CalendarType calendar, bool utc)
{
    // Far beyond any reading, and small enough that the sums below cannot overflow.
    constexpr qint64 kLimit = 10000000000000LL;
    for (const qint64 v : {year, month, day, hour, minute, second})
        if (v > kLimit || v < -kLimit)
            return std::nullopt;
    if (year == 0)
        return std::nullopt;

    // Arithmetic runs on astronomical years (0 is 1 BC), where every year exists.
    qint64 astronomical = year < 0 ? year + 1 : year;
    // Month 13 has index 12 and moves one year on to month 1; month 0 has index -1 and becomes
    // month 12 of the year before.
    const qint64 monthIndex = month - 1;
    astronomical += floorDiv(monthIndex, 12);
    const int firstMonth = int(monthIndex - floorDiv(monthIndex, 12) * 12) + 1;
    // Checked before the year is narrowed to an int. The lower bound is astronomical and equals
    // historical year -kMaxYear.
    if (astronomical < -kMaxYear + 1 || astronomical > kMaxYear)
        return std::nullopt;

    const qint64 seconds = hour * 3600 + minute * 60 + second;
    const qint64 extraDays = floorDiv(seconds, 86400);
    const qint64 secondOfDay = seconds - extraDays * 86400;
    // Counting from the first of the month carries any day: 31 April is 1 April plus 30 days, and
    // day 0 is the day before the first. A second of -1 gives extraDays -1 and 23:59:59.
    const qint64 jdn = julianDayNumber(int(astronomical), firstMonth, 1, calendar) + (day - 1) + extraDays;
    // The day or time may have carried the date out of range after the year check, so the result
    // is tested again.
    if (jdn < julianDayNumber(-kMaxYear + 1, 1, 1, calendar) || jdn > julianDayNumber(kMaxYear, 12, 31, calendar))
        return std::nullopt;

    int y, m, d;
    civilFromJulianDayNumber(jdn, calendar, y, m, d);
    // Built from fields directly: 29 February of a B.C. leap year is a real day here although
    // the checking constructor reads negative years astronomically.
    ChartDateTime result;
    result.m_year = y <= 0 ? y - 1 : y;
    result.m_month = m;
    result.m_day = d;
    result.m_hour = int(secondOfDay / 3600);
    result.m_minute = int(secondOfDay / 60 % 60);
    result.m_second = int(secondOfDay % 60);
    result.m_millisecond = 0;
    result.m_calendar = calendar;
    result.m_utc = utc;
    return result;
}

qint64 ChartDateTime::dayNumber() const
{
    return julianDayNumber(astronomicalYear(m_year), m_month, m_day, m_calendar);
}

qint64 ChartDateTime::toMSecsSinceEpoch() const
{
    // The UTC flag and the fold play no part; the fields alone decide the value.
    return (dayNumber() - kEpochJdn) * kMsPerDay
        + ((m_hour * 60 + m_minute) * 60 + m_second) * qint64(1000) + m_millisecond;
}

qint64 ChartDateTime::toSecsSinceEpoch() const
{
    return floorDiv(toMSecsSinceEpoch(), 1000);
}

QDateTime ChartDateTime::toQDateTime() const
{
    // Both calendars share day numbers, so a Julian 5 October 1582 comes out as Gregorian 15
    // October 1582.
    return QDateTime(QDate::fromJulianDay(dayNumber()),
                     QTime(m_hour, m_minute, m_second, m_millisecond), Qt::UTC);
}

ChartDateTime ChartDateTime::addMSecs(qint64 msecs) const
{
    // fromMSecsSinceEpoch marks its result as UTC, so the flag is put back. It throws when the sum
    // leaves the supported years.
    return fromMSecsSinceEpoch(toMSecsSinceEpoch() + msecs, m_calendar).withUtc(m_utc);
}

// Changes the label alone; the clock fields are not shifted.
ChartDateTime ChartDateTime::withUtc(bool utc) const
{
    ChartDateTime copy = *this;
    copy.m_utc = utc;
    return copy;
}

ChartDateTime ChartDateTime::withFold(bool fold) const
{
    ChartDateTime copy = *this;
    copy.m_fold = fold;
    return copy;
}

ChartDateTime ChartDateTime::toCalendar(CalendarType calendar) const
{
    return fromMSecsSinceEpoch(toMSecsSinceEpoch(), calendar).withUtc(m_utc).withFold(m_fold);
}

QString ChartDateTime::toIsoString() const
{
    // The sign is written outside the padding, so 1 BC gives "-0001".
    const QString year = m_year < 0 ? QStringLiteral("-%1").arg(-m_year, 4, 10, QLatin1Char('0'))
                                    : QStringLiteral("%1").arg(m_year, 4, 10, QLatin1Char('0'));
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7%8")
        .arg(year, two(m_month), two(m_day), two(m_hour), two(m_minute), two(m_second))
        .arg(m_millisecond, 3, 10, QLatin1Char('0'))
        .arg(m_utc ? QStringLiteral("Z") : QString());
}

} // namespace orvelle
