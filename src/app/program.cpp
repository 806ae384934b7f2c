#include "app/program.h"

#include "app/composition_root.h"
#include "app/derived_rows_fill.h"
#include "app/startup_dialogs.h"
#include "core/ending.h"
#include "core/heap.h"
#include "ui/window/my_app.h"
#include "wheel/fonts.h"

#include <QApplication>
#include <QTimer>

namespace orvelle {

int runProgram(int argc, char** argv, const std::function<void(QWidget&)>& beforeShow)
{
    Heap::keepFreedMemory();
    // While the application object connects to the display.
    Fonts::readSystemConfig();
    QApplication app(argc, argv);
    MessageBoxDialogs dialogs;
    CompositionRoot root(&dialogs);

    // A failed start has been logged and shown; there is nothing to open without it.
    try {
        root.start();
    } catch (const std::exception&) {
        return 1;
    }

    const std::unique_ptr<MyApp> window = root.createWindow();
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
