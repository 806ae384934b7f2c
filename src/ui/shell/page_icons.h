#pragma once
// The icons of the main page, the open-charts strip and the frame menu, drawn in a colour.
#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace orvelle {

enum class PageIcon { people, place, clock, closeAll, add, open, close, more };

class PageIcons {
public:
    // Drawn at whatever size Qt asks; no colour given: the current theme's text colour.
    static QIcon icon(PageIcon icon, const QColor& color = {});
    static QPixmap pixmap(PageIcon icon, int size, const QColor& color = {}, qreal devicePixelRatio = 1.0);
};

} // namespace orvelle
