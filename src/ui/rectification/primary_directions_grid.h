#pragma once
// The primary directions of a year as one painted grid: per row the span's date and its solar
// houses, then the four direction columns, each showing its items (an aspect and a planet glyph,
// the span's days as tooltip) in centred lines from the top and the directed angle's position
// below.
#include "ui/widgets/glyphs/glyph_grid.h"

namespace orvelle {

class PrimaryDirectionsGrid : public GlyphGrid {
    Q_OBJECT
public:
    struct Item {
        QList<GlyphRun> runs;
        QString toolTip;
        // The item as the engine writes it, for reading back.
        QString text;
    };
    struct Directions {
        QList<Item> items;
        QList<GlyphRun> position;
    };
    static constexpr int firstDirectionColumn = 2;

    explicit PrimaryDirectionsGrid(const QStringList& headers, QWidget* parent = nullptr);
    // Empties the grid to that many rows.
    void clear(int rows);
    void setDirections(int row, int column, Directions cell);
    // The items of a direction cell as their texts joined by blanks.
    QString directionItems(int row, int column) const;
    // Where the item of that index of a direction cell is painted; empty when there is none.
    QRectF itemRect(int row, int column, int index) const;

protected:
    bool paintOwnCell(QPainter* painter, const QStyleOptionViewItem& option, int row, int column) const override;
    // A direction cell whole: its items on one line, and its position.
    int ownCellWidth(int row, int column) const override;
    bool event(QEvent* event) override;

private:
    const Directions* directionsAt(int row, int column) const;

    QList<Directions> m_directions; // row by row, the direction columns only
};

} // namespace orvelle
