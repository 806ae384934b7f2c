#pragma once
// Table 1: the score buckets of the chart in six sections: elemental, thermal, seasonal,
// directional, quarterly and house-based division. The buckets are computed when the table
// starts and again only on "astrogram.changed" and "frame.closed".
#include "calc/chart_analyses.h"
#include "storage/stream.h"
#include "ui/views/tables/table_support.h"

class QVBoxLayout;

namespace orvelle {

class ScoringShortTable;
class ScoringWideTable;
struct Event;

class ScoringTable : public tables::TableView {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 950;

    explicit ScoringTable(QWidget* parent = nullptr);
    void rebuild() override;
    void calculate();

    const ScoringMap& scoring() const { return m_scoring; }
    // The 42 keys the table reads, section by section.
    static QStringList shownKeys();
    ScoringWideTable* elementalGrid() const { return m_elemental; }
    ScoringShortTable* thermalCard() const { return m_thermal; }
    ScoringWideTable* housesGrid() const { return m_houses; }
    QList<ScoringShortTable*> shortCards() const { return {m_thermal, m_seasonal, m_directional, m_quarterly}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fill();

    QVBoxLayout* m_column;
    ScoringMap m_scoring;
    ScoringWideTable* m_elemental;
    ScoringShortTable* m_thermal;
    ScoringShortTable* m_seasonal;
    ScoringShortTable* m_directional;
    ScoringShortTable* m_quarterly;
    ScoringWideTable* m_houses;
    ScopedSubscription m_onEvent;
};

} // namespace orvelle
