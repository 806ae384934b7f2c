#pragma once
// A planet list on the ring outside a single two-chart wheel: the second chart's planets, or
// the transit planets of the royal-transit wheel. Its planets can be hovered, not selected.
#include "wheel/layer.h"

#include <vector>

namespace orvelle {

class OuterPlanetsLayer : public Layer {
public:
    // `result` is the base chart; only its orientation is used. The touch boxes are placed about
    // the centre of a canvas of width x height.
    OuterPlanetsLayer(QList<PlanetInfoPtr> planets, CalculationResult result, bool showPlanetPositions,
                      std::optional<ThemeData> theme, double height, double ascPosition, double width,
                      std::optional<QList<Planet>> allowedPlanets);

    static constexpr double gap = 6;
    static constexpr QRgb color = 0xFFFF5252;

    // Ascending longitude; plotPositions() holds their spread places in the same order.
    QList<PlanetInfoPtr> planets;
    std::optional<QList<Planet>> allowedPlanets;
    bool showPlanetPositions;
    QColor textColor;

    const std::vector<double>& plotPositions() const { return m_plot; }
    // 255 for an allowed planet, 26 for the others.
    int alphaOf(Planet planet) const;

    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) override;
    void setTheme(const ThemeData& theme) override;
    std::optional<double> paintRadius() const override { return 440; }

private:
    std::vector<double> m_plot;
};

} // namespace orvelle
