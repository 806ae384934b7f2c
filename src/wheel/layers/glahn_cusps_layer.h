#pragma once
// The Glahn house clock: life runs backwards through the houses from the ascendant, 25 months
// for every quarter of a house, with the calendar month written at every quarter mark.
#include "wheel/layer.h"

namespace orvelle {

class GlahnCuspsLayer : public Layer {
public:
    GlahnCuspsLayer(QColor lineColor, CalculationResult result, std::optional<ThemeData> theme, double ascPosition);

    // One quarter mark: its longitude (not folded), the month reached there and its kind.
    struct Mark {
        enum Kind { angle, cusp, quarter };
        double longitude = 0;
        QString label;
        int monthsFromBirth = 0;
        Kind kind = quarter;
    };

    QColor lineColor;
    QColor textColor;
    // The 48 marks, from the cusp of house 1 clockwise round to a quarter into house 1.
    QList<Mark> marks;

    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) override;
    void setTheme(const ThemeData& theme) override;
    std::optional<double> paintRadius() const override { return 303; }
};

} // namespace orvelle
