#include "app/composition_root.h"
#include "app/startup_dialogs.h"
#include "core/heap.h"
#include "storage/startup_notices.h"

#include "ui/shell/home_page.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/main_page.h"
#include "ui/shell/my_app.h"
#include "ui/shell/theme_host.h"
#include "ui/widgets/quick_search_field.h"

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

    // The window: the root view follows the title itself.
    orvelle::HomeScreen::registerPage();
    orvelle::HomePage::setQuickSearchBuilder([](QWidget* parent) { return new orvelle::QuickSearch(true, parent); });
    orvelle::MainPage::registerBuilder();
    orvelle::MyApp window(orvelle::ThemeHost::storedMode());
    // Our own caption replaces the system's.
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.show();
    // What start-up repaired on its own (a file kept aside, a shipped copy renewed).
    QTimer::singleShot(0, &window, [&window] {
        for (const QString& notice : orvelle::StartupNotices::take())
            orvelle::toast(&window, notice, orvelle::ToastType::error);
    });
    return app.exec();
}
