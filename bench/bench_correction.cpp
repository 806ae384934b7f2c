// The birth-time search: half an hour by seconds (3,601 steps) and a whole day by ten seconds (8,641
// steps), against the number of life events, on one thread and on all cores; and the plain step that
// the search must agree with. Counters: steps per second.
#include "calc/calc.h"
#include "calc/primary_correction.h"
#include "calc/threads.h"
#include "core/app.h"
#include "core/time/date_time_extension.h"
#include "core/settings/settings.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"
#include "ui/rectification/birth_time_search.h"
#include "ui/rectification/search_tab.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace orvelle;

namespace {

void ensureSettings()
{
    if (!App::hasSettings())
        App::setSettings(Settings());
}

RadixChartFields chart()
{
    return RadixChartFields{ChartDateTime(1975, 4, 12, 10, 0, 0), TimeZoneType::MANUAL,
                            GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.05, 47.5), QStringLiteral("HU"),
                                        QStringLiteral("Europe/Budapest"), 3600),
                            1, 80};
}

// Twenty events of a life, a third of them first priority; the first n are used.
QList<PrimaryCorrectionEvent> events(int n)
{
    QList<PrimaryCorrectionEvent> all;
    const GeoPosition place(19.05, 47.5);
    for (int i = 0; i < 20; ++i) {
        PrimaryCorrectionEvent e;
        e.dateTime = ChartDateTime(1982 + i * 2, 1 + (i * 5) % 12, 1 + (i * 7) % 28, 12);
        e.position = place;
        e.analogies = {1 + i % 12, 1 + (i * 5 + 3) % 12};
        e.determines = {Planet::fromIndex(i % 10)};
        e.aspectDirection = LifeEventAspectDirection::fromIndex(i % 3);
        e.priority = 1 + i % 3;
        all.append(e);
    }
    return all.mid(0, n);
}

