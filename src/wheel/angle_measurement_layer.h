#pragma once
// Measuring the angle at the wheel's centre between two points: the snap targets a pointer is
// pulled onto (planets, cusp lines, axes), and the layer that draws the instruction, the rays,
// the swept sector and the angle label on top of the wheel.
#include "wheel/astrogram_painter.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

namespace orvelle {

// A point (start == end) or a segment of the wheel the pointer snaps to, in wheel coordinates.
struct AngleSnapTarget {
    QString key;
    QPointF start;
    QPointF end;

    // The point of the segment nearest to p.
    QPointF project(const QPointF& p) const;
    double distanceTo(const QPointF& p) const;
};

// Which wheel of a painter a point or a layer belongs to: only the side-by-side synastry has an
// outer (right) wheel.
struct MeasuredWheel {
    bool sideBySide = false;
    bool outer = false;
};

namespace AngleSnapping {

// Pointer distance, in wheel units, within which a target captures it.
constexpr double snapDistance = 14;
// Horizontal shift of each wheel's centre in the side-by-side synastry.
constexpr double sideBySideShift = 380;

// The targets of one wheel of the painter, in layer order.
QList<AngleSnapTarget> targets(const AstrogramPainter& painter, MeasuredWheel wheel);
// The target of the planet whose touch box holds the point, if any.
std::optional<AngleSnapTarget> planetTargetAt(const AstrogramPainter& painter, MeasuredWheel wheel,
                                              const QPointF& point);
// The snapped form of a pointer position. `snapKey` is the wheel's remembered target: it keeps
// the point while within reach and is updated (or cleared) here.
QPointF snap(const AstrogramPainter* painter, MeasuredWheel wheel, const QPointF& point,
             std::optional<QString>& snapKey);

} // namespace AngleSnapping

class AngleMeasurementLayer : public Layer {
public:
    AngleMeasurementLayer(CalculationResult result, std::optional<ThemeData> theme,
                          std::optional<QPointF> centerOffset = {});

    QList<QPointF> points;
    bool active = false;
    std::optional<QPointF> hoverPoint;
    std::optional<QPointF> centerOffset;

    // The angle label of a sweep in degrees: "0°" for none.
    static QString angleLabel(double degrees);
    // The swept angle in degrees (shorter way, signed) between the two rays about the centre,
    // or none when either ray has no length.
    static std::optional<double> sweep(const QPointF& center, const QPointF& first, const QPointF& second);

    void paint(QPainter& canvas, const QPointF& painterOffset, double chartSize, double width, double height,
               double ascPosition) override;
    bool paintsLive() const override { return true; }
};

} // namespace orvelle
