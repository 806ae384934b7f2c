#include "app/composition_root.h"
#include "core/heap.h"

#include "ui/window/home_page.h"
#include "ui/window/home_screen.h"
#include "ui/window/main_page.h"
#include "ui/window/my_app.h"
#include "ui/widgets/theme_host.h"
#include "ui/transits/transit_pages.h"
#include "ui/print/print_preview_screen.h"
#include "ui/widgets/quick_search_field.h"

#include <QApplication>

int main(int argc, char** argv)
{
    orvelle::Heap::keepFreedMemory();
    QApplication app(argc, argv);
    orvelle::CompositionRoot root;

    // A failed start has been logged; there is nothing to show without it.
    try {
        root.start();
    } catch (const std::exception&) {
        return 1;
    }

    // The window: the root view follows the title itself.
    orvelle::HomeScreen::registerPage();
    orvelle::HomePage::setQuickSearchBuilder([](QWidget* parent) { return new orvelle::QuickSearch(true, parent); });
    orvelle::MainPage::registerBuilder();
    orvelle::registerTransitPages();
    orvelle::PrintPreviewScreen::registerPage();
    orvelle::MyApp window(orvelle::ThemeHost::storedMode());
    // Our own caption replaces the system's.
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.show();
    return app.exec();
}
