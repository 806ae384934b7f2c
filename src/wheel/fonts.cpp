#include "wheel/fonts.h"

#include "core/log.h"

#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>
#include <future>
#include <mutex>

// A resource compiled into a static library is linked only when something names it.
static void initFontResources() { Q_INIT_RESOURCE(fonts); }

namespace orvelle {

namespace {

std::mutex g_prepareMutex;
// Their last copies wait for the threads at exit.
std::shared_future<void> g_config;
std::shared_future<void> g_prepared;

std::shared_future<void> startConfig()
{
    if (!g_config.valid())
        g_config = std::async(std::launch::async, [] { FcInit(); }).share();
    return g_config;
}

bool registerFonts()
{
    initFontResources();
    static const QStringList files = {
        QStringLiteral(":/fonts/Orvel.ttf"),
        QStringLiteral(":/fonts/Poppins-Light.ttf"),
        QStringLiteral(":/fonts/Poppins-Regular.ttf"),
        QStringLiteral(":/fonts/Poppins-Medium.ttf"),
        QStringLiteral(":/fonts/Poppins-SemiBold.ttf"),
        QStringLiteral(":/fonts/Poppins-Bold.ttf"),
    };
    bool all = true;
    for (const QString& file : files) {
        if (QFontDatabase::addApplicationFont(file) < 0) {
            qCWarning(lcWheel).noquote() << QStringLiteral("Font not loaded: ") + file;
            all = false;
        }
    }
    return all;
}

} // namespace

void Fonts::readSystemConfig()
{
    std::lock_guard lock(g_prepareMutex);
    startConfig();
}

void Fonts::prepare()
{
    std::lock_guard lock(g_prepareMutex);
    if (g_prepared.valid())
        return;
    // The font database locks itself for every call; a load() on another thread meanwhile
    // waits for this one's registration.
    g_prepared = std::async(std::launch::async, [config = startConfig()] {
                     config.wait();
                     load();
                     QFontDatabase::families(); // the system's fonts, listed once for every thread
                 }).share();
}

void Fonts::waitForPrepare()
{
    std::shared_future<void> prepared;
    {
        std::lock_guard lock(g_prepareMutex);
        prepared = g_prepared;
    }
    if (prepared.valid())
        prepared.wait();
}

bool Fonts::load()
{
    static const bool loaded = registerFonts();
    return loaded;
}

} // namespace orvelle
