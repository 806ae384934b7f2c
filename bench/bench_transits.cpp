// Transit techniques as the views call them: a royal-transit day, a year of personars, a year of synodic
// lunations and a month of the ephemeris table, which must also leave the event loop a turn often.
#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "calc/monthly_ephemeris.h"
#include "calc/personars.h"
#include "calc/synodic_lunations.h"
#include "calc/transits.h"
#include "core/app.h"
#include "core/settings/settings.h"

#include <QElapsedTimer>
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

// A month of the table, computed at once on the window's thread as the page does. "max_stretch_ms" is
// the longest time that thread spent in one month, in its CPU time (the time the window's loop goes
// without a turn); "max_stretch_wall_ms" the same on the wall clock, which includes time the machine
// gave to other programs.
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
        const double cpu = threadCpuMs();
        benchmark::DoNotOptimize(Ephemeris::calculateMonth(2024, month));
        maxStretch = std::max(maxStretch, threadCpuMs() - cpu);
        maxStretchWall = std::max(maxStretchWall, clock.nsecsElapsed() / 1e6);
    }
    state.counters["max_stretch_ms"] = maxStretch;
    state.counters["max_stretch_wall_ms"] = maxStretchWall;
}
BENCHMARK(BM_EphemerisMonth)->Unit(benchmark::kMillisecond);

namespace {

struct Natal {
    double jd = 0;
    CuspCollection cusps;
    QList<PlanetInfoPtr> planets;
    QList<FixedStarObjectPtr> stars;
};

const Natal& natal()
{
    static const Natal n = [] {
        App::setSettings(Settings());
        Natal c;
        c.jd = julianDay(1984, 3, 14, 8.5, CalendarType::Gregorian);
        c.cusps = Calc::houses(c.jd, 47.5, 19.04);
        c.planets = Calc::planetPositions(c.jd, c.cusps.houses);
        c.stars = Calc::fixedStars(c.jd);
        return c;
    }();
    return n;
}

} // namespace

// A day of the royal-transit day view: the day's stars once (the 96 of the default selection), then
// every hour the contacts and the active keys.
static void BM_RoyalTransitDay(benchmark::State& state)
{
    const Natal& n = natal();
    double day = julianDay(2024, 5, 1, 0.0, CalendarType::Gregorian);
    for (auto _ : state) {
        const QList<FixedStarObjectPtr> stars = Calc::fixedStars(day);
        for (int hour = 0; hour < 24; ++hour) {
            const double jd = day + hour / 24.0;
            benchmark::DoNotOptimize(getRoyalTransit(n.stars, n.planets, jd, stars));
            benchmark::DoNotOptimize(getRoyalTransitActiveKeys(n.stars, n.planets, stars, jd));
        }
        day += 1;
    }
    state.counters["stars"] = double(n.stars.size());
}
BENCHMARK(BM_RoyalTransitDay)->Unit(benchmark::kMillisecond);

static void BM_PersonarsYear(benchmark::State& state)
{
    const Natal& n = natal();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            calcPersonars(n.planets, n.cusps.ASC->longitude, n.cusps.MC->longitude, n.jd, 47.5, 19.04));
}
BENCHMARK(BM_PersonarsYear)->Unit(benchmark::kMillisecond);

static void BM_SynodicLunationsYear(benchmark::State& state)
{
    const Natal& n = natal();
    int year = 2000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calcSynodicLunations(n.cusps.houses, GeoPosition(19.04, 47.5), year,
                                                      n.planets[Planet::MOON]->longitude,
                                                      n.planets[Planet::SUN]->longitude));
        year = year == 2030 ? 2000 : year + 1;
    }
}
BENCHMARK(BM_SynodicLunationsYear)->Unit(benchmark::kMillisecond);
