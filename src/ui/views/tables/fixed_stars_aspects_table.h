#pragma once
// Table 5: the chosen stars against the ascendant, the midheaven, the ten planets and the
// ascending node: each aspect's glyph and its deviation from exact. Computed when the table
// starts and again only on "astrogram.changed" and "frame.closed".
#include "calc/calc.h"
#include "storage/stream.h"
#include "ui/views/tables/table_support.h"

class QVBoxLayout;

namespace orvelle {

struct Event;

namespace tables {
class DataTable;
}

class FixedStarsAspectsTable : public tables::TableView {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 800;
    static constexpr int kNameWidth = 150;
    // The point columns by the glyph their entries are found under.
    static const QStringList& pointKeys();

    explicit FixedStarsAspectsTable(QWidget* parent = nullptr);
    void rebuild() override;
    void calculate();

    const FixedStarAspects& fixedStars() const { return m_stars; }
    tables::DataTable* table() const { return m_table; }
    // The cell of one star's aspect, "-" when it has none to the point.
    static tables::Cell aspectCell(const AspectInfoPtr& aspect);

private:
    void fill();

    QVBoxLayout* m_column;
    tables::DataTable* m_table;
    FixedStarAspects m_stars;
    ScopedSubscription m_onEvent;
};

} // namespace orvelle
