// The primary-directions ribbon: its year rows, the spreading of its labels, its computation
// for a real chart and when it computes again.
#include "calc/calc.h"
#include "calc/threads.h"
#include "wheel/label_spreading.h"
#include "storage/horoscope_manager.h"
#include "wheel/astrogram_controller.h"
#include "wheel/primary_directions_ribbon.h"
#include "wheel_fixtures.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

namespace orvelle {
namespace {

// Builds a chart ready for PrimaryDirectionsRibbon::compute: the result is filled in at once on
// the calling thread. The house system is a number that may be a character code: 80 is the letter
// P and 79 the letter O in ASCII, while small numbers such as 2 stand for systems without a letter
// of their own.
RadixHoroscopePtr budapestChart(int houseSystem = 80, ChartDateTime birth = ChartDateTime(1980, 6, 26, 18, 30))
{
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Ribbon");
    o.houseSystem = houseSystem;
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    auto chart = std::make_shared<RadixHoroscope>(birth, o);
    chart->result = Calc::radixFromHoroscope(chart->chartFields());
    return chart;
}

TEST(PrimaryDirectionsRibbon, TenYearRowsWithTheShownYearFifthAndHighlighted)
{
    test::defaultSettings();
    RibbonData data;
    data.year = 2024;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        const ThemeData theme = dark ? DarkTheme().themeData : LightTheme().themeData;
        PrimaryDirectionsRibbonPainter painter(data, theme);
        const double H = 875;
        // Ten rows of 80 starting at 20 end at 820, which leaves 55 of the 875 free below the last
        // one.
        const QList<PrimaryDirectionsRibbonPainter::Row> rows = painter.rows(H);
        ASSERT_EQ(rows.size(), 10);
        EXPECT_DOUBLE_EQ(PrimaryDirectionsRibbonPainter::rowHeight(H), 80);
        for (int k = 0; k < 10; ++k) {
            // The list starts four years before the shown year, so 2024 gives 2020 to 2029 and the
            // shown year sits at index 4.
            EXPECT_EQ(rows[k].year, 2020 + k);
            EXPECT_DOUBLE_EQ(rows[k].y, 20 + 80 * k);
            EXPECT_EQ(rows[k].fontSize, k == 4 ? 14 : 12);
        }
        EXPECT_EQ(rows[4].color.rgba(), dark ? 0xFFFF5722u : 0xFFFF5252u);
        EXPECT_EQ(rows[3].color.rgba(), dark ? 0xFF9E9E9Eu : 0xFF757575u);
        EXPECT_EQ(painter.guideColor.rgba(), dark ? 0xFF212121u : 0xFFBDBDBDu);

        // The first of January of the first row is 0, of the year after the last row 10.
        EXPECT_NEAR(painter.julianDayToRatio(julianDay(2020, 1, 1, 0, CalendarType::Gregorian)), 0, 1e-12);
        EXPECT_NEAR(painter.julianDayToRatio(julianDay(2030, 1, 1, 0, CalendarType::Gregorian)), 10, 1e-12);
        // Each row is measured by the length of its own year. 2024 has 366 days and 183 of them
        // have passed when 2 July begins, so the ratio is 4 + 183 / 366 = 4.5.
        EXPECT_NEAR(painter.julianDayToRatio(julianDay(2024, 7, 2, 0, CalendarType::Gregorian)), 4.5, 1e-12);
    }
}

TEST(PrimaryDirectionsRibbon, LabelsCloserThan22ArePushedApartAndLeadersKeepTheirPlaces)
{
    QList<RibbonDirection> column(3);
    column[0].position = 100;
    column[1].position = 110; // 12 short: each moves by 6
    column[2].position = 300;
    // Spreading writes plotPosition and leaves position alone, so a leader line can still point at
    // the true date. The third label is further than 22 from its neighbour even after the push
    // (300 against 116) and stays where it was.
    Utils::preventOverlappingWithMap(column);
    EXPECT_DOUBLE_EQ(column[0].plotPosition, 94);
    EXPECT_DOUBLE_EQ(column[1].plotPosition, 116);
    EXPECT_DOUBLE_EQ(column[2].plotPosition, 300);
    EXPECT_DOUBLE_EQ(column[0].position, 100);
    EXPECT_DOUBLE_EQ(column[1].position, 110);
}

TEST(PrimaryDirectionsRibbon, ComputesTenReturnsAndTheFourColumnsWithPorphyryForSunBasedHouses)
{
    test::defaultSettings();
    EXPECT_EQ(PrimaryDirectionsRibbon::houseSystemLetter(80), 'P');
    // These codes are not usable as letters, so they are mapped to O instead of being passed on as
    // characters.
    for (int code : {1, 2, 3, 0})
        EXPECT_EQ(PrimaryDirectionsRibbon::houseSystemLetter(code), 'O') << code;

    const RadixHoroscopePtr sunBased = budapestChart(2);
    const RibbonData data = PrimaryDirectionsRibbon::compute(*sunBased, 2021);
    ASSERT_EQ(data.solarReturns.size(), 10);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        const RibbonSolarReturn& solar = data.solarReturns[k];
        EXPECT_GE(solar.house, 1);
        EXPECT_LE(solar.house, 12);
        int year = 0, month = 0, day = 0;
        double hour = 0;
        // A solar return drifts by about a day around the birthday, so a birth on 26 June keeps
        // its returns inside June and the month can be compared exactly.
        revJulianDay(solar.julianDay, CalendarType::Gregorian, year, month, day, hour);
        EXPECT_EQ(year, 2017 + k); // the birthday of each row's year
        EXPECT_EQ(month, 6);
    }
    // Without at least one direction the comparison with the other chart below would pass on empty
    // columns and prove nothing.
    int total = 0;
    for (const QList<RibbonDirection>& column : data.directions)
        total += int(column.size());
    EXPECT_GT(total, 0);

