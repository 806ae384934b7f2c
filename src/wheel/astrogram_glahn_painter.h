#pragma once
// The Glahn wheel: the sign and degree rings and, once the Glahn table has computed them, the
// house clock and the chart's Glahn directions.
#include "calc/glahn_directions.h"
#include "wheel/astrogram_radix_painter.h"

namespace orvelle {

class AstrogramGlahnPainter : public AstrogramRadixPainter {
public:
    // `directions`: the list the current chart holds under "glahnDirections", none when it holds
    // none (then only the rings are drawn).
    AstrogramGlahnPainter(CalculationResult result, RepaintNotifierPtr repaint, AstrogramPainterSettingsPtr settings,
                          std::optional<QList<GlahnDirection>> directions, std::optional<ThemeData> theme = {});
};

} // namespace orvelle
