// The chart computation against the bare ephemeris calls it makes, the full chart with the 96
// default stars, aspects and mundane correction, and an import's ten thousand stored charts under
// their zones' clocks. Run with --benchmark_repetitions=N for medians.
#include "calc/calc.h"
#include "calc/chart_clock.h"
#include "calc/ephemeris.h"
#include "calc/threads.h"
#include "core/app.h"
#include "core/chart/fixed_stars.h"
#include "core/settings/settings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace orvelle;

namespace {

constexpr double kStart = 2447443.5;
constexpr double kStep = 0.731; // a fresh moment per chart, as opening different charts would be

void ensureSettings()
{
    if (!App::hasSettings())
        App::setSettings(Settings());
}

const GeoPosition kBudapest(19.05, 47.5);

// Charts as an import of a list brings them: births over 120 years at all hours, places over
// Europe and beyond, each under its zone's clock (winters of negative saving and skipped hours
// among them).
QList<RadixChartFields> importedCharts(int count)
{
    static const char* const zones[] = {"Europe/Dublin",  "Europe/Lisbon",  "Europe/London",    "Europe/Paris",
                                        "Europe/Berlin",  "Europe/Budapest", "Europe/Bucharest", "Europe/Istanbul",
                                        "Europe/Moscow",  "Asia/Baku"};
    QList<RadixChartFields> charts;
    charts.reserve(count);
    for (int i = 0; i < count; ++i) {
        RadixChartFields f;
        f.dateTime = ChartDateTime(1900 + i % 120, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0);
        const double longitude = -10 + (i * 7) % 50 + ((i * 3) % 60) / 60.0;
        const double latitude = 35 + i % 25 + (i % 60) / 60.0;
        f.location = GeoLocation(QStringLiteral("Place"), GeoPosition(longitude, latitude), QString(),
                                 QString::fromLatin1(zones[(i * 7) % 50 / 5]));
        charts << f;
    }
    return charts;
}

} // namespace

// The calls one chart without stars and mundane correction makes, straight to the wrapper.
static void directCalls(double jd)
{
    const eph::EclipticNutation nut = eph::eclipticNutation(jd);
    benchmark::DoNotOptimize(eph::eclipticNutation(jd));
    const eph::Houses h = eph::houses(jd, kBudapest.latitude, kBudapest.longitude, 'P');
    benchmark::DoNotOptimize(eph::cotrans({h.ascendant, 0, 1}, -nut.trueObliquity));
    benchmark::DoNotOptimize(eph::cotrans({h.midheaven, 0, 1}, -nut.trueObliquity));
    for (int body = eph::Sun; body <= eph::MeanNode; ++body) {
        benchmark::DoNotOptimize(eph::calc(jd, body));
        benchmark::DoNotOptimize(eph::calc(jd, body, eph::Frame::Equatorial));
    }
    benchmark::DoNotOptimize(eph::siderealTime(jd));
    benchmark::DoNotOptimize(eph::ayanamsa(jd));
    benchmark::DoNotOptimize(eph::deltaT(jd));
}

// The raw chart as a script against the library makes it: the houses and each body's ecliptic position,
// twelve calls (no equatorial positions, obliquity or sidereal time).
static void rawChartCalls(double jd)
{
    benchmark::DoNotOptimize(eph::houses(jd, kBudapest.latitude, kBudapest.longitude, 'P'));
    for (int body = eph::Sun; body <= eph::MeanNode; ++body)
        benchmark::DoNotOptimize(eph::calc(jd, body));
}

static void BM_EphemerisCallsOfOneChart(benchmark::State& state)
{
    ensureSettings();
    double jd = kStart;
    for (auto _ : state)
        directCalls(jd += kStep);
}
BENCHMARK(BM_EphemerisCallsOfOneChart)->Unit(benchmark::kMicrosecond);

static void BM_RadixWithoutStarsAndMundane(benchmark::State& state)
{
    ensureSettings();
    double jd = kStart;
    for (auto _ : state) {
        jd += kStep;
        benchmark::DoNotOptimize(Calc::radix(kBudapest, 80, jd, false, false));
    }
}
BENCHMARK(BM_RadixWithoutStarsAndMundane)->Unit(benchmark::kMicrosecond);

