#pragma once
// Whether the desktop prefers light or dark. Qt 6.4 has no call for it: the freedesktop
// portal's "color-scheme" is read over D-Bus where a portal runs, else the lightness of the
// platform palette as it was before the program put its own palette in place.
#include "wheel/themes.h"

#include <QObject>
#include <QDBusVariant>
#include <QPalette>
#include <memory>
#include <optional>

namespace orvelle {

class SystemColorScheme : public QObject {
    Q_OBJECT
public:
    ~SystemColorScheme() override = default;
    virtual Brightness brightness() const = 0;

    // The portal where the session bus offers one, over the palette as a fallback.
    static std::unique_ptr<SystemColorScheme> create();

signals:
    void changed();
};

// Light or dark from a palette's window colour.
class PaletteColorScheme : public SystemColorScheme {
    Q_OBJECT
public:
    // The application palette as it is now; take it before the program sets its own.
    PaletteColorScheme();
    explicit PaletteColorScheme(const QPalette& platform);
    Brightness brightness() const override;
    static Brightness brightnessOf(const QPalette& palette);

private:
    QPalette m_palette;
};

// org.freedesktop.portal.Settings, namespace "org.freedesktop.appearance", key "color-scheme":
// 1 prefers dark, 2 prefers light, 0 (or no answer) defers to the fallback.
class PortalColorScheme : public SystemColorScheme {
    Q_OBJECT
public:
    explicit PortalColorScheme(std::unique_ptr<SystemColorScheme> fallback);
    Brightness brightness() const override;
    // The portal's value as read, or none before an answer.
    std::optional<uint> portalValue() const { return m_value; }
    // 1 dark, 2 light, anything else none.
    static std::optional<Brightness> brightnessOf(uint portalValue);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read();
    void take(const QVariant& value);

    std::unique_ptr<SystemColorScheme> m_fallback;
    std::optional<uint> m_value;
};

} // namespace orvelle
