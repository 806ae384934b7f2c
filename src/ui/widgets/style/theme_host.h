#pragma once
// The theme mode of the run (light, dark, or following the desktop) and the theme it gives.
// Applying a theme restyles every widget; the mode is stored for the next start.
#include "core/settings/settings.h"
#include "ui/widgets/platform/system_color_scheme.h"
#include "wheel/themes.h"

#include <QObject>
#include <memory>

namespace orvelle {

class ThemeHost : public QObject {
    Q_OBJECT
public:
    ThemeHost(ThemeMode mode, std::unique_ptr<SystemColorScheme> system, QObject* parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    // Switches the mode, stores it for the next start and in the settings' theme mode, and
    // applies the theme it gives.
    void setMode(ThemeMode mode);

    Brightness brightness() const;
    // A new theme of the current brightness.
    ThemeData theme() const;
    // Styles the application with theme().
    void apply();

    // The mode stored by an earlier run; system when none is stored or it is unreadable.
    static ThemeMode storedMode();
    static void storeMode(ThemeMode mode);

    // The host of the running root view, or null.
    static ThemeHost* instance();

signals:
    // Before and after the application's styling changes.
    void aboutToChange();
    void changed();
    // A mode was set (and applied).
    void modeSet();

private:
    ThemeMode m_mode;
    std::unique_ptr<SystemColorScheme> m_system;
    Brightness m_applied = Brightness::light;
    bool m_hasApplied = false;
};

} // namespace orvelle
