/*
 * Turns scoring buckets into the three-column rows of a score card, pairing each label with the
 * item at the same index.
 */
#include "ui/views/tables/scoring_short_table.h"

#include <variant>

namespace orvelle {

using namespace tables;

QString ScoringShortTable::glyphsOf(const ScoringItem& item)
{
    QString out;
    // A point can hold one of several types; the generic lambda works for each because they all
    // offer value().
    for (const ScorePoint& point : item.objects)
        out += std::visit([](const auto& v) { return v.value(); }, point);
    return out;
}

ScoringShortTable::ScoringShortTable(const QStringList& labels, const QList<ScoringItem>& items, QWidget* parent)
    : PaintedGrid(parent)
{
    setColumns({{1}, {1}, {1}});
    setPadding(8);
    set(labels, items);
}

void ScoringShortTable::set(const QStringList& labels, const QList<ScoringItem>& items)
{
    QList<QList<Cell>> rows;
    // The shorter list sets the number of rows, so surplus labels or items are dropped and two
    // empty lists give an empty card. Scores of 3 and 5 read "3 / 5".
    for (int i = 0; i < items.size() && i < labels.size(); ++i) {
        const ScoringItem& item = items[i];
        Cell glyphs({Line{Run::glyphs(glyphsOf(item))}}, Qt::AlignCenter);
        rows << QList<Cell>{Cell::text(labels[i].toUpper(), Qt::AlignRight | Qt::AlignVCenter, 500), glyphs,
                            Cell::text(QString::number(item.score) + QStringLiteral(" / ") + QString::number(item.score2),
                                       Qt::AlignCenter, 600)};
    }
    setRows(rows);
}

} // namespace orvelle
