// The chart data tables: the aspect cell and grids, positions, fixed stars, scores, chart
// details, zig-zag, house lords and activations, each read against the engine's own results
// for Einstein's chart (figures of the engine's public-chart tests).
#include "calc/calc.h"
#include "core/num_extension.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/views/result_switcher.h"
#include "ui/views/tables/activations_table.h"
#include "ui/views/tables/aspect_details.h"
#include "ui/views/tables/aspects_detailed_table.h"
#include "ui/views/tables/aspects_synastry_table.h"
#include "ui/views/tables/aspects_table.h"
#include "ui/views/tables/astro_zig_zag_table.h"
#include "ui/views/tables/data_table.h"
#include "ui/views/tables/fixed_stars_aspects_table.h"
#include "ui/views/tables/fixed_stars_table.h"
#include "ui/views/tables/horoscope_details_table.h"
#include "ui/views/tables/house_lords_table.h"
#include "ui/views/tables/positions_table.h"
#include "ui/views/tables/scoring_short_table.h"
#include "ui/views/tables/scoring_table.h"
#include "ui/views/tables/scoring_wide_table.h"
#include "ui/widgets/controls/headline.h"
#include "ui/widgets/controls/table_container.h"
#include "ui_test_support.h"
#include "wheel/astrogram_controller.h"
#include "wheel_reset.h"
#include "wheel/themes.h"
#include "wheel/wheel_fixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTest>

namespace orvelle {
namespace {

using tables::PaintedGrid;

// Handling one posted event can post another, such as a rebuild that asks for a new layout, so a
// single pass may leave work pending. Tests call this after a change and before reading a table;
// four passes are a fixed bound, not a wait until the queue is empty.
void drainTableEvents()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Einstein, Ulm, 1879-03-14 11:30 LMT (10:50 UT), Placidus.
CalculationResult einstein()
{
    // The time is universal time in hours, and the divisor must stay 60.0: the integer division 50
    // / 60 gives 0 and would cast the chart for 10:00. Ulm at 10 degrees east runs 10 / 15 of an
    // hour, 40 minutes, ahead of Greenwich, so 11:30 local mean time is 10:50.
    CalculationResult r = Calc::radix(GeoPosition(10.0, 48.4), 80,
                                      julianDay(1879, 3, 14, 10 + 50 / 60.0, CalendarType::Gregorian));
    // The calculation receives bare coordinates only, so the named place is attached to the
    // finished result here, with the same position the chart was cast for.
    r.location = GeoLocation(QStringLiteral("Ulm"), GeoPosition(10.0, 48.4), QStringLiteral("DE"),
                             QStringLiteral("Europe/Berlin"));
    return r;
}

// The moment is fixed at Einstein's birth whatever result is passed in. A chart made here from
// another calculation therefore carries a date that does not belong to its planets, which is
// harmless only while the test reads figures of the result and not the chart's own date.
RadixHoroscopePtr chartOf(const CalculationResult& result, const QString& name = QStringLiteral("Einstein"))
{
    RadixHoroscope::Options o;
    o.name = name;
    o.result = result;
    return std::make_shared<RadixHoroscope>(ChartDateTime(1879, 3, 14, 11, 30), o);
}

// Shared ground for the table tests. The settings, the language, the theme, the wheel and the
// horoscope manager outlive a single test, and the tables find their chart through them, so SetUp
// puts each into a known state and leaves Einstein as the current chart both in the manager and on
// the wheel.
class Tables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings and language come first because tests in this suite leave them changed: several
        // end with the true node selected or with Hungarian active, and TearDown restores neither.
        // The expected glyph "K" and the English texts depend on this fresh start.
        test::useDefaultSettings();
        test::useLanguage("en");
        Fonts::load();
        ThemeData::setCurrent(LightTheme().themeData);
        // The wheel is one for the whole run: a title or a second chart left by an earlier test
        // would name or stand for the chart.
        test::resetWheel();
        HoroscopeManager::reset();
        // The fixture keeps the calculation beside the chart built from it, so that tests can
        // compare a table's text with the figures it should have come from. The result has to be
        // filled before chartOf copies it into the chart.
        result = einstein();
        chart = chartOf(result);
        use(chart);
    }
    void TearDown() override
    {
        // A second chart, its paint mode and the synastry type would otherwise stay on the one
        // wheel after the test. The paint mode needs resetting even where no test sets it
        // directly, since choosing a segment of the aspects table writes it.
        auto& wheel = AstrogramController::instance();
        wheel.setOuterResult(std::nullopt);
        wheel.setSynastryPaintMode(SynastryPaintMode::innerOuter);
        wheel.setType(AstrogramType::radix);
        HoroscopeManager::reset();
    }
    // Makes a chart current in both places a table may look: it is added to the manager only if
    // not yet there, so calling this twice with one chart adds no duplicate, then switched to,
    // then its result is handed to the wheel.
    void use(const HoroscopePtr& current)
    {
        // The chart the wheel shows is the manager's current one.
        if (!HoroscopeManager::horoscopes().contains(current))
            HoroscopeManager::add(current, std::nullopt, true);
        HoroscopeManager::switchTo(current);
        auto& wheel = AstrogramController::instance();
        // Only a radix chart carries the result taken here. For another kind of horoscope the cast
        // gives null and the wheel keeps the result it had.
        if (const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(current))
            wheel.setResult(radix->result);
    }
    // A second chart on the wheel, as a frame puts it there.
    void putOuter(const CalculationResult& outer)
    {
        // The outer planets are handed over separately from the result, and the type is switched
        // to synastry as well. SetUp leaves the wheel without a second chart, so a test that needs
        // a pair calls this before it creates its table.
        auto& wheel = AstrogramController::instance();
        wheel.setOuterResult(outer);
        wheel.setOuterPlanets(outer.planets);
        wheel.setType(AstrogramType::synastry);
    }

    CalculationResult result;
    RadixHoroscopePtr chart;
};

// The fourth constructor argument is held at 0 for each point, so the aspect cases below differ
// only in glyph, longitude, speed and declination.
AstroObjectPtr point(const QString& glyph, double longitude, double speed, double declination)
{
    return std::make_shared<AstroObject>(glyph, longitude, speed, 0, declination);
}

