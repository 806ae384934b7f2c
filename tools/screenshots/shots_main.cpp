// Writes pictures of the program to look at: the settings window, the main page, the wheel and
// the sign-in screen, in both themes and languages where they differ. Not a test: it checks
// nothing but that each picture was written. Run it under Xvfb with QT_QPA_PLATFORM=xcb for the
// real fonts (tools/README.md):
//     orvelle_screenshots FOLDER [--gtest_filter=SCENE*]
// Each run works in a private HOME, as the tests do.
#include "shots.h"

#include "route_pages.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>

namespace orvelle::shots {

namespace {
QString& outputFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString folder()
{
    return outputFolder();
}

bool save(QWidget* widget, const QString& name)
{
    const QString path = QDir(outputFolder()).filePath(name + QStringLiteral(".png"));
    if (widget->grab().save(path))
        return true;
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return false;
}

} // namespace orvelle::shots

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [--gtest_filter=SCENE*]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 2;
    }
    orvelle::shots::outputFolder() = folder;

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a private HOME\n");
        return 2;
    }
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvelle"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvelle"));
    // The pages the program registers as it composes its window, which the scenes open.
    orvelle::test::registerRoutePages();
    const int failed = RUN_ALL_TESTS();
    std::printf("pictures in %s\n", qPrintable(folder));
    return failed;
}
