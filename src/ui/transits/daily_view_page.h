#pragma once
// The royal-transit frame's day view: the royal transits of one day as a calendar, computed by
// a worker of its own. A header with the day and its neighbours, the contacts that last all day
// as chips, and a 24-hour grid of the timed ones placed side by side in columns.
#include "calc/royal_transit_day.h"
#include "storage/stream.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QScrollArea;
class QTimer;
class QToolButton;

namespace orvelle {

class FlowLayout;
class HourLabelColumn;
class WorkerThread;
struct WorkerMessage;

namespace daily_view {
class DayGrid;
class AllDayChip;
class TimeAreaFocusFrame;
} // namespace daily_view

class DailyViewPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinHourHeight = 20;
    static constexpr double kMaxHourHeight = 120;
    static constexpr int kColumnWidth = 130;

    // clock gives the present for the now line (none: the computer's clock).
    DailyViewPage(const ChartDateTime& date, std::function<void(const ChartDateTime&)> onChanged,
                  QWidget* parent = nullptr, InstantClock clock = {});
    ~DailyViewPage() override;

    // The host's day: a different one is shown and requested.
    void setDate(const ChartDateTime& date);
    // Shows the moment's day and reports it to the host; requests nothing itself.
    void setTransitDate(const ChartDateTime& moment);
    // Shows the day of the moment and the royal transit of the moment on the wheel.
    void selectDate(const ChartDateTime& moment);
    void clearSelection();
    // Sends a request for the shown day to the worker; nothing before the worker is ready.
    void calculateDay();
    // Takes the answer to the newest request: the noon sky to the wheel, the events to the view.
    void showDay(const RoyalTransitDayResult& result);
    // The workbook of the shown day's events.
    QByteArray exportBytes() const;

    void previousDay();
    void nextDay();
    void pickDate();

    // Ctrl + wheel: a downward scroll (positive delta) shrinks the hours by 4, an upward one grows
    // them by 4; the hour under the pointer (y in the time area) stays in place.
    void zoomByWheel(int deltaY, double pointerY);
    // A pinch gesture: its start, then updates with the total scale.
    void pinchStarted();
    void pinchUpdated(double scale, double focalY, int pointers);

    // Columns of the timed events in order, and their number (at least 1).
    struct Placement {
        QList<int> columns;
        int count = 1;
    };
    static Placement placeColumns(const QList<DailyTransitEvent>& timed);
    // Start and end minutes of an event as the grid counts them (an end before the start is 1440).
    static std::pair<int, int> minutesOf(const DailyTransitEvent& event);
    static QString tooltipFor(const DailyTransitEvent& event);

    ChartDateTime transitDate() const { return m_transitDate; }
    double hourHeight() const { return m_hourHeight; }
    bool isLoading() const { return m_isLoading; }
    qint64 calcId() const { return m_calcId; }
    bool isWorkerReady() const { return m_workerReady; }
    const QList<DailyTransitEvent>& allDay() const { return m_allDay; }
    const QList<DailyTransitEvent>& timed() const { return m_timed; }
    const RoyalTransitResult& noon() const { return m_noon; }
    std::optional<ChartDateTime> clickedTime() const { return m_clickedTime; }
    std::optional<RoyalTransitActiveKey> selectedKey() const { return m_selectedKey; }
    QString errorText() const;
    // The hour of the now line: the present at the chart's place, when the shown day is its day
    // there; none on other days.
    std::optional<double> nowLineHours() const;

    // Parts, for tests and the frame.
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QWidget* titleButton() const { return m_title; }
    QProgressBar* progressBar() const { return m_progress; }
    QWidget* allDaySection() const { return m_allDaySection; }
    QList<daily_view::AllDayChip*> chips() const;
    QScrollArea* timeArea() const { return m_scroll; }
    // The painted time grid right of the hour column.
    QWidget* grid() const;
    HourLabelColumn* hourColumn() const { return m_hourColumn; }
    WorkerThread* worker() const { return m_worker; }

    // Whether a timed event's block is faded now.
    bool isFaded(const DailyTransitEvent& event) const;
    bool isChipFaded(const DailyTransitEvent& event) const;
    // Taps as the grid and the chips deliver them.
    void tapEvent(const DailyTransitEvent& event);
    void tapChip(const DailyTransitEvent& event);
    void tapEmptyGrid();

signals:
    // After an answer was applied or an error shown.
    void dayShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onWorkerMessage(const WorkerMessage& message);
    void setLoading(bool loading);
    void rebuild();
    void rebuildHeader();
    void rebuildChips();
    void relayoutGrid();
    void setHourHeight(double height, double anchor, double pointerY);
    void setClickedTime(const std::optional<ChartDateTime>& time);
    double julianDayOf(const ChartDateTime& civil) const;
    // The royal transit of the moment on the wheel.
    void showOnWheel(const ChartDateTime& moment);

    InstantClock m_clock;
    ChartDateTime m_hostDate;
    std::function<void(const ChartDateTime&)> m_onChanged;
    double m_hourHeight = 30;
    double m_baseHourHeight = 30;
    ChartDateTime m_transitDate;
    std::optional<ChartDateTime> m_clickedTime;
    std::optional<RoyalTransitActiveKey> m_selectedKey;
    // The tapped moment the wheel shows instead of noon, until the selection or the day goes.
    std::optional<ChartDateTime> m_wheelMoment;
    RoyalTransitResult m_noon;
    QList<DailyTransitEvent> m_allDay;
    QList<DailyTransitEvent> m_timed;
    bool m_isLoading = false;
    QString m_error;
    WorkerThread* m_worker = nullptr;
    bool m_workerReady = false;
    qint64 m_calcId = 0;
    ScopedSubscription m_onChange;

    QToolButton* m_previous;
    QToolButton* m_next;
    QWidget* m_title;
    QLabel* m_titleText;
    QLabel* m_weekday;
    QProgressBar* m_progress;
    QLabel* m_errorLine;
    QWidget* m_allDaySection;
    QLabel* m_allDayHeading;
    QWidget* m_chipsHolder;
    FlowLayout* m_chips;
    QScrollArea* m_scroll;
    QWidget* m_content;
    daily_view::TimeAreaFocusFrame* m_focusFrame;
    HourLabelColumn* m_hourColumn;
    daily_view::DayGrid* m_grid;
    QTimer* m_nowTimer;
};

} // namespace orvelle
