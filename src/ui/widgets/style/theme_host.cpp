/*
 * Chooses between the light and dark theme and restyles the application with it. The mode either
 * fixes the brightness or leaves it to the desktop's scheme. setMode() and a desktop change both
 * end in apply(), which records the brightness it used. Later desktop signals are compared with
 * that record.
 */
#include "ui/widgets/style/theme_host.h"

#include "core/app.h"
#include "core/log.h"
#include "ui/widgets/style/app_style.h"

#include <QPointer>
#include <QSettings>

namespace orvelle {

namespace {
const QString kModeKey = QStringLiteral("theme_mode");
// Holds the host constructed last and turns null by itself when that host is destroyed.
QPointer<ThemeHost> g_instance;
} // namespace

ThemeHost::ThemeHost(ThemeMode mode, std::unique_ptr<SystemColorScheme> system, QObject* parent)
    : QObject(parent), m_mode(mode), m_system(std::move(system))
{
    g_instance = this;
    if (m_system) {
        connect(m_system.get(), &SystemColorScheme::changed, this, [this] {
            if (m_mode == ThemeMode::system && brightness() != m_applied)
                apply();
        });
    }
}

ThemeHost* ThemeHost::instance()
{
    return g_instance;
}

Brightness ThemeHost::brightness() const
{
    switch (m_mode) {
    case ThemeMode::light:
        return Brightness::light;
    case ThemeMode::dark:
        return Brightness::dark;
    case ThemeMode::system:
        break;
    }
    return m_system ? m_system->brightness() : Brightness::light;
}

ThemeData ThemeHost::theme() const
{
    return brightness() == Brightness::dark ? DarkTheme::of().themeData : LightTheme::of().themeData;
}

void ThemeHost::apply()
{
    const ThemeData t = theme();
    // The first run replaces no theme of this host, so only changed() is emitted.
    if (m_hasApplied)
        emit aboutToChange();
    AppStyle::apply(t);
    m_applied = t.brightness();
    m_hasApplied = true;
    emit changed();
}

void ThemeHost::setMode(ThemeMode mode)
{
    m_mode = mode;
    if (App::hasSettings())
        App::settings().themeMode = mode;
    // Settings and storage hold the new mode before apply(), so listeners of changed() already
    // find it there.
    storeMode(mode);
    apply();
    emit modeSet();
}

ThemeMode ThemeHost::storedMode()
{
    try {
        const QVariant v = App::keyStorage().value(kModeKey);
        bool ok = false;
        const int index = v.toInt(&ok);
        // Text that is no number clears ok, and 7 is out of range; both end as system.
        if (ok && index >= 0 && index <= 2)
            return ThemeMode(index);
    } catch (const std::exception& e) {
        qCInfo(lcUi).noquote() << QStringLiteral("Theme mode not read: ") + QString::fromUtf8(e.what());
    }
    return ThemeMode::system;
}

void ThemeHost::storeMode(ThemeMode mode)
{
    try {
        App::keyStorage().setValue(kModeKey, int(mode));
    } catch (const std::exception& e) {
        qCInfo(lcUi).noquote() << QStringLiteral("Theme mode not stored: ") + QString::fromUtf8(e.what());
    }
}

} // namespace orvelle
