// The transit views' own costs: a royal-transit day as the day view's worker computes it (24
// samples and every bisection), the day grid's paint, and the five exporters on a year's rows.
#include "calc/calc.h"
#include "calc/royal_transit_day.h"
#include "core/app.h"
#include "core/settings/settings.h"
#include "io/exporters/daily_view_exporter.h"
#include "io/exporters/personars_exporter.h"
#include "io/exporters/revolutions_exporter.h"
#include "io/exporters/royal_transit_exporter.h"
#include "io/exporters/transits_exporter.h"
#include "storage/horoscope_manager.h"
#include "ui/transits/daily_view_page.h"
#include "ui/frames/frame_support.h"
#include "ui/transits/transits_page.h"
#include "ui/widgets/style/app_style.h"
#include "ui/widgets/glyphs/glyph_grid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace orvelle;

namespace {

// Times the calculation, painting and export of transit data for one fixed natal chart. The chart
// is built once by natal() and shared by every benchmark here; dayRequest() wraps it into the
// request that computeRoyalTransitDay() takes. The paint benchmarks fill their widgets outside the
// timed loop and render them into an offscreen image, so no window has to be shown. The export
// benchmark likewise prepares its rows first and times just the exporter picked by its argument.
// Building the natal chart also installs default settings, so natal() has to run before other
// calculations.
struct Natal {
    double jd = 0;
    CuspCollection cusps;
    QList<PlanetInfoPtr> planets;
    QList<FixedStarObjectPtr> stars;
};

// The function-local static is built on the first call and the same object is returned afterwards,
// so references and lists taken from it stay valid for the whole run.
const Natal& natal()
{
    static const Natal n = [] {
        // Default settings go in before the first calculation, so the chart does not depend on
        // settings left by anything else.
        App::setSettings(Settings());
        Natal c;
        c.jd = julianDay(1984, 3, 14, 8.5, CalendarType::Gregorian);
        // Latitude comes first here, then longitude, while GeoPosition in this file is given
        // longitude first: swapping them moves the chart to another place. The houses come before
        // the planets because planetPositions() takes them.
        c.cusps = Calc::houses(c.jd, 47.5, 19.04);
        c.planets = Calc::planetPositions(c.jd, c.cusps.houses);
        c.stars = Calc::fixedStars(c.jd);
        return c;
    }();
    return n;
}

RoyalTransitDayRequest dayRequest(const ChartDateTime& day)
{
    RoyalTransitDayRequest r;
    r.dayStart = day;
    // The end is inclusive: 86399 is 24 * 3600 - 1, so a day starting at 00:00:00 ends at
    // 23:59:59.
    r.dayEnd = day.addSecs(86399);
    r.radixPlanets = natal().planets;
    r.radixFixedStars = natal().stars;
    r.timezone = QStringLiteral("Europe/Budapest");
    r.position = GeoPosition(19.04, 47.5);
    // Set last, because the conversion receives the request itself and the time zone and position
    // must already be in it. The moment passed is twelve hours after the day's start.
    r.transitDateJD = royalTransitDayJulianDay(r, day.addSecs(12 * 3600));
    return r;
}

} // namespace

// Must stay under 50 ms on one core.
static void BM_RoyalTransitWorkerDay(benchmark::State& state)
{
    ChartDateTime day(2024, 5, 1);
    qsizetype events = 0;
    for (auto _ : state) {
        const auto result = computeRoyalTransitDay(dayRequest(day));
        events += result->timed.size() + result->allDay.size();
        // Moving on a day each iteration averages the time over differing skies instead of
        // repeating one day's.
        day = day.addDays(1);
    }
    // kAvgIterations divides the running total by the number of iterations, which gives events per
    // computed day.
    state.counters["events_per_day"] = benchmark::Counter(double(events), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RoyalTransitWorkerDay)->Unit(benchmark::kMillisecond);

// A busy day's grid painted whole; must stay under 16 ms.
static void BM_DayGridPaint(benchmark::State& state)
{
    RoyalTransitDayResult busy;
    // Computed just for its noon data; the events painted are the made-up ones below.
    const RoyalTransitDayResult real = *computeRoyalTransitDay(dayRequest(ChartDateTime(2024, 5, 3)));
    busy.noon = real.noon;
    const auto natalPlanet = natal().planets.first();
    // Half a degree past the natal planet, so the pair stands close to a conjunction.
    const auto transit = std::make_shared<PlanetInfo>(Planet::MOON, 1, natalPlanet->longitude + 0.5, 13);
    const RoyalTransitResultItem item{natalPlanet, natal().stars.mid(0, 2), transit, {}, Calc::aspect(natalPlanet, transit)};
    // Starts are 30 minutes apart and each event lasts 3 hours, so up to six overlap at a time.
    // The last, i = 39, runs from 19:30 to 22:30 and stays within the day.
    for (int i = 0; i < 40; ++i) {
        const ChartDateTime start = ChartDateTime(2024, 5, 3).addSecs(i * 1800);
        busy.timed << DailyTransitEvent{{QString::number(i), QStringLiteral("aB"), QStringLiteral("M")}, start,
                                        start.addSecs(3 * 3600), item, false};
    }
    for (int i = 0; i < 6; ++i)
        busy.allDay << DailyTransitEvent{{QString::number(i), QStringLiteral("aC"), QStringLiteral("M")},
                                         ChartDateTime(2024, 5, 3), ChartDateTime(2024, 5, 3, 23, 59, 59), item, true};
    DailyViewPage view(ChartDateTime(2024, 5, 3), {});
    view.resize(600, 900);
    view.showDay(busy);
    QWidget* grid = view.grid();
    // Sized after showDay(), so the image matches the grid as it stands with the busy day in it.
    QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        grid->render(&p);
    }
}
BENCHMARK(BM_DayGridPaint)->Unit(benchmark::kMillisecond);

