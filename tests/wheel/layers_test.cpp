/*
 * Builds charts from chosen or random positions, hands them to the wheel's layers and checks the
 * outcome in two ways: by the state a layer exposes, such as plot positions, touch boxes and shown
 * aspects, and by the pixels it paints. For most pixel checks draw() paints one layer on a
 * transparent image with the wheel's centre at (400, 400), and WheelGeometry turns a longitude and
 * a radius into the point to look at. Colours that would get in the way are set to transparent.
 * Each test begins with defaultSettings(), because the settings are shared state that some tests
 * go on to change.
 */
#include "calc/calc.h"
#include "wheel/astrogram_decades_painter.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/layers/aspects_layer.h"
#include "wheel/layers/cusps_layer.h"
#include "wheel/layers/decades_layer.h"
#include "wheel/layers/planets_layer.h"
#include "wheel_fixtures.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>
#include <random>

namespace orvelle {
namespace {

using test::Body;
using test::chart;
using test::defaultSettings;

using test::lightTheme;

// Anti-aliasing is off unless asked for, so that tests can count rows and compare exact alpha
// values; the label tests turn it on. The asc given here has to match the one the layer was built
// with, or the positions it worked out and the picture would disagree.
template <typename L>
QImage draw(L& layer, double asc = 0, bool antialias = false)
{
    QImage image = test::transparentImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    layer.paint(p, {}, 600, 800, 800, asc);
    return image;
}

QList<double> plotted(const PlanetsLayer& layer)
{
    return QList<double>(layer.plotPositions().begin(), layer.plotPositions().end());
}

TEST(PlanetsLayer, SpreadsCrowdedGlyphsAboutTheirMeanAndKeepsTrueLongitudesForTicks)
{
    defaultSettings();
    struct Case {
        const char* what;
        QList<double> longitudes;
        QList<double> plots;
    };
    // The longitudes are listed in ascending order because the layer sorts its planets that way,
    // which lets index i stand for the same planet in got, layer.planets and c.longitudes.
    const Case cases[] = {
        {"three planets two degrees apart", {10, 12, 14}, {4, 12, 20}},
        {"two planets at exactly the same longitude", {100, 100}, {96, 104}},
        {"a lone planet keeps its place", {200}, {200}},
    };
    const Planet order[] = {Planet::SUN, Planet::MOON, Planet::MERCURY};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<Body> bodies;
        for (qsizetype i = 0; i < c.longitudes.size(); ++i)
            bodies.append({order[i], c.longitudes[i]});
        PlanetsLayer layer(chart(bodies), true, lightTheme(), std::nullopt, 0);
        const QList<double> got = plotted(layer);
        ASSERT_EQ(got.size(), c.plots.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.plots[i], 1e-9);
            EXPECT_EQ(layer.planets[i]->longitude, c.longitudes[i]);
        }
    }
}

TEST(PlanetsLayer, TheCapricornCrowdOfJanuary2020PlotsInTheOrderOfItsLongitudes)
{
    // 12 January 2020, 00:00 UT, New York: the south node, Jupiter, the Sun, Mercury, Saturn and
    // Pluto within 16 degrees of Capricorn. Spread as two crowds, the Sun plotted before Jupiter.
    defaultSettings();
    PlanetsLayer layer(Calc::radix(GeoPosition(-74.006, 40.7128), 80, 2458860.5), true, lightTheme(), std::nullopt, 0);
    const std::vector<double>& plots = layer.plotPositions();
    const qsizetype n = layer.planets.size();
    // Walked in the order of the longitudes, the glyphs go round the wheel once, a gap apart.
    double round = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = (i + 1) % n;
        SCOPED_TRACE(layer.planets[i]->planet.value().toStdString() + " then "
                     + layer.planets[next]->planet.value().toStdString());
        const double step = NumExtension::normalize(plots[size_t(next)] - plots[size_t(i)]);
        EXPECT_GE(step, PlanetsLayer::gap - 1e-9);
        round += step;
    }
    EXPECT_NEAR(round, 360, 1e-9);
}

// The solid pixels that planet i alone draws (its glyph, marks and label): the others dimmed to
// alpha 25, the ticks drawn in a transparent outline colour. Anti-aliased fringes do not count:
// where the ring runs diagonally, a label's raised minutes may graze the next label's digits.
QRect inkOf(PlanetsLayer& layer, qsizetype i, QImage& image, std::vector<QPoint>& pixels)
{
    // Highlighting this planet alone keeps its ink solid, and the threshold of 200 below drops the
    // others, drawn at alpha 25. The highlight stays on the layer after the return; each call
    // replaces it.
    layer.highlightedPlanets = QList<Planet>{layer.planets[i]->planet};
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        layer.paint(p, {}, 600, 800, 800, layer.ascPosition);
    }
    pixels.clear();
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) >= 200) {
                pixels.emplace_back(x, y);
                // The box grows to the bounding rectangle of the ink. It stays null when nothing
                // is solid, and a null rectangle intersects no other.
                box |= QRect(x, y, 1, 1);
            }
    }
    return box;
}

