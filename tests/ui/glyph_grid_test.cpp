// The painted glyph grid: the same cells as a glyph table, painted alike, and each block's tooltip.
#include "ui_support.h"

#include "ui/frames/frame_support.h"
#include "ui/widgets/glyphs/glyph_grid.h"
#include "ui/widgets/glyphs/glyph_text.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Gives a GlyphGrid and a FrameSupport::GlyphTable the same headings, cells and sizes, then
// compares what the two paint, with the table as the reference. Later cases leave the table out
// and ask the grid alone for its block tooltips and its column widths. The fixture owns one host
// window; tables and grids are raw pointers parented to it, so resetting host deletes them. In the
// comparing cases the contents come first, then showOneAboveTheOther lays both out, and only then
// are they grabbed.
class GlyphGridTest : public ::testing::Test {
protected:
    void SetUp() override { quietUi(); }
    void TearDown() override
    {
        // The tooltip belongs to the application, not to host: left up, it could still be visible
        // when the next case asks QToolTip::isVisible().
        QToolTip::hideText();
        host.reset();
        settle();
    }
    std::unique_ptr<QWidget> host;
};

// The table fitted and both laid out at one width, the grid below the table, and shown.
void showOneAboveTheOther(FrameSupport::GlyphTable* table, GlyphGrid* grid)
{
    // Fitted first, because the setGeometry below keeps the height the table has by then; the
    // grid's height is taken as it stands.
    table->fitHeight();
    // With two stretching columns 401 leaves a pixel over (2 × 200 + 1), so both widgets must give
    // it to the same column to paint alike.
    table->setGeometry(0, 0, 401, table->height());
    grid->setGeometry(0, 200, 401, grid->height());
    table->show();
    grid->show();
    settle();
}

// A grid painted as one widget shows what a glyph table shows: heading, rows in alternating
// shades, glyph runs, centred texts and a shaded row, pixel for pixel.
TEST_F(GlyphGridTest, APaintedGridLooksAsTheTable)
{
    host = hostWindow(600, 400);
    const QStringList headers{QStringLiteral("Fényszög"), QStringLiteral("Időpont")};
    auto* table = new FrameSupport::GlyphTable(headers, host.get());
    auto* grid = new GlyphGrid(headers, host.get());
    table->horizontalHeader()->setFixedHeight(35);
    grid->setHeaderHeight(35);
    table->setRowCountAndFit(3);
    grid->setRowCount(3);
    const QBrush shade(QColor(0x21, 0x96, 0xF3));
    for (int r = 0; r < 3; ++r) {
        const QList<GlyphRun> runs{{QStringLiteral("A B"), true}, {QStringLiteral(" 12"), false, QColor(Qt::red), 10.0}};
        table->setGlyphCell(r, 0, runs);
        grid->setGlyphCell(r, 0, runs);
        auto* item = new QTableWidgetItem(QStringLiteral("1984-03"));
        // The item needs its alignment set to match setText, which centres the grid's text without
        // being told.
        item->setTextAlignment(Qt::AlignCenter);
        table->setItem(r, 1, item);
        grid->setText(r, 1, QStringLiteral("1984-03"));
    }
    // The table carries the shade on each item, the grid once for the whole row.
    table->item(2, 0)->setData(Qt::BackgroundRole, shade);
    grid->setRowShade(2, shade);
    grid->setCell(2, 1, GlyphCell::line({{QStringLiteral("1984-03"), false}}));
    table->setGlyphCell(2, 1, {{QStringLiteral("1984-03"), false}});
    // Shaded after setGlyphCell, so that the brush lands on the item the cell holds in the end.
    table->item(2, 1)->setData(Qt::BackgroundRole, shade);
    showOneAboveTheOther(table, grid);
    // Checked ahead of the pixels: images of unequal height differ anyway, and this says why.
    ASSERT_EQ(grid->height(), table->height());
    EXPECT_EQ(grid->cellText(2, 0), table->cellText(2, 0));
    // QImage compares formats as well as pixels, so both grabs are brought to one format; RGB32
    // also leaves alpha out.
    const QImage painted = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = table->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted, shown);
}