// Checks the cell twice for each case: first the texts and flags that content() derives, then a
// few pixels of what paint() draws from the same record, so that the two cannot drift apart
// unnoticed.
TEST_F(Tables, TheAspectCellShowsOrbsStrengthApproachAndParallels)
{
    // Point B moves at 0.1 in all cases, so speedA alone decides whether the gap opens or closes.
    // The remaining fields are the expected outcome, with an empty text meaning that this part of
    // the cell stays blank.
    struct Case {
        const char* what;
        Aspect aspect;
        double a, b, speedA, decA, decB;
        bool border, triangle;
        const char* centre;
        const char* top;
        const char* bottom;
        const char* parallel;
    };
    // Without an aspect the centre shows the separation, 97.3 - 10 = 87.3; with one it shows the
    // aspect's letter and the separation moves to the top. The bottom is the deviation and its
    // strength within the orb of 10: 90 - 87.6 = 2.4, and 1 - 2.4 / 10 is 76%. Declinations 10 and
    // 10.5 are half a degree apart and give the parallel; 10 and -10.5 give the contra-parallel.
    const Case cases[] = {
        {"no aspect", Aspect::NONE, 10, 97.3, 1, 5, 20, false, false, "87.3", "", "", ""},
        {"parallel", Aspect::NONE, 10, 97.3, 1, 10, 10.5, false, false, "87.3", "", "", "X"},
        {"contra-parallel", Aspect::NONE, 10, 97.3, 1, 10, -10.5, false, false, "87.3", "", "", "Y"},
        // The faster point at 10 backs away from the other: the gap grows towards 90.
        {"approaching square", Aspect::SQUARE, 10, 97.6, -1, 5, 20, false, true, "R", "87.6", "2.4 (76%)", ""},
        {"separating, within a degree", Aspect::TRINE, 10, 130.6, -1, 5, 20, true, false, "S", "120.6", "0.6 (94%)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AspectInfoPtr info =
            AspectInfo::createWithOrb(c.aspect, point("A", c.a, c.speedA, c.decA), point("B", c.b, 0.1, c.decB), 10);
        const AspectCellContent content = AspectDetails::content(*info);
        EXPECT_EQ(content.border, c.border);
        EXPECT_EQ(content.triangle, c.triangle);
        EXPECT_EQ(content.centre, QLatin1String(c.centre));
        EXPECT_EQ(content.top, QLatin1String(c.top));
        EXPECT_EQ(content.bottom, QLatin1String(c.bottom));
        EXPECT_EQ(content.parallel, QLatin1String(c.parallel));

        // Drawn: the yellow corner and the primary frame where they belong.
        QImage image(55, 55, QImage::Format_ARGB32);
        // A new QImage holds uninitialised memory. Filling it with white keeps stray pixels from
        // matching the yellow or the primary colour in the cases that expect neither.
        image.fill(Qt::white);
        QPainter p(&image);
        AspectDetails::paint(p, QPointF(0, 0), *info);
        // The painter is ended before the pixels are read, so the drawing is complete and the
        // image is no longer being painted on.
        p.end();
        // Pixel (2, 2) lies inside the top left corner, where the triangle goes, and (27, 1) is
        // the middle of the top edge of the 55 pixel cell, which the corner triangle does not
        // reach. Each is compared in both directions, so a mark drawn without cause fails too.
        EXPECT_EQ(image.pixel(2, 2) == QColor(0xF1, 0xC4, 0x0F).rgb(), c.triangle);
        EXPECT_EQ(image.pixel(27, 1) == ThemeData::current().primaryColor.rgb(), c.border);
    }
    // The upper point: the one the other lies at most 180 degrees after.
    EXPECT_EQ(AspectDetails::content(*AspectInfo::createWithOrb(Aspect::SQUARE, point("D", 350, 1, 0),
                                                                 point("C", 80, 1, 0), 10))
                  .upperGlyph,
              QStringLiteral("D"));
}

TEST_F(Tables, TheTriangularGridHoldsTheChartsAspectsInSeventySevenCells)
{
    AspectsDetailedTable grid(result);
    // Each row holds the two axes and the bodies of the rows before it, so row k has 2 + k cells.
    // Eleven bodies give 11 * 2 + (0 + 1 + ... + 10) = 22 + 55 = 77.
    EXPECT_EQ(grid.cellCount(), 77);
    const QStringList& bodies = AspectsDetailedTable::bodies();
    EXPECT_FALSE(bodies.contains(QStringLiteral("L")));
    int found = 0;
    for (int k = 0; k < bodies.size(); ++k) {
        // Rebuilds the column order the grid is expected to use: "n" and "o" first, then the
        // bodies above this row. Row 2, for example, has four columns, the axes and bodies 0 and
        // 1, so each pair of bodies appears once only.
        QStringList columns{QStringLiteral("n"), QStringLiteral("o")};
        columns << bodies.mid(0, k);
        for (int c = 0; c < columns.size(); ++c) {
            SCOPED_TRACE((bodies[k] + columns[c]).toStdString());
            AspectInfoPtr expected;
            for (const AspectInfoPtr& a : result.aspects)
                if (a->isBetweenByGlyph(bodies[k], columns[c]))
                    expected = a;
            // A cell is never null. Where the engine found an aspect it holds that very record,
            // compared by pointer, so an equal copy would fail; elsewhere it holds a record of
            // type NONE that still carries the separation, because the cell shows that figure.
            const AspectInfoPtr& cell = grid.cell(k, c);
            if (expected) {
                ++found;
                EXPECT_EQ(cell, expected) << "the engine's own aspect record";
            } else {
                EXPECT_EQ(cell->aspectType, Aspect::NONE);
                EXPECT_DOUBLE_EQ(cell->separation, NumExtension::degDiff(grid.findByGlyph(bodies[k])->longitude,
                                                                         grid.findByGlyph(columns[c])->longitude));
            }
        }
    }
    // Guards the loop above: with no aspects matched at all, its other branch alone would pass and
    // prove little.
    EXPECT_GT(found, 10);

    // The true node draws "y" and its cells are still those of "K".
    App::settings().moonNodeType = MoonNodeType::TRUE;
    // Only the drawn letter depends on the node setting. The lookup key stays "K", so code that
    // searches for the node's aspects must use the key and not the letter on screen.
    EXPECT_EQ(tables::displayGlyph(QStringLiteral("K")), QStringLiteral("y"));
    AspectsDetailedTable trueNode(result);
    // The first grid was built before the setting changed and serves as the reference. Row 10 is
    // the last body row, the node's, and column 0 is the axis "n".
    EXPECT_EQ(trueNode.cell(10, 0)->object1->glyph + trueNode.cell(10, 0)->object2->glyph,
              grid.cell(10, 0)->object1->glyph + grid.cell(10, 0)->object2->glyph);
    EXPECT_TRUE(trueNode.cell(10, 0)->isParticipateByGlyph(QStringLiteral("K")));
    // A label's tooltip: house, sign, position in the sign and decan.
    const QString tip = PointLabel::toolTip(*result.planets[0]);
    EXPECT_TRUE(tip.contains(QStringLiteral("X. house"))) << tip.toStdString();
    // The tooltip is rich text, so the angle appears in it HTML-escaped. The expected text needs
    // the same escaping, or a double quote in the angle would keep the two from matching.
    EXPECT_TRUE(tip.contains(NumExtension::toZodiacAngle(result.planets[0]->longitude).toString().toHtmlEscaped()));
}

TEST_F(Tables, TheSynastryGridUsesHalfOrbsAndRebuildsOnlyForNewPoints)
{
    const CalculationResult partner = test::partnerChart();
    // The members alternate between the charts: first chart, then second, for planets, ascendant
    // and midheaven. Both sides have the same types, so a swapped pair would compile and quietly
    // exchange rows and columns.
    SynastryGridPoints points{result.planets, partner.planets, result.ASC, partner.ASC, result.MC, partner.MC};
    AspectsSynastryTable grid(QStringLiteral("radix"), QStringLiteral("transit"), points);
    // Thirteen rows and columns: the two axes at 0 and 1, then eleven bodies. Rows belong to the
    // second chart and columns to the first.
    ASSERT_EQ(grid.rowCount(), 13);
    int halfOrbMisses = 0;
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 13; ++c) {
            const AspectInfoPtr& cell = grid.cell(r, c);
            const AstroObjectPtr& row = grid.rowPoint(r);
            const AstroObjectPtr& column = grid.columnPoint(c);
            // The order inside a cell changes with its place. Cell (5, 1) touches an axis column
            // and starts with the row's point, while cell (5, 4) joins two bodies and starts with
            // the column's. The engine is then asked with the points in the cell's own order.
            const bool axes = r < 2 || c < 2;
            // The second chart's point first at the axes, the first chart's body first otherwise.
            EXPECT_EQ(cell->object1, axes ? row : column);
            // The same pair is tried at half and at full orb. A null answer means no aspect, which
            // the cell must show as NONE. Pairs accepted only at the full orb are the telling
            // ones: a grid that forgot to halve the orb would agree with the engine everywhere
            // else.
            const AspectInfoPtr half = Calc::aspect(cell->object1, cell->object2, 0.5);
            const AspectInfoPtr full = Calc::aspect(cell->object1, cell->object2, 1.0);
            EXPECT_EQ(cell->aspectType, half ? half->aspectType : Aspect(Aspect::NONE));
            if (full && !half) {
                ++halfOrbMisses;
                EXPECT_TRUE(AspectDetails::content(*cell).top.isEmpty()) << "an empty cell";
            }
        }
    EXPECT_GT(halfOrbMisses, 0) << "the fixture holds separations inside the full orb only";

    grid.set(QStringLiteral("Anna"), QStringLiteral("Béla"), points);
    // The count includes the build done by the constructor, so 1 means that set() recognised the
    // points as unchanged and left the cells alone.
    EXPECT_EQ(grid.buildCount(), 1) << "new names alone change only the titles";
    EXPECT_EQ(grid.firstName(), QStringLiteral("Anna"));
    // The planets come from a new call for the same partner chart. The grid is expected to rebuild
    // all the same, so it is the points handed over that count as new, not a difference in the
    // chart they describe.
    points.secondPlanets = test::partnerChart().planets;
    grid.set(QStringLiteral("Anna"), QStringLiteral("Béla"), points);
    EXPECT_EQ(grid.buildCount(), 2);
}

