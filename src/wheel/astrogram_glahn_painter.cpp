/*
 * Fills the layer stack of a radix wheel with its own selection of layers, while the painting
 * itself stays with the base class. The order of the appends is the paint order, from the rings up
 * to the directions. Settings are read once here, so a later change shows only in a newly built
 * painter.
 */
#include "wheel/astrogram_glahn_painter.h"

#include "core/app.h"
#include "core/color_extension.h"
#include "core/settings/settings.h"
#include "wheel/layers/glahn_cusps_layer.h"
#include "wheel/layers/glahn_directions_layer.h"
#include "wheel/layers/ring_layers.h"

namespace orvelle {

// The tag picks the base constructor that leaves the stack empty; the natal layers would otherwise
// lie beneath these.
AstrogramGlahnPainter::AstrogramGlahnPainter(CalculationResult result, RepaintNotifierPtr repaint,
                                             AstrogramPainterSettingsPtr settings,
                                             std::optional<QList<GlahnDirection>> directions,
                                             std::optional<ThemeData> theme)
    : AstrogramRadixPainter(WithoutLayers{}, std::move(result), std::move(repaint), std::move(settings),
                            std::move(theme))
{
    // Read at each paint: the ground disc gets no line, and the background key is 1 or 0.
    drawInnerCircle = false;
    const Settings& s = App::settings();
    const double asc = ascPosition();
    if (s.showElementColors)
        layers.append(std::make_shared<ElementColorsLayer>(m_result, themeData, asc));
    ZodiacsLayer::Options zodiacs;
    zodiacs.fontSize = 20;
    zodiacs.offset = 22.5;
    zodiacs.lordsOffset = 22;
    zodiacs.showPolarities = false;
    zodiacs.showElementColors = false;
    zodiacs.showLords = s.showZodiacLords;
    layers.append(std::make_shared<ZodiacsLayer>(std::nullopt, m_result, themeData, asc, zodiacs));
    UnitsLayer::Options units;
    units.type = UnitType::DOUBLE;
    units.thickness = 90;
    layers.append(std::make_shared<UnitsLayer>(ColorExtension::darken(themeData.colorScheme.outlineVariant, 50),
                                               m_result, themeData, asc, units));
    if (directions) {
        layers.append(std::make_shared<GlahnCuspsLayer>(outlineColor, m_result, themeData, asc));
        // The list is moved out of the optional, so nothing after this may read it.
        layers.append(std::make_shared<GlahnDirectionsLayer>(std::move(*directions), m_result, themeData, asc));
    }
}

} // namespace orvelle
