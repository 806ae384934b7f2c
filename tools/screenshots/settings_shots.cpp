// The settings grid and every settings page in both themes and languages, wide and narrow, with
// the theme and place dialogs over their pages and the tertiary-direction settings.
#include "shots.h"

#include "open_charts_support.h"
#include "ui/navigation/navigator.h"
#include "ui/settings/display_settings_page.h"
#include "ui/settings/general_settings_page.h"
#include "ui/settings/settings_home_page.h"
#include "ui/settings/settings_navigator.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/platform/system_color_scheme.h"

#include <QLabel>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Starts the application once for each case and walks through its settings by route, saving every
// stop. Two navigators are involved: the window's own opens the settings and the
// tertiary-direction page, while the one inside the settings home opens the single pages. Each
// page is popped before the next is pushed, and dialogs are closed before their page goes. The
// fixed light scheme keeps the system's own setting out of the pictures.
class LightScheme : public SystemColorScheme {
public:
    Brightness brightness() const override { return Brightness::light; }
};

TEST(Settings, EveryPageInBothThemesAndLanguages)
{
    quietUi();
    ensureKeyStorage();
    struct Case {
        const char* name;
        ThemeMode theme;
        const char* language;
        int width;
    };
    // Four of the eight combinations, chosen so that each theme meets each language and each width
    // once, and each language meets each width once.
    const Case cases[] = {{"light_hu", ThemeMode::light, "hu", 1400},
                          {"dark_en", ThemeMode::dark, "en", 1400},
                          {"light_en_narrow", ThemeMode::light, "en", 640},
                          {"dark_hu_narrow", ThemeMode::dark, "hu", 640}};
    for (const Case& c : cases) {
        useLanguage(QLatin1String(c.language));
        MyAppOptions o;
        o.systemColorScheme = std::make_unique<LightScheme>();
        o.checkForUpdates = false;
        o.windowServices = std::make_unique<QuietWindowServices>();
        auto root = std::make_unique<MyApp>(c.theme, std::move(o));
        root->resize(c.width, 900);
        root->show();
        settle();
        Navigator* nav = root->navigator();
        ASSERT_TRUE(nav->pushNamed(QStringLiteral("/settings")));
        settle();
        SettingsPage* page = root->findChild<SettingsPage*>();
        ASSERT_NE(page, nullptr);
        // Takes the widget given, else the top dialog of the window's navigator, else the whole
        // window. The case name goes in front, as in light_hu_grid.
        auto shoot = [&](const QString& name, QWidget* what = nullptr) {
            settle();
            QWidget* w = what ? what : (nav->topDialog() ? static_cast<QWidget*>(nav->topDialog()) : root.get());
            EXPECT_TRUE(shots::save(w, QLatin1String(c.name) + QLatin1Char('_') + name));
        };
        shoot(QStringLiteral("grid"));
        for (const char* route : {"/general", "/display", "/colors", "/dignities", "/rules", "/scores", "/orbis"}) {
            page->home()->navigator()->pushNamed(QLatin1String(route));
            settle();
            // Skips the slash, so "/general" gives light_hu_general.
            shoot(QLatin1String(route + 1));
            if (QLatin1String(route) == QLatin1String("/display")) {
                auto* display = qobject_cast<DisplaySettingsPage*>(page->home()->navigator()->currentPage());
                display->showThemeDialog();
                AppDialog* top = nullptr;
                waitFor([&] {
                    // The dialog is not handed back here, so it is searched for by its content.
                    // Closing ones are passed over, and the last match wins.
                    for (AppDialog* d : root->findChildren<AppDialog*>())
                        if (!d->isClosing() && qobject_cast<AbstractDialog*>(d->content()))
                            top = d;
                    return top != nullptr;
                });
                if (top) {
                    shoot(QStringLiteral("theme_dialog"), top);
                    top->closeWith();
                    settle();
                }
            }
            if (QLatin1String(route) == QLatin1String("/general")) {
                auto* general = qobject_cast<GeneralSettingsPage*>(page->home()->navigator()->currentPage());
                AppDialog* d = general->selectLocation();
                // selectLocation() returns its dialog, so waiting until it is visible is enough.
                ASSERT_TRUE(waitFor([&] { return d->isVisible(); }));
                shoot(QStringLiteral("place_dialog"), d);
                d->closeWith();
                settle();
            }
            // Back to the grid, so that every route is pushed from the same place.
            page->home()->navigator()->pop();
            settle();
        }
        // Leaves the settings first, so the next route is not stacked on top of them.
        nav->pop();
        settle();
        ASSERT_TRUE(nav->pushNamed(QStringLiteral("/directions/tertiary/settings")));
        settle();
        shoot(QStringLiteral("tertiary_directions"));
    }
}

} // namespace