// Walks the segments in both directions of control. Segment 0 is the inner chart, 1 the outer and
// 2 the cross grid, and they correspond to the wheel's paint modes innerOuter, outerInner and
// separated. The table holds one kind of grid at a time, and the accessor of the other returns
// null.
TEST_F(Tables, TheAspectsTableSegmentsFollowTheChartsOnTheWheel)
{
    putOuter(test::partnerChart());
    AspectsTable table;
    table.resize(900, 900);
    ASSERT_NE(table.detailedTable(), nullptr);
    EXPECT_EQ(table.segmentBar()->labels(), (QStringList{"radix", "radix", "synastry"}));
    EXPECT_DOUBLE_EQ(table.detailedTable()->topMargin(), 136);

    table.segmentController()->setValue(2);
    drainTableEvents();
    ASSERT_NE(table.synastryTable(), nullptr) << "segment 2 shows the cross grid";
    EXPECT_EQ(table.detailedTable(), nullptr);
    EXPECT_EQ(AstrogramController::instance().synastryPaintMode(), SynastryPaintMode::separated);

    table.segmentController()->setValue(1);
    drainTableEvents();
    ASSERT_NE(table.detailedTable(), nullptr);
    // The Julian day serves as the chart's identity here, as the two charts on the wheel were cast
    // for different moments.
    EXPECT_EQ(table.detailedTable()->result().julianDay, test::partnerChart().julianDay);

    // The outer chart leaves: the grid falls back to the radix chart and the third segment goes.
    AstrogramController::instance().setOuterResult(std::nullopt);
    // The controller already stands at 1, so it is moved to 0 first. That makes the second call a
    // real change of value and lets the table build segment 1 again, now without an outer chart.
    table.segmentController()->setValue(0);
    drainTableEvents();
    table.segmentController()->setValue(1);
    drainTableEvents();
    ASSERT_NE(table.detailedTable(), nullptr);
    EXPECT_EQ(table.detailedTable()->result().julianDay, result.julianDay);
    EXPECT_EQ(table.segmentBar()->labels().size(), 2);
    // Value 2 has no segment any more once the outer chart is gone. The table must show the
    // triangular grid then, not an empty page or a cross grid with one side missing.
    table.segmentController()->setValue(2);
    drainTableEvents();
    EXPECT_EQ(table.synastryTable(), nullptr);
    ASSERT_NE(table.detailedTable(), nullptr);

    // A press on the bar writes the segment controller.
    table.show();
    AstrogramController::instance().setOuterResult(test::partnerChart());
    // The outer chart is back on the wheel, but the bar still has two segments until the table is
    // rebuilt. Only after that is the rectangle of a segment taken for the click. The controller
    // stood at 2, so pressing segment 0 is a change.
    table.rebuild();
    QTest::mouseClick(table.segmentBar(), Qt::LeftButton, {}, table.segmentBar()->segmentRect(0).center());
    drainTableEvents();
    EXPECT_EQ(table.segmentController()->value(), 0);
    EXPECT_EQ(table.detailedTable()->result().julianDay, result.julianDay);
}

