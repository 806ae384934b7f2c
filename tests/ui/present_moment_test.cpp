// "Now" is an instant: every page that starts at the present shows, for one instant, the same
// moment and the same chart whatever zone the computer is set to, read as the civil time of the
// chart's place (or the place the page works at) by that place's zone rule.
#include "ui_support.h"
#include "chart_places.h"

#include "support/chart_database.h"
#include "support/process_zone.h"

#include "calc/returns.h"
#include "core/time/date_time_extension.h"
#include "storage/horoscope_manager.h"
#include "ui/editing/notebook_page.h"
#include "ui/frames/frame_support.h"
#include "ui/rectification/primary_directions_page.h"
#include "ui/rectification/tertiary_directions_page.h"
#include "ui/returns/ephemeris_page.h"
#include "ui/returns/quartals_page.h"
#include "ui/returns/revolutions_page.h"
#include "ui/returns/solar_ingress_page.h"
#include "ui/returns/synodic_lunations_page.h"
#include "ui/transits/daily_view_page.h"
#include "ui/transits/royal_transit_page.h"
#include "ui/transits/transit_page.h"
#include "ui/transits/transits_page.h"
#include "ui/views/tables/horoscope_details_table.h"
#include "ui/window/chart_sync.h"
#include "ui/window/home_page.h"
#include "wheel/astrogram_controller.h"

using namespace orvelle;
using namespace orvelle::test;

namespace {

class PresentMoment : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        ensureKeyStorage();
        freshChartDatabase();
        HoroscopeManager::reset();
        AstrogramController::instance().setType(AstrogramType::radix);
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Anna");
        o.location = kBudapest;
        chart = std::make_shared<RadixHoroscope>(ChartDateTime(1984, 3, 14, 9, 30, 0), o);
        HoroscopeManager::open(chart);
        settle();
        // An hour after the Sun's return of 2024: a clock read in a zone west of Greenwich puts
        // the present before it, one read in UTC an hour early at the place.
        const QList<RevolutionResult> sunReturn = calcRevolutions(
            Planet::SUN, kBudapest.position, 1, 1, chart->result->julianDay, julianDay(2024, 3, 1, 0, CalendarType::Gregorian));
        ASSERT_EQ(sunReturn.size(), 1);
        returnDay = sunReturn.first().julianDay;
        const ChartDateTime atReturn = DoubleExtension::toDateTime(returnDay);
        instant = atReturn.addMSecs(-atReturn.millisecond()).addSecs(3600);
        // Budapest keeps winter time until the end of March.
        atPlace = instant.addSecs(3600);
    }
    void TearDown() override
    {
        host.reset();
        settle();
        HoroscopeManager::reset();
    }
    template <class W>
    W* hosted(W* w)
    {
        host = hostWindow(900, 800);
        w->setParent(host.get());
        w->setGeometry(0, 0, 600, 800);
        w->show();
        settle();
        return w;
    }
    InstantClock clock() const
    {
        return [t = instant] { return t; };
    }

    RadixHoroscopePtr chart;
    double returnDay = 0;
    ChartDateTime instant;
    ChartDateTime atPlace;
    std::unique_ptr<QWidget> host;
};

} // namespace

TEST_F(PresentMoment, TheTransitFramesStartAtTheInstantReadAtTheChartsPlace)
{
    for (const char* zone : kProcessZones) {
        SCOPED_TRACE(zone);
        const ProcessZone processZone(zone);

        auto* transits = hosted(new TransitsPage({}, nullptr, {}, clock()));
        EXPECT_EQ(transits->transitDate(), atPlace);
        EXPECT_EQ(transits->transits().transitChart.gmt.time, instant);
        transits->setTransitDate(ChartDateTime(2000, 1, 1));
        transits->setCurrentTime();
        EXPECT_EQ(transits->transitDate(), atPlace);

        auto* royal = hosted(new RoyalTransitPage({}, nullptr, clock()));
        EXPECT_EQ(royal->transitDate(), atPlace);
        EXPECT_DOUBLE_EQ(HourlyViewPage::julianDayOf(royal->transitDate(), *chart),
                         DateTimeExtension::toJulianDay(instant));
        royal->toggleViewMode();
        ASSERT_TRUE(royal->dailyView());
        const std::optional<double> nowLine = royal->dailyView()->nowLineHours();
        ASSERT_TRUE(nowLine);
        EXPECT_NEAR(*nowLine, atPlace.hour() + atPlace.minute() / 60.0 + atPlace.second() / 3600.0, 1e-9);
        royal->dailyView()->setTransitDate(atPlace.addDays(-1));
        EXPECT_FALSE(royal->dailyView()->nowLineHours());
        royal->setCurrentTime();
        EXPECT_EQ(royal->dailyView()->transitDate(), ChartDateTime(atPlace.year(), atPlace.month(), atPlace.day()));

        auto* notebook = hosted(new NotebookPage(nullptr, clock()));
        EXPECT_EQ(notebook->selected(), atPlace);
        ASSERT_TRUE(notebook->result());
        EXPECT_EQ(notebook->result()->gmt.time, instant);
    }
}

