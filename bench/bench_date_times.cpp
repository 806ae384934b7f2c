// Chart computations and time searches convert readings many times over: a zone-rule
// conversion and a Julian day back to a reading must stay in the microseconds.
#include "core/time/date_time_extension.h"

#include <benchmark/benchmark.h>

using namespace orvelle;

static void BM_ToGmtNamedZone(benchmark::State& state)
{
    const QString zone = QStringLiteral("Europe/Budapest");
    int minute = 0;
    for (auto _ : state) {
        const ChartDateTime reading(1990, 6, 10, 12, minute = (minute + 1) % 60);
        benchmark::DoNotOptimize(DateTimeExtension::toGMT(reading, TimeZoneType::ZONE, std::nullopt, zone));
    }
}
BENCHMARK(BM_ToGmtNamedZone);

static void BM_ToGmtFromCoordinates(benchmark::State& state)
{
    const GeoPosition position(19.0402777, 47.4983333);
    for (auto _ : state) {
        const ChartDateTime reading(1990, 6, 10, 12, 0);
        benchmark::DoNotOptimize(DateTimeExtension::toGMT(reading, TimeZoneType::ZONE, position, std::nullopt));
    }
}
BENCHMARK(BM_ToGmtFromCoordinates);

static void BM_JulianDayRoundTrip(benchmark::State& state)
{
    double jd = 2451545.0;
    for (auto _ : state) {
        jd += 0.0137;
        const ChartDateTime reading = DoubleExtension::toDateTime(jd);
        benchmark::DoNotOptimize(DateTimeExtension::toJulianDay(reading));
    }
}
BENCHMARK(BM_JulianDayRoundTrip);