// A long name widens the aspects table's segments rather than being cut, as far as the table's
// width allows.
TEST_F(Tables, TheAspectsSegmentsHoldALongNameWithinTheTable)
{
    putOuter(test::partnerChart());
    // The title has to be on the wheel before the table reads its labels. It names the outer
    // chart's segment, which is label 1, and is shown in lower case.
    AstrogramController::instance().setTitle(QStringLiteral("Great conjunction"));
    AspectsTable table;
    table.resize(900, 900);
    table.show();
    table.rebuild();
    drainTableEvents();
    SegmentBar* bar = table.segmentBar();
    ASSERT_EQ(bar->labels().value(1), QStringLiteral("great conjunction"));
    // Sixteen pixels of the segment are not available to the text, so what remains must be at
    // least as wide as the label measured in the bar's own font.
    EXPECT_GE(bar->segmentWidth() - 16, QFontMetrics(bar->labelFont()).horizontalAdvance(bar->labels().value(1)));
    EXPECT_TRUE(table.rect().contains(bar->geometry()));

    table.resize(330, 900);
    drainTableEvents();
    EXPECT_TRUE(table.rect().contains(bar->geometry())) << "no wider than the table";
    // At a width of 330 the three equal segments share 330 - 12 = 318 pixels, so each may take 106
    // at most, even though the long name would like more.
    EXPECT_LE(bar->segmentWidth(), (330 - 12) / 3);
    // TearDown does not clear the title, so the test that set it takes it back.
    AstrogramController::instance().setTitle(std::nullopt);
}

// The wheel and the table can each change the other: the table follows the wheel's paint mode, and
// a chosen segment writes that mode and announces it. The test separates the two directions,
// because a table that announced what it had merely followed would set off another round.
TEST_F(Tables, AnAspectsTableBehindTheWheelFollowsItsModeAndShowsTheGridWhenShown)
{
    putOuter(test::partnerChart());
    AstrogramController& wheel = AstrogramController::instance();
    AspectsTable table;
    table.resize(900, 900);
    ASSERT_NE(table.detailedTable(), nullptr);
    EXPECT_EQ(table.detailedTable()->result().julianDay, result.julianDay);

    // A frame turns the pair round and announces it while the table's tab is not shown.
    wheel.reset(AstrogramType::synastry, SynastryPaintMode::outerInner, std::nullopt);
    // The painter is kept to compare pointers afterwards. If the following segment made the wheel
    // build again, painter() would return a different object.
    const AstrogramPainterPtr built = wheel.painter();
    int announced = 0;
    // The subscription lasts as long as this object, which is declared after the counter it refers
    // to and so is destroyed before it. The count includes the test's own trigger, hence 1 and not
    // 0 below.
    ScopedSubscription counting = Events::on([&](const Event& e) {
        if (e.name == QLatin1String("astrogram.changed"))
            ++announced;
    });
    Events::trigger(QStringLiteral("astrogram.changed"));
    drainTableEvents();
    // The mode outerInner maps to segment 1. The controller follows even while the table is
    // hidden; the grid itself is checked only after the table has been shown.
    EXPECT_EQ(table.segmentController()->value(), 1);
    EXPECT_EQ(wheel.painter(), built) << "the segment following the wheel builds the wheel no more";
    EXPECT_EQ(announced, 1) << "following the announcement announces nothing more";

    table.show();
    drainTableEvents();
    ASSERT_NE(table.detailedTable(), nullptr);
    EXPECT_EQ(table.detailedTable()->result().julianDay, test::partnerChart().julianDay);

    // A choice of the user's own is announced.
    table.segmentController()->setValue(0);
    drainTableEvents();
    // One more than before: the user's choice is announced exactly once, and segment 0 has written
    // innerOuter back to the wheel.
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(wheel.synastryPaintMode(), SynastryPaintMode::innerOuter);
}