TEST(PlanetsLayer, AnyStelliumDrawsNoGlyphOrLabelOverAnother)
{
    defaultSettings();
    ThemeData theme = lightTheme();
    theme.colorScheme.outline = Qt::transparent;
    theme.colorScheme.tertiaryContainer = Qt::transparent; // the labels' plates are no ink
    std::mt19937 random(5);
    std::uniform_real_distribution<double> anywhere(0, 360), window(0, 30), speed(-1, 1);
    QImage image = test::transparentImage();
    const QList<Planet> planets = Planet::values();
    for (int trial = 0; trial < 40; ++trial) {
        // Five to seven planets within 30 degrees, the rest anywhere, the wheel turned at random so
        // the crowd falls at every angle of the screen.
        const double start = anywhere(random);
        const int crowd = 5 + trial % 3;
        QList<Body> bodies;
        for (qsizetype i = 0; i < planets.size(); ++i)
            bodies.append({planets[i], NumExtension::normalize(i < crowd ? start + window(random) : anywhere(random)),
                           speed(random)});
        const double asc = anywhere(random);
        PlanetsLayer layer(chart(bodies, asc, NumExtension::normalize(asc + 270), {}, {}, false), true, theme,
                           std::nullopt, asc);
        std::vector<std::vector<QPoint>> ink(size_t(layer.planets.size()));
        std::vector<QRect> boxes;
        for (qsizetype i = 0; i < layer.planets.size(); ++i)
            boxes.push_back(inkOf(layer, i, image, ink[size_t(i)]));
        for (size_t i = 0; i < ink.size(); ++i)
            for (size_t j = i + 1; j < ink.size(); ++j) {
                if (!boxes[i].intersects(boxes[j]))
                    continue;
                QSet<quint32> mine;
                // Row and column are packed into one key, y above the lower 16 bits and x within
                // them, so x = 3, y = 2 becomes 131075. Different pixels get different keys as
                // long as both coordinates stay below 65536.
                for (const QPoint& p : ink[i])
                    mine.insert(quint32(p.y()) << 16 | quint32(p.x()));
                int shared = 0;
                for (const QPoint& p : ink[j])
                    shared += mine.contains(quint32(p.y()) << 16 | quint32(p.x()));
                EXPECT_EQ(shared, 0) << "trial " << trial << ": " << qPrintable(layer.planets[i]->planet.value())
                                     << " at " << layer.planets[i]->longitude << " and "
                                     << qPrintable(layer.planets[j]->planet.value()) << " at "
                                     << layer.planets[j]->longitude << ", ascendant " << asc;
            }
    }
}

TEST(LabelPlacement, ALoneGlyphIsDrawnAtItsLongitudeWhateverItsSharedRecordHolds)
{
    defaultSettings();
    const FixedStarObjectPtr castor = test::star(QStringLiteral("Castor"), 10.4);
    const CalculationResult result = chart({{Planet::SUN, 10}, {Planet::MOON, 12}}, 0, 270, {}, {castor});
    // The records are shared by every build from this chart; 50 stands for a place that an
    // earlier spread among more points left in them.
    result.planets[0]->plotPosition = 50; // the Sun
    castor->plotPosition = 50;

    // With only the Sun visible one glyph remains, and preventOverlapping writes nothing for a
    // single point. A place read straight from the record would be the old 50, so the layer has to
    // take 10 from the longitude.
    PlanetsLayer sun(result, true, lightTheme(), QList<Planet>{Planet::SUN}, 0);
    EXPECT_EQ(plotted(sun), QList<double>{10});
    FixedStarsLayer::Options onlySun;
    onlySun.visiblePlanets = QList<Planet>{Planet::SUN};
    FixedStarsLayer star(result, lightTheme(), 0, onlySun);
    EXPECT_EQ(star.plotPositions(), std::vector<double>{10.4});
}

