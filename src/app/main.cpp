#include "core/app.h"
#include "core/heap.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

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

    QMainWindow window;
    orvelle::App::setWindowTitleListener([&window](const QString& title) { window.setWindowTitle(title); });
    auto* label = new QLabel(QStringLiteral("Orvelle"));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