TEST_F(Tables, PositionsListFourteenPointsAndTheCusps)
{
    PositionsTable table;
    table.resize(700, 900);
    table.show();
    drainTableEvents();
    // This pointer is used again after table.rebuild() further down, so a rebuild has to refill
    // the existing grid and not replace it.
    const PaintedGrid* planets = table.planetsGrid();
    ASSERT_EQ(planets->rowCount(), 14);
    const QStringList labels{"n", "o", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
    for (int r = 0; r < 14; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(planets->text(r, 0), labels[r]);
        // Rows 0 and 1 are the axes, so planet rows are shifted by two: row 2 is planets[0]. The
        // planets bring their own house, while the house of an axis has to be derived from its
        // longitude and the cusps.
        const double longitude = r == 0 ? result.ASC->longitude : r == 1 ? result.MC->longitude : result.planets[r - 2]->longitude;
        const int house = r == 0   ? NumExtension::toHouse(result.ASC->longitude, result.houses)
                          : r == 1 ? NumExtension::toHouse(result.MC->longitude, result.houses)
                                   : result.planets[r - 2]->house;
        EXPECT_EQ(planets->text(r, 1), NumExtension::toZodiac(longitude).value() + QLatin1Char(' ') +
                                           NumExtension::toZodiacAngle(longitude).toString());
        EXPECT_EQ(planets->text(r, 2), NumExtension::toHouseString(house));
        EXPECT_EQ(planets->text(r, 3), NumExtension::toDecade(longitude).value());
    }
    // Einstein's Sun: Pisces, house X (the engine's figures).
    EXPECT_EQ(planets->text(2, 2), QStringLiteral("X"));
    // Signs are written as letters in zodiac order, "a" for Aries, so the twelfth letter, "l", is
    // Pisces.
    EXPECT_TRUE(planets->text(2, 1).startsWith(QStringLiteral("l ")));
    ASSERT_EQ(table.housesGrid()->rowCount(), 12);
    EXPECT_EQ(table.housesGrid()->text(0, 0), QStringLiteral("I."));
    EXPECT_EQ(table.housesGrid()->text(1, 0), QStringLiteral("2."));
    EXPECT_EQ(table.housesGrid()->text(9, 0), QStringLiteral("X."));
    EXPECT_TRUE(table.sections()->isSideBySide());

    // True node: "y" and "z"; an ascendant within the cusp orb before cusp 2 counts in house 2.
    App::settings().moonNodeType = MoonNodeType::TRUE;
    // The cusps stand 30 degrees apart and the ascendant is at 28, two degrees short of cusp 2 at
    // 30. By position alone it lies in house 1; the cusp orb moves it to house 2, which is what
    // row 0 must show.
    CalculationResult early = test::chart({{Planet::SUN, 100}, {Planet::MOON, 200}, {Planet::MERCURY, 110},
                                           {Planet::VENUS, 120}, {Planet::MARS, 130}, {Planet::JUPITER, 140},
                                           {Planet::SATURN, 150}, {Planet::URANUS, 160}, {Planet::NEPTUNE, 170},
                                           {Planet::PLUTO, 180}, {Planet::MOON_ASC_NODE, 190}, {Planet::MOON_DESC_NODE, 10}},
                                          28, 270, {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330});
    use(chartOf(early));
    table.rebuild();
    EXPECT_EQ(planets->text(12, 0), QStringLiteral("y"));
    EXPECT_EQ(planets->text(13, 0), QStringLiteral("z"));
    EXPECT_EQ(planets->text(0, 2), QStringLiteral("2"));

    table.resize(500, 900);
    drainTableEvents();
    EXPECT_FALSE(table.sections()->isSideBySide()) << "below 550 the houses stand under the planets";

    // A language switch reaches the headings too.
    test::useLanguage("hu");
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers the event before it returns, so the headings can be read at once without
    // draining the queue.
    QCoreApplication::sendEvent(&table, &change);
    QStringList headings;
    for (const Headline* h : table.findChildren<Headline*>())
        headings << h->label()->text();
    EXPECT_EQ(headings, (QStringList{"BOLYGÓK ÉS TENGELYEK", "HÁZAK"}));
}

// Compares both star tables row by row with fresh engine calls for the same chart, so the order of
// the stars is checked along with the figures.
TEST_F(Tables, FixedStarTablesShowTheEnginesStars)
{
    FixedStarsTable stars;
    const QList<FixedStarObjectPtr> expected = Calc::fixedStars(result.julianDay);
    ASSERT_FALSE(expected.isEmpty());
    const tables::CellTableModel* model = stars.table()->cellModel();
    ASSERT_EQ(model->rowCount(), expected.size());
    ASSERT_NE(stars.table()->frozenView(), nullptr) << "the name column stays in place";
    bool southern = false;
    for (int r = 0; r < expected.size(); ++r) {
        const FixedStarObject& s = *expected[r];
        // The first cell puts the aliases on a second line, and a star without any gets a single
        // line, not an empty second one.
        EXPECT_EQ(model->cell(r, 0).lines.size(), s.aliases.isEmpty() ? 1 : 2);
        EXPECT_EQ(model->cell(r, 1).plainText(), s.nomenclature);
        EXPECT_EQ(model->cell(r, 3).plainText(), DoubleExtension::toAngleString(s.rightAscension));
        EXPECT_EQ(model->cell(r, 4).plainText(), DoubleExtension::toAngleString(s.declination));
        // A sign is easily lost when an angle is split into whole degrees and minutes, since -0.5
        // has 0 whole degrees. The flag makes sure that the list really contains a southern star
        // to test this on.
        if (s.declination < 0) {
            southern = true;
            EXPECT_TRUE(model->cell(r, 4).plainText().startsWith(QLatin1Char('-')));
        }
    }
    EXPECT_TRUE(southern);

    FixedStarsAspectsTable aspects;
    const FixedStarAspects grid =
        Calc::fixedStarsAspects(result.planets, result.julianDay, result.ASC->longitude, result.MC->longitude);
    const tables::CellTableModel* m = aspects.table()->cellModel();
    ASSERT_EQ(m->rowCount(), grid.size());
    // One column for the star and thirteen for the points. That is why point c is read from column
    // c + 1, and why the last point, the node, has its heading in column 13.
    ASSERT_EQ(m->columnCount(), 14);
    int dashes = 0;
    int shown = 0;
    // The map gives its stars in key order, and the rows are expected in that same order, so the
    // row number is simply counted along with the iteration.
    int r = 0;
    for (const auto& [star, byPoint] : grid) {
        for (int c = 0; c < 13; ++c) {
            const QString key = FixedStarsAspectsTable::pointKeys()[c];
            const QString text = m->cell(r, c + 1).plainText();
            // The engine leaves out a point that makes no aspect with the star, and the table
            // shows a dash for it. Otherwise the cell has the aspect's letter and, on a second
            // line, the deviation with two decimals.
            if (!byPoint.contains(key)) {
                EXPECT_EQ(text, QStringLiteral("-"));
                ++dashes;
            } else {
                const AspectInfoPtr& a = byPoint.at(key);
                EXPECT_EQ(text, a->aspectType.value() + QLatin1Char('\n') + QString::number(a->deviation, 'f', 2));
                ++shown;
            }
        }
        ++r;
    }
    EXPECT_GT(dashes, 0);
    EXPECT_GT(shown, 0);
    App::settings().moonNodeType = MoonNodeType::TRUE;
    // The model fetched before the rebuild is read again after it, so the table must keep its
    // model and only renew the contents.
    aspects.rebuild();
    EXPECT_EQ(m->headerCell(13).plainText(), QStringLiteral("y"));
}

// Laying out text is the costly part of painting such a grid. The test reads cellLayouts(), a
// running count, to show that repeated painting and size questions add nothing, then changes text,
// font and width in turn and checks that the height follows.
TEST_F(Tables, APaintedGridLaysItsCellsOutAgainOnlyWhenTextFontOrWidthChange)
{
    PaintedGrid grid;
    grid.setColumns({{1, 0}, {2, 0}});
    auto rows = [](const QString& text) {
        QList<QList<tables::Cell>> out;
        for (int r = 0; r < 4; ++r)
            out << QList<tables::Cell>{tables::Cell::text(QStringLiteral("Sun")), tables::Cell::text(text)};
        return out;
    };
    grid.setRows(rows(QStringLiteral("short")));
    grid.resize(300, grid.heightForWidth(300));
    // Grabbing the widget forces a paint without showing it, so the cells have been laid out by
    // the time the counter is read.
    grid.grab();
    const int oneLine = grid.heightForWidth(300);
    const int laid = grid.cellLayouts();
    // Repaints and the layout's questions at the grid's width reuse what was laid out.
    grid.grab();
    grid.grab();
    EXPECT_EQ(grid.heightForWidth(300), oneLine);
    grid.sizeHint();
    // The first size hint may itself need a layout, so the reference count is taken after it. From
    // there on neither another hint nor another paint may raise the count.
    const int afterHint = grid.cellLayouts();
    grid.sizeHint();
    grid.grab();
    EXPECT_EQ(grid.cellLayouts(), afterHint);
    EXPECT_GE(afterHint, laid);

    // New text: laid out anew, wrapping to more lines.
    grid.setRows(rows(QStringLiteral("a much longer text that cannot stay on one line of this narrow column")));
    EXPECT_GT(grid.heightForWidth(300), oneLine);
    // A larger font: the rows grow.
    const int before = grid.heightForWidth(300);
    QFont big = grid.font();
    // A font whose size was given in points reports a pixel size of -1, and doubling that would
    // not give a valid size. In that case a fixed 28 pixels is used.
    big.setPixelSize(big.pixelSize() > 0 ? big.pixelSize() * 2 : 28);
    grid.setFont(big);
    EXPECT_GT(grid.heightForWidth(300), before);
    // Narrower: more wrapping.
    const int wide = grid.heightForWidth(300);
    // The height given here is arbitrary. heightForWidth depends on the width alone, and the
    // narrower columns must wrap the long text into more lines than at 300.
    grid.resize(150, 100);
    EXPECT_GT(grid.heightForWidth(150), wide);
    // The bottom of an integer rectangle is its last pixel row, one less than top plus height, so
    // 1 is added before comparing. The last row must end exactly where the reported height ends.
    EXPECT_EQ(grid.cellRect(3, 1).bottom() + 1, grid.heightForWidth(150));
}

TEST_F(Tables, ScoresReadFortyTwoBucketsWithTotals)
{
    // Twelve element-and-modality, two thermal, four each of seasons, directions and quarters,
    // twelve area-and-kind buckets: nothing else of the 104.
    const QStringList keys = ScoringTable::shownKeys();
    // The groups add up as 12 + 2 + 3 * 4 + 12 = 38. The set below drops duplicates, so an equal
    // size proves that no key is listed twice.
    EXPECT_EQ(keys.size(), 38);
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 38);
    for (const QString& key : keys)
        EXPECT_TRUE(scoringKeys().contains(key)) << key.toStdString();

    ScoringTable table;
    table.resize(900, 1200);
    const ScoringWideTable* elements = table.elementalGrid();
    // Header, four rows, totals; label, three buckets, row total.
    ASSERT_EQ(elements->rowCount(), 6);
    EXPECT_EQ(elements->text(0, 1), QStringLiteral("CARDINAL"));
    EXPECT_EQ(elements->text(1, 0), QStringLiteral("FIRE"));
    // fire_cardinal 4/3, fire_fixed empty, fire_mutable 2/2 (the engine test's figures).
    EXPECT_TRUE(elements->text(1, 1).endsWith(QStringLiteral(" (4)")));
    EXPECT_EQ(elements->text(1, 2), QString()) << "an empty bucket shows an empty cell";
    // Each bucket has two scores, and the row total adds them separately: 4 + 0 + 2 = 6 and 3 + 0
    // + 2 = 5. The empty bucket counts as nothing although its cell shows no zero.
    EXPECT_EQ(elements->text(1, 4), QStringLiteral("6 / 5"));
    EXPECT_EQ(elements->text(5, 4), QString()) << "no grand total";
    const ScoringMap scores = Calc::scoring(result.houses, result.planets);
    int cardinal = 0, cardinal2 = 0;
    // Adds up the cardinal column directly from the engine's buckets, as the totals row must do.
    // Reading the row totals instead would hide an error made in the table's own sums.
    for (const char* e : {"fire", "earth", "air", "water"}) {
        cardinal += scores.at(QLatin1String(e) + QStringLiteral("_cardinal")).score;
        cardinal2 += scores.at(QLatin1String(e) + QStringLiteral("_cardinal")).score2;
    }
    EXPECT_EQ(elements->text(5, 1), QStringLiteral("%1 / %2").arg(cardinal).arg(cardinal2));
    EXPECT_EQ(table.thermalCard()->text(0, 2), QStringLiteral("7 / 5"));
    EXPECT_EQ(table.thermalCard()->text(0, 1), ScoringShortTable::glyphsOf(scores.at(QStringLiteral("positive"))));

    // The short card treats an empty bucket differently from the wide table: the glyph cell is
    // blank, but the scores are still written out as "0 / 0".
    const ScoringShortTable empty({QStringLiteral("Spring")}, {ScoringItem{}});
    EXPECT_EQ(empty.text(0, 1), QString());
    EXPECT_EQ(empty.text(0, 2), QStringLiteral("0 / 0"));

    // Only "astrogram.changed" and "frame.closed" recompute.
    use(chartOf(test::sampleChart()));
    // The wheel already holds the sample chart at this point, so an unwanted recomputation would
    // show. Einstein's 6 / 5 must survive this event and give way only after the next one.
    Events::trigger(QStringLiteral("settings.changed"));
    drainTableEvents();
    EXPECT_EQ(elements->text(1, 4), QStringLiteral("6 / 5"));
    Events::trigger(QStringLiteral("astrogram.changed"));
    drainTableEvents();
    const ScoringMap sample = Calc::scoring(test::sampleChart().houses, test::sampleChart().planets);
    EXPECT_EQ(table.thermalCard()->text(0, 2), QStringLiteral("%1 / %2")
                                                   .arg(sample.at(QStringLiteral("positive")).score)
                                                   .arg(sample.at(QStringLiteral("positive")).score2));
}