TEST(PlanetsLayer, HiddenAndDisallowedPlanetsGetNoGlyphNorTouchBox)
{
    Settings& settings = defaultSettings();
    settings.showPlanets.insert(QStringLiteral("J"), false);
    const CalculationResult result = test::sampleChart();
    PlanetsLayer all(result, true, lightTheme(), std::nullopt, 0);
    EXPECT_EQ(all.touchableAreas.size(), 11);
    for (const PlanetInfoPtr& p : all.planets)
        EXPECT_NE(p->planet, Planet::PLUTO);

    // Pluto is asked for here but still switched off in the settings: a planet needs the consent
    // of both, so two of the three remain.
    PlanetsLayer some(result, true, lightTheme(), QList<Planet>{Planet::SUN, Planet::PLUTO, Planet::MOON}, 0);
    ASSERT_EQ(some.planets.size(), 2);
    EXPECT_EQ(some.planets[0]->planet, Planet::SUN); // ascending longitude
    EXPECT_EQ(some.planets[1]->planet, Planet::MOON);
    // The box is centred on the glyph at radius 270.
    const QPointF sun = WheelGeometry{QPointF(400, 400), 0}.point(some.plotPositions()[0], 270);
    EXPECT_EQ(some.touchableAreas[0].rect, QRectF(sun.x() - 15, sun.y() - 15, 30, 30));
}

TEST(PlanetsLayer, TapHighlightsThePlanetAndWhatItAspectsAndTapOutsideClearsUnlessHeld)
{
    defaultSettings();
    // Sun trine the ascendant and square the Moon; Mars far from both.
    const CalculationResult result = chart({{Planet::SUN, 120}, {Planet::MOON, 210}, {Planet::MARS, 45}}, 0, 270);
    auto selection = std::make_shared<AstrogramPainterSettings>();
    PlanetsLayer::Options options;
    options.settings = selection;
    PlanetsLayer layer(result, true, lightTheme(), std::nullopt, 0, options);

    const TouchableArea* sunBox = nullptr;
    for (const TouchableArea& area : layer.touchableAreas)
        if (std::any_cast<PlanetInfoPtr>(area.item)->planet == Planet::SUN)
            sunBox = &area;
    ASSERT_TRUE(sunBox && sunBox->onTap);
    sunBox->onTap();
    // The Sun at 120 and the Moon at 210 are 90 degrees apart; Mars at 45 is 75 from the Sun and
    // stays out. The ascendant is aspected too, but the list holds planets, so it has no entry.
    const QList<Planet> expected{Planet::SUN, Planet::MOON};
    EXPECT_EQ(layer.highlightedPlanets, expected);
    EXPECT_EQ(selection->selectedPlanet, Planet::SUN);
    EXPECT_EQ(selection->highlightedPlanets, expected);

    // The layer's own field is filled in by hand from the shared selection, so that the clearing
    // below can be seen to reset both places.
    layer.selectedPlanet = selection->selectedPlanet;
    layer.canHighlight = [] { return false; };
    layer.onTapOutside();
    EXPECT_TRUE(layer.highlightedPlanets && selection->selectedPlanet);
    layer.canHighlight = [] { return true; };
    layer.onTapOutside();
    EXPECT_FALSE(layer.highlightedPlanets || layer.selectedPlanet || selection->selectedPlanet
                 || selection->highlightedPlanets);

    PlanetsLayer::Options fixed;
    fixed.canSelect = false;
    PlanetsLayer unselectable(result, true, lightTheme(), std::nullopt, 0, fixed);
    EXPECT_FALSE(unselectable.touchableAreas[0].onTap);
}

// A Sun-Moon opposition, the only aspect, whose line runs horizontally at lineY(deviation).
CalculationResult oppositionChart(double deviation)
{
    // Moving both ends by half the deviation to the same side keeps them at equal height, which is
    // what makes the line horizontal. For a deviation of 2 the Sun is at 359 and the Moon at 181,
    // 178 degrees apart.
    return chart({{Planet::SUN, 360 - deviation / 2}, {Planet::MOON, 180 + deviation / 2}}, 0, 270, {}, {}, false);
}

int lineY(double deviation)
{
    // The line's ends lie at radius 240. A deviation of 10 lifts it by 240 * sin(5 degrees), about
    // 20.9, to 379.08, and the cast gives row 379.
    return int(400 - 240 * std::sin(deviation / 2 * M_PI / 180));
}

// The colour of a pixel without premultiplication.
QRgb colourAt(const QImage& image, const QPoint& at)
{
    // A premultiplied image stores its channels scaled by alpha: a red of 244 at alpha 80 is kept
    // as about 77. Converting first makes the colours comparable, at the cost of a small rounding
    // error.
    return image.convertToFormat(QImage::Format_ARGB32).pixel(at);
}

// Alpha is not compared, so a caller who cares about it checks it apart. The tolerance takes up
// the rounding: at alpha 80 one stored step is worth about 3.2 after conversion, so a channel can
// come back up to 2 off.
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3
           && std::abs(qBlue(a) - qBlue(b)) <= 3;
}

