// The printed radix page: laid out and written without the wheel image (under 500 ms), and
// with the wheel rendered 6000 pixels wide and embedded (under 3 s on one core).
#include "../tests/wheel/wheel_fixtures.h"
#include "io/printing/pdf_blocks.h"
#include "io/printing/pdf_document.h"
#include "io/printing/pdf_pages.h"
#include "wheel/astrogram_controller.h"
#include "core/text/texts.h"
#include "wheel/fonts.h"

#include <benchmark/benchmark.h>

using namespace orvelle;

namespace {

struct Setup {
    // Reads chart at each call through this, so the constructor can assign chart later; a copied
    // Setup would still read the original's chart.
    AstrogramController controller{[this] { return chart; }};
    HoroscopePtr chart;
    Setup()
    {
        test::defaultSettings();
        App::setCurrentLanguageCode(QStringLiteral("hu"));
        Texts::init();
        auto radix = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30));
        radix->result = test::sampleChart();
        radix->setName(QStringLiteral("Ágnes"));
        chart = radix;
        controller.setResult(radix->result);
        controller.setType(AstrogramType::radix);
    }
};

Setup& setup()
{
    // Built on the first call, from a benchmark body, when main has already made the application
    // and the private HOME. Both benchmarks then share the one controller.
    static Setup s;
    return s;
}

const PdfInfo kInfo = pdfChartInfo(QStringLiteral("Ágnes"), QString(), QStringLiteral("1.0"));

void BM_RadixPageWithoutWheel(benchmark::State& state)
{
    PdfPage full = buildPdfRadixPage(setup().controller, Fonts::glyphFamily());
    // The wheel is the page's first block. It is dropped before the loop, so neither building the
    // page nor removing the block is timed.
    full.blocks.removeFirst();
    for (auto _ : state) {
        const PdfPage page = full;
        benchmark::DoNotOptimize(PdfDocument(kInfo, page).save());
    }
}
BENCHMARK(BM_RadixPageWithoutWheel)->Unit(benchmark::kMillisecond);

void BM_RadixPageWithWheel(benchmark::State& state)
{
    for (auto _ : state) {
        // Built anew in each iteration, unlike above, so the time covers building the page as well
        // as saving it.
        const PdfPage page = buildPdfRadixPage(setup().controller, Fonts::glyphFamily());
        benchmark::DoNotOptimize(PdfDocument(kInfo, page).save());
    }
}
// Three iterations are fixed because the library would otherwise choose the count itself.
BENCHMARK(BM_RadixPageWithWheel)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

