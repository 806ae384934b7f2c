/*
 * Checks angle measuring from the arithmetic up to the picture: the sweep between two rays and its
 * label, the snapping of a pointer to what the wheel draws, and the painting of the layer. The
 * snapping test takes its expected points from WheelGeometry, turned by the painter's own
 * ascendant. The remembered key passes from one snap call to the next, so the order of the calls
 * in that test matters.
 */
#include "astrogram_fixture.h"
#include "wheel/angle_measurement_layer.h"
#include "wheel/astrogram_radix_painter.h"

#include <QImage>
#include <QPainter>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Settings are global and one test here changes them in place, so SetUp installs a fresh set
// before each test.
class AngleMeasurement : public ::testing::Test {
protected:
    void SetUp() override { quietSettings(); }

    AstrogramRadixPainter painter() { return AstrogramRadixPainter(natalChart()); }
    // Where a longitude lies on the natal wheel.
    static QPointF at(const AstrogramRadixPainter& p, double longitude, double radius)
    {
        return WheelGeometry{QPointF(400, 400), p.ascPosition()}.point(longitude, radius);
    }
};

TEST_F(AngleMeasurement, LabelShowsTheSmallerAngle)
{
    const QPointF c(400, 400);
    struct Case {
        QPointF first;
        QPointF second;
        QString label;
    };
    const double r = 300;
    // An angle clockwise from the top, with y growing downwards: 120.5° at radius 300 lands at
    // about (658.5, 552.3).
    const double t = 120.5 * M_PI / 180;
    // The second and third cases swap the same two points and expect the same label, so direction
    // does not count. The fourth has two points on one ray, 300 and 600 out: distance does not
    // count either.
    const Case cases[] = {
        {c + QPointF(r, 0), c + QPointF(-r, 0), QStringLiteral("180°")},
        {c + QPointF(0, -r), c + QPointF(r * std::sin(t), -r * std::cos(t)), QStringLiteral("120° 30'")},
        {c + QPointF(r * std::sin(t), -r * std::cos(t)), c + QPointF(0, -r), QStringLiteral("120° 30'")},
        {c + QPointF(r, 0), c + QPointF(2 * r, 0), QStringLiteral("0°")},
        {c + QPointF(r, 0), c + QPointF(0, -r), QStringLiteral("90°")}, // not 270
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label.toStdString());
        const auto sweep = AngleMeasurementLayer::sweep(c, k.first, k.second);
        ASSERT_TRUE(sweep);
        EXPECT_LE(std::abs(*sweep), 180.0);
        // Rounded to whole arc seconds first, 120.5 * 3600 = 433800, so that a sweep of
        // 120.4999999 cannot change the minutes in the label.
        EXPECT_EQ(AngleMeasurementLayer::angleLabel(std::round(std::abs(*sweep) * 3600) / 3600), k.label);
    }
    EXPECT_FALSE(AngleMeasurementLayer::sweep(c, c, c + QPointF(1, 0))); // a ray without length
}

TEST_F(AngleMeasurement, PointerSnapsToPlanetsCuspsAndAxes)
{
    const AstrogramRadixPainter p = painter();
    const MeasuredWheel wheel;
    std::optional<QString> key;

    // Anywhere in a planet's box gives the planet's longitude at radius 300.
    const QPointF box = planetBoxCenter(p, Planet::MARS);
    const QPointF mars = at(p, planetOf(natalChart(), Planet::MARS)->longitude, 300);
    // The first snap starts with no remembered target; the other two run with the planet's key
    // already held.
    for (const QPointF& offset : {QPointF(), QPointF(-12, 9), QPointF(14, -14)}) {
        const QPointF s = AngleSnapping::snap(&p, wheel, box + offset, key);
        EXPECT_NEAR(s.x(), mars.x(), 1e-9);
        EXPECT_NEAR(s.y(), mars.y(), 1e-9);
    }
    EXPECT_EQ(key, QStringLiteral("planet:%1:%2").arg(p.layers.indexOf(p.layers.last())).arg(QStringLiteral("E")));

    // Near a cusp line (house 2: no axis there) the point moves onto the line; past radius
    // 300 it stays at the line's outer end.
    const double cusp2 = natalChart().houses[1]->longitude;
    // Forgets the planet's key, so the cusp has to be found without a target held from before.
    key.reset();
    // 1.5° at radius 200 is about 5 units beside the line.
    const QPointF beside = at(p, cusp2 + 1.5, 200);
    const QPointF onLine = AngleSnapping::snap(&p, wheel, beside, key);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->startsWith(QStringLiteral("cusp:"))) << key->toStdString();
    const QPointF rel = onLine - QPointF(400, 400);
    // The test fixes only the direction of the snapped point, not its radius. A point one unit out
    // on the cusp gives the line's angle for the comparison.
    const double lineAngle = std::atan2(at(p, cusp2, 1).y() - 400, at(p, cusp2, 1).x() - 400);
    EXPECT_NEAR(std::atan2(rel.y(), rel.x()), lineAngle, 1e-9);
    key.reset();
    const QPointF outside = AngleSnapping::snap(&p, wheel, at(p, cusp2 + 0.5, 310), key);
    EXPECT_NEAR(outside.x(), at(p, cusp2, 300).x(), 1e-9);
    EXPECT_NEAR(outside.y(), at(p, cusp2, 300).y(), 1e-9);

    // Far from everything the raw point is kept and the remembered target forgotten.
    const QPointF empty(20, 20);
    EXPECT_EQ(AngleSnapping::snap(&p, wheel, empty, key), empty);
    EXPECT_FALSE(key);
    EXPECT_EQ(AngleSnapping::snap(nullptr, wheel, empty, key), empty);
}

TEST_F(AngleMeasurement, HiddenHousesAndAxesGiveNoTargets)
{
    // This is the live settings object, changed before the painter is built and the targets are
    // collected.
    Settings& s = App::settings();
    s.showHouses = false;
    s.showAscDesc = false;
    const AstrogramRadixPainter p = painter();
    bool cusp = false;
    bool asc = false;
    bool mc = false;
    for (const AngleSnapTarget& t : AngleSnapping::targets(p, {})) {
        cusp |= t.key.startsWith(QStringLiteral("cusp:"));
        asc |= t.key.contains(QStringLiteral(":asc:"));
        mc |= t.key.contains(QStringLiteral(":mc:"));
    }
    EXPECT_FALSE(cusp);
    EXPECT_FALSE(asc);
    // Neither switch covers the MC: it stays a target with the houses and the ascendant line
    // hidden.
    EXPECT_TRUE(mc);
}

TEST_F(AngleMeasurement, LayerDrawsOnlyWhileActive)
{
    AngleMeasurementLayer layer(natalChart(), ThemeData::current());
    // Two opposite points on the horizontal through the centre (400, 400). Pixel (550, 400), read
    // below, lies halfway along the first ray.
    layer.points = {QPointF(700, 400), QPointF(100, 400)};
    QImage off(800, 800, QImage::Format_ARGB32_Premultiplied);
    off.fill(Qt::transparent);
    {
        QPainter canvas(&off);
        layer.paint(canvas, {}, 600, 800, 800, 0);
    }
    EXPECT_EQ(off.pixel(550, 400), 0u);

    layer.active = true;
    QImage on = off;
    {
        QPainter canvas(&on);
        layer.paint(canvas, {}, 600, 800, 800, 0);
    }
    EXPECT_EQ(QColor::fromRgba(on.pixel(550, 400)).rgb(), ThemeData::current().colorScheme.primary.rgb()); // the ray
    EXPECT_NE(on.pixel(400, 32), 0u); // the instruction box
}

} // namespace