TEST(AspectsLayer, LineAlphaAndWidthFollowTheStrength)
{
    Settings& settings = defaultSettings();
    settings.chartStartPoint = ChartStartPoint::ARIES;
    // The orb of a pair is the mean of the two planets' orbs, and strength falls evenly from 1 at
    // an exact aspect to 0 at that orb. A strength of 0.75 thus needs a deviation of a quarter of
    // the orb, which is how the charts below are built.
    const double orb = (settings.orbises.planetOrb(QStringLiteral("A"), Aspect::OPPOSITION)
                        + settings.orbises.planetOrb(QStringLiteral("B"), Aspect::OPPOSITION))
                       / 2;
    struct Case {
        double strength;
        int alpha;
        int width;
    };
    // 0.75 * 255 gives 191. For 0.2 the same product would be 51, yet 128 is expected: a weak line
    // does not fade in proportion.
    const Case cases[] = {{0.75, 191, 3}, {0.2, 128, 1}, {1.0, 255, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        const CalculationResult result = oppositionChart(c.strength == 1.0 ? 0.0 : (1 - c.strength) * orb);
        ASSERT_EQ(result.aspects.size(), 1);
        EXPECT_NEAR(result.aspects[0]->strength, c.strength, 1e-9);
        AspectsLayer layer(std::nullopt, result, std::nullopt, lightTheme(), 0, std::nullopt);
        const QImage image = draw(layer);
        int rows = 0, alpha = 0;
        // Column 300 crosses the horizontal line once, so the number of inked rows is its width.
        // The rows from 350 to 411 leave room for deviations up to about 24 degrees and for the
        // line's thickness below the centre.
        for (int y = 350; y < 412; ++y)
            if (const int a = qAlpha(image.pixel(300, y)); a > 0) {
                ++rows;
                alpha = a;
            }
        EXPECT_EQ(rows, c.width);
        EXPECT_EQ(alpha, c.alpha);
    }
}

TEST(AspectsLayer, DashedLinesBreakUnlessWithinADegree)
{
    Settings& settings = defaultSettings();
    settings.aspectLineDesign = AspectLineDesign::DASHED;
    const double orb = settings.orbises.planetOrb(QStringLiteral("A"), Aspect::OPPOSITION);
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact);
        const CalculationResult result = oppositionChart(exact ? 0.5 : orb / 2);
        AspectsLayer layer(std::nullopt, result, std::nullopt, lightTheme(), 0, std::nullopt);
        const QImage image = draw(layer);
        const int y = lineY(exact ? 0.5 : orb / 2);
        int gaps = 0;
        bool inLine = true;
        for (int x = 180; x < 380; ++x) {
            // The computed height can fall between two rows, for instance 398.95 at a deviation of
            // 0.5, which lineY() cuts to 398; ink in either of the two rows counts as the line.
            const bool drawn = qAlpha(image.pixel(x, y)) > 0 || qAlpha(image.pixel(x, y + 1)) > 0;
            if (inLine && !drawn)
                ++gaps;
            inLine = drawn;
        }
        // A dash and a gap together take 9.5 pixels, about 21 gaps in 200, so the bound of 15
        // leaves some leeway.
        if (exact)
            EXPECT_EQ(gaps, 0);
        else
            EXPECT_GT(gaps, 15); // dashes of 4.5 and gaps of 5 over 200 pixels
    }
}

TEST(AspectsLayer, SelectionAndSwitchesDecideWhichAspectsShow)
{
    Settings& settings = defaultSettings();
    // Sun conjunct Moon, square Mars, trine the ascendant; Moon square Mars; Sun sextile the MC.
    const CalculationResult result =
        chart({{Planet::SUN, 120}, {Planet::MOON, 122}, {Planet::MARS, 211}}, 0, 60);
    // Builds a fresh layer for each question, since highlighted and selected planets go in through
    // the constructor. The pairs are sorted so that the order of result.aspects does not matter.
    // A, B and E are the Sun, the Moon and Mars; n is the ascendant and o the midheaven.
    auto shown = [&](const std::optional<QList<Planet>>& highlighted, std::optional<Planet> selected) {
        AspectsLayer layer(highlighted, result, selected, lightTheme(), 0, std::nullopt);
        QStringList pairs;
        for (const AspectInfoPtr& a : result.aspects)
            if (layer.isShown(*a))
                pairs.append(a->object1->glyph + a->object2->glyph);
        pairs.sort();
        return pairs.join(QLatin1Char(' '));
    };
    EXPECT_EQ(shown(std::nullopt, std::nullopt), QStringLiteral("AB AE An Ao BE Bn Bo"));
    // With a selected planet only its own aspects to highlighted planets remain, so BE drops out;
    // without one, the aspects between any two highlighted planets show. The axes are not in the
    // list, so An and Ao go in both cases.
    EXPECT_EQ(shown(QList<Planet>{Planet::SUN, Planet::MOON, Planet::MARS}, Planet::SUN), QStringLiteral("AB AE"));
    EXPECT_EQ(shown(QList<Planet>{Planet::SUN, Planet::MOON, Planet::MARS}, std::nullopt),
              QStringLiteral("AB AE BE"));
    // The chart is not calculated again: these switches act when a layer is asked. Hiding the
    // ascendant removes An and Bn, switching off conjunctions removes AB, and hiding the Moon
    // removes each pair with a B, which leaves AE and Ao.
    settings.showAscDesc = false;
    settings.showAspects.insert(Aspect(Aspect::CONJUNCTION).value(), false);
    settings.showPlanets.insert(QStringLiteral("B"), false);
    EXPECT_EQ(shown(std::nullopt, std::nullopt), QStringLiteral("AE Ao"));
}

