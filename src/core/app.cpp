/*
 * Keeps one language code for the whole process behind a read-write lock and picks its starting
 * value. At start-up initLanguage weighs the saved setting against the system locale name, then
 * stores the choice through the same locked setter that later changes use.
 */
#include "core/app.h"

#include <QLocale>
#include <QReadWriteLock>
#include <QRegularExpression>

namespace orvelle {

namespace {
QReadWriteLock g_languageLock;
QString g_languageCode = QStringLiteral("en");

bool isSupported(const QString& code)
{
    return code == QLatin1String("hu") || code == QLatin1String("en");
}
} // namespace

QString App::currentLanguageCode()
{
    QReadLocker lock(&g_languageLock);
    return g_languageCode;
}

void App::setCurrentLanguageCode(const QString& code)
{
    QWriteLocker lock(&g_languageLock);
    g_languageCode = code;
}

QString App::chooseLanguageCode(const QString& settingCode, const QString& platformLocaleName)
{
    if (isSupported(settingCode))
        return settingCode;
    const qsizetype cut = platformLocaleName.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    // Without a separator the index is -1 and the name stays whole; "hu_HU" is cut at 2 and gives
    // "hu".
    const QString platform = cut < 0 ? platformLocaleName : platformLocaleName.left(cut);
    return isSupported(platform) ? platform : QStringLiteral("en");
}

void App::initLanguage(const QString& settingCode)
{
    setCurrentLanguageCode(chooseLanguageCode(settingCode, QLocale::system().name()));
}

} // namespace orvelle
