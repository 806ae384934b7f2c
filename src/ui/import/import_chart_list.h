#pragma once
// Step 2's list: one card per chart read, then the problem lines, painted as they scroll into
// view.
#include "io/import/legacy_import_models.h"

#include <QAbstractListModel>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>

namespace orvelle {

class ImportChartListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // The result and selection the list shows; both are the page's and outlive the model's use.
    void setSource(const LegacyImportResult* result, const QList<int>* selection);
    void setBusy(bool busy);
    // Repaints after the selection changed.
    void selectionChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // A row is a chart below chartCount(), a problem line from there.
    int chartCount() const;
    const ImportedChart* chartAt(int row) const;
    QString problemAt(int row) const;
    bool isSelected(int row) const;
    bool isBusy() const { return m_busy; }
    bool isExpanded(int row) const { return m_expanded.contains(row); }
    void toggleExpanded(int row);

private:
    const LegacyImportResult* m_result = nullptr;
    const QList<int>* m_selection = nullptr;
    bool m_busy = false;
    QSet<int> m_expanded;
};

class ImportChartDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Called when a chart's box is clicked: the row and the state it asks for.
    using ToggleHandler = std::function<void(int row, bool selected)>;
    ImportChartDelegate(QWidget* view, ToggleHandler onToggle);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where a chart card's check box sits in its row.
    static QRect checkBoxRect(const QRect& row);

    // The subtitle lines of a chart card.
    static QStringList subtitleLines(const ImportedChart& chart);
    // How many subtitle lines a chart card has, without making them.
    static int subtitleLineCount(const ImportedChart& chart);
    // The lines shown when a card is open.
    static QStringList detailLines(const ImportedChart& chart);

private:
    QWidget* m_view;
    ToggleHandler m_onToggle;
};

} // namespace orvelle
