// The natal wheel on a 1600 x 1000 screen: building the painter with its first paint, a warm
// repaint replaying the recorded layers, and a theme change with its repaint.
#include "../tests/wheel/wheel_fixtures.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/wheel_renderer.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace orvelle;

namespace {

QImage& screen()
{
    static QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Fits the 800 x 800 drawing space to the screen height, centred, as the wheel view does.
void paintFrame(AstrogramPainter& painter)
{
    QImage& image = screen();
    image.fill(Qt::white);
    WheelRenderer::render(painter, image, WheelRenderer::fit(painter, image.size()));
}

const CalculationResult& chart()
{
    static const CalculationResult result = [] {
        test::defaultSettings();
        return test::sampleChart();
    }();
    return result;
}

void BM_BuildAndFirstPaint(benchmark::State& state)
{
    const CalculationResult& result = chart();
    for (auto _ : state) {
        AstrogramRadixPainter painter(result);
        paintFrame(painter);
    }
}
BENCHMARK(BM_BuildAndFirstPaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A new painter at a scale not drawn before, as when a chart opens into a wheel whose size changed:
// the per-scale text images are made afresh too. Each iteration takes the next of 97 sizes.
void BM_FirstPaintAtNewScale(benchmark::State& state)
{
    const CalculationResult& result = chart();
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    int k = 0;
    for (auto _ : state) {
        AstrogramRadixPainter painter(result);
        image.fill(Qt::white);
        const QSizeF area(1600, 1000 - 97 + k++ % 97);
        WheelRenderer::render(painter, image, WheelRenderer::fit(painter, area));
    }
}
BENCHMARK(BM_FirstPaintAtNewScale)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_WarmRepaint(benchmark::State& state)
{
    AstrogramRadixPainter painter(chart());
    paintFrame(painter);
    for (auto _ : state)
        paintFrame(painter);
}
BENCHMARK(BM_WarmRepaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_ThemeChangeAndRepaint(benchmark::State& state)
{
    AstrogramRadixPainter painter(chart());
    paintFrame(painter);
    const ThemeData themes[2] = {DarkTheme().themeData, LightTheme().themeData};
    int k = 0;
    for (auto _ : state) {
        painter.setTheme(themes[k++ % 2]);
        paintFrame(painter);
    }
}
BENCHMARK(BM_ThemeChangeAndRepaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

