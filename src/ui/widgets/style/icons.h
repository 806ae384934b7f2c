#pragma once
// The program's one icon set. Every icon is drawn at whatever size it is asked for, in one colour
// of the theme: the command outlines, the wheel page's controls, the status marks, the filled
// pictures of the settings grid, and the few pictures that keep their own colours unless a tint
// is given. The window's pictures (logo,
// program icon, flags) come from the bundle through asset().
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QAbstractButton;

class QPainter;
class QRectF;

namespace orvelle {

enum class Icon {
    // Command outlines.
    add, dropDown, open, settings, edit, save, print, note, close, menu, sync, table, fullScreen,
    exitFullScreen, stepper, import, transit, quarter, history, minimize, maximize, restore, expand,
    collapse, back, search, tag, detailedSearch, list, tags, astrograms, minus, openExternal,
    moreActions, install, success, successFilled, error, lifeEvents, previous, next, people, place,
    clock, closeAll, exportFile, dayView, hourView, dragIndicator, paste,
    // The wheel page's controls.
    fitFilled, fitOutline, zoomOut, zoomIn, measure,
    // Pictures in their own colours.
    map, googleMaps, addLocation, myLocation,
    // Filled pictures: the settings grid and its account header.
    sliders, monitor, dots, barChart, palette, star, pin, calendar, gavel, crown, account
};

class Icons {
public:
    // The icon in the colour (none: the theme's text colour; for a picture: its own colours).
    // A size caps how large it is drawn; 0 lets it fill what the widget asks. Disabled, it is
    // drawn at 38 % of the colour's opacity.
    static QIcon icon(Icon icon, const QColor& color = {}, int size = 0);
    // Gives the button that icon unless it already shows it in that colour and size: a new icon
    // is drawn afresh and lays out and repaints its button, which a rebuild need not pay for.
    static void setIcon(QAbstractButton* button, Icon icon, const QColor& color, int size = 0);
    // The same with the faint drop shadow of the wheel page's floating controls.
    static QIcon shadowed(Icon icon, const QColor& color, int size = 24);
    static QPixmap pixmap(Icon icon, int size, const QColor& color = {}, qreal devicePixelRatio = 1.0);
    // Drawn straight into the rectangle, for rows painted without widgets.
    static void draw(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color = {});

    // An SVG of the bundle ("assets/img/logo_light.svg") at the width, height from its aspect;
    // a null pixmap when the bundle lacks it.
    static QPixmap asset(const QString& key, int width, qreal devicePixelRatio = 1.0);
};

} // namespace orvelle
