#pragma once
#include "wheel/astrogram_radix_painter.h"

namespace orvelle {

// The decan wheel: Aries fixed at the left, the planets grouped by the sign ruling their decan.
class AstrogramDecadesPainter : public AstrogramRadixPainter {
public:
    AstrogramDecadesPainter(CalculationResult result, RepaintNotifierPtr repaint = {},
                            AstrogramPainterSettingsPtr settings = {}, std::optional<ThemeData> theme = {});
};

} // namespace orvelle
