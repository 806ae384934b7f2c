#pragma once
// The filled icons of the settings grid and its account header, drawn with the painter so they
// take any theme colour.
#include <QColor>
#include <QPixmap>

namespace orvelle {

enum class SettingsIcon { general, display, orbis, scores, colors, fixedStars, cities, lifeEvents, rules, dignities,
                          account };

class SettingsIcons {
public:
    static QPixmap pixmap(SettingsIcon icon, int size, const QColor& color, qreal devicePixelRatio = 1.0);
};

} // namespace orvelle
