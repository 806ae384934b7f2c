// A royal-transit day as the day view's worker computes it: all-day and timed events, starts
// and ends to the minute (checked against a minute-by-minute probe), the noon result, sorting
// and the cancel flag.
#include "calc/calc.h"
#include "calc/royal_transit_day.h"
#include "core/app.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>

using namespace orvelle;

namespace {

class RoyalTransitDay : public ::testing::Test {
protected:
    void SetUp() override { App::setSettings(Settings()); }

    // Builds a request for one civil day against a fixed natal chart. The natal positions sit in a
    // static, so they are computed once, on the first call, which comes after SetUp has installed
    // the default settings.
    static RoyalTransitDayRequest requestFor(const ChartDateTime& day)
    {
        static const auto natal = [] {
            const double jd = julianDay(1984, 3, 14, 8.5, CalendarType::Gregorian);
            const CuspCollection cusps = Calc::houses(jd, 47.5, 19.04);
            return std::make_pair(Calc::planetPositions(jd, cusps.houses), Calc::fixedStars(jd));
        }();
        RoyalTransitDayRequest r;
        r.calcId = 7;
        r.dayStart = day;
        // 86399 seconds after a midnight start is 23:59:59, so the end still falls on the same
        // date.
        r.dayEnd = day.addSecs(86399);
        r.radixPlanets = natal.first;
        r.radixFixedStars = natal.second;
        r.timeZoneType = TimeZoneType::ZONE;
        r.timezone = QStringLiteral("Europe/Budapest");
        r.position = GeoPosition(19.04, 47.5);
        // Must come after the zone fields, because the conversion reads the time zone from r
        // itself.
        r.transitDateJD = royalTransitDayJulianDay(r, day.addSecs(12 * 3600));
        return r;
    }

    // An independent probe: it recomputes the keys in force at the single moment t and looks for
    // the given one. Natal and transit parts match on their last character alone, while the aspect
    // must match whole, so keys that differ only in earlier characters count as the same event.
    static bool active(const RoyalTransitDayRequest& r, const QList<FixedStarObjectPtr>& stars,
                       const RoyalTransitActiveKey& key, const ChartDateTime& t)
    {
        for (const RoyalTransitActiveKey& k : getRoyalTransitActiveKeys(r.radixFixedStars, r.radixPlanets, stars,
                                                                        royalTransitDayJulianDay(r, t)))
            if (k.natal.right(1) == key.natal.right(1) && k.transit.right(1) == key.transit.right(1) &&
                k.aspect == key.aspect)
                return true;
        return false;
    }
};

} // namespace

TEST_F(RoyalTransitDay, TimedEventsStartAndEndAtTheMinuteAProbeFinds)
{
    // The first of these days with a timed event serves; the Moon makes one within days.
    std::optional<RoyalTransitDayResult> found;
    // Declared outside the loop because the checks below need the request of the day found; the
    // loop condition stops before another day can overwrite it.
    RoyalTransitDayRequest request;
    for (int d = 1; d <= 20 && !found; ++d) {
        request = requestFor(ChartDateTime(2024, 5, d));
        auto result = computeRoyalTransitDay(request);
        ASSERT_TRUE(result);
        // Both lists must hold something, or the loops below would pass without checking anything.
        if (!result->timed.isEmpty() && !result->allDay.isEmpty())
            found = result;
    }
    ASSERT_TRUE(found) << "no day with both kinds of event";
    EXPECT_EQ(found->calcId, 7);
    const QList<FixedStarObjectPtr> stars = Calc::fixedStars(request.transitDateJD);

    for (const DailyTransitEvent& e : found->allDay) {
        EXPECT_TRUE(e.isAllDay);
        EXPECT_EQ(e.start, request.dayStart);
        EXPECT_EQ(e.end, request.dayEnd);
    }
    for (qsizetype i = 1; i < found->allDay.size(); ++i)
        EXPECT_LE(found->allDay[i - 1].key.natal, found->allDay[i].key.natal);

    for (qsizetype i = 0; i < found->timed.size(); ++i) {
        const DailyTransitEvent& e = found->timed[i];
        SCOPED_TRACE((e.key.natal + e.key.aspect + e.key.transit + QLatin1Char(' ') + e.start.toIsoString() +
                      QLatin1Char(' ') + e.end.toIsoString()).toStdString());
        EXPECT_FALSE(e.isAllDay);
        if (i > 0) {
            EXPECT_LE(found->timed[i - 1].start.toMSecsSinceEpoch(), e.start.toMSecsSinceEpoch());
        }
        EXPECT_EQ(e.start.second(), 0);
        EXPECT_TRUE(active(request, stars, e.key, e.start));
        // An event already on at midnight starts at dayStart, so the minute before it may well be
        // active and is not tested.
        if (e.start != request.dayStart) {
            EXPECT_FALSE(active(request, stars, e.key, e.start.addSecs(-60))) << "a minute earlier it was not on";
        }
        // The end is exclusive: an event on from 10:00 through 10:42 ends at 10:43, and going back
        // 60 seconds gives its last active minute.
        const ChartDateTime lastMinute = e.end.addSecs(-60);
        EXPECT_TRUE(active(request, stars, e.key, lastMinute));
        // With dayEnd at 23:59:59 the limit is 23:58:59. An end of 23:58:00 is probed, while
        // 23:59:00 or later is skipped, since the event may run on past midnight.
        if (e.end.toMSecsSinceEpoch() < request.dayEnd.toMSecsSinceEpoch() - 60000) {
            EXPECT_FALSE(active(request, stars, e.key, e.end)) << "a minute after its last minute it is off";
        }
    }

    // The noon result is the 12:00 sample.
    const RoyalTransitResult noon = getRoyalTransit(request.radixFixedStars, request.radixPlanets,
                                                    royalTransitDayJulianDay(request, request.dayStart.addSecs(12 * 3600)), stars);
    EXPECT_EQ(found->noon.items.size(), noon.items.size());
    EXPECT_EQ(found->noon.transitPlanets.size(), 10);
}

TEST_F(RoyalTransitDay, ACancelledRequestGivesNothing)
{
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(computeRoyalTransitDay(requestFor(ChartDateTime(2024, 5, 1)), &cancel));
}

TEST_F(RoyalTransitDay, SamplesReadTheClockAtTheChartsPlaceInTheGregorianCalendar)
{
    // Budapest is an hour ahead of UTC in early March, before summer time, so 12:00 there is 11.0
    // UT.
    RoyalTransitDayRequest r = requestFor(ChartDateTime(2024, 3, 5));
    EXPECT_DOUBLE_EQ(royalTransitDayJulianDay(r, ChartDateTime(2024, 3, 5, 12, 0, 0)),
                     julianDay(2024, 3, 5, 11.0, CalendarType::Gregorian));
    // The manual offset takes over although the zone name is still set: 12:00 minus 3 hours gives
    // 9.0.
    r.timeZoneType = TimeZoneType::MANUAL;
    r.manualOffsetSeconds = 3 * 3600;
    EXPECT_DOUBLE_EQ(royalTransitDayJulianDay(r, ChartDateTime(2024, 3, 5, 12, 0, 0)),
                     julianDay(2024, 3, 5, 9.0, CalendarType::Gregorian));
}