TEST_F(Tables, DetailsShowTheVerdictsAndTheTime)
{
    test::useLanguage("hu");
    // The result lies four houses further on, wrapping after 12: 8 + 4 = 12, 9 + 4 = 13 becomes 1,
    // and 12 + 4 = 16 becomes 4. A house of -1 means there is none and is passed through, not
    // shifted to 3.
    EXPECT_EQ(HoroscopeDetailsTable::fateHouseOf(8), 12);
    EXPECT_EQ(HoroscopeDetailsTable::fateHouseOf(9), 1);
    EXPECT_EQ(HoroscopeDetailsTable::fateHouseOf(12), 4);
    EXPECT_EQ(HoroscopeDetailsTable::fateHouseOf(1), 5);
    EXPECT_EQ(HoroscopeDetailsTable::fateHouseOf(-1), -1);
    // As many decimals as the value needs, but at least one, so a whole day keeps its ".0".
    EXPECT_EQ(HoroscopeDetailsTable::shortestDecimal(2451545.0), QStringLiteral("2451545.0"));
    EXPECT_EQ(HoroscopeDetailsTable::shortestDecimal(2451545.25), QStringLiteral("2451545.25"));

    HoroscopeDetailsTable table;
    table.resize(900, 1200);
    const PaintedGrid* summary = table.summaryGrid();
    ASSERT_EQ(summary->rowCount(), 10);
    // Einstein: hidden ascendant Aries, hidden house 10, the Sun hyleg, no anareta, houses 10
    // and 11 share the most bodies.
    EXPECT_EQ(summary->text(0, 1), Zodiac(Zodiac::ARIES).value());
    EXPECT_EQ(summary->text(1, 1), QStringLiteral("X. ház"));
    EXPECT_EQ(summary->text(2, 1), QStringLiteral("A"));
    EXPECT_EQ(summary->text(3, 1), QStringLiteral("nincs"));
    // The comparison is exact, including the two spaces inside the text, so tidying the
    // translation would break this line and the next.
    EXPECT_EQ(summary->text(5, 1), QStringLiteral("egyedileg  kiértékelendő"));
    EXPECT_EQ(summary->text(6, 1), QStringLiteral("egyedileg  kiértékelendő"));
    EXPECT_EQ(summary->text(8, 1), QStringLiteral("I"));
    EXPECT_EQ(summary->text(9, 1), Zodiac(Zodiac::ARIES).value() + QStringLiteral(" Tavasz - Tél"));

    const PaintedGrid* time = table.timeGrid();
    EXPECT_EQ(time->text(0, 1), HoroscopeDetailsTable::shortestDecimal(result.julianDay));
    EXPECT_EQ(time->text(0, 0), QStringLiteral("Julián nap:"));
    EXPECT_EQ(time->text(4, 1), DoubleExtension::toTimeString(result.siderialTime));
    EXPECT_EQ(time->text(5, 1), DoubleExtension::toTimeString(result.armc));
    const PaintedGrid* other = table.otherGrid();
    EXPECT_EQ(other->text(1, 1), DoubleExtension::toAngleString(result.epsTrue));
    EXPECT_EQ(other->text(4, 1), NumExtension::toZodiac(result.vertex).value() + QLatin1Char(' ') +
                                     NumExtension::toZodiacAngle(result.vertex).toString());
}