// A section headed by a glyph and taller rows look as a table with a glyph header does.
TEST_F(GlyphGridTest, AGlyphHeadingAndTallRowsLookAsTheTable)
{
    host = hostWindow(600, 400);
    const QStringList headers{QStringLiteral("Időpont"), QStringLiteral("A")};
    auto* table = new FrameSupport::GlyphTable(headers, host.get());
    auto* header = new GlyphHeader(GlyphHeader::glyphFont(13), table);
    // A new header comes with its own resize mode and height, so stretching and the 35 pixels are
    // set on it again.
    table->setHorizontalHeader(header);
    header->setSectionResizeMode(QHeaderView::Stretch);
    GlyphHeader::setGlyph(table, 1, QStringLiteral("A"));
    header->setFixedHeight(35);
    // Set before the rows are made, so that the fitted height counts 46 pixels a row.
    table->verticalHeader()->setDefaultSectionSize(46);
    auto* grid = new GlyphGrid(headers, host.get());
    grid->setHeadingGlyph(1, QStringLiteral("A"), GlyphHeader::glyphFont(13));
    grid->setHeaderHeight(35);
    grid->setRowHeight(46);
    table->setRowCountAndFit(2);
    grid->setRowCount(2);
    const GlyphCell twoLines{{GlyphCell::Block{{GlyphCell::Line{{{QStringLiteral("01. 29."), false}}},
                                                GlyphCell::Line{{{QStringLiteral("17:23:07"), false, QColor(Qt::gray), 10.0}}}}}}};
    for (int r = 0; r < 2; ++r) {
        table->setCell(r, 0, twoLines);
        grid->setCell(r, 0, twoLines);
    }
    showOneAboveTheOther(table, grid);
    // Column 1 was given the text "A"; setting its glyph has emptied that text.
    EXPECT_EQ(grid->headers().value(1), QString());
    ASSERT_EQ(grid->height(), table->height());
    EXPECT_EQ(grid->grab().toImage().convertToFormat(QImage::Format_RGB32),
              table->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// Columns sized to their contents, one by its widest cell and one by its heading, beside a
// stretching one, in rows of one shade: as a table whose sections resize to their contents.
TEST_F(GlyphGridTest, ColumnsFittingTheirContentsLookAsTheTable)
{
    host = hostWindow(600, 400);
    // "Idő" is shorter than the dates under it and "Solar houses" longer than "IX", which makes
    // column 0 follow its cells and column 1 its heading.
    const QStringList headers{QStringLiteral("Idő"), QStringLiteral("Solar houses"), QStringLiteral("A")};
    auto* table = new FrameSupport::GlyphTable(headers, host.get());
    table->setAlternatingRowColors(false);
    table->horizontalHeader()->setFixedHeight(35);
    auto* grid = new GlyphGrid(headers, host.get());
    grid->setHeaderHeight(35);
    grid->setAlternatingRows(false);
    for (int c = 0; c < 2; ++c) {
        table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        grid->setColumnFitsContents(c);
    }
    table->setRowCountAndFit(3);
    grid->setRowCount(3);
    for (int r = 0; r < 3; ++r) {
        const QList<GlyphRun> date{{QStringLiteral("2031. 0%1. 13. 12:00").arg(r + 1), false}};
        const QList<GlyphRun> house{{QStringLiteral("IX"), false}};
        const QList<GlyphRun> glyphs{{QStringLiteral("A B"), true}};
        table->setGlyphCell(r, 0, date);
        grid->setGlyphCell(r, 0, date);
        table->setGlyphCell(r, 1, house);
        grid->setGlyphCell(r, 1, house);
        table->setGlyphCell(r, 2, glyphs);
        grid->setGlyphCell(r, 2, glyphs);
    }
    showOneAboveTheOther(table, grid);
    // Widths first: a mismatch here names its column, where the image comparison only says that
    // something differs.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(grid->cellRect(0, c).width(), table->columnWidth(c)) << c;
    EXPECT_EQ(grid->grab().toImage().convertToFormat(QImage::Format_RGB32),
              table->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(GlyphGridTest, EachBlockOfAPaintedGridShowsItsOwnTooltip)
{
    host = hostWindow(600, 400);
    auto* grid = new GlyphGrid({QStringLiteral("a"), QStringLiteral("b")}, host.get());
    grid->setRowCount(1);
    GlyphCell pair{{GlyphCell::Block{{GlyphCell::Line{{{QStringLiteral("Sirius"), false}}}}, QStringLiteral("Sirius")},
                    GlyphCell::Block{{GlyphCell::Line{{{QStringLiteral("Regulus"), false}}}}, QStringLiteral("Regulus")}}};
    pair.spacing = 8;
    grid->setCell(0, 1, pair);
    grid->setText(0, 0, QStringLiteral("Vega"));
    grid->setGeometry(0, 0, 600, grid->height());
    grid->show();
    settle();
    const QRect cell = grid->cellRect(0, 1);
    // The pair stands centred in its cell, so 20 pixels to the right clears the 8-pixel gap and
    // falls on the second block; 20 to the left falls on the first.
    const QPoint right(cell.center().x() + 20, cell.center().y());
    // Sent directly, with the point in the grid's and in screen coordinates, instead of resting
    // the pointer until a tooltip comes.
    QHelpEvent help(QEvent::ToolTip, right, grid->mapToGlobal(right));
    QApplication::sendEvent(grid, &help);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Regulus"));
    auto tipAt = [&](int x) { return grid->toolTipAt(QPoint(x, cell.center().y())); };
    EXPECT_EQ(tipAt(cell.center().x() - 20), QStringLiteral("Sirius"));
    EXPECT_EQ(tipAt(grid->cellRect(0, 0).center().x()), QString()) << "a plain text has none";
}

// A grid that fits its cells gives a long cell's column that cell's width when the others can
// still show theirs; where not every cell fits, or fitting is off, the columns share alike.
TEST_F(GlyphGridTest, AColumnWithALongCellTakesItsWidthWhereEveryCellStillFits)
{
    host = hostWindow(600, 400);
    const QString longDate = QStringLiteral("1969. 09. 18. 09:01:00 (+1:00)");
    struct Case {
        const char* name;
        bool fit;
        int width;
        // Whether the date column should come out wider than the long date's text.
        bool longColumnWhole;
    } cases[] = {
        {"fitting, room for every cell", true, 360, true},
        {"fitting off", false, 360, false},
        {"fitting, too narrow for every cell", true, 150, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* grid = new GlyphGrid({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Date")}, host.get());
        grid->setColumnsFitCells(c.fit);
        grid->setRowCount(2);
        for (int r = 0; r < 2; ++r) {
            grid->setText(r, 0, QStringLiteral("MC"));
            grid->setText(r, 1, QStringLiteral("12"));
        }
        // One row holds the date as a glyph cell and the other as plain text, so both kinds stand
        // in the measured column.
        grid->setCell(0, 2, GlyphCell::line({{longDate, false}}));
        grid->setText(1, 2, longDate);
        grid->setGeometry(0, 0, c.width, grid->height());
        grid->show();
        // The bare text's advance without any cell margin, which is why the width is compared with
        // > and not for equality.
        const int need = grid->fontMetrics().horizontalAdvance(longDate);
        const QRect dateColumn = grid->cellRect(0, 2);
        EXPECT_EQ(dateColumn.width() > need, c.longColumnWhole) << dateColumn.width() << " / " << need;
        EXPECT_EQ(grid->cellRect(0, 0).width() + grid->cellRect(0, 1).width() + dateColumn.width(), c.width);
        // Equal shares: 360 gives 120 a column and 150 gives 50, with one pixel allowed for
        // rounding.
        if (!c.longColumnWhole) {
            EXPECT_LE(std::abs(dateColumn.width() - grid->cellRect(0, 0).width()), 1);
        }
        // Deleted here rather than left to host, so that the next case's grid does not share the
        // window with it.
        delete grid;
    }
}

} // namespace
