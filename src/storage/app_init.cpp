// Start-up of the UI thread; declared with App in core, defined here because it prepares
// the databases and the ephemeris files, which belong to this layer and the one below.
#include "core/app.h"

#include "calc/ephemeris.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "storage/ephemeris_files.h"
#include "storage/horoscope_manager.h"
#include "storage/startup.h"

#include <QLocale>
#include <QTimeZone>

namespace orvelle {

namespace {
std::function<void()> g_accountRestore;
}

void App::setAccountRestore(std::function<void()> restore)
{
    g_accountRestore = std::move(restore);
}

void App::init()
{
    try {
        setDesktop(true);
        // The window shows this once it is ready.
        setTitle(QStringLiteral("Orvelle"));

        // The databases' folder is the support folder.
        DB::initPath();
        setSupportPath(DB::folder());

        openKeyStorage();
        Startup::run();
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Start-up failed: ") + QString::fromUtf8(e.what());
        throw;
    }
}

void App::initIsolate()
{
    eph::initThread(getEpheFilesPath());
    openKeyStorage();
    loadSettings();
}

void App::disposeIsolate()
{
    eph::closeThread();
}

void Startup::run()
{
    // Stored settings that name no language take the current one: the platform's, not whatever
    // the code held before.
    App::initLanguage(QString());
    App::loadSettings();

    App::initLanguage(App::settings().languageCode);
    QLocale::setDefault(QLocale(App::currentLanguageCode()));
    Texts::init();

    if (g_accountRestore)
        g_accountRestore();

    installEphemeris();
    loadTimeZones();
    DB::init();
    HoroscopeManager::init();
}

QStringList Startup::installEphemeris()
{
    const QString folder = App::getEpheFilesPath();
    qCInfo(lcStorage).noquote() << QStringLiteral("Ephemeris init: ") + folder;
    const QStringList copied = EphemerisFiles::install(EphemerisFiles::packagedFolder(), folder);
    if (!copied.isEmpty())
        qCInfo(lcStorage).noquote() << QStringLiteral("Ephemeris files copied: %1").arg(copied.size());
    eph::setDefaultDataPath(folder);
    return copied;
}

void Startup::loadTimeZones()
{
    const int zones = int(QTimeZone::availableTimeZoneIds().size());
    if (zones == 0)
        throw Error(QStringLiteral("The system time-zone database is missing (install tzdata)"));
    qCInfo(lcStorage).noquote() << QStringLiteral("Time zones: %1").arg(zones);
}

} // namespace orvelle
