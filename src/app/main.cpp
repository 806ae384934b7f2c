#include "app/composition_root.h"
#include "core/heap.h"
#include "ui/window/my_app.h"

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

    const std::unique_ptr<orvelle::MyApp> window = root.createWindow();
    window->show();
    return app.exec();
}
