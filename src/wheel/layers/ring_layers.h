/*
 * Each class draws outwards from the circle of radius 300, and its paintRadius states how far the
 * drawing reaches, so a change to the radii in paint has to be matched there. Options and colours
 * are public and read at the time of the call, so a change shows at the next paint.
 */
#pragma once
// The three rings every wheel shares: the element colour band, the sign glyphs with their
// polarity marks and rulers, and the degree scale.
#include "wheel/layer.h"

#include <algorithm>

namespace orvelle {

class ElementColorsLayer : public Layer {
public:
    ElementColorsLayer(CalculationResult result, std::optional<ThemeData> theme, double ascPosition)
        : Layer(std::move(result), std::move(theme), ascPosition)
    {
    }
    static constexpr double thickness = 10;
    // 300 + 10 + 2 = 312, the band's outer edge with 2 units to spare.
    std::optional<double> paintRadius() const override { return 300 + thickness + 2; }

    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) override;
};

class ZodiacsLayer : public Layer {
public:
    struct Options {
        double fontSize = 25;
        double offset = 35;      // glyphs at radius 300 + offset
        double lordsOffset = 30; // rulers at radius 300 + lordsOffset
        bool showElementColors = true;
        bool showLords = true;
        bool showPolarities = true;
    };
    // Without a colour the theme's text colour, else black.
    ZodiacsLayer(std::optional<QColor> color, CalculationResult result, std::optional<ThemeData> theme,
                 double ascPosition, Options options);
    // A separate overload rather than a default argument: some compilers refuse a nested struct's
    // member initialisers in a default argument of the enclosing class.
    ZodiacsLayer(std::optional<QColor> color, CalculationResult result, std::optional<ThemeData> theme,
                 double ascPosition)
        : ZodiacsLayer(std::move(color), std::move(result), std::move(theme), ascPosition, Options())
    {
    }

    QColor color;
    Options options;

    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) override;
    void setTheme(const ThemeData& theme) override;
    // The farthest text centre plus one font size: by default max(335, 330, 365) + 25 = 390. The
    // rulers' radius counts even when they are hidden.
    std::optional<double> paintRadius() const override
    {
        return std::max({300 + options.offset, 300 + options.lordsOffset, options.showPolarities ? 365.0 : 0.0})
               + options.fontSize;
    }
};

// SINGLE has ticks from radius 300 outwards; DOUBLE adds mirrored ones from 345 inwards and
// extends the sign boundaries from 340 to 345.
enum class UnitType { SINGLE, DOUBLE };

class UnitsLayer : public Layer {
public:
    struct Options {
        // Turns off the degree ticks only; the twelve sign boundaries remain.
        bool showSteps = true;
        double thickness = 20; // outer circle at (600 + thickness) / 2
        UnitType type = UnitType::SINGLE;
    };
    UnitsLayer(QColor color, CalculationResult result, std::optional<ThemeData> theme, double ascPosition,
               Options options);
    UnitsLayer(QColor color, CalculationResult result, std::optional<ThemeData> theme, double ascPosition)
        : UnitsLayer(std::move(color), std::move(result), std::move(theme), ascPosition, Options())
    {
    }

    QColor color;
    Options options;

    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) override;
    void setTheme(const ThemeData& theme) override;
    std::optional<double> paintRadius() const override { return std::max(345.0, (600 + options.thickness) / 2) + 3; }
};

} // namespace orvelle
