#pragma once
// A score card: one row per bucket with its label, the glyphs of the points that scored in it
// and its two scores as "score / second score".
#include "core/chart/scoring_item.h"
#include "ui/views/tables/table_support.h"

namespace orvelle {

class ScoringShortTable : public tables::PaintedGrid {
    Q_OBJECT
public:
    ScoringShortTable(const QStringList& labels, const QList<ScoringItem>& items, QWidget* parent = nullptr);
    void set(const QStringList& labels, const QList<ScoringItem>& items);

    // The glyph letters of a bucket's points, joined without separator.
    static QString glyphsOf(const ScoringItem& item);
};

} // namespace orvelle
