#pragma once
// The houses on the wheel: cusp lines, house numbers, orb shading, the hub and the cusp
// positions; and the two axes with their arrowheads.
#include "wheel/layer.h"

#include <QMap>

namespace orvelle {

struct CuspsLayerOptions {
    std::optional<QColor> color;           // default: the theme's outline colour
    std::optional<QColor> foregroundColor; // default: the theme's text colour, else 0xFF808080
    std::optional<QColor> positionTextColor; // default: the theme's text colour, else 0xFF909090
    bool showMundaneErrors = true;
};

class CuspsLayer : public LabelledLayer {
public:
    using Options = CuspsLayerOptions;
    CuspsLayer(CalculationResult result, bool showHousePositions, bool showRuledHouses,
               std::optional<ThemeData> theme, double ascPosition, Options options = {});

    static constexpr QRgb mundaneErrorColor = 0xFFFF5252;

    bool showHousePositions;
    bool showRuledHouses;
    QColor color;
    QColor foregroundColor;
    QColor positionTextColor;
    bool showMundaneErrors;
    bool showHouseScopes; // read from the settings when built
    // House number to the house number shown as its ruled-house mark; nothing fills it yet.
    QMap<int, int> ruledHouses;

    void paintShapes(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
                     double ascPosition) override;
    void paintLabels(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
                     double ascPosition) override;
    void setTheme(const ThemeData& theme) override;

    // Whether the chart's mundane correction says the house does not match; a house without a
    // summary (a chart computed without the correction) is no failure.
    bool houseFails(int house) const;
    std::optional<double> paintRadius() const override { return 303; }
    // Whether the hub is marked: the correction was computed and does not find every house
    // matching and some axis matching.
    bool chartFails() const;

private:
    void drawHouseNumbers(QPainter& canvas, const WheelGeometry& g);
};

struct AxesLayerOptions {
    std::optional<QColor> color;           // default: the theme's outline colour
    std::optional<QColor> foregroundColor; // accepted, not used
    std::optional<QColor> positionTextColor; // default: the theme's text colour, else 0xFF909090
};

class AxesLayer : public LabelledLayer {
public:
    using Options = AxesLayerOptions;
    AxesLayer(CalculationResult result, bool showHousePositions, std::optional<ThemeData> theme, double ascPosition,
              Options options = {});

    bool showHousePositions;
    QColor color;
    QColor positionTextColor;
    bool showHouseScopes;

    void paintShapes(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
                     double ascPosition) override;
    void paintLabels(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
                     double ascPosition) override;
    std::optional<double> paintRadius() const override { return 333; }
};

} // namespace orvelle
