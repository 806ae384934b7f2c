#pragma once
// The root view: the program's window. It hosts the theme (light, dark or the desktop's), the
// language, the navigator with its route table, the toasts, the update check with its notice
// and the first page. It rebuilds on every "settings.changed" and on a language switch.
#include "core/settings/settings.h"
#include "ui/widgets/platform/desktop_opener.h"
#include "ui/widgets/platform/system_color_scheme.h"
#include "ui/widgets/platform/window_services.h"
#include "ui/window/update_service.h"

#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;

namespace orvelle {

class AppWindowCaption;
class Navigator;
class ThemeHost;
class UpdateNotification;
class ScopedSubscription;

struct MyAppOptions {
    std::unique_ptr<SystemColorScheme> systemColorScheme; // none: the desktop's
    std::unique_ptr<DesktopOpener> desktopOpener;        // none: the desktop's
    std::unique_ptr<WindowServices> windowServices;      // none: the desktop's
    bool checkForUpdates = true;
    // Without the system's frame; set before the window's widgets are made, since changing a
    // window's flags later re-parents and so restyles every widget in it.
    bool frameless = false;
    std::optional<UpdateConfig> update;                  // none: UpdateService::defaultConfig
};

// Asked before the window closes; answers whether the close may go on (the home screen asks
// about unsaved charts here). It may answer later, after a dialog.
using CloseGuard = std::function<void(std::function<void(bool proceed)> answer)>;

class MyApp : public QWidget {
    Q_OBJECT
public:
    // The narrowest window the layouts serve. The window's least width is this rather than its
    // content's: a header laid out for a wider window never widens the window past the size
    // the user or the screen gives it.
    static constexpr int kLeastWidth = 360;

    explicit MyApp(ThemeMode savedThemeMode, MyAppOptions options = {});
    ~MyApp() override;

    // The root view holding the context (through any dialogs above it), or null.
    static MyApp* of(const QWidget* context);

    ThemeMode savedThemeMode() const { return m_savedThemeMode; }
    QLocale appLocale() const { return m_locale; }
    Navigator* navigator() const { return m_navigator; }
    ThemeHost* themeHost() const { return m_theme; }
    UpdateService* updateService() const { return m_update; }
    // The desktop's services for this window; told the brightness whenever a theme mode is set.
    WindowServices& windowServices() const { return *m_services; }
    UpdateNotification* updateNotification() const { return m_notice; }
    // The title bar a frameless window shows above a route shown as a page; null otherwise.
    AppWindowCaption* routeCaption() const { return m_routeCaption; }
    // How many times the root has rebuilt (settings changes and language switches).
    int buildCount() const { return m_buildCount; }

    // Switches the interface language (switchLanguage): texts, formats, the settings' language
    // code, and the root view above the context rebuilt with the locale. The caller saves the
    // settings.
    static void setLocale(QWidget* context, const QLocale& locale);
    void updateLocale(const QLocale& locale);

    // The window's one close path: the guard is asked first; after an approved close the
    // action runs and the window closes. Closing the window by its frame takes the same road.
    void requestClose(std::function<void()> afterApproved = {});
    void setCloseGuard(CloseGuard guard) { m_closeGuard = std::move(guard); }

signals:
    // Every page picks up changed settings and language on this.
    void rebuilt();

protected:
    // Retranslates on a LanguageSwitchEvent.
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void launchInstaller(const QString& path);
    void startThemeFade();
    void startUpdateCheck();
    void updateRouteCaption();

    ThemeMode m_savedThemeMode;
    QLocale m_locale;
    ThemeHost* m_theme = nullptr;
    QStackedWidget* m_pages = nullptr;
    AppWindowCaption* m_routeCaption = nullptr;
    QLabel* m_routeIcon = nullptr;
    QLabel* m_routeTitle = nullptr;
    Navigator* m_navigator = nullptr;
    UpdateService* m_update = nullptr;
    UpdateNotification* m_notice = nullptr;
    std::unique_ptr<DesktopOpener> m_opener;
    std::unique_ptr<WindowServices> m_services;
    std::unique_ptr<ScopedSubscription> m_settingsListener;
    CloseGuard m_closeGuard;
    std::function<void()> m_afterClose;
    bool m_closeApproved = false;
    bool m_asking = false;
    bool m_painted = false;
    bool m_updateStarted = false;
    int m_buildCount = 0;
    QPixmap m_fadeFrom;
};

} // namespace orvelle
