#pragma once
// One chart's unit in the open-charts strip (the gap before its card, then the card), scaled
// along the strip's axis and faded as it enters and leaves.
#include "storage/horoscope.h"

#include <QEasingCurve>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace orvelle {

class PreviewStrip;
struct PreviewStripOptions;

namespace strip_detail {

class GapZone;
class StripCard;

enum class ItemState { entering, steady, leaving };

// The curve of the strip's entries, exits and scrolling.
QEasingCurve easeInOutCubic();

class StripUnit : public QWidget {
public:
    StripUnit(const PreviewStripOptions& options, HoroscopePtr chart, ItemState state, PreviewStrip* strip,
              QWidget* parent);

    const HoroscopePtr& chart() const { return m_chart; }
    ItemState state() const { return m_state; }
    GapZone* gap() const { return m_gap; }
    StripCard* card() const { return m_card; }
    double value() const { return m_value; }

    std::function<void()> onExited;
    std::function<void()> onEntered;

    void setState(ItemState state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setValue(double value);
    void applyValue();
    // The body keeps its full size, anchored at the start, and is cut by the unit.
    void placeBody();

    HoroscopePtr m_chart;
    Qt::Orientation m_axis;
    QWidget* m_body;
    GapZone* m_gap;
    StripCard* m_card;
    QVariantAnimation* m_animation;
    ItemState m_state = ItemState::steady;
    double m_value = 1.0;
    int m_runs = 0;
    bool m_started = false;
};

} // namespace strip_detail
} // namespace orvelle
