#pragma once
// The solar-ingress wheel: the return chart in faded outline colours, a coloured bracket outside
// the ring for every planet pair of the result, and each pair's aspect inside the wheel.
#include "calc/solar_ingress.h"
#include "wheel/astrogram_radix_painter.h"

namespace orvelle {

class AstrogramSolarIngressPainter : public AstrogramRadixPainter {
public:
    AstrogramSolarIngressPainter(CalculationResult result, RepaintNotifierPtr repaint,
                                 AstrogramPainterSettingsPtr settings, SolarIngressResult solarIngress,
                                 std::optional<ThemeData> theme = {});

    const SolarIngressResult& solarIngress() const { return m_solarIngress; }

private:
    SolarIngressResult m_solarIngress;
};

} // namespace orvelle
