#pragma once
// The primary-directions ribbon beside the wheel: ten years of solar returns and primary
// directions of the current chart, computed when it is made and whenever the year or the
// current chart changes, drawn in a strip that can be zoomed and panned.
//
// The computation (some 3,650 direction steps) runs on the ribbon's worker; meanwhile the strip
// shows the year rows without marks and a busy bar. Only the newest request's answer is taken.
#include "storage/horoscope.h"
#include "wheel/primary_directions_ribbon_painter.h"

#include <QTransform>
#include <QWidget>
#include <functional>
#include <optional>

class QProgressBar;

namespace orvelle {

class WorkerThread;
struct WorkerMessage;

class PrimaryDirectionsRibbon : public QWidget {
    Q_OBJECT
public:
    // The canvas width and the margin on either side of it.
    static constexpr int canvasWidth = 200;
    static constexpr int sideMargin = 10;

    // The current chart comes from the source; none: the open-chart manager.
    explicit PrimaryDirectionsRibbon(int year, QWidget* parent = nullptr,
                                     std::function<HoroscopePtr()> currentChart = {});

    ~PrimaryDirectionsRibbon() override;

    int year() const { return m_year; }
    // Recomputes for another year; the same year changes nothing.
    void setYear(int year);
    // What the host's rebuild does: recomputes only when the current chart is another object
    // than the one of the last computation.
    void refresh();

    // What is drawn: the newest request's answer, or the bare year rows while it is computed.
    const RibbonData& data() const { return m_data; }
    const RadixHoroscopePtr& chart() const { return m_chart; }
    // Whether the newest request is still being computed.
    bool isBusy() const { return m_busy; }
    QProgressBar* busyBar() const { return m_busyBar; }

    // What a computation reads of a chart, copied so that the worker never touches the chart.
    struct Input {
        ChartDateTime dateTime;
        CalendarType calendar = CalendarType::Gregorian;
        GeoPosition place;
        int houseSystem = 0;
        bool computed = false;
        double julianDay = 0;
        QList<PlanetInfoPtr> planets;
    };
    static Input inputOf(const RadixHoroscope& chart);

    // The solar returns and the directions of a chart for the ten years around `year`.
    static RibbonData compute(const Input& input, int year, const std::function<bool()>& cancelled = {});
    static RibbonData compute(const RadixHoroscope& chart, int year) { return compute(inputOf(chart), year); }
    // The ephemeris house system the directions use for a chart's house-system code: its own
    // letter, or Porphyry for the Sun-based codes 1 to 3 and any other code without one.
    static char houseSystemLetter(int code);

    QSize sizeHint() const override { return {canvasWidth + 2 * sideMargin, 400}; }

signals:
    // The newest request's data has arrived (or failed and left the rows empty).
    void dataReady();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void calc();
    void onWorkerMessage(const WorkerMessage& message);
    HoroscopePtr currentChart() const;

    std::function<HoroscopePtr()> m_currentChart;
    int m_year;
    RadixHoroscopePtr m_chart;
    RibbonData m_data;
    WorkerThread* m_worker = nullptr;
    qint64 m_request = 0;
    bool m_busy = false;
    QProgressBar* m_busyBar = nullptr;
    QTransform m_view; // the zoom and pan of the strip
    std::optional<QPointF> m_dragFrom;
};

} // namespace orvelle
