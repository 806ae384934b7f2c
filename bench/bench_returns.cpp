#include "calc/calc.h"
#include "calc/directions.h"
#include "calc/return_search.h"
#include "calc/returns.h"
#include "core/errors.h"
#include "core/app.h"
#include "core/settings/settings.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <limits>

using namespace orvelle;

namespace {

const GeoPosition kBudapest(19.0402, 47.4979);
const double kNatal = 2444417.1875; // 1980-06-26 16:30 UT
const double kNow = 2460676.5;      // 2025-01-01

void useDefaults()
{
    if (!App::hasSettings())
        App::setSettings(Settings());
}

void revolutions(benchmark::State& state, Planet planet, int count)
{
    useDefaults();
    for (auto _ : state)
        benchmark::DoNotOptimize(calcRevolutions(planet, kBudapest, count, 1, kNatal, kNow));
}

} // namespace

static void BM_PlutoReturns11(benchmark::State& state) { revolutions(state, Planet::PLUTO, 11); }
static void BM_MoonReturns11(benchmark::State& state) { revolutions(state, Planet::MOON, 11); }
static void BM_SunReturn1(benchmark::State& state) { revolutions(state, Planet::SUN, 1); }

// The solar return of one year, as primary directions and the ribbon ask for it.
static void BM_SolarRevolution(benchmark::State& state)
{
    useDefaults();
    double date = kNow;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Calc::solarRevolution(kNatal, date, kBudapest.latitude, kBudapest.longitude));
        date += 365.25; // a different year each time: nothing is reused
        if (date > kNow + 60 * 365.25)
            date = kNow;
    }
}

// The ten years of the primary-directions ribbon, from the shown year less 4 to the shown year plus 5.
static void BM_AllPrimaryForTenYears(benchmark::State& state)
{
    useDefaults();
    const CalculationResult chart = Calc::radix(kBudapest, 80, kNatal, false, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Directions::allPrimaryForYear(2021, kBudapest, kBudapest, chart.planets, 'P', kNatal, 2030));
}

BENCHMARK(BM_PlutoReturns11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoonReturns11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SunReturn1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolarRevolution)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllPrimaryForTenYears)->Unit(benchmark::kMillisecond);

// Bad input is refused before any search runs: a descending node, non-finite dates and places.
static void BM_ReturnsRefuseBadInput(benchmark::State& state)
{
    useDefaults();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto _ : state) {
        for (const auto& call : std::initializer_list<std::function<void()>>{
                 [&] { Calc::calcRevolutionJulDay(Planet::MOON_DESC_NODE, 1, kNatal, kNatal + 10); },
                 [&] { calcRevolutions(Planet::MOON_DESC_NODE, kBudapest, 3, 1, kNatal, kNatal + 10); },
                 [&] { Calc::calcRevolutionJulDay(Planet::PLUTO, 1, nan, kNatal); },
                 [&] { Calc::solarRevolution(kNatal, nan, 47.5, 19.04); },
                 [&] { Calc::planetReturn(nan, kNatal); }}) {
            try {
                call();
            } catch (const Error&) {
            }
        }
    }
}
BENCHMARK(BM_ReturnsRefuseBadInput)->Unit(benchmark::kMicrosecond);

// A body that never reaches its target: the walk ends at the span of the search.
static void BM_CrossingThatNeverArrives(benchmark::State& state)
{
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(returnsearch::findCrossing([](double) { return 5.0; }, 0, 1,
                                                                returnsearch::Stepping{1, 1.1, 400}));
        } catch (const Error&) {
        }
    }
}
BENCHMARK(BM_CrossingThatNeverArrives)->Unit(benchmark::kMicrosecond);
