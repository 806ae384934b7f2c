/*
 * Checks the conversions between calendar readings, Julian days and displayed text. A
 * ChartDateTime goes out through DateTimeExtension::toJulianDay and comes back through
 * DoubleExtension::toDateTime, and the result is compared with known values or with the reading
 * itself. Two year counts meet here: ChartDateTime uses historical years, where -1 is followed
 * directly by 1, while julianDay, julianDayNumber and their inverses use astronomical years with a
 * year 0. The display tests also depend on the app-wide language, so they set its code and then
 * call Texts::init before formatting.
 */
#include "core/time/chart_date_time.h"
#include "core/time/date_time_extension.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/text/texts.h"

#include <gtest/gtest.h>

using namespace orvelle;

namespace {
constexpr auto G = CalendarType::Gregorian;
// Two tests further down declare a local J with the same value, which hides this one inside them.
constexpr auto J = CalendarType::Julian;
}

TEST(JulianDay, OfReadingsInBothCalendarsWithHistoricalYears)
{
    // The calendar is passed separately and overrides the one in the reading, so the Julian rows
    // can leave the reading at its Gregorian default.
    struct Case {
        ChartDateTime reading;
        CalendarType calendar;
        double expected;
    };
    // Julian days begin at noon, so a reading at 12:00 gives a whole number and one at midnight
    // ends in .5. The last row carries 999 milliseconds that are absent from the expected value:
    // toJulianDay counts whole seconds only, and the missing 0.00001 day would be far outside the
    // tolerance of EXPECT_DOUBLE_EQ.
    const Case cases[] = {
        {ChartDateTime(2000, 1, 1, 12), G, 2451545.0},           // J2000
        {ChartDateTime(1582, 10, 15), G, 2299160.5},             // first Gregorian day
        {ChartDateTime(1582, 10, 4), J, 2299159.5},              // last Julian day, the day before
        {ChartDateTime(-4713, 1, 1, 12), J, 0.0},                // 4713 BC: the origin
        {ChartDateTime(-1, 1, 1, 12), J, 1721058.0},             // 1 BC is astronomical year 0
        {ChartDateTime(1, 1, 1, 12), J, 1721424.0},              // AD 1 follows one leap year later
        {ChartDateTime(1990, 6, 15, 6, 30, 45, 999), G, 2448057.5 + (6 + 30 / 60.0 + 45 / 3600.0) / 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading.toIsoString().toStdString());
        EXPECT_DOUBLE_EQ(DateTimeExtension::toJulianDay(c.reading, c.calendar), c.expected);
    }
    // Without a calendar the reading's own is used.
    EXPECT_DOUBLE_EQ(DateTimeExtension::toJulianDay(ChartDateTime(1582, 10, 4, 0, 0, 0, 0, J)), 2299159.5);
}

TEST(JulianDay, DayNumbersAgreeWithTheFractionalFormulaAndRoundTrip)
{
    // The integer day count that date arithmetic uses and the ephemeris-style formula must
    // name the same days, in both calendars and on both sides of year 0.
    for (CalendarType cal : {G, J}) {
        // These are astronomical years, so 0 is allowed. Year -4800 lies before day 0 of the count
        // (1 January -4712, Julian), so its day numbers are negative; division that truncates
        // towards zero instead of rounding down would show up there.
        for (int year : {-4800, -1001, -400, -100, -1, 0, 1, 4, 100, 1582, 1900, 2000, 2100, 3000}) {
            // January and February fall before a leap day and March and December after it, so a
            // leap day counted on the wrong side shifts some of these months.
            for (int month : {1, 2, 3, 12}) {
                SCOPED_TRACE(QStringLiteral("%1-%2 cal %3").arg(year).arg(month).arg(int(cal)).toStdString());
                const qint64 jdn = julianDayNumber(year, month, 1, cal);
                // The integer number names the day by its noon, hence the hour 12.0.
                EXPECT_DOUBLE_EQ(julianDay(year, month, 1, 12.0, cal), double(jdn));
                int y, m, d;
                civilFromJulianDayNumber(jdn, cal, y, m, d);
                EXPECT_EQ(y, year);
                EXPECT_EQ(m, month);
                EXPECT_EQ(d, 1);
                double hour;
                // A quarter day before noon is 06:00 on the same date. The value now has the
                // fraction .75, so this also shows that the date does not slip to the neighbouring
                // day.
                revJulianDay(double(jdn) - 0.25, cal, y, m, d, hour);
                EXPECT_EQ(y, year);
                EXPECT_EQ(d, 1);
                EXPECT_DOUBLE_EQ(hour, 6.0);
            }
        }
    }
}

