/*
 * Turns a route name into a Route by way of two tables: a fixed one from names to page names and
 * display rules, and a registry from page names to builders, filled at run time. A lookup goes
 * from name to entry to builder, filters the arguments for the page, and then makes either a full
 * page or a responsive route that picks dialog or page by the window's width. Names outside the
 * fixed table fall back to the login page.
 */
#include "ui/navigation/app_router.h"

#include "core/log.h"
#include "ui/widgets/style/app_style.h"

#include <QHash>
#include <QWidget>

namespace orvelle {

namespace {

enum class Show { responsive, page };

// The table fills this by position, so the order of the fields matters. Entries shown as plain
// pages leave the box empty, and getRoute never reads their padding or width flags.
struct Entry {
    QString name;
    QString page;
    Show show = Show::responsive;
    // The box, given the window size when the route is made (for the entries that read it
    // then) and the size at each layout.
    std::function<QSize(const QSize& atCreation, const QSize& now)> box;
    std::optional<int> padding;
    bool asWideAsWindow = false;
    bool boxBackground = true;
    // What the page gets of the pushed arguments.
    std::function<RouteArguments(const RouteArguments&)> arguments;
};

// Stands for "no limit" in a dimension where a box yields zero or less.
constexpr int kUnbounded = QWIDGETSIZE_MAX;

std::function<QSize(const QSize&, const QSize&)> fixedBox(int width, int height)
{
    return [width, height](const QSize&, const QSize&) { return QSize(width, height); };
}

RouteArguments noArguments(const RouteArguments&)
{
    return {};
}

RouteArguments keep(const RouteArguments& a)
{
    return a;
}

// Hands on one argument, under another key if wanted. When the source key is missing the result is
// empty rather than holding an empty value.
RouteArguments pick(const RouteArguments& a, const QString& from, const QString& to)
{
    RouteArguments out;
    if (const auto it = a.find(from); it != a.end())
        out[to] = it->second;
    return out;
}

// Built on the first call and constant afterwards, which is why entryOf can hand out pointers into
// it.
const QList<Entry>& table()
{
    static const QList<Entry> entries = [] {
        QList<Entry> e;
        e.append({QStringLiteral("/settings"), QStringLiteral("SettingsPage"), Show::responsive, fixedBox(1024, 800),
                  std::nullopt, true, true, noArguments});
        e.append({QStringLiteral("/open"), QStringLiteral("OpenHoroscopePage"), Show::responsive,
                  [](const QSize& created, const QSize&) {
                      // The threshold here is 800, not the dialog breakpoint: a window 750 wide
                      // and 1000 high gets a dialog limit of 1000, one 800 wide a limit of 900.
                      return QSize(800, created.width() >= 800 ? int(created.height() * 0.9) : created.height());
                  },
                  std::nullopt, true, true, noArguments});
        e.append({QStringLiteral("/import"), QStringLiteral("ImportHoroscopesPage"), Show::responsive,
                  [](const QSize& created, const QSize&) {
                      return QSize(920, created.width() >= AppRouter::kDialogBreakpoint ? int(created.height() * 0.9)
                                                                                        : created.height());
                  },
                  0, true, true, noArguments});
        // Creating a chart and editing one share a page; only "/edit" passes a chart on, so its
        // presence tells the two apart.
        e.append({QStringLiteral("/new"), QStringLiteral("EditHoroscopeDialog"), Show::responsive, fixedBox(1024, 800),
                  std::nullopt, false, true, noArguments});
        e.append({QStringLiteral("/edit"), QStringLiteral("EditHoroscopeDialog"), Show::responsive, fixedBox(1024, 800),
                  std::nullopt, false, true,
                  [](const RouteArguments& a) { return pick(a, QStringLiteral("horoscope"), QStringLiteral("horoscope")); }});
        e.append({QStringLiteral("/lifeevents"), QStringLiteral("LifeEventsDialog"), Show::responsive,
                  fixedBox(1024, 800), std::nullopt, false, true, [](const RouteArguments& a) {
                      RouteArguments out = pick(a, QStringLiteral("initialValue"), QStringLiteral("initialValue"));
                      out[QStringLiteral("isNew")] = false;
                      return out;
                  }});
        e.append({QStringLiteral("/lifeevents/edit"), QStringLiteral("LifeEventsDialog"), Show::responsive,
                  fixedBox(1024, 800), std::nullopt, false, true, [](const RouteArguments& a) {
                      // The event arrives as "lifeEvent" but the shared page reads "initialValue",
                      // so it is renamed here; "/lifeevents" already uses the page's key.
                      RouteArguments out = pick(a, QStringLiteral("lifeEvent"), QStringLiteral("initialValue"));
                      out[QStringLiteral("isNew")] = false;
                      return out;
                  }});
        e.append({QStringLiteral("/lifeevents/new"), QStringLiteral("LifeEventsDialog"), Show::responsive,
                  fixedBox(1024, 800), std::nullopt, false, true, [](const RouteArguments&) {
                      // Whatever was pushed is dropped, so a new event never starts from an
                      // existing one's value.
                      RouteArguments out;
                      out[QStringLiteral("isNew")] = true;
                      return out;
                  }});
        e.append({QStringLiteral("/print"), QStringLiteral("PrintPreviewScreen"), Show::responsive, fixedBox(1024, 900),
                  16, true, false, noArguments});
        // The width is limited by the window as it was when the route was made: 1200 wide gives
        // 1200, 1600 gives 1400.
        e.append({QStringLiteral("/ephemeris"), QStringLiteral("EphemerisPage"), Show::responsive,
                  [](const QSize& created, const QSize&) { return QSize(std::min(1400, created.width()), 900); }, 16,
                  true, true, noArguments});
        // As large as the window, at most 1024 wide; on a wide window 0.9 of its height.
        e.append({QStringLiteral("/notes"), QStringLiteral("NotesDialog"), Show::responsive,
                  [](const QSize&, const QSize& now) {
                      return QSize(1024, now.width() >= 1024 ? int(now.height() * 0.9) : now.height());
                  },
                  16, true, true, noArguments});
        e.append({QStringLiteral("/quartals"), QStringLiteral("QuartalsPage"), Show::responsive, fixedBox(500, 420),
                  std::nullopt, true, true, noArguments});
        e.append({QStringLiteral("/transit"), QStringLiteral("TransitPage"), Show::responsive, fixedBox(400, 250),
                  std::nullopt, true, true, noArguments});
        e.append({QStringLiteral("/directions/tertiary/settings"), QStringLiteral("TertiaryDirectionsSettingsPage"),
                  Show::responsive, fixedBox(600, 300), std::nullopt, true, true, noArguments});
        e.append({QStringLiteral("/directions/primary/settings"), QStringLiteral("PrimaryDirectionsSettingsPage"),
                  Show::responsive, fixedBox(600, 300), std::nullopt, true, true, noArguments});
        e.append({QStringLiteral("/home"), QStringLiteral("HomeScreen"), Show::page, {}, std::nullopt, false, true, keep});
        e.append({QStringLiteral("/login"), QStringLiteral("LoginScreen"), Show::page, {}, std::nullopt, false, true, keep});
        return e;
    }();
    return entries;
}

const QString kLoginPage = QStringLiteral("LoginScreen");

// Matches the whole name exactly, so "/lifeevents/edit" never resolves to "/lifeevents". Null
// means the name is not in the table.
const Entry* entryOf(const QString& name)
{
    for (const Entry& e : table())
        if (e.name == name)
            return &e;
    return nullptr;
}

// A local static, so it exists by the time the first registration reaches it, whatever the order
// of start-up.
QHash<QString, PageBuilder>& routeBuilders()
{
    static QHash<QString, PageBuilder> pages;
    return pages;
}

// Measures the top-level window holding the context, not the context itself. Without a context the
// size is invalid (-1 by -1), which callers must allow for.
QSize windowSize(QWidget* context)
{
    QWidget* w = context ? context->window() : nullptr;
    return w ? w->size() : QSize();
}

} // namespace

Route responsiveRoute(QWidget* context, std::function<QWidget*()> builder, RouteSettings settings,
                      BoxConstraints constraints, std::optional<int> padding, bool asWideAsWindow, bool boxBackground)
{
    Route route;
    route.settings = std::move(settings);
    route.builder = std::move(builder);
    const QSize size = windowSize(context);
    // A window of no known size counts as wide.
    const bool wide = !size.isValid() || size.width() >= AppRouter::kDialogBreakpoint;
    // The choice is made once, here: 699 wide gives a page, 700 a dialog. A page returns before
    // the constraints, padding and box settings are applied, so those affect dialogs alone.
    if (!wide) {
        route.kind = Route::Kind::page;
        route.surface = true;
        route.slide = true;
        return route;
    }
    route.kind = Route::Kind::dialog;
    AppDialogOptions& o = route.dialog;
    o.barrierDismissible = true;
    o.barrierColor = AppStyle::routeBarrierColor(ThemeData::current());
    o.blurSigma = 8;
    o.transition = std::chrono::milliseconds(250);
    // Only an absent padding becomes 16; an explicit 0, as "/import" has, stays 0.
    const int pad = padding.value_or(16);
    o.padding = QMargins(pad, pad, pad, pad);
    o.maxSize = std::move(constraints);
    o.fillWidth = asWideAsWindow;
    o.boxBackground = boxBackground;
    return route;
}

AppRouter::AppRouter(QWidget* window) : m_window(window) {}

std::optional<Route> AppRouter::getRoute(const RouteSettings& settings) const
{
    const Entry* entry = entryOf(settings.name);
    const QString page = entry ? entry->page : kLoginPage;
    // This is a copy, and the route's content holds its own, so unregistering or replacing the
    // page later leaves a route already made working.
    const PageBuilder builder = registeredPage(page);
    if (!builder) {
        qCInfo(lcUi).noquote() << QStringLiteral("No page for route ") + settings.name + QStringLiteral(" yet (") + page +
                QStringLiteral(")");
        return std::nullopt;
    }
    // The page's builder sees only the filtered arguments, while the route itself keeps the full
    // settings as pushed. A new argument for a page therefore also has to be let through by its
    // table entry.
    RouteSettings pageSettings{settings.name, entry ? entry->arguments(settings.arguments) : settings.arguments};
    std::function<QWidget*()> content = [builder, pageSettings] { return builder(pageSettings); };

    // Entry is null for an unknown name, so that test must come first; such a name shows the login
    // page with its arguments unfiltered.
    if (!entry || entry->show == Show::page) {
        Route route;
        route.kind = Route::Kind::page;
        route.settings = settings;
        route.builder = std::move(content);
        route.surface = false;
        route.slide = true;
        return route;
    }

    BoxConstraints constraints;
    if (entry->box) {
        // The size at creation is captured by value and stays fixed, while the other size is
        // supplied at each call of the constraint.
        const QSize created = windowSize(m_window);
        constraints = [box = entry->box, created](const QSize& now) {
            QSize s = box(created, now);
            // With no known window size "/ephemeris" computes a width of min(1400, -1) = -1, which
            // becomes unbounded here instead of a negative limit.
            return QSize(s.width() > 0 ? s.width() : kUnbounded, s.height() > 0 ? s.height() : kUnbounded);
        };
    }
    return responsiveRoute(m_window, std::move(content), settings, std::move(constraints), entry->padding,
                           entry->asWideAsWindow, entry->boxBackground);
}

// Follows the same fallback as getRoute, so an unknown name counts as openable once the login page
// is registered.
bool AppRouter::canOpen(const QString& routeName)
{
    const Entry* entry = entryOf(routeName);
    return isRegistered(entry ? entry->page : kLoginPage);
}

void AppRouter::registerPage(const QString& page, PageBuilder builder)
{
    routeBuilders().insert(page, std::move(builder));
}

void AppRouter::unregisterPage(const QString& page)
{
    routeBuilders().remove(page);
}

bool AppRouter::isRegistered(const QString& page)
{
    // Tests the builder rather than the key: a page registered with an empty builder counts as not
    // registered.
    return bool(registeredPage(page));
}

PageBuilder AppRouter::registeredPage(const QString& page)
{
    // A missing page yields an empty builder and adds nothing to the registry; callers must test
    // it before calling it.
    return routeBuilders().value(page);
}

QStringList AppRouter::routeNames()
{
    QStringList names;
    for (const Entry& e : table())
        names << e.name;
    return names;
}

QString AppRouter::pageOf(const QString& routeName)
{
    const Entry* entry = entryOf(routeName);
    return entry ? entry->page : kLoginPage;
}

} // namespace orvelle
