// A chart's reading under its time rule: local apparent time is sundial time, so at its noon the
// Sun stands on the meridian; local mean time is the longitude's hours alone.
#include "calc/calc.h"
#include "calc/chart_clock.h"
#include "calc/ephemeris.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/settings/settings.h"
#include "core/time/date_time_extension.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace orvelle;

namespace {

// Sydney as the filed chart has it: 151.2 degrees east is 10:04:48 of mean time.
const GeoLocation kSydneyLat(QStringLiteral("Sydney"), GeoPosition(151.2, -33.87), QStringLiteral("AU"),
                             QStringLiteral("Australia/Sydney"));

RadixChartFields sydneyNoon(TimeZoneType rule)
{
    RadixChartFields f;
    f.dateTime = ChartDateTime(1456, 8, 11, 12, 0, 0, 0, CalendarType::Julian);
    f.timeZoneType = rule;
    f.location = kSydneyLat;
    f.calendarType = 0;
    return f;
}

class SundialTime : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }
};

} // namespace

TEST_F(SundialTime, ApparentNoonPutsTheSunOnTheMeridianAndMeanNoonIsTheLongitudesHours)
{
    const CalculationResult apparent = Calc::radixFromHoroscope(sydneyNoon(TimeZoneType::LAT), false, false);
    ASSERT_FALSE(apparent.planets.isEmpty());
    const double sun = apparent.planets.first()->longitude;
    // The Sun's ecliptic latitude is a fraction of an arcsecond: culminating, it stands at the MC.
    EXPECT_LT(std::abs(std::remainder(apparent.MC->longitude - sun, 360.0)), 0.005)
        << "MC " << apparent.MC->longitude << " Sun " << sun;
    EXPECT_EQ(apparent.gmt.timezone, QString());
    EXPECT_FALSE(apparent.gmt.isDST);
    // 11 August 1456 of the Julian calendar is the 20th of the Gregorian: the sundial is then some
    // 2 min 40 s behind the mean clock, so apparent noon comes at about 01:57:52 UT.
    const qint64 afterMeanNoon = apparent.gmt.time.toMSecsSinceEpoch()
        - ChartDateTime(1456, 8, 11, 1, 55, 12, 0, CalendarType::Julian).toMSecsSinceEpoch();
    EXPECT_NEAR(afterMeanNoon / 1000.0, 160, 3);

    // Local mean time stays the longitude's hours, to the millisecond.
    const CalculationResult mean = Calc::radixFromHoroscope(sydneyNoon(TimeZoneType::LMT), false, false);
    EXPECT_EQ(mean.gmt.time, ChartDateTime(1456, 8, 11, 1, 55, 12, 0, CalendarType::Julian));
    EXPECT_GT(std::abs(std::remainder(mean.MC->longitude - mean.planets.first()->longitude, 360.0)), 0.6);
}

// The sign and size of the equation of time over a year, and the reading back from the instant.
TEST_F(SundialTime, TheSundialRunsAheadInNovemberAndBehindInFebruaryAndReadsBack)
{
    struct Case {
        int month, day;
        double apparentAheadMinutes; // apparent minus mean time
    } cases[] = {{11, 3, 16.4}, {2, 11, -14.2}, {4, 15, 0.0}, {7, 26, -6.5}};
    const GeoPosition greenwich(0.0, 51.48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        const ChartDateTime noon(2021, c.month, c.day, 12, 0, 0);
        const TimeZoneInfo u = ChartClock::toUniversal(noon, TimeZoneType::LAT, greenwich, QString());
        const double ahead = (noon.toMSecsSinceEpoch() - u.time.toMSecsSinceEpoch()) / 60000.0;
        EXPECT_NEAR(ahead, c.apparentAheadMinutes, 0.3);
        const ChartDateTime back = ChartClock::toReading(u.time, TimeZoneType::LAT, greenwich, QString());
        EXPECT_LE(std::abs(back.toMSecsSinceEpoch() - noon.toMSecsSinceEpoch()), 1);
    }
    // The other rules are the core conversion's.
    const ChartDateTime reading(2021, 7, 26, 12, 0, 0);
    for (TimeZoneType rule : {TimeZoneType::ZONE, TimeZoneType::GMT, TimeZoneType::LMT, TimeZoneType::MANUAL})
        EXPECT_EQ(ChartClock::toUniversal(reading, rule, GeoPosition(19.04, 47.5), QStringLiteral("Europe/Budapest"), 5400),
                  DateTimeExtension::toGMT(reading, rule, GeoPosition(19.04, 47.5), QStringLiteral("Europe/Budapest"), 5400));
    EXPECT_THROW(ChartClock::toUniversal(reading, TimeZoneType::LAT, std::nullopt, QString()), Error);
}

