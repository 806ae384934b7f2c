#pragma once
// The natal chart wheel, and the base of the wheels that reuse its start point, colours and
// background shapes.
#include "wheel/astrogram_painter.h"

namespace orvelle {

class AstrogramRadixPainter : public AstrogramPainter {
public:
    // Builds the natal layer stack from the thread's settings and the selection.
    AstrogramRadixPainter(CalculationResult result, RepaintNotifierPtr repaint = {},
                          AstrogramPainterSettingsPtr settings = {}, std::optional<ThemeData> theme = {});

    ChartStartPoint chartStartPoint;
    bool drawInnerCircle = true;
    // The theme's outline and text colours at construction; the natal wheel does not use them,
    // the wheels built on it recolour their layers with them.
    QColor outlineColor;
    QColor textColor;

    const CalculationResult& result() const { return m_result; }
    // The longitude at the left end of the horizontal axis.
    double ascPosition() const;
    static double ascPositionOf(ChartStartPoint startPoint, const CalculationResult& result);

    void paint(QPainter& canvas, const QSizeF& size) override;

protected:
    struct WithoutLayers {};
    // For wheels that stack their own layers over the natal start point and background.
    AstrogramRadixPainter(WithoutLayers, CalculationResult result, RepaintNotifierPtr repaint,
                          AstrogramPainterSettingsPtr settings, std::optional<ThemeData> theme);
    void buildNatalLayers();
    // The technique wheels' base: the natal wheel in the outline colour at a fifth of its strength,
    // without element colours, selection or mundane errors. `overAxes` is drawn between the axes
    // and the planets.
    void buildFadedNatalLayers(const LayerPtr& overAxes = nullptr);

    CalculationResult m_result;
};

} // namespace orvelle
