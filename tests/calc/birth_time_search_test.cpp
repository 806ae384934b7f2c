/*
 * Runs the birth time search on one fixed chart and a short list of life events, and holds its
 * result against a slow computation written out here. The fixture computes the chart once per test
 * and hands chart, result and events to the search; the reference walks the same window step by
 * step through getDirections. Both item lists are turned into text and compared one by one. The
 * remaining tests look at the limits of a whole-day search, at cancelling from another thread and
 * at a centre that is not a number.
 */
#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "calc/primary_correction.h"
#include "calc/threads.h"
#include "core/app.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace orvelle;
using Mode = PrimaryCorrectionSearchMode;

namespace {

RadixChartFields budapestChart()
{
    // The 3600 seconds put the clock one hour ahead of universal time. The whole-day test
    // subtracts the same 3600 seconds to find local noon, so the two must change together.
    return RadixChartFields{ChartDateTime(1968, 3, 21, 6, 30, 0), TimeZoneType::MANUAL,
                            GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.05, 47.5), QStringLiteral("HU"),
                                        QStringLiteral("Europe/Budapest"), 3600),
                            1, 80};
}

PrimaryCorrectionEvent event(int year, int month, int day, int priority, QList<int> houses, QList<Planet> planets,
                             LifeEventAspectDirection direction = LifeEventAspectDirection::ANY)
{
    PrimaryCorrectionEvent e;
    e.dateTime = ChartDateTime(year, month, day, 12);
    e.position = GeoPosition(19.05, 47.5);
    e.analogies = std::move(houses);
    e.determines = std::move(planets);
    e.aspectDirection = direction;
    e.priority = priority;
    return e;
}

// A life: schooling, marriage, children, a move abroad, a loss.
QList<PrimaryCorrectionEvent> lifeEvents()
{
    using P = Planet;
    // Exactly two events have priority 1, and the whole-day test expects that 2 in directedCount1
    // and validCount1. Adding or re-ranking a first-priority event changes that number too.
    return {
        event(1986, 9, 1, 1, {9, 3}, {P::JUPITER, P::MERCURY}),
        event(1993, 6, 12, 1, {7, 5}, {P::VENUS}, LifeEventAspectDirection::APPROACHING),
        event(1995, 2, 3, 2, {5}, {P::MOON, P::SUN}),
        event(2001, 10, 20, 3, {4, 9}, {P::URANUS}, LifeEventAspectDirection::RECEDING),
        event(2010, 1, 15, 2, {8, 12}, {P::SATURN, P::PLUTO}),
    };
}

// The search as plainly as it can be written: every step computed whole, in the forward and then the
// backward pass, each moment an integer number of steps from the centre.
PrimaryCorrectionSearchResult reference(const RadixChartFields& chart, const CalculationResult& result,
                                        const QList<PrimaryCorrectionEvent>& events, Mode mode, double centre)
{
    // Limits and step come from the code under test, so this comparison cannot notice a wrong
    // window; the fixed report counts in the mode test do that.
    const PrimaryCorrection::Window w = PrimaryCorrection::window(result, mode, centre);
    const bool onlyFirst = mode == Mode::fullDay;
    int firstPriority = 0;
    for (const auto& e : events)
        firstPriority += e.priority == 1 ? 1 : 0;
    // Shared by both passes and not reset between them, so the first backward step is compared
    // with the last forward one.
    QString previous;
    QList<PrimaryCorrectionSearchResultItem> forward, backward;
    // A moment is kept if it has directions, directs every first-priority event and differs from
    // the step just before it. Directions running X, X, Y, X therefore give three items: the first
    // X, Y and the last X.
    const auto step = [&](double t, QList<PrimaryCorrectionSearchResultItem>& into) {
        const auto item = PrimaryCorrection::getDirections(chart, events, mode, t, onlyFirst);
        if (!item.directions.isEmpty() && item.directedCount1 == firstPriority && item.directions != previous)
            into.append(item);
        // Updated for rejected moments as well, because the comparison is with the neighbouring
        // step and not with the last kept item.
        previous = item.directions;
    };
    // Each moment is a product of k and the step, not a running sum, so rounding errors do not
    // pile up over thousands of steps.
    for (int k = 0; k <= w.halfSteps; ++k)
        step(w.centre + k * w.step, forward);
    // Starts at 1 because the forward pass has already taken the centre.
    for (int k = 1; k <= w.halfSteps; ++k)
        step(w.centre - k * w.step, backward);
    // The backward pass collects falling times; reversed and put in front of the forward items,
    // they make one ascending list.
    std::reverse(backward.begin(), backward.end());
    return PrimaryCorrectionSearchResult{mode, centre, backward + forward};
}

// Eight decimals of a day are a little under a millisecond, so smaller differences in time go
// unseen.
std::string describeItem(const PrimaryCorrectionSearchResultItem& i)
{
    return QStringLiteral("%1 %2 d%3/%4/%5 v%6/%7/%8 %9%10%11")
        .arg(i.julianDay, 0, 'f', 8)
        .arg(i.directions)
        .arg(i.directedCount1)
        .arg(i.directedCount2)
        .arg(i.directedCount3)
        .arg(i.validCount1)
        .arg(i.validCount2)
        .arg(i.validCount3)
        .arg(i.allFirstPriorityValid ? "F" : "-")
        .arg(i.allHousesMatch ? "H" : "-")
        .arg(i.anyAxisMatches ? "A" : "-")
        .toStdString();
}

