#include "app/composition_root.h"
#include "app/startup_dialogs.h"
#include "core/heap.h"
#include "storage/startup_notices.h"
#include "ui/window/my_app.h"

#include "ui/widgets/toast.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    orvelle::Heap::keepFreedMemory();
    QApplication app(argc, argv);
    orvelle::MessageBoxDialogs dialogs;
    orvelle::CompositionRoot root(&dialogs);

    // A failed start has been logged and shown; there is nothing to open without it.
    try {
        root.start();
    } catch (const std::exception&) {
        return 1;
    }

    const std::unique_ptr<orvelle::MyApp> window = root.createWindow();
    window->show();
    // What start-up repaired on its own (a file kept aside, a shipped copy renewed).
    QTimer::singleShot(0, window.get(), [w = window.get()] {
        for (const QString& notice : orvelle::StartupNotices::take())
            orvelle::toast(w, notice, orvelle::ToastType::error);
    });
    return app.exec();
}