void runSearch(benchmark::State& state, PrimaryCorrectionSearchMode mode, int eventCount, int threads)
{
    ensureSettings();
    const RadixChartFields c = chart();
    const CalculationResult result = Calc::radixFromHoroscope(c);
    const QList<PrimaryCorrectionEvent> list = events(eventCount);
    PrimaryCorrection::SearchOptions options;
    options.threads = threads;
    const int steps = mode == PrimaryCorrectionSearchMode::fullDay ? 8641 : 3601;
    qsizetype items = 0;
    for (auto _ : state) {
        const auto found = PrimaryCorrection::search(c, result, list, mode, {}, result.julianDay, options);
        items = found->items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["steps/s"] = benchmark::Counter(double(steps) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["items"] = double(items);
}

int cores()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace

// Half an hour, all modes' worst case of evaluation: every event evaluated.
static void BM_HalfHourAll(benchmark::State& state)
{
    runSearch(state, PrimaryCorrectionSearchMode::all, int(state.range(0)), 1);
}
BENCHMARK(BM_HalfHourAll)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_HalfHourAcceptedOnly(benchmark::State& state)
{
    runSearch(state, PrimaryCorrectionSearchMode::acceptedOnly, int(state.range(0)), 1);
}
BENCHMARK(BM_HalfHourAcceptedOnly)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole day with twenty events: first on one thread, then on every core.
static void BM_WholeDay(benchmark::State& state)
{
    runSearch(state, PrimaryCorrectionSearchMode::fullDay, 20, state.range(0) == 0 ? cores() : int(state.range(0)));
}
BENCHMARK(BM_WholeDay)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole day with twenty events as the correction frame runs it: a job of its worker, the
// window's thread taking the progress and ready messages meanwhile. Compare with BM_WholeDay/0.
static void BM_WholeDayThroughTheFrameWorker(benchmark::State& state)
{
    ensureSettings();
    const RadixChartFields c = chart();
    RadixHoroscope::Options o;
    o.location = c.location;
    o.timeZoneType = c.timeZoneType;
    o.result = Calc::radixFromHoroscope(c);
    for (const PrimaryCorrectionEvent& e : events(20)) {
        LifeEvent::Options eo;
        eo.analogies = e.analogies;
        eo.determines = e.determines;
        eo.aspectDirection = e.aspectDirection;
        eo.priority = e.priority;
        o.lifeEvents << std::make_shared<LifeEvent>(e.dateTime, c.location, eo);
    }
    const RadixHoroscope horoscope(c.dateTime, o);
    WorkerThread worker;
    BirthTimeSearch search(&worker);
    int messages = 0;
    bool done = false;
    QObject::connect(&search, &BirthTimeSearch::progressed, [&](double) { ++messages; });
    QObject::connect(&search, &BirthTimeSearch::ready, [&](const PrimaryCorrectionSearchResult&) { done = true; });
    for (auto _ : state) {
        done = false;
        search.start(BirthTimeSearch::request(horoscope, horoscope.lifeEvents, PrimaryCorrectionSearchMode::fullDay,
                                              horoscope.dateTime));
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["messages"] = double(messages) / double(state.iterations());
}
BENCHMARK(BM_WholeDayThroughTheFrameWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

// Half an hour with twenty events on every core.
static void BM_HalfHourAllCores(benchmark::State& state)
{
    runSearch(state, PrimaryCorrectionSearchMode::all, int(state.range(0)), cores());
}
BENCHMARK(BM_HalfHourAllCores)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// One step computed plainly (the whole chart, every event's correction, the mundane correction).
static void BM_PlainStep(benchmark::State& state)
{
    ensureSettings();
    const RadixChartFields c = chart();
    const CalculationResult result = Calc::radixFromHoroscope(c);
    const QList<PrimaryCorrectionEvent> list = events(int(state.range(0)));
    double t = result.julianDay;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            PrimaryCorrection::getDirections(c, list, PrimaryCorrectionSearchMode::all, t += 1.0 / 86400));
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainStep)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);


// How long a running whole-day search takes to stop once its cancel flag is set (the test of the
// cancel once bounded it by 100 ms), on one thread and on four.
static void BM_CancelLatency(benchmark::State& state)
{
    ensureSettings();
    const RadixChartFields c = chart();
    const CalculationResult result = Calc::radixFromHoroscope(c);
    const QList<PrimaryCorrectionEvent> list = events(5);
    const int threads = int(state.range(0));
    for (auto _ : state) {
        std::atomic<bool> started{false};
        WorkerThread worker;
        worker.post([&](const WorkerThread::Job& job) {
            started = true;
            PrimaryCorrection::SearchOptions options;
            options.threads = threads;
            options.cancel = job.cancelFlag();
            PrimaryCorrection::search(c, result, list, PrimaryCorrectionSearchMode::fullDay, {}, result.julianDay,
                                      options);
        });
        while (!started)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto set = std::chrono::steady_clock::now();
        worker.stop();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - set).count());
    }
}
BENCHMARK(BM_CancelLatency)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The search tab showing a whole day's result of n candidates as the search ends, on the window's
// thread: the rows, the layout and the whole tab drawn. The window shows the last percentage it
// drew meanwhile, so this stays within a frame or two for a day's usual few hundred candidates
// (the rows were once a few widgets each, some 12 ms a row: seconds at 91 % under load).
static void BM_SearchTabShowsAWholeDaysResult(benchmark::State& state)
{
    ensureSettings();
    const RadixChartFields c = chart();
    RadixHoroscope::Options o;
    o.location = c.location;
    o.timeZoneType = c.timeZoneType;
    o.result = Calc::radixFromHoroscope(c);
    for (const PrimaryCorrectionEvent& e : events(5)) {
        LifeEvent::Options eo;
        eo.priority = e.priority;
        o.lifeEvents << std::make_shared<LifeEvent>(e.dateTime, c.location, eo);
    }
    auto horoscope = std::make_shared<RadixHoroscope>(c.dateTime, o);
    HoroscopeManager::add(horoscope);
    QCoreApplication::processEvents();
    const int count = int(state.range(0));
    PrimaryCorrectionSearchResult result;
    result.mode = PrimaryCorrectionSearchMode::fullDay;
    result.julianDay = horoscope->result->julianDay;
    for (int k = 0; k < count; ++k) {
        PrimaryCorrectionSearchResultItem item;
        item.julianDay = result.julianDay - 0.5 + k / double(count);
        item.directedCount1 = 2, item.validCount1 = 2, item.allFirstPriorityValid = true;
        item.allHousesMatch = k % 2 == 0, item.anyAxisMatches = k % 4 == 0;
        result.items << item;
    }
    {
        WorkerThread worker;
        QWidget window;
        window.resize(600, 900);
        auto* tab = new Search(horoscope->lifeEvents, &worker, &window);
        tab->resize(600, 900);
        window.show();
        QApplication::processEvents();
        for (auto _ : state) {
            horoscope->primaryCorrectionSearch = std::make_shared<PrimaryCorrectionSearchResult>(result);
            tab->rebuild();
            tab->repaint();
            QApplication::processEvents();
        }
    }
    HoroscopeManager::reset();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_SearchTabShowsAWholeDaysResult)->Arg(60)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