TEST_F(PresentMoment, TheDirectionAndReturnFramesStartAtTheInstant)
{
    for (const char* zone : kProcessZones) {
        SCOPED_TRACE(zone);
        const ProcessZone processZone(zone);

        auto* tertiary = hosted(new TertiaryDirectionsPage(nullptr, clock()));
        EXPECT_EQ(tertiary->transitDate(), atPlace);

        auto* ingress = hosted(new SolarIngressPage(nullptr, clock()));
        EXPECT_EQ(ingress->date(), atPlace);

        // The return an hour ago is the last one before the present.
        auto* revolutions = hosted(new RevolutionsPage(nullptr, clock()));
        ASSERT_TRUE(waitFor([&] { return !revolutions->isBusy() && revolutions->results().size() == 11; }));
        EXPECT_NEAR(revolutions->results()[5].julianDay, returnDay, 1e-6);
    }
}

TEST_F(PresentMoment, TheNewTransitPageOffersTodayAtItsSettlement)
{
    // 23:30 UTC on 5 March is already the 6th in Budapest (the default place) but not in New York.
    const ChartDateTime lateEvening(2024, 3, 5, 23, 30, 21);
    for (const char* zone : kProcessZones) {
        SCOPED_TRACE(zone);
        const ProcessZone processZone(zone);
        auto* page = hosted(new TransitPage(nullptr, [&] { return lateEvening; }));
        EXPECT_EQ(page->dateText(), QStringLiteral("2024-03-06"));
        EXPECT_EQ(page->transitDate(), ChartDateTime(2024, 3, 6, 0, 30, 21));
        Place newYork;
        newYork.lng = kNewYork.position.longitude;
        newYork.lat = kNewYork.position.latitude;
        newYork.name = kNewYork.city;
        newYork.timeZoneName = kNewYork.timezone;
        page->setPlace(newYork);
        EXPECT_EQ(page->dateText(), QStringLiteral("2024-03-05"));
        EXPECT_EQ(page->transitDate(), ChartDateTime(2024, 3, 5, 18, 30, 21));
    }
}

TEST_F(PresentMoment, TheCurrentYearIsTheYearAtThePlace)
{
    // 23:30 UTC on New Year's Eve is already January in Budapest, the chart's and the default place.
    const ChartDateTime newYearsEve(2024, 12, 31, 23, 30, 0);
    const InstantClock eve = [&] { return newYearsEve; };
    for (const char* zone : kProcessZones) {
        SCOPED_TRACE(zone);
        const ProcessZone processZone(zone);
        auto* primary = hosted(new PrimaryDirectionsPage(nullptr, eve));
        EXPECT_EQ(primary->year(), 2025);
        primary->setYear(2000);
        primary->setCurrentYear();
        EXPECT_EQ(primary->year(), 2025);
        EXPECT_EQ(hosted(new SynodicLunationsPage(nullptr, eve))->year(), 2025);
        EXPECT_EQ(hosted(new QuartalsPage(nullptr, eve))->year(), 2025);
        auto* ephemeris = hosted(new EphemerisPage(nullptr, {}, {}, eve));
        EXPECT_EQ(ephemeris->year(), 2025);
        EXPECT_EQ(ephemeris->month(), 1);
    }
}

// In the hour the clocks go back each reading comes twice: "now" is the present instant in
// either, from the current transit to the frames.
TEST_F(PresentMoment, NowInAnHourTheClockRepeatsIsThePresentInstant)
{
    struct Case {
        GeoLocation place;
        ChartDateTime instant;
        ChartDateTime reading;
        const char* shift;
    } cases[] = {
        {kBudapest, ChartDateTime(2026, 10, 25, 1, 30, 0), ChartDateTime(2026, 10, 25, 2, 30, 0), "+1:00:00"},
        {kBudapest, ChartDateTime(2026, 10, 25, 0, 30, 0), ChartDateTime(2026, 10, 25, 2, 30, 0), "+2:00:00"},
        {kNewYork, ChartDateTime(2026, 11, 1, 6, 30, 0), ChartDateTime(2026, 11, 1, 1, 30, 0), "-5:00:00"},
        {kNewYork, ChartDateTime(2026, 11, 1, 5, 30, 0), ChartDateTime(2026, 11, 1, 1, 30, 0), "-4:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place.city.toStdString() + " " + c.instant.toIsoString().toStdString());
        App::settings().defaultLocation = c.place;
        const InstantClock now = [t = c.instant] { return t; };
        host = hostWindow(900, 800);
        auto* home = new HomePage(std::make_shared<ChartSync>(), {}, host.get(), now);
        home->setGeometry(0, 0, 900, 800);
        home->show();
        settle();
        QTest::mouseClick(home->transitButton(), Qt::LeftButton);
        settle();
        const auto transit = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
        ASSERT_TRUE(transit && transit->result);
        EXPECT_EQ(transit->dateTime.withFold(false), c.reading);
        EXPECT_EQ(transit->result->gmt.time, c.instant);

        // The wheel shows the transit alone, whatever a frame before left on it.
        AstrogramController& wheel = AstrogramController::instance();
        wheel.setType(AstrogramType::radix);
        wheel.setSynastryPaintMode(SynastryPaintMode::innerOuter);
        wheel.setOuterResult(std::nullopt);
        wheel.setResult(transit->result);
        HoroscopeDetailsTable details;
        details.resize(900, 1200);
        EXPECT_EQ(details.timeGrid()->text(1, 1), DateTimeExtension::YYMMDDHHmmss(c.instant));
        EXPECT_EQ(details.timeGrid()->text(2, 1), QString::fromLatin1(c.shift));

        // A transit frame of a chart at the place starts at the same instant.
        auto* transits = hosted(new TransitsPage({}, nullptr, {}, now));
        EXPECT_EQ(transits->transits().transitChart.gmt.time, c.instant);
        AstrogramController::instance().setResult(std::nullopt);
        HoroscopeManager::close(transit, true);
        settle();
    }
}
