#pragma once
// Table 3: the positions of the chart's axes, planets and nodes (sign and degree, house, decan)
// and of its twelve cusps, side by side from 550 pixels on. Nothing is kept between builds.
#include "ui/views/tables/table_support.h"

#include <optional>

class QVBoxLayout;

namespace orvelle {

class PositionsTable : public tables::TableView {
    Q_OBJECT
public:
    static constexpr int kSideBySide = 550;

    explicit PositionsTable(QWidget* parent = nullptr);
    void rebuild() override;

    tables::PaintedGrid* planetsGrid() const { return m_planets; }
    tables::PaintedGrid* housesGrid() const { return m_houses; }
    tables::ResponsivePair* sections() const { return m_pair; }

    // One row: the label in the given font family (the glyph font by default), the position,
    // the house when given, the decan.
    static QList<tables::Cell> row(const QString& label, double longitude, std::optional<int> house = std::nullopt,
                                   bool glyphLabel = true);

private:
    QVBoxLayout* m_column;
    tables::PaintedGrid* m_planets;
    tables::PaintedGrid* m_houses;
    tables::ResponsivePair* m_pair;
};

} // namespace orvelle
