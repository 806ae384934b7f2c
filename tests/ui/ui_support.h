#pragma once
// What the window tests share: settings with animations off, a language switch, a light desktop,
// a shown host window, typing over a field, waiting on the event loop, captured log lines and a
// toast timer that fires on demand.
#include "core/app.h"
#include "core/log.h"
#include "support/key_storage.h"
#include "support/log_capture.h"
#include "support/account_state.h"
#include "support/theme_state.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/overlays/toast.h"
#include "ui/widgets/platform/system_color_scheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace orvelle::test {

inline void quietUi(bool animations = false)
{
    Settings s;
    s.animationsEnabled = animations;
    App::setSettings(s);
}

inline void useLanguage(const QString& code)
{
    const LogCapture quiet;
    App::setCurrentLanguageCode(code);
    Texts::init();
}

// Runs the event loop until the condition holds or the time is up. The time only bounds a
// failure: a sanitizer's build under load takes many times a plain build's.
template <class F>
bool waitFor(F condition, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(1);
    }
    return true;
}

// Enough rounds for a dialog made in pieces (the chart editor's three) to open.
inline void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// A shown top-level window of the given size.
inline std::unique_ptr<QWidget> hostWindow(int width = 1000, int height = 700)
{
    auto w = std::make_unique<QWidget>();
    w->resize(width, height);
    w->show();
    settle();
    return w;
}

// Types over a line edit's whole text.
inline void typeOver(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Runs three rounds of the event loop: a queued call, and what it queues in turn, arrive.
inline void drain()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The open dialog whose content is of type T, or null.
template <class T>
T* openContent(QWidget* window)
{
    for (AppDialog* d : window->findChildren<AppDialog*>())
        if (!d->isClosing())
            if (auto* t = qobject_cast<T*>(d->content()))
                return t;
    return nullptr;
}

// The open dialog over a window, or null.
inline AppDialog* openDialog(QWidget* host)
{
    for (AppDialog* d : host->findChildren<AppDialog*>())
        if (!d->isClosing())
            return d;
    return nullptr;
}


// Holds the self-closing of every toast over the attached windows until the test fires it.
struct ManualToastTimer {
    struct Pending {
        std::chrono::milliseconds delay;
        QPointer<QObject> context;
        std::function<void()> fire;
    };
    std::vector<Pending> pending;
    ManualToastTimer() = default;
    explicit ManualToastTimer(QWidget* window) { attach(window); }
    ManualToastTimer(const ManualToastTimer&) = delete;
    ManualToastTimer& operator=(const ManualToastTimer&) = delete;
    // The windows' hosts go with the timer; their next toasts close by themselves again.
    ~ManualToastTimer()
    {
        for (const QPointer<ToastHost>& host : hosts)
            delete host.data();
    }
    // The toasts over the widget's window from now on.
    void attach(QWidget* widget)
    {
        hosts.append(new ToastHost(widget->window(), [this](std::chrono::milliseconds d, QObject* c, std::function<void()> f) {
            pending.push_back({d, c, std::move(f)});
        }));
    }
    QList<QPointer<ToastHost>> hosts;
    void fireAll()
    {
        auto due = std::move(pending);
        pending.clear();
        for (auto& p : due)
            if (p.context)
                p.fire();
    }
};

} // namespace orvelle::test

namespace orvelle::test {

// A desktop that prefers light, whatever the machine running the tests prefers.
class LightDesktopScheme : public SystemColorScheme {
public:
    Brightness brightness() const override { return Brightness::light; }
};

// Whether one line of dark text drawn in the area of the image ends in a letter cut at its
// right edge rather than in an ellipsis: in the last two inked columns, ink stands above the
// lower third of the text's height (an ellipsis inks only at the baseline).
inline bool endsInACutLetter(const QImage& image, const QRect& area)
{
    // A translucent widget grabbed alone is judged as drawn on white.
    const auto onWhite = [](QRgb p) { return (qGray(p) * qAlpha(p) + 255 * (255 - qAlpha(p))) / 255; };
    QList<QList<int>> columns;
    for (int x = area.left(); x <= area.right(); ++x) {
        QList<int> rows;
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (onWhite(image.pixel(x, y)) < 128)
                rows << y;
        columns << rows;
    }
    qsizetype last = columns.size() - 1;
    while (last >= 0 && columns[last].isEmpty())
        --last;
    if (last < 1)
        return false;
    int top = area.bottom();
    for (const QList<int>& rows : columns)
        if (!rows.isEmpty())
            top = std::min(top, rows.first());
    const int bottom = columns[last].last();
    for (qsizetype x = last - 1; x <= last; ++x)
        for (int y : columns[x])
            if (y < bottom - (bottom - top) / 3)
                return true;
    return false;
}

} // namespace orvelle::test
