#pragma once
// The left column of the day grid: the labels 00:00 to 23:00 at the hour lines, a chip that
// shows the clock time under the pointer, and a tap that picks a time of day, shown in a second
// chip until the pick is cleared.
#include "core/time/chart_date_time.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace orvelle {

class HourLabelColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 56;
    // The grid's hour lines lie this far below the label tops.
    static constexpr int kLineOffset = 8;

    using OnTap = std::function<void(const std::optional<ChartDateTime>&)>;
    HourLabelColumn(OnTap onTap, double hourHeight, QWidget* parent = nullptr);

    // The day view's hour height and clicked time; a change of either is taken.
    void update(double hourHeight, const std::optional<ChartDateTime>& clickedTime);

    struct Hover {
        QString text;
        double top = 0;
        int minutes = 0;
    };
    // The clock text, chip top and minutes of the day for a pointer at y.
    Hover compute(double y) const;

    std::optional<QString> hoverText() const { return m_hoverText; }
    std::optional<QString> clickedText() const { return m_clickedText; }
    std::optional<int> clickedMinutes() const { return m_clickedMinutes; }
    // Where the picked-time chip is drawn, empty without one.
    QRectF clickedChipRect() const;
    int repaints() const { return m_updates; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF chipRect(const QString& text, double top, int rightInset) const;
    void refresh();

    OnTap m_onTap;
    double m_hourHeight;
    double m_totalHeight;
    std::optional<QString> m_hoverText;
    std::optional<double> m_hoverTop;
    std::optional<QString> m_clickedText;
    std::optional<int> m_clickedMinutes;
    std::optional<ChartDateTime> m_clickedTime;
    int m_updates = 0;
};

} // namespace orvelle