TEST(ChartDateTime, RejectsFieldsOutOfRange)
{
    EXPECT_THROW(ChartDateTime(2023, 2, 29), Error);
    // 1900 is divisible by 100 but not by 400, so it has no 29 February in the Gregorian calendar.
    EXPECT_THROW(ChartDateTime(1900, 2, 29, 0, 0, 0, 0, G), Error);
    EXPECT_NO_THROW(ChartDateTime(1900, 2, 29, 0, 0, 0, 0, J)); // every fourth year in Julian
    EXPECT_THROW(ChartDateTime(2024, 13, 1), Error);
    // The constructor refuses hour 24 and minute 60 instead of carrying them; rollOver, tested at
    // the end, is the way to carry.
    EXPECT_THROW(ChartDateTime(2024, 1, 1, 24), Error);
    EXPECT_THROW(ChartDateTime(2024, 1, 1, 0, 60), Error);
    EXPECT_THROW(ChartDateTime(2024, 1, 1, 0, 0, 0, 1000), Error);
    // Historical years: 45 BC was a leap year, 44 BC was not, and there is no year 0.
    EXPECT_NO_THROW(ChartDateTime(-45, 2, 29, 0, 0, 0, 0, J));
    // The leap rule works on the astronomical year, which is one more than a negative historical
    // year: -45 becomes -44, divisible by 4, while -44 becomes -43, which is not.
    EXPECT_THROW(ChartDateTime(-44, 2, 29, 0, 0, 0, 0, J), Error);
    EXPECT_THROW(ChartDateTime(0, 6, 1), Error);
}

TEST(ChartDateTime, ArithmeticCarriesAcrossDaysInTheReadingsCalendar)
{
    EXPECT_EQ(ChartDateTime(2023, 12, 31, 23, 59, 59, 999).addMSecs(1), ChartDateTime(2024, 1, 1));
    // The same subtraction gives 29 or 28 February depending on the calendar stored in the
    // reading, because 1500 is a leap year only in the Julian one.
    EXPECT_EQ(ChartDateTime(1500, 3, 1, 0, 0, 0, 0, J).addSecs(-1), ChartDateTime(1500, 2, 29, 23, 59, 59, 0, J));
    EXPECT_EQ(ChartDateTime(1500, 3, 1, 0, 0, 0, 0, G).addSecs(-1), ChartDateTime(1500, 2, 28, 23, 59, 59, 0, G));
    EXPECT_EQ(ChartDateTime(1, 1, 1).addDays(-1), ChartDateTime(-1, 12, 31)); // no year 0
    EXPECT_EQ(ChartDateTime(1970, 1, 1).toMSecsSinceEpoch(), 0);
    // Half a second before the epoch is -500 ms, and seconds are rounded down to -1; plain integer
    // division would give 0.
    EXPECT_EQ(ChartDateTime(1969, 12, 31, 23, 59, 59, 500).toSecsSinceEpoch(), -1);
    // The calendars are ten days apart here, so the same day reads 4 October in one and 14 October
    // in the other.
    EXPECT_EQ(ChartDateTime(1582, 10, 4, 0, 0, 0, 0, J).toCalendar(G), ChartDateTime(1582, 10, 14));
    EXPECT_EQ(ChartDateTime::fromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7), Qt::UTC)),
              ChartDateTime(2024, 3, 5, 9, 5, 7));
    // The text keeps the historical year, so 44 BC is written -0044, whereas ISO 8601 counting
    // would make it -0043.
    EXPECT_EQ(ChartDateTime(-44, 3, 15, 9, 5, 7, 20).toIsoString(), QStringLiteral("-0044-03-15T09:05:07.020Z"));
}

