#pragma once
// Table 5: the chosen stars against the ascendant, the midheaven, the ten planets and the
// ascending node: each aspect's glyph and its deviation from exact. Computed when the table
// starts and again only on "astrogram.changed" and "frame.closed".
#include "calc/calc.h"
#include "ui/views/tables/computed_table_view.h"

namespace orvelle {

class FixedStarsAspectsTable : public tables::ComputedTableView {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 800;
    static constexpr int kNameWidth = 150;
    // The point columns by the glyph their entries are found under.
    static const QStringList& pointKeys();

    explicit FixedStarsAspectsTable(QWidget* parent = nullptr);
    void calculate() override;

    const FixedStarAspects& fixedStars() const { return m_stars; }
    // The cell of one star's aspect, "-" when it has none to the point.
    static tables::Cell aspectCell(const AspectInfoPtr& aspect);

protected:
    void fill() override;

private:
    FixedStarAspects m_stars;
};

} // namespace orvelle
