#pragma once
// The detailed search's builder: the tree as group cards and condition rows with their choosers,
// joined by connectors, an Add menu per group, moves by dragging an item's handle onto the drop
// zones between items, and the tree read as a sentence above it. Every change of the tree runs
// through edit(), which rebuilds the items, the choosers and the sentence from the tree.
#include "core/json_fwd.h"
#include "storage/stream.h"
#include "ui/browser/search_tree.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QKeyEvent;
class QLabel;
class QScrollArea;
class QTextEdit;
class QVBoxLayout;

namespace orvelle {

class FlowLayout;
class SearchDropZone;

class SearchFiltersPage : public QWidget {
    Q_OBJECT
public:
    // Loads the tree from the filter map, which then holds the one root group; the stored tags
    // are read here, and again whenever the chart database is replaced.
    explicit SearchFiltersPage(Json& filters, QWidget* parent = nullptr);
    ~SearchFiltersPage() override;

    SearchTree& tree() { return m_tree; }
    const QStringList& tags() const { return m_tags; }

    // Runs a change of the tree, then rebuilds what shows it.
    void edit(const std::function<void()>& change);
    void rebuild();

    void reset();
    // Replaces the tree by the document in the text; throws Error and changes nothing on failure.
    void importJson(const QString& text);
    void showExportDialog();
    void showImportDialog();

    QTextEdit* preview() const { return m_preview; }
    // The group card or condition row showing the item (none while it is not shown).
    QWidget* itemWidget(const SearchNode* item) const { return m_itemWidgets.value(item); }
    SearchNode* dragging() const { return m_dragging; }
    // The drop zone before the item at the index of the group's items (the last one: after them).
    QWidget* dropZone(const SearchNode* group, int index) const;

    // A drag, as the handles drive it with global positions.
    void beginDrag(SearchNode* item, const QString& label, const QPoint& global, const QPoint& grabOffset);
    void dragTo(const QPoint& global);
    void endDrag(const QPoint& global);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Zone {
        QPointer<SearchDropZone> widget;
        SearchNode* group;
        int index;
    };

    void buildItems(SearchNode* group, QVBoxLayout* column);
    QWidget* buildConditionRow(SearchNode* condition);
    QWidget* buildGroupCard(SearchNode* group);
    QWidget* buildAddButton(SearchNode* group);
    QWidget* buildConnector(SearchNode* group);
    QWidget* buildDropZone(SearchNode* group, int index);
    QWidget* buildDenySwitch(SearchNode* item);
    QWidget* dragHandle(SearchNode* item, const QString& label);
    void conditionEditors(SearchNode* condition, FlowLayout* into);
    void rangeEditors(SearchNode* condition, FlowLayout* into);
    void updatePreview();
    const Zone* zoneAt(const QPoint& global) const;
    void showZones();
    void finishDrag();

    Json& m_filters;
    SearchTree m_tree;
    QStringList m_tags;
    ScopedSubscription m_onDatabaseReplaced;
    QScrollArea* m_scroll;
    QTextEdit* m_preview;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
    std::vector<Zone> m_zones;
    QHash<const SearchNode*, QWidget*> m_itemWidgets;
    SearchNode* m_dragging = nullptr;
    QPointer<QWidget> m_ghost;
    QPoint m_grabOffset;
};

} // namespace orvelle
