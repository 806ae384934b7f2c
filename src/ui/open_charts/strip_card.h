#pragma once
// A card of the open-charts strip: the preview on a rounded field (the primary colour for the
// current chart), the drag source, and the pair drop zone.
#include "ui/open_charts/strip_drop_zone.h"

#include <QPointF>

namespace orvelle {

class HoroscopePreview;
struct PreviewStripOptions;

namespace strip_detail {

class CardOverlay;

class StripCard : public DropZone {
public:
    // How far a name's row reaches into the card's padding, each side.
    static constexpr int kTitleReach = 6;

    StripCard(const PreviewStripOptions& options, HoroscopePtr chart, PreviewStrip* strip, QWidget* parent);

    const HoroscopePtr& chart() const { return m_chart; }
    HoroscopePreview* preview() const { return m_preview; }
    bool isCurrent() const { return m_current; }
    bool showsKeyFocus() const { return m_keyFocus && hasFocus(); }

    void setCurrent(bool current);
    void setLeaving(bool leaving);
    void setDragging(bool dragging);

    bool accepts(const HoroscopePtr& dragged) const override;
    void setHovered(bool hovered) override;
    bool overlayShown() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    HoroscopePtr m_chart;
    HoroscopePreview* m_preview;
    CardOverlay* m_overlay;
    bool m_current = false;
    bool m_leaving = false;
    bool m_pressed = false;
    bool m_middle = false;
    bool m_dragging = false;
    // The keys came here other than by a click: the card wears the highlight ring.
    bool m_keyFocus = false;
    QPointF m_pressPos;
};

} // namespace strip_detail
} // namespace orvelle