// A failed ASSERT leaves only this helper, not the calling test. Unequal sizes therefore stop
// here, before an index could run past the shorter list.
void expectSameItems(const QList<PrimaryCorrectionSearchResultItem>& actual,
                     const QList<PrimaryCorrectionSearchResultItem>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        ASSERT_EQ(describeItem(actual[i]), describeItem(expected[i])) << "item " << i;
}

class BirthTimeSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        m_result = Calc::radixFromHoroscope(m_chart);
    }

    // The progress list is filled without a lock, so reports must not arrive at the same time,
    // even with several threads.
    std::optional<PrimaryCorrectionSearchResult> search(Mode mode, int threads, QList<double>* progress = nullptr,
                                                        const std::atomic<bool>* cancel = nullptr)
    {
        PrimaryCorrection::SearchOptions options;
        options.threads = threads;
        options.cancel = cancel;
        return PrimaryCorrection::search(
            m_chart, m_result, m_events, mode, [&](double v) { if (progress) progress->append(v); },
            m_result.julianDay, options);
    }

    RadixChartFields m_chart = budapestChart();
    QList<PrimaryCorrectionEvent> m_events = lifeEvents();
    CalculationResult m_result;
};

} // namespace

// The search skips work it can prove unneeded and reuses the Sun's positions near the events; whatever
// it skips, its items are the plain computation's, in ascending time, on one thread or several.
TEST_F(BirthTimeSearch, MatchesThePlainComputationInEveryMode)
{
    for (const Mode mode : {Mode::all, Mode::acceptedOnly, Mode::fullDay}) {
        SCOPED_TRACE(mode.toString().toStdString());
        const PrimaryCorrectionSearchResult expected = reference(m_chart, m_result, m_events, mode, m_result.julianDay);
        ASSERT_FALSE(expected.items.isEmpty()) << "the fixture should find candidates";

        // With the centre counted once there are 2 * halfSteps + 1 reports: 8641 is 2 * 4320 + 1
        // and 3601 is 2 * 1800 + 1.
        QList<double> progress;
        const auto single = search(mode, 1, &progress);
        ASSERT_TRUE(single.has_value());
        EXPECT_EQ(single->mode, mode);
        EXPECT_EQ(single->julianDay, m_result.julianDay);
        expectSameItems(single->items, expected.items);
        for (qsizetype i = 1; i < single->items.size(); ++i)
            EXPECT_LT(single->items[i - 1].julianDay, single->items[i].julianDay);

        // One report per step, rising to exactly 1.
        ASSERT_EQ(progress.size(), mode == Mode::fullDay ? 8641 : 3601);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_GT(progress.first(), 0.0);
        EXPECT_EQ(progress.last(), 1.0);

        QList<double> threadedProgress;
        const auto threaded = search(mode, 4, &threadedProgress);
        ASSERT_TRUE(threaded.has_value());
        expectSameItems(threaded->items, expected.items);
        EXPECT_TRUE(std::is_sorted(threadedProgress.begin(), threadedProgress.end()));
        EXPECT_EQ(threadedProgress.last(), 1.0);
    }
}

// Whole Julian days fall on noon UT. The chart's 6:30 is 5:30 UT, 0.27 day before noon, so
// rounding gives noon of the same date and the offset moves it to 11:00 UT.
TEST_F(BirthTimeSearch, TheWholeDayEvaluatesOnlyFirstPriorityEventsAroundLocalNoon)
{
    const auto found = search(Mode::fullDay, 2);
    ASSERT_TRUE(found.has_value());
    ASSERT_FALSE(found->items.isEmpty());
    // Noon by the chart's clock (UTC+1) is 11:00 UT: the day runs from 23:00 UT before to 23:00 UT.
    const double noon = std::round(m_result.julianDay) - 3600.0 / 86400;
    for (const auto& item : found->items) {
        EXPECT_EQ(item.directedCount2 + item.directedCount3 + item.validCount2 + item.validCount3, 0);
        EXPECT_EQ(item.directedCount1, 2);
        EXPECT_EQ(item.validCount1, 2) << "a directed but invalid first-priority event rejects the moment";
        EXPECT_LE(std::abs(item.julianDay - noon), 0.5 + 1e-9);
    }
}

// As the search tab runs it: a job of the window's worker, stopped by its owner.
TEST_F(BirthTimeSearch, StopsSoonAfterItsCancelFlag)
{
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        std::atomic<bool> started{false};
        // Starts with a value, so an empty result at the end can only come from a search that ran
        // and gave up.
        std::optional<PrimaryCorrectionSearchResult> found{PrimaryCorrectionSearchResult{}};
        // Declared after the flag and the result that its job writes to, so it is destroyed before
        // them.
        WorkerThread worker;
        worker.post([&](const WorkerThread::Job& job) {
            started = true;
            found = search(Mode::fullDay, threads, nullptr, job.cancelFlag());
        });
        // Stopping before the job has begun could leave the prefilled result untouched, so wait
        // for the flag first.
        while (!started)
            std::this_thread::yield();
        worker.stop();
        EXPECT_FALSE(found.has_value());
    }
}

TEST_F(BirthTimeSearch, ANonFiniteCentreIsAnError)
{
    EXPECT_THROW(PrimaryCorrection::search(m_chart, m_result, m_events, Mode::all, {}, std::nan(""), {}), Error);
}