// Under zone time a step shorter than a day moves the instant by exactly the step, across the
// hour the clocks go back; a whole day keeps the clock time; other rules step the fields.
TEST(ChartClockSteps, StepsMoveTheInstantAndKeepTheFoldOfAReadingStillRepeated)
{
    const QString budapest = QStringLiteral("Europe/Budapest");
    const GeoPosition place(19.04, 47.5);
    struct Case {
        ChartDateTime from;
        qint64 step;
        ChartDateTime to;
    } const cases[] = {
        {ChartDateTime(2026, 10, 25, 2, 30, 11).withFold(true), 1, ChartDateTime(2026, 10, 25, 2, 30, 12).withFold(true)},
        {ChartDateTime(2026, 10, 25, 2, 30, 11).withFold(true), -3600, ChartDateTime(2026, 10, 25, 2, 30, 11)},
        {ChartDateTime(2026, 10, 25, 2, 30, 11), 3600, ChartDateTime(2026, 10, 25, 2, 30, 11).withFold(true)},
        {ChartDateTime(2026, 10, 25, 2, 59, 59), 1, ChartDateTime(2026, 10, 25, 2, 0, 0).withFold(true)},
        {ChartDateTime(2026, 10, 25, 2, 0, 0).withFold(true), -1, ChartDateTime(2026, 10, 25, 2, 59, 59)},
        {ChartDateTime(2026, 10, 25, 1, 30, 0), 36000, ChartDateTime(2026, 10, 25, 10, 30, 0)},
        {ChartDateTime(2026, 10, 25, 2, 30, 0).withFold(true), 86400, ChartDateTime(2026, 10, 26, 2, 30, 0)},
        {ChartDateTime(2026, 10, 24, 2, 30, 0), 86400, ChartDateTime(2026, 10, 25, 2, 30, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toIsoString().toStdString() + (c.from.fold() ? " later" : "") + " by " +
                     std::to_string(c.step));
        const ChartDateTime to = ChartClock::stepped(c.from, c.step, TimeZoneType::ZONE, place, budapest);
        EXPECT_EQ(to, c.to);
        EXPECT_EQ(to.fold(), c.to.fold());
        if (c.step % 86400 != 0)
            EXPECT_EQ(ChartClock::toUniversal(to, TimeZoneType::ZONE, place, budapest).time.toMSecsSinceEpoch() -
                          ChartClock::toUniversal(c.from, TimeZoneType::ZONE, place, budapest).time.toMSecsSinceEpoch(),
                      c.step * 1000);
    }
    EXPECT_EQ(ChartClock::stepped(ChartDateTime(1500, 2, 28, 23, 59, 59, 0, CalendarType::Julian), 1,
                                  TimeZoneType::LMT, place, budapest),
              ChartDateTime(1500, 2, 29, 0, 0, 0, 0, CalendarType::Julian));
}

namespace {

class SkippedClockTime : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }
};

} // namespace

// A clock time the zone skipped is cast for the reading past the gap, its date too when the day
// moves (Samoa skipped 30 December 2011); every other reading stands as it is, fold included.
TEST_F(SkippedClockTime, IsCastForTheReadingPastTheGap)
{
    const QString apia = QStringLiteral("Pacific/Apia");
    const QString budapest = QStringLiteral("Europe/Budapest");
    struct Case {
        ChartDateTime reading;
        TimeZoneType rule;
        QString zone;
        ChartDateTime cast;
    } const cases[] = {
        {ChartDateTime(2011, 12, 30, 12, 0), TimeZoneType::ZONE, apia, ChartDateTime(2011, 12, 31, 12, 0)},
        {ChartDateTime(2011, 12, 29, 12, 0), TimeZoneType::ZONE, apia, ChartDateTime(2011, 12, 29, 12, 0)},
        {ChartDateTime(1990, 3, 25, 2, 30, 15), TimeZoneType::ZONE, budapest, ChartDateTime(1990, 3, 25, 3, 30, 15)},
        {ChartDateTime(2026, 10, 25, 2, 30).withFold(true), TimeZoneType::ZONE, budapest,
         ChartDateTime(2026, 10, 25, 2, 30).withFold(true)},
        {ChartDateTime(1990, 3, 25, 2, 30), TimeZoneType::GMT, budapest, ChartDateTime(1990, 3, 25, 2, 30)},
        {ChartDateTime(1990, 3, 25, 2, 30), TimeZoneType::LMT, budapest, ChartDateTime(1990, 3, 25, 2, 30)},
        {ChartDateTime(2026, 1, 15, 12, 0), TimeZoneType::ZONE, QStringLiteral("Europe/Dublin"),
         ChartDateTime(2026, 1, 15, 12, 0)},
    };
    const GeoPosition place(19.04, 47.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone.toStdString() + " " + c.reading.toIsoString().toStdString());
        const ChartDateTime cast = ChartClock::castReading(c.reading, c.rule, place, c.zone);
        EXPECT_EQ(cast, c.cast);
        EXPECT_EQ(cast.fold(), c.cast.fold());
        // The computation's one resolution of the clock gives both answers alike.
        const ChartClock::Resolved once = ChartClock::resolve(c.reading, c.rule, place, c.zone);
        const TimeZoneInfo universal = ChartClock::toUniversal(c.reading, c.rule, place, c.zone);
        EXPECT_EQ(once.cast, cast);
        EXPECT_EQ(once.cast.fold(), cast.fold());
        EXPECT_EQ(once.universal.time, universal.time);
        EXPECT_EQ(once.universal.isDST, universal.isDST);
        EXPECT_EQ(once.universal.timezone, universal.timezone);
    }

    // The computed chart shows the reading it is cast for beside its instant.
    RadixChartFields f;
    f.dateTime = ChartDateTime(2011, 12, 30, 12, 0);
    f.timeZoneType = TimeZoneType::ZONE;
    f.location = GeoLocation(QStringLiteral("Apia"), GeoPosition(-171.76, -13.83), QStringLiteral("WS"), apia);
    const CalculationResult r = Calc::radixFromHoroscope(f, false, false);
    EXPECT_EQ(r.gmt.time, ChartDateTime(2011, 12, 30, 22, 0));
    EXPECT_EQ(r.dateTime, ChartDateTime(2011, 12, 31, 12, 0));
}