TEST(FixedStarsLayer, ShowsStarsWithinADegreeOfAShownPlanetAcrossZeroAries)
{
    defaultSettings();
    // Near is 0.5 from the Sun when measured across 0 degrees; Edge is exactly 1 from the Moon and
    // still counts; Far is 1.2 away and does not. The stars come out by ascending longitude, so
    // Edge at 99 precedes Near at 359.6.
    const CalculationResult result =
        chart({{Planet::SUN, 0.1}, {Planet::MOON, 100}}, 0, 270, {},
              {test::star(QStringLiteral("Near"), 359.6), test::star(QStringLiteral("Far"), 101.2),
               test::star(QStringLiteral("Edge"), 99.0)});
    FixedStarsLayer layer(result, lightTheme(), 0);
    QStringList names;
    for (const FixedStarObjectPtr& s : layer.fixedStarsConj)
        names.append(s->name);
    EXPECT_EQ(names, QStringList({QStringLiteral("Edge"), QStringLiteral("Near")}));

    FixedStarsLayer::Options onlyMoon;
    onlyMoon.visiblePlanets = QList<Planet>{Planet::MOON};
    EXPECT_EQ(FixedStarsLayer(result, lightTheme(), 0, onlyMoon).fixedStarsConj.size(), 1);
}

TEST(FixedStarsLayer, OutsideLabelsRunAwayFromTheCentreOnBothSides)
{
    defaultSettings();
    const CalculationResult result = chart({{Planet::SUN, 0}, {Planet::MOON, 180}}, 0, 270, {},
                                           {test::star(QStringLiteral("Left"), 0.2),
                                            test::star(QStringLiteral("Right"), 180.2)});
    FixedStarsLayer layer(result, lightTheme(), 0);
    const QImage image = draw(layer, 0, true);
    auto inked = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = 385; y < 415; ++y)
                if (qAlpha(image.pixel(x, y)) > 60)
                    return true;
        return false;
    };
    // Radius 375 puts the anchors at x = 25 on the left and x = 775 on the right. Text running
    // outwards therefore leaves ink below 24 and from 777 on.
    EXPECT_TRUE(inked(0, 24));     // left of the anchor at radius 375
    EXPECT_FALSE(inked(100, 300)); // no label turned inwards
    EXPECT_TRUE(inked(777, 800));  // right of the anchor on the other side
}

// Whether any pixel within the box is the colour (alpha ignored).
bool hasColour(const QImage& image, const QRect& box, QRgb colour)
{
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) && qAlpha(image.pixel(x, y)) > 128)
                return true;
    return false;
}

TEST(CuspsLayer, MundaneFailuresAreRedAndAMissingCorrectionIsNoFailure)
{
    defaultSettings();
    CalculationResult result = test::sampleChart();
    const QRect hub(355, 355, 90, 90);
    {
        CuspsLayer layer(result, false, false, lightTheme(), result.ASC->longitude);
        EXPECT_FALSE(layer.houseFails(4));
        EXPECT_FALSE(layer.chartFails());
        EXPECT_FALSE(hasColour(draw(layer, result.ASC->longitude), hub, CuspsLayer::mundaneErrorColor));
    }
    for (int house = 1; house <= 12; ++house) {
        auto summary = std::make_shared<MundaneCorrectionHouseSummary>();
        // House 4 is the only one that does not match. Even with eleven matching houses and a
        // matching axis, chartFails() is expected to be true.
        summary->isMatching = house != 4;
        result.mundaneCorrection.houses.insert(MundaneHouseKey(house), summary);
    }
    result.mundaneCorrection.anyAxisMatches = true;
    CuspsLayer failing(result, false, false, lightTheme(), result.ASC->longitude);
    EXPECT_TRUE(failing.houseFails(4));
    EXPECT_FALSE(failing.houseFails(5));
    EXPECT_TRUE(failing.chartFails());
    EXPECT_TRUE(hasColour(draw(failing, result.ASC->longitude), hub, CuspsLayer::mundaneErrorColor));

    CuspsLayer::Options quiet;
    quiet.showMundaneErrors = false;
    CuspsLayer calm(result, false, false, lightTheme(), result.ASC->longitude, quiet);
    EXPECT_FALSE(hasColour(draw(calm, result.ASC->longitude), hub, CuspsLayer::mundaneErrorColor));
}

