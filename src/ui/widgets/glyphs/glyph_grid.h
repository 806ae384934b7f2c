#pragma once
// A read-only table of glyph cells and plain texts painted as one widget: a page that shows
// many small tables (a card each) pays for no view, header, scroll bars and items per table.
// It looks as a glyph table's items do, since it paints through the style as the view would, and
// shows a cell block's tooltip as the table does.
#include "ui/widgets/glyphs/glyph_text.h"

#include <QHash>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <optional>
#include <variant>

namespace orvelle {

class GlyphGrid : public QWidget {
    Q_OBJECT
public:
    // Heading texts are shown in capitals; columns share the width equally.
    explicit GlyphGrid(const QStringList& headers, QWidget* parent = nullptr);
    // With the heading's height given: nothing is measured while the grid is made.
    GlyphGrid(const QStringList& headers, int headerHeight, QWidget* parent = nullptr);
    void setHeaders(const QStringList& headers);
    // The heading texts as shown; a section headed by a glyph shows no text.
    const QStringList& headers() const { return m_headers; }
    // Heads the section with a glyph drawn in font instead of its text, as a glyph header does.
    void setHeadingGlyph(int section, const QString& glyph, const QFont& font);
    QString headingGlyph(int section) const { return m_headingGlyphs.value(section).first; }

    // Empties the grid to that many rows and fits its height to them.
    void setRowCount(int rows);
    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_headers.size()); }
    void setCell(int row, int column, const GlyphCell& cell);
    // One line of runs, at a point size when given.
    void setGlyphCell(int row, int column, const QList<GlyphRun>& runs, std::optional<double> size = std::nullopt);
    // A plain text, centred.
    void setText(int row, int column, const QString& text);
    // The runs or the text of a cell, for tests and reading back.
    QString cellText(int row, int column) const;
    QRect cellRect(int row, int column) const;
    // The row at a height, or -1.
    int rowAt(int y) const;
    // The tooltip of the cell block under a point; empty for none.
    QString toolTipAt(const QPoint& pos) const;
    // Laid over the style's background of the row's cells that show something; none clears it.
    void setRowShade(int row, const std::optional<QBrush>& shade);

    // Off (as made): the columns share the width equally. On: a column whose widest cell would be
    // cut gets that cell's width, when the others can still show theirs, and the rest share what
    // is left. Measuring costs a pass over the cells, so a grid turns it on where cells can be long.
    void setColumnsFitCells(bool fit);
    // The column is as wide as its heading or its widest cell, as a heading's section sized to its
    // contents; the others share what is left, no narrower than a heading's smallest section.
    void setColumnFitsContents(int column);
    // On: the grid asks for the width that shows every heading and cell whole, so that a scroll
    // area around it scrolls sideways rather than cut a column; at that width or more no column
    // gets less than it needs, and the others share the rest. Off (as made) for a grid that
    // stands in no such scroll area, whose window must not widen for it.
    void setKeepsColumnsWhole(bool whole);
    // The width each column needs to show its heading and cells whole.
    QList<int> leastColumnWidths() const;
    // On (as made), every second row takes the alternate background.
    void setAlternatingRows(bool alternating);

    // The heading's height; without one, the height the style gives a table's heading.
    void setHeaderHeight(int height);
    int headerHeight() const;
    static constexpr int defaultRowHeight = 34;
    // Every row's height; fits the grid's height to it.
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Makes the hidden table that a grid in a page (or in a scroll area) paints through, styled and
    // with its heading measured, so that the first such grid shown does not pay for it. Each kind
    // costs a few milliseconds: for a turn of its own while idle.
    static void prepare(bool inScrollArea);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    // A cell a subclass paints itself over the row's panel, as a view's own delegate would (the
    // item's background is not drawn); false leaves it to the grid.
    virtual bool paintOwnCell(QPainter* painter, const QStyleOptionViewItem& option, int row, int column) const;
    // The width a cell the subclass paints itself needs; 0 for none.
    virtual int ownCellWidth(int row, int column) const;
    // The measured widths are out of date (a subclass's own cells changed).
    void cellsChanged();

private:
    GlyphGrid(const QStringList& headers, std::optional<int> headerHeight, QWidget* parent);
    using Content = std::variant<std::monostate, GlyphCell, QString>;
    // The hidden table the grid paints through.
    const QTableWidget& pattern() const;
    // The columns' widths at the grid's width, laid out when first asked after a change.
    const QList<int>& columnWidths() const;
    QList<int> layColumns() const;
    void invalidateWidths();
    // The widest cell of each column, measured when first asked after a change.
    const QList<int>& cellWidths() const;
    // The cell under a point, or -1.
    int cellAt(const QPoint& pos) const;
    void setHovered(int cell);
    void fitHeight();
    // A cell's option as a view gives it to its delegate.
    QStyleOptionViewItem cellOption(const QStyleOptionViewItem& base, int row, int column) const;
    QStyleOptionViewItem baseOption() const;

    QStringList m_headers;
    int m_rows = 0;
    int m_rowHeight = defaultRowHeight;
    QList<Content> m_cells; // row by row
    int m_hovered = -1;
    std::optional<int> m_headerHeight;
    QHash<int, QBrush> m_shades;
    QHash<int, std::pair<QString, QFont>> m_headingGlyphs;
    bool m_fitCells = false;
    bool m_keepWhole = false;
    bool m_alternating = true;
    QList<int> m_contentColumns;
    mutable std::optional<QList<int>> m_cellWidths;
    mutable std::optional<QList<int>> m_columnWidths;
    mutable int m_columnWidthsAt = -1;
};

} // namespace orvelle
