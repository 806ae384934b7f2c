// The interactive wheel: a pointer move over it (hit test and tooltip), a repaint after a zoom
// step of a 1600 x 1000 view, and the 6000-pixel PNG export with the process's peak memory.
#include "calc/calc.h"
#include "core/app.h"
#include "core/settings/settings.h"
#include "wheel/astrogram.h"
#include "wheel/astrogram_controller.h"
#include "wheel/wheel_image_export.h"

#include <QApplication>
#include <QWheelEvent>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>

using namespace orvelle;

namespace {

struct Scene {
    QWidget window;
    AstrogramController controller;
    Astrogram* view = nullptr;

    Scene()
    {
        if (!App::hasSettings()) {
            Settings settings;
            settings.animationsEnabled = false;
            App::setSettings(settings);
        }
        window.resize(1600, 1000);
        view = new Astrogram(&controller, &window);
        view->resize(1600, 1000);
        controller.setResult(Calc::radix(GeoPosition(19.05, 47.5), 80, 2451545.0, false, true));
        controller.setType(AstrogramType::radix);
        window.show();
        QCoreApplication::processEvents();
        controller.fitScreenImmediately();
        view->repaint();
    }
};

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_PointerMove(benchmark::State& state)
{
    Scene scene;
    // A path round the planet ring and across the wheel: some moves over planets, most not.
    QList<QPointF> path;
    const QTransform t = scene.view->wheelTransform();
    for (int i = 0; i < 720; ++i) {
        const double a = i * M_PI / 360;
        const double r = i % 3 == 0 ? 150 : 270;
        path.append(t.map(QPointF(400 + r * std::cos(a), 400 + r * std::sin(a))));
    }
    qsizetype i = 0;
    for (auto _ : state) {
        scene.view->pointerMoved(path[i]);
        i = (i + 1) % path.size();
    }
    state.counters["tooltips"] = scene.view->tooltip() ? 1 : 0;
}
BENCHMARK(BM_PointerMove)->Unit(benchmark::kMicrosecond);

void BM_ZoomStepRepaint(benchmark::State& state)
{
    Scene scene;
    const QPointF at(800, 500);
    int step = 0;
    for (auto _ : state) {
        // Mouse-wheel notches in and out about the view's centre.
        const int delta = (step++ % 8) < 4 ? 120 : -120;
        QWheelEvent wheel(at, scene.view->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(scene.view, &wheel);
        scene.view->repaint();
    }
}
BENCHMARK(BM_ZoomStepRepaint)->Unit(benchmark::kMillisecond);

void BM_ExportPng6000(benchmark::State& state)
{
    Scene scene;
    AstrogramPainter& painter = *scene.view->painter();
    qsizetype bytes = 0;
    for (auto _ : state) {
        painter.drawBackground = false;
        const QByteArray png = renderPainterToImage(QSizeF(800, 800), painter, QSizeF(6000, 6000));
        painter.drawBackground = true;
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_MB"] = bytes / 1e6;
    state.counters["peak_rss_MB"] = peakMegabytes();
}
BENCHMARK(BM_ExportPng6000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {
// A repaint without a zoom change (selection, hover, measurement preview).
void BM_RepaintSameScale(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.view->repaint();
}
BENCHMARK(BM_RepaintSameScale)->Unit(benchmark::kMillisecond);

} // namespace
