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

std::mutex g_configMutex;
std::shared_future<void> g_config; // the last copy waits for the thread at exit

void waitForConfig()
{
    std::shared_future<void> config;
    {
        std::lock_guard lock(g_configMutex);
        config = g_config;
    }
    if (config.valid())
        config.wait();
}

bool registerFonts()
{
    // The font database's first use reads the same configuration: not twice at once.
    waitForConfig();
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

void Fonts::prepare()
{
    std::lock_guard lock(g_configMutex);
    if (!g_config.valid())
        g_config = std::async(std::launch::async, [] { FcInit(); }).share();
}

bool Fonts::load()
{
    static const bool loaded = registerFonts();
    return loaded;
}

} // namespace orvelle
