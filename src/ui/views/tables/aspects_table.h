#pragma once
// Table 0 of the table area: the triangular aspect grid of one chart, and while the wheel shows
// two charts a three-segment control over it: the first chart's grid, the second chart's, or
// the cross-aspect grid of the two.
#include "core/chart/calculation_result.h"
#include "storage/stream.h"
#include "ui/views/tables/table_support.h"

#include <QStringList>
#include <optional>

class QVariantAnimation;

namespace orvelle {

class AspectsDetailedTable;
class AspectsSynastryTable;
class SegmentController;
struct Event;

// A sliding segmented control whose choice lives in an outside segment controller: a press
// writes the controller, nothing else.
class SegmentBar : public QWidget {
    Q_OBJECT
public:
    // A segment's least and most width; between them the segments take the longest label's.
    static constexpr int kSegmentWidth = 105;
    static constexpr int kWidestSegment = 200;
    static constexpr int kBarHeight = 30;
    static constexpr int kHeight = 35;

    SegmentBar(SegmentController* segments, QWidget* parent = nullptr);
    void setLabels(const QStringList& labels);
    const QStringList& labels() const { return m_labels; }
    // The width the host has for the bar: wide labels make the segments no wider than it allows.
    void setRoom(int width);
    int segmentWidth() const { return m_segment; }
    QRect segmentRect(int index) const;
    QFont labelFont() const;
    // Moves the selection to the controller's value (clamped to the segments shown).
    void follow();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SegmentController* m_segments;
    QStringList m_labels;
    QVariantAnimation* m_slide;
    double m_thumb = 0;
    int m_segment = kSegmentWidth;
    int m_room = 0; // none given
    void sizeSegments();
};

class AspectsTable : public tables::TableView {
    Q_OBJECT
public:
    explicit AspectsTable(QWidget* parent = nullptr);
    ~AspectsTable() override;

    void rebuild() override;

    const std::optional<CalculationResult>& result() const { return m_result; }
    SegmentController* segmentController() const { return m_segments; }
    SegmentBar* segmentBar() const { return m_bar; }
    // The grid shown: one of the two below, the other null.
    AspectsDetailedTable* detailedTable() const { return m_detailed; }
    AspectsSynastryTable* synastryTable() const { return m_synastry; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onSegmentChanged();
    // Rebuilds now if shown, else when next shown.
    void refresh();
    void onEvent(const Event& e);
    // The result a chart shows here: a radix chart's own, a pair's by its paint mode.
    static std::optional<CalculationResult> resultOf(const HoroscopePtr& chart);
    // The first chart's result: the current radix chart's, or the pair's first chart's.
    static std::optional<CalculationResult> firstResult();
    // The second chart's: the wheel's outer result for a radix chart, the pair's second chart's.
    static std::optional<CalculationResult> outerResult();
    void placeChildren();

    std::optional<CalculationResult> m_result;
    SegmentController* m_segments;
    SegmentBar* m_bar;
    bool m_stale = false;
    // Set while the segments take the wheel's announced mode.
    bool m_following = false;
    AspectsDetailedTable* m_detailed = nullptr;
    AspectsSynastryTable* m_synastry = nullptr;
    ScopedSubscription m_onEvent;
    ScopedSubscription m_onChange;
    ScopedSubscription m_onSwitch;
};

} // namespace orvelle
