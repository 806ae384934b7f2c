#pragma once
// The search tab of the correction frame: the original time with Restore, the settings of the
// search, the search time's number boxes, start, the progress, the candidates' bar chart and
// table; a chosen candidate becomes the chart's time.
#include "calc/primary_correction.h"
#include "storage/horoscope.h"
#include "storage/stream.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;
class QBoxLayout;
class QScrollArea;

namespace orvelle {

class BirthTimeSearch;
class PrimaryCorrectionChart;
class ProgressRing;
class WorkerThread;

class Search : public QWidget {
    Q_OBJECT
public:
    // The events are the frame's list (the chart's own, in the frame's order); the search runs
    // on the frame's worker.
    Search(QList<LifeEventPtr> lifeEvents, WorkerThread* worker, QWidget* parent = nullptr);
    // Stops a running search.
    ~Search() override;

    // The host's rebuild with the chart's list.
    void setLifeEvents(QList<LifeEventPtr> lifeEvents);
    // The width that shows the controls and the result's columns whole without scrolling.
    int neededWidth() const;

    // Stops a running search and starts one in the tab's mode at the search time.
    void search();
    void stopSearching();
    void onProgress(double value);
    // The candidate's time becomes the chart's (converted by the chart's own rules), marked
    // modified and recomputed.
    void selectResult(const PrimaryCorrectionSearchResultItem& item);
    // The chart's date-time as loaded or last saved, recomputed; a chart back as it stood before a
    // candidate was adopted is no longer modified, else the modified flag stays.
    void restore();

    PrimaryCorrectionSearchMode mode() const { return m_mode; }
    // The 24-hour switch: a result of the other mode goes out of sight until its mode is back.
    void setMode(PrimaryCorrectionSearchMode mode);
    ChartDateTime searchDateTime() const { return m_searchDateTime; }
    bool isSearching() const;
    double progress() const;
    BirthTimeSearch* controller() const { return m_search; }

    // Whether a start is possible now (not searching; a whole-day search needs an active
    // first-priority event).
    bool canStart() const;

    QPushButton* startButton() const { return m_start; }
    QPushButton* restoreButton() const { return m_restore; }
    QCheckBox* fullDaySwitch() const { return m_fullDay; }
    QSpinBox* hourBox() const { return m_hour; }
    QSpinBox* minuteBox() const { return m_minute; }
    QSpinBox* secondBox() const { return m_second; }
    QLabel* fullDayHint() const { return m_fullDayHint; }
    QLabel* originalLabel() const { return m_original; }
    QLabel* activeCountLabel() const { return m_activeCounts; }
    QLabel* intervalLabel() const { return m_modeLabel; }
    QWidget* searchingBox() const { return m_searching; }
    PrimaryCorrectionChart* chart() const { return m_chart; }
    QTableWidget* resultTable() const { return m_table; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The result table's row of each result item (hour rows take rows of their own).
    const QList<int>& itemRows() const { return m_itemRows; }

    void rebuild();

    // The result table's cells, painted from these roles of their items: the first line is the
    // display text.
    enum CellRole {
        CellKindRole = Qt::UserRole + 1, // the column of an item's row; none on hour rows
        SecondLineRole,
        MarkRole, // the accepted mark (0 none, 1 outlined, 2 filled), or the number of house marks
    };

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void retranslate();
    void takeSearchTime();
    void changeField(int field, int value);
    void showSearchTime();
    void rebuildResult();
    void arrangeBoxes();
    void fitColumns();
    int cellWidth(int row, int column) const;
    RadixHoroscopePtr currentChart() const;
    int activeCount(int priority) const;

    QList<LifeEventPtr> m_lifeEvents;
    BirthTimeSearch* m_search;
    RadixHoroscopePtr m_searchChart; // the chart the running search is for
    PrimaryCorrectionSearchMode m_mode = PrimaryCorrectionSearchMode::all;
    ChartDateTime m_searchDateTime;
    bool m_disposed = false;
    ScopedSubscription m_onSwitch;
    ScopedSubscription m_onChange;
    ScopedSubscription m_onEvent;
    std::shared_ptr<PrimaryCorrectionSearchResult> m_shownResult;
    std::weak_ptr<PrimaryCorrectionSearchResult> m_setAside; // the other mode's, out of sight
    QList<int> m_columnNeeds; // each column's width that shows its heading and cells whole
    ChartDateTime m_shownDateTime;
    int m_shownWidth = -1;

    QScrollArea* m_scroll = nullptr;
    QLabel* m_originalCaption = nullptr;
    QLabel* m_original = nullptr;
    QPushButton* m_restore = nullptr;
    QLabel* m_settingsCaption = nullptr;
    QLabel* m_activeText = nullptr;
    QLabel* m_activeCounts = nullptr;
    QLabel* m_intervalText = nullptr;
    QLabel* m_modeLabel = nullptr;
    QLabel* m_fullDayText = nullptr;
    QCheckBox* m_fullDay = nullptr;
    QWidget* m_boxes = nullptr;
    QBoxLayout* m_boxesLayout = nullptr;
    QLabel* m_boxLabels[3] = {};
    QSpinBox* m_hour = nullptr;
    QSpinBox* m_minute = nullptr;
    QSpinBox* m_second = nullptr;
    QPushButton* m_start = nullptr;
    QLabel* m_fullDayHint = nullptr;
    QWidget* m_searching = nullptr;
    QLabel* m_searchingText = nullptr;
    ProgressRing* m_ring = nullptr;
    PrimaryCorrectionChart* m_chart = nullptr;
    QWidget* m_resultHeader = nullptr;
    QLabel* m_resultsTitle = nullptr;
    QLabel* m_resultInterval = nullptr;
    QTableWidget* m_table = nullptr;
    QList<int> m_itemRows;
    QList<qint64> m_itemTimes; // the items' clock readings, as milliseconds
};

} // namespace orvelle