TEST(JulianDayToDateTime, RoundsToTheNearestSecondWithCarry)
{
    // Builds a Julian day on 31 December 2024 from a clock time with fractional seconds. A double
    // of this size moves in steps of about 40 microseconds, far finer than the tenth of a second
    // between the first two cases.
    const auto jd = [](int h, int m, double s) { return julianDay(2024, 12, 31, h + m / 60.0 + s / 3600.0, G); };
    struct Case {
        double julianDay;
        ChartDateTime expected;
    };
    // 10:59:59.5 carries through the minute into the hour, and 23:59:59.7 carries through day,
    // month and year, so rounding has to happen before the fields are split.
    const Case cases[] = {
        {jd(10, 59, 59.5), ChartDateTime(2024, 12, 31, 11, 0, 0)},
        {jd(10, 59, 59.4), ChartDateTime(2024, 12, 31, 10, 59, 59)},
        {jd(23, 59, 59.7), ChartDateTime(2025, 1, 1, 0, 0, 0)},
        {2451545.0, ChartDateTime(2000, 1, 1, 12)},
        // Historical year: the ephemeris' year 0 comes back as 1 BC, -1.
        {julianDay(0, 3, 1, 12.0, J), ChartDateTime(-1, 3, 1, 12, 0, 0, 0, J)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toIsoString().toStdString());
        EXPECT_EQ(DoubleExtension::toDateTime(c.julianDay, c.expected.calendar()), c.expected);
    }
    // A NaN has no date, and it is reported as an Error instead of being turned into some
    // arbitrary reading.
    EXPECT_THROW(DoubleExtension::toDateTime(std::nan("")), Error);
}

TEST(JulianDayToDateTime, BeforeTheEraReadsTheDateItCameFrom)
{
    // The expected "B.C." comes from the loaded texts, so the language must be chosen before
    // Texts::init.
    App::setCurrentLanguageCode(QStringLiteral("en"));
    Texts::init();
    struct Case {
        ChartDateTime reading;
        const char* shown;
    };
    const Case cases[] = {
        {ChartDateTime(-44, 3, 15, 12, 0, 0, 0, J), "B.C. 44. 03. 15. 12:00:00"},
        {ChartDateTime(-45, 2, 29, 6, 30, 0, 0, J), "B.C. 45. 02. 29. 06:30:00"}, // a leap day
        {ChartDateTime(-1, 12, 31, 23, 59, 59, 0, J), "B.C. 1. 12. 31. 23:59:59"},
        {ChartDateTime(1, 1, 1, 0, 0, 0, 0, J), "1. 01. 01. 00:00:00"},
        {ChartDateTime(-4713, 1, 1, 12, 0, 0, 0, J), "B.C. 4713. 01. 01. 12:00:00"},
        {ChartDateTime(-500, 6, 21, 4, 5, 6), "B.C. 500. 06. 21. 04:05:06"}, // Gregorian
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // A Julian day does not carry a calendar, so the way back has to be told which one to use.
        // Going out, the reading supplies its own.
        const ChartDateTime back = DoubleExtension::toDateTime(DateTimeExtension::toJulianDay(c.reading), c.reading.calendar());
        EXPECT_EQ(back, c.reading);
        EXPECT_EQ(DateTimeExtension::YYMMDDHHmmss(back), QString::fromUtf8(c.shown));
    }
    // A carry across the era: half a second before AD 1 rounds into it.
    const double lastHalfSecond = julianDay(0, 12, 31, 24 - 0.5 / 3600, J);
    // The astronomical year 0 is 1 BC, so the instant is 23:59:59.5 on 31 December 1 BC, and the
    // next historical year is 1.
    EXPECT_EQ(DoubleExtension::toDateTime(lastHalfSecond, J), ChartDateTime(1, 1, 1, 0, 0, 0, 0, J));
}

