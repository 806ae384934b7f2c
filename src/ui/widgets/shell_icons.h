#pragma once
// The outline icons of the main window's commands, drawn with the painter so they follow the
// theme's text colour, and the window's own pictures (logo, program icon, flags) from SVG.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

namespace orvelle {

enum class ShellIcon {
    add, dropDown, open, settings, edit, save, print, note, close, menu, sync, table, fullScreen,
    exitFullScreen, stepper, import, transit, quarter, history, minimize, maximize, restore, expand, collapse,
    back, search, tag, detailedSearch, list, tags, astrograms, minus, openExternal
};

class ShellIcons {
public:
    static QIcon icon(ShellIcon icon, const QColor& color, int size = 24);
    // Drawn straight into the rectangle, for rows painted without widgets.
    static void draw(QPainter& painter, ShellIcon icon, const QRectF& rect, const QColor& color);
    static QPixmap pixmap(ShellIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);

    // An SVG of the bundle ("assets/img/logo_light.svg") at the width, height from its aspect;
    // a null pixmap when the bundle lacks it.
    static QPixmap asset(const QString& key, int width, qreal devicePixelRatio = 1.0);
};

} // namespace orvelle
