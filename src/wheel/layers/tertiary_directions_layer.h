#pragma once
// Tertiary directions as arrowed arcs outside the ring: from the directed planet's natal place,
// clockwise back to the natal planet it reaches or to the point opposite it.
#include "calc/directions.h"
#include "wheel/layer.h"

namespace orvelle {

class TertiaryDirectionsLayer : public Layer {
public:
    TertiaryDirectionsLayer(CalculationResult result, QList<TertiaryDirectionResult> directions,
                            std::optional<ThemeData> theme, double ascPosition);

    // Where an arc ends and how far it runs back: for a directed planet at A reaching a natal
    // planet at B, T is B (conjunction) or B + 180 (opposition), and the span is the distance
    // from A back to T, 0 to 360.
    struct Arc {
        double target = 0;
        double span = 0;
    };
    static Arc arcOf(double directed, double reached, bool opposition);

    // One drawn arc: its direction's index, colour and radius, the directed planet's longitude
    // (mod 360) and the arc.
    struct Drawn {
        int direction = 0;
        QColor color;
        double radius = 300;
        double start = 0;
        Arc arc;
        bool opposition = false;
        double reached = 0; // the natal planet's longitude
    };
    // The arcs drawn under the current settings, in list order.
    QList<Drawn> arcs() const;

    QList<TertiaryDirectionResult> directions;

    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) override;
    std::optional<double> paintRadius() const override { return 300 + 4.0 * double(directions.size()) + 8; }
};

} // namespace orvelle
