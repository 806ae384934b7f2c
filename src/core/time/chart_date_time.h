#pragma once
// A chart's date-time: plain calendar fields, read in the Gregorian or the Julian calendar, with
// historical years (-1 is 1 BC; there is no year 0). QDateTime cannot serve: it has no Julian
// calendar, and a chart's reading is only fields (the civil clock at the place, held as if it
// were UTC).
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace orvelle {

// The ephemeris calendar flag: stored as 0 (Julian) and 1 (Gregorian).
enum class CalendarType : int { Julian = 0, Gregorian = 1 };

// Historical years (-1 is 1 BC, no year 0) to the astronomical ones of the calendar arithmetic
// (0 is 1 BC), and back.
constexpr int astronomicalYear(int historical) { return historical < 0 ? historical + 1 : historical; }
// An Error for a year with no historical number in an int (the smallest int).
int historicalYear(int astronomical);

// Julian day number (the day starting at noon) of a civil date, and back. The year is
// astronomical (0 is 1 BC). Exact integer arithmetic, agreeing with swe_julday/swe_revjul.
qint64 julianDayNumber(int year, int month, int day, CalendarType calendar);
void civilFromJulianDayNumber(qint64 jdn, CalendarType calendar, int& year, int& month, int& day);

// Julian day of a civil date and decimal hour (astronomical year), and back: the same
// arithmetic as swe_julday and swe_revjul, to the last bit. Going back, a Julian day that is not
// finite or whose year an int cannot hold is an Error, as is a day number that far out.
double julianDay(int year, int month, int day, double hour, CalendarType calendar);
void revJulianDay(double jd, CalendarType calendar, int& year, int& month, int& day, double& hour);

class ChartDateTime {
public:
    // 1970-01-01 00:00:00 UTC, Gregorian.
    ChartDateTime() = default;
    // Throws Error when a field is out of range (year 0 included) or the day does not exist in the
    // calendar.
    ChartDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                  int millisecond = 0, CalendarType calendar = CalendarType::Gregorian,
                  bool utc = true);

    // The UTC reading of an instant (milliseconds since 1970-01-01 00:00 UTC).
    static ChartDateTime fromMSecsSinceEpoch(qint64 msecs,
                                             CalendarType calendar = CalendarType::Gregorian);
    // The fields of a QDateTime as it shows them (its own time spec), Gregorian.
    static ChartDateTime fromQDateTime(const QDateTime& dateTime);
    static ChartDateTime currentUtc();

    // Fields that may run past their ranges, carried as a calendar carries them: 31 April is
    // 1 May, month 13 January of the next year, day 0 the last day of the month before, hour 24
    // the next midnight, minute and second -1 or 60 alike. The year is historical (-1 is 1 BC,
    // there is no year 0), so the day after 31 December 1 BC is 1 January AD 1. None for year 0
    // and for a result beyond the years a reading holds, never an error.
    static std::optional<ChartDateTime> rollOver(qint64 year, qint64 month, qint64 day,
                                                 qint64 hour = 0, qint64 minute = 0,
                                                 qint64 second = 0,
                                                 CalendarType calendar = CalendarType::Gregorian,
                                                 bool utc = true);

    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }
    int millisecond() const { return m_millisecond; }
    CalendarType calendar() const { return m_calendar; }
    bool isUtc() const { return m_utc; }
    // A reading that its zone's clock shows twice (the hour after the clocks go back) stands for
    // the later of its two instants when set; arithmetic on the fields makes a new reading, which
    // does not carry it.
    bool fold() const { return m_fold; }
    ChartDateTime withFold(bool fold) const;

    // Milliseconds since the epoch with the fields read as UTC.
    qint64 toMSecsSinceEpoch() const;
    // Whole seconds since the epoch (floored), as the chart database stores a reading.
    qint64 toSecsSinceEpoch() const;
    // The fields as a UTC QDateTime (Gregorian; converted when the reading is Julian).
    QDateTime toQDateTime() const;

    // Plain arithmetic on the fields (no daylight saving), in the reading's own calendar; 31
    // December 1 BC is followed by 1 January AD 1.
    ChartDateTime addMSecs(qint64 msecs) const;
    ChartDateTime addSecs(qint64 secs) const { return addMSecs(secs * 1000); }
    ChartDateTime addDays(qint64 days) const { return addMSecs(days * 86400000); }

    ChartDateTime withUtc(bool utc) const;
    // The same instant's fields in the other calendar.
    ChartDateTime toCalendar(CalendarType calendar) const;

    // "2024-03-05T09:05:07.000Z" (no "Z" for a local reading); negative years signed.
    QString toIsoString() const;

    // Equal when every field, the calendar, the UTC flag and the fold agree.
    bool operator==(const ChartDateTime& other) const = default;

private:
    qint64 dayNumber() const;

    int m_year = 1970;
    int m_month = 1;
    int m_day = 1;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    int m_millisecond = 0;
    CalendarType m_calendar = CalendarType::Gregorian;
    bool m_utc = true;
    bool m_fold = false;
};

// The present instant as a UTC reading. Pages that show "now" take one, so that a test can
// fix the instant; none means the computer's clock (ChartDateTime::currentUtc).
using InstantClock = std::function<ChartDateTime()>;

} // namespace orvelle
