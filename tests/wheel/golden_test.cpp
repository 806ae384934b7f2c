// Rendered wheels against small reference images. A failing comparison writes the new render
// beside the build; ORVELLE_UPDATE_GOLDEN=1 rewrites the references instead.
#include "calc/calc.h"
#include "support/test_paths.h"
#include "wheel/astrogram_decades_painter.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/layers/aspects_layer.h"
#include "wheel/wheel_renderer.h"
#include "wheel_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <functional>

namespace orvelle {
namespace {

constexpr int fullSize = 1000;
constexpr int goldenSize = 400;

struct Case {
    const char* name;
    std::function<void(Settings&)> configure;
    std::function<std::unique_ptr<AstrogramPainter>()> build;
    int referenceSize = goldenSize; // the crowded wheel keeps every pixel of its labels
};

// The share of pixels whose colour differs by more than a faint anti-aliasing shift.
double differingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            if (d > 48)
                ++differing;
        }
    return double(differing) / double(a.width() * a.height());
}

TEST(WheelGolden, RenderedWheelsMatchTheirReferences)
{
    const ThemeData light = LightTheme().themeData, dark = DarkTheme().themeData;
    // Budapest, 14 July 1990, 12:30 UT, Placidus: a chart as the program computes it.
    auto realChart = [] { return Calc::radix(GeoPosition(19.05, 47.5), 80, 2448087.0208333); };
    const Case cases[] = {
        {"radix_real_chart", [](Settings&) {},
         [&] { return std::make_unique<AstrogramRadixPainter>(realChart(), nullptr, nullptr, light); }},
        {"radix_light", [](Settings&) {}, [&] { return std::make_unique<AstrogramRadixPainter>(test::sampleChart(), nullptr, nullptr, light); }},
        {"radix_dark", [](Settings&) {}, [&] { return std::make_unique<AstrogramRadixPainter>(test::sampleChart(), nullptr, nullptr, dark); }},
        {"radix_plain_dashed",
         [](Settings& s) {
             s.showElementColors = false;
             s.aspectLineDesign = AspectLineDesign::DASHED;
             s.showDignities = true;
             s.moonNodeType = MoonNodeType::TRUE;
         },
         [&] { return std::make_unique<AstrogramRadixPainter>(test::sampleChart(), nullptr, nullptr, light); }},
        {"stellium_faint_aspects",
         [](Settings& s) { s.chartStartPoint = ChartStartPoint::ARIES; },
         [&] {
             auto painter = std::make_unique<AstrogramRadixPainter>(test::stelliumChart(), nullptr, nullptr, dark);
             for (const LayerPtr& layer : painter->layers)
                 if (dynamic_cast<AspectsLayer*>(layer.get()))
                     layer->opacity = 0.1;
             return painter;
         }},
        // New York, 12 January 2020, 00:00 UT: the south node, Jupiter, the Sun, Mercury, Saturn and
        // Pluto in Capricorn, two crowds that meet when spread; no glyph or label over another.
        {"stellium_2020", [](Settings&) {},
         [&] {
             return std::make_unique<AstrogramRadixPainter>(
                 Calc::radix(GeoPosition(-74.006, 40.7128), 80, 2458860.5), nullptr, nullptr, light);
         },
         fullSize},
        {"decans_aries_selected", [](Settings&) {},
         [&] {
             auto selection = std::make_shared<AstrogramPainterSettings>();
             selection->selectedDecade = 1;
             return std::make_unique<AstrogramDecadesPainter>(test::sampleChart(), nullptr, selection, light);
         }},
    };

    const bool update = qEnvironmentVariableIntValue("ORVELLE_UPDATE_GOLDEN") == 1;
    const QString goldenDir = test::sourceDir() + QStringLiteral("/tests/wheel/golden/");
    const QString outDir = test::binaryDir() + QStringLiteral("/wheel_renders/");
    QDir().mkpath(outDir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.configure(test::defaultSettings());
        std::unique_ptr<AstrogramPainter> painter = c.build();
        QImage image(fullSize, fullSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(painter->themeData.scaffoldBackgroundColor);
        // A margin shows the labels that reach beyond the drawing space.
        WheelRenderer::render(*painter, image, WheelRenderer::fit(*painter, image.size(), 100));
        const QString name = QString::fromLatin1(c.name) + QStringLiteral(".png");
        image.save(outDir + name);
        const QImage small =
            image.scaled(c.referenceSize, c.referenceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
        if (update) {
            ASSERT_TRUE(small.save(goldenDir + name));
            continue;
        }
        const QImage golden(goldenDir + name);
        ASSERT_FALSE(golden.isNull()) << "no reference " << qPrintable(goldenDir + name)
                                      << "; render it with ORVELLE_UPDATE_GOLDEN=1";
        const double share = differingShare(small, golden.convertToFormat(QImage::Format_RGB32));
        if (share > 0.004)
            small.save(outDir + QStringLiteral("small_") + name);
        EXPECT_LE(share, 0.004) << "see " << qPrintable(outDir + name);
    }
}

} // namespace
} // namespace orvelle
