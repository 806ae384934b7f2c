// Transit techniques as the views call them: a royal-transit day, a year of personars, a year of synodic
// lunations and a month of the ephemeris table, which must also leave the event loop a turn often.
#include "calc/monthly_ephemeris.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>

using namespace orvelle;

namespace {

// CPU time of this thread: a stretch measured this way leaves out the time the machine gave to others.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

// A month of the table, run on the event loop. "max_stretch_ms" is the longest time the loop went
// without a turn while the month was computed (a self-reposting zero timer measures it), in CPU time of
// this thread; "max_stretch_wall_ms" the same on the wall clock, which includes time the machine gave to
// other programs.
static void BM_EphemerisMonth(benchmark::State& state)
{
    int month = 0;
    double maxStretch = 0;
    double maxStretchWall = 0;
    // The thread's first ephemeris call opens the data files; a view has done that long before.
    Ephemeris::calculateDay(2024, 1, 1);
    for (auto _ : state) {
        month = month % 12 + 1;
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        double lastCpu = threadCpuMs();
        bool ticking = true;
        std::function<void()> tick = [&] {
            const qint64 now = clock.nsecsElapsed();
            const double nowCpu = threadCpuMs();
            maxStretchWall = std::max(maxStretchWall, (now - last) / 1e6);
            maxStretch = std::max(maxStretch, nowCpu - lastCpu);
            last = now;
            lastCpu = nowCpu;
            if (ticking)
                QTimer::singleShot(0, tick);
        };
        QTimer::singleShot(0, tick);
        auto future = Ephemeris::calculateMonth(2024, month);
        while (!future.isFinished())
            QCoreApplication::processEvents();
        ticking = false;
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(future.result());
    }
    state.counters["max_stretch_ms"] = maxStretch;
    state.counters["max_stretch_wall_ms"] = maxStretchWall;
}
BENCHMARK(BM_EphemerisMonth)->Unit(benchmark::kMillisecond);