// The shift beside GMT is the one the chart was cast with, so that the two add up to its reading:
// the sundial's equation of time, the longitude's hours, none for Greenwich time.
TEST_F(Tables, TheDetailsShiftIsTheOneTheChartWasCastWith)
{
    // Local mean time follows from the longitude: 151.2 / 15 = 10.08 hours, which is 10:04:48, and
    // noon less that is 01:55:12. Greenwich time has no shift, and the two columns add up to
    // 12:00:00 in both cases.
    struct Case {
        TimeZoneType rule;
        const char* gmt; // empty: whatever the sundial gives, checked against the shift
        const char* shift;
    } cases[] = {
        {TimeZoneType::LMT, "1456. 08. 11. 01:55:12", "+10:04:48"},
        {TimeZoneType::GMT, "1456. 08. 11. 12:00:00", "+0:00:00"},
        {TimeZoneType::LAT, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rule));
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Sydney");
        o.location = GeoLocation(QStringLiteral("Sydney"), GeoPosition(151.2, -33.87), QStringLiteral("AU"),
                                 QStringLiteral("Australia/Sydney"));
        o.timeZoneType = c.rule;
        o.calendarType = CalendarType::Julian;
        auto sydney = std::make_shared<RadixHoroscope>(ChartDateTime(1456, 8, 11, 12, 0, 0, 0, CalendarType::Julian), o);
        // The result is calculated from the chart's own fields and not from a Julian day given by
        // the test, because the time zone rule and the Julian calendar have to take part in the
        // conversion.
        sydney->result = Calc::radixFromHoroscope(sydney->chartFields());
        use(sydney);
        HoroscopeDetailsTable table;
        table.resize(900, 1200);
        const PaintedGrid* time = table.timeGrid();
        if (*c.gmt) {
            EXPECT_EQ(time->text(1, 1), QString::fromLatin1(c.gmt));
            EXPECT_EQ(time->text(2, 1), QString::fromLatin1(c.shift));
            continue;
        }
        // Apparent noon: 01:57:5x UT, the shift 10:02:0x.
        const ChartDateTime gmt = sydney->result->gmt.time;
        EXPECT_EQ(time->text(1, 1), DateTimeExtension::YYMMDDHHmmss(gmt));
        EXPECT_TRUE(time->text(1, 1).startsWith(QStringLiteral("1456. 08. 11. 01:57:"))) << time->text(1, 1).toStdString();
        // Works the shift back from the engine's GMT as noon minus the reading, in seconds. For
        // 01:57:55 that is 43200 - 7075 = 36125, which prints as +10:02:05: the hours are
        // unpadded, the minutes and seconds have two digits.
        const int shift = 12 * 3600 - (gmt.hour() * 3600 + gmt.minute() * 60 + gmt.second());
        EXPECT_EQ(time->text(2, 1), QStringLiteral("+%1:%2:%3")
                                        .arg(shift / 3600)
                                        .arg(shift / 60 % 60, 2, 10, QLatin1Char('0'))
                                        .arg(shift % 60, 2, 10, QLatin1Char('0')));
    }
}

