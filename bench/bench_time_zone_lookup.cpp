/*
 * Measures how long it takes to find the time zone of a coordinate. The points come from a
 * tab-separated reference file, read once. The first lookup and then one pass over the points are
 * timed on their own, so the benchmark loop that follows runs on warmed data. The loop cycles
 * through the same points and gathers single timings for the median and the 99th percentile.
 */
#include "core/assets.h"
#include "core/time/time_zone_lookup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace orvelle;

namespace {

struct Point
{
    double latitude, longitude;
};

// The settlements and border points of the lookup's reference file: where lookups really land.
const std::vector<Point>& points()
{
    static const std::vector<Point> all = [] {
        std::vector<Point> result;
        QFile file(QStringLiteral(ORVELLE_SOURCE_DIR "/tests/core/fixtures/time_zone_reference.tsv"));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream in(&file);
            while (!in.atEnd()) {
                const QStringList f = in.readLine().split(u'\t');
                // A row needs three fields though two are used: latitude, then longitude. Lines
                // starting with # are skipped.
                if (f.size() >= 3 && !f[0].startsWith(u'#'))
                    result.push_back({f[0].toDouble(), f[1].toDouble()});
            }
        }
        return result;
    }();
    return all;
}

void BM_TimeZoneLookup(benchmark::State& state)
{
    const std::vector<Point>& pts = points();
    // An empty list would make the loop's modulo divide by zero.
    if (pts.empty()) {
        state.SkipWithError("reference points not found");
        return;
    }
    QElapsedTimer first;
    first.start();
    benchmark::DoNotOptimize(TimeZoneLookup::zoneAt(47.4979, 19.0402));
    const double firstMs = first.nsecsElapsed() / 1e6;
    QElapsedTimer warm;
    warm.start();
    for (const Point& p : pts) // every cell these points touch decoded once
        benchmark::DoNotOptimize(TimeZoneLookup::zoneAt(p.latitude, p.longitude));
    const double warmMs = warm.nsecsElapsed() / 1e6;

    std::vector<double> samples;
    samples.reserve(pts.size());
    std::size_t i = 0;
    for (auto _ : state) {
        const Point& p = pts[i++ % pts.size()];
        // The samples leave out the loop's own bookkeeping, which the library's time per iteration
        // includes.
        const auto t0 = std::chrono::steady_clock::now();
        QString zone = TimeZoneLookup::zoneAt(p.latitude, p.longitude);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(zone);
        // Keeps one pass at most, within the reserved space.
        if (samples.size() < pts.size())
            samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples.empty() ? 0.0 : samples[samples.size() / 2];
    // With 200 samples this is index 198, and the median index 100.
    state.counters["p99_us"] = samples.empty() ? 0.0 : samples[samples.size() * 99 / 100];
    state.counters["first_lookup_ms"] = firstMs;
    state.counters["first_pass_all_points_ms"] = warmMs;
    state.counters["asset_MB"] = QFileInfo(assetPath(QStringLiteral("tz/zones.bin"))).size() / 1e6;
}
BENCHMARK(BM_TimeZoneLookup)->Iterations(500000)->Unit(benchmark::kMicrosecond);

} // namespace
