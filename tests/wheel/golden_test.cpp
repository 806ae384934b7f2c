// Rendered wheels against small reference images. A failing comparison writes the new render
// beside the build; ORVELLE_UPDATE_GOLDEN=1 rewrites the references instead.
#include "calc/calc.h"
#include "support/test_paths.h"
#include "wheel/astrogram_decades_painter.h"
#include "wheel/astrogram_glahn_painter.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/astrogram_royal_transit_painter.h"
#include "wheel/astrogram_solar_ingress_painter.h"
#include "wheel/astrogram_synastry_painter.h"
#include "wheel/astrogram_tertiary_painter.h"
#include "wheel/primary_directions_ribbon.h"
#include "wheel/layers/aspects_layer.h"
#include "wheel/wheel_renderer.h"
#include "wheel_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <functional>

namespace orvelle {
namespace {

// Pixels along the longer side: wheels are rendered at the first size and by default scaled down
// to the second for the stored reference.
constexpr int fullSize = 1000;
constexpr int goldenSize = 400;

// One reference image: the settings it needs and how to build its painter. Building is deferred to
// a function so that it happens after the settings have been changed.
struct Case {
    const char* name;
    std::function<void(Settings&)> configure;
    std::function<std::unique_ptr<AstrogramPainter>()> build;
    int referenceSize = goldenSize; // the crowded wheel keeps every pixel of its labels
};

std::unique_ptr<AstrogramPainter> synastryPainter(SynastryPaintMode mode, const ThemeData& theme)
{
    const CalculationResult inner = test::sampleChart(), outer = test::partnerChart();
    AstrogramSynastryPainter::Options options;
    options.mode = mode;
    options.innerName = QStringLiteral("Anna");
    options.outerName = QStringLiteral("Béla");
    options.theme = theme;
    // The ring takes the planets of the inner chart when the modes are swapped, and those of the
    // outer chart in the two other modes used here.
    const QList<PlanetInfoPtr> ring = mode == SynastryPaintMode::outerInner ? inner.planets : outer.planets;
    return std::make_unique<AstrogramSynastryPainter>(inner, outer, ring, options);
}

// Transit planets with stars on the Sun and on Mars; natal stars on the Sun (Castor, Pollux)
// and the Moon (Spica is 13 degrees off: not shown).
std::unique_ptr<AstrogramPainter> royalTransit(const ThemeData& theme)
{
    const CalculationResult natal = test::sampleChart(), transit = test::partnerChart();
    const QList<FixedStarObjectPtr> stars = {test::star(QStringLiteral("Spica"), 201.0),
                                             test::star(QStringLiteral("Sirius"), 96.8),
                                             test::star(QStringLiteral("Vega"), 20.0)};
    auto selection = std::make_shared<AstrogramPainterSettings>();
    // Limits the wheel to these ten bodies, so points such as the lunar nodes are not in the
    // selection.
    selection->allowedPlanets = QList<Planet>{Planet::SUN,     Planet::MOON,   Planet::MERCURY, Planet::VENUS,
                                              Planet::MARS,    Planet::JUPITER, Planet::SATURN, Planet::URANUS,
                                              Planet::NEPTUNE, Planet::PLUTO};
    return std::make_unique<AstrogramRoyalTransitPainter>(natal, transit, stars, transit.planets, nullptr, selection,
                                                          theme);
}

// Five pairs of the return chart, the second without an aspect, one pair across 0 Aries.
std::unique_ptr<AstrogramPainter> solarIngress(const ThemeData& theme)
{
    const CalculationResult chart = test::sampleChart();
    // Builds one pair from the chart's own planet objects. The aspect is found by comparing those
    // objects, in either order, so planets and aspects must come from the same chart. If there is
    // no match, or none is wanted, the aspect keeps its default.
    auto item = [&](Planet a, Planet b, bool withAspect) {
        SolarIngressItem it;
        it.first = test::planetIn(chart, a);
        it.second = test::planetIn(chart, b);
        if (withAspect)
            for (const AspectInfoPtr& aspect : chart.aspects)
                if ((aspect->object1 == it.first && aspect->object2 == it.second) ||
                    (aspect->object1 == it.second && aspect->object2 == it.first))
                    it.aspect = aspect;
        return it;
    };
    SolarIngressResult result{chart,
                              {item(Planet::SUN, Planet::MERCURY, true), item(Planet::MOON, Planet::SATURN, false),
                               item(Planet::VENUS, Planet::JUPITER, true), item(Planet::MARS, Planet::PLUTO, true),
                               item(Planet::SATURN, Planet::JUPITER, true)}};
    auto selection = std::make_shared<AstrogramPainterSettings>();
    // Exactly the eight planets that occur in the five pairs above; a pair added with another
    // planet needs it here too.
    selection->allowedPlanets = QList<Planet>{Planet::SUN, Planet::MOON, Planet::MERCURY, Planet::VENUS,
                                              Planet::MARS, Planet::JUPITER, Planet::SATURN, Planet::PLUTO};
    return std::make_unique<AstrogramSolarIngressPainter>(chart, nullptr, selection, result, theme);
}

// A conjunction reached 48 degrees back, an opposition over 0 Aries, and a conjunction 210 degrees back.
std::unique_ptr<AstrogramPainter> tertiary(const ThemeData& theme)
{
    const CalculationResult chart = test::sampleChart();
    // The aspect is stated by the caller, not worked out from the longitudes. The directed planet
    // goes first and the reached one second, and the remaining field of the result keeps its
    // default.
    auto direction = [&](Aspect aspect, Planet directed, Planet reached) {
        return TertiaryDirectionResult{
            AspectInfo::create(aspect, test::planetIn(chart, directed), test::planetIn(chart, reached)), {}};
    };
    const QList<TertiaryDirectionResult> directions = {direction(Aspect::CONJUNCTION, Planet::MERCURY, Planet::VENUS),
                                                       direction(Aspect::OPPOSITION, Planet::SATURN, Planet::MOON),
                                                       direction(Aspect::CONJUNCTION, Planet::MARS, Planet::JUPITER)};
    return std::make_unique<AstrogramTertiaryPainter>(chart, nullptr, nullptr, directions, theme);
}

std::unique_ptr<AstrogramPainter> glahn(const ThemeData& theme)
{
    CalculationResult chart = test::sampleChart();
    // Replaces the sample chart's time with a fixed one before the directions are calculated from
    // it, so the painter and the directions share the same moment.
    chart.gmt.time = ChartDateTime(1987, 12, 14, 8, 30);
    QList<GlahnDirection> directions = calcGlahnDirections(chart.gmt.time, chart.houses, chart.planets);
    // A few planets' directions: a run narrower than the whole circle.
    directions.erase(std::remove_if(directions.begin(), directions.end(),
                                    [](const GlahnDirection& d) {
                                        // This is the condition for removal: what stays has the
                                        // glyph A and any aspect but the semisextile. remove_if
                                        // only moves the kept entries to the front; the erase
                                        // around it cuts off the rest.
                                        return d.glyph != QLatin1String("A") || d.aspect == Aspect::SEMISEXTILE;
                                    }),
                     directions.end());
    return std::make_unique<AstrogramGlahnPainter>(chart, nullptr, nullptr, directions, theme);
}

// The share of pixels whose colour differs by more than a faint anti-aliasing shift.
double differingShare(const QImage& a, const QImage& b)
{
    // Images of different sizes count as wholly different, which is far above the limit the tests
    // allow and also keeps the loop from reading outside the second image.
    if (a.size() != b.size())
        return 1;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The largest difference of the three channels decides; alpha is ignored. (200, 100,
            // 50) against (230, 160, 50) differs by 30, 60 and 0, so the pixel counts with 60,
            // while a difference of exactly 48 would not.
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            if (d > 48)
                ++differing;
        }
    // Needs images that are not empty, or this divides by zero; the tests check that the reference
    // has loaded before they call it.
    return double(differing) / double(a.width() * a.height());
}

// Each wheel is rendered large, saved for viewing, scaled down smoothly and compared with its
// stored image. Scaling first averages out small differences in edge smoothing, so the limit can
// stay tight.
TEST(WheelGolden, RenderedWheelsMatchTheirReferences)
{
    // The build functions below capture these themes by reference, so they must only be called
    // while this test is running.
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
             // Several switches are changed together so that one image covers plain sign colours,
             // dashed aspect lines, dignities and the true node.
             s.showElementColors = false;
             s.aspectLineDesign = AspectLineDesign::DASHED;
             s.showDignities = true;
             s.moonNodeType = MoonNodeType::TRUE;
         },
         [&] { return std::make_unique<AstrogramRadixPainter>(test::sampleChart(), nullptr, nullptr, light); }},
        {"stellium_faint_aspects",
         [](Settings& s) { s.chartStartPoint = ChartStartPoint::ARIES; },
         [&] {
             // Kept as the concrete painter until its layers have been adjusted. Only layers of
             // the aspect type are faded to 0.1; the others keep their opacity.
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

    const Case techniques[] = {
        {"synastry_inner_outer", [](Settings&) {}, [&] { return synastryPainter(SynastryPaintMode::innerOuter, light); }},
        {"synastry_outer_inner", [](Settings&) {}, [&] { return synastryPainter(SynastryPaintMode::outerInner, dark); }},
        {"synastry_separated", [](Settings&) {}, [&] { return synastryPainter(SynastryPaintMode::separated, light); }},
        {"royal_transit", [](Settings&) {}, [&] { return royalTransit(light); }},
        {"solar_ingress", [](Settings&) {}, [&] { return solarIngress(light); }},
        {"tertiary", [](Settings&) {}, [&] { return tertiary(light); }},
        {"glahn", [](Settings&) {}, [&] { return glahn(light); }},
    };

    // Only the value 1 switches to rewriting; an unset variable or text that is no number reads as
    // 0 and compares.
    const bool update = qEnvironmentVariableIntValue("ORVELLE_UPDATE_GOLDEN") == 1;
    const QString goldenDir = test::sourceDir() + QStringLiteral("/tests/wheel/golden/");
    const QString outDir = test::binaryDir() + QStringLiteral("/wheel_renders/");
    // Saving an image does not create folders, so the output folder must exist before the first
    // save.
    QDir().mkpath(outDir);
    // Holds pointers into the two arrays above, which live until the test ends; nothing is copied.
    std::vector<const Case*> all;
    for (const Case& c : cases)
        all.push_back(&c);
    for (const Case& c : techniques)
        all.push_back(&c);
    for (const Case* pc : all) {
        const Case& c = *pc;
        SCOPED_TRACE(c.name);
        // Settings are fetched and configured anew for each case, before the painter is built, so
        // that both building and drawing see them.
        c.configure(test::defaultSettings());
        std::unique_ptr<AstrogramPainter> painter = c.build();
        // The drawing space's proportions; the side-by-side pair is wider than high.
        const double longer = std::max(painter->width(), painter->height());
        // The longer side gets the full size and the other follows in proportion: a drawing space
        // twice as wide as high becomes 1000 by 500, with a reference of 400 by 200. Fractions are
        // cut off, so changing this rounding can change the size of a reference and fail the
        // comparison outright.
        const QSize full(int(fullSize * painter->width() / longer), int(fullSize * painter->height() / longer));
        const QSize golden(int(c.referenceSize * painter->width() / longer), int(c.referenceSize * painter->height() / longer));
        QImage image(full, QImage::Format_ARGB32_Premultiplied);
        // Filled with the painter's own theme colour, so the margin around the wheel matches a
        // light or a dark theme.
        image.fill(painter->themeData.scaffoldBackgroundColor);
        // A margin shows the labels that reach beyond the drawing space.
        WheelRenderer::render(*painter, image, WheelRenderer::fit(*painter, image.size(), 100));
        const QString name = QString::fromLatin1(c.name) + QStringLiteral(".png");
        // Saved before any comparison and in update mode too, so the large render is there to look
        // at whatever the outcome.
        image.save(outDir + name);
        // The target size already has the right proportions, so the aspect ratio need not be kept
        // again. RGB32 drops the alpha channel, and the reference is converted to the same format.
        const QImage small = image.scaled(golden, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
        if (update) {
            ASSERT_TRUE(small.save(goldenDir + name));
            continue;
        }
        const QImage reference(goldenDir + name);
        // A missing reference ends the whole test here, so the wheels after it are not compared; a
        // mere difference below lets the loop go on.
        ASSERT_FALSE(reference.isNull()) << "no reference " << qPrintable(goldenDir + name)
                                      << "; render it with ORVELLE_UPDATE_GOLDEN=1";
        const double share = differingShare(small, reference.convertToFormat(QImage::Format_RGB32));
        // The reduced image is written only on failure, at the same size as the reference, so the
        // two can be laid side by side.
        if (share > 0.004)
            small.save(outDir + QStringLiteral("small_") + name);
        // For a reference of 400 by 400, that is 160000 pixels, up to 640 may differ.
        EXPECT_LE(share, 0.004) << "see " << qPrintable(outDir + name);
    }
}

// The ribbon of a real chart (Budapest, 26 June 1980) for 2024, drawn as the wheel page shows it.
TEST(WheelGolden, PrimaryDirectionsRibbonMatchesItsReference)
{
    // Called for its effect on the settings; the returned reference is not needed as nothing is
    // changed.
    test::defaultSettings();
    RadixHoroscope::Options o;
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    RadixHoroscope chart(ChartDateTime(1980, 6, 26, 18, 30), o);
    // The chart is calculated from its own fields and stored back in it before the ribbon is
    // computed from it.
    chart.result = Calc::radixFromHoroscope(chart.chartFields());
    const RibbonData data = PrimaryDirectionsRibbon::compute(chart, 2024);

    const ThemeData light = LightTheme().themeData;
    QImage image(440, 1800, QImage::Format_ARGB32_Premultiplied);
    image.fill(light.scaffoldBackgroundColor);
    {
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Doubles the ribbon's logical units: 900 units of height fill the 1800 pixels, and the
        // 440 pixels of width hold 220 units. The margin is shifted after scaling, so it is given
        // in logical units as well.
        p.scale(2, 2);
        p.translate(PrimaryDirectionsRibbon::sideMargin, 0);
        PrimaryDirectionsRibbonPainter painter(data, light);
        painter.paint(p, QSizeF(PrimaryDirectionsRibbon::canvasWidth, 900));
    }
    const QString name = QStringLiteral("primary_directions_ribbon.png");
    const QString goldenDir = test::sourceDir() + QStringLiteral("/tests/wheel/golden/");
    const QString outDir = test::binaryDir() + QStringLiteral("/wheel_renders/");
    QDir().mkpath(outDir);
    image.save(outDir + name);
    // A quarter of each side gives 110 by 450 pixels, 49500 in all, so the limit below allows 198
    // differing pixels.
    const QImage small = image.scaled(image.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIntValue("ORVELLE_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(small.save(goldenDir + name));
        return;
    }
    const QImage reference(goldenDir + name);
    ASSERT_FALSE(reference.isNull()) << "render it with ORVELLE_UPDATE_GOLDEN=1";
    EXPECT_LE(differingShare(small, reference.convertToFormat(QImage::Format_RGB32)), 0.004)
        << "see " << qPrintable(outDir + name);
}

} // namespace
} // namespace orvelle
