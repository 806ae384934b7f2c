#pragma once
// The tertiary-directions wheel: the natal chart in faded outline colours, its planets, and an
// arrowed arc outside the ring for every tertiary direction.
#include "calc/directions.h"
#include "wheel/astrogram_radix_painter.h"

namespace orvelle {

class AstrogramTertiaryPainter : public AstrogramRadixPainter {
public:
    AstrogramTertiaryPainter(CalculationResult result, RepaintNotifierPtr repaint,
                             AstrogramPainterSettingsPtr settings, QList<TertiaryDirectionResult> directions,
                             std::optional<ThemeData> theme = {});

    const QList<TertiaryDirectionResult>& directions() const { return m_directions; }

private:
    QList<TertiaryDirectionResult> m_directions;
};

} // namespace orvelle
