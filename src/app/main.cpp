#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvelle"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvelle"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Orvelle"));
    auto* label = new QLabel(QStringLiteral("Orvelle"));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