    // 79 is the letter O itself, the one that code 2 is mapped to. Both charts then go through the
    // same arithmetic, which is why texts and start days are compared for exact equality.
    const RibbonData porphyry = PrimaryDirectionsRibbon::compute(*budapestChart(79), 2021);
    for (size_t c = 0; c < 4; ++c) {
        ASSERT_EQ(data.directions[c].size(), porphyry.directions[c].size()) << c;
        for (qsizetype i = 0; i < data.directions[c].size(); ++i) {
            EXPECT_EQ(data.directions[c][i].text(), porphyry.directions[c][i].text());
            EXPECT_EQ(data.directions[c][i].startJulianDay, porphyry.directions[c][i].startJulianDay);
        }
    }
}

TEST(PrimaryDirectionsRibbon, ALeapDayBirthHasAReturnEveryYear)
{
    test::defaultSettings();
    // The rows run from 2019 to 2028, and only 2020, 2024 and 2028 have a 29 February. In the
    // other seven years a date made from the birth month and day does not exist, yet a return is
    // still expected.
    const RibbonData data =
        PrimaryDirectionsRibbon::compute(*budapestChart(80, ChartDateTime(1984, 2, 29, 6, 0)), 2023);
    ASSERT_EQ(data.solarReturns.size(), 10);
    for (const RibbonSolarReturn& solar : data.solarReturns)
        EXPECT_GT(solar.julianDay, 0);
}

// The ribbon computes on its worker: the newest request's data arrives through the loop.
bool settled(const PrimaryDirectionsRibbon& ribbon)
{
    // The wait keeps the event loop running, which the worker's answer needs in order to be
    // delivered; a plain sleep would never see it. It gives false if the ribbon is still busy
    // after 60 seconds.
    return QTest::qWaitFor([&] { return !ribbon.isBusy(); }, 60000);
}

TEST(PrimaryDirectionsRibbon, RecomputesForAnotherYearOrAnotherChartOnly)
{
    test::defaultSettings();
    RadixHoroscopePtr current = budapestChart();
    // The callback holds a reference to the local variable, so assigning another chart to it later
    // changes what the ribbon is given. The variable is declared before the ribbon and therefore
    // outlives it.
    PrimaryDirectionsRibbon ribbon(2021, nullptr, [&current] { return current; });
    EXPECT_EQ(ribbon.chart(), current);
    ASSERT_TRUE(settled(ribbon));
    EXPECT_EQ(ribbon.data().year, 2021);

    ribbon.setYear(2022);
    ASSERT_TRUE(settled(ribbon));
    EXPECT_EQ(ribbon.data().year, 2022);

    // An edit that keeps the chart object does not refresh; another chart does.
    const RibbonData before = ribbon.data();
    // The ribbon shares this chart object, so a computation started now would find no planets and
    // its columns would come out differently.
    current->result->planets.clear();
    ribbon.refresh();
    // Checked before the loop runs again, so a request started by the refresh would still be seen
    // as busy.
    EXPECT_FALSE(ribbon.isBusy());
    EXPECT_EQ(ribbon.data().directions[2].size(), before.directions[2].size());
    RadixHoroscopePtr other = budapestChart(80, ChartDateTime(1975, 1, 3, 9, 0));
    current = other;
    ribbon.refresh();
    EXPECT_EQ(ribbon.chart(), other);
    ASSERT_TRUE(settled(ribbon));
}

