#pragma once
// The lunar nodes among the planets: several readings pass them over, being points, not bodies.
#include "core/enums.h"

#include <QString>

namespace orvelle {

inline bool isLunarNode(Planet planet)
{
    return planet == Planet::MOON_ASC_NODE || planet == Planet::MOON_DESC_NODE;
}

// By the stored glyph letter, which stays "K" or "L" whichever node type is chosen.
inline bool isLunarNodeGlyph(const QString& glyph)
{
    return glyph == u"K" || glyph == u"L";
}

} // namespace orvelle
