#pragma once
// The scrolling data table of the fixed-star and activation tables: a table view over rows of
// cells, a fixed heading row of 35 tinted with the theme's on-surface colour lightened by 15 %,
// and optionally a first column that stays in place while the table scrolls sideways (a second
// view over the same model laid over the first column).
#include "ui/views/tables/table_support.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace orvelle::tables {

class CellTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void set(QList<Cell> header, QList<QList<Cell>> rows);

    const Cell& cell(int row, int column) const { return m_rows[row][column]; }
    const Cell& headerCell(int column) const { return m_header[column]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<Cell> m_header;
    QList<QList<Cell>> m_rows;
};

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class CellHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit CellHeaderView(QWidget* parent = nullptr);
    static QColor tint();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

class DataTable : public QTableView {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 35;

    explicit DataTable(bool frozenFirstColumn, QWidget* parent = nullptr);
    CellTableModel* cellModel() const { return m_model; }
    // The view laid over the first column, or null.
    QTableView* frozenView() const { return m_frozen; }
    // Column sizes: relative shares over at least the minimum width; a fixed width where given.
    void setColumnShares(QList<double> shares, int minimumWidth, QList<int> fixedWidths = {});
    void setRowHeight(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    void applyWidths();
    void placeFrozen();

    CellTableModel* m_model;
    QTableView* m_frozen = nullptr;
    QList<double> m_shares;
    QList<int> m_fixed;
    int m_minimumWidth = 0;
};

} // namespace orvelle::tables
