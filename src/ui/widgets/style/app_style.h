#pragma once
// The widget styling of a theme: the Fusion style, a palette and one style sheet, all built
// from the theme's colour roles, and the Poppins text font. Widgets keep no colours of their
// own; they take them from here through the palette, the style sheet or these accessors.
#include "wheel/themes.h"

#include <QColor>
#include <QPalette>
#include <QString>

namespace orvelle {

class AppStyle {
public:
    static QPalette palette(const ThemeData& theme);
    static QString styleSheet(const ThemeData& theme);

    // Makes the theme the application's: Fusion, fonts, palette, style sheet, and the theme
    // the wheel and the views read (ThemeData::current). UI thread.
    static void apply(const ThemeData& theme);

    // The text colour of a theme (black for a bare theme without one).
    static QColor textColor(const ThemeData& theme);
    // The dialog box colour.
    static QColor dialogColor(const ThemeData& theme);
    // The floating action button: its fill and the colour of its label and icon.
    static QColor fabColor(const ThemeData& theme);
    static QColor onFabColor(const ThemeData& theme);
    // A chip's fill, selected or not.
    static QColor chipColor(const ThemeData& theme, bool selected);
    // The date picker's background.
    static QColor datePickerColor(const ThemeData& theme);
    // The dimming behind a route shown as a dialog: black at 20 % (light) or 48 % (dark).
    static QColor routeBarrierColor(const ThemeData& theme);
    // The frame panel's border: black (light) or grey (dark) at alpha 15.
    static QColor frameBorderColor(const ThemeData& theme);

    // "rgba(r, g, b, a)" for style sheets.
    static QString css(const QColor& color);
};

// Tells a palette change that a new theme brings (a new application palette) from one a widget
// gets by moving to another parent, for widgets that rebuild their content on the first only.
class ThemeChangeWatch {
public:
    // True once for each application palette set since the watch was made or last asked.
    bool changed();

private:
    qint64 m_key = currentKey();
    static qint64 currentKey();
};

} // namespace orvelle
