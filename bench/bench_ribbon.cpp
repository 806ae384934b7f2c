// The primary-directions ribbon: ten years of solar returns and directions computed and
// painted, as when the primary-directions frame opens and on every change of its year.
#include "calc/calc.h"
#include "core/app.h"
#include "core/settings/settings.h"
#include "wheel/fonts.h"
#include "wheel/primary_directions_ribbon.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace orvelle;

namespace {

void BM_RibbonComputeAndPaint(benchmark::State& state)
{
    App::setSettings(Settings());
    Fonts::load();
    RadixHoroscope::Options o;
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    RadixHoroscope chart(ChartDateTime(1980, 6, 26, 18, 30), o);
    chart.result = Calc::radixFromHoroscope(chart.chartFields());
    const ThemeData theme = LightTheme().themeData;
    QImage strip(PrimaryDirectionsRibbon::canvasWidth + 2 * PrimaryDirectionsRibbon::sideMargin, 944,
                 QImage::Format_ARGB32_Premultiplied);
    int year = 2020;
    for (auto _ : state) {
        const RibbonData data = PrimaryDirectionsRibbon::compute(chart, year);
        strip.fill(Qt::white);
        QPainter p(&strip);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.translate(PrimaryDirectionsRibbon::sideMargin, 0);
        PrimaryDirectionsRibbonPainter painter(data, theme);
        painter.paint(p, QSizeF(PrimaryDirectionsRibbon::canvasWidth, strip.height()));
        year = year == 2030 ? 2020 : year + 1; // a year step, as the frame's stepper makes
    }
}
BENCHMARK(BM_RibbonComputeAndPaint)->Unit(benchmark::kMillisecond);

// What the UI thread spends on a year step now that the worker computes: the request and the
// paint of the answer. The wait for the worker is left out (timing paused).
void BM_RibbonUiThreadShare(benchmark::State& state)
{
    App::setSettings(Settings());
    Fonts::load();
    RadixHoroscope::Options o;
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
    chart->result = Calc::radixFromHoroscope(chart->chartFields());
    PrimaryDirectionsRibbon ribbon(2020, nullptr, [chart] { return chart; });
    ribbon.resize(ribbon.sizeHint().width(), 944);
    QImage strip(ribbon.size(), QImage::Format_ARGB32_Premultiplied);
    auto settle = [&] {
        while (ribbon.isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    };
    settle();
    int year = 2020;
    for (auto _ : state) {
        year = year == 2030 ? 2020 : year + 1;
        ribbon.setYear(year);
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        ribbon.render(&strip);
    }
}
BENCHMARK(BM_RibbonUiThreadShare)->Unit(benchmark::kMillisecond);

} // namespace