TEST(JulianDayToDateTime, InAZoneGivesTheWallClock)
{
    // Noon UTC in January is 13:00 in Budapest, one hour ahead in winter. The trailing false in
    // the expected reading marks it as local time, not UTC.
    const ChartDateTime local = DoubleExtension::toDateTime(2451545.0, G, QStringLiteral("Europe/Budapest"));
    EXPECT_EQ(local, ChartDateTime(2000, 1, 1, 13, 0, 0, 0, G, false));
    // An unknown zone name is an error; falling back to UTC would give a wrong clock time without
    // notice.
    EXPECT_THROW(DoubleExtension::toDateTime(2451545.0, G, QStringLiteral("Mars/Olympus")), Error);
}

TEST(DecimalHours, AsTimeText)
{
    // Hours are not wrapped at 24, so 105.0 stays 105:00:00. The half second in the last case is
    // dropped and leaves 07, unlike toDateTime, which rounds 59.5 up.
    const std::pair<double, const char*> cases[] = {
        {13.5, "13:30:00"}, {0.25, "00:15:00"}, {105.0, "105:00:00"}, {9.0 + 5 / 60.0 + 7.5 / 3600, "09:05:07"},
    };
    for (const auto& [hours, text] : cases)
        EXPECT_EQ(DoubleExtension::toTimeString(hours), QString::fromUtf8(text)) << hours;
}

TEST(DateTexts, PadFieldsPrefixTheEraAndNameTheJulianCalendarAfter1582)
{
    const auto J = CalendarType::Julian;
    const ChartDateTime modern(2024, 3, 5, 9, 5, 7);
    const ChartDateTime caesar(-44, 3, 15, 12, 0, 0);
    const ChartDateTime early(33, 1, 2);
    // Thirteen days behind the Gregorian calendar in 2026, so toCalendar turns it into 13 March in
    // the last row.
    const ChartDateTime julianReturn(2026, 2, 28, 0, 44, 30, 0, J);
    struct Case {
        const char* language;
        ChartDateTime dateTime;
        QString (*format)(const ChartDateTime&);
        const char* expected;
    };
    // The era prefix depends on the sign of the year and the calendar note on the year being after
    // 1582: a Julian 31 December 1582 has no note, 1 January 1583 has one. The note follows the
    // time when there is one.
    const Case cases[] = {
        {"en", modern, DateTimeExtension::YYMMDD, "2024. 03. 05."},
        {"en", modern, DateTimeExtension::YYMM, "2024. 03"},
        {"en", modern, DateTimeExtension::HHmmss, "09:05:07"},
        {"en", modern, DateTimeExtension::YYMMDDHHmmss, "2024. 03. 05. 09:05:07"},
        {"en", early, DateTimeExtension::YYMMDD, "33. 01. 02."},
        {"en", caesar, DateTimeExtension::YYMMDD, "B.C. 44. 03. 15."},
        {"en", ChartDateTime(-1, 1, 1), DateTimeExtension::YYMM, "B.C. 1. 01"},
        {"hu", caesar, DateTimeExtension::YYMMDD, "i.e. 44. 03. 15."},
        {"hu", caesar, DateTimeExtension::YYMMDDHHmmss, "i.e. 44. 03. 15. 12:00:00"},
        {"hu", modern, DateTimeExtension::YYMMDD, "2024. 03. 05."},
        // Read as Gregorian after 1582 unless the date says otherwise.
        {"en", julianReturn, DateTimeExtension::YYMMDDHHmmss, "2026. 02. 28. 00:44:30 (Julian)"},
        {"hu", julianReturn, DateTimeExtension::YYMMDD, "2026. 02. 28. (Julián)"},
        {"en", ChartDateTime(1583, 1, 1, 0, 0, 0, 0, J), DateTimeExtension::YYMMDD, "1583. 01. 01. (Julian)"},
        {"en", ChartDateTime(1582, 12, 31, 0, 0, 0, 0, J), DateTimeExtension::YYMMDD, "1582. 12. 31."},
        {"en", ChartDateTime(-44, 3, 15, 12, 0, 0, 0, J), DateTimeExtension::YYMMDDHHmmss, "B.C. 44. 03. 15. 12:00:00"},
        {"en", julianReturn.toCalendar(CalendarType::Gregorian), DateTimeExtension::YYMMDD, "2026. 03. 13."},
    };
    // The language is app-wide state, so it is kept here and put back after the loop. The loop
    // uses EXPECT, which carries on after a failure, so a mismatch does not skip the restoring.
    const QString language = App::currentLanguageCode();
    for (const Case& c : cases) {
        App::setCurrentLanguageCode(QString::fromUtf8(c.language));
        Texts::init();
        EXPECT_EQ(c.format(c.dateTime), QString::fromUtf8(c.expected)) << c.language << " " << c.expected;
    }
    App::setCurrentLanguageCode(language);
    Texts::init();
}

