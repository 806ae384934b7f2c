#pragma once
// A score grid: buckets by row and column label, each cell the glyphs of its points with the
// first score in brackets, the rows' totals at their end and the columns' totals below.
#include "core/chart/scoring_item.h"
#include "ui/views/tables/table_support.h"

namespace orvelle {

class ScoringWideTable : public tables::PaintedGrid {
    Q_OBJECT
public:
    ScoringWideTable(const QStringList& columnLabels, const QStringList& rowLabels,
                     const QList<QList<ScoringItem>>& rows, QWidget* parent = nullptr);
    void set(const QStringList& columnLabels, const QStringList& rowLabels, const QList<QList<ScoringItem>>& rows);

    AstroObjectScore sumRow(int row) const;
    AstroObjectScore sumColumn(int column) const;

private:
    QList<QList<ScoringItem>> m_items;
};

} // namespace orvelle
