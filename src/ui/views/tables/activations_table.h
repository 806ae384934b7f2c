#pragma once
// Table 7: the calendar years in which the chart's planets become active, with the age and the
// planets. Computed when the table starts and again only on "astrogram.changed" and
// "frame.closed".
#include "calc/chart_analyses.h"
#include "core/time/chart_date_time.h"
#include "ui/views/tables/computed_table_view.h"

#include <optional>

namespace orvelle {

class ActivationsTable : public tables::ComputedTableView {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 300;

    explicit ActivationsTable(QWidget* parent = nullptr);
    void calculate() override;

    const Activations& activations() const { return m_activations; }

    // The birth moment of the chart whose planets the result holds: the chart's own reading
    // when the result is the chart's, else the result's moment as a reading at its place.
    static std::optional<ChartDateTime> birthOf(const CalculationResult& result, const RadixHoroscopePtr& chart);

protected:
    void fill() override;

private:
    Activations m_activations;
};

} // namespace orvelle