TEST(PrimaryDirectionsRibbon, ShowsBareRowsWhileBusyAndTakesOnlyTheNewestAnswer)
{
    test::defaultSettings();
    RadixHoroscopePtr current = budapestChart();
    PrimaryDirectionsRibbon ribbon(2021, nullptr, [&current] { return current; });
    // Until the worker answers: the rows of the year, no marks, the busy bar.
    EXPECT_TRUE(ribbon.isBusy());
    // The ribbon is never shown in this test, so isVisible would be false in any case; isHidden
    // tells whether the bar itself was hidden.
    EXPECT_FALSE(ribbon.busyBar()->isHidden());
    EXPECT_EQ(ribbon.data().year, 2021);
    // The event loop has not run since the constructor, so even a worker that is already finished
    // cannot have delivered its data yet.
    EXPECT_TRUE(ribbon.data().solarReturns.isEmpty());
    for (const QList<RibbonDirection>& column : ribbon.data().directions)
        EXPECT_TRUE(column.isEmpty());

    // Three years asked in a row: whatever arrives is the last one's, once.
    QSignalSpy ready(&ribbon, &PrimaryDirectionsRibbon::dataReady);
    // With the constructor's 2021 this makes three requests. The spy was set up before the loop
    // ran, so it would also count an answer for 2021 or 2030.
    ribbon.setYear(2030);
    ribbon.setYear(2010);
    ASSERT_TRUE(settled(ribbon));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_TRUE(ribbon.busyBar()->isHidden());
    // The same computation done directly on this thread serves as the reference for what the
    // worker delivers.
    const RibbonData expected = PrimaryDirectionsRibbon::compute(*current, 2010);
    EXPECT_EQ(ribbon.data().year, 2010);
    ASSERT_EQ(ribbon.data().solarReturns.size(), 10);
    for (qsizetype k = 0; k < 10; ++k)
        EXPECT_EQ(ribbon.data().solarReturns[k].julianDay, expected.solarReturns[k].julianDay);
    for (size_t c = 0; c < 4; ++c) {
        ASSERT_EQ(ribbon.data().directions[c].size(), expected.directions[c].size()) << c;
        for (qsizetype i = 0; i < expected.directions[c].size(); ++i)
            EXPECT_EQ(ribbon.data().directions[c][i].text(), expected.directions[c][i].text());
    }
    // No late answer of the earlier years follows.
    QCoreApplication::processEvents();
    // Counted a second time after the pending events were handled, since an outdated answer could
    // still have been waiting in the queue.
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(ribbon.data().year, 2010);
}

TEST(PrimaryDirectionsRibbon, AGoneRibbonLeavesItsWorkerToEndByItself)
{
    test::defaultSettings();
    RadixHoroscopePtr current = budapestChart();
    auto ribbon = std::make_unique<PrimaryDirectionsRibbon>(2021, nullptr, [&current] { return current; });
    // The guarded pointer turns null when the worker is deleted, so the test can follow the
    // worker's life without owning it.
    QPointer<WorkerThread> worker = ribbon->findChild<WorkerThread*>();
    ASSERT_NE(worker, nullptr);
    // A QObject deletes its children when it is destroyed. The worker was found as a child, so it
    // survives this line only if the ribbon lets go of it first.
    ribbon.reset(); // while it computes
    ASSERT_FALSE(worker.isNull()) << "not joined on the way out";
    // The wait also runs the event loop, so a deletion that is posted as an event can take place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, 60000));
}

TEST(PrimaryDirectionsRibbon, ComputesWithTheSettingsOfTheRequest)
{
    test::defaultSettings();
    RadixHoroscopePtr current = budapestChart();
    PrimaryDirectionsRibbon ribbon(2021, nullptr, [&current] { return current; });
    // The first request must be finished before the settings change, so that the worker has
    // already run once with the wider set of bodies.
    ASSERT_TRUE(settled(ribbon));
    // Bodies switched off after the worker started are left out of its next answer.
    auto total = [](const RibbonData& data) {
        qsizetype n = 0;
        for (const QList<RibbonDirection>& column : data.directions)
            n += column.size();
        return n;
    };
    const qsizetype wide = total(PrimaryDirectionsRibbon::compute(*current, 2024));
    // Leaves the Sun switched on and turns the other bodies off.
    for (auto& entry : App::settings().primaryDirectionsSettings.planets)
        entry.second = entry.first == Planet(Planet::SUN).value();
    const qsizetype narrow = total(PrimaryDirectionsRibbon::compute(*current, 2024));
    // The two totals must differ, or the last check could not tell new settings from old ones.
    ASSERT_NE(wide, narrow);
    ribbon.setYear(2024);
    ASSERT_TRUE(settled(ribbon));
    EXPECT_EQ(total(ribbon.data()), narrow);
}

} // namespace
} // namespace orvelle
