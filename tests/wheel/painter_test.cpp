/*
 * Tests how the wheel is drawn: geometry and start longitude, layer opacity, the cache of recorded
 * layer pictures, hit testing, repaint signals, the thread frames run on, theme colours and the
 * corner triangle. Most cases draw into an off-screen image and judge the result by single pixels,
 * by paint counts, or by both. A probe layer counts its own paints and a probe painter sends its
 * layers through the real cache, so a replayed picture shows up as a count that stays still. The
 * tests change one settings object obtained from the fixtures, so those that depend on settings
 * fetch the defaults first and then set what they need.
 */
#include "wheel/astrogram_radix_painter.h"
#include "wheel/corner_triangle_painter.h"
#include "wheel/layers/ring_layers.h"
#include "wheel/wheel_renderer.h"
#include "wheel_fixtures.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <memory>
#include <thread>
#ifdef __linux__
#include <sched.h>
#endif

namespace orvelle {
namespace {

using test::defaultSettings;

// Fills a square at the wheel's centre (in `color`) and counts its paints; with a label colour
// it also labels the centre with a smaller square, in the labels pass.
class ProbeLayer : public Layer {
public:
    // The base gets an empty chart result, since the probe draws fixed rectangles and reads no
    // chart data. A live probe reports itself through paintsLive and is then painted on each frame
    // instead of being replayed from a recording.
    explicit ProbeLayer(bool live = false) : Layer(CalculationResult(), std::nullopt, 0), m_live(live) {}
    int paints = 0;
    bool throws = false;
    QColor color = Qt::red;
    std::optional<QColor> labelColor;
    bool following = false;
    // Handed to the painter through selectionState. Changing it between two paints stands for a
    // new selection, while changing only the colour gives the cache no sign that anything moved.
    SelectionState state;
    // Runs both passes in order, so a layer drawn by itself shows its label on top of its own
    // square. The painter can instead call the two passes separately to lift labels above later
    // layers.
    void paint(QPainter& canvas, const QPointF& o, double c, double w, double h, double a) override
    {
        paintShapes(canvas, o, c, w, h, a);
        paintLabels(canvas, o, c, w, h, a);
    }
    void paintShapes(QPainter& canvas, const QPointF&, double, double, double, double) override
    {
        // Counted here and not in paint, so a drawing is counted once whether it comes through
        // paint or through the separate shapes pass.
        ++paints;
        canvas.fillRect(QRectF(390, 390, 20, 20), color);
        // Thrown after the fill, so the failure strikes when the canvas has already been drawn on.
        if (throws)
            throw Error(QStringLiteral("broken layer"));
    }
    void paintLabels(QPainter& canvas, const QPointF&, double, double, double, double) override
    {
        if (labelColor)
            canvas.fillRect(QRectF(398, 398, 4, 4), *labelColor);
    }
    bool hasLabels() const override { return labelColor.has_value(); }
    bool paintsLive() const override { return m_live; }
    bool followsSelection() const override { return following; }
    SelectionState selectionState() const override { return state; }

private:
    bool m_live;
};

class ProbePainter : public AstrogramPainter {
public:
    using AstrogramPainter::AstrogramPainter;
    void paint(QPainter& canvas, const QSizeF&) override
    {
        paintLayersWithCache(canvas, [this](QPainter& c, Layer& layer, int) {
            layer.paintWithOpacity(c, width(), height(), 0);
        });
    }
};

// Each call starts from a fresh transparent image, so every visible pixel comes from this paint or
// from a replay made during it. The painter keeps its recordings between calls, which is what the
// cache tests build on.
QImage paintOnce(AstrogramPainter& painter)
{
    QImage image = test::transparentImage();
    QPainter p(&image);
    painter.paint(p, QSizeF(800, 800));
    return image;
}

TEST(WheelGeometry, PlacesTheStartLongitudeAtTheLeftAndNinetyDegreesLaterBelow)
{
    // A point lies at x = 400 - r * cos(longitude - start) and y = 400 + r * sin(longitude -
    // start). With start 0 and radius 300, longitude 90 gives (400, 700), which is below the
    // centre because y grows downwards.
    const WheelGeometry g{QPointF(400, 400), 0};
    const QPointF aries = g.point(0, 300), cancer = g.point(90, 300), libra = g.point(180, 300);
    EXPECT_NEAR(aries.x(), 100, 1e-9);
    EXPECT_NEAR(aries.y(), 400, 1e-9);
    EXPECT_NEAR(cancer.x(), 400, 1e-9);
    EXPECT_NEAR(cancer.y(), 700, 1e-9);
    EXPECT_NEAR(libra.x(), 700, 1e-9);

    // With a start other than zero the start longitude itself must land at the left: 123.4 - 123.4
    // = 0, so radius 200 gives x = 400 - 200 = 200 and y = 400.
    const WheelGeometry turned{QPointF(400, 400), 123.4};
    EXPECT_NEAR(turned.point(123.4, 200).x(), 200, 1e-9);
    EXPECT_NEAR(turned.point(123.4, 200).y(), 400, 1e-9);
}

TEST(WheelStartPoint, AriesPutsZeroAriesAndAscendantStartPutsTheAscendantAtTheLeft)
{
    Settings& settings = defaultSettings();
    const CalculationResult result = test::sampleChart();
    settings.chartStartPoint = ChartStartPoint::ARIES;
    EXPECT_EQ(AstrogramRadixPainter(result).ascPosition(), 0);
    // A sign as start point yields the longitude where it begins. Leo is the fifth sign, so that
    // is 4 * 30 = 120.
    settings.chartStartPoint = ChartStartPoint::LEO;
    EXPECT_EQ(AstrogramRadixPainter(result).ascPosition(), 120);
    settings.chartStartPoint = ChartStartPoint::MC;
    EXPECT_EQ(AstrogramRadixPainter(result).ascPosition(), result.MC->longitude);
    settings.chartStartPoint = ChartStartPoint::ASC;
    EXPECT_EQ(AstrogramRadixPainter(result).ascPosition(), result.ASC->longitude);

    // The drawn ring: with ARIES the 0 Aries boundary tick runs along the horizontal axis at the
    // left, from radius 300 outwards.
    settings.chartStartPoint = ChartStartPoint::ARIES;
    settings.showElementColors = false;
    UnitsLayer units(Qt::black, result, LightTheme().themeData, 0);
    QImage image = test::transparentImage();
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        units.paint(p, {}, 600, 800, 800, 0);
    }
    // These x values lie 335 down to 305 units left of the centre, so the samples run along the
    // tick just outside radius 300.
    for (int x = 65; x <= 95; x += 5)
        EXPECT_GT(qAlpha(image.pixel(x, 400)), 100) << x;
    // This point is about 321 units from the centre, so still in the ring, but some 3.6 degrees
    // off the axis. It must stay empty, which shows that the samples above hit a tick and not a
    // filled band.
    EXPECT_EQ(qAlpha(image.pixel(80, 380)), 0);
}

TEST(LayerOpacity, GroupsTheLayerAtTheRoundedAlpha)
{
    struct Case {
        double opacity;
        int alpha;
    };
    // The alpha is the opacity times 255, rounded and held within 0 to 255: 0.1 gives 25.5 and so
    // 26, 0.5 gives 127.5 and so 128, while 1.2 ends at 255 and -0.5 at 0.
    const Case cases[] = {{0.1, 26}, {0.5, 128}, {1.0, 255}, {1.2, 255}, {0.0, 0}, {-0.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        ProbeLayer layer;
        layer.opacity = c.opacity;
        QImage image = test::transparentImage();
        {
            QPainter p(&image);
            layer.paintWithOpacity(p, 800, 800, 0);
        }
        EXPECT_EQ(qAlpha(image.pixel(400, 400)), c.alpha);
        // At alpha 0 the layer must be skipped altogether, not painted invisibly, hence a count of
        // 0.
        EXPECT_EQ(layer.paints, c.alpha == 0 ? 0 : 1);
    }
}

TEST(LayerOpacity, AFailingLayerLeavesTheCanvasUsable)
{
    ProbeLayer layer;
    layer.opacity = 0.5;
    layer.throws = true;
    QImage image = test::transparentImage();
    QPainter p(&image);
    // A recognisable transform set by the caller. It must still be in force after the exception,
    // otherwise whatever is drawn next would land in the wrong place.
    p.translate(10, 10);
    EXPECT_THROW(layer.paintWithOpacity(p, 800, 800, 0), Error);
    EXPECT_EQ(p.worldTransform().dx(), 10);
}

TEST(LayerCache, RecordsOnFirstPaintReplaysAfterwardsAndDropsOnThemeOrReplacedLayer)
{
    defaultSettings();
    ProbePainter painter;
    auto recorded = std::make_shared<ProbeLayer>();
    auto live = std::make_shared<ProbeLayer>(true);
    painter.layers = {recorded, live};

    paintOnce(painter);
    const QImage second = paintOnce(painter);
    EXPECT_EQ(recorded->paints, 1);
    EXPECT_EQ(live->paints, 2);
    EXPECT_EQ(painter.recordingCount(), 1);
    // The probe is red and the image began transparent, so a replay that drew nothing would give 0
    // here.
    EXPECT_EQ(qRed(second.pixel(400, 400)), 255); // the replayed picture shows the layer

    // Recordings hold colours of the theme they were made with, so a theme change must invalidate
    // them. The next paint then raises both the layer's count and the recording count from 1 to 2.
    painter.setTheme(DarkTheme().themeData);
    EXPECT_FALSE(painter.hasValidLayerCache());
    paintOnce(painter);
    EXPECT_EQ(recorded->paints, 2);
    EXPECT_EQ(painter.recordingCount(), 2);

    // Another object of the same kind in the same place is another layer.
    painter.layers[0] = std::make_shared<ProbeLayer>();
    EXPECT_FALSE(painter.hasValidLayerCache());
    paintOnce(painter);
    EXPECT_EQ(painter.recordingCount(), 3);

    painter.requestRepaint(); // no notifier: nothing happens, the cache stays
    EXPECT_TRUE(painter.hasValidLayerCache());
}

TEST(LayerCache, OnlyTheExactSelectionKindsFollowTheSelection)
{
    defaultSettings();
    const AstrogramRadixPainter painter(test::sampleChart());
    QStringList following;
    // typeid on the dereferenced pointer gives the dynamic type, as Layer has virtual methods. The
    // name's format depends on the compiler, so the checks below look for the class name inside
    // it. They also fix the order, aspects before planets.
    for (const LayerPtr& layer : painter.layers) {
        EXPECT_FALSE(layer->paintsLive());
        if (layer->followsSelection())
            following.append(QString::fromLatin1(typeid(*layer).name()));
    }
    ASSERT_EQ(following.size(), 2);
    EXPECT_TRUE(following[0].contains(QLatin1String("AspectsLayer")));
    EXPECT_TRUE(following[1].contains(QLatin1String("PlanetsLayer")));
}

TEST(LayerCache, ANewSelectionRedrawsFromTheFirstFollowingLayerAndKeepsWhatLiesBelow)
{
    defaultSettings();
    ProbePainter painter;
    auto below = std::make_shared<ProbeLayer>();
    auto following = std::make_shared<ProbeLayer>();
    following->following = true;
    following->color = Qt::blue;
    auto above = std::make_shared<ProbeLayer>();
    above->color = QColor(0, 0, 255, 0); // draws nothing that shows
    painter.layers = {below, following, above};

    paintOnce(painter);
    // The layer below is red with no blue in it, so a blue value of 255 proves that the following
    // layer's picture lies on top. This second paint is a replay and leaves the counts at 1.
    EXPECT_EQ(qBlue(paintOnce(painter).pixel(400, 400)), 255);
    EXPECT_EQ(following->paints, 1); // replayed while its selection stays

    // The first selection records everything once more, keeping what lies below it.
    following->state.selected = Planet(Planet::SUN).index();
    // The colour changes together with the selection so that a fresh drawing can be told from a
    // stale one: a replay would still show blue at the centre.
    following->color = Qt::green;
    EXPECT_EQ(qGreen(paintOnce(painter).pixel(400, 400)), 255);
    EXPECT_EQ(below->paints, 2);
    EXPECT_EQ(painter.recordingCount(), 2);

    // Later ones draw only from the selection up.
    following->state.selected = Planet(Planet::MOON).index();
    following->color = Qt::yellow;
    const QImage selected = paintOnce(painter);
    EXPECT_EQ(qRed(selected.pixel(400, 400)), 255);
    EXPECT_EQ(qGreen(selected.pixel(400, 400)), 255);
    // Only the upper part is drawn again: the lower layer stays at 2 paints while the following
    // layer and the one above it go from 2 to 3. The recording count stays at 2 because the kept
    // lower part is reused.
    EXPECT_EQ(below->paints, 2);
    EXPECT_EQ(following->paints, 3);
    EXPECT_EQ(above->paints, 3);
    EXPECT_EQ(painter.recordingCount(), 2);

    following->opacity = 0.5; // as angle measurement fades the aspects
    paintOnce(painter);
    EXPECT_EQ(following->paints, 4);
    EXPECT_EQ(below->paints, 2);

    below->opacity = 0.5; // below the split: everything is recorded again
    paintOnce(painter);
    EXPECT_EQ(below->paints, 3);
    EXPECT_EQ(painter.recordingCount(), 3);
}

TEST(LayerCache, LabelsOfEveryLayerLieAboveTheShapesOfLaterLayers)
{
    defaultSettings();
    auto labelled = std::make_shared<ProbeLayer>();
    labelled->labelColor = Qt::green;
    auto later = std::make_shared<ProbeLayer>();
    later->following = true; // a selection layer in between, such as the aspect lines
    // Both ways of drawing must give the same stacking. The later layer's red square covers the
    // centre, so a label drawn together with its own layer's shapes would vanish beneath it.
    for (bool raster : {true, false}) {
        SCOPED_TRACE(raster ? "recorded" : "drawn for print");
        ProbePainter painter;
        painter.layers = {labelled, later};
        QImage image = test::transparentImage();
        {
            QPainter p(&image);
            // The turn is about 0.01 pixel at the centre, some 566 units from the origin, so the
            // same pixels can be checked in both rounds.
            if (!raster)
                p.rotate(0.001); // a turned view is drawn directly, as print is
            painter.paint(p, QSizeF(800, 800));
        }
        EXPECT_EQ(qGreen(image.pixel(400, 400)), 255);
        // This pixel is inside the square from 390 to 410 but outside the label from 398 to 402,
        // so it must show the shape's red.
        EXPECT_EQ(qRed(image.pixel(392, 392)), 255);
        // Drawn on its own, a layer still shows its labels.
        QImage alone = test::transparentImage();
        QPainter p(&alone);
        labelled->paint(p, {}, 600, 800, 800, 0);
        EXPECT_EQ(qGreen(alone.pixel(400, 400)), 255);
    }
}

TEST(LayerCache, ReplayedPicturesMatchDrawingTheLayersDirectly)
{
    Settings& settings = defaultSettings();
    settings.chartStartPoint = ChartStartPoint::ASC;
    AstrogramRadixPainter painter(test::sampleChart());
    auto render = [&](bool direct) {
        QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The wheel is laid out in 800 units, and 800 * 1.25 fills the 1000 pixel image.
        // Recordings are thus compared at a scale other than 1.
        p.scale(1.25, 1.25);
        if (!direct) {
            painter.paint(p, QSizeF());
            return image;
        }
        painter.drawBackground = true;
        p.setPen(Qt::NoPen);
        // The direct path has to draw by hand the disc and the inner circle that lie beneath the
        // layers, since the loop below paints layers alone.
        p.setBrush(painter.themeData.colorScheme.tertiaryContainer);
        p.drawEllipse(QPointF(400, 400), 300.0, 300.0);
        p.setPen(QPen(painter.themeData.colorScheme.outlineVariant, 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(400, 400), 240.0, 240.0);
        for (const LayerPtr& layer : painter.layers)
            layer->paintWithOpacity(p, 800, 800, painter.ascPosition());
        return image;
    };
    const QImage cached = render(false);
    const QImage replayed = render(false);
    // The direct drawing comes last because it sets drawBackground on the shared painter. The two
    // renders before it, the first recording and the second replaying, therefore run with the same
    // painter state.
    const QImage direct = render(true);
    int differing = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x) {
            const QRgb a = replayed.pixel(x, y), b = direct.pixel(x, y);
            // A pixel differs when its three channel differences add up to more than 24. Up to
            // 1000 * 1000 / 200 = 5000 such pixels are tolerated, with the limit itself excluded,
            // whereas the two cached renders must match exactly.
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24)
                ++differing;
        }
    // Replayed text may land a fraction of a pixel apart; anything more shows at once.
    EXPECT_LT(differing, direct.width() * direct.height() / 200);
    EXPECT_EQ(cached, replayed);
}

TEST(PainterHitTest, LeftAndTopEdgesHitRightAndBottomEdgesDoNot)
{
    defaultSettings();
    ProbePainter painter;
    auto layer = std::make_shared<ProbeLayer>();
    TouchableArea area;
    // Covers 100 up to but not including 130 on both axes. QRectF::contains also accepts points on
    // the right and bottom edges, so it would not give this result by itself.
    area.rect = QRectF(100, 100, 30, 30);
    area.item = 7;
    layer->touchableAreas.append(area);
    painter.layers = {layer};

    EXPECT_TRUE(painter.hitTest(QPointF(100, 100)));
    EXPECT_TRUE(painter.hitTest(QPointF(129.9, 129.9)));
    EXPECT_FALSE(painter.hitTest(QPointF(130, 110)));
    EXPECT_FALSE(painter.hitTest(QPointF(110, 130)));
    // An assertion, not an expectation, because the next line dereferences the pointer. The item
    // is a std::any, and any_cast<int> throws unless it holds exactly an int.
    ASSERT_NE(painter.areaAt(QPointF(110, 110)), nullptr);
    EXPECT_EQ(std::any_cast<int>(painter.areaAt(QPointF(110, 110))->item), 7);
    painter.layers.clear();
    EXPECT_FALSE(painter.hitTest(QPointF(110, 110)));
}

TEST(PainterRepaint, FlipsTheNotifierAndKeepsTheCache)
{
    defaultSettings();
    auto notifier = std::make_shared<RepaintNotifier>(true);
    ProbePainter painter(notifier);
    painter.layers = {std::make_shared<ProbeLayer>()};
    paintOnce(painter);
    // Two flips bring the value back to true, so the value alone could not show that anything
    // happened. The spy counts both signals, and it is created after the first paint to see the
    // two requests alone.
    QSignalSpy spy(notifier.get(), &RepaintNotifier::changed);
    painter.requestRepaint();
    painter.requestRepaint();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(notifier->value());
    EXPECT_TRUE(painter.hasValidLayerCache());
}

// Per-thread font and text caches stay warm only when the frames keep to one thread, though the
// pool holds idle threads of earlier work; each frame still paints with the caller's settings.
TEST(WheelRendering, FramesFromTheUiThreadKeepToOnePoolThreadWithTheCallersSettings)
{
    Settings& settings = defaultSettings();
    QThreadPool* pool = QThreadPool::globalInstance();
    const int n = pool->maxThreadCount();
    test::startEveryPoolThread();

    QSet<QThread*> threads;
    // Twice as many frames as the pool may have threads, so work handed to whichever thread is
    // idle would be likely to show more than one thread in the set.
    for (int i = 0; i < 2 * n; ++i) {
        settings.showHouses = i % 2 == 0;
        // Starts as the opposite of the expected value, so the check fails if the work did not run
        // or saw other settings. Reading it right after the call, and filling the set without a
        // lock, relies on runRasterWork returning only when the work is done.
        bool shown = !settings.showHouses;
        WheelRenderer::runRasterWork([&] {
            threads.insert(QThread::currentThread());
            shown = App::settings().showHouses;
        });
        EXPECT_EQ(shown, settings.showHouses);
    }
    // Stops the test here on an empty set, as the lines below dereference its first element.
    ASSERT_EQ(threads.size(), 1);
    EXPECT_TRUE(pool->contains(*threads.begin()));

#ifdef __linux__
    // Woken onto the UI thread's core with a drawing, the frame thread waits for its turn to end.
    int policy = -1;
    // An argument of 0 asks for the policy of the calling thread, so this reads the frame thread's
    // and the check below reads the test thread's, which must stay unchanged.
    WheelRenderer::runRasterWork([&] { policy = sched_getscheduler(0); });
    EXPECT_EQ(policy, SCHED_BATCH);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
#endif
    // The exception is raised on the pool thread and must reach the caller. The call after it
    // shows that the same thread goes on serving frames after a failure.
    EXPECT_THROW(WheelRenderer::runRasterWork([] { throw Error(QStringLiteral("fails")); }), Error);
    QThread* after = nullptr;
    WheelRenderer::runRasterWork([&] { after = QThread::currentThread(); });
    EXPECT_EQ(after, *threads.begin());
    // Another thread's work (a large export) never waits behind the frames, nor they behind it.
    QThread* other = nullptr;
    std::thread([&] { WheelRenderer::runRasterWork([&] { other = QThread::currentThread(); }); }).join();
    EXPECT_TRUE(pool->contains(other));
    EXPECT_NE(other, after);
    // The last round of the loop has an odd index and leaves showHouses false, so it is switched
    // on again before other tests use the settings.
    settings.showHouses = true;
}

TEST(Themes, WheelColourRolesOfBothThemes)
{
    defaultSettings();
    const ThemeData light = LightTheme().themeData, dark = DarkTheme().themeData;
    EXPECT_EQ(light.colorScheme.tertiaryContainer.rgba(), 0xFFFAFAFAu);
    EXPECT_EQ(dark.colorScheme.tertiaryContainer.rgba(), 0xFF353535u);
    EXPECT_EQ(light.colorScheme.outlineVariant.rgba(), 0xFF424242u);
    EXPECT_EQ(dark.colorScheme.outlineVariant.rgba(), 0xFFE0E0E0u);
    EXPECT_EQ(light.colorScheme.background.rgba(), qRgba(0x59, 0xB6, 0xF2, 77));

    // The disc drawn is the theme's; switching back and forth leaves the screen theme's colours.
    AstrogramRadixPainter painter(test::sampleChart(), {}, {}, dark);
    // Samples a point 200 units straight above the centre, inside the disc of radius 300. The
    // exact comparison needs a spot that no line or symbol of the sample chart touches.
    auto disc = [&] { return paintOnce(painter).pixel(400, 200); };
    EXPECT_EQ(disc(), 0xFF353535u);
    painter.setTheme(light);
    EXPECT_EQ(disc(), 0xFFFAFAFAu);
    painter.setTheme(dark);
    EXPECT_EQ(disc(), 0xFF353535u);
}

TEST(CornerTriangle, FillsTheUpperLeftHalfInYellow)
{
    struct Case {
        QSize size;
        QPoint inside, outside;
    };
    // A point is inside when x / width + y / height is below 1. In the 20 by 6 case (2, 1) gives
    // about 0.27 and (18, 5) about 1.73, so the diagonal must follow the shape of the size and not
    // a fixed 45 degrees.
    const Case cases[] = {{QSize(10, 10), QPoint(1, 1), QPoint(8, 8)}, {QSize(20, 6), QPoint(2, 1), QPoint(18, 5)}};
    for (const Case& c : cases) {
        QImage image(c.size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            CornerTrianglePainter().paint(p, QSizeF(c.size));
        }
        EXPECT_EQ(image.pixel(c.inside), 0xFFF1C40Fu);
        EXPECT_EQ(qAlpha(image.pixel(c.outside)), 0);
    }
    QImage empty(4, 4, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    QPainter p(&empty);
    // A zero size must leave the canvas untouched, even at the corner pixel where the triangle
    // would begin.
    CornerTrianglePainter().paint(p, QSizeF(0, 0));
    p.end();
    EXPECT_EQ(qAlpha(empty.pixel(0, 0)), 0);
}

} // namespace
} // namespace orvelle