// A year's worth of rows in each exporter; each must stay under 200 ms.
static void BM_ExportYearOfRows(benchmark::State& state)
{
    const double jd = julianDay(2024, 1, 1, 12, CalendarType::Gregorian);
    const GeoLocation place(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"), QStringLiteral("Europe/Budapest"));
    TransitsResult transits = getTransits(natal().cusps, ChartDateTime(2024, 1, 1, 12, 0, 0), 80, natal().planets, place, jd, {});
    // Pads the real hits to 365 rows by repeating the first, so getTransits() must return at least
    // one: first() needs a non-empty list.
    while (transits.items.size() < 365)
        transits.items << transits.items.first();
    RoyalTransitResult royal;
    const auto natalPlanet = natal().planets.first();
    const RoyalTransitResultItem item{natalPlanet, natal().stars.mid(0, 2), natalPlanet, natal().stars.mid(2, 1),
                                      Calc::aspect(natalPlanet, natal().planets[1])};
    QList<DailyTransitEvent> events;
    QList<RevolutionResult> returns;
    for (int i = 0; i < 365; ++i) {
        royal.items << item;
        events << DailyTransitEvent{{}, ChartDateTime(2024, 1, 1), ChartDateTime(2024, 1, 1, 1, 0, 0), item, false};
        // One return per day from jd, with the third-from-last kind of variety in the month
        // number: i % 12 + 1 runs 1 to 12 and starts over, so i = 12 gives 1 again.
        returns << RevolutionResult{jd + i, i % 12 + 1, false, false, place};
    }
    OrderedMap<QString, PersonarResult> personars;
    // Thirteen keys, not 365 rows: this table's size is set by its keys.
    for (const char* k : {"n", "o", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"})
        personars.insert(QString::fromLatin1(k), PersonarResult{jd, 1, false});
    const int which = int(state.range(0));
    for (auto _ : state) {
        switch (which) {
        case 0: benchmark::DoNotOptimize(TransitsExporter::exportToXLSX(transits, QStringLiteral("T"), natal().cusps.houses)); break;
        case 1: benchmark::DoNotOptimize(RoyalTransitExporter::exportToXLSX(royal, QStringLiteral("R"))); break;
        case 2: benchmark::DoNotOptimize(DailyViewExporter::exportToXLSX({}, events, ChartDateTime(2024, 1, 1))); break;
        case 3: benchmark::DoNotOptimize(RevolutionsExporter::exportToXLSX(returns, QStringLiteral("V"), CalendarType::Gregorian)); break;
        default: benchmark::DoNotOptimize(PersonarsExporter::exportToXLSX(personars, QStringLiteral("P"), CalendarType::Gregorian, QStringLiteral("Europe/Budapest"))); break;
        }
    }
}
// Registers one benchmark per argument 0 to 4; 4 falls to the default case, the personars.
BENCHMARK(BM_ExportYearOfRows)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The transits frame's list painted whole at a width that changes by a pixel each time, as each
// step of the panel's slide paints it: 24 rows of natal and transit points.
static void BM_TransitsListPaint(benchmark::State& state)
{
    // Called for its side effect: it installs the settings before the calculations below.
    natal();
    AppStyle::apply(LightTheme().themeData);
    const double jd = julianDay(2024, 5, 3, 12, CalendarType::Gregorian);
    const CuspCollection cusps = Calc::houses(jd, 47.5, 19.04);
    const QList<PlanetInfoPtr> transit = Calc::planetPositions(jd, cusps.houses);
    GlyphGrid grid({QStringLiteral("Radix"), QStringLiteral("Transit"), QStringLiteral("Exact aspect")});
    const int rows = 24;
    grid.setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const PlanetInfoPtr& n = natal().planets[r % natal().planets.size()];
        // The step of 7 pairs the natal points with transit points out of list order; the
        // remainder keeps the index in range when the list is shorter than 24 rows.
        const PlanetInfoPtr& t = transit[(r * 7) % transit.size()];
        grid.setGlyphCell(r, 0, TransitsPage::buildAstroObject(*n, natal().cusps.houses), 14);
        grid.setGlyphCell(r, 1, TransitsPage::buildAstroObject(*t, cusps.houses), 14);
        const Aspect aspect = r % 2 ? Aspect::TRINE : Aspect::SQUARE;
        grid.setGlyphCell(r, 2, {{aspect.value(), true, FrameSupport::tableAspectColor(aspect)}}, 16);
    }
    // 460 pixels is wider than the widest grid painted below, 449, and the height is read once the
    // rows are in.
    QImage image(QSize(460, grid.height()), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Widths run from 430 to 449 and then start again at 430, so no two successive paints
        // share a width and each one includes the cost of a resize.
        grid.resize(430 + (step++ % 20), grid.height());
        QPainter p(&image);
        grid.render(&p);
    }
}
BENCHMARK(BM_TransitsListPaint)->Unit(benchmark::kMillisecond);