// Both in one loop, in alternating blocks of 20 moments, so that a busy machine slows both alike: the
// counter "ratio" is the charts' time over the bare calls' time. Argument 0: the calls that give what the
// chart holds (both frames of every body, obliquity, sidereal time); 1: the raw chart's twelve calls.
static void BM_RadixOverDirectCalls(benchmark::State& state)
{
    void (*const directCalls)(double) = state.range(0) == 0 ? ::directCalls : rawChartCalls;
    ensureSettings();
    using Clock = std::chrono::steady_clock;
    constexpr int kBlock = 20;
    Clock::duration direct{}, chart{};
    double jd = kStart;
    long turn = 0;
    auto directBlock = [directCalls](double from) {
        for (int i = 0; i < kBlock; ++i)
            directCalls(from + i * kStep);
    };
    auto chartBlock = [](double from) {
        for (int i = 0; i < kBlock; ++i)
            benchmark::DoNotOptimize(Calc::radix(kBudapest, 80, from + i * kStep, false, false));
    };
    for (auto _ : state) {
        // Whichever runs second finds the data files' blocks already read: take turns, and shift the
        // second run's moments a little so that the library's cache of the last moment does not help.
        const bool directFirst = (++turn % 2) == 0;
        const auto t0 = Clock::now();
        directFirst ? directBlock(jd) : chartBlock(jd);
        const auto t1 = Clock::now();
        directFirst ? chartBlock(jd + 1e-6) : directBlock(jd + 1e-6);
        const auto t2 = Clock::now();
        direct += directFirst ? t1 - t0 : t2 - t1;
        chart += directFirst ? t2 - t1 : t1 - t0;
        jd += kBlock * kStep;
    }
    state.counters["ratio"] = double(chart.count()) / double(direct.count());
}
BENCHMARK(BM_RadixOverDirectCalls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_RadixFull(benchmark::State& state)
{
    ensureSettings();
    double jd = kStart;
    for (auto _ : state) {
        jd += kStep;
        benchmark::DoNotOptimize(Calc::radix(kBudapest, 80, jd));
    }
}
BENCHMARK(BM_RadixFull)->Unit(benchmark::kMicrosecond);

// The 96 default stars of one moment alone: one shared reduction, and the library's own call per star.
static void BM_FixedStars96(benchmark::State& state)
{
    ensureSettings();
    double jd = kStart;
    for (auto _ : state)
        benchmark::DoNotOptimize(Calc::fixedStars(jd += kStep));
}
BENCHMARK(BM_FixedStars96)->Unit(benchmark::kMicrosecond);

static void BM_FixedStars96EachByItself(benchmark::State& state)
{
    ensureSettings();
    QStringList names;
    for (const FixedStarEntry& star : FixedStars::current())
        names << star.key;
    double jd = kStart;
    for (auto _ : state) {
        jd += kStep;
        for (const QString& name : names)
            benchmark::DoNotOptimize(eph::fixedStar(name, jd));
    }
}
BENCHMARK(BM_FixedStars96EachByItself)->Unit(benchmark::kMicrosecond);

// Ten thousand imported charts computed as the import stores them (no stars, no mundane
// correction), from the clock reading at the place: the clock's share is its resolution.
static void BM_RadixFromHoroscopeTenThousandImported(benchmark::State& state)
{
    ensureSettings();
    const QList<RadixChartFields> charts = importedCharts(10000);
    for (auto _ : state)
        for (const RadixChartFields& chart : charts)
            benchmark::DoNotOptimize(Calc::radixFromHoroscope(chart, false, false));
}
BENCHMARK(BM_RadixFromHoroscopeTenThousandImported)->Unit(benchmark::kMillisecond)->Iterations(3);

// The clock's share of the same: each reading's instant and the reading its chart is cast for.
static void BM_ChartClockOfTenThousandImported(benchmark::State& state)
{
    const QList<RadixChartFields> charts = importedCharts(10000);
    for (auto _ : state)
        for (const RadixChartFields& chart : charts)
            benchmark::DoNotOptimize(ChartClock::resolve(chart.dateTime, chart.timeZoneType, chart.location.position,
                                                         chart.location.timezone, chart.location.timezoneOffset,
                                                         CalendarType::Gregorian));
}
BENCHMARK(BM_ChartClockOfTenThousandImported)->Unit(benchmark::kMillisecond);

// Two tasks computing full charts at once (each thread with its own engine context).
static void BM_RadixFullTwoThreads(benchmark::State& state)
{
    ensureSettings();
    for (auto _ : state) {
        auto work = [] {
            double jd = kStart;
            for (int i = 0; i < 50; ++i)
                benchmark::DoNotOptimize(Calc::radix(kBudapest, 80, jd += kStep));
        };
        TaskGroup group;
        group.run(work);
        group.run(work);
        group.wait();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RadixFullTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
