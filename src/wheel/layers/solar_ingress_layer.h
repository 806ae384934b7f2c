#pragma once
// The pairs of a solar-ingress result: a coloured bracket outside the ring over each pair's two
// planets, and the pair's aspect as a line inside the wheel.
#include "calc/solar_ingress.h"
#include "wheel/layer.h"

#include <array>

namespace orvelle {

// The five colours the solar-ingress brackets and the tertiary arcs take in turn.
inline const std::array<QRgb, 5>& techniquePalette()
{
    static const std::array<QRgb, 5> palette = {0xFF2196F3, 0xFFF44336, 0xFF006400, 0xFF7B68EE, 0xFF800080};
    return palette;
}

class SolarIngressLayer : public Layer {
public:
    SolarIngressLayer(QList<SolarIngressItem> items, CalculationResult result, std::optional<ThemeData> theme,
                      double ascPosition);

    // One drawn bracket: its item's index, colour and radius, and the two longitudes it joins
    // (lo below hi); `throughAries` when it runs the other way round, over 0 degrees.
    struct Bracket {
        int item = 0;
        QColor color;
        double radius = 300;
        double lo = 0;
        double hi = 0;
        bool throughAries = false;
    };

    QList<SolarIngressItem> items;

    // The brackets drawn under the current settings, in item order.
    QList<Bracket> brackets() const;

    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) override;
    std::optional<double> paintRadius() const override;
};

} // namespace orvelle
