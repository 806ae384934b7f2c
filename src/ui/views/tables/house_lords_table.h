#pragma once
// Table 2: where the lord of each house stands, for the horizon houses (the chart's cusps) and
// the mundane houses (house 1 = Aries), side by side from 470 pixels on. Recomputed on every
// build.
#include "calc/chart_analyses.h"
#include "ui/views/tables/table_support.h"

class QVBoxLayout;

namespace orvelle {

class HouseLordsTable : public tables::TableView {
    Q_OBJECT
public:
    static constexpr int kSideBySide = 470;

    explicit HouseLordsTable(QWidget* parent = nullptr);
    void rebuild() override;
    void recalculate();

    const HouseLords& horizonHouseLords() const { return m_horizon; }
    const HouseLords& mundaneHouseLords() const { return m_mundane; }
    tables::PaintedGrid* horizonGrid() const { return m_horizonGrid; }
    tables::PaintedGrid* mundaneGrid() const { return m_mundaneGrid; }
    tables::ResponsivePair* sections() const { return m_pair; }

    static QList<tables::Cell> row(int house, std::optional<int> value);

private:
    QVBoxLayout* m_column;
    HouseLords m_horizon;
    HouseLords m_mundane;
    tables::PaintedGrid* m_horizonGrid;
    tables::PaintedGrid* m_mundaneGrid;
    tables::ResponsivePair* m_pair;
};

} // namespace orvelle
