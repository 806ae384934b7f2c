#include <QString>
#include <benchmark/benchmark.h>

// Keeps the benchmark harness building until the layers bring benchmarks of their own.
static void BM_QStringCompare(benchmark::State& state)
{
    const QString a = QStringLiteral("Székesfehérvár"), b = QStringLiteral("Szeged");
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::compare(a, b));
}
BENCHMARK(BM_QStringCompare);
