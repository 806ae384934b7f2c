// The per-thread settings slot of App.
#include "core/app.h"

#include "core/log.h"
#include "core/settings/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QSettings>
#include <memory>

namespace orvelle {

namespace {
thread_local std::unique_ptr<Settings> t_settings;

// The store writes plain ASCII text; its reader takes random bytes for keys without a complaint.
bool isText(const QString& path)
{
    if (QFileInfo(path).isDir())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // absent, or unreadable: the store's own status tells
    const QByteArray bytes = file.read(1 << 20);
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = decoder(bytes);
    return !decoder.hasError() && !bytes.contains('\0');
}

Settings readStored()
{
    QSettings store;
    // A store that cannot be read (random bytes, a folder in its place) is left as it is until
    // the user saves.
    if (store.status() != QSettings::NoError || !isText(store.fileName())) {
        qCWarning(lcCore).noquote() << QStringLiteral("Preferences %1 could not be read (%2), using the defaults")
                                           .arg(store.fileName(), store.status() == QSettings::AccessError
                                                                      ? QStringLiteral("access error")
                                                                      : QStringLiteral("not a preferences file"));
        return Settings();
    }
    if (!store.contains(QStringLiteral("settings")))
        return Settings();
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
