#pragma once
// The Glahn directions of a chart as aspect and planet glyphs outside the ring, spread as one
// run of marks with leaders to their places on the clock.
#include "calc/glahn_directions.h"
#include "wheel/touchable_area.h"
#include "wheel/layer.h"

namespace orvelle {

class GlahnDirectionsLayer : public Layer {
public:
    GlahnDirectionsLayer(QList<GlahnDirection> directions, CalculationResult result, std::optional<ThemeData> theme,
                         double ascPosition);

    QList<GlahnDirection> directions;
    // One per shown direction, sorted by position, with its spread place.
    QList<LayerPositionedItem<GlahnDirection>> items;
    QColor lineColor;

    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) override;
    void setTheme(const ThemeData& theme) override;
    std::optional<double> paintRadius() const override { return 400; }
};

} // namespace orvelle
