#pragma once
// The second chart's houses on the ring outside a single two-chart wheel: cusp lines, house
// numbers and scopes between radius 300 and 455, and its two axes with their glyphs.
#include "core/chart/house_cusp_info.h"
#include "wheel/layer.h"

namespace orvelle {

class OuterCuspsLayer : public Layer {
public:
    // `result` is the base chart: it gives the orientation and the axes the scopes give way to.
    OuterCuspsLayer(CuspCollection cusps, CalculationResult result, bool showHousePositions,
                    std::optional<ThemeData> theme, double ascPosition);

    CuspCollection cusps;
    bool showHousePositions;
    QColor lineColor;
    QColor houseNumberColor;
    QColor positionColor;

    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) override;
    void setTheme(const ThemeData& theme) override;
    std::optional<double> paintRadius() const override { return 540; }

    // Whether the scope of a cusp at this longitude gives way to one of the base chart's
    // shown axes (exact comparison).
    bool scopeLeftOut(double longitude) const;
};

} // namespace orvelle
