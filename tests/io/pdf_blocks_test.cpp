// The printed tables cell by cell: glyphs and retrograde marks, the aspect frames and corners,
// the half-orb pair grid and the scoring lists and matrices.
#include "support/print_fixtures.h"

#include "core/num_extension.h"
#include "io/printing/pdf_blocks.h"
#include "wheel/fonts.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Computes two fixed charts afresh for each test, after the settings, language, texts and fonts
// are in place. The tests compare printed cells with the calculation results of these charts
// instead of with stored output.
class PdfTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are global, so a test that changes them, as the node type is changed below,
        // would otherwise affect the next one.
        App::setSettings(Settings());
        App::setCurrentLanguageCode(QStringLiteral("hu"));
        Texts::init();
        Fonts::load();
        chart = computedChart(QStringLiteral("Ágnes"), ChartDateTime(1980, 6, 26, 18, 30));
        partner = computedChart(QStringLiteral("Béla"), ChartDateTime(1978, 2, 3, 7, 15));
    }
    RadixHoroscopePtr chart;
    RadixHoroscopePtr partner;
};

ScoringItem bucket(QList<ScorePoint> objects, int score, int score2)
{
    return ScoringItem{std::move(objects), score, score2};
}

} // namespace

// Body i sits in table row 6 + i, below the six cusps, and in grid row 1 + i, whose own cell comes
// after those of the two axes and the earlier bodies.
TEST_F(PdfTables, PositionsAndGridsWriteNodesAndRetrogradeMarks)
{
    const CalculationResult& r = *chart->result;
    // Must be set before the two blocks are built, since they are constructed from the result
    // under the current settings.
    App::settings().moonNodeType = MoonNodeType::TRUE;
    const PdfPositionsTable table(r, kGlyphs);
    const PdfAspects grid(r, kGlyphs);
    ASSERT_EQ(table.grid().rows().size(), 6 + 11) << "six cusps, the bodies without the descending node";
    EXPECT_EQ(table.grid().rows().at(0).at(0).line.text(), QStringLiteral("I"));
    EXPECT_EQ(table.grid().rows().at(3).at(0).line.text(), QStringLiteral("X"));
    // Row 16 is 6 + 10, the last of the eleven bodies. The table writes it as y, while the aspect
    // grid below writes K for the same body. Taking one character leaves out a possible retrograde
    // mark.
    EXPECT_EQ(table.grid().rows().at(16).at(0).line.text().left(1), QStringLiteral("y"));
    EXPECT_EQ(grid.rows().at(11).last().line.text().left(1), QStringLiteral("K"));

    bool sawRetrograde = false;
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        const bool retro = r.planets.at(i)->retrograde;
        const PdfLine& listed = table.grid().rows().at(6 + i).at(0).line;
        // Grid row 1 + i has i + 3 cells, so index i + 2 is its last: for i = 0 that is cell 2,
        // after the cells for the two axes.
        const PdfLine& diagonal = grid.rows().at(1 + i).at(i + 2).line;
        ASSERT_EQ(listed.spans.size(), retro ? 2 : 1);
        ASSERT_EQ(diagonal.spans.size(), retro ? 2 : 1);
        if (retro) {
            sawRetrograde = true;
            EXPECT_EQ(listed.spans.at(1).text, QStringLiteral("r"));
            EXPECT_EQ(listed.spans.at(1).font.pixelSize(), 6);
            EXPECT_EQ(diagonal.spans.at(1).font.pixelSize(), 4);
        }
        EXPECT_EQ(table.grid().rows().at(6 + i).at(2).line.text(), NumExtension::toDecade(r.planets.at(i)->longitude).value());
    }
    // Without a retrograde body in the chart the checks on the mark would be skipped and the test
    // would pass without having tested them.
    EXPECT_TRUE(sawRetrograde);
}

