#pragma once
// Short notices at the top right of the window: a title, a kind, a close button; each one
// closes itself after three seconds.
#include <QFrame>
#include <chrono>
#include <functional>

class QLabel;
class QToolButton;

namespace orvelle {

enum class ToastType { success, error };

// Starts the self-closing timer of a toast: after the delay, call the function unless the
// context object is gone. Tests install one that fires when they say.
using ToastScheduler = std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> fire)>;

class Toast : public QFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds lifetime{3000};
    static constexpr std::chrono::milliseconds transition{200};

    // An error toast over the context's window.
    static void error(QWidget* context, const QString& text);
    // Replaces the timer that closes toasts; an empty function restores QTimer.
    static void setScheduler(ToastScheduler scheduler);

    Toast(QWidget* host, const QString& title, ToastType type);

    QString title() const;
    ToastType type() const { return m_type; }
    // Fades out and deletes itself; closed() is emitted when it starts to go.
    void dismiss();
    bool isClosing() const { return m_closing; }

signals:
    void closed();

private:
    QLabel* m_title = nullptr;
    ToastType m_type;
    bool m_closing = false;
};

// A notice over the context's window (the topmost window holding it), success unless said.
void toast(QWidget* context, const QString& text, ToastType type = ToastType::success);

} // namespace orvelle
