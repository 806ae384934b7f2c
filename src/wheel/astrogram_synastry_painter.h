#pragma once
// Two computed charts together: one wheel of the first (innerOuter) or the second chart
// (outerInner) with the other chart's cusps, axes and planets on a ring outside it, or both
// wheels side by side with their names above them (separated). Also the base of the
// royal-transit wheel.
#include "storage/horoscope.h"
#include "wheel/astrogram_painter.h"

namespace orvelle {

struct AstrogramSynastryPainterOptions {
    QString innerName;
    QString outerName;
    SynastryPaintMode mode = SynastryPaintMode::innerOuter;
    RepaintNotifierPtr repaint;
    AstrogramPainterSettingsPtr settings;
    std::optional<ThemeData> theme;
};

class AstrogramSynastryPainter : public AstrogramPainter {
public:
    using Options = AstrogramSynastryPainterOptions;
    AstrogramSynastryPainter(CalculationResult result, CalculationResult outerResult, QList<PlanetInfoPtr> outerPlanets,
                             Options options = {});

    // Centre shift of each wheel in the separated mode.
    static constexpr double sideShift = 380;

    QString innerName;
    QString outerName;
    SynastryPaintMode mode;
    ChartStartPoint chartStartPoint;
    QColor outlineColor;
    QColor textColor;

    const CalculationResult& result() const { return m_result; }
    const CalculationResult& outerResult() const { return m_outerResult; }
    const QList<PlanetInfoPtr>& outerPlanets() const { return m_outerPlanets; }

    double width() const override { return mode == SynastryPaintMode::separated ? 1600 : 1024; }
    double height() const override { return mode == SynastryPaintMode::separated ? 1000 : 1024; }
    // The longitude at the left end of the horizontal axis, for the first and the second chart.
    double ascPosition() const;
    double outerAscPosition() const;
    // The rotation a layer of the list is drawn with: in the separated mode the odd positions
    // belong to the second chart, otherwise every layer takes the base chart's.
    double layerAscPosition(int index) const;

    void paint(QPainter& canvas, const QSizeF& size) override;

protected:
    struct WithoutLayers {};
    // For the royal-transit wheel, which stacks layers of its own.
    AstrogramSynastryPainter(WithoutLayers, CalculationResult result, CalculationResult outerResult,
                             QList<PlanetInfoPtr> outerPlanets, Options options);

    QRectF backgroundBounds() const override;
    QPointF layerCenterOffset(int index) const override;
    void recordLayers(QImage& image, const QTransform& device, const QPainter& like, int first, int last,
                      const PaintLayer& paintLayer) override;

    CalculationResult m_result;
    CalculationResult m_outerResult;
    QList<PlanetInfoPtr> m_outerPlanets;

private:
    // How the separated wheels' layers first..last share a recording's image: the first wheel's
    // reach no further right than `column`, the second's may reach left of it only with the
    // layers `overlapping`.
    struct Parting {
        int column = 0;
        QRect secondReach; // the image pixels the second wheel's layers may touch
        QList<int> first, second, overlapping;
    };
    std::optional<Parting> partingOf(const QImage& image, const QTransform& device, int first, int last) const;
    void buildSeparatedLayers();
    void buildSingleWheelLayers();
};

} // namespace orvelle
