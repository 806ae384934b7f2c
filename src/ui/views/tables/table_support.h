#pragma once
// What the chart data tables share: the result they describe, the cell model of their painted
// grids (lines of styled runs, the glyph font among them), the painted grid itself, and the
// small pieces of layout every table repeats (headings, cards, the result switcher on top).
#include "core/chart/calculation_result.h"
#include "core/text/texts.h"
#include "storage/horoscope.h"
#include "storage/stream.h"
#include "ui/widgets/style/app_style.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QTextDocument;
class QVBoxLayout;

namespace orvelle {

class ResultSwitcher;

namespace tables {

// The glyph-font letters of the decan mark, the planets' house labels and so on are drawn in
// these colours wherever the tables show them.
inline const QColor kDecanGreen{0x4C, 0xAF, 0x50};
inline const QColor kLineColor{0, 0, 0, 31}; // black at 12 %

// A piece of a cell line. Unset style values inherit the cell's, then the grid's.
struct Run {
    QString text;
    bool glyph = false;
    std::optional<QColor> color;
    std::optional<double> size; // pixels
    std::optional<int> weight;  // 100..900
    double letterSpacing = 0;   // pixels

    static Run plain(const QString& text) { return Run{text}; }
    static Run glyphs(const QString& text, std::optional<QColor> color = std::nullopt,
                      std::optional<double> size = std::nullopt)
    {
        return Run{text, true, color, size};
    }
};
using Line = QList<Run>;

struct Cell {
    QList<Line> lines;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    std::optional<QColor> color;
    std::optional<double> size;
    std::optional<int> weight;
    // Rich text shown while the mouse rests on the cell; empty for none.
    QString toolTip;
    // Cut with an ellipsis instead of wrapping.
    bool elide = false;
    // Vertical padding of this cell instead of the grid's.
    std::optional<int> verticalPadding;
    // Filled behind the cell, inside the grid's lines.
    std::optional<QColor> background;

    Cell() = default;
    Cell(QList<Line> lines, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
        : lines(std::move(lines)), align(align)
    {
    }
    static Cell text(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                     std::optional<int> weight = std::nullopt, std::optional<QColor> color = std::nullopt);
    // The runs' texts, lines joined by "\n": what a reader of the table sees, for tests and
    // accessibility.
    QString plainText() const;
};

// Lays a cell out at a width in the given base font and text colour.
std::unique_ptr<QTextDocument> cellDocument(const Cell& cell, const QFont& base, const QColor& text, double width);
// Paints a cell's content inside the rectangle, centred vertically unless aligned otherwise.
void paintCell(QPainter& painter, const QRectF& rect, const Cell& cell, const QFont& base, const QColor& text);

// A cell laid out for painting at one width: elided cells already cut to it.
struct LaidCell {
    std::shared_ptr<QTextDocument> doc;
    double height = 0; // what the cell needs at the width, before the padding
    double left = 0;   // where the document stands in the cell's width
};
LaidCell layCell(const Cell& cell, const QFont& base, const QColor& text, double width);
void drawLaidCell(QPainter& painter, const QRectF& rect, const Cell& cell, const LaidCell& laid, const QColor& text);

// The result the tables describe: the wheel's main chart, else the radix chart in use.
std::optional<CalculationResult> currentTableResult();
// The radix chart whose result the tables describe (the pair's chart of the paint mode).
RadixHoroscopePtr chartInUse();
// Whether the wheel shows two charts, so the tables put a result switcher on top.
bool showsTwoCharts();
// "y" for the ascending node when the true node is chosen, and so on.
QString displayGlyph(const QString& glyph);
bool trueNodeChosen();
// Primary, disabled and text colours of the current theme.
QColor primaryColor();
QColor disabledColor();
QColor textColor();
// The text colour that reads on a tint laid over the card colour.
QColor textOn(const QColor& tint);

// A grid painted as one widget: column shares (or fixed widths), an optional heading row,
// hairline inner lines and no outer border. Cells wrap to their column's width, and the grid's
// height follows its width.
class PaintedGrid : public QWidget {
    Q_OBJECT
public:
    struct Column {
        double flex = 1;
        int fixed = 0; // pixels; 0 for a flexible column
    };

    explicit PaintedGrid(QWidget* parent = nullptr);