TEST(ChartDateTime, RollOverCarriesFieldsPastTheirRangesWithHistoricalYears)
{
    const auto J = CalendarType::Julian;
    struct Case {
        const char* name;
        // Empty when the fields name no reading at all; rollOver reports that this way, while the
        // constructor throws.
        std::optional<ChartDateTime> got;
        std::optional<ChartDateTime> want;
    };
    // Offsets add up before anything is judged, so minute -1 with second 60 lands exactly on
    // midnight. Day 0 is the last day of the month before, and month 0 the December of the year
    // before. Only the year itself has no such meaning for 0. The huge month count is near the
    // 64-bit limit of about 9.22e18 and must give an empty result, not a wrapped date.
    const Case cases[] = {
        {"31 April", ChartDateTime::rollOver(2024, 4, 31), ChartDateTime(2024, 5, 1)},
        {"month 13", ChartDateTime::rollOver(2023, 13, 5, 10), ChartDateTime(2024, 1, 5, 10)},
        {"month 0", ChartDateTime::rollOver(2024, 0, 15), ChartDateTime(2023, 12, 15)},
        {"day 0", ChartDateTime::rollOver(2024, 3, 0), ChartDateTime(2024, 2, 29)},
        {"hour 24", ChartDateTime::rollOver(2024, 12, 31, 24), ChartDateTime(2025, 1, 1)},
        {"minute -1", ChartDateTime::rollOver(2024, 1, 1, 0, -1, 0), ChartDateTime(2023, 12, 31, 23, 59, 0)},
        {"second 60", ChartDateTime::rollOver(2023, 12, 31, 23, 59, 60), ChartDateTime(2024, 1, 1)},
        {"minute -1 and second 60 cancel", ChartDateTime::rollOver(2024, 1, 1, 0, -1, 60), ChartDateTime(2024, 1, 1)},
        {"30 February", ChartDateTime::rollOver(1900, 2, 30), ChartDateTime(1900, 3, 2)},
        {"no year 0: 1 BC rolls into AD 1", ChartDateTime::rollOver(-1, 12, 31, 24), ChartDateTime(1, 1, 1)},
        {"and back", ChartDateTime::rollOver(1, 1, 0), ChartDateTime(-1, 12, 31)},
        {"month 13 of 44 BC", ChartDateTime::rollOver(-44, 13, 1), ChartDateTime(-43, 1, 1)},
        {"the Julian calendar's own leap day", ChartDateTime::rollOver(1500, 2, 29, 0, 0, 0, J), ChartDateTime(1500, 2, 29, 0, 0, 0, 0, J)},
        {"a local reading stays local", ChartDateTime::rollOver(2024, 1, 32, 0, 0, 0, CalendarType::Gregorian, false),
         ChartDateTime(2024, 2, 1, 0, 0, 0, 0, CalendarType::Gregorian, false)},
        {"year 0 does not exist", ChartDateTime::rollOver(0, 1, 1), std::nullopt},
        {"beyond the years a reading holds", ChartDateTime::rollOver(999999999999LL, 1, 1), std::nullopt},
        {"far too many months", ChartDateTime::rollOver(2024, 9000000000000000000LL, 1), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two empty optionals compare equal, and an empty one never equals a date, so the failing
        // rows need no separate check.
        EXPECT_EQ(c.got, c.want);
    }
    const auto leap = ChartDateTime::rollOver(-1, 3, 0, 0, 0, 0, J);
    // Stops the test here if the result is empty, because the next line dereferences it.
    ASSERT_TRUE(leap);
    EXPECT_EQ(leap->day(), 29) << "1 BC (astronomical year 0) has 29 February";
}
