#pragma once
// One kind of content of a chart wheel, drawn into the painter's fixed drawing space (800 by
// 800 for the natal family, centre (400, 400)).
#include "core/chart/calculation_result.h"
#include "wheel/canvas_extension.h"
#include "wheel/touchable_area.h"
#include "wheel/themes.h"
#include "wheel/wheel_geometry.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace orvelle {

// What a layer that follows the selection shows of it, as plain numbers: the painter compares it
// on every frame to tell whether the layer's recording still holds.
struct SelectionState {
    int selected = -1;                  // the selected item's number; -1 none
    std::optional<quint64> highlighted; // a bit per highlighted item's number; none: no highlighting
    bool operator==(const SelectionState&) const = default;
};

class Layer {
public:
    Layer(CalculationResult result, std::optional<ThemeData> theme, double ascPosition);
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    CalculationResult result;
    double ascPosition;
    double opacity = 1.0;
    ThemeData themeData;
    QList<TouchableArea> touchableAreas;

    virtual void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
                       double ascPosition) = 0;

    // The only way painters draw a layer: at opacity 1 directly, between 0 and 1 through one
    // offscreen group composited at alpha round(opacity x 255), at 0 not at all.
    void paintWithOpacity(QPainter& canvas, double width, double height, double ascPosition,
                          const QPointF& centerOffset = {});

    // The radius around the layer's centre that holds everything it draws, when known; the
    // painter sizes the layer's recorded image by it.
    virtual std::optional<double> paintRadius() const { return std::nullopt; }
    // The rectangle around the layer's centre that holds everything it draws, when known;
    // labels that do not keep to a circle give their own.
    virtual std::optional<QRectF> paintArea() const
    {
        const std::optional<double> r = paintRadius();
        return r ? std::optional<QRectF>(QRectF(-*r, -*r, 2 * *r, 2 * *r)) : std::nullopt;
    }

    // Where the layer draws, when known: given also where paintArea is not, which would change
    // the size of the recordings. A painter that parts its layers between threads tells by it
    // which ones can meet.
    virtual std::optional<QRectF> drawnArea() const { return paintArea(); }

    // The painter draws the shapes of every layer first and the labels of every layer after
    // them, so no line of a later layer runs through a label. A layer with labels splits its
    // drawing into the two; its `paint` draws both, shapes first.
    virtual bool hasLabels() const { return false; }
    virtual void paintShapes(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width,
                             double height, double ascPosition)
    {
        paint(canvas, centerOffset, chartSize, width, height, ascPosition);
    }
    virtual void paintLabels(QPainter&, const QPointF&, double, double, double, double) {}

    virtual void setTheme(const ThemeData& theme) { themeData = theme; }
    virtual void onTapOutside() {}

    // Whether the painter draws this layer on every frame instead of replaying a recording:
    // true only for what follows the pointer (a measurement).
    virtual bool paintsLive() const { return false; }
    // Whether the drawing follows the selection (the exact kinds that show it); the painter
    // records such a layer with the others and again whenever selectionState() changes.
    virtual bool followsSelection() const { return false; }
    virtual SelectionState selectionState() const { return {}; }

protected:
    friend class AstrogramPainter;
    enum class Pass { Whole, Shapes, Labels };
    // Which part paintWithOpacity draws; the painter sets it around its two passes.
    Pass pass = Pass::Whole;
    void paintPass(QPainter& canvas, const QPointF& centerOffset, double width, double height, double ascPosition);

    static WheelGeometry geometry(const QPointF& centerOffset, double width, double height, double ascPosition)
    {
        return {QPointF(width / 2 + centerOffset.x(), height / 2 + centerOffset.y()), ascPosition};
    }
    // The theme's body text colour, else the fallback.
    QColor textColorOr(QColor fallback) const { return themeData.textColor.value_or(fallback); }
};

// A layer that draws labels: its `paint` is its shapes, then its labels.
class LabelledLayer : public Layer {
public:
    using Layer::Layer;
    void paint(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
               double ascPosition) final
    {
        paintShapes(canvas, centerOffset, chartSize, width, height, ascPosition);
        paintLabels(canvas, centerOffset, chartSize, width, height, ascPosition);
    }
    bool hasLabels() const final { return true; }
    void paintShapes(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
                     double ascPosition) override = 0;
    void paintLabels(QPainter& canvas, const QPointF& centerOffset, double chartSize, double width, double height,
                     double ascPosition) override = 0;
};

// The shadow under position labels and aspect glyphs.
inline const QList<TextShadow>& labelShadow()
{
    static const QList<TextShadow> shadow = {{QColor::fromRgba(0x1F000000), QPointF(0.5, 0.5), 0.5}};
    return shadow;
}

} // namespace orvelle
