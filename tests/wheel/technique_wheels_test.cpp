// The two-chart and technique wheels: their layer stacks, the brackets, arcs and clock marks
// they compute, and how the wheel view controller builds them.
#include "astrogram_fixture.h"
#include "storage/horoscope_manager.h"
#include "wheel/angle_measurement_layer.h"
#include "wheel/astrogram_glahn_painter.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/astrogram_royal_transit_painter.h"
#include "wheel/astrogram_solar_ingress_painter.h"
#include "wheel/astrogram_synastry_painter.h"
#include "wheel/astrogram_tertiary_painter.h"
#include "wheel/layers/aspects_layer.h"
#include "wheel/layers/cusps_layer.h"
#include "wheel/layers/glahn_cusps_layer.h"
#include "wheel/layers/glahn_directions_layer.h"
#include "wheel/layers/outer_cusps_layer.h"
#include "wheel/layers/outer_planets_layer.h"
#include "wheel/layers/planets_layer.h"
#include "wheel/layers/ring_layers.h"
#include "wheel/layers/solar_ingress_layer.h"
#include "wheel/layers/tertiary_directions_layer.h"
#include "wheel/wheel_renderer.h"
#include "wheel_fixtures.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>

namespace orvelle {
namespace {

using test::Body;
using test::chart;
using test::planetIn;

using test::lightTheme;

// Finds the nth layer of type L, counting from 0. The count goes down only on a layer of the right
// type, because the test of nth comes after the cast has succeeded: with nth = 1 the first match
// lowers it to 0 and the second is returned. Gives null when there are fewer, and the painter
// keeps ownership.
template <typename L>
L* layerOf(const AstrogramPainter& painter, int nth = 0)
{
    for (const LayerPtr& layer : painter.layers)
        if (auto* found = dynamic_cast<L*>(layer.get()); found && nth-- == 0)
            return found;
    return nullptr;
}

// Lists the class names of the layers in stack order. It relies on the mangled names of GCC and
// Clang: N7orvelle12ZodiacsLayerE loses its prefix with the length digits and its final E, and
// ZodiacsLayer remains. Another naming scheme would need another pattern.
QStringList kinds(const AstrogramPainter& painter)
{
    QStringList out;
    for (const LayerPtr& layer : painter.layers) {
        // typeid has to see the object through a reference to give its real class; applied to the
        // pointer it would name the pointer type.
        const Layer& l = *layer;
        out.append(QString::fromLatin1(typeid(l).name()).remove(QRegularExpression(QStringLiteral("^N7orvelle\\d+|E$"))));
    }
    return out;
}

// The names inner and outer follow the arguments, not the place in the wheel: in outerInner mode
// the second chart is the one drawn inside. The second chart's planets go in a separate argument,
// as the painter takes them apart from the chart.
AstrogramSynastryPainter synastry(SynastryPaintMode mode, const CalculationResult& inner,
                                  const CalculationResult& outer)
{
    AstrogramSynastryPainter::Options options;
    options.mode = mode;
    options.theme = lightTheme();
    return AstrogramSynastryPainter(inner, outer, outer.planets, options);
}

TEST(SynastryWheel, SizeAndLayerStackFollowTheMode)
{
    // Settings are shared by the whole program, so the test puts them in a known state before any
    // painter is built.
    test::defaultSettings();
    const CalculationResult inner = test::sampleChart(), outer = test::partnerChart();

    AstrogramSynastryPainter one = synastry(SynastryPaintMode::innerOuter, inner, outer);
    EXPECT_EQ(one.width(), 1024);
    EXPECT_EQ(one.height(), 1024);
    EXPECT_EQ(kinds(one), (QStringList{"ElementColorsLayer", "ZodiacsLayer", "UnitsLayer", "OuterCuspsLayer",
                                       "OuterPlanetsLayer", "CuspsLayer", "AxesLayer", "AspectsLayer",
                                       "PlanetsLayer"}));
    // The base chart's own planets and orientation inside, the other chart's cusps outside.
    EXPECT_EQ(layerOf<PlanetsLayer>(one)->result.ASC, inner.ASC);
    EXPECT_EQ(layerOf<OuterCuspsLayer>(one)->cusps.ASC, outer.ASC);
    // Index 3 is the outer cusps layer. Its cusps belong to the other chart, but it is turned by
    // the base chart's ascendant, as both charts share one zodiac here.
    EXPECT_DOUBLE_EQ(one.layerAscPosition(3), inner.ASC->longitude);

    AstrogramSynastryPainter swapped = synastry(SynastryPaintMode::outerInner, inner, outer);
    EXPECT_EQ(layerOf<PlanetsLayer>(swapped)->result.ASC, outer.ASC);
    EXPECT_EQ(layerOf<OuterCuspsLayer>(swapped)->cusps.ASC, inner.ASC);
    // Swapping the charts also swaps the orientation: the chart drawn inside decides how the wheel
    // is turned.
    EXPECT_DOUBLE_EQ(swapped.layerAscPosition(0), outer.ASC->longitude);

    // Side by side: pairs, the first chart's layer at even positions; without fixed stars the
    // pairs shift by two and the rule still holds.
    for (bool stars : {true, false}) {
        SCOPED_TRACE(stars);
        test::defaultSettings().showFixedStars = stars;
        AstrogramSynastryPainter both = synastry(SynastryPaintMode::separated, inner, outer);
        EXPECT_EQ(both.width(), 1600);
        EXPECT_EQ(both.height(), 1000);
        // Eight pairs with fixed stars and seven without. The size is asserted because the loop
        // below indexes the layers.
        ASSERT_EQ(both.layers.size(), stars ? 16 : 14);
        EXPECT_EQ(kinds(both).first(), stars ? QStringLiteral("FixedStarsLayer") : QStringLiteral("ElementColorsLayer"));
        for (qsizetype i = 0; i < both.layers.size(); ++i) {
            // The place in the list alone decides the owner, so a layer added without its partner
            // would hand the ones after it to the wrong chart.
            const CalculationResult& owner = i % 2 == 0 ? inner : outer;
            EXPECT_EQ(both.layers[i]->result.ASC, owner.ASC) << i;
            EXPECT_DOUBLE_EQ(both.layerAscPosition(int(i)), owner.ASC->longitude);
        }
        // Each chart's planet boxes lie on its own wheel.
        const PlanetsLayer* left = layerOf<PlanetsLayer>(both, 0);
        const PlanetsLayer* right = layerOf<PlanetsLayer>(both, 1);
        // The picture is 1600 wide, so x = 800 is the line between the two wheels.
        for (const TouchableArea& area : left->touchableAreas)
            EXPECT_LT(area.rect.center().x(), 800);
        for (const TouchableArea& area : right->touchableAreas)
            EXPECT_GT(area.rect.center().x(), 800);
    }
}

// A layer that draws nothing: the wheel shows its background alone.
class BlankLayer : public Layer {
public:
    // An empty chart is enough, since paint reads nothing from it.
    BlankLayer() : Layer({}, lightTheme(), 0) {}
    void paint(QPainter&, const QPointF&, double, double, double, double) override {}
    std::optional<double> paintRadius() const override { return 0; }
};

// Discs drawn once are copied for the second wheel (a move of whole pixels) and for wheels
// rebuilt in the same view; every copy must be what drawing gives, in the theme of the build.
TEST(WheelGround, DiscsAreTheSameDrawnKeptOrCopied)
{
    test::defaultSettings();
    const ThemeData dark = DarkTheme().themeData;
    // A kept disc chosen by light or dark alone would pass for the light theme's here and show the
    // wrong fill.
    const ThemeData tinted = [] { // differs from the light one in the disc's fill alone
        ThemeData theme = lightTheme();
        theme.colorScheme.tertiaryContainer = QColor(0xE0, 0xF0, 0xE0);
        return theme;
    }();
    const CalculationResult chart = test::sampleChart();
    // One kind of wheel, with the centres and radius of its discs in the painter's own
    // coordinates. build makes a new painter on each call, so a disc that is reused has to come
    // from outside the painter.
    struct Wheel {
        const char* name;
        std::function<std::unique_ptr<AstrogramPainter>(const ThemeData&)> build;
        QList<QPointF> centres;
        double radius;
    };
    auto pair = [&](SynastryPaintMode mode) {
        // The mode is a parameter of the enclosing lambda and is gone when that returns, so it is
        // captured by value. The chart lives as long as the test and can be captured by reference.
        return [&chart, mode](const ThemeData& theme) -> std::unique_ptr<AstrogramPainter> {
            AstrogramSynastryPainter::Options options;
            options.mode = mode;
            options.theme = theme;
            options.innerName = QStringLiteral("Anna");
            return std::make_unique<AstrogramSynastryPainter>(chart, chart, chart.planets, options);
        };
    };
    const Wheel wheels[] = {
        {"separated", pair(SynastryPaintMode::separated), {QPointF(800 - 380, 500), QPointF(800 + 380, 500)}, 300},
        {"inner and outer", pair(SynastryPaintMode::innerOuter), {QPointF(512, 512)}, 345},
        {"natal",
         [&chart](const ThemeData& theme) -> std::unique_ptr<AstrogramPainter> {
             return std::make_unique<AstrogramRadixPainter>(chart, nullptr, nullptr, theme);
         },
         {QPointF(400, 400)},
         300},
    };
    for (const Wheel& wheel : wheels) {
        auto render = [&](const ThemeData& theme, const QTransform& view) {
            std::unique_ptr<AstrogramPainter> painter = wheel.build(theme);
            // Replaces the layers the painter was built with, so the sampled pixels belong to the
            // disc and not to a mark drawn over it.
            painter->layers = {std::make_shared<BlankLayer>()};
            // Larger than the widest wheel, which is 1600 by 1000 and is shifted by 10.25 and 5.5.
            QImage image(1700, 1100, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            WheelRenderer::render(*painter, image, view);
            return image;
        };
        // At scale 1 the second disc lies whole pixels from the first; at 0.61 it does not.
        for (const double scale : {1.0, 0.61}) {
            // The centres of the side-by-side discs are 760 apart. At scale 1 that is a whole
            // number of pixels; at 0.61 it is 463.6, so the second disc falls differently on the
            // pixel grid and a plain copy of the first would have wrong edges.
            SCOPED_TRACE(std::string(wheel.name) + " at " + std::to_string(scale));
            const QTransform view = QTransform::fromScale(scale, scale) * QTransform::fromTranslate(10.25, 5.5);
            std::map<const ThemeData*, QImage> first;
            // The light theme comes again at the end, after two others have been drawn, and is
            // compared with the images from its first turn.
            for (const ThemeData* theme : {&lightTheme(), &dark, &tinted, &lightTheme()}) {
                for (int build = 0; build < 3; ++build) { // drawn, drawn and kept, copied
                    const QImage image = render(*theme, view);
                    for (const QPointF& centre : wheel.centres) {
                        // Two points to the right of the centre, mapped like the wheel itself. For
                        // the natal wheel they are x = 670, which is 30 inside the edge at 700,
                        // and x = 710, just outside it. In the separated wheel the outer point of
                        // the left disc, 730, is still clear of the right disc, which starts at
                        // 880.
                        const QPoint ring = view.map(centre + QPointF(wheel.radius - 30, 0)).toPoint();
                        EXPECT_EQ(image.pixel(ring), theme->colorScheme.tertiaryContainer.rgb()) << centre.x();
                        const QPoint outside = view.map(centre + QPointF(wheel.radius + 10, 0)).toPoint();
                        EXPECT_EQ(image.pixel(outside), QColor(Qt::white).rgb()) << centre.x();
                    }
                    // The first image for a theme becomes the reference. Comparing whole images
                    // also covers the smoothed edge of the disc, which the two sampled points do
                    // not reach.
                    if (!first.count(theme))
                        first[theme] = image;
                    else
                        EXPECT_TRUE(image == first[theme]) << "build " << build;
                }
            }
        }
    }
}

// A layer that draws nothing and notes the thread it is drawn on; it says it may draw in `reach`.
class ThreadNotingLayer : public Layer {
public:
    // The small default reach lets the renderer treat the layer as belonging to one wheel. A wide
    // reach claims space in both wheels, though the layer still draws nothing and so cannot change
    // a pixel.
    explicit ThreadNotingLayer(QRectF reach = QRectF(-1, -1, 2, 2)) : Layer({}, lightTheme(), 0), m_reach(reach) {}
    void paint(QPainter&, const QPointF&, double, double, double, double) override
    {
        thread = QThread::currentThread();
    }
    // Stays small whatever the reach is, so the tests vary drawnArea alone.
    std::optional<QRectF> paintArea() const override { return QRectF(-1, -1, 2, 2); }
    std::optional<QRectF> drawnArea() const override { return m_reach; }
    // Null until the layer is painted. It is meant for comparing only, as the thread may have
    // ended by the time the test reads it.
    QThread* thread = nullptr;

private:
    QRectF m_reach;
};

// Side by side, the two wheels are drawn at once on two threads, and every pixel is what drawing
// them one after the other gives: where the second wheel's zodiac marks reach past the first
// wheel's, and at fractional scales and shifts.
TEST(SynastryWheel, SeparatedWheelsDrawnAtOnceGiveThePixelsOfOneAfterTheOther)
{
    test::defaultSettings();
    const CalculationResult inner = test::sampleChart(), outer = test::partnerChart();
    // The picture together with the threads on which the noting layers of the first and the second
    // wheel were painted.
    struct Drawn {
        QImage image;
        QThread* first = nullptr;
        QThread* second = nullptr;
    };
    auto render = [&](bool apart, const QSize& size, const QTransform& zoom) {
        // A new painter for each call. The noting layers are held by shared pointers, so their
        // threads can be read after rendering.
        AstrogramSynastryPainter painter = synastry(SynastryPaintMode::separated, inner, outer);
        painter.innerName = QStringLiteral("Anna");
        painter.outerName = QStringLiteral("Béla");
        auto first = std::make_shared<ThreadNotingLayer>();
        auto second = std::make_shared<ThreadNotingLayer>();
        // The appended layers get their wheel from their index: after an even number of layers the
        // first lands on an even index, for the left wheel, and the second on an odd one, for the
        // right wheel. An odd count would exchange them.
        EXPECT_EQ(painter.layers.size() % 2, 0);
        painter.layers << first << second;
        if (!apart) // a layer of the first wheel that may draw anywhere: nothing is drawn apart
            painter.layers << std::make_shared<ThreadNotingLayer>(QRectF(-5000, -5000, 10000, 10000));
        Drawn drawn{QImage(size, QImage::Format_ARGB32_Premultiplied)};
        drawn.image.fill(Qt::white);
        // In a product of QTransforms the left one is applied first, so the zoom works in the
        // painter's coordinates and the result is then fitted to the image.
        WheelRenderer::render(painter, drawn.image, zoom * WheelRenderer::fit(painter, QSizeF(size)));
        drawn.first = first->thread;
        drawn.second = second->thread;
        return drawn;
    };
    // The shift comes first: the point (200.5, 100.25) goes to the origin and everything is then
    // enlarged 1.7 times around it. The fractional shift keeps edges off whole pixels.
    const QTransform zoom = QTransform::fromTranslate(-200.5, -100.25) * QTransform::fromScale(1.7, 1.7);
    // The first size equals the painter's own 1600 by 1000. The small and odd sizes give
    // fractional scales, and the zoomed views also cut off part of the wheels.
    const std::pair<QSize, QTransform> views[] = {
        {{1600, 1000}, {}}, {{333, 220}, {}}, {{801, 533}, zoom}, {{2400, 1500}, zoom}};
    for (const auto& [size, view] : views) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " zoomed " << !view.isIdentity());
        const Drawn apart = render(true, size, view), together = render(false, size, view);
        // Shows that the two runs really took different paths; otherwise equal images would say
        // nothing about drawing on two threads.
        EXPECT_NE(apart.first, apart.second);
        EXPECT_EQ(together.first, together.second);
        EXPECT_TRUE(apart.image == together.image);
    }
}

TEST(SynastryWheel, AStartSignTurnsBothWheelsAlike)
{
    // Leo is the fifth sign and begins at 4 * 30 = 120 degrees. With a fixed start sign neither
    // chart's own ascendant turns its wheel.
    test::defaultSettings().chartStartPoint = ChartStartPoint::LEO;
    AstrogramSynastryPainter both =
        synastry(SynastryPaintMode::separated, test::sampleChart(), test::partnerChart());
    EXPECT_DOUBLE_EQ(both.ascPosition(), 120);
    EXPECT_DOUBLE_EQ(both.outerAscPosition(), 120);
}

// Two separate filters meet here. A planet switched off in the settings is missing from the ring,
// while one that is just not in the allowed list is still drawn, only faintly.
TEST(SynastryWheel, OuterRingDrawsEveryPlanetAndFadesThoseNotAllowed)
{
    Settings& settings = test::defaultSettings();
    settings.showPlanets[QStringLiteral("J")] = false; // Pluto
    const CalculationResult base = test::sampleChart(), other = test::partnerChart();
    // The ring shows the other chart's planets but is turned by the base chart's ascendant. Only
    // the Sun is allowed.
    OuterPlanetsLayer ring(other.planets, base, true, lightTheme(), 1024, base.ASC->longitude, 1024,
                           QList<Planet>{Planet::SUN});
    EXPECT_EQ(ring.planets.size(), other.planets.size() - 1);
    EXPECT_EQ(ring.touchableAreas.size(), ring.planets.size());
    EXPECT_EQ(ring.alphaOf(Planet::SUN), 255);
    // 26 is a tenth of 255, rounded up from 25.5.
    EXPECT_EQ(ring.alphaOf(Planet::MOON), 26);
    for (const TouchableArea& area : ring.touchableAreas) {
        EXPECT_FALSE(area.onTap); // hovered, never selected
        EXPECT_EQ(area.rect.size(), QSizeF(30, 30));
        // Spreading moves a planet along the ring and never off it, so the centre of its box stays
        // 375 from the middle of the wheel.
        EXPECT_NEAR(QLineF(area.rect.center(), QPointF(512, 512)).length(), 375, 1e-9);
    }
    // Crowded planets (Uranus, Neptune, Saturn within 15 degrees) end at least 6 apart.
    const std::vector<double>& plot = ring.plotPositions();
    // Compares each planet with the one before it in the list; the step from the last back to the
    // first is not covered. The tiny allowance is for rounding.
    for (size_t i = 1; i < plot.size(); ++i)
        EXPECT_GE(NumExtension::degDiff(plot[i], plot[i - 1]), 6 - 1e-9);
}

TEST(SynastryWheel, WithoutASecondChartOuterScopesGiveWayToTheChartsOwnAxes)
{
    test::defaultSettings();
    const CalculationResult only = test::sampleChart();
    // The same chart is passed twice, which is how the wheel is built when there is no second
    // chart. The outer cusps then fall exactly on the inner ones.
    AstrogramSynastryPainter painter = synastry(SynastryPaintMode::innerOuter, only, only);
    const OuterCuspsLayer* outer = layerOf<OuterCuspsLayer>(painter);
    ASSERT_NE(outer, nullptr);
    EXPECT_TRUE(outer->scopeLeftOut(only.houses[0]->longitude)); // the ascendant
    EXPECT_TRUE(outer->scopeLeftOut(only.houses[9]->longitude)); // the midheaven
    EXPECT_FALSE(outer->scopeLeftOut(only.houses[1]->longitude));
    // The layer already exists when the setting changes, so scopeLeftOut has to read it at the
    // time of the call. With the chart's own axes off, nothing takes the place of the outer scope
    // and it must come back.
    App::settings().showAscDesc = false;
    EXPECT_FALSE(outer->scopeLeftOut(only.houses[0]->longitude));
}

TEST(RoyalTransitWheel, NatalWheelWithoutHousesTransitRingAndBothStarLayers)
{
    test::defaultSettings().showFixedStars = false; // both star layers are drawn regardless
    const CalculationResult natal = test::sampleChart(), transit = test::partnerChart();
    const QList<FixedStarObjectPtr> stars = {test::star(QStringLiteral("Sirius"), 96.8)};
    // The star list passed in is meant for the transit planets. The natal chart brings its own
    // stars, so the two star layers can show different ones.
    AstrogramRoyalTransitPainter painter(natal, transit, stars, transit.planets, nullptr, nullptr, lightTheme());
    EXPECT_EQ(painter.width(), 900);
    EXPECT_EQ(painter.height(), 900);
    // Neither a cusps layer nor an axes layer appears: this wheel shows no houses.
    EXPECT_EQ(kinds(painter), (QStringList{"ElementColorsLayer", "ZodiacsLayer", "UnitsLayer", "OuterPlanetsLayer",
                                           "FixedStarsLayer", "FixedStarsLayer", "PlanetsLayer"}));
    const FixedStarsLayer* outside = layerOf<FixedStarsLayer>(painter, 0);
    const FixedStarsLayer* inside = layerOf<FixedStarsLayer>(painter, 1);
    ASSERT_EQ(outside->fixedStarsConj.size(), 1); // Sirius on transit Mars
    EXPECT_EQ(outside->color.rgba(), 0xFFFF5252u);
    EXPECT_EQ(outside->position, ChartPosition::OUTSIDE);
    EXPECT_EQ(inside->position, ChartPosition::INSIDE);
    ASSERT_EQ(inside->fixedStarsConj.size(), 1); // Castor on the natal Sun
    // Castor is not in the list passed to the painter, so the inner layer cannot have taken its
    // stars from there.
    EXPECT_EQ(inside->fixedStarsConj[0]->name, QStringLiteral("Castor"));
    // The planets can be hovered but not selected, like those of the outer ring.
    for (const TouchableArea& area : layerOf<PlanetsLayer>(painter)->touchableAreas)
        EXPECT_FALSE(area.onTap);

    // Without transit planets the ring is empty and no transit star is drawn.
    AstrogramRoyalTransitPainter empty(natal, transit, stars, {}, nullptr, nullptr, lightTheme());
    EXPECT_TRUE(layerOf<OuterPlanetsLayer>(empty)->planets.isEmpty());
    // The star list still holds Sirius, but without a transit planet there is no conjunction to
    // show.
    EXPECT_TRUE(layerOf<FixedStarsLayer>(empty, 0)->fixedStarsConj.isEmpty());
}

// An item with just its two planets set, which is as much as the bracket tests need.
SolarIngressItem pair(const CalculationResult& chart, Planet a, Planet b)
{
    SolarIngressItem item;
    item.first = planetIn(chart, a);
    item.second = planetIn(chart, b);
    return item;
}

// Two counters are at work: the colour follows an item's place in the full list, while the radius
// follows its place among the items that are shown. Hiding an item therefore never recolours the
// others, but it closes the gap it would leave.
TEST(SolarIngressWheel, BracketsKeepTheirPaletteSlotAndStackOutwards)
{
    Settings& settings = test::defaultSettings();
    const CalculationResult c = chart({{Planet::SUN, 10},
                                       {Planet::MOON, 210},
                                       {Planet::MERCURY, 20},
                                       {Planet::VENUS, 40},
                                       {Planet::MARS, 50},
                                       {Planet::JUPITER, 60}});
    QList<SolarIngressItem> items = {pair(c, Planet::SUN, Planet::MOON), pair(c, Planet::MERCURY, Planet::VENUS),
                                     pair(c, Planet::VENUS, Planet::MARS), pair(c, Planet::SUN, Planet::MERCURY),
                                     pair(c, Planet::MARS, Planet::JUPITER), pair(c, Planet::SUN, Planet::JUPITER)};
    // The first pair, Sun 10 and Moon 210, is more than 180 degrees apart and goes round over 0
    // Aries. lo and hi still hold the smaller and the larger longitude, so throughAries is needed
    // to know which side of the circle to draw.
    SolarIngressLayer layer(items, c, lightTheme(), 0);
    QList<SolarIngressLayer::Bracket> drawn = layer.brackets();
    ASSERT_EQ(drawn.size(), 6);
    // 200 degrees apart: the shorter way, 160 degrees over 0 Aries.
    EXPECT_TRUE(drawn[0].throughAries);
    EXPECT_DOUBLE_EQ(drawn[0].lo, 10);
    EXPECT_DOUBLE_EQ(drawn[0].hi, 210);
    EXPECT_FALSE(drawn[1].throughAries);
    EXPECT_EQ(drawn[5].color.rgba(), techniquePalette()[0]); // the sixth item starts the palette again

    // The second item hidden: the third keeps colour 3 but takes the second radius.
    settings.showPlanets[QStringLiteral("D")] = false; // Venus, in items 2 and 3
    // Mercury is in both the second and the third item of the new list, so it has to be shown.
    // Venus is then the sole reason for an item to disappear.
    settings.showPlanets[QStringLiteral("C")] = true;
    items = {pair(c, Planet::SUN, Planet::MOON), pair(c, Planet::MERCURY, Planet::VENUS),
             pair(c, Planet::MERCURY, Planet::MARS)};
    SolarIngressLayer hidden(items, c, lightTheme(), 0);
    drawn = hidden.brackets();
    ASSERT_EQ(drawn.size(), 2);
    // item is the index in the list that was passed in, so the third item keeps the number 2
    // although it is drawn second.
    EXPECT_EQ(drawn[1].item, 2);
    EXPECT_EQ(drawn[1].color.rgba(), techniquePalette()[2]);
    // The radius belongs to the second place, which the hidden item has given up.
    EXPECT_DOUBLE_EQ(drawn[1].radius, 304);
}

TEST(SolarIngressWheel, FadedChartWithTheAllowedPlanetsOnly)
{
    test::defaultSettings();
    const CalculationResult c = test::sampleChart();
    auto selection = std::make_shared<AstrogramPainterSettings>();
    // In this wheel the allowed list removes planets, where the outer ring of the synastry wheel
    // keeps them and draws them faintly.
    selection->allowedPlanets = QList<Planet>{Planet::SUN, Planet::MERCURY};
    // The ingress result has a chart but no items, so the bracket layer is in the stack and draws
    // nothing.
    AstrogramSolarIngressPainter painter(c, nullptr, selection, SolarIngressResult{c, {}}, lightTheme());
    EXPECT_EQ(kinds(painter), (QStringList{"ZodiacsLayer", "UnitsLayer", "CuspsLayer", "AxesLayer",
                                           "SolarIngressLayer", "PlanetsLayer"}));
    // 51 is a fifth of 255. The chart is faded as a whole by giving its lines, text and zodiac the
    // same pale colour.
    EXPECT_EQ(painter.outlineColor.alpha(), 51);
    EXPECT_EQ(painter.textColor, painter.outlineColor);
    EXPECT_EQ(layerOf<ZodiacsLayer>(painter)->color, painter.outlineColor);
    EXPECT_FALSE(layerOf<CuspsLayer>(painter)->showHousePositions);
    EXPECT_FALSE(layerOf<CuspsLayer>(painter)->showMundaneErrors);
    EXPECT_EQ(layerOf<PlanetsLayer>(painter)->planets.size(), 2);
    EXPECT_TRUE(layerOf<SolarIngressLayer>(painter)->brackets().isEmpty());
}

// An arc always runs back through the zodiac from the directed place to its target, even when the
// other way is shorter. The span can therefore be anything up to a full circle and is not folded
// to 180 degrees.
TEST(TertiaryWheel, ArcsRunClockwiseBackToTheirTarget)
{
    struct Case {
        const char* what;
        double directed, reached;
        bool opposition;
        double target, span;
    };
    // For an opposition the target is the point opposite: 220 + 180 = 400, which is 40. The span
    // is the directed place less the target, brought into the circle: 10 - 40 = -30 gives 330, 10
    // - 20 = -10 gives 350, and 101.2 - 52.8 is 48.4 as it stands.
    const Case cases[] = {
        {"an opposition from 10 to the point opposite 220", 10, 220, true, 40, 330},
        {"a conjunction reached 350 degrees back", 10, 20, false, 20, 350},
        {"a conjunction reached 48 degrees back", 101.2, 52.8, false, 52.8, 48.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TertiaryDirectionsLayer::Arc arc = TertiaryDirectionsLayer::arcOf(c.directed, c.reached, c.opposition);
        EXPECT_NEAR(arc.target, c.target, 1e-9);
        EXPECT_NEAR(arc.span, c.span, 1e-9);
    }
}

TEST(TertiaryWheel, AHiddenDirectionKeepsItsColourButGivesUpItsRadius)
{
    Settings& settings = test::defaultSettings();
    const CalculationResult c = chart({{Planet::SUN, 10}, {Planet::MOON, 20}, {Planet::MERCURY, 200},
                                       {Planet::VENUS, 215}});
    // Makes a direction from an aspect between two planets of the test chart and leaves its second
    // member empty.
    auto direction = [&](Aspect aspect, Planet a, Planet b) {
        return TertiaryDirectionResult{AspectInfo::create(aspect, planetIn(c, a), planetIn(c, b)), {}};
    };
    const QList<TertiaryDirectionResult> directions = {direction(Aspect::CONJUNCTION, Planet::SUN, Planet::MOON),
                                                       direction(Aspect::OPPOSITION, Planet::MOON, Planet::MERCURY),
                                                       direction(Aspect::OPPOSITION, Planet::SUN, Planet::VENUS)};
    // Mercury takes part in the middle direction alone, so exactly one of the three disappears.
    settings.showPlanets[QStringLiteral("C")] = false; // Mercury
    AstrogramTertiaryPainter painter(c, nullptr, nullptr, directions, lightTheme());
    EXPECT_EQ(kinds(painter).last(), QStringLiteral("TertiaryDirectionsLayer")); // over the planets
    const QList<TertiaryDirectionsLayer::Drawn> arcs = layerOf<TertiaryDirectionsLayer>(painter)->arcs();
    ASSERT_EQ(arcs.size(), 2);
    // The radii grow in steps of 4 from 300, counted over the directions that are drawn.
    EXPECT_DOUBLE_EQ(arcs[0].radius, 300);
    // The index in the full list, which also picks the colour, so the third direction keeps the
    // third colour.
    EXPECT_EQ(arcs[1].direction, 2);
    EXPECT_DOUBLE_EQ(arcs[1].radius, 304);
    EXPECT_EQ(arcs[1].color.rgba(), techniquePalette()[2]);
    EXPECT_TRUE(arcs[1].opposition);
    // Venus stands at 215, and the point opposite is 395, which is 35.
    EXPECT_NEAR(arcs[1].arc.target, 35, 1e-9);
}

// The 48 marks stand 25 months apart, so the whole circle is 1200 months or a hundred years. The
// last mark is 47 * 25 = 1175 months after the first, that is 97 years and 11 months: December
// 1987 leads to November 2085.
TEST(GlahnWheel, ClockLabelsRunTwentyFiveMonthsApartFromTheChartsReadingMonth)
{
    test::defaultSettings();
    struct Case {
        const char* what;
        ChartDateTime birth;
        QString first, second, last;
    };
    // Negative years are years B.C., with no year 0. For March of 44 B.C. the sum has to go
    // through a count that does have one: 44 B.C. is -43, 97 years later is 54, and 11 months more
    // give February 55. Adding to -44 directly would end a year too early.
    const Case cases[] = {
        {"a December birth", ChartDateTime(1987, 12, 14, 8, 30), QStringLiteral("1987. 12"),
         QStringLiteral("1990. 01"), QStringLiteral("2085. 11")},
        {"a birth before the common era", ChartDateTime(-99, 3, 1), QStringLiteral("B.C. 99. 03"),
         QStringLiteral("B.C. 97. 04"), QStringLiteral("B.C. 1. 02")},
        // 1 B.C. is followed by A.D. 1: no year 0 on the clock.
        {"Julius Caesar", ChartDateTime(-44, 3, 15, 12, 0), QStringLiteral("B.C. 44. 03"),
         QStringLiteral("B.C. 42. 04"), QStringLiteral("55. 02")},
        {"a birth in the last month before the era", ChartDateTime(-1, 12, 1), QStringLiteral("B.C. 1. 12"),
         QStringLiteral("3. 01"), QStringLiteral("98. 11")},
        {"a second mark in A.D. 1", ChartDateTime(-2, 1, 1, 0, 20), QStringLiteral("B.C. 2. 01"),
         QStringLiteral("1. 02"), QStringLiteral("96. 12")},
        // Just after local midnight on the 1st, UT is still in the month before: the clock counts
        // from the chart's own reading.
        {"a birth at 00:30 on 1 March east of Greenwich", ChartDateTime(1990, 3, 1, 0, 30),
         QStringLiteral("1990. 03"), QStringLiteral("1992. 04"), QStringLiteral("2088. 02")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalculationResult result = test::sampleChart();
        result.dateTime = c.birth;
        // Universal time is set an hour behind the chart's reading. For the birth at 00:30 on 1
        // March it is 23:30 on 28 February, so a clock started from it would show month 02 instead
        // of 03.
        result.gmt.time = c.birth.addSecs(-3600);
        GlahnCuspsLayer layer(lightTheme().colorScheme.outline, result, lightTheme(), result.ASC->longitude);
        // Asserted, because the last mark is read by its index.
        ASSERT_EQ(layer.marks.size(), 48);
        EXPECT_EQ(layer.marks[0].label, c.first);
        EXPECT_EQ(layer.marks[1].label, c.second);
        EXPECT_EQ(layer.marks[47].label, c.last);
        EXPECT_EQ(layer.marks[47].monthsFromBirth - layer.marks[0].monthsFromBirth, 1175);
        // The first mark on the ascendant's cusp; the angles of houses 1, 10, 7 and 4 heavy.
        EXPECT_DOUBLE_EQ(std::fmod(layer.marks[0].longitude, 360), result.houses[0]->longitude);
        // Counts the marks of the heavy kind over the whole circle, so an angle drawn twice or
        // left out is noticed.
        int angles = 0;
        for (const GlahnCuspsLayer::Mark& mark : layer.marks)
            angles += mark.kind == GlahnCuspsLayer::Mark::angle;
        EXPECT_EQ(angles, 4);
    }
}

TEST(GlahnWheel, FewDirectionsFormOneBlockAndNoneLeaveOnlyTheRings)
{
    test::defaultSettings();
    const CalculationResult result = test::sampleChart();
    QList<GlahnDirection> directions;
    // Three places close together and one far away. The last would have room to stay at 300, but
    // it too is drawn into the block.
    for (double position : {100.0, 104.0, 110.0, 300.0}) {
        GlahnDirection d;
        d.glyph = QStringLiteral("A");
        d.aspect = Aspect::TRINE;
        d.position = position;
        directions.append(d);
    }
    GlahnDirectionsLayer layer(directions, result, lightTheme(), 0);
    ASSERT_EQ(layer.items.size(), 4);
    // One run 0.2 radian apart: round the circle, three such gaps and the rest.
    std::vector<double> plots;
    for (const auto& item : layer.items)
        plots.push_back(item.plotPosition);
    // The layer may hold its items in another order and the block may lie across 0 degrees, so the
    // places are sorted before the gaps are taken.
    std::sort(plots.begin(), plots.end());
    std::vector<double> gaps;
    for (size_t i = 0; i < plots.size(); ++i)
        gaps.push_back(NumExtension::normalize(plots[(i + 1) % plots.size()] - plots[i]));
    std::sort(gaps.begin(), gaps.end());
    // 0.2 radian is 11.459 degrees. After sorting, the three gaps inside the block come first, and
    // the fourth, about 325.6 degrees, is the empty rest of the circle.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(gaps[i], 11.459155902616466, 1e-9);

    AstrogramGlahnPainter with(result, nullptr, nullptr, directions, lightTheme());
    EXPECT_FALSE(with.drawInnerCircle);
    EXPECT_EQ(kinds(with), (QStringList{"ElementColorsLayer", "ZodiacsLayer", "UnitsLayer", "GlahnCuspsLayer",
                                        "GlahnDirectionsLayer"}));
    // No value instead of a list of directions: the clock marks go as well as the directions.
    AstrogramGlahnPainter without(result, nullptr, nullptr, std::nullopt, lightTheme());
    EXPECT_EQ(kinds(without), (QStringList{"ElementColorsLayer", "ZodiacsLayer", "UnitsLayer"}));
}

// Gives each controller test known settings and clears the shared horoscope manager afterwards, so
// nothing one test leaves there reaches the next. A controller local to a test body is already
// destroyed when TearDown runs.
class TechniqueController : public ::testing::Test {
protected:
    void SetUp() override { test::quietSettings(); }
    void TearDown() override
    {
        HoroscopeManager::reset();
    }
};

TEST_F(TechniqueController, BuildsThePainterOfEachWheelType)
{
    AstrogramController c;
    const CalculationResult natal = test::sampleChart(), other = test::partnerChart();
    c.setResult(natal);
    c.setOuterResult(other);
    c.setOuterPlanets(other.planets);
    // A type_info cannot be copied, so the case refers to it. The object it refers to lives until
    // the program ends.
    struct Case {
        AstrogramType type;
        const std::type_info& painter;
        double width;
    };
    const Case cases[] = {
        {AstrogramType::synastry, typeid(AstrogramSynastryPainter), 1024},
        {AstrogramType::royalTransit, typeid(AstrogramRoyalTransitPainter), 900},
        {AstrogramType::tertiary, typeid(AstrogramTertiaryPainter), 800},
        {AstrogramType::solarIngress, typeid(AstrogramSolarIngressPainter), 800},
        {AstrogramType::glahn, typeid(AstrogramGlahnPainter), 800},
    };
    // The charts are set once and only the type changes, so each call has to build a new painter
    // from what the controller already holds and take over its size.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type.toString().toStdString());
        c.setType(k.type);
        ASSERT_NE(c.painter(), nullptr);
        const AstrogramPainter& built = *c.painter();
        EXPECT_EQ(typeid(built), k.painter);
        EXPECT_DOUBLE_EQ(c.imageWidth, k.width);
    }
    c.setType(AstrogramType::synastry);
    // A change of mode must rebuild the wheel by itself: the type is not set again, yet the image
    // grows from 1024 to 1600.
    c.setSynastryPaintMode(SynastryPaintMode::separated);
    EXPECT_DOUBLE_EQ(c.imageWidth, 1600);
    EXPECT_DOUBLE_EQ(c.imageHeight, 1000);

    // Without an outer chart the synastry wheel takes the main chart twice; in outerInner mode
    // the ring shows the main chart's planets.
    c.setOuterResult(std::nullopt);
    c.setSynastryPaintMode(SynastryPaintMode::outerInner);
    // A bare pointer into the controller's current painter, to be used before another setter
    // replaces that painter. The name hides the helper function pair in this scope.
    const auto* pair = dynamic_cast<const AstrogramSynastryPainter*>(c.painter().get());
    EXPECT_EQ(pair->outerResult().ASC, natal.ASC);
    // The outer planets set at the start were never taken back. Without an outer chart they must
    // not appear on the ring.
    EXPECT_EQ(pair->outerPlanets(), natal.planets);
}

TEST_F(TechniqueController, TechniqueResultsReachTheirWheels)
{
    HoroscopePtr current;
    // The callback reads the variable each time it is asked, so the test can begin without a
    // current chart and supply one later.
    AstrogramController c([&current] { return current; });
    const CalculationResult natal = test::sampleChart(), ingressChart = test::partnerChart();
    c.setResult(natal);

    c.setTertiaryDirections({TertiaryDirectionResult{
        AspectInfo::create(Aspect::CONJUNCTION, planetIn(natal, Planet::SUN), planetIn(natal, Planet::MERCURY)), {}}});
    c.setType(AstrogramType::tertiary);
    // Casting to a reference throws when the painter has another type, so a wrong wheel fails the
    // test and no null pointer is followed.
    EXPECT_EQ(dynamic_cast<const AstrogramTertiaryPainter&>(*c.painter()).directions().size(), 1);

    // The controller draws its main chart; the view draws the return chart held in the result.
    c.setSolarIngress(SolarIngressResult{ingressChart, {pair(ingressChart, Planet::SUN, Planet::MOON)}});
    c.setType(AstrogramType::solarIngress);
    const auto& own = dynamic_cast<const AstrogramSolarIngressPainter&>(*c.painter());
    EXPECT_EQ(own.result().ASC, natal.ASC);
    EXPECT_EQ(own.solarIngress().items.size(), 1);
    AstrogramBuildOptions view;
    view.ingressChart = true;
    // The natal chart is passed in, but the ingressChart flag makes the painter use the return
    // chart stored with the solar ingress result.
    const AstrogramPainterPtr viewPainter = c.buildPainter(AstrogramType::solarIngress, natal, view);
    EXPECT_EQ(dynamic_cast<const AstrogramSolarIngressPainter&>(*viewPainter).result().ASC, ingressChart.ASC);

    // The Glahn wheel reads the directions the current chart holds.
    auto chartRecord = std::make_shared<RadixHoroscope>(ChartDateTime(1987, 12, 14));
    current = chartRecord;
    c.setType(AstrogramType::glahn);
    // The current chart holds no directions yet, so the wheel has just its three ring layers.
    EXPECT_EQ(c.painter()->layers.size(), 3);
    GlahnDirection direction;
    direction.glyph = QStringLiteral("A");
    direction.aspect = Aspect::SQUARE;
    // The chart record is shared with the callback, so the controller will find the new entry
    // under this key without being given the chart again.
    chartRecord->extras.insert(QStringLiteral("glahnDirections"), QList<GlahnDirection>{direction});
    // The type is the same as before, but the call must still build a new painter. If it returned
    // early for an unchanged type, the wheel would keep its three layers and miss the clock marks
    // and the directions.
    c.setType(AstrogramType::glahn);
    EXPECT_EQ(c.painter()->layers.size(), 5);
}

TEST(TechniqueMeasurement, OuterRingPlanetsAndCuspsAreSnapTargets)
{
    test::defaultSettings();
    const CalculationResult inner = test::sampleChart(), outer = test::partnerChart();
    AstrogramSynastryPainter painter = synastry(SynastryPaintMode::innerOuter, inner, outer);
    const MeasuredWheel wheel;
    const OuterPlanetsLayer* ring = layerOf<OuterPlanetsLayer>(painter);
    // The centre of a planet's box on the outer ring, which lies 375 from the middle of the wheel.
    const QPointF box = ring->touchableAreas[0].rect.center();
    const std::optional<AngleSnapTarget> target = AngleSnapping::planetTargetAt(painter, wheel, box);
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->key.startsWith(QStringLiteral("outerPlanet:")));
    // The planet is picked at its box, but the measurement starts at the rim of the disc, whose
    // radius in this mode is 345.
    EXPECT_NEAR(QLineF(target->start, QPointF(512, 512)).length(), 345, 1e-9);

    int outerCusps = 0, outerAxes = 0;
    // The prefix of the key tells the kind of target. Cusps and axes are listed separately, so the
    // twelve outer cusps are expected in full beside the four axes.
    for (const AngleSnapTarget& t : AngleSnapping::targets(painter, wheel)) {
        outerCusps += t.key.startsWith(QStringLiteral("outerCusp:"));
        outerAxes += t.key.startsWith(QStringLiteral("outerAxis:"));
    }
    EXPECT_EQ(outerCusps, 12);
    EXPECT_EQ(outerAxes, 4);
}

} // namespace
} // namespace orvelle
