#pragma once
// The bar chart of a birth-time search's candidate times: one bar per candidate with the
// directed events, its valid events stacked over it by priority, the chart's present time and
// the accepted times marked by colour; a tap adopts the time.
#include "calc/primary_correction.h"
#include "storage/horoscope.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace orvelle {

class PrimaryCorrectionChart : public QWidget {
    Q_OBJECT
public:
    struct BarGroup {
        int x = 0;
        double top = 0;      // D1 + D2 + D3
        double valid[3] = {}; // V1, V2, V3
        double width = 0;
        QColor bar;
        QColor segments[3];
        ChartDateTime time; // the candidate as the chart's clock reading
    };
    using OnSelect = std::function<void(const PrimaryCorrectionSearchResultItem& item)>;

    // The bar groups of a result for the chart shown in a tab of the given width; none for a
    // whole-day result.
    static QList<BarGroup> buildGroups(const PrimaryCorrectionSearchResult& result, const RadixHoroscope& chart,
                                       int tabWidth);

    explicit PrimaryCorrectionChart(QWidget* parent = nullptr);

    // The groups, the items they stand for (in the same order), and the top of the value axis.
    void setData(QList<BarGroup> groups, QList<PrimaryCorrectionSearchResultItem> items, double maxY);
    void setOnSelect(OnSelect onSelect) { m_onSelect = std::move(onSelect); }

    const QList<BarGroup>& groups() const { return m_groups; }
    double maxY() const { return m_maxY; }
    // The area the bars stand in, and the box of a bar (its full height to the axis top).
    QRectF plotArea() const;
    QRectF barRect(int index) const;
    // The bar within 4 px of a point, or -1.
    int barAt(const QPointF& point) const;
    // The positions that carry a time label under them.
    static QList<int> labelledPositions(int count);
    // The tooltip text of a bar: its time, then valid / directed.
    QString tooltipText(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double yOf(double value) const;

    QList<BarGroup> m_groups;
    QList<PrimaryCorrectionSearchResultItem> m_items;
    double m_maxY = 1;
    OnSelect m_onSelect;
    int m_pressed = -1;
    int m_hovered = -1;
};

} // namespace orvelle
