#pragma once
// The side frame "primary-correction": the birth-time rectification against the chart's life
// events. It keeps the chart's own event list sorted, puts on every event its correction for
// the chart's present result, and shows the events, the directions, one event's analysis and
// the birth-time search in four tabs.
#include "storage/horoscope.h"
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace orvelle {

class Details;
class DirectionList;
class LifeEventList;
class Search;
class WorkerThread;

class PrimaryCorrectionPage : public FrameWidget {
    Q_OBJECT
public:
    static constexpr int kButtonMinWidth = 250; // the floating button shows from this width

    explicit PrimaryCorrectionPage(QWidget* parent = nullptr);
    ~PrimaryCorrectionPage() override;

    // Registers the page for the frame id "primary-correction".
    static void registerFrame();
    // Loads the fonts of the page's first opening ahead of it, while the window is idle.
    static void prepare();

    // Every tab title, the event table's columns and the search's controls and results whole.
    int neededWidth() const override;

    // The order: active first, then priority, date-time, accent-folded name.
    static void sortLifeEvents(QList<LifeEventPtr>& events);
    void sortLifeEvents();
    // The correction of every event for the chart's present result.
    void calculate();

    const QList<LifeEventPtr>& lifeEvents() const;
    int selectedIndex() const { return m_selectedIndex; }
    int currentTab() const;
    void setCurrentTab(int index);
    bool selectionMode() const { return m_selectionMode; }
    void setSelectionMode(bool on);
    WorkerThread* worker() const { return m_worker; }

    QTabBar* tabBar() const { return m_tabBar; }
    QWidget* selectionHeader() const { return m_selectionHeader; }
    QLabel* activeCountLabel() const { return m_activeCount; }
    QToolButton* endSelectionButton() const { return m_endSelection; }
    QPushButton* newEventButton() const { return m_newEvent; }
    QWidget* emptyHint() const { return m_empty; }
    QPushButton* emptyNewEventButton() const { return m_emptyNewEvent; }
    // The tabs; null while the chart has no events.
    LifeEventList* eventsTab() const;
    DirectionList* directionsTab() const;
    Details* detailsTab() const;
    Search* searchTab() const;
    // Whether the floating button shows now.
    bool newEventButtonShown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void takeChart();
    void rebuild();
    void buildTabs();
    void dropTabs();
    void retranslate();
    void styleTabs();
    void placeNewEventButton();
    void chosen(int index);

    RadixHoroscopePtr m_chart;
    ScopedSubscription m_onChange;
    ScopedSubscription m_onSwitch;
    WorkerThread* m_worker = nullptr;
    int m_selectedIndex = 0;
    bool m_selectionMode = false;

    QWidget* m_header = nullptr;
    QTabBar* m_tabBar = nullptr;
    QWidget* m_selectionHeader = nullptr;
    QToolButton* m_endSelection = nullptr;
    QLabel* m_activeCount = nullptr;
    QStackedWidget* m_stack = nullptr;
    QPointer<LifeEventList> m_events;
    QPointer<DirectionList> m_directions;
    QPointer<Details> m_details;
    QPointer<Search> m_search;
    QPushButton* m_newEvent = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyText = nullptr;
    QPushButton* m_emptyNewEvent = nullptr;
};

} // namespace orvelle
