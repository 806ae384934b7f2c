#pragma once
// Table 9: three planet pairs (Saturn and Neptune, Uranus and Jupiter, the Sun and Pluto)
// twice: the positive experience links the first planet's sign to the second's house, the
// negative one the first's house to the second's sign. Drawn from the current result on
// every build.
#include "ui/views/tables/table_support.h"

class QVBoxLayout;

namespace orvelle {

class AstroZigZagTable : public tables::TableView {
    Q_OBJECT
public:
    static constexpr int kSideBySide = 380;
    static const QColor kPositive;
    static const QColor kNegative;

    explicit AstroZigZagTable(QWidget* parent = nullptr);
    void rebuild() override;

    tables::PaintedGrid* positiveGrid() const { return m_positive; }
    tables::PaintedGrid* negativeGrid() const { return m_negative; }
    tables::ResponsivePair* sections() const { return m_pair; }

    // The sign letter and the planet's; the house label, "." and the planet's letter.
    static tables::Cell signCell(const PlanetInfo& planet, Qt::Alignment align);
    static tables::Cell houseCell(const PlanetInfo& planet, Qt::Alignment align);

private:
    QVBoxLayout* m_column;
    tables::PaintedGrid* m_positive;
    tables::PaintedGrid* m_negative;
    tables::ResponsivePair* m_pair;
};

} // namespace orvelle
