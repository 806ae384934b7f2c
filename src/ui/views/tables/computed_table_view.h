#pragma once
// A table view of one data table in a card, computed from the current result when it starts and
// again only on "astrogram.changed" and "frame.closed".
#include "storage/stream.h"
#include "ui/views/tables/table_support.h"

class QVBoxLayout;

namespace orvelle {

namespace tables {
class DataTable;

class ComputedTableView : public TableView {
    Q_OBJECT
public:
    void rebuild() override;
    // Reads the current result again.
    virtual void calculate() = 0;
    DataTable* table() const { return m_table; }

protected:
    // The view is named name + "Table", its data table name + "Data".
    ComputedTableView(const QString& name, bool frozenFirstColumn, int rowHeight, QWidget* parent);
    // Computes, follows the result and builds: the last step of the derived constructor.
    void start();
    // Puts what was computed into the data table.
    virtual void fill() = 0;

private:
    QVBoxLayout* m_column;
    DataTable* m_table;
    ScopedSubscription m_onEvent;
};

} // namespace tables
} // namespace orvelle
