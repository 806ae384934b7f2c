/*
 * Checks where the canvas helpers put text, dashes and the position label by recording what
 * reaches the paint engine instead of comparing pixels. A QPainter opened on a RecordingDevice
 * sends its calls to the RecordingEngine inside it, which keeps the texts and lines with their
 * positions in device coordinates. The tests work back from a recorded baseline origin to the
 * text's box and compare that with the anchor, so the expected positions follow the metrics of the
 * font in use. The last test covers the two matrix builders alone, without a painter.
 */
#include "wheel/canvas_extension.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

namespace orvelle {
namespace {

// A canvas that records what is drawn on it: each text with its baseline origin mapped
// through the painter's transform, and each line.
class RecordingEngine : public QPaintEngine {
public:
    struct Text {
        QString text;
        QPointF origin; // baseline start, in device coordinates
        QTransform transform;
        QFont font;
        QColor color;
    };
    QList<Text> texts;
    QList<QLineF> lines;

    // Because all features are claimed, QPainter leaves transforms to the engine and passes
    // logical coordinates, so the recording methods have to map them themselves.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.append({item.text(), painter()->transform().map(p), painter()->transform(), item.font(),
                      painter()->pen().color()});
    }
    void drawLines(const QLineF* l, int count) override
    {
        for (int i = 0; i < count; ++i)
            lines.append(painter()->transform().map(l[i]));
    }
    // Shapes are dropped, but the override has to stay: Qt's own drawPolygon overloads rely on a
    // subclass replacing at least one of them.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingEngine engine;
    // Qt wants a non-const engine from a const method, hence the cast. The engine is a member, so
    // the device must outlive any painter opened on it.
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }
    int metric(PaintDeviceMetric metric) const override
    {
        // The figures agree with each other: 1000 pixels at 96 per inch are 1000 / 96 * 25.4,
        // about 264 mm. With a device pixel ratio of 1, a logical unit is one pixel.
        switch (metric) {
        case PdmWidth: case PdmHeight: return 1000;
        case PdmWidthMM: case PdmHeightMM: return 264;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
};

// Where the top-left corner of a text's box ended up, from its recorded baseline origin.
QPointF boxTopLeft(const RecordingEngine::Text& t)
{
    // Subtracting the mapped zero point cancels the translation, so only the turned and scaled
    // ascent is taken off the origin. With an ascent of 20 and no rotation, a baseline start at
    // (300, 220) gives (300, 200); after a quarter turn clockwise the same step goes 20 to the
    // right instead.
    return t.origin - t.transform.map(QPointF(0, QFontMetricsF(t.font).ascent())) + t.transform.map(QPointF(0, 0));
}

TEST(CanvasText, AlignmentPutsTheNamedPointOfTheBoxOnTheAnchor)
{
    struct Case {
        const char* what;
        QPointF alignment;
        QPointF fractionOfBox; // the box point that must land on the anchor
    };
    const Case cases[] = {
        {"centre (default)", Alignment::center, {0.5, 0.5}},
        {"top left", Alignment::topLeft, {0, 0}},
        {"centre left", Alignment::centerLeft, {0, 0.5}},
        {"centre right", Alignment::centerRight, {1, 0.5}},
        {"bottom right", Alignment::bottomRight, {1, 1}},
    };
    const QPointF anchor(300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDevice device;
        QPainter painter(&device);
        TextOptions options;
        options.alignment = c.alignment;
        const LaidOutText laid = CanvasExtension::drawText(painter, QStringLiteral("Regulus"), anchor, Qt::red, options);
        painter.end();
        // Fatal on purpose, since the next line indexes the list.
        ASSERT_EQ(device.engine.texts.size(), 1);
        const auto& t = device.engine.texts[0];
        EXPECT_EQ(t.text, QStringLiteral("Regulus"));
        EXPECT_EQ(t.color, QColor(Qt::red));
        // Size and weight are not set in the options, so these two lines pin the defaults.
        EXPECT_EQ(t.font.pixelSize(), 25);
        EXPECT_EQ(t.font.weight(), QFont::Normal);
        EXPECT_GT(laid.width(), 0);
        // Walks from the box's top-left corner to the named point. For a centred box of 80 by 30
        // the corner must be at (260, 185), and adding (40, 15) gives the anchor (300, 200).
        const QPointF landed = boxTopLeft(t) + QPointF(laid.width() * c.fractionOfBox.x(),
                                                        laid.height() * c.fractionOfBox.y());
        EXPECT_NEAR(landed.x(), anchor.x(), 0.01);
        EXPECT_NEAR(landed.y(), anchor.y(), 0.01);
    }
}

TEST(CanvasText, RotatedTextMirrorsTheHorizontalAlignment)
{
    const QPointF anchor(400, 400);
    TextOptions centreLeft;
    centreLeft.alignment = Alignment::centerLeft;

    RecordingDevice flat, turned, quarter;
    {
        QPainter p(&flat);
        CanvasExtension::drawText(p, QStringLiteral("Spica"), anchor, Qt::black, centreLeft);
    }
    // Laid out separately so that its width and height are at hand for the checks below; the
    // quarter-turn drawing uses the same text at the same size of 14.
    LaidOutText laid(QStringLiteral("Spica"), CanvasExtension::textFont(QStringLiteral("Poppins"), 14, 400), Qt::black);
    {
        QPainter p(&turned);
        CanvasExtension::drawRotatedText(p, Alignment::centerLeft, anchor, laid, 0);
    }
    {
        QPainter p(&quarter);
        // The flat drawing is already done, so changing the shared options here affects the
        // quarter turn only.
        centreLeft.angle = 90;
        centreLeft.fontSize = 14;
        CanvasExtension::drawText(p, QStringLiteral("Spica"), anchor, Qt::black, centreLeft);
    }
    // drawText: the left edge on the anchor; drawRotatedText: the right edge.
    EXPECT_NEAR(boxTopLeft(flat.engine.texts[0]).x(), anchor.x(), 0.01);
    EXPECT_NEAR(boxTopLeft(turned.engine.texts[0]).x() + laid.width(), anchor.x(), 0.01);
    EXPECT_NEAR(boxTopLeft(turned.engine.texts[0]).y() + laid.height() / 2, anchor.y(), 0.01);

    // Turned a quarter clockwise about the anchor, text that ended at the anchor now ends there
    // coming down from above: its baseline runs downwards and starts above the anchor.
    const auto& q = quarter.engine.texts[0];
    // Maps one unit along the baseline: a difference of +1 in y means the text runs straight down,
    // as y grows downwards.
    EXPECT_NEAR(q.transform.map(QPointF(1, 0)).y() - q.transform.map(QPointF(0, 0)).y(), 1, 1e-9);
    // The start lies a whole text width above the anchor, with one pixel of tolerance. For a width
    // of 40 it is expected near y = 360 and must be below 361.
    EXPECT_LT(q.origin.y(), anchor.y() - laid.width() + 1);
}

TEST(CanvasDashes, TheLineStartsWithADashAndTheLastIsCutAtTheEnd)
{
    struct Case {
        const char* what;
        QPointF end;
        QList<double> pattern;
        QList<QLineF> dashes;
    };
    // Pattern entries alternate dash and gap and repeat. With {5, 2} the second dash would cover 7
    // to 12, so a length of 10 cuts it at 10, while a length of 14 ends exactly with the gap. {4,
    // 1, 2, 3} repeats every 10 units, giving two dashes in each half of a length of 20.
    const Case cases[] = {
        {"length 10", {10, 0}, {5, 2}, {{0, 0, 5, 0}, {7, 0, 10, 0}}},
        {"length 14: nothing after the second dash", {14, 0}, {5, 2}, {{0, 0, 5, 0}, {7, 0, 12, 0}}},
        {"a four-entry pattern", {0, 20}, {4, 1, 2, 3}, {{0, 0, 0, 4}, {0, 5, 0, 7}, {0, 10, 0, 14}, {0, 15, 0, 17}}},
        {"length 0", {0, 0}, {5, 2}, {}},
        {"an unusable pattern draws the line whole", {10, 0}, {5, 0}, {{0, 0, 10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QLineF> got = CanvasExtension::dashes(QPointF(0, 0), c.end, c.pattern);
        ASSERT_EQ(got.size(), c.dashes.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            // Comparing start with start and end with end also fixes the direction of each dash.
            EXPECT_NEAR(QLineF(got[i].p1(), c.dashes[i].p1()).length(), 0, 1e-9) << "dash " << i;
            EXPECT_NEAR(QLineF(got[i].p2(), c.dashes[i].p2()).length(), 0, 1e-9) << "dash " << i;
        }
    }

    RecordingDevice device;
    {
        QPainter p(&device);
        CanvasExtension::drawDashedLine(p, QPointF(0, 0), QPointF(10, 0), {5, 2}, QPen(Qt::blue, 2));
    }
    // Same geometry as the first case above; two recorded lines show that the dashes arrive as
    // separate lines and not as one line with a dashed pen.
    EXPECT_EQ(device.engine.lines.size(), 2);
}

TEST(CanvasPosition, DegreesWithTheMinutesAsASuperscript)
{
    RecordingDevice device;
    {
        QPainter p(&device);
        CanvasExtension::drawPosition(p, ZodiacAngle(Zodiac::LEO, 5, 7, 30), Qt::darkGreen,
                                      {TextShadow{QColor(0x1F000000), QPointF(0.5, 0.5), 0.5}}, 200, 100);
    }
    // Each text is drawn twice: its shadow, then itself.
    const auto& texts = device.engine.texts;
    // The order is degrees' shadow, degrees, minutes' shadow, minutes, and the indexes below
    // depend on it.
    ASSERT_EQ(texts.size(), 4);
    const auto& shadow = texts[0];
    const auto& degrees = texts[1];
    const auto& minutes = texts[3];
    EXPECT_EQ(degrees.text, QStringLiteral("5"));
    // Minutes are padded to two digits and the 30 seconds are not shown; the degrees above have no
    // padding.
    EXPECT_EQ(minutes.text, QStringLiteral("07"));
    EXPECT_EQ(degrees.font.pixelSize(), 15);
    EXPECT_EQ(degrees.font.weight(), QFont::Medium);
    EXPECT_EQ(minutes.font.pixelSize(), 10);
    EXPECT_EQ(minutes.font.weight(), QFont::Light);
    EXPECT_EQ(degrees.color, QColor(Qt::darkGreen));
    EXPECT_EQ(shadow.color, QColor(0x1F000000));
    EXPECT_NEAR(shadow.origin.x() - degrees.origin.x(), 0.5, 1e-9);

    // The minutes' box starts at the upper right corner of the degrees' box.
    const QFontMetricsF degreeMetrics(degrees.font);
    const QPointF degreeBox = boxTopLeft(degrees);
    // The degrees alone are centred on x = 200; the minutes hang on their right and do not shift
    // them.
    EXPECT_NEAR(degreeBox.x() + degreeMetrics.horizontalAdvance(QStringLiteral("5")) / 2, 200, 0.01);
    EXPECT_NEAR(boxTopLeft(minutes).x(), 200 + degreeMetrics.horizontalAdvance(QStringLiteral("5")) / 2, 0.01);
    EXPECT_NEAR(boxTopLeft(minutes).y(), degreeBox.y(), 0.01);
}

TEST(ComposeMatrix, ShowsTheAnchorAtTheTargetScaledAboutIt)
{
    const QMatrix4x4 m = composeMatrix(100, 50, 2, 0, 0);
    EXPECT_EQ(m.map(QPointF(100, 50)), QPointF(0, 0));
    EXPECT_EQ(m.map(QPointF(101, 50)), QPointF(2, 0));
    const QMatrix4x4 same = composeMatrixFromOffsets(QPointF(100, 50), QPointF(0, 0), 2);
    // Scaling about (100, 50) with the target at the origin is the same matrix, whichever builder
    // makes it.
    EXPECT_EQ(same, m);
    const QMatrix4x4 moved = composeMatrixFromOffsets(QPointF(400, 400), QPointF(800, 500), 0.5);
    EXPECT_EQ(moved.map(QPointF(400, 400)), QPointF(800, 500));
    // The offset from the anchor is (10, -20); halved it is (5, -10), which added to (800, 500)
    // gives (805, 490).
    EXPECT_EQ(moved.map(QPointF(410, 380)), QPointF(805, 490));
}

} // namespace
} // namespace orvelle
