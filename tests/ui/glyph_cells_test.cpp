// Glyph table cells drawn by the table itself: what they read back, where they paint and whose
// tooltip shows; the same cells painted by a grid as one widget.
#include "ui_support.h"

#include "ui/transits/transit_frame_support.h"
#include "ui/widgets/glyph_grid.h"
#include "ui/widgets/glyph_text.h"

#include <QHelpEvent>
#include <QHeaderView>
#include <QToolTip>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class GlyphCells : public ::testing::Test {
protected:
    void SetUp() override { quietUi(); }
    void TearDown() override
    {
        QToolTip::hideText();
        host.reset();
        settle();
    }

    TransitFrames::GlyphTable* shownTable(int rows)
    {
        host = hostWindow(600, 400);
        auto* table = new TransitFrames::GlyphTable({QStringLiteral("a"), QStringLiteral("b")}, host.get());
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
                if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                    std::abs(c.blue() - colour.blue()) < 40) {
                    xs << x;
                    break;
                }
            }
        return xs;
    }

    std::unique_ptr<QWidget> host;
};

} // namespace

TEST_F(GlyphCells, CellsArePaintedWithoutWidgetsAndReadBackLineByLine)
{
    auto* table = shownTable(2);
    table->setGlyphCell(0, 0, {{QStringLiteral("A"), true}, {QStringLiteral(" 12°"), false}}, 14);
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
    EXPECT_EQ(table->cellText(0, 0), QStringLiteral("-"));
}

TEST_F(GlyphCells, RunsPaintCentredInTheirOwnColourAndTheRowShadeUnderThem)
{
    auto* table = shownTable(2);
    const QColor red(0xE0, 0x10, 0x10);
    const QColor shade(0x10, 0x30, 0xE0);
    table->setGlyphCell(0, 0, {{QStringLiteral("WWWW"), false, red}}, 14);
    table->setGlyphCell(1, 0, {{QStringLiteral("WWWW"), false, red}}, 14);
    table->item(1, 0)->setData(Qt::BackgroundRole, QBrush(shade));
    settle();

    const QImage image = table->viewport()->grab().toImage();
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    const QList<int> xs = columnsWith(image, cell, red);
    ASSERT_FALSE(xs.isEmpty()) << "the run is drawn";
    const int middle = (xs.first() + xs.last()) / 2;
    EXPECT_NEAR(middle, cell.center().x(), 3) << "centred in its cell";

    const QRect shaded = table->visualRect(table->model()->index(1, 0));
    EXPECT_EQ(image.pixelColor(shaded.left() + 2, shaded.top() + 2), shade);
    EXPECT_FALSE(columnsWith(image, shaded, red).isEmpty()) << "the text stays on top of the shade";
}

TEST_F(GlyphCells, EachBlockShowsItsOwnTooltip)
{
    auto* table = shownTable(1);
    GlyphCell pair{{GlyphCell::Block{{GlyphCell::Line{{{QStringLiteral("Sirius"), false}}}}, QStringLiteral("Sirius\nAlgol\nVega")},
                    GlyphCell::Block{{GlyphCell::Line{{{QStringLiteral("Regulus"), false}}}}, QStringLiteral("Regulus")}}};
    pair.spacing = 8;
    table->setCell(0, 1, pair);
    settle();

    const QRect cell = table->visualRect(table->model()->index(0, 1));
    auto tipAt = [&](int x) {
        QToolTip::hideText();
        const QPoint pos(x, cell.center().y());
        QHelpEvent help(QEvent::ToolTip, pos, table->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(table->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The blocks sit side by side around the centre: left of it the first, right of it the second.
    EXPECT_EQ(tipAt(cell.center().x() - 20), QStringLiteral("Sirius\nAlgol\nVega"));
}

// A grid painted as one widget shows what a glyph table shows: heading, rows in alternating
// shades, glyph runs, centred texts and a shaded row, pixel for pixel.
TEST_F(GlyphCells, APaintedGridLooksAsTheTable)
{
    host = hostWindow(600, 400);
    const QStringList headers{QStringLiteral("Fényszög"), QStringLiteral("Időpont")};
    auto* table = new TransitFrames::GlyphTable(headers, host.get());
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
        item->setTextAlignment(Qt::AlignCenter);
        table->setItem(r, 1, item);
        grid->setText(r, 1, QStringLiteral("1984-03"));
    }
    table->item(2, 0)->setData(Qt::BackgroundRole, shade);
    grid->setRowShade(2, shade);
    grid->setCell(2, 1, GlyphCell::line({{QStringLiteral("1984-03"), false}}));
    table->setGlyphCell(2, 1, {{QStringLiteral("1984-03"), false}});
    table->item(2, 1)->setData(Qt::BackgroundRole, shade);
    table->fitHeight();
    table->setGeometry(0, 0, 401, table->height());
    grid->setGeometry(0, 200, 401, grid->height());
    table->show();
    grid->show();
    settle();
    ASSERT_EQ(grid->height(), table->height());
    EXPECT_EQ(grid->cellText(2, 0), table->cellText(2, 0));
    const QImage painted = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = table->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted, shown);
}

TEST_F(GlyphCells, EachBlockOfAPaintedGridShowsItsOwnTooltip)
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
    const QPoint right(cell.center().x() + 20, cell.center().y());
    QHelpEvent help(QEvent::ToolTip, right, grid->mapToGlobal(right));
    QApplication::sendEvent(grid, &help);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Regulus"));
    auto tipAt = [&](int x) { return grid->toolTipAt(QPoint(x, cell.center().y())); };
    EXPECT_EQ(tipAt(cell.center().x() - 20), QStringLiteral("Sirius"));
    EXPECT_EQ(tipAt(grid->cellRect(0, 0).center().x()), QString()) << "a plain text has none";
}
