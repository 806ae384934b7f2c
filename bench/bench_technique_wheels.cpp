// The technique wheels on a 1600 x 1000 screen: building the painter with its first paint, as
// a frame or a switcher does each time it changes the wheel.
#include "../tests/wheel/wheel_fixtures.h"
#include "wheel/astrogram_glahn_painter.h"
#include "wheel/astrogram_royal_transit_painter.h"
#include "wheel/astrogram_solar_ingress_painter.h"
#include "wheel/astrogram_synastry_painter.h"
#include "wheel/astrogram_tertiary_painter.h"
#include "wheel/wheel_renderer.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

using namespace orvelle;

namespace {

// One set of inputs shared by the wheel benchmarks below, so that they differ in the painter and
// not in the data.
struct Charts {
    CalculationResult natal;
    CalculationResult other;
    QList<FixedStarObjectPtr> transitStars;
    SolarIngressResult ingress;
    QList<TertiaryDirectionResult> tertiary;
    QList<GlahnDirection> glahn;
};

// Made on the first call and kept until the process ends, so a reference that a painter holds to
// it stays valid. Later calls return the same object.
const Charts& charts()
{
    static const Charts c = [] {
        // The settings are in place before the sample charts are made, and so before the first
        // painter is built.
        test::defaultSettings();
        Charts c;
        c.natal = test::sampleChart();
        c.other = test::partnerChart();
        c.transitStars = {test::star(QStringLiteral("Sirius"), 96.8), test::star(QStringLiteral("Spica"), 201.0)};
        c.ingress.chart = c.natal;
        // Takes the first six natal aspects that join two planets. An aspect with any other kind
        // of object at either end fails the cast and is passed over; after the sixth, the
        // remaining ones are walked without effect.
        for (const AspectInfoPtr& aspect : c.natal.aspects) {
            const auto* a = dynamic_cast<const PlanetInfo*>(aspect->object1.get());
            const auto* b = dynamic_cast<const PlanetInfo*>(aspect->object2.get());
            if (!a || !b || c.ingress.items.size() == 6)
                continue;
            c.ingress.items.append(SolarIngressItem{test::planetIn(c.natal, a->planet),
                                                    test::planetIn(c.natal, b->planet), aspect, {}});
        }
        // These conjunctions are stated, not computed: each pair gets one wherever the two planets
        // stand in the natal chart, so the wheel has three directions to draw whatever the sample
        // holds.
        const Planet pairs[][2] = {{Planet::MERCURY, Planet::VENUS}, {Planet::MARS, Planet::JUPITER},
                                   {Planet::SUN, Planet::SATURN}};
        for (const auto& p : pairs)
            c.tertiary.append({AspectInfo::create(Aspect::CONJUNCTION, test::planetIn(c.natal, p[0]),
                                                  test::planetIn(c.natal, p[1])),
                               {}});
        // Set before the directions are calculated, since they start from this time. The ingress
        // chart was copied from the natal one earlier and keeps the sample's own time.
        c.natal.gmt.time = ChartDateTime(1987, 12, 14, 8, 30);
        c.glahn = calcGlahnDirections(c.natal.gmt.time, c.natal.houses, c.natal.planets);
        return c;
    }();
    return c;
}

// Builds the painter and draws its first frame, fitted to the screen as the wheel view does.
void buildAndPaint(benchmark::State& state, const std::function<std::unique_ptr<AstrogramPainter>()>& build)
{
    // Makes the shared charts ahead of the loop; otherwise the first iteration would be charged
    // for them.
    charts();
    QImage screen(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The painter lives for one iteration, so nothing it holds itself carries over to the
        // next. Its destruction and the white fill are timed too.
        std::unique_ptr<AstrogramPainter> painter = build();
        screen.fill(Qt::white);
        WheelRenderer::render(*painter, screen, WheelRenderer::fit(*painter, screen.size()));
        // Marks the pixels as used, so that the compiler can't drop the painting as work without a
        // result.
        benchmark::DoNotOptimize(screen.bits());
    }
}

// Both modes get the same two charts and names, so a difference between their timings comes from
// the mode alone.
std::unique_ptr<AstrogramPainter> synastry(SynastryPaintMode mode)
{
    AstrogramSynastryPainter::Options options;
    options.mode = mode;
    options.innerName = QStringLiteral("Anna");
    options.outerName = QStringLiteral("Béla");
    const Charts& c = charts();
    return std::make_unique<AstrogramSynastryPainter>(c.natal, c.other, c.other.planets, options);
}

void BM_SynastryInnerOuter(benchmark::State& state)
{
    buildAndPaint(state, [] { return synastry(SynastryPaintMode::innerOuter); });
}
void BM_SynastrySeparated(benchmark::State& state)
{
    buildAndPaint(state, [] { return synastry(SynastryPaintMode::separated); });
}
// The pair's first paints as the window asks for them: from the UI thread while the pool holds
// the idle threads of earlier work spread over every core (a chart list, a search). Each of the
// 16 builds a painter and paints it once.
void BM_SynastrySeparatedFirstPaintsAfterPoolWork(benchmark::State& state)
{
    // Made before the threads are started, so that the making of the charts doesn't come between
    // that start and the first paint.
    charts();
    test::startEveryPoolThread();
    buildAndPaint(state, [] { return synastry(SynastryPaintMode::separated); });
}
void BM_RoyalTransit(benchmark::State& state)
{
    buildAndPaint(state, [] {
        const Charts& c = charts();
        return std::make_unique<AstrogramRoyalTransitPainter>(c.natal, c.other, c.transitStars, c.other.planets);
    });
}
// The ingress chart here is a copy of the natal one, with at most six aspects as its items.
void BM_SolarIngress(benchmark::State& state)
{
    buildAndPaint(state, [] {
        const Charts& c = charts();
        return std::make_unique<AstrogramSolarIngressPainter>(c.natal, nullptr, nullptr, c.ingress);
    });
}
void BM_Tertiary(benchmark::State& state)
{
    buildAndPaint(state, [] {
        const Charts& c = charts();
        return std::make_unique<AstrogramTertiaryPainter>(c.natal, nullptr, nullptr, c.tertiary);
    });
}
void BM_Glahn(benchmark::State& state)
{
    buildAndPaint(state, [] {
        const Charts& c = charts();
        return std::make_unique<AstrogramGlahnPainter>(c.natal, nullptr, nullptr, c.glahn);
    });
}

// Process CPU time also counts what other threads do, so painting work handed to a pool shows in
// the result instead of vanishing from the calling thread's figure.
BENCHMARK(BM_SynastryInnerOuter)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SynastrySeparated)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
// With a fixed count the library has no need to rerun the function in search of one, so the 16
// paints follow a single start of the pool threads.
BENCHMARK(BM_SynastrySeparatedFirstPaintsAfterPoolWork)->Iterations(16)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RoyalTransit)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SolarIngress)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Tertiary)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Glahn)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
