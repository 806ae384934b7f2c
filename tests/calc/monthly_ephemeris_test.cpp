/*
 * Checks the ephemeris table from its calendar up: month lengths, the fixed column order, the
 * daily rows against direct calls of the wrapper, and the progress, cancel and error paths of a
 * month's calculation. Years are historical, with no year 0, while julianDay takes astronomical
 * ones. Bad input throws, whereas a cancel returns an empty optional.
 */
#include "calc/ephemeris.h"
#include "calc/monthly_ephemeris.h"
#include "core/time/chart_date_time.h"
#include "core/errors.h"
#include "core/num_extension.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace orvelle;

TEST(MonthlyEphemeris, DaysInMonthFollowTheGregorianLeapRuleForEveryHistoricalYear)
{
    // A negative year gains one before the leap rule: -5 becomes -4 and is leap, -101 becomes -100
    // and is not, -401 becomes -400 and is leap again.
    struct Case {
        int year, month, days;
    } const cases[] = {
        {2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2100, 2, 28}, {-1, 2, 29},
        {-2, 2, 28},   {-5, 2, 29},   {-4, 2, 28},   {-101, 2, 28}, {-401, 2, 29}, {2023, 1, 31}, {2023, 4, 30},
        {2023, 12, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
        EXPECT_EQ(Ephemeris::daysInMonth(c.year, c.month), c.days);
    }
    EXPECT_THROW(Ephemeris::daysInMonth(2024, 0), Error);
    EXPECT_THROW(Ephemeris::daysInMonth(2024, 13), Error);
    EXPECT_THROW(Ephemeris::daysInMonth(0, 1), Error);
}

TEST(MonthlyEphemeris, ABcYearIsReadAsTheHistoricalYear)
{
    // 1 BC is the astronomical year 0.
    const EphemerisDay day = Ephemeris::calculateDay(-1, 3, 1);
    const double jd = julianDay(0, 3, 1, 0.0, CalendarType::Gregorian);
    EXPECT_NEAR(day.longitudes[0], NumExtension::normalize(eph::calc(jd, 0).lon), 1e-9);
    EXPECT_THROW(Ephemeris::calculateMonth(0, 1), Error);
}

TEST(MonthlyEphemeris, ColumnsAreTheTenPlanetsThenTheTrueAndTheMeanNode)
{
    const auto& columns = Ephemeris::columns();
    ASSERT_EQ(columns.size(), 12);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(columns[i].planet.index(), i);
        EXPECT_EQ(columns[i].body, i);
    }
    EXPECT_EQ(columns[10].planet, Planet::MOON_ASC_NODE);
    EXPECT_EQ(columns[10].body, eph::TrueNode);
    // Both node columns carry the same planet, so only the body tells them apart; a search by
    // planet alone cannot.
    EXPECT_EQ(columns[11].planet, Planet::MOON_ASC_NODE);
    EXPECT_EQ(columns[11].body, eph::MeanNode);
}

// Every row at 0h UT of its day, the longitudes as the wrapper gives them and the sidereal time of that
// moment; progress after every seventh day and the last one.
TEST(MonthlyEphemeris, MonthRowsAndProgress)
{
    struct Case {
        int year, month;
        QList<int> progress;
    } const cases[] = {
        {2023, 2, {7, 14, 21, 28}},
        {2024, 2, {7, 14, 21, 28, 29}},
        {1900, 1, {7, 14, 21, 28, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
        QList<int> progress;
        const auto days = Ephemeris::calculateMonth(c.year, c.month, [&](int done, int total) {
            EXPECT_EQ(total, Ephemeris::daysInMonth(c.year, c.month));
            progress.append(done);
        });
        // In a 28-day month the last day is also a seventh one and is reported once; 29 and 31 add
        // a final call.
        EXPECT_EQ(progress, c.progress);
        ASSERT_TRUE(days.has_value());
        ASSERT_EQ(days->size(), Ephemeris::daysInMonth(c.year, c.month));
        // The last row would show a day step that drifts, which the first cannot.
        for (const EphemerisDay& d : {days->first(), days->last()}) {
            const double jd = julianDay(c.year, c.month, d.day, 0.0, CalendarType::Gregorian);
            EXPECT_DOUBLE_EQ(d.siderealTime, eph::siderealTime(jd));
            ASSERT_EQ(d.longitudes.size(), 12);
            for (int i = 0; i < 12; ++i) {
                EXPECT_GE(d.longitudes[i], 0.0);
                EXPECT_LT(d.longitudes[i], 360.0);
                EXPECT_NEAR(d.longitudes[i], eph::calc(jd, Ephemeris::columns()[i].body).lon, 1e-9);
            }
        }
        EXPECT_EQ(days->first().day, 1);
        EXPECT_EQ(days->last().day, days->size());
        // The true and the mean node differ (by up to about two degrees), so both were computed.
        EXPECT_NE(days->first().longitudes[10], days->first().longitudes[11]);
    }
}

TEST(MonthlyEphemeris, AFailureThrowsAndACancelGivesNothing)
{
    int calls = 0;
    EXPECT_THROW(Ephemeris::calculateMonth(2024, 13, [&](int, int) { ++calls; }), Error);
    // The month is rejected before any progress is reported.
    EXPECT_EQ(calls, 0);
    // Beyond the data files' range (and the analytical theory's).
    EXPECT_THROW(Ephemeris::calculateMonth(-20000, 1), Error);

    // The flag is raised inside the first progress call, at day 7. No call for day 14 may follow,
    // and the seven rows already done are not handed back as a partial month.
    std::atomic<bool> cancel{false};
    QList<int> progress;
    const auto days = Ephemeris::calculateMonth(
        2024, 1,
        [&](int done, int) {
            progress.append(done);
            cancel = true;
        },
        &cancel);
    EXPECT_FALSE(days.has_value());
    EXPECT_EQ(progress, QList<int>{7});
}
