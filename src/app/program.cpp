#include "app/program.h"

#include "app/composition_root.h"
#include "app/derived_rows_fill.h"
#include "app/profile_lock.h"
#include "app/startup_dialogs.h"
#include "core/ending.h"
#include "core/heap.h"
#include "core/log.h"
#include "ui/window/my_app.h"
#include "wheel/fonts.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace orvelle {

namespace {

// Asked by a later start on the profile: the window, and the dialog standing over it, come to the
// front, out of the taskbar when minimised.
void comeForward(QWidget* window)
{
    for (QWidget* w : {window, QApplication::activeModalWidget()}) {
        if (!w)
            continue;
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        w->show();
        w->raise();
        w->activateWindow();
    }
}

} // namespace

int runProgram(int argc, char** argv, const std::function<void(QWidget&)>& beforeShow)
{
    Heap::keepFreedMemory();
    // While the application object connects to the display.
    Fonts::readSystemConfig();
    QApplication app(argc, argv);
    MessageBoxDialogs dialogs;
    QPointer<QWidget> shown;
    // Let go of after the root has closed the databases.
    std::optional<ProfileLock> profile;
    ProfileLock::Claim claim = ProfileLock::Claim::Owned;
    CompositionRoot root(&dialogs);

    // A failed start has been logged and shown; there is nothing to open without it.
    try {
        const bool owned = root.start([&](const QString& folder) {
            profile.emplace(folder, [&shown] { comeForward(shown); });
            claim = profile->claim();
            return claim == ProfileLock::Claim::Owned;
        });
        if (!owned) {
            if (claim == ProfileLock::Claim::HandedOver) {
                qCInfo(lcUi).noquote() << QStringLiteral("Orvelle is already running with this profile: it came forward");
                return 0;
            }
            qCWarning(lcUi).noquote() << QStringLiteral("Orvelle is already running with this profile and did not answer");
            dialogs.showAlreadyRunning();
            return 1;
        }
    } catch (const std::exception&) {
        return 1;
    }

    const std::unique_ptr<MyApp> window = root.createWindow();
    shown = window.get();
    if (beforeShow)
        beforeShow(*window);
    window->show();
    // Stored charts without the detailed search's rows get them, once, behind the window.
    (new DerivedRowsFill(window.get()))->start();
    // What start-up repaired on its own (a file kept aside, a shipped copy renewed), also on its
    // workers: each stays until the user closes it.
    const auto showNotices = [w = window.get()] { CompositionRoot::showNotices(*w); };
    QTimer::singleShot(0, window.get(), showNotices);
    root.whenCopiesReady(window.get(), showNotices);
    const int code = app.exec();
    // The window has gone: the copies and the check still under way stop at their next step, so
    // that the exit waits for no whole file.
    Ending::begin();
    return code;
}

} // namespace orvelle
