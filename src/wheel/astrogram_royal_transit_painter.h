#pragma once
// The royal-transit wheel: the natal chart as a compact wheel without houses, the transit
// planets on the ring outside it, the fixed stars standing on transit planets beyond that ring
// and the natal stars standing on natal planets inside the wheel.
#include "wheel/astrogram_synastry_painter.h"

namespace orvelle {

class AstrogramRoyalTransitPainter : public AstrogramSynastryPainter {
public:
    AstrogramRoyalTransitPainter(CalculationResult result, CalculationResult outerResult,
                                 QList<FixedStarObjectPtr> transitFixedStars, QList<PlanetInfoPtr> transitPlanets,
                                 RepaintNotifierPtr repaint = {}, AstrogramPainterSettingsPtr settings = {},
                                 std::optional<ThemeData> theme = {});

    static constexpr QRgb transitStarColor = 0xFFFF5252;

    const QList<FixedStarObjectPtr>& transitFixedStars() const { return m_transitFixedStars; }

    double width() const override { return 900; }
    double height() const override { return 900; }

private:
    QList<FixedStarObjectPtr> m_transitFixedStars;
};

} // namespace orvelle
