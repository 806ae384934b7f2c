// The revolutions frame's eleven returns, a month of the ephemeris table and its PDF.
// Targets: eleven solar returns under 5 ms, a month under 10 ms, the PDF under 300 ms.
#include "calc/monthly_ephemeris.h"
#include "calc/returns.h"
#include "core/app.h"
#include "core/settings/settings.h"
#include "io/exporters/ephemeris_pdf.h"
#include "wheel/fonts.h"

#include <benchmark/benchmark.h>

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

// As the frame asks: five after now, then six before the first of them.
void BM_ElevenSolarReturnsOfTheFrame(benchmark::State& state)
{
    useDefaults();
    for (auto _ : state) {
        const auto after = calcRevolutions(Planet::SUN, kBudapest, 5, 1, kNatal, kNow);
        benchmark::DoNotOptimize(calcRevolutions(Planet::SUN, kBudapest, 6, -1, kNatal, after.first().julianDay - 0.25));
    }
}

void BM_EphemerisMonth(benchmark::State& state)
{
    useDefaults();
    for (auto _ : state)
        benchmark::DoNotOptimize(Ephemeris::calculateMonth(2024, 3));
}

void BM_EphemerisPdf(benchmark::State& state)
{
    useDefaults();
    Fonts::load();
    const auto days = *Ephemeris::calculateMonth(2024, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(EphemerisPdf::write(2024, 3, days));
}

} // namespace

BENCHMARK(BM_ElevenSolarReturnsOfTheFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EphemerisMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EphemerisPdf)->Unit(benchmark::kMillisecond);
