#pragma once
// The primary-directions ribbon beside the wheel: ten years of solar returns and primary
// directions of the current chart, computed when it is made and whenever the year or the
// current chart changes, drawn in a strip that can be zoomed and panned.
#include "storage/horoscope.h"
#include "wheel/primary_directions_ribbon_painter.h"

#include <QTransform>
#include <QWidget>
#include <functional>
#include <optional>

namespace orvelle {

class PrimaryDirectionsRibbon : public QWidget {
    Q_OBJECT
public:
    // The canvas width and the margin on either side of it.
    static constexpr int canvasWidth = 200;
    static constexpr int sideMargin = 10;

    // The current chart comes from the source; none: the open-chart manager.
    explicit PrimaryDirectionsRibbon(int year, QWidget* parent = nullptr,
                                     std::function<HoroscopePtr()> currentChart = {});

    int year() const { return m_year; }
    // Recomputes for another year; the same year changes nothing.
    void setYear(int year);
    // What the host's rebuild does: recomputes only when the current chart is another object
    // than the one of the last computation.
    void refresh();

    const RibbonData& data() const { return m_data; }
    const RadixHoroscopePtr& chart() const { return m_chart; }

    // The solar returns and the directions of a chart for the ten years around `year`.
    static RibbonData compute(const RadixHoroscope& chart, int year);
    // The ephemeris house system the directions use for a chart's house-system code: its own
    // letter, or Porphyry for the Sun-based codes 1 to 3 and any other code without one.
    static char houseSystemLetter(int code);

    QSize sizeHint() const override { return {canvasWidth + 2 * sideMargin, 400}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void calc();
    HoroscopePtr currentChart() const;

    std::function<HoroscopePtr()> m_currentChart;
    int m_year;
    RadixHoroscopePtr m_chart;
    RibbonData m_data;
    QTransform m_view; // the zoom and pan of the strip
    std::optional<QPointF> m_dragFrom;
};

} // namespace orvelle
