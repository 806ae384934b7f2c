#include "core/app.h"
#include "core/heap.h"

#include "ui/shell/home_screen.h"
#include "ui/shell/my_app.h"
#include "ui/shell/theme_host.h"

#include <QApplication>

int main(int argc, char** argv)
{
    orvelle::Heap::keepFreedMemory();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvelle"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvelle"));

    // A failed start has been logged by App::init; there is nothing to show without it.
    try {
        orvelle::App::init();
    } catch (const std::exception&) {
        return 1;
    }

    orvelle::HomeScreen::registerPage();
    orvelle::MyApp root(orvelle::ThemeHost::storedMode());
    // Our own caption replaces the system's.
    root.setWindowFlag(Qt::FramelessWindowHint);
    root.show();
    return app.exec();
}
