#include "wheel/astrogram_painter.h"

#include "wheel/fonts.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace orvelle {

namespace {

bool isRasterDevice(const QPaintDevice* device)
{
    const int type = device ? device->devType() : 0;
    return type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget;
}

// The smallest rectangle holding every pixel that is not fully transparent (premultiplied:
// such a pixel is 0).
QRect drawnBounds(const QImage& image)
{
    const int w = image.width(), h = image.height();
    int top = h, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y) {
        const quint32* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        int x0 = 0;
        while (x0 < w && line[x0] == 0)
            ++x0;
        if (x0 == w)
            continue;
        int x1 = w - 1;
        while (line[x1] == 0)
            --x1;
        if (top == h)
            top = y;
        bottom = y;
        left = std::min(left, x0);
        right = std::max(right, x1);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

AstrogramPainter::AstrogramPainter(RepaintNotifierPtr repaint, AstrogramPainterSettingsPtr settings,
                                   std::optional<ThemeData> theme)
    : themeData(theme ? *theme : ThemeData::current()),
      repaint(std::move(repaint)),
      settings(settings ? std::move(settings) : std::make_shared<AstrogramPainterSettings>())
{
    Fonts::load();
}

AstrogramPainter::~AstrogramPainter() = default;

bool AstrogramPainter::hasValidLayerCache() const
{
    if (!m_cachedLayers || m_cachedLayers->size() != layers.size())
        return false;
    for (qsizetype i = 0; i < layers.size(); ++i)
        if ((*m_cachedLayers)[i].get() != layers[i].get())
            return false;
    return true;
}

void AstrogramPainter::clearLayerCache()
{
    m_recording.reset(); // releases every recorded image once
    m_cachedLayers.reset();
}

void AstrogramPainter::record(QPainter& canvas, const PaintLayer& paintLayer, const QTransform& device)
{
    const QPaintDevice* target = canvas.device();
    const qreal ratio = target->devicePixelRatioF();
    const QRect deviceRect(0, 0, int(std::ceil(target->width() * ratio)), int(std::ceil(target->height() * ratio)));
    // Labels may reach a little beyond the drawing space.
    const QRect wanted = device.mapRect(QRectF(-150, -150, width() + 300, height() + 300)).toAlignedRect();
    const QRect area = wanted & deviceRect;

    Recording recording;
    recording.scale = QTransform(device.m11(), device.m12(), device.m21(), device.m22(), 0, 0);
    recording.translation = QPointF(device.dx(), device.dy());
    recording.complete = area == wanted;
    for (qsizetype i = 0; i < layers.size();) {
        if (layers[i]->paintsLive()) {
            ++i;
            continue;
        }
        RecordedRun run;
        run.first = int(i);
        while (i < layers.size() && !layers[i]->paintsLive())
            ++i;
        run.last = int(i) - 1;
        if (!area.isEmpty()) {
            QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                p.setRenderHints(canvas.renderHints());
                p.setTransform(device * QTransform::fromTranslate(-area.left(), -area.top()));
                for (int k = run.first; k <= run.last; ++k)
                    paintLayer(p, *layers[k], k);
            }
            const QRect drawn = drawnBounds(image);
            run.image = drawn == image.rect() ? image : image.copy(drawn);
            run.image.setDevicePixelRatio(ratio);
            run.origin = QPointF(area.topLeft() + drawn.topLeft());
        }
        recording.runs.append(std::move(run));
    }
    ++m_recordings;
    m_recording = std::move(recording);
}

void AstrogramPainter::paintLayersWithCache(QPainter& canvas, const PaintLayer& paintLayer)
{
    if (!hasValidLayerCache()) {
        clearLayerCache();
        m_cachedLayers = layers;
    }
    const QTransform device = canvas.deviceTransform();
    const bool cacheable = isRasterDevice(canvas.device()) && !device.isRotating()
                           && device.type() <= QTransform::TxScale;
    if (!cacheable) {
        for (qsizetype i = 0; i < layers.size(); ++i)
            paintLayer(canvas, *layers[i], int(i));
        return;
    }

    const QTransform scale(device.m11(), device.m12(), device.m21(), device.m22(), 0, 0);
    const QPointF translation(device.dx(), device.dy());
    QPointF shift;
    if (m_recording && m_recording->scale == scale
        && (m_recording->translation == translation || m_recording->complete)) {
        const QPointF d = translation - m_recording->translation;
        shift = QPointF(std::round(d.x()), std::round(d.y()));
        const QPaintDevice* target = canvas.device();
        const qreal r = target->devicePixelRatioF();
        const QRect deviceRect(0, 0, int(std::ceil(target->width() * r)), int(std::ceil(target->height() * r)));
        for (const RecordedRun& run : m_recording->runs)
            if (!run.image.isNull() && !deviceRect.contains(QRect((run.origin + shift).toPoint(), run.image.size())))
                shift = QPointF(-1e9, 0); // moved off the device: record again
        if (shift.x() == -1e9)
            m_recording.reset();
    } else {
        m_recording.reset();
    }
    if (!m_recording) {
        record(canvas, paintLayer, device);
        shift = QPointF();
    }

    const qreal ratio = canvas.device()->devicePixelRatioF();
    qsizetype next = 0;
    for (const RecordedRun& run : m_recording->runs) {
        for (; next < run.first; ++next)
            paintLayer(canvas, *layers[next], int(next));
        if (!run.image.isNull()) {
            canvas.save();
            canvas.resetTransform();
            canvas.drawImage((run.origin + shift) / ratio, run.image);
            canvas.restore();
        }
        next = run.last + 1;
    }
    for (; next < layers.size(); ++next)
        paintLayer(canvas, *layers[next], int(next));
}

void AstrogramPainter::setTheme(const ThemeData& theme)
{
    clearLayerCache();
    themeData = theme;
    for (const LayerPtr& layer : layers)
        layer->setTheme(theme);
}

void AstrogramPainter::requestRepaint()
{
    if (repaint)
        repaint->setValue(!repaint->value());
}

const TouchableArea* AstrogramPainter::areaAt(const QPointF& position) const
{
    for (const LayerPtr& layer : layers)
        for (const TouchableArea& area : layer->touchableAreas)
            if (area.contains(position))
                return &area;
    return nullptr;
}

} // namespace orvelle
