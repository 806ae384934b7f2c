#pragma once
// Aspect lines across the wheel, and the fixed stars standing beside a planet.
#include "wheel/astrogram_painter.h"

#include <QFont>
#include <QHash>
#include <QStaticText>

namespace orvelle {

// The line of an aspect between two points of the wheel in the settings' line design; gives
// the colour its glyph and direction mark take (with the line's alpha in the OPACITY design).
QColor drawAspectLine(QPainter& canvas, const AspectInfo& aspect, const QPointF& from, const QPointF& to);
// "+" approaching, "=" exact, "-" separating.
QString aspectDirectionMark(const AspectInfo& aspect);

class AspectsLayer : public Layer {
public:
    AspectsLayer(std::optional<QList<Planet>> highlightedPlanets, CalculationResult result,
                 std::optional<Planet> selectedPlanet, std::optional<ThemeData> theme, double ascPosition,
                 std::optional<QList<Planet>> allowedPlanets);

    QStringList visibleGlyphs;
    std::optional<QStringList> highlightedGlyphs;
    std::optional<Planet> selectedPlanet;

    // Takes the selection of the wheel's settings.
    void updateSelection(const std::optional<QList<Planet>>& highlightedPlanets,
                         const std::optional<Planet>& selectedPlanet);
    void updateSelection(const AstrogramPainterSettings& settings)
    {
        updateSelection(settings.highlightedPlanets, settings.selectedPlanet);
    }

    // Whether the aspect is drawn under the settings and the selection.
    bool isShown(const AspectInfo& aspect) const;

    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) override;
    bool followsSelection() const override { return typeid(*this) == typeid(AspectsLayer); }
    // Lines end at radius 240 at most; a line's glyph and mark reach under 20 past its middle.
    std::optional<QRectF> drawnArea() const override { return QRectF(-262, -262, 524, 524); }
    SelectionState selectionState() const override;

private:
    // Glyphs and marks are drawn on every frame; their layouts are made once.
    void drawLabel(QPainter& canvas, const QString& text, bool glyph, const QPointF& centre, const QColor& color);
    QFont m_glyphFont;
    QFont m_markFont;
};

struct FixedStarsLayerOptions {
    std::optional<QColor> color; // default: the settings' fixed-star colour
    double distance = 70;
    double offset = 0;
    std::optional<QList<FixedStarObjectPtr>> fixedStars; // default: the result's
    std::optional<QList<PlanetInfoPtr>> planets;         // default: the result's
    std::optional<QList<Planet>> visiblePlanets;         // none: every planet
    ChartPosition position = ChartPosition::OUTSIDE;
};

class FixedStarsLayer : public Layer {
public:
    using Options = FixedStarsLayerOptions;
    FixedStarsLayer(CalculationResult result, std::optional<ThemeData> theme, double ascPosition,
                    Options options = {});

    QColor color;
    double distance;
    double offset;
    ChartPosition position;
    // The stars within one degree of a shown planet, ascending; plotPositions() in the same order.
    QList<FixedStarObjectPtr> fixedStarsConj;

    const std::vector<double>& plotPositions() const { return m_plot; }

    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) override;
    std::optional<double> paintRadius() const override { return m_radius; }
    std::optional<QRectF> paintArea() const override { return m_area ? m_area : Layer::paintArea(); }

private:
    std::vector<double> m_plot;
    double m_radius = 0;
    std::optional<QRectF> m_area;
};

} // namespace orvelle