    void setColumns(QList<Column> columns);
    void setRows(QList<QList<Cell>> rows);
    void setHeader(QList<Cell> header, int height = 35, std::optional<QColor> tint = std::nullopt);
    void setPadding(int padding);
    void setInnerLines(bool lines);
    void setMinimumTableWidth(int width);

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_columns.size()); }
    const Cell& cell(int row, int column) const { return m_rows[row][column]; }
    QString text(int row, int column) const { return cell(row, column).plainText(); }
    const QList<Cell>& header() const { return m_header; }
    // Where a cell lies, for tests that point at it.
    QRect cellRect(int row, int column) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // How often cells have been laid out since the grid was made, for tests of the cache.
    int cellLayouts() const { return m_cellLayouts; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QList<double> columnWidths(int width) const;
    // The row heights at a width; the cells' layouts are kept for the width the grid has.
    const QList<int>& rowHeights(int width) const;
    void layCells(int width) const;
    // The rows' heights at the column widths; with keep, the cells laid out at them as well.
    QList<int> measureRows(const QList<double>& widths, std::vector<std::vector<LaidCell>>* keep) const;
    // A cell at its natural width, laid out once: at every width it fits in, it is drawn as
    // it is, moved by its alignment.
    const LaidCell& natural(int row, int column) const;
    // The natural layout when it fits the inner width, else none.
    const LaidCell* fitting(int row, int column, double inner) const;
    // Forgets every layout: the text, the font, the columns or the colours changed.
    void dropLayouts();
    // Drops the layouts when the theme's text colour is no longer the one they were laid in.
    void checkColours() const;
    void fitHeight();
    int naturalWidth() const;

    QList<Column> m_columns;
    QList<QList<Cell>> m_rows;
    QList<Cell> m_header;
    int m_headerHeight = 0;
    std::optional<QColor> m_headerTint;
    int m_padding = 10;
    bool m_lines = true;
    int m_minWidth = 0;

    // Layouts are costly (a text document per cell): kept until the text, font, colours or
    // width change.
    mutable QColor m_laidText;
    mutable QHash<int, QList<int>> m_heights;
    mutable int m_laidWidth = -1;
    mutable QList<int> m_laidHeights;
    mutable std::vector<std::vector<LaidCell>> m_laid;
    mutable std::vector<LaidCell> m_laidHeader;
    mutable std::vector<std::vector<LaidCell>> m_naturals;
    mutable int m_natural = -1;
    mutable int m_cellLayouts = 0;
};

// An elevated card with a margin of 10 around it, holding one child.
QWidget* card(QWidget* child, int margin = 10, int minWidth = 0, int innerMargin = 0);
// An upper-cased level-3 heading in the theme's primary colour, inset 10 from the left; it
// follows a language switch.
QWidget* heading(const Tr& text);
// A heading over a card holding the grid, the two kept to the top.
QWidget* headedCard(const Tr& title, QWidget* grid, int minWidth = 0);

// The base of the tables: a widget that rebuilds what it shows when its host asks.
class TableView : public QWidget {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);
    // The host's rebuild: stateless tables read the current result again; stateful ones redraw
    // what they hold.
    virtual void rebuild() = 0;
    // The result switcher at the top, or null while one chart is shown.
    ResultSwitcher* resultSwitcher() const { return m_switcher; }

protected:
    void changeEvent(QEvent* event) override;
    // Computes now and, on each "astrogram.changed" and "frame.closed", computes and fills again;
    // then builds. The returned subscription is the view's to keep.
    ScopedSubscription computeAndFollow(std::function<void()> calculate, std::function<void()> fill);
    // Puts the result switcher, centred, first in the column while two charts are shown, and
    // refreshes it on every later call; removes it otherwise.
    void placeSwitcher(QVBoxLayout* column);

private:
    ResultSwitcher* m_switcher = nullptr;
    QWidget* m_switcherRow = nullptr;
    // The application palette the view was last drawn in: a theme change gives a new one.
    ThemeChangeWatch m_theme;
};

// Two blocks side by side (centred, or in equal shares) from a width on, else stacked, the
// first on top.
class ResponsivePair : public QWidget {
    Q_OBJECT
public:
    ResponsivePair(QWidget* first, QWidget* second, int breakpoint, bool equalWidths = false,
                   QWidget* parent = nullptr);
    bool isSideBySide() const { return m_sideBySide; }
    QWidget* first() const { return m_first; }
    QWidget* second() const { return m_second; }
    // As narrow as the stacked blocks allow: the width decides the arrangement, not the
    // side-by-side minimum.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    QWidget* m_first;
    QWidget* m_second;
    int m_breakpoint;
    bool m_equal;
    bool m_sideBySide = false;
    QBoxLayout* m_layout;
};

// Registers every table with the table area.
void registerTables();

} // namespace tables

using tables::registerTables;

} // namespace orvelle
