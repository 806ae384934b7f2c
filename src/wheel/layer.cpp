/*
 * Draws a layer at its own opacity, with paintPass choosing between the whole drawing, its shapes
 * and its labels. paintWithOpacity calls it directly on the canvas when opaque and skips it at
 * zero. In between, a pixel device gets the layer as one faded image, and another device gets the
 * opacity on its painter.
 */
#include "wheel/layer.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace orvelle {

Layer::Layer(CalculationResult result, std::optional<ThemeData> theme, double ascPosition)
    : result(std::move(result)), ascPosition(ascPosition), themeData(theme ? *theme : ThemeData::current())
{
}

void Layer::paintPass(QPainter& canvas, const QPointF& centerOffset, double width, double height,
                      double ascPosition)
{
    switch (pass) {
    case Pass::Whole: paint(canvas, centerOffset, 600, width, height, ascPosition); break;
    case Pass::Shapes: paintShapes(canvas, centerOffset, 600, width, height, ascPosition); break;
    case Pass::Labels: paintLabels(canvas, centerOffset, 600, width, height, ascPosition); break;
    }
}

void Layer::paintWithOpacity(QPainter& canvas, double width, double height, double ascPosition,
                             const QPointF& centerOffset)
{
    const double o = std::clamp(opacity, 0.0, 1.0);
    if (o >= 1.0) {
        paintPass(canvas, centerOffset, width, height, ascPosition);
        return;
    }
    if (o <= 0.0)
        return;
    // Rounds to the nearest step, so opacity 0.5 gives 127.5 and then 128.
    const int alpha = int(std::lround(o * 255.0));

    QPaintDevice* device = canvas.device();
    const int type = device ? device->devType() : 0;
    if (type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget) {
        // A recording has no pixels to group; each primitive takes the alpha instead.
        canvas.save();
        // Multiplies into the opacity already set, so a canvas at 0.5 with alpha 128 draws at
        // about 0.25.
        canvas.setOpacity(canvas.opacity() * alpha / 255.0);
        try {
            paintPass(canvas, centerOffset, width, height, ascPosition);
        } catch (...) {
            // Keeps the painter's saves and restores paired when a layer throws.
            canvas.restore();
            throw;
        }
        canvas.restore();
        return;
    }

    const qreal ratio = device->devicePixelRatioF();
    QImage group(int(std::ceil(device->width() * ratio)), int(std::ceil(device->height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    group.setDevicePixelRatio(ratio);
    group.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the group is drawn as an image.
        QPainter p(&group);
        p.setRenderHints(canvas.renderHints());
        // Taking over the canvas's transform puts the drawing where it would have landed directly,
        // so the group goes back untransformed at (0, 0).
        p.setWorldTransform(canvas.worldTransform());
        paintPass(p, centerOffset, width, height, ascPosition);
        // Scale the whole group's alpha exactly, once.
        p.resetTransform();
        // DestinationIn multiplies the pixels present by the source's alpha: where two opaque
        // strokes cross, alpha 128 leaves 128, while fading them separately would leave about 192.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(QRectF(0, 0, group.width() / ratio, group.height() / ratio), QColor(0, 0, 0, alpha));
    }
    canvas.save();
    canvas.resetTransform();
    canvas.drawImage(QPointF(0, 0), group);
    canvas.restore();
}

} // namespace orvelle
