#pragma once
// Short notices at the top right of the window: a title, a kind, a close button; each one
// closes itself after three seconds, except one that must be read (a file kept aside), which
// stays until its close button is pressed. A notice covers no control: it stands below the
// window's own header (any widget marked with keepToastsBelow), a click anywhere on it but its
// close button reaches what lies beneath, and that button stands where no control is.
#include <QFrame>
#include <chrono>
#include <functional>

class QLabel;
class QToolButton;

namespace orvelle {

enum class ToastType { success, error };
enum class ToastLife { timed, untilClosed };

// Starts the self-closing timer of a toast: after the delay, call the function unless the
// context object is gone.
using ToastScheduler = std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> fire)>;

class Toast : public QFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds lifetime{3000};
    static constexpr std::chrono::milliseconds transition{200};

    // An error toast over the context's window.
    static void error(QWidget* context, const QString& text);

    // The scheduler starts the timer that closes a timed toast; none: a QTimer.
    Toast(QWidget* host, const QString& title, ToastType type, const ToastScheduler& scheduler = {},
          ToastLife life = ToastLife::timed);

    ~Toast() override;

    QString title() const;
    ToastType type() const { return m_type; }
    // The toast's one control. It is the window's child, laid over the toast's corner, so that
    // the toast itself can let every other click through.
    QToolButton* closeButton() const { return m_close; }
    ToastLife life() const { return m_life; }
    // Fades out and deletes itself; closed() is emitted when it starts to go.
    void dismiss();
    bool isClosing() const { return m_closing; }

signals:
    void closed();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class ToastHost;
    void placeClose();
    // Where the close button stands within the toast at its present size.
    QRect closeSlotRect();

    QLabel* m_title = nullptr;
    QToolButton* m_close = nullptr;
    QWidget* m_closeSlot = nullptr;
    ToastType m_type;
    ToastLife m_life;
    bool m_closing = false;
};

// Keeps the toasts of one window stacked at its top right as the window resizes and toasts
// come and go, and gives them the window's scheduler. Made with a window's first toast, or
// beforehand with a scheduler of one's own (tests close toasts when they say).
class ToastHost : public QObject {
public:
    explicit ToastHost(QWidget* window, ToastScheduler scheduler = {});
    // The window's host, made now when it has none.
    static ToastHost* of(QWidget* window);
    // Toasts stand below the widget while it is shown (a window's header: its caption buttons
    // and menus are never covered).
    static void keepToastsBelow(QWidget* widget);

    const ToastScheduler& scheduler() const { return m_scheduler; }
    void relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Layout {
        // Where the first toast's top goes: below every shown header of the window.
        int firstTop;
        // The shown controls of the window, in its coordinates.
        QList<QRect> controls;
    };
    Layout shownLayout() const;

    QWidget* m_window;
    ToastScheduler m_scheduler;
};

// A notice over the context's window (the topmost window holding it), success unless said; none
// without a window.
Toast* toast(QWidget* context, const QString& text, ToastType type = ToastType::success,
             ToastLife life = ToastLife::timed);

} // namespace orvelle
