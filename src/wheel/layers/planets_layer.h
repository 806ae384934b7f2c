#pragma once
// The planets of one chart inside the zodiac ring: glyphs spread apart where they crowd, ticks
// to the true longitudes, motion marks, position labels, dignity colours and the selection.
#include "wheel/astrogram_painter.h"

namespace orvelle {

struct PlanetsLayerOptions {
    bool canSelect = true;
    QPointF centerOffset;
    double width = 800;
    double height = 800;
    std::optional<QList<Planet>> highlightedPlanets;
    std::optional<Planet> selectedPlanet;
    // The selection state a tap writes into (the wheel view controller's); none: taps
    // change only this layer.
    AstrogramPainterSettingsPtr settings;
};

class PlanetsLayer : public LabelledLayer {
public:
    using Options = PlanetsLayerOptions;
    PlanetsLayer(CalculationResult result, bool showPlanetPositions, std::optional<ThemeData> theme,
                 std::optional<QList<Planet>> allowedPlanets, double ascPosition, Options options = {});

    static constexpr double gap = 8;

    // Ascending longitude; plotPositions() holds their spread places in the same order.
    QList<PlanetInfoPtr> planets;
    std::optional<QList<Planet>> allowedPlanets;
    std::optional<QList<Planet>> highlightedPlanets;
    std::optional<Planet> selectedPlanet;
    bool showPlanetPositions;
    bool canSelect;
    QColor textColor;
    QColor outlineColor;
    // The controller's flag that taps may change the selection; unset counts as true.
    std::function<bool()> canHighlight;

    const std::vector<double>& plotPositions() const { return m_plot; }

    // Glyphs and their marks end inside the ring; the half-disc of the selection reaches it.
    std::optional<double> paintRadius() const override { return 302; }
    void paintShapes(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
                     double ascPosition) override;
    void paintLabels(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
                     double ascPosition) override;
    void setTheme(const ThemeData& theme) override;
    void onTapOutside() override;
    bool followsSelection() const override { return typeid(*this) == typeid(PlanetsLayer); }
    SelectionState selectionState() const override;

    // What a tap on the planet's glyph does.
    void select(const PlanetInfoPtr& planet);

private:
    AstrogramPainterSettingsPtr m_settings;
    std::vector<double> m_plot;
};

} // namespace orvelle
