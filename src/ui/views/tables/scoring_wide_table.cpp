/*
 * Turns a table of scoring items into the cells of a painted grid. The constructor hands its rows
 * to set(), which keeps a copy and builds a header, one line per labelled row and a closing line
 * of totals. The totals are summed from the kept copy, not from the drawn cells, so the copy has
 * to be in place before any line is built.
 */
#include "ui/views/tables/scoring_wide_table.h"

#include "ui/views/tables/scoring_short_table.h"

namespace orvelle {

using namespace tables;

namespace {

QString total(const AstroObjectScore& s)
{
    return QString::number(s.score) + QStringLiteral(" / ") + QString::number(s.score2);
}

} // namespace

ScoringWideTable::ScoringWideTable(const QStringList& columnLabels, const QStringList& rowLabels,
                                   const QList<QList<ScoringItem>>& rows, QWidget* parent)
    : PaintedGrid(parent)
{
    setPadding(8);
    set(columnLabels, rowLabels, rows);
}

AstroObjectScore ScoringWideTable::sumRow(int row) const
{
    AstroObjectScore s;
    for (const ScoringItem& item : m_items[row]) {
        s.score += item.score;
        s.score2 += item.score2;
    }
    return s;
}

AstroObjectScore ScoringWideTable::sumColumn(int column) const
{
    AstroObjectScore s;
    // Rows may differ in length: one too short for this column adds nothing.
    for (const QList<ScoringItem>& row : m_items)
        if (column < row.size()) {
            s.score += row[column].score;
            s.score2 += row[column].score2;
        }
    return s;
}

void ScoringWideTable::set(const QStringList& columnLabels, const QStringList& rowLabels,
                           const QList<QList<ScoringItem>>& rows)
{
    // Stored first, since sumRow() and sumColumn() below read m_items.
    m_items = rows;
    QList<Column> columns;
    // Two more than the labels: the row labels in front and the row totals behind, so 4 labels
    // give 6 equal columns.
    for (int i = 0; i < columnLabels.size() + 2; ++i)
        columns << Column{1};
    setColumns(columns);

    QList<QList<Cell>> out;
    QList<Cell> header{Cell()};
    for (const QString& label : columnLabels)
        header << Cell::text(label.toUpper(), Qt::AlignCenter, 500);
    header << Cell();
    out << header;
    for (int r = 0; r < rows.size() && r < rowLabels.size(); ++r) {
        QList<Cell> line{Cell::text(rowLabels[r].toUpper(), Qt::AlignRight | Qt::AlignVCenter, 500)};
        for (const ScoringItem& item : rows[r]) {
            // A bucket without points stays blank, though its scores still count in the totals.
            if (item.objects.isEmpty()) {
                line << Cell();
                continue;
            }
            Run score = Run::plain(QStringLiteral(" (") + QString::number(item.score) + QLatin1Char(')'));
            score.weight = 300;
            line << Cell({Line{Run::glyphs(ScoringShortTable::glyphsOf(item)), score}}, Qt::AlignCenter);
        }
        line << Cell::text(total(sumRow(r)), Qt::AlignCenter, 500);
        out << line;
    }
    QList<Cell> totals{Cell()};
    for (int c = 0; c < columnLabels.size(); ++c)
        totals << Cell::text(total(sumColumn(c)), Qt::AlignCenter, 500);
    totals << Cell();
    out << totals;
    setRows(out);
}

} // namespace orvelle
