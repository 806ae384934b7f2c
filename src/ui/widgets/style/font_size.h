#pragma once
// Fonts sized after another. The style sheet sets most fonts in pixels, and the point size of
// such a font reads -1: a size computed from it would be invalid and leave the font as it was.
#include <QFont>

#include <algorithm>
#include <cmath>

namespace orvelle {

// The base's size times the factor, in the unit the base is given in, set on the font.
inline void setScaledSize(QFont& font, const QFont& base, double factor)
{
    if (base.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(base.pixelSize() * factor))));
    else if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * factor);
}

// The font the factor times as large.
inline QFont scaledFont(QFont font, double factor)
{
    const QFont base = font;
    setScaledSize(font, base, factor);
    return font;
}

} // namespace orvelle
