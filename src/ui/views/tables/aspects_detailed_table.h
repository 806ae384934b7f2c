#pragma once
// The triangular aspect grid of one computed chart: every body from the Sun to the ascending
// node against the ascendant, the midheaven and every body before it, each crossing an aspect
// cell; the bodies' labels stand on the diagonal. The descending node has no row or column.
#include "core/chart/calculation_result.h"
#include "ui/views/tables/zoomable_grid.h"

#include <QList>
#include <optional>

namespace orvelle {

class AspectsDetailedTable : public ZoomableGrid {
    Q_OBJECT
public:
    // Sun to Pluto and the ascending node, by glyph.
    static const QStringList& bodies();

    explicit AspectsDetailedTable(const CalculationResult& result, QWidget* parent = nullptr);
    void setResult(const CalculationResult& result);
    const CalculationResult& result() const { return m_result; }

    // The point of the result with that glyph: "n" the ascendant, "o" the midheaven, else the
    // planet; a missing planet is an Error.
    AstroObjectPtr findByGlyph(const QString& glyph) const;
    // The cell of body k (row) against column c: 0 ascendant, 1 midheaven, 2 + j body j < k.
    const AspectInfoPtr& cell(int row, int column) const { return m_cells[row][column]; }
    int cellCount() const;
    // Where a cell's and a label's 55-slot lies in the content.
    static QPointF cellSlot(int row, int column);
    static QPointF labelSlot(int row); // row -1: the axes' labels start here
    QSizeF contentSize() const override;

protected:
    void paintContent(QPainter& painter) const override;
    QString toolTipAt(const QPointF& contentPoint) const override;

private:
    void buildCells();

    CalculationResult m_result;
    QList<QList<AspectInfoPtr>> m_cells; // [body][column]
};

} // namespace orvelle
