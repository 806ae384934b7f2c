#pragma once
// The decan wheel's layers: each planet counted in the sign that rules its decan; the sign
// sectors with their glyphs and decan letters, and the slices and arrows of a selected sign.
#include "wheel/astrogram_painter.h"

#include <QMap>

namespace orvelle {

class DecadesLayer : public Layer {
public:
    // `settings` is the wheel's selection, read at every paint for the selected decan.
    DecadesLayer(CalculationResult result, std::optional<ThemeData> theme, double ascPosition,
                 AstrogramPainterSettingsPtr settings = {});

    static constexpr QRgb letterColor = 0xFF2E7D32;

    // Sign to its decan planets in the result's order; the nodes and hidden planets left out,
    // signs without planets absent.
    QMap<int, QList<Planet>> planetsByDecade;
    QColor outlineColor;
    QColor primaryColor;

    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) override;
    void setTheme(const ThemeData& theme) override;
    bool followsSelection() const override { return typeid(*this) == typeid(DecadesLayer); }
    SelectionState selectionState() const override;

private:
    AstrogramPainterSettingsPtr m_settings;
};

class DecadeSlicesLayer : public Layer {
public:
    DecadeSlicesLayer(CalculationResult result, std::optional<int> selectedDecade, std::optional<ThemeData> theme,
                      double ascPosition, AstrogramPainterSettingsPtr settings = {});

    static constexpr QRgb red = 0xFFF44336;
    static constexpr QRgb green = 0xFF4CAF50;

    // Sign index to its decan planets, the nodes left out (hidden planets counted).
    QMap<int, QList<Planet>> planetsByDecade;
    std::optional<int> selectedDecade; // sign number 1..12

    // What a tap on sign index i does: selects it, or clears a selection of it.
    void toggle(int signIndex);

    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) override;
    void onTapOutside() override;
    bool followsSelection() const override { return typeid(*this) == typeid(DecadeSlicesLayer); }
    SelectionState selectionState() const override;

private:
    AstrogramPainterSettingsPtr m_settings;
};

} // namespace orvelle
