/*
 * Constructs the base wheel with WithoutLayers, then fills the layer list itself: the faded natal
 * layers first, the direction arcs appended after them.
 */
#include "wheel/astrogram_tertiary_painter.h"

#include "wheel/layers/tertiary_directions_layer.h"

namespace orvelle {

AstrogramTertiaryPainter::AstrogramTertiaryPainter(CalculationResult result, RepaintNotifierPtr repaint,
                                                   AstrogramPainterSettingsPtr settings,
                                                   QList<TertiaryDirectionResult> directions,
                                                   std::optional<ThemeData> theme)
    : AstrogramRadixPainter(WithoutLayers{}, std::move(result), std::move(repaint), std::move(settings),
                            std::move(theme)),
      m_directions(std::move(directions))
{
    buildFadedNatalLayers();
    // Reads the members, since the parameters result and directions have already been moved from.
    layers.append(std::make_shared<TertiaryDirectionsLayer>(m_result, m_directions, themeData, ascPosition()));
}

} // namespace orvelle