TEST_F(PdfTables, AspectCellsFrameExactAspectsAndMarkApplyingOnes)
{
    const CalculationResult& r = *chart->result;
    const PdfAspects grid(r, kGlyphs);
    // The axes come first, so body i has the letter at i + 2. This order must match the grid's
    // columns, or the lookups below would ask for a different pair than the cell shows.
    const QStringList points{"n", "o", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"};
    int found = 0;
    for (int i = 0; i < 11; ++i) {
        const QList<PdfCell>& row = grid.rows().at(1 + i);
        ASSERT_EQ(row.size(), i + 3);
        // Covers the pairs with earlier points and stops before the diagonal: 2 cells for i = 0,
        // 12 for i = 10, 77 in total.
        for (int c = 0; c < i + 2; ++c) {
            SCOPED_TRACE(points.at(c).toStdString() + points.at(i + 2).toStdString());
            const AspectInfoPtr a = PdfAspects::findAspect(r, points.at(c), points.at(i + 2));
            const PdfCell& cell = row.at(c);
            EXPECT_EQ(cell.frame, a && a->withinOneDegree ? 2.0 : 0.5);
            EXPECT_EQ(bool(cell.under), a && a->direction == AspectDirection::APPROACHING);
            EXPECT_EQ(cell.line.text(), a ? a->aspectType.value() : QString());
            found += a ? 1 : 0;
        }
    }
    // An empty cell agrees with a missing aspect, so a minimum of real aspects is needed for the
    // comparison to mean anything.
    EXPECT_GT(found, 5);
}

// The first chart supplies the rows in red and the second the columns in green. Two axes and
// eleven bodies plus the heading make 14 rows.
TEST_F(PdfTables, PairGridCountsOnlyHalfOrbAspects)
{
    const PdfSynastryAspects grid(*partner, *chart, kGlyphs);
    EXPECT_EQ(grid.grid().rows().size(), 14);
    EXPECT_EQ(grid.grid().rows().at(0).at(1).line.text(), QStringLiteral("n"));
    EXPECT_EQ(grid.grid().rows().at(0).at(1).line.spans.first().color, PdfColors::green());
    EXPECT_EQ(grid.grid().rows().at(1).at(0).line.spans.first().color, PdfColors::red());
    QList<AstroObjectPtr> rows{partner->result->ASC, partner->result->MC};
    QList<AstroObjectPtr> columns{chart->result->ASC, chart->result->MC};
    for (int i = 0; i < 11; ++i) {
        rows.append(partner->result->planets.at(i));
        columns.append(chart->result->planets.at(i));
    }
    int halfOrbMisses = 0;
    for (int r = 0; r < 13; ++r) {
        for (int c = 0; c < 13; ++c) {
            // The aspect is worked out again at the full orb, so a pair found here but absent from
            // the grid is one that the narrower orb dropped.
            const AspectInfoPtr full = Calc::aspect(rows.at(r), columns.at(c));
            const AspectInfoPtr half = grid.aspects().at(r).at(c);
            const PdfCell& cell = grid.grid().rows().at(r + 1).at(c + 1);
            if (full && full->aspectType != Aspect::NONE && !half) {
                ++halfOrbMisses;
                EXPECT_TRUE(cell.line.text().isEmpty());
            }
            if (half) {
                EXPECT_EQ(cell.line.spans.size(), 2);
                EXPECT_EQ(cell.line.spans.at(0).text, half->earlier->glyph);
                // The same body occurs in both charts, so the pointer, not the glyph, tells whose
                // body is the earlier one. The row and column lists must therefore hold the very
                // objects the grid was built from.
                EXPECT_EQ(cell.line.spans.at(0).color, half->earlier.get() == rows.at(r).get() ? PdfColors::red() : PdfColors::green());
            }
        }
    }
    EXPECT_GT(halfOrbMisses, 0) << "some aspects within the full orb lie outside half of it";
}

TEST(PdfCorner, YellowTriangleOverTheTopLeftHalf)
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintPdfCorner(p);
    p.end();
    // The three probes bound the triangle: (1, 1) is inside, (7, 0) is past its end on the top
    // edge, and (5, 5) is beyond the slanted side.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(0xF1, 0xC4, 0x0F));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(7, 0), QColor(Qt::white));
}

TEST(PdfScoring, ListsAndMatrices)
{
    App::setSettings(Settings());
    const ScoringItem neg = bucket({Axes(Axes::ASC), Planet(Planet::MARS), Planet(Planet::SATURN)}, 3, 2);
    // A default item has no objects and zero scores; the list prints it as a blank glyph cell
    // beside 0 / 0, the matrix as a blank cell.
    const ScoringItem empty;
    EXPECT_EQ(pdfObjectGlyphs(neg), QStringLiteral("nEG"));

    const PdfScoringShortTable list({QStringLiteral("A"), QStringLiteral("B")}, {neg, empty}, kGlyphs);
    EXPECT_EQ(list.size().width(), 130);
    EXPECT_EQ(list.rows().at(1).at(1).line.text(), QString());
    EXPECT_EQ(list.rows().at(1).at(2).line.text(), QStringLiteral("0 / 0"));
    EXPECT_EQ(list.rows().at(0).at(1).line.spans.first().font.family(), kGlyphs);

    const QList<QList<ScoringItem>> rows{{neg, empty, bucket({Planet(Planet::SUN)}, 1, 4)}, {empty, neg, empty}};
    const PdfScoringWideTable matrix({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")},
                                     {QStringLiteral("R1"), QStringLiteral("R2")}, rows, kGlyphs);
    EXPECT_NEAR(matrix.size().width(), 250, 1e-9);
    // A heading row, the two data rows and a row of column totals.
    ASSERT_EQ(matrix.rows().size(), 4);
    EXPECT_EQ(matrix.rows().at(1).at(1).line.text(), QStringLiteral("nEG (3)")) << "the first score only";
    EXPECT_EQ(matrix.rows().at(1).at(2).line.text(), QString());
    // The last column adds up the row in both scores: 3 + 0 + 1 = 4 and 2 + 0 + 4 = 6.
    EXPECT_EQ(matrix.rows().at(1).at(4).line.text(), QStringLiteral("4 / 6"));
    EXPECT_EQ(matrix.rows().at(3).at(1).line.text(), QStringLiteral("3 / 2"));
    EXPECT_EQ(matrix.rows().at(3).at(2).line.text(), QStringLiteral("3 / 2"));
    EXPECT_EQ(matrix.rows().at(3).at(3).line.text(), QStringLiteral("1 / 4"));
    // The corner where both kinds of totals meet stays blank; the sums there would have been 7 /
    // 8.
    EXPECT_EQ(matrix.rows().at(3).at(4).line.text(), QString()) << "no grand total";
}

TEST_F(PdfTables, PairDataIsTitledByTheComputedChartsTitleFirst)
{
    RadixHoroscope copy = chart->copyWith();
    copy.setName(QStringLiteral("Copy"));
    // The name has to be checked before the result gets a title, because from then on the title
    // takes its place.
    EXPECT_EQ(PdfSynastryHoroscopeData(copy, kGlyphs, false).lines().first().text(), QStringLiteral("Copy"));
    copy.result->title = QStringLiteral("Tranzit");
    const PdfSynastryHoroscopeData right(copy, kGlyphs, true);
    EXPECT_EQ(right.lines().first().text(), QStringLiteral("Tranzit"));
    EXPECT_EQ(right.lines().last().text(), QStringLiteral("Placidus"));
}
