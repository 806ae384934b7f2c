// Themes as widgets see them: palette and style sheet from the colour roles, Fusion and
// Poppins, the theme mode with the desktop's preference behind "system".
#include "ui_support.h"

#include "ui/widgets/app_style.h"
#include "ui/widgets/platform/system_color_scheme.h"
#include "ui/widgets/theme_host.h"
#include "wheel/fonts.h"

#include <QFontInfo>
#include <QPushButton>
#include <QStyle>

using namespace orvelle;
using namespace orvelle::test;

namespace {

class FakeSystemScheme : public SystemColorScheme {
public:
    Brightness value = Brightness::light;
    Brightness brightness() const override { return value; }
    void set(Brightness b)
    {
        value = b;
        emit changed();
    }
};

TEST(AppStyle, PaletteAndSheetComeFromTheThemesRoles)
{
    struct Case {
        const char* name;
        ThemeData theme;
        QRgb window, text, highlight, tooltip;
    };
    const Case cases[] = {
        {"light", LightTheme().themeData, 0xFFF2F2F2, 0xFF333333, 0xFF59B6F2, 0xE6616161},
        {"dark", DarkTheme().themeData, 0xFF303030, 0xFFBDBDBD, 0xFF008080, 0xFF212121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPalette p = AppStyle::palette(c.theme);
        EXPECT_EQ(p.color(QPalette::Window).rgba(), c.window);
        EXPECT_EQ(p.color(QPalette::WindowText).rgba(), c.text);
        EXPECT_EQ(p.color(QPalette::Text).rgba(), c.text);
        EXPECT_EQ(p.color(QPalette::Highlight).rgba(), c.highlight);
        EXPECT_EQ(p.color(QPalette::ToolTipBase).rgba(), c.tooltip);
        EXPECT_EQ(p.color(QPalette::Base).rgba(), c.theme.cardColor.rgba());

        const QString sheet = AppStyle::styleSheet(c.theme);
        EXPECT_FALSE(sheet.contains(QLatin1Char('@'))) << "a colour name was left unfilled";
        EXPECT_TRUE(sheet.contains(AppStyle::css(c.theme.primaryColor)));
        EXPECT_TRUE(sheet.contains(AppStyle::css(QColor::fromRgba(c.text))));
    }
    EXPECT_EQ(AppStyle::routeBarrierColor(LightTheme().themeData).alpha(), 51);
    EXPECT_EQ(AppStyle::routeBarrierColor(DarkTheme().themeData).alpha(), 122);
}

TEST(AppStyle, ApplyGivesPoppinsTheThemesColoursAndNoGreyButtons)
{
    AppStyle::apply(DarkTheme().themeData);
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Poppins"));
    EXPECT_EQ(ThemeData::current().brightness(), Brightness::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFF303030u);

    // A raised button takes the primary fill from the sheet, not Fusion's grey.
    QPushButton button(QStringLiteral("OK"));
    button.resize(120, 40);
    const QImage img = button.grab().toImage();
    const QColor centre = img.pixelColor(img.width() / 8, img.height() / 2);
    EXPECT_EQ(centre.rgb(), QColor::fromRgba(0xFF008080).rgb());
    AppStyle::apply(LightTheme().themeData);
}

TEST(ThemeHost, ModesAndTheDesktopsPreference)
{
    quietUi();
    ensureKeyStorage();
    auto fake = std::make_unique<FakeSystemScheme>();
    FakeSystemScheme* system = fake.get();
    system->value = Brightness::light;
    ThemeHost host(ThemeMode::dark, std::move(fake));
    host.apply();
    EXPECT_EQ(ThemeData::current().brightness(), Brightness::dark) << "dark whatever the desktop says";

    host.setMode(ThemeMode::system);
    EXPECT_EQ(ThemeData::current().brightness(), Brightness::light);
    EXPECT_EQ(App::settings().themeMode, ThemeMode::system);
    int changes = 0;
    QObject::connect(&host, &ThemeHost::changed, [&] { ++changes; });
    system->set(Brightness::dark);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ThemeData::current().brightness(), Brightness::dark);

    host.setMode(ThemeMode::light);
    system->set(Brightness::light);
    system->set(Brightness::dark);
    EXPECT_EQ(ThemeData::current().brightness(), Brightness::light) << "a fixed mode ignores the desktop";
    EXPECT_EQ(ThemeHost::storedMode(), ThemeMode::light);
    host.setMode(ThemeMode::dark);
    EXPECT_EQ(ThemeHost::storedMode(), ThemeMode::dark);
    ThemeHost::storeMode(ThemeMode::system);
    AppStyle::apply(LightTheme().themeData);
}

TEST(SystemColorScheme, PortalValuesAndPaletteLightness)
{
    EXPECT_EQ(PortalColorScheme::brightnessOf(1), Brightness::dark);
    EXPECT_EQ(PortalColorScheme::brightnessOf(2), Brightness::light);
    EXPECT_EQ(PortalColorScheme::brightnessOf(0), std::nullopt);
    EXPECT_EQ(PortalColorScheme::brightnessOf(7), std::nullopt);

    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    EXPECT_EQ(PaletteColorScheme(dark).brightness(), Brightness::dark);
    QPalette light;
    light.setColor(QPalette::Window, QColor(239, 239, 239));
    EXPECT_EQ(PaletteColorScheme(light).brightness(), Brightness::light);

    // Without a portal answer the fallback decides.
    PortalColorScheme portal(std::make_unique<PaletteColorScheme>(dark));
    EXPECT_EQ(portal.brightness(), Brightness::dark);
}

} // namespace
