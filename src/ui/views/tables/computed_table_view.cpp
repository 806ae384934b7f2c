/*
 * Lays out one data table in a card and leaves its contents to the derived class through
 * calculate() and fill().
 */
#include "ui/views/tables/computed_table_view.h"

#include "ui/views/tables/data_table.h"

#include <QVBoxLayout>

namespace orvelle::tables {

ComputedTableView::ComputedTableView(const QString& name, bool frozenFirstColumn, int rowHeight, QWidget* parent)
    : TableView(parent)
{
    setObjectName(name + QStringLiteral("Table"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_table = new DataTable(frozenFirstColumn);
    m_table->setObjectName(name + QStringLiteral("Data"));
    m_table->setRowHeight(rowHeight);
    m_column->addWidget(card(m_table, 0), 1);
}

// Not for this class's own constructor: calculate() and fill() are still pure virtual while it
// runs.
void ComputedTableView::start()
{
    m_onEvent = computeAndFollow([this] { calculate(); }, [this] { fill(); });
}

// Fills again from what calculate() last stored, without computing.
void ComputedTableView::rebuild()
{
    placeSwitcher(m_column);
    fill();
}

} // namespace orvelle::tables
