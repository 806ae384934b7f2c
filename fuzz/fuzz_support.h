#pragma once
// What every entry point shares: a private HOME, the program's log kept quiet, and the
// input as text.
#include "core/log.h"

#include <QLoggingCategory>
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace orvelle::fuzz {

// Once per process, from LLVMFuzzerInitialize: the application object (data assets are found
// beside the program through it), and nothing a reader writes reaches the user's folders.
inline void setUp(char*** argv)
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

inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace orvelle::fuzz
