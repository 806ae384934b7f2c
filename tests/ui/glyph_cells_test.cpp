// Glyph table cells drawn by the table itself: what they read back, where they paint and whose
// tooltip shows.
#include "ui_support.h"

#include "ui/frames/frame_support.h"
#include "ui/widgets/glyphs/glyph_text.h"

#include <QHelpEvent>
#include <QHeaderView>
#include <QToolTip>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class GlyphCells : public ::testing::Test {
protected:
    void SetUp() override { quietUi(); }
    // The tooltip belongs to the application and not to the host window, so it is dismissed
    // separately. The host goes next, taking its table along, and settle() lets pending events run
    // before the next test.
    void TearDown() override
    {
        QToolTip::hideText();
        host.reset();
        settle();
    }

    // The table is a child of `host`, which deletes it, so tests keep only a plain pointer. Rows
    // are set first because that call fits the height, which setGeometry() then reads back and
    // keeps.
    FrameSupport::GlyphTable* shownTable(int rows)
    {
        host = hostWindow(600, 400);
        auto* table = new FrameSupport::GlyphTable({QStringLiteral("a"), QStringLiteral("b")}, host.get());
        table->setRowCountAndFit(rows);
        table->setGeometry(0, 0, 600, table->height());
        table->show();
        return table;
    }

    // The columns of a row's cell that hold a colour close to the given one.
    static QList<int> columnsWith(const QImage& image, const QRect& cell, const QColor& colour)
    {
        QList<int> xs;
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                // A tolerance of 40 per channel admits softened glyph edges but keeps the test
                // colours apart: red 0xE0 against the shade's 0x10 differs by 208.
                if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                    std::abs(c.blue() - colour.blue()) < 40) {
                    xs << x;
                    // One matching pixel is enough for a column. Each is listed once, from left to
                    // right, so first() and last() are the edges of the ink.
                    break;
                }
            }
        return xs;
    }

    // The tooltip a hover at the viewport point shows; empty when none.
    static QString tipAt(QTableWidget* table, const QPoint& pos)
    {
        QToolTip::hideText();
        // The event is sent straight to the viewport with both local and global positions, so no
        // real pointer movement or hover delay is involved.
        QHelpEvent help(QEvent::ToolTip, pos, table->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(table->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    std::unique_ptr<QWidget> host;
};

} // namespace

TEST_F(GlyphCells, CellsArePaintedWithoutWidgetsAndReadBackLineByLine)
{
    auto* table = shownTable(2);
    table->setGlyphCell(0, 0, {{QStringLiteral("A"), true}, {QStringLiteral(" 12°"), false}}, 14);
    // One block of two lines here, two blocks of one line in `pair`: the text read back must tell
    // them apart, with a line break between lines and a bar between blocks.
    GlyphCell twoLines{{GlyphCell::Block{{GlyphCell::Line{{{QStringLiteral("2024.03.14"), false}}},
                                          GlyphCell::Line{{{QStringLiteral("Budapest"), false, Qt::gray, 10.0}}}}}}};
    table->setCell(1, 0, twoLines);
    GlyphCell pair{{GlyphCell::Block{{GlyphCell::Line{{{QStringLiteral("Sirius"), false}}}}},
                    GlyphCell::Block{{GlyphCell::Line{{{QStringLiteral("Vega"), false}}}}}}};
    table->setCell(1, 1, pair);
    settle();

    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(table->cellWidget(r, c), nullptr) << r << c;
    EXPECT_EQ(table->cellText(0, 0), QStringLiteral("A 12°"));
    EXPECT_EQ(table->cellText(1, 0), QStringLiteral("2024.03.14\nBudapest"));
    EXPECT_EQ(table->cellText(1, 1), QStringLiteral("Sirius|Vega"));
    EXPECT_EQ(table->cellText(0, 1), QString()) << "an empty cell reads empty";

    // A cell rebuilt reads its new runs.
    table->setGlyphCell(0, 0, {{QStringLiteral("-"), false}});
    // The new runs replace the old ones; appending would read "A 12°-".
    EXPECT_EQ(table->cellText(0, 0), QStringLiteral("-"));
}

TEST_F(GlyphCells, RunsPaintCentredInTheirOwnColourAndTheRowShadeUnderThem)
{
    auto* table = shownTable(2);
    const QColor red(0xE0, 0x10, 0x10);
    const QColor shade(0x10, 0x30, 0xE0);
    table->setGlyphCell(0, 0, {{QStringLiteral("WWWW"), false, red}}, 14);
    table->setGlyphCell(1, 0, {{QStringLiteral("WWWW"), false, red}}, 14);
    // Only the second row gets a shade, set on the item that setGlyphCell() has already put there.
    // The first row stays plain for the centring check.
    table->item(1, 0)->setData(Qt::BackgroundRole, QBrush(shade));
    settle();

    // The viewport is grabbed, not the whole table, because visualRect() answers in viewport
    // coordinates; with the headers included the cell rectangles would be shifted.
    const QImage image = table->viewport()->grab().toImage();
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    const QList<int> xs = columnsWith(image, cell, red);
    ASSERT_FALSE(xs.isEmpty()) << "the run is drawn";
    // The midpoint of the outermost red columns stands for the centre of the text. The 3 px
    // allowance covers rounding and the uneven space around the letters.
    const int middle = (xs.first() + xs.last()) / 2;
    EXPECT_NEAR(middle, cell.center().x(), 3) << "centred in its cell";

    const QRect shaded = table->visualRect(table->model()->index(1, 0));
    // Sampled 2 px in from the corner, clear of the cell's edge and of the centred text, so the
    // shade must match exactly.
    EXPECT_EQ(image.pixelColor(shaded.left() + 2, shaded.top() + 2), shade);
    EXPECT_FALSE(columnsWith(image, shaded, red).isEmpty()) << "the text stays on top of the shade";
}

TEST_F(GlyphCells, EachBlockShowsItsOwnTooltip)
{
    auto* table = shownTable(1);
    // The first tooltip has three lines although only "Sirius" is drawn, so the tip cannot have
    // come from the visible text.
    GlyphCell pair{{GlyphCell::Block{{GlyphCell::Line{{{QStringLiteral("Sirius"), false}}}}, QStringLiteral("Sirius\nAlgol\nVega")},
                    GlyphCell::Block{{GlyphCell::Line{{{QStringLiteral("Regulus"), false}}}}, QStringLiteral("Regulus")}}};
    pair.spacing = 8;
    table->setCell(0, 1, pair);
    settle();

    const QRect cell = table->visualRect(table->model()->index(0, 1));
    // The blocks sit side by side around the centre: left of it the first, right of it the second.
    EXPECT_EQ(tipAt(table, QPoint(cell.center().x() - 20, cell.center().y())), QStringLiteral("Sirius\nAlgol\nVega"));
    // The names differ in width, so the 8 px gap need not lie exactly at the cell's centre; 20 px
    // to either side is enough to land on a block.
    EXPECT_EQ(tipAt(table, QPoint(cell.center().x() + 20, cell.center().y())), QStringLiteral("Regulus"));
}

// An item with a font of its own is painted in it, wider than its cell here; the tooltip answers
// for the block painted under the pointer.
TEST_F(GlyphCells, AClippedCellInItsOwnFontShowsTheTooltipOfTheBlockPaintedThere)
{
    auto* table = shownTable(1);
    const QColor red(0xE0, 0x10, 0x10);
    // The red is given once as the block's style; the runs carry no colour of their own.
    const GlyphRunStyle style{std::nullopt, red};
    GlyphCell pair{{GlyphCell::Block{{GlyphCell::Line{{{QStringLiteral("WWWW"), false}}, style}}, QStringLiteral("first")},
                    GlyphCell::Block{{GlyphCell::Line{{{QStringLiteral("WWWW"), false}}, style}}, QStringLiteral("second")}}};
    table->setCell(0, 1, pair);
    QFont large = table->font();
    large.setPointSizeF(40);
    // The font is set on the item after the cell, so painting and tooltip lookup must both take it
    // from there. A lookup measuring with the table's smaller font would place the blocks close to
    // the centre and miss points near the edges.
    table->item(0, 1)->setFont(large);
    settle();

    const QRect cell = table->visualRect(table->model()->index(0, 1));
    const QImage image = table->viewport()->grab().toImage();
    const QList<int> xs = columnsWith(image, cell, red);
    ASSERT_FALSE(xs.isEmpty());
    // Ink within 4 px of both edges shows that the text really overflows; otherwise the tooltip
    // checks below would not cover clipping.
    EXPECT_LE(xs.first(), cell.left() + 4) << "the text fills the cell to its edges";
    EXPECT_GE(xs.last(), cell.right() - 4);
    const int y = cell.center().y();
    EXPECT_EQ(tipAt(table, QPoint(cell.left() + 4, y)), QStringLiteral("first"));
    EXPECT_EQ(tipAt(table, QPoint(cell.right() - 4, y)), QStringLiteral("second"));
}

// A line laid out before is reused only for the same runs, font and style: each variation of a
// line measures as the line laid out afresh does, in whatever order they come.
TEST_F(GlyphCells, AReusedLineMeasuresAsTheSameLineLaidOutAfresh)
{
    QFont small = QApplication::font();
    small.setPointSizeF(9);
    QFont large = small;
    large.setPointSizeF(15);
    QFont family = small;
    family.setFamilies({QStringLiteral("DejaVu Serif")});
    // The three lists spell the same characters and differ only in one run's flag or size, so a
    // lookup that went by text alone would return the wrong layout.
    const QList<GlyphRun> text{{QStringLiteral("VII "), false}, {QStringLiteral("Mars"), false}};
    const QList<GlyphRun> glyphs{{QStringLiteral("VII "), false}, {QStringLiteral("Mars"), true}};
    const QList<GlyphRun> sized{{QStringLiteral("VII "), false}, {QStringLiteral("Mars"), false, std::nullopt, 20.0}};
    // Each entry changes one thing against the first: the font, the runs or the style. The last
    // repeats the first, so the plain line is asked for again after all its variations.
    const struct {
        QList<GlyphRun> runs;
        QFont font;
        GlyphRunStyle style;
    } lines[] = {
        {text, small, {}},   {text, large, {}},        {text, family, {}},          {glyphs, small, {}},
        {sized, small, {}},  {text, small, {12.0}},    {text, small, {std::nullopt, Qt::red, 0, true}},
        {text, small, {std::nullopt, std::nullopt, 3}}, {text, small, {}},
    };
    // In the second pass every line has been laid out before, so reuse is also checked with all
    // the variations already seen.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& line : lines) {
            // A layout built directly is the measure; the sizes must be equal exactly, with no
            // tolerance.
            const QSizeF fresh = GlyphRunLayout(line.runs, line.font, line.style).size();
            EXPECT_EQ(GlyphRunLayout::reused(line.runs, line.font, line.style).size(), fresh)
                << line.font.toString().toStdString() << " pass " << pass;
        }
}
