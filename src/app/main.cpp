#include "app/composition_root.h"
#include "core/heap.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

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

    // The window.
    QMainWindow window;
    auto* label = new QLabel(QStringLiteral("Orvelle"));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1280, 800);
    root.attachWindow(window);
    window.show();

    return app.exec();
}