// The details name the house system the houses were computed in; where the chart's own cannot be
// computed (Placidus inside the polar circle) they say that Porphyry stands in for it and why.
TEST_F(Tables, DetailsNameTheHouseSystemAndAPorphyryStandIn)
{
    struct Case {
        const char* language;
        GeoPosition place;
        QString expected;
    };
    const GeoPosition tromso(18.95, 69.65);
    // The spaces within the latitude are expected to be no-break ones, so that a narrow column
    // cannot split the figure over two lines.
    const QString latitude = QChar(0x00A0) + DoubleExtension::toAngleString(69.65).replace(QLatin1Char(' '), QChar(0x00A0));
    const Case cases[] = {
        {"en", GeoPosition(10.0, 48.4), QStringLiteral("Placidus")},
        {"en", tromso, QStringLiteral("Porphyry\ninstead of Placidus, which cannot be computed at latitude N") + latitude},
        {"hu", tromso, QStringLiteral("Porphyrius\nPlacidus helyett, amely É") + latitude +
                           QStringLiteral(" szélességen nem számolható")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // The language is set for each case before its table is created, as the texts are looked
        // up while the table is filled.
        test::useLanguage(c.language);
        CalculationResult r = Calc::radix(c.place, 80, julianDay(1990, 1, 10, 12, CalendarType::Gregorian));
        r.location = GeoLocation(QStringLiteral("Here"), c.place, QString(), QStringLiteral("UTC"));
        use(chartOf(r));
        HoroscopeDetailsTable table;
        table.resize(900, 1200);
        const PaintedGrid* other = table.otherGrid();
        ASSERT_EQ(other->rowCount(), 9);
        // Converting one side to std::string makes this compare characters. Two plain char
        // pointers would be compared by address.
        EXPECT_EQ(other->text(8, 0), QString::fromUtf8(c.language == std::string("hu") ? "Házrendszer:" : "House system:"));
        EXPECT_EQ(other->text(8, 1), c.expected);
    }
}

TEST_F(Tables, GenderButtonsMarkTheChartModifiedAndAnnounceIt)
{
    // Events still queued from the set-up are handled before the subscriptions start, so that they
    // cannot be taken for the effect of the button.
    drainTableEvents();
    QStringList events;
    ScopedSubscription spy = Events::on([&](const Event& e) { events << e.name; });
    int changes = 0;
    ScopedSubscription changed = HoroscopeManager::onChange().listen([&](const HoroscopePtr& h) {
        if (h == chart)
            ++changes;
    });

    HoroscopeDetailsTable table;
    table.resize(900, 1200);
    // isVisible() is true only when the widget's window is shown as well, so without this the
    // check of the gender prompt would fail whatever the table did.
    ASSERT_TRUE(test::showActive(table));
    ASSERT_TRUE(table.genderPrompt()->isVisible()) << "gender not given: the prompt and its buttons";
    EXPECT_TRUE(table.summaryGrid()->text(4, 1).startsWith(QStringLiteral("Specify the gender")));
    // Building and showing the table must not touch the chart. The flag is checked before the
    // click, so that the click alone accounts for it.
    EXPECT_FALSE(chart->isModified);

    QTest::mouseClick(table.maleButton(), Qt::LeftButton);
    drainTableEvents();
    EXPECT_EQ(chart->genderId, 1);
    EXPECT_TRUE(chart->isModified) << "the chart is now unsaved";
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(events.contains(QStringLiteral("horoscope.changed")));
    EXPECT_FALSE(table.genderPrompt()->isVisible());
    // Einstein as a man: neither light favoured nor injured.
    EXPECT_EQ(table.summaryGrid()->text(4, 1), QStringLiteral("none"));
}

TEST_F(Tables, ZigZagHouseLordsAndActivationsAgreeWithTheEngine)
{
    AstroZigZagTable zigzag;
    ASSERT_EQ(zigzag.positiveGrid()->rowCount(), 5);
    const PlanetInfo& saturn = *result.planets[Planet::SATURN];
    const PlanetInfo& neptune = *result.planets[Planet::NEPTUNE];
    // Saturn in Aries, house X; Neptune in Taurus, house 11.
    EXPECT_EQ(zigzag.positiveGrid()->text(0, 0), QStringLiteral("aG"));
    EXPECT_EQ(zigzag.positiveGrid()->text(0, 2), QStringLiteral("11.I"));
    EXPECT_EQ(zigzag.negativeGrid()->text(0, 0), QStringLiteral("X.G"));
    EXPECT_EQ(zigzag.negativeGrid()->text(0, 2), QStringLiteral("bI"));
    EXPECT_EQ(saturn.house, 10);
    EXPECT_EQ(neptune.house, 11);
    EXPECT_EQ(zigzag.positiveGrid()->text(1, 0), QString());

    HouseLordsTable lords;
    lords.resize(800, 1000);
    lords.show();
    drainTableEvents();
    ASSERT_EQ(lords.horizonGrid()->rowCount(), 12);
    // The engine test's lords: 6, 6, 10, 10, 11, 9, 10, 10, none ...
    EXPECT_EQ(lords.horizonGrid()->text(0, 0), QStringLiteral("I."));
    EXPECT_EQ(lords.horizonGrid()->text(0, 1), QStringLiteral("In the 6. house"));
    EXPECT_EQ(lords.horizonGrid()->text(2, 1), QStringLiteral("In the X. house"));
    // A house without a ruler still has its row, with a text in the disabled colour, so the row
    // number plus one remains the house number.
    EXPECT_EQ(lords.horizonGrid()->text(8, 1), QStringLiteral("No ruler"));
    EXPECT_EQ(lords.horizonGrid()->cell(8, 1).color, ThemeData::current().disabledColor);
    // Mundane: none, none, none, 9, 12, 1 ...
    EXPECT_EQ(lords.mundaneGrid()->text(3, 1), QStringLiteral("In the 9. house"));
    EXPECT_EQ(lords.mundaneGrid()->text(5, 1), QStringLiteral("In the I. house"));
    test::useLanguage("hu");
    // No language event is sent here, so the table is rebuilt directly to fetch the Hungarian
    // texts.
    lords.rebuild();
    EXPECT_EQ(lords.horizonGrid()->text(0, 1), QStringLiteral("6. házban"));
    EXPECT_EQ(lords.horizonGrid()->text(8, 1), QStringLiteral("Nincs ura"));
    EXPECT_TRUE(lords.sections()->isSideBySide());
    lords.resize(400, 1000);
    drainTableEvents();
    EXPECT_FALSE(lords.sections()->isSideBySide()) << "stacked below 470";

    // Back to English before the next table is built, because the year words and the heading
    // checked below are English.
    test::useLanguage("en");
    ActivationsTable activations;
    const Activations expected = Calc::activations(ChartDateTime(1879, 3, 14, 11, 30), result.planets);
    const tables::CellTableModel* model = activations.table()->cellModel();
    ASSERT_EQ(model->rowCount(), expected.size());
    int previous = 0;
    int r = 0;
    // The map is ordered by year, and the table must keep that order. Starting from 0, the
    // comparison with the previous year also rules out a year listed twice.
    for (const auto& [year, item] : expected) {
        EXPECT_EQ(model->cell(r, 0).plainText(), QString::number(year));
        EXPECT_GT(year, previous) << "ascending years";
        previous = year;
        // The singular is used up to and including 1, so the ages 0, 1 and 2 read "0 year", "1
        // year" and "2 years".
        EXPECT_EQ(model->cell(r, 1).plainText(), QStringLiteral("%1 %2").arg(item.age).arg(item.age <= 1 ? "year" : "years"));
        ++r;
    }
    EXPECT_EQ(model->headerCell(1).plainText(), QStringLiteral("AGE"));
}

TEST_F(Tables, ActivationsTakeTheBirthFromTheChartOfThePlanets)
{
    // A transit chart in front: its planets with its own moment, not the radix chart's birth.
    CalculationResult transit = Calc::radix(GeoPosition(10.0, 48.4), 80,
                                            julianDay(1955, 4, 18, 12.0, CalendarType::Gregorian), false, false);
    putOuter(transit);
    // Turning the pair round puts the transit chart in front, so the table has to take its
    // planets, and with them its date, from the outer result.
    AstrogramController::instance().setSynastryPaintMode(SynastryPaintMode::outerInner);
    ActivationsTable table;
    ASSERT_NE(table.resultSwitcher(), nullptr) << "two charts: the switcher stands on top";
    const Activations expected = Calc::activations(ChartDateTime(1955, 4, 18, 12, 0), transit.planets);
    // The wrong pairing on purpose: the transit's planets with Einstein's birth. Its first year
    // must differ from the table's; without this check, a fixture in which both dates led to the
    // same year would prove nothing.
    const Activations mixed = Calc::activations(chart->dateTime, transit.planets);
    EXPECT_EQ(table.activations().begin()->first, expected.begin()->first);
    EXPECT_NE(table.activations().begin()->first, mixed.begin()->first);
}

TEST_F(Tables, EveryTableIsRegisteredAndRebuildsInItsContainer)
{
    // Registration has to come first, since a container finds its table by index among the
    // registered ones.
    registerTables();
    // Index 8 is left out on purpose and checked at the end as not registered, so the indices have
    // a gap and cannot be treated as a plain count.
    for (const int index : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(TableContainer::isRegistered(index));
        TableContainer container(index);
        ASSERT_NE(container.table(), nullptr);
        EXPECT_NE(qobject_cast<tables::TableView*>(container.table()), nullptr);
        // A refresh right after creation must work while the container is neither shown nor laid
        // out.
        container.refresh();
    }
    EXPECT_FALSE(TableContainer::isRegistered(8));
}

} // namespace
} // namespace orvelle
