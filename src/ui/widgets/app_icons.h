#pragma once
// The line icons the window draws itself, tinted with a theme colour.
#include <QColor>
#include <QIcon>
#include <QString>

namespace orvelle {

enum class AppIcon { close, maximize, restore, moreActions, install, success, successFilled, error, lifeEvents,
                     previous, next, people, place, clock, closeAll, add, open, exportFile, dayView, hourView };

class AppIcons {
public:
    // The icon drawn in the colour; none given: the current theme's text colour.
    static QIcon icon(AppIcon icon, const QColor& color = {});
    static QPixmap pixmap(AppIcon icon, int size, const QColor& color = {}, qreal devicePixelRatio = 1.0);
};

} // namespace orvelle
