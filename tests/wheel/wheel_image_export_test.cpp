/*
 * Checks the PNG export of a wheel in two ways: through renderPainterToImage, whose bytes are
 * decoded and measured, and through WheelImageSaver, which asks an ImageSaveTarget for a path and
 * reports by signals. SolidPainter draws a flat red box, so opaqueBox can compare its place with
 * expected corners to the pixel, and its counter shows whether any painting took place.
 * FixedTarget answers the path question at once. The last test draws a radix wheel with its
 * background off. Each test calls quietSettings before it makes a painter.
 */
#include "astrogram_fixture.h"
#include "wheel/wheel_image_export.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Fills its whole drawing space, so the drawn box in the image is exactly the wheel's place.
class SolidPainter : public AstrogramPainter {
public:
    SolidPainter(double w, double h) : m_w(w), m_h(h) {}
    double width() const override { return m_w; }
    double height() const override { return m_h; }
    void paint(QPainter& canvas, const QSizeF&) override
    {
        ++paints;
        canvas.fillRect(QRectF(0, 0, m_w, m_h), Qt::red);
    }
    int paints = 0;

private:
    double m_w;
    double m_h;
};

QRect opaqueBox(const QImage& image)
{
    // Starts null: uniting a null QRect with a pixel gives that pixel, so no first-hit case is
    // needed, and an image with nothing drawn returns a null box.
    QRect box;
    // In ARGB32 each pixel is one QRgb, which the cast of the scan line below depends on.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) > 0)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

TEST(WheelImageExport, WheelIsCentredInsideTransparentMargins)
{
    quietSettings();
    struct Case {
        QSizeF logical;
        QSizeF target;
        QRect drawn;
    };
    // The second corner is inclusive: 400 to 5599 is 5200 pixels, 6.5 times the 800 logical units.
    // In the wide case 4400 by 2750 is 2.75 times 1600 by 1000, so both axes keep one scale.
    const Case cases[] = {
        {QSizeF(800, 800), QSizeF(6000, 6000), QRect(QPoint(400, 400), QPoint(5599, 5599))},
        {QSizeF(1600, 1000), QSizeF(6000, 3750), QRect(QPoint(800, 500), QPoint(5199, 3249))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.target.width());
        SolidPainter painter(k.logical.width(), k.logical.height());
        const QImage image = QImage::fromData(renderPainterToImage(k.logical, painter, k.target), "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(int(k.target.width()), int(k.target.height())));
        EXPECT_EQ(opaqueBox(image), k.drawn);
    }
    // A target without area gives an empty byte array, not a PNG of size zero.
    SolidPainter painter(800, 800);
    EXPECT_TRUE(renderPainterToImage(QSizeF(800, 800), painter, QSizeF(0, 0)).isEmpty());
}

// Replaces the question to the user: a path is the choice made, nullopt is a cancel. Both
// arguments of choosePath are ignored.
struct FixedTarget : ImageSaveTarget {
    explicit FixedTarget(std::optional<QString> path) : path(std::move(path)) {}
    std::optional<QString> choosePath(const QString&, const QString&) override { return path; }
    std::optional<QString> path;
};

TEST(WheelImageExport, CancellingThePathRendersNothing)
{
    quietSettings();
    SolidPainter painter(800, 800);
    WheelImageSaver saver(nullptr, std::make_shared<FixedTarget>(std::nullopt));
    QSignalSpy started(&saver, &WheelImageSaver::started);
    EXPECT_FALSE(saver.start(painter, QStringLiteral("chart")));
    EXPECT_EQ(painter.paints, 0);
    EXPECT_FALSE(saver.isBusy());
    EXPECT_EQ(started.count(), 0);
}

// The file is written on the saver's worker: a real PNG at a writable path, its progress growing
// to 100 before the end is told, and a failure with its reason at one that cannot be written.
TEST(WheelImageExport, TheSaverWritesThePngOffTheUiThreadOrReportsWhyNot)
{
    quietSettings();
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("wheel.png"));
    const QString blocked = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    struct Case {
        QString path;
        bool written;
    };
    // The two failing paths differ in cause: one is an existing directory, the other lies in a
    // directory that was never made.
    for (const Case& c : {Case{good, true}, Case{blocked, false}, Case{dir.filePath(QStringLiteral("none/wheel.png")), false}}) {
        SCOPED_TRACE(c.path.toStdString());
        SolidPainter painter(800, 500);
        WheelImageSaver saver(nullptr, std::make_shared<FixedTarget>(c.path));
        QSignalSpy started(&saver, &WheelImageSaver::started);
        QSignalSpy finished(&saver, &WheelImageSaver::finished);
        QList<int> percents;
        // Holds the number of progress steps seen at the moment finished arrives; compared with
        // the final count below, it shows that no step came later.
        int percentsWhenFinished = -1;
        QObject::connect(&saver, &WheelImageSaver::progress, [&](int percent) { percents.append(percent); });
        QObject::connect(&saver, &WheelImageSaver::finished, [&] { percentsWhenFinished = int(percents.size()); });
        ASSERT_TRUE(saver.start(painter, QStringLiteral("chart")));
        EXPECT_EQ(started.count(), 1);
        EXPECT_TRUE(saver.isBusy());
        EXPECT_FALSE(saver.start(painter, QStringLiteral("chart"))) << "one save at a time";
        EXPECT_TRUE(painter.drawBackground) << "back on once recorded";
        // qWaitFor keeps the event loop running while it polls, so signals queued to this thread
        // can arrive; it gives up after two minutes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 120000));
        EXPECT_FALSE(saver.isBusy());
        // The first argument of finished is success; the second is the written path on success and
        // the reason on failure.
        EXPECT_EQ(finished[0][0].toBool(), c.written);
        if (!c.written) {
            EXPECT_FALSE(finished[0][1].toString().isEmpty()) << "the reason is told";
            EXPECT_TRUE(percents.isEmpty()) << "a path that cannot be written costs no render";
            continue;
        }
        EXPECT_EQ(finished[0][1].toString(), c.path);
        // Several steps, each larger than the one before, the last one whole and told first.
        ASSERT_GE(percents.size(), 3);
        // is_sorted fails when comp(next, previous) is true, so with less_equal an equal neighbour
        // fails too: 40, 40 is rejected, 40, 41 passes.
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end(), std::less_equal<int>()))
            << "steps only forward, never twice";
        EXPECT_GT(percents.first(), 0);
        EXPECT_EQ(percents.last(), 100);
        EXPECT_EQ(percentsWhenFinished, percents.size());
        const QImage image(c.path, "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(6000, 3750));
        EXPECT_EQ(image.pixel(3000, 1875), QColor(Qt::red).rgba());
        EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0);
        // 5200 by 3250 pixels is 6.5 times the painter's 800 by 500, centred in 6000 by 3750.
        EXPECT_EQ(opaqueBox(image), QRect(QPoint(400, 250), QPoint(5599, 3499)));
    }
    // The failed save must leave the directory in place and not put a file there.
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST(WheelImageExport, SavedWheelHasNoBackgroundDiscInEitherTheme)
{
    quietSettings();
    for (const ThemeData& theme : {LightTheme::of().themeData, DarkTheme::of().themeData}) {
        auto painter = std::make_shared<AstrogramRadixPainter>(natalChart(), nullptr, nullptr, theme);
        painter->drawBackground = false;
        const QImage image =
            QImage::fromData(renderPainterToImage(QSizeF(800, 800), *painter, QSizeF(1600, 1600)), "PNG");
        // A point inside the disc between the hub and the planets, away from lines, is empty.
        QRect box = opaqueBox(image);
        EXPECT_GE(box.left(), 400);
        EXPECT_LE(box.right(), 1199);
        // Samples a grid of 29 by 29 points, 7 pixels apart, around the image centre at (800,
        // 800). Lines and glyphs may cover some of them, so one empty point is enough.
        int transparentInside = 0;
        for (int y = 700; y < 900; y += 7)
            for (int x = 700; x < 900; x += 7)
                transparentInside += qAlpha(image.pixel(x, y)) == 0;
        EXPECT_GT(transparentInside, 0); // the disc would cover all of them
    }
}

} // namespace
