#include "wheel/fonts.h"

#include "core/log.h"

#include <QFontDatabase>
#include <QStringList>

// A resource compiled into a static library is linked only when something names it.
static void initFontResources() { Q_INIT_RESOURCE(fonts); }

namespace orvelle {

namespace {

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

bool Fonts::load()
{
    static const bool loaded = registerFonts();
    return loaded;
}

} // namespace orvelle
