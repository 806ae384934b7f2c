// The per-thread settings slot of App.
#include "core/app.h"

#include "core/log.h"
#include "core/settings/settings.h"

#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace orvelle {

namespace {
thread_local std::unique_ptr<Settings> t_settings;

Settings readStored()
{
    QSettings store;
    // A store that cannot be read (random bytes, a folder in its place) is left as it is until
    // the user saves.
    if (store.status() != QSettings::NoError) {
        qCWarning(lcCore).noquote() << QStringLiteral("Preferences %1 could not be read (%2), using the defaults")
                                           .arg(store.fileName(), store.status() == QSettings::AccessError
                                                                      ? QStringLiteral("access error")
                                                                      : QStringLiteral("format error"));
        return Settings();
    }
    if (!store.contains(QStringLiteral("settings"))) {
        // The store writes keys and nothing else: a file with none readable is damaged.
        const QFileInfo file(store.fileName());
        if (file.size() > 0 && store.allKeys().isEmpty())
            qCWarning(lcCore).noquote()
                << QStringLiteral("Preferences %1 could not be read (no readable key), using the defaults").arg(store.fileName());
        return Settings();
    }
    const QString text = store.value(QStringLiteral("settings")).toString();
    try {
        const Json map = parseJson(text);
        if (!map.is_object())
            throw Error(QStringLiteral("the stored text is not a JSON object"));
        return Settings::fromMap(map);
    } catch (const Error& e) {
        qCWarning(lcCore).noquote()
            << QStringLiteral("Settings could not be read, using the defaults: %1").arg(e.message());
    } catch (const std::exception& e) {
        qCWarning(lcCore).noquote()
            << QStringLiteral("Settings could not be read, using the defaults: %1").arg(QString::fromUtf8(e.what()));
    }
    return Settings();
}
} // namespace

Settings& App::settings()
{
    if (!t_settings)
        throw Error(QStringLiteral("The settings of this thread have not been loaded yet"));
    return *t_settings;
}

bool App::hasSettings()
{
    return bool(t_settings);
}

void App::setSettings(const Settings& settings)
{
    t_settings = std::make_unique<Settings>(settings);
}

void App::clearSettings()
{
    t_settings.reset();
}

Settings& App::loadSettings()
{
    t_settings = std::make_unique<Settings>(readStored());
    return *t_settings;
}

bool App::applySettings()
{
    return settings().save();
}

} // namespace orvelle
