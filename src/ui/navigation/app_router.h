#pragma once
// The route table: route names to the page or dialog they show. Most routes are responsive:
// from a window 700 wide a blurred modal dialog in a bounded box, below it a full page.
// Pages are registered by name, each by the room that holds it when the program composes its
// window; the router knows none of them. A route whose page is not registered opens nothing
// (and the entries leading to it are disabled).
#include "ui/navigation/route.h"

#include <QStringList>

namespace orvelle {

// Builds a registered page for a route's settings.
using PageBuilder = std::function<QWidget*(const RouteSettings& settings)>;

// The route for content that shows as a dialog on a wide window and as a page on a narrow
// one. The window size is read from the context when the route is made.
Route responsiveRoute(QWidget* context, std::function<QWidget*()> builder, RouteSettings settings,
                      BoxConstraints constraints = {}, std::optional<int> padding = std::nullopt,
                      bool asWideAsWindow = false, bool boxBackground = true);

class AppRouter {
public:
    static constexpr int kDialogBreakpoint = 700;

    // The window whose size the routes read (the root navigator's window).
    explicit AppRouter(QWidget* window);

    // The route for a name, or none (logged) when the name's page is not registered.
    std::optional<Route> getRoute(const RouteSettings& settings) const;

    // Whether pushing the name would show something; menus disable entries that would not.
    static bool canOpen(const QString& routeName);

    // Registers the page a name of the table shows ("SettingsPage", "HomeScreen",
    // "LoginScreen", "EditHoroscopeDialog", ...); a second registration replaces the first.
    static void registerPage(const QString& page, PageBuilder builder);
    static void unregisterPage(const QString& page);
    static bool isRegistered(const QString& page);
    static PageBuilder registeredPage(const QString& page);

    // The route names of the table in their order, and the page each one shows.
    static QStringList routeNames();
    static QString pageOf(const QString& routeName);

private:
    QWidget* m_window;
};

} // namespace orvelle
