#pragma once
// Table 4: every star of the chosen catalogue at the chart's moment: names and aliases,
// designation, ecliptic position with decan, right ascension and declination. Computed when the
// table starts and again only on "astrogram.changed" and "frame.closed".
#include "core/chart/astro_object.h"
#include "ui/views/tables/computed_table_view.h"

namespace orvelle {

namespace tables {
// The star's name, and on a second line its aliases in the primary colour; cut to fit.
Cell starNameCell(const FixedStarObject& star);
} // namespace tables

class FixedStarsTable : public tables::ComputedTableView {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 800;

    explicit FixedStarsTable(QWidget* parent = nullptr);
    void calculate() override;

    const QList<FixedStarObjectPtr>& fixedStars() const { return m_stars; }

protected:
    void fill() override;

private:
    QList<FixedStarObjectPtr> m_stars;
};

} // namespace orvelle