TEST(CuspsLayer, DegreeLabelsKeepOffEveryCuspAndAxisLine)
{
    defaultSettings();
    ThemeData theme = lightTheme();
    theme.colorScheme.tertiaryContainer = Qt::transparent; // plates are no ink
    struct Case {
        const char* what;
        CalculationResult chart;
    };
    // Filling this array already computes the charts, so defaultSettings() has to come first. In
    // the last case the cusps at 10, 16 and 23 leave only 6 and 7 degrees between lines, and 190,
    // 196 and 203 do the same on the opposite side.
    const Case cases[] = {
        {"houses alike", chart({{Planet::SUN, 200}}, 5.5, 275.5)},
        // Budapest, 4 February 1962, 14:30 UT: narrow houses about both axes.
        {"a real chart", Calc::radix(GeoPosition(19.05, 47.5), 80, 2437700.1041667)},
        {"narrow second and third houses", chart({{Planet::SUN, 200}}, 10, 280,
                                                 {10, 16, 23, 100, 130, 160, 190, 196, 203, 280, 310, 340})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double asc = c.chart.ASC->longitude;
        CuspsLayer::Options options;
        // Lines and numbers are painted in transparent colours, so the solid pixels left belong to
        // the blue degree labels. The lines' places are then worked out from the chart instead of
        // being read from the image.
        options.color = Qt::transparent;
        options.foregroundColor = Qt::transparent;
        options.positionTextColor = Qt::blue;
        CuspsLayer layer(c.chart, true, false, theme, asc, options);
        const QImage image = draw(layer, asc, true);
        const WheelGeometry g{QPointF(400, 400), asc};
        QList<double> lines{asc, asc + 180, c.chart.MC->longitude, c.chart.MC->longitude + 180};
        for (const HouseCuspInfoPtr& cusp : c.chart.houses)
            lines.append(cusp->longitude);
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) < 128)
                    continue;
                ++ink;
                const QPointF p(x + 0.5, y + 0.5);
                for (double l : lines) {
                    const QLineF line(g.point(l, 40), g.point(l, 300));
                    const QPointF d = line.p2() - line.p1();
                    // Projects the pixel's centre onto the line: t is the share of the way from p1
                    // to p2. Clamping it to 0..1 measures to the nearer end when the foot would
                    // lie beyond the segment, so a pixel inside radius 40 is measured from the
                    // point at 40.
                    const double t = std::clamp(QPointF::dotProduct(p - line.p1(), d) / QPointF::dotProduct(d, d), 0.0, 1.0);
                    const QPointF foot = line.p1() + d * t;
                    EXPECT_GT(QLineF(p, foot).length(), 2.0) << "label ink at " << x << ", " << y << " on the line at " << l;
                }
            }
        // Without this the test would pass on an empty image, which has no pixel that could fail.
        EXPECT_GT(ink, 100);
    }
}

// The house numbers come over every line of the wheel (they are labels), and none lies on an
// axis line: a narrow house beside the midheaven or the ascendant puts its number where it is clear.
TEST(CuspsLayer, HouseNumbersKeepOffTheAxesAndComeOverTheLines)
{
    defaultSettings();
    ThemeData theme = lightTheme();
    theme.colorScheme.tertiaryContainer = Qt::transparent; // plates are no ink
    struct Case {
        const char* what;
        CalculationResult chart;
    };
    // Cusps at 280 and 287 make a tenth house 7 degrees wide. At radius 40.9, where the axis
    // segments measured below begin, that is just 5 pixels across, too little for a number between
    // the two lines.
    const Case cases[] = {
        {"a narrow tenth house", chart({{Planet::SUN, 200}}, 10, 280,
                                       {10, 40, 70, 100, 130, 160, 190, 220, 250, 280, 287, 340})},
        {"a narrow ninth house and a narrow first", chart({{Planet::SUN, 200}}, 10, 280,
                                                          {10, 16, 70, 100, 130, 160, 190, 220, 274, 280, 310, 340})},
        // Budapest, 4 February 1962, 14:30 UT: narrow houses about both axes.
        {"a real chart", Calc::radix(GeoPosition(19.05, 47.5), 80, 2437700.1041667)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double asc = c.chart.ASC->longitude;
        CuspsLayer::Options options;
        options.color = Qt::transparent;
        options.foregroundColor = Qt::blue;
        CuspsLayer layer(c.chart, false, false, theme, asc, options);

        auto inked = [](const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) >= 128; };
        QImage shapes = test::transparentImage();
        {
            QPainter p(&shapes);
            layer.paintShapes(p, {}, 600, 800, 800, asc);
        }
        for (int y = 300; y < 500; ++y)
            for (int x = 300; x < 500; ++x)
                ASSERT_FALSE(inked(shapes, x, y)) << "a number drawn under the lines that follow, at " << x << ", " << y;

        const QImage image = draw(layer, asc, true);
        const WheelGeometry g{QPointF(400, 400), asc};
        int ink = 0;
        for (int y = 300; y < 500; ++y)
            for (int x = 300; x < 500; ++x) {
                if (!inked(image, x, y))
                    continue;
                ++ink;
                const QPointF p(x + 0.5, y + 0.5);
                // Only the axes are measured here, not every cusp as for the degree labels,
                // because a number may lie over an ordinary cusp line.
                for (double l : {asc, asc + 180, c.chart.MC->longitude, c.chart.MC->longitude + 180}) {
                    const QLineF line(g.point(l, 40.9), g.point(l, 320));
                    const QPointF d = line.p2() - line.p1();
                    const double t = std::clamp(QPointF::dotProduct(p - line.p1(), d) / QPointF::dotProduct(d, d), 0.0, 1.0);
                    EXPECT_GT(QLineF(p, line.p1() + d * t).length(), 2.5) << "number ink at " << x << ", " << y << " on the axis at " << l;
                }
            }
        EXPECT_GT(ink, 100);
    }
}

