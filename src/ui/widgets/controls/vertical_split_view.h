#pragma once
// Two panes side by side with a 16-pixel divider between them that is dragged or
// double-clicked. The right pane comes and goes (the frame panel); its width animates when it
// does. The split's state lives in a controller the main page owns, so the page can maximise
// and restore the right pane by setting the ratio.
#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>

class QVariantAnimation;

namespace orvelle {

class VerticalSplitViewController : public QObject {
    Q_OBJECT
public:
    static constexpr double kInitialRatio = 0.6;

    explicit VerticalSplitViewController(QObject* parent = nullptr) : QObject(parent) {}

    // The left pane's share of the usable width as read: 0 without a left pane, 1 without a
    // right pane, else the stored ratio.
    double ratio() const;
    double storedRatio() const { return m_ratio; }
    void setRatio(double ratio);

    QWidget* left() const { return m_left; }
    // Setting the same pane again does nothing; a first pane starts the ratio at 0.6.
    void setLeft(QWidget* left);
    QWidget* right() const { return m_right; }
    void setRight(QWidget* right);

    // The usable width: the view's width less the divider when the divider shows.
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double width);

    // The right pane's width: maxWidth x (1 - ratio as read).
    double width2() const { return m_maxWidth * (1.0 - ratio()); }

signals:
    void changed();

private:
    double m_ratio = kInitialRatio;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
    double m_maxWidth = 0;
};

class VerticalSplitView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDividerWidth = 16;
    // From this width a double-click returns to the 0.6 split.
    static constexpr int kWideWidth = 650;

    struct Options {
        double ratio = VerticalSplitViewController::kInitialRatio;
        std::chrono::milliseconds duration{250};
        QEasingCurve curve = easeInOut();
        std::function<void()> onAnimationEnd;
        bool animate = true;
    };
    // The ease-in-out curve: cubic Bézier (0.42, 0) (0.58, 1).
    static QEasingCurve easeInOut();

    // The view owns its panes; a pane that is replaced or removed is deleted.
    VerticalSplitView(VerticalSplitViewController* controller, QWidget* left, QWidget* right, Options options,
                      QWidget* parent = nullptr);
    ~VerticalSplitView() override;

    VerticalSplitViewController* controller() const { return m_controller; }
    void setLeft(QWidget* left);
    // A new right pane, or none to close it. The pane it replaces is deleted, or only hidden
    // when kept (its owner then decides what becomes of it).
    void setRight(QWidget* right, bool keepReplaced = false);
    // The ratio the parent asks for; a change animates the right pane to it.
    void setRatio(double ratio);
    void setAnimate(bool animate) { m_options.animate = animate; }
    // The right pane's least width, asked at each layout: an open pane is drawn at least this
    // wide (at most the whole), whatever the ratio says; a drag starts from the width drawn.
    void setLeastWidth2(std::function<int()> least) { m_leastWidth2 = std::move(least); }
    // Lays the panes out again from the controller (after the parent set its ratio).
    void relayout() { layoutPanes(); }

    // The right pane's width as drawn.
    double drawnWidth2() const { return m_width2; }
    QWidget* divider() const { return m_divider; }
    // The running width change, or null.
    QVariantAnimation* widthAnimation() const { return m_animation; }
    bool isDragging() const { return m_dragging; }

    // The divider's gestures (the divider widget calls these).
    void dragStart();
    void dragUpdate(double dx);
    void dragEnd();
    void doubleClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPanes();
    void updateMaxWidth();
    void animateWidth2(double from, double to);
    bool dividerShown() const;
    // The controller's right width, raised to the pane's least width while the pane is open.
    double targetWidth2() const;

    VerticalSplitViewController* m_controller;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
    QWidget* m_divider;
    Options m_options;
    QVariantAnimation* m_animation = nullptr;
    double m_width2 = 0;
    bool m_dragging = false;
    std::function<int()> m_leastWidth2;
};

} // namespace orvelle
