// Benchmarks run with a Qt application object (fonts, painting) and a private HOME.
#include "bench_support.h"
#include "core/heap.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    // As the program itself runs.
    orvelle::Heap::keepFreedMemory();
    // Declared before the application object, so it is destroyed after it and the folder is still
    // there while the application shuts down.
    QTemporaryDir home;
    const QByteArray root = home.path().toUtf8();
    // Set before QApplication exists, so paths looked up later fall inside the temporary folder.
    // The XDG variables are set too because inherited values would take precedence over HOME.
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvelle"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvelle"));
    benchmark::Initialize(&argc, argv);
    // Initialize has taken its own flags out of argv, so a leftover argument such as a mistyped
    // flag ends the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& work : bench::beforeAppEnds())
        work();
    return 0;
}