TEST(AxesLayer, DegreeLabelsSitBesideTheirAxisLinesOnTheSideOfTheWiderHouse)
{
    defaultSettings();
    struct Case {
        const char* what;
        double asc, mc;
        QList<double> cusps; // empty: equal houses from the ascendant
        double view;         // the longitude drawn at the left
        bool ascLabelAfter;  // in the first house rather than the twelfth
        bool mcLabelAfter;   // in the tenth house rather than the ninth
    };
    // With houses alike the label goes to the later side. In the second case the first house is
    // 6.5 degrees wide against 30.5 for the twelfth, and the tenth 5.8 against 55.2 for the ninth,
    // so both labels move to the earlier side. The third case puts longitude 137 at the left,
    // which shows that the side follows the houses and not a direction on the screen.
    const Case cases[] = {
        {"one-digit degrees, houses alike", 5.5, 275.5, {}, 5.5, true, true},
        {"a narrow first and a narrow tenth house", 5.5, 275.2,
         {5.5, 12, 40, 95.2, 130, 170, 185.5, 192, 220, 275.2, 281, 335}, 5.5, false, false},
        {"the wheel turned", 3.1, 273.1, {}, 137, true, true},
    };
    const WheelGeometry g{QPointF(400, 400), 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CalculationResult result = chart({{Planet::SUN, 200}}, c.asc, c.mc, c.cusps);
        // The two layers differ in the label flag alone, so the pixels in which their images
        // differ are the labels.
        AxesLayer labelled(result, true, lightTheme(), c.view);
        AxesLayer plain(result, false, lightTheme(), c.view);
        const QImage with = draw(labelled, c.view, true), without = draw(plain, c.view, true);
        const WheelGeometry turned{g.center, c.view};
        for (const auto& [axis, after] : {std::pair{c.asc, c.ascLabelAfter}, std::pair{c.mc, c.mcLabelAfter}}) {
            // along and side are unit vectors, one out along the axis and one at right angles to
            // it. Dot products with them split a pixel's place into its distance along the axis
            // and its signed offset from it.
            const QPointF along = turned.point(axis, 1) - g.center;
            const QPointF side = turned.point(axis + 90, 1) - g.center; // towards later longitudes
            int pixels = 0;
            double offside = 0;
            for (int y = 0; y < with.height(); ++y)
                for (int x = 0; x < with.width(); ++x) {
                    if (with.pixel(x, y) == without.pixel(x, y))
                        continue;
                    const QPointF p = QPointF(x + 0.5, y + 0.5) - g.center;
                    const double radial = QPointF::dotProduct(p, along);
                    if (radial < 60 || radial > 125 || std::abs(QPointF::dotProduct(p, side)) > 40)
                        continue; // the other axis' label
                    ++pixels;
                    // Adding up the signed offsets tells on which side of the line most of the
                    // label lies: a positive sum means the later house.
                    offside += QPointF::dotProduct(p, side);
                    // Not on the line (three units wide), nor on its anti-aliased edge.
                    EXPECT_GT(std::abs(QPointF::dotProduct(p, side)), 2.0) << "at " << x << ", " << y;
                }
            ASSERT_GT(pixels, 30);
            EXPECT_EQ(offside > 0, after) << "axis at " << axis;
        }
    }
}

