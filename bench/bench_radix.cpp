// The chart computation against the bare ephemeris calls it makes, and the full chart with the 96
// default stars, aspects and mundane correction. Run with --benchmark_repetitions=N for medians.
#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "core/app.h"
#include "core/settings.h"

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

// Both in one loop, alternating, so that a busy machine slows both alike: the counter "ratio" is the
// chart's time over the bare calls' time.
static void BM_RadixOverDirectCalls(benchmark::State& state)
{
    ensureSettings();
    using Clock = std::chrono::steady_clock;
    Clock::duration direct{}, chart{};
    long turn = 0;
    double jd = kStart;
    for (auto _ : state) {
        jd += kStep;
        // Whichever runs second finds the data file's block already read: take turns.
        const bool directFirst = (++turn % 2) == 0;
        const auto t0 = Clock::now();
        if (directFirst)
            directCalls(jd);
        else
            benchmark::DoNotOptimize(Calc::radix(kBudapest, 80, jd, false, false));
        const auto t1 = Clock::now();
        if (directFirst)
            benchmark::DoNotOptimize(Calc::radix(kBudapest, 80, jd + 1e-6, false, false));
        else
            directCalls(jd + 1e-6);
        const auto t2 = Clock::now();
        direct += directFirst ? t1 - t0 : t2 - t1;
        chart += directFirst ? t2 - t1 : t1 - t0;
    }
    state.counters["ratio"] = double(chart.count()) / double(direct.count());
}
BENCHMARK(BM_RadixOverDirectCalls)->Unit(benchmark::kMicrosecond);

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

// Two threads computing full charts at once (each with its own settings and ephemeris state).
static void BM_RadixFullTwoThreads(benchmark::State& state)
{
    for (auto _ : state) {
        auto work = [] {
            App::setSettings(Settings());
            double jd = kStart;
            for (int i = 0; i < 50; ++i)
                benchmark::DoNotOptimize(Calc::radix(kBudapest, 80, jd += kStep));
            eph::closeThread();
        };
        std::thread a(work), b(work);
        a.join();
        b.join();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RadixFullTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
