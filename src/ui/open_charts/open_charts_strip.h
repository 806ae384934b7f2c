#pragma once
// The open charts as small cards, in the order of the open list. A click makes a chart
// current; the close button, the middle button or Delete closes it; dragging a card into a gap
// moves the chart there, and dropping one radix card on another opens a pair of the two.
// Cards slide and fade in when their charts open and out when they close. The main page shows
// it as a scrolling column, the open-charts dialog as a wrap of larger cards with details.
//
// Dragging is our own mouse handling (press, move, release) on the cards: the card keeps the
// mouse from the press on, and the strip finds the zone under the pointer itself.
#include "storage/horoscope.h"
#include "ui/open_charts/horoscope_preview.h"
#include "storage/stream.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QLayout;
class QScrollArea;
class QTimer;
class QToolButton;
class QVariantAnimation;

namespace orvelle {

struct PreviewStripOptions {
    Qt::Orientation axis = Qt::Vertical;
    double previewSize = 80;
    // A scrolling list with auto-scroll and scroll-to-current; else a wrap of every card.
    bool scrollable = true;
    bool showDetails = false;
    ChartCallback onClose;
    ChartCallback onSelect;
    std::optional<QColor> textColor;
};

namespace strip_detail {
class StripUnit;
class StripCard;
class DropZone;
class DragCopy;
} // namespace strip_detail

class PreviewStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGapLength = 14;
    static constexpr int kTrailingLength = 56;
    static constexpr int kEdge = 80;
    static constexpr int kTickMs = 16;
    static constexpr int kTickStep = 6;
    static constexpr int kItemMs = 280;
    static constexpr int kHoverMs = 120;
    static constexpr int kScrollMs = 500;
    static constexpr double kScrollAlignment = 0.75;

    explicit PreviewStrip(PreviewStripOptions options, QWidget* parent = nullptr);
    ~PreviewStrip() override;

    const PreviewStripOptions& options() const { return m_options; }

    // Builds the units again from the open list and the strip's own bookkeeping.
    void rebuild();
    // Moves the chart to the target index of the open list (the gap before the chart now there,
    // or the end); an index past either end is clamped to the list.
    void moveTo(const HoroscopePtr& chart, qsizetype target);
    // Opens a pair of the two radix charts, the target as its first chart.
    void combine(const HoroscopePtr& target, const HoroscopePtr& dragged);
    void syncWithManager();
    // Scrolls the chart's card into view after the next frame (a scrolling strip only).
    void doScroll(const HoroscopePtr& chart);

    // The charts whose units stand in the strip, in order, closing ones included.
    QList<HoroscopePtr> displayed() const;
    bool isLeaving(const HoroscopePtr& chart) const;
    bool isEntering(const HoroscopePtr& chart) const;
    // The unit's entry or exit progress (1 fully shown), or -1 without a unit.
    double unitValue(const HoroscopePtr& chart) const;
    // The card of an open chart's unit, the gap zone before it, and the zone after the last.
    QWidget* cardOf(const HoroscopePtr& chart) const;
    HoroscopePreview* previewOf(const HoroscopePtr& chart) const;
    QWidget* gapZoneOf(const HoroscopePtr& chart) const;
    QWidget* trailingZone() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    // The index a drop on the trailing zone moves to: the open count when it was built.
    qsizetype trailingTarget() const { return m_trailingTarget; }
    int autoScrollDirection() const { return m_autoScrollDirection; }
    bool isDragging() const { return bool(m_drag.chart); }
    // The floating copy of the dragged card, or null.
    QWidget* dragCopy() const;
    // The zone the dragged chart hovers over and whether it would take it.
    QWidget* hoverZone() const;

    // The cards' drag gestures.
    void beginDrag(strip_detail::StripCard* card, const QPointF& globalPos);
    void dragMove(const QPointF& globalPos);
    void endDrag(const QPointF& globalPos, bool drop = true);

    void select(const HoroscopePtr& chart);
    // Return on a card: as a click, except that the current chart's card is handed to the
    // choosing callback too, so that a switcher opened on it closes there.
    void choose(const HoroscopePtr& chart);
    void closeChart(const HoroscopePtr& chart);
    // Gives the keys to the card `step` places from the chart's, among the open charts' cards;
    // none past either end.
    void focusNeighbour(const HoroscopePtr& chart, int step);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Leaving {
        HoroscopePtr chart;
        HoroscopePtr anchor;
    };
    struct Drag {
        HoroscopePtr chart;
        QPointer<strip_detail::StripCard> card;
        QPointer<strip_detail::DragCopy> copy;
        QPointer<strip_detail::DropZone> hover;
    };

    strip_detail::StripUnit* unitOf(const HoroscopePtr& chart) const;
    strip_detail::DropZone* zoneAt(const QPointF& globalPos) const;
    void setHover(strip_detail::DropZone* zone);
    void onAutoScroll(const QPointF& globalPos);
    void stopAutoScroll();
    void autoScrollTick();
    void removeLeaving(const Horoscope* chart);

    PreviewStripOptions m_options;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QLayout* m_layout = nullptr;
    strip_detail::DropZone* m_trailing = nullptr;
    qsizetype m_trailingTarget = 0;
    QHash<const Horoscope*, strip_detail::StripUnit*> m_units;

    QList<Leaving> m_leaving;
    QSet<const Horoscope*> m_entering;
    QList<HoroscopePtr> m_previous;

    Drag m_drag;
    QTimer* m_autoScrollTimer = nullptr;
    int m_autoScrollDirection = 0;
    QVariantAnimation* m_scrollAnimation = nullptr;
    bool m_building = false;

    ScopedSubscription m_onChange;
    ScopedSubscription m_onClose;
    ScopedSubscription m_onSwitch;
    ScopedSubscription m_onOpen;
    // A save clears a chart's unsaved mark without a switch or change.
    ScopedSubscription m_onSaved;
};

} // namespace orvelle
