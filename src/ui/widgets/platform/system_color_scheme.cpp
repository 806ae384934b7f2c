/*
 * Picks light or dark from two sources stacked on each other. create() puts a portal reader over a
 * stored palette when the session bus is connected, and hands out the palette alone otherwise. The
 * portal reader asks for the value once on construction and then listens for changes; both paths
 * end in take(), which stores the number and emits changed() only if the resulting brightness
 * differs. Until a usable number has arrived, the fallback answers.
 */
#include "ui/widgets/platform/system_color_scheme.h"

#include "core/log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>

namespace orvelle {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// Read answers a variant that may itself hold the variant of the value.
QVariant unwrap(QVariant v)
{
    // A loop, since the nesting depth varies: a variant holding a variant holding 1 comes out as
    // plain 1, and an unwrapped value passes through untouched.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = qvariant_cast<QDBusVariant>(v).variant();
    return v;
}
} // namespace

std::unique_ptr<SystemColorScheme> SystemColorScheme::create()
{
    auto fallback = std::make_unique<PaletteColorScheme>();
    if (!QDBusConnection::sessionBus().isConnected())
        return fallback;
    return std::make_unique<PortalColorScheme>(std::move(fallback));
}

PaletteColorScheme::PaletteColorScheme() : m_palette(QGuiApplication::palette()) {}

PaletteColorScheme::PaletteColorScheme(const QPalette& platform) : m_palette(platform) {}

Brightness PaletteColorScheme::brightness() const
{
    return brightnessOf(m_palette);
}

Brightness PaletteColorScheme::brightnessOf(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so a grey window of 127 is dark and one of 128 is light.
    return palette.color(QPalette::Window).lightness() < 128 ? Brightness::dark : Brightness::light;
}

PortalColorScheme::PortalColorScheme(std::unique_ptr<SystemColorScheme> fallback) : m_fallback(std::move(fallback))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Subscribed before the first read, so a change made while that read is under way is not
    // missed.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read();
}

std::optional<Brightness> PortalColorScheme::brightnessOf(uint value)
{
    if (value == 1)
        return Brightness::dark;
    if (value == 2)
        return Brightness::light;
    return std::nullopt;
}

Brightness PortalColorScheme::brightness() const
{
    if (m_value)
        if (auto b = brightnessOf(*m_value))
            return *b;
    return m_fallback->brightness();
}

void PortalColorScheme::read()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kGroup << kKey;
    // Asynchronous with a limit of 2000 ms, so a slow portal does not hold up the constructor. As
    // a child of this object the watcher goes away with it.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return; // no portal: the palette decides
        take(reply.arguments().constFirst());
    });
}

void PortalColorScheme::take(const QVariant& value)
{
    const QVariant v = unwrap(value);
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    if (!ok)
        return;
    // Taken before m_value is overwritten. Over a light fallback, a first answer of 2 emits
    // nothing, and a later 1 does.
    const Brightness before = brightness();
    m_value = scheme;
    if (brightness() != before)
        emit changed();
}

void PortalColorScheme::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // The signal reports other settings too, and their values must not reach take().
    if (group == kGroup && key == kKey)
        take(value.variant());
}

} // namespace orvelle
