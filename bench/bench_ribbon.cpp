// The primary-directions ribbon: ten years of solar returns and directions computed and
// painted, as when the primary-directions frame opens and on every change of its year.
#include "calc/calc.h"
#include "core/app.h"
#include "core/settings/settings.h"
#include "wheel/fonts.h"
#include "wheel/primary_directions_ribbon.h"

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

} // namespace
