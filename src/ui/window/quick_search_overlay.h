#pragma once
// The home screen's quick search over everything (Ctrl+K): the screen blurred and darkened,
// and above it a round card with the quick-search field that fades in while it slides down
// 120 px into place, 50 px below the top. A click beside the card closes it.
#include "ui/widgets/overlays/backdrop_overlay.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QFrame;
class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace orvelle {

class DropShadow;
class QuickSearchTextField;

class QuickSearchOverlay : public BackdropOverlay {
    Q_OBJECT
public:
    static constexpr int kTop = 50;
    static constexpr int kSlide = 120;
    static constexpr int kWidth = 600;

    // onDismiss runs on a click beside the card and after a chart was chosen.
    QuickSearchOverlay(QWidget* screen, std::function<void()> onDismiss);

    // Fades in or out (220 ms, or at once with animations off).
    void setShown(bool shown);
    // Styles the card and makes its shadow while hidden, so that the first opening does not.
    void prepare();
    bool isShown() const { return m_shown; }
    // 0 hidden .. 1 in place.
    double progress() const { return m_progress; }

    QuickSearchTextField* field() const { return m_field; }
    QFrame* card() const { return m_card; }
    // How many suggestions the list shows before it scrolls, for a window height.
    static int maxOptionsFor(int windowHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    // The card in the theme's colours; set only when they changed, as a new style sheet styles
    // the whole card again.
    void applyLook();

    QWidget* m_screen;
    std::function<void()> m_onDismiss;
    QFrame* m_card;
    DropShadow* m_shadow;
    QWidget* m_box;
    QuickSearchTextField* m_field;
    QVariantAnimation* m_animation;
    QPointer<QGraphicsOpacityEffect> m_fade;
    bool m_shown = false;
    double m_progress = 0;
};

} // namespace orvelle
