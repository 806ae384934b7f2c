/*
 * Builds a faded natal wheel from the result and slips one layer made from the solar-ingress items
 * into its stack, leaving the painting to the radix base.
 */
#include "wheel/astrogram_solar_ingress_painter.h"

#include "wheel/layers/solar_ingress_layer.h"

namespace orvelle {

AstrogramSolarIngressPainter::AstrogramSolarIngressPainter(CalculationResult result, RepaintNotifierPtr repaint,
                                                           AstrogramPainterSettingsPtr settings,
                                                           SolarIngressResult solarIngress,
                                                           std::optional<ThemeData> theme)
    : AstrogramRadixPainter(WithoutLayers{}, std::move(result), std::move(repaint), std::move(settings),
                            std::move(theme)),
      m_solarIngress(std::move(solarIngress))
{
    // Made from the members, because the constructor's parameters have already been moved from by
    // now.
    buildFadedNatalLayers(
        std::make_shared<SolarIngressLayer>(m_solarIngress.items, m_result, themeData, ascPosition()));
}

} // namespace orvelle
