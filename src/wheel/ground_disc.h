#pragma once
// The ground of a wheel: an opaque disc under a thin inner circle. Drawn first onto a fresh
// transparent recording, its pixels depend only on the device transform, the shapes and their
// colours, so a wheel rebuilt in an unchanged view (another chart, a setting) copies the disc an
// earlier paint left rather than drawing it again: a copy costs less than the fill and the stroke.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <optional>

class QPainter;

namespace orvelle::GroundDisc {

struct Shape {
    QPointF centre;
    double radius = 300;      // of the disc
    double innerRadius = 240; // of the circle
    QColor fill;
    QColor line;
    double lineWidth = 0.5;
    bool filled = true; // whether the disc is drawn
    bool lined = true;  // whether the circle is drawn
};

// Where a disc of the radius about the centre lies in device pixels, when they may be copied
// there: the device is a raster image of premultiplied pixels, not turned, holding the whole block.
std::optional<QRect> block(QPainter& canvas, const QPointF& centre, double radius);

// Copies the `source` pixels of `from` to `to`, with their top left at `target`.
void copy(const QImage& from, const QRect& source, QImage& to, const QPoint& target);

// Draws the shape; with the `block` it lies in on a fresh transparent image (nothing else drawn
// there yet), it copies the pixels of a like drawing kept from earlier paints instead. A disc is
// kept the second time it is drawn alike, so a single paint copies nothing out.
void paint(QPainter& canvas, const Shape& shape, const std::optional<QRect>& block);

} // namespace orvelle::GroundDisc
