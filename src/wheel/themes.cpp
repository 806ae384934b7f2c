/*
 * Fills the light and dark colour sets and keeps the theme in force for code that is not handed
 * its own. The constructors write the scheme first and then copy it into themeData, so a later
 * change to one does not reach the other. The current theme lives in a single function-local slot,
 * which current() hands out by reference and setCurrent() overwrites.
 */
#include "wheel/themes.h"

#include "core/color_extension.h"

namespace orvelle {

namespace {

// Keeps the alpha byte, which QColor's own constructor from a QRgb ignores: 0x1F000000 stays black
// at alpha 31 instead of turning opaque.
QColor argb(quint32 value) { return QColor::fromRgba(value); }

// Built on first use, so a caller during static initialisation also finds the light theme.
ThemeData& currentSlot()
{
    static ThemeData theme = LightTheme().themeData;
    return theme;
}

} // namespace

const ThemeData& ThemeData::current()
{
    return currentSlot();
}

// Assigns into the same object, so references obtained from current() stay valid and show the new
// colours.
void ThemeData::setCurrent(const ThemeData& theme)
{
    currentSlot() = theme;
}

LightTheme::LightTheme()
{
    const MaterialSwatch swatch = CustomMaterialColor::fromHex(0xFF59B6F2);
    ColorScheme& s = colorScheme;
    s.brightness = Brightness::light;
    s.primary = swatch.primary;
    s.onPrimary = Qt::black;
    s.secondary = argb(0xFF59B6F2);
    s.onSecondary = Qt::black;
    s.error = argb(0xFFD32F2F);
    s.onError = Qt::white;
    s.surface = argb(0xFFF2F2F2);
    s.onSurface = argb(0x0A000000);
    s.background = swatch[200];
    s.onBackground = Qt::black;
    s.tertiary = argb(0xFFEEEEEE);
    s.onTertiary = argb(0xFF333333);
    s.tertiaryContainer = argb(0xFFFAFAFA);
    s.surfaceContainerHighest = argb(0xFFF5F5F5);
    s.onSurfaceVariant = argb(0xFF333333);
    s.outline = argb(0xFF000000);
    s.outlineVariant = argb(0xFF424242);

    ThemeData& t = themeData;
    t.colorScheme = s;
    t.primaryColor = argb(0xFF59B6F2);
    t.textColor = argb(0xFF333333);
    t.cardColor = argb(0xFFFBFBFB);
    t.scaffoldBackgroundColor = argb(0xFFF2F2F2);
    t.canvasColor = argb(0xFFFAFAFA);
    t.disabledColor = argb(0xFFE0E0E0);
    t.dividerColor = argb(0x1F000000);
    t.hintColor = argb(0xFF9E9E9E);
    t.highlightColor = argb(0xFF2196F3);
}

DarkTheme::DarkTheme()
{
    const MaterialSwatch swatch = CustomMaterialColor::fromHex(0xFF008080);
    ColorScheme& s = colorScheme;
    // Must be set, because the default is light and the ribbon painter picks its greys by this
    // value through themeData.
    s.brightness = Brightness::dark;
    s.primary = swatch.primary;
    s.onPrimary = Qt::white;
    s.secondary = argb(0xFF008080);
    s.onSecondary = Qt::white;
    s.error = argb(0xFFD32F2F);
    s.onError = Qt::black;
    s.surface = argb(0xFF303030);
    s.onSurface = argb(0x1F000000);
    s.background = argb(0xFF616161);
    s.onBackground = Qt::white;
    s.tertiary = argb(0xFF616161);
    s.onTertiary = argb(0xFFEEEEEE);
    s.tertiaryContainer = ColorExtension::darken(argb(0xFF424242), 20);
    s.surfaceContainerHighest = argb(0xFF424242);
    s.onSurfaceVariant = argb(0xFFBDBDBD);
    s.outline = argb(0xFFBDBDBD);
    s.outlineVariant = argb(0xFFE0E0E0);

    ThemeData& t = themeData;
    t.colorScheme = s;
    t.primaryColor = s.primary;
    t.textColor = argb(0xFFBDBDBD);
    t.cardColor = argb(0xFF424242);
    t.scaffoldBackgroundColor = argb(0xFF303030);
    t.canvasColor = argb(0xFF303030);
    t.disabledColor = argb(0xFF616161);
    t.dividerColor = argb(0x1F000000);
    t.hintColor = argb(0xFF9E9E9E);
    t.highlightColor = argb(0xFF009688);
}

} // namespace orvelle
