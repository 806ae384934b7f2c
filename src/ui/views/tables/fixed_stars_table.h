#pragma once
// Table 4: every star of the chosen catalogue at the chart's moment: names and aliases,
// designation, ecliptic position with decan, right ascension and declination. Computed when the
// table starts and again only on "astrogram.changed" and "frame.closed".
#include "core/chart/astro_object.h"
#include "storage/stream.h"
#include "ui/views/tables/table_support.h"

class QVBoxLayout;

namespace orvelle {

struct Event;

namespace tables {
class DataTable;
// The star's name, and on a second line its aliases in the primary colour; cut to fit.
Cell starNameCell(const FixedStarObject& star);
} // namespace tables

class FixedStarsTable : public tables::TableView {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 800;

    explicit FixedStarsTable(QWidget* parent = nullptr);
    void rebuild() override;
    void calculate();

    const QList<FixedStarObjectPtr>& fixedStars() const { return m_stars; }
    tables::DataTable* table() const { return m_table; }

private:
    void fill();

    QVBoxLayout* m_column;
    tables::DataTable* m_table;
    QList<FixedStarObjectPtr> m_stars;
    ScopedSubscription m_onEvent;
};

} // namespace orvelle
