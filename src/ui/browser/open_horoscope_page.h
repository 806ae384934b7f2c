#pragma once
// The chart browser: the stored charts through the chart list query with the page's filter map,
// narrowed by a name search, shown as a list, a tag grid or a wheel grid. Opening a chart
// closes the browser; editing one saves it and reloads the list.
#include "core/enums.h"
#include "core/json.h"
#include "storage/stream.h"
#include "ui/browser/browser_support.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace orvelle {

class AppDialog;
class AstrogramGridLayout;
class WorkerThread;
struct WorkerMessage;
class ListLayout;
struct ListSections;
class TagsLayout;

class OpenHoroscopePage : public QWidget {
    Q_OBJECT
public:
    // What the name search and the letter groups read of each chart: the lower-cased names one
    // after another (chart i's from starts[i] to starts[i + 1]) and the group letters.
    struct NameIndex {
        QString lower;
        QList<qsizetype> starts;
        QList<char16_t> keys;
        QList<bool> tagged; // whether each chart has tags
    };

    explicit OpenHoroscopePage(QWidget* parent = nullptr);

    // The page of "/open".
    static void registerPage();
    ~OpenHoroscopePage() override;

    // Reloads the charts with the filter map on the page's worker; the list is applied when it
    // arrives, in a later turn of the loop.
    void refresh();
    // Narrows the charts by the search text.
    void updateList();
    // Opens the chart (a full record) and closes the browser; the chart is computed on the
    // page's worker, so both happen in a later turn of the loop.
    void onSelected(const RadixHoroscopePtr& chart);
    // Edits the chart (a full record) in the editor dialog; applying it recomputes the chart,
    // saves it and reloads the list. The browser stays open.
    void onEdit(const RadixHoroscopePtr& chart);
    // The back button: closes an open tag of the tag view, else the browser.
    void back();
    void setViewMode(ViewMode mode);

    const ChartList& allCharts() const { return m_all; }
    const ChartList& foundCharts() const;
    const std::optional<ChartList>& tagViewCharts() const { return m_tagViewCharts; }
    // What the views show: the found charts while there is a search text, else all.
    const ChartList& shownCharts() const;
    // Until every chart's record is read.
    bool isLoading() const { return m_loading; }
    // Whether the view shows the charts: a long list's rows show before every record is read.
    bool rowsShown() const { return !m_loading || m_partial; }
    const Json& filters() const { return m_filters; }
    void setFilters(const Json& filters);
    ViewMode viewMode() const { return m_viewMode; }
    // The search field's hint: "Keresés 1 234 db között." / "Searching among 1 234.".
    QString hintText() const;

    QLineEdit* searchField() const { return m_search; }
    QToolButton* backButton() const { return m_back; }
    QToolButton* clearButton() const { return m_clear; }
    QToolButton* tagsButton() const { return m_tags; }
    QToolButton* detailedSearchButton() const { return m_detailed; }
    QToolButton* viewModeButton() const { return m_viewModeButton; }
    QWidget* loadingIndicator() const { return m_spinner; }
    // Shown in place of the list when it could not be read, saying why.
    QLabel* readFailure() const { return m_failure; }
    ListLayout* listLayout() const;
    TagsLayout* tagsLayout() const;
    AstrogramGridLayout* astrogramGridLayout() const;

    // The tag filter's dialog with the filter map; OK reloads.
    void openTagsFilter();
    void openDetailedSearch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The editor over the chart; open is the window's copy of it, when it is open.
    AppDialog* showEditor(const RadixHoroscopePtr& chart, const RadixHoroscopePtr& open);
    void applyCharts(const ChartList& charts, std::optional<NameIndex> names = std::nullopt,
                     std::shared_ptr<const ListSections> sections = nullptr);
    // A long list's order with its first rows' records, the rest null.
    void applyFirstRows(ChartList charts, QList<qint64> ids, NameIndex names,
                        std::shared_ptr<const ListSections> sections);
    // Reads the records of these rows of a list still being read, those not asked for before.
    void askForRecords(const QList<int>& rows);
    void fillRecords(const QList<int>& rows, const ChartList& records);
    // Gives the list view the shown charts.
    void showInList();
    void onMessage(const WorkerMessage& message);
    // The list could not be read: no chart is shown, the reason is, and the list is read again
    // after the next synchronisation.
    void showReadFailure(const QString& reason);
    // Loads the list's faces from this one on, one a turn, while the charts are read.
    void warmUpList(int face);
    void showView();
    void redraw();
    void updateIcons();
    void close();
    // Closes the browser once the window has drawn the chart it opened.
    void closeOnceDrawn();

    ChartList m_all;
    NameIndex m_names; // of m_all
    std::shared_ptr<const ListSections> m_allSections; // m_all laid out for the list, once
    std::shared_ptr<ListSections> m_spareSections; // for the list view to come
    QList<int> m_foundRows; // of m_all, while there is a search text
    mutable std::optional<ChartList> m_found; // their handles, made when asked for
    std::optional<ChartList> m_tagViewCharts;
    bool m_loading = true;
    // m_all is a long list's order whose records are still read: null where not yet here.
    bool m_partial = false;
    QList<qint64> m_ids; // of m_all, while partial
    std::vector<bool> m_asked; // rows whose records were asked for, while partial
    Json m_filters = Json::object();
    ViewMode m_viewMode = ViewMode::list;
    qint64 m_generation = 0;
    // The chart being computed for opening; a second choice meanwhile is ignored.
    RadixHoroscopePtr m_opening;
    // The chosen chart is open and the browser about to close.
    bool m_closing = false;
    WorkerThread* m_worker = nullptr;
    WorkerThread* m_reader = nullptr; // reads the list

    QToolButton* m_back;
    QLineEdit* m_search;
    QToolButton* m_clear;
    QToolButton* m_tags;
    QToolButton* m_detailed;
    QToolButton* m_viewModeButton;
    QStackedWidget* m_body;
    QWidget* m_spinner;
    QWidget* m_viewHolder;
    QLabel* m_failure;
    bool m_readFailed = false;
    ScopedSubscription m_onEvent;
    QPointer<ListLayout> m_list;
    QPointer<TagsLayout> m_tagsView;
    QPointer<AstrogramGridLayout> m_grid;
    ScopedSubscription m_onDatabaseReplaced;
};

} // namespace orvelle
