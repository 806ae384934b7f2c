// libFuzzer's functions for every program: the shared set-up, then the program's own.
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

namespace orvelle::fuzz {

__attribute__((weak)) void prepare() {}

namespace {

// The application object (data assets are found beside the program through it), and nothing a
// reader writes reaches the user's folders.
void setUp(char*** argv)
{
    static int argc = 1;
    static char* args[] = {(*argv)[0], nullptr};
    static QCoreApplication app(argc, args);
    static QTemporaryDir home;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    QCoreApplication::setOrganizationName(QStringLiteral("Orvelle"));
    QCoreApplication::setApplicationName(QStringLiteral("OrvelleFuzz"));
    // The program's lines would drown the fuzzer's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
}

} // namespace
} // namespace orvelle::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    orvelle::fuzz::setUp(argv);
    orvelle::fuzz::prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return orvelle::fuzz::testOne(data, size);
}