TEST(DecanWheel, CountsPlanetsInTheSignRulingTheirDecanWithoutNodes)
{
    defaultSettings();
    // A decan covers 10 degrees and its end still belongs to it. The Sun at 40, exactly 10 degrees
    // into Taurus, counts for Taurus; the Moon at 40.5 and Mercury at 50 are in the second decan,
    // under Virgo, and Venus at 55 is in the third, under Capricorn.
    const CalculationResult result = chart({{Planet::SUN, 40},
                                            {Planet::MOON, 40.5},
                                            {Planet::MERCURY, 50},
                                            {Planet::VENUS, 55},
                                            {Planet::MOON_ASC_NODE, 5},
                                            {Planet::MOON_DESC_NODE, 185}});
    DecadeSlicesLayer slices(result, std::nullopt, lightTheme(), 0);
    const QMap<int, QList<Planet>> expected = {{Zodiac::TAURUS, {Planet::SUN}},
                                               {Zodiac::VIRGO, {Planet::MOON, Planet::MERCURY}},
                                               {Zodiac::CAPRICORN, {Planet::VENUS}}};
    EXPECT_EQ(slices.planetsByDecade, expected);
    EXPECT_EQ(DecadesLayer(result, lightTheme(), 0).planetsByDecade, expected);
    // Two boxes for each sign with planets; Virgo's letter box is two letters wide, to the right.
    EXPECT_EQ(slices.touchableAreas.size(), 6);
    // The boxes come in pairs by ascending sign, with Taurus at 0 and 1, so index 3 is Virgo's
    // second. Virgo's slice runs from 150 to 180, and the letter box starts at its middle, 165.
    const QRectF virgoLetters = slices.touchableAreas[3].rect;
    EXPECT_DOUBLE_EQ(virgoLetters.width(), 50);
    const WheelGeometry g{QPointF(400, 400), 0};
    EXPECT_NEAR(virgoLetters.left(), g.point(165, 330).x(), 1e-9);

    // toggle() takes the sign counted from 0 while selectedDecade counts from 1, so Virgo is 5 in
    // one and 6 in the other. Toggling the same sign again empties the selection.
    slices.toggle(Zodiac::VIRGO);
    EXPECT_EQ(slices.selectedDecade, 6);
    slices.toggle(Zodiac::VIRGO);
    EXPECT_FALSE(slices.selectedDecade);
}

TEST(DecanWheel, SelectingAriesColoursTheSquareAndOppositeRedAndTheRestGreen)
{
    defaultSettings();
    QList<Body> bodies;
    for (int i = 0; i < 10; ++i)
        bodies.append({Planet::fromIndex(i), 30.0 * i + 5}); // a planet in the first decan of Aries..Capricorn
    // Pisces gets only this node, which is not counted as a planet, so its slice has to stay
    // unpainted in the checks below.
    bodies.append({Planet::MOON_ASC_NODE, 335});
    const CalculationResult result = chart(bodies);
    auto selection = std::make_shared<AstrogramPainterSettings>();
    selection->selectedDecade = 1;
    AstrogramDecadesPainter painter(result, {}, selection, lightTheme());
    EXPECT_EQ(painter.ascPosition(), 0);
    // Painting the last layer alone keeps the colours of the others out of the pixels that are
    // read.
    const QImage image = draw(*painter.layers.last());
    const WheelGeometry g{QPointF(400, 400), 0};
    auto slice = [&](int sign) { return colourAt(image, g.point(30.0 * sign + 8, 270).toPoint()); };
    EXPECT_TRUE(near(slice(Zodiac::CANCER), 0xFFF44336u));
    EXPECT_TRUE(near(slice(Zodiac::LIBRA), 0xFFF44336u));
    EXPECT_EQ(qAlpha(slice(Zodiac::LIBRA)), 80);
    for (int sign : {Zodiac::TAURUS, Zodiac::GEMINI, Zodiac::LEO, Zodiac::VIRGO})
        EXPECT_TRUE(near(slice(sign), 0xFF4CAF50u)) << sign;
    EXPECT_TRUE(near(slice(Zodiac::ARIES), lightTheme().highlightColor.rgba()));
    for (int sign : {Zodiac::SCORPIO, Zodiac::CAPRICORN, Zodiac::PISCES})
        EXPECT_EQ(qAlpha(slice(sign)), 0) << sign;
    // The selected sign's slice reaches out to 310.
    EXPECT_GT(qAlpha(image.pixel(g.point(15, 306).toPoint())), 0);
    // 45 degrees is the middle of Taurus, which is painted but not selected, so its slice has to
    // end before radius 306.
    EXPECT_EQ(qAlpha(image.pixel(g.point(45, 306).toPoint())), 0);
}

} // namespace
} // namespace orvelle
