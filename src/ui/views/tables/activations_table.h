#pragma once
// Table 7: the calendar years in which the chart's planets become active, with the age and the
// planets. Computed when the table starts and again only on "astrogram.changed" and
// "frame.closed".
#include "calc/chart_analyses.h"
#include "core/time/chart_date_time.h"
#include "storage/stream.h"
#include "ui/views/tables/table_support.h"

#include <optional>

class QVBoxLayout;

namespace orvelle {

struct Event;

namespace tables {
class DataTable;
}

class ActivationsTable : public tables::TableView {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 300;

    explicit ActivationsTable(QWidget* parent = nullptr);
    void rebuild() override;
    void calculate();

    const Activations& activations() const { return m_activations; }
    tables::DataTable* table() const { return m_table; }

    // The birth moment of the chart whose planets the result holds: the chart's own reading
    // when the result is the chart's, else the result's moment as a reading at its place.
    static std::optional<ChartDateTime> birthOf(const CalculationResult& result, const RadixHoroscopePtr& chart);

private:
    void fill();

    QVBoxLayout* m_column;
    tables::DataTable* m_table;
    Activations m_activations;
    ScopedSubscription m_onEvent;
};

} // namespace orvelle
