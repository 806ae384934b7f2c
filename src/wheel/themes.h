#pragma once
// The program's two themes, as far as the wheel and the prints read them: the colour roles of
// the scheme, the theme-wide colours and the text font. The widget styling built on top of
// these lives with the shell.
#include <QColor>
#include <QString>
#include <optional>

namespace orvelle {

enum class Brightness { light, dark };

struct ColorScheme {
    Brightness brightness = Brightness::light;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor background;
    QColor onBackground;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor surfaceContainerHighest;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
};

struct ThemeData {
    ColorScheme colorScheme;
    QColor primaryColor;
    // The body and display text colour (bodyMedium); none for a bare theme, where the wheel
    // falls back to its own greys or black.
    std::optional<QColor> textColor;
    QColor cardColor;
    QColor scaffoldBackgroundColor;
    QColor canvasColor;
    QColor disabledColor;
    QColor dividerColor;
    QColor hintColor;
    QColor highlightColor;
    QString fontFamily = QStringLiteral("Poppins");

    Brightness brightness() const { return colorScheme.brightness; }

    // The theme views and new wheel layers take when none is given: the light one until the
    // shell sets another. UI thread only.
    static const ThemeData& current();
    static void setCurrent(const ThemeData& theme);
};

class LightTheme {
public:
    LightTheme();
    // A new theme on every call; nothing is cached.
    static LightTheme of() { return LightTheme(); }

    ColorScheme colorScheme;
    ThemeData themeData;
};

class DarkTheme {
public:
    DarkTheme();
    static DarkTheme of() { return DarkTheme(); }

    ColorScheme colorScheme;
    ThemeData themeData;
};

// A colour with another alpha.
inline QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

} // namespace orvelle
