// The per-thread settings slot of App.
#include "core/app.h"

#include "core/assets.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/log.h"
#include "core/settings/settings.h"
#include "core/settings/settings_notice.h"
#include "core/text/texts.h"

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

Tr asideNotice(const QString& aside)
{
    // The name alone: the folder is the store's own, and the log holds the full path.
    const QString name = QFileInfo(aside).fileName();
    return Tr{QStringLiteral("A beállítások nem olvashatók, ezért az alapértékek érvényesek. A beállítási fájl "
                             "ugyanabban a mappában megmaradt ezen a néven: %1")
                  .arg(name),
              QStringLiteral("The settings could not be read, so the defaults are in use. The preferences file "
                             "was kept in the same folder as %1")
                  .arg(name)};
}

Settings readStored(Tr* notice)
{
    QSettings store;
    // A store that cannot be read (random bytes, a folder in its place) would be replaced by the
    // next save: it goes aside first.
    if (store.status() != QSettings::NoError || !isText(store.fileName())) {
        const QString path = store.fileName();
        qCWarning(lcCore).noquote() << QStringLiteral("Preferences %1 could not be read (%2), using the defaults")
                                           .arg(path, store.status() == QSettings::AccessError
                                                          ? QStringLiteral("access error")
                                                          : QStringLiteral("not a preferences file"));
        if (!notice)
            return Settings();
        Tr told;
        try {
            const QString aside = keepAside(path);
            qCWarning(lcCore).noquote() << QStringLiteral("Preferences %1 kept aside as %2").arg(path, aside);
            told = asideNotice(aside);
        } catch (const Error& e) {
            qCWarning(lcCore).noquote() << e.message();
            told = Tr{QStringLiteral("A beállítási fájl nem olvasható (%1), ezért az alapértékek érvényesek.").arg(path),
                      QStringLiteral("The preferences file cannot be read (%1), so the defaults are in use.").arg(path)};
        }
        *notice = told;
        return Settings();
    }
    if (!store.contains(QStringLiteral("settings")))
        return Settings();
    const QString text = store.value(QStringLiteral("settings")).toString();
    QString failure;
    try {
        const Json map = parseJson(text);
        if (!map.is_object())
            throw Error(QStringLiteral("the stored text is not a JSON object"));
        return Settings::fromMap(map);
    } catch (const Error& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    qCWarning(lcCore).noquote() << QStringLiteral("Settings could not be read, using the defaults: %1").arg(failure);
    if (!notice)
        return Settings();
    // The rest of the store (the account, the window) still reads; a copy keeps the text the
    // next save replaces.
    try {
        const QString aside = copyAside(store.fileName());
        qCWarning(lcCore).noquote() << QStringLiteral("Preferences %1 copied aside as %2").arg(store.fileName(), aside);
        *notice = asideNotice(aside);
    } catch (const Error& e) {
        qCWarning(lcCore).noquote() << e.message();
        *notice = Tr{QStringLiteral("A beállítások nem olvashatók, ezért az alapértékek érvényesek."),
                         QStringLiteral("The settings could not be read, so the defaults are in use.")};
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
    t_settings = std::make_unique<Settings>(readStored(nullptr));
    return *t_settings;
}

Settings& loadSettingsTelling(Tr& notice)
{
    t_settings = std::make_unique<Settings>(readStored(&notice));
    return *t_settings;
}

bool App::applySettings()
{
    return settings().save();
}

} // namespace orvelle
