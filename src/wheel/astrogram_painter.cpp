#include "wheel/astrogram_painter.h"

#include "wheel/fonts.h"
#include "wheel/ground_disc.h"

#include <QPaintDevice>
#include <QPainter>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace orvelle {

namespace {

bool isRasterDevice(const QPaintDevice* device)
{
    const int type = device ? device->devType() : 0;
    return type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget;
}

// Recorded images come and go with every new chart, zoom and theme; their memory is kept for
// the next ones, since faulting in fresh pages costs more than drawing the wheel.
class ImagePool {
public:
    static ImagePool& instance()
    {
        static ImagePool pool;
        return pool;
    }

    // An image whose memory returns to the pool when its last copy goes, transparent within
    // `clear` (all of it when not given) and undefined elsewhere.
    QImage take(const QSize& size, std::optional<QRect> clear = std::nullopt)
    {
        const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
        Buffer* buffer = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            auto best = m_free.end();
            for (auto it = m_free.begin(); it != m_free.end(); ++it)
                if ((*it)->size >= bytes && (*it)->size <= 4 * bytes + (1 << 20)
                    && (best == m_free.end() || (*it)->size < (*best)->size))
                    best = it;
            if (best != m_free.end()) {
                buffer = *best;
                m_kept -= buffer->size;
                m_free.erase(best);
            }
        }
        if (!buffer) {
            void* data = std::malloc(bytes);
            if (!data)
                return QImage();
            buffer = new Buffer{bytes, static_cast<uchar*>(data)};
        }
        QImage image(buffer->data, size.width(), size.height(), qsizetype(size.width()) * 4,
                     QImage::Format_ARGB32_Premultiplied, &ImagePool::giveBack, buffer);
        const QRect rows = clear ? *clear & image.rect() : image.rect();
        if (rows == image.rect()) {
            image.fill(Qt::transparent);
        } else {
            for (int y = rows.top(); y <= rows.bottom(); ++y)
                std::memset(image.scanLine(y) + qsizetype(rows.left()) * 4, 0, size_t(rows.width()) * 4);
        }
        return image;
    }

    // The free buffers go with the pool; an image that outlives it frees its own.
    ~ImagePool()
    {
        const std::lock_guard lock(m_mutex);
        s_gone = true;
        for (Buffer* buffer : m_free) {
            std::free(buffer->data);
            delete buffer;
        }
        m_free.clear();
    }

    // Makes sure the pool keeps at least `count` buffers that each hold `bytes`, with their
    // memory touched now rather than by a recording a frame waits for.
    void reserve(size_t bytes, int count)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_reserved = std::max(m_reserved, bytes * size_t(count));
            for (const Buffer* buffer : m_free)
                if (buffer->size >= bytes)
                    --count;
        }
        for (; count > 0; --count) {
            void* data = std::malloc(bytes);
            if (!data)
                return;
            // A write to every page: zeros straight after malloc would be folded into calloc,
            // which leaves fresh pages untouched.
            auto* bytesOf = static_cast<volatile uchar*>(data);
            for (size_t at = 0; at < bytes; at += 4096)
                bytesOf[at] = 1;
            giveBack(new Buffer{bytes, static_cast<uchar*>(data)});
        }
    }

private:
    struct Buffer {
        size_t size;
        uchar* data;
    };
    // What the pool keeps beyond the reserved buffers.
    static constexpr size_t keep = size_t(48) << 20;

    static void giveBack(void* info)
    {
        auto* buffer = static_cast<Buffer*>(info);
        if (s_gone) {
            std::free(buffer->data);
            delete buffer;
            return;
        }
        ImagePool& pool = instance();
        const std::lock_guard lock(pool.m_mutex);
        pool.m_free.push_back(buffer);
        pool.m_kept += buffer->size;
        while (pool.m_kept > keep + pool.m_reserved && !pool.m_free.empty()) { // the oldest go first
            Buffer* old = pool.m_free.front();
            pool.m_free.erase(pool.m_free.begin());
            pool.m_kept -= old->size;
            std::free(old->data);
            delete old;
        }
    }

    // Set as the pool is destroyed at exit; a plain global outlives it.
    static inline std::atomic<bool> s_gone = false;
    std::mutex m_mutex;
    std::vector<Buffer*> m_free;
    size_t m_kept = 0;
    size_t m_reserved = 0;
};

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

void AstrogramPainter::reserveRecordingMemory(const QSize& pixels, int count)
{
    if (!pixels.isEmpty())
        ImagePool::instance().reserve(size_t(pixels.width()) * size_t(pixels.height()) * 4, count);
}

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

QRectF AstrogramPainter::backgroundBounds() const
{
    const QPointF centre(width() / 2, height() / 2);
    return QRectF(centre.x() - 302, centre.y() - 302, 604, 604);
}

std::optional<QRect> AstrogramPainter::groundBlock(QPainter& canvas, const QPointF& centre, double radius) const
{
    return m_backgroundOnClearImage ? GroundDisc::block(canvas, centre, radius) : std::nullopt;
}

QRectF AstrogramPainter::layerBounds(int index, bool drawn) const
{
    const std::optional<QRectF> area = drawn ? layers[index]->drawnArea() : layers[index]->paintArea();
    if (!area) // unknown: the whole space and what labels may reach beyond it
        return QRectF(-150, -150, width() + 300, height() + 300);
    if (area->isEmpty())
        return {};
    return area->translated(QPointF(width() / 2, height() / 2) + layerCenterOffset(index));
}

QRectF AstrogramPainter::runBounds(int first, int last, bool withBackground, bool drawn) const
{
    QRectF bounds = withBackground ? backgroundBounds() : QRectF();
    for (int k = first; k <= last; ++k)
        bounds |= layerBounds(k, drawn);
    return bounds;
}

QRectF AstrogramPainter::contentBounds() const
{
    QRectF bounds(0, 0, width(), height());
    for (qsizetype k = 0; k < layers.size(); ++k)
        if (layers[k]->paintArea())
            bounds |= layerBounds(int(k));
    return bounds;
}

QSizeF AstrogramPainter::fittedSize() const
{
    const QRectF b = contentBounds();
    const double cx = width() / 2, cy = height() / 2;
    return QSizeF(2 * std::max(cx - b.left(), b.right() - cx), 2 * std::max(cy - b.top(), b.bottom() - cy));
}

QList<std::pair<int, int>> AstrogramPainter::recordedSpans() const
{
    QList<std::pair<int, int>> spans;
    for (qsizetype i = 0; i < layers.size();) {
        if (layers[i]->paintsLive()) {
            ++i;
            continue;
        }
        const int first = int(i);
        while (i < layers.size() && !layers[i]->paintsLive())
            ++i;
        spans.append({first, int(i) - 1});
    }
    return spans;
}

AstrogramPainter::LayerState AstrogramPainter::stateOf(int index) const
{
    const Layer& layer = *layers[index];
    return {layer.opacity, layer.followsSelection() ? layer.selectionState() : SelectionState()};
}

bool AstrogramPainter::recordedAsNow(const RecordedRun& run, int to) const
{
    for (int k = run.first; k <= to; ++k)
        if (stateOf(k) != run.states[k - run.first])
            return false;
    return true;
}

void AstrogramPainter::drawRun(QPainter& canvas, int first, int last, int from, const PaintLayer& paintLayer)
{
    for (int k = from; k <= last; ++k) {
        Layer& layer = *layers[k];
        layer.pass = layer.hasLabels() ? Layer::Pass::Shapes : Layer::Pass::Whole;
        paintLayer(canvas, layer, k);
        layer.pass = Layer::Pass::Whole;
    }
    for (int k = first; k <= last; ++k) {
        Layer& layer = *layers[k];
        if (!layer.hasLabels())
            continue;
        layer.pass = Layer::Pass::Labels;
        paintLayer(canvas, layer, k);
        layer.pass = Layer::Pass::Whole;
    }
}

void AstrogramPainter::record(QPainter& canvas, const QTransform& device, const PaintLayer& paintLayer,
                              const PaintBackground& background, int backgroundKey, bool withBase)
{
    const QPaintDevice* target = canvas.device();
    const qreal ratio = target->devicePixelRatioF();
    const QRect deviceRect(0, 0, int(std::ceil(target->width() * ratio)), int(std::ceil(target->height() * ratio)));
    Recording recording;
    recording.backgroundKey = backgroundKey;
    recording.scale = QTransform(device.m11(), device.m12(), device.m21(), device.m22(), 0, 0);
    recording.translation = QPointF(device.dx(), device.dy());
    recording.complete = true;
    for (const auto& [first, last] : recordedSpans()) {
        RecordedRun run;
        run.first = first;
        run.last = last;
        run.withBackground = first == 0 && background;
        for (int k = first; k <= last; ++k) {
            if (run.firstFollowing < 0 && layers[k]->followsSelection())
                run.firstFollowing = k;
            run.states.append(stateOf(k));
        }
        auto pixels = [&](const QRectF& bounds) {
            return bounds.isEmpty() ? QRect() : device.mapRect(bounds).toAlignedRect().adjusted(-2, -2, 2, 2);
        };
        const QRect wanted = pixels(runBounds(run.first, run.last, run.withBackground));
        run.reach = wanted & deviceRect;
        recording.complete = recording.complete && run.reach == wanted;
        // A layer that keeps its paint area open (the aspects) has the image reach over the whole view,
        // and clearing and blending those empty pixels costs as much as drawing the lines: the image
        // ends where the layers' drawing does. It keeps the reach's corner, since the same shapes drawn
        // about another origin may land a pixel differently.
        const QRect drawn = pixels(runBounds(run.first, run.last, run.withBackground, true)) & run.reach;
        const QRect area = drawn.isEmpty() ? QRect() : QRect(run.reach.topLeft(), drawn.bottomRight());
        // Left of and above the drawing the image is neither cleared nor blended; a scaled blit
        // (a fractional device pixel ratio) takes it whole.
        run.drawn = ratio == 1 ? drawn.translated(-area.topLeft()) : QRect(QPoint(0, 0), area.size());
        if (!area.isEmpty()) {
            QImage image = ImagePool::instance().take(area.size(), run.drawn);
            run.device = device * QTransform::fromTranslate(-area.left(), -area.top());
            const int split = run.firstFollowing >= 0 && withBase ? run.firstFollowing : run.last + 1;
            {
                QPainter p(&image);
                p.setRenderHints(canvas.renderHints());
                p.setTransform(run.device);
                if (run.withBackground) {
                    m_backgroundOnClearImage = true;
                    background(p);
                    m_backgroundOnClearImage = false;
                }
                // Below a selection kept apart, the shapes go on now; otherwise recordLayers draws.
                for (int k = run.first; split <= run.last && k < split; ++k) {
                    Layer& layer = *layers[k];
                    layer.pass = layer.hasLabels() ? Layer::Pass::Shapes : Layer::Pass::Whole;
                    paintLayer(p, layer, k);
                    layer.pass = Layer::Pass::Whole;
                }
            }
            if (split <= run.last) {
                // What lies below the selection, kept for the next selection to draw on.
                run.base = ImagePool::instance().take(area.size(), QRect());
                std::memcpy(run.base.bits(), image.constBits(), size_t(image.sizeInBytes()));
                QPainter p(&image);
                p.setRenderHints(canvas.renderHints());
                p.setTransform(run.device);
                drawRun(p, run.first, run.last, split, paintLayer);
            } else {
                recordLayers(image, run.device, canvas, run.first, run.last, paintLayer);
            }
            run.image = std::move(image);
            run.origin = QPointF(area.topLeft());
        }
        recording.runs.append(std::move(run));
    }
    ++m_recordings;
    m_recording = std::move(recording);
}

void AstrogramPainter::recordLayers(QImage& image, const QTransform& device, const QPainter& like, int first,
                                    int last, const PaintLayer& paintLayer)
{
    QPainter p(&image);
    p.setRenderHints(like.renderHints());
    p.setTransform(device);
    drawRun(p, first, last, first, paintLayer);
}

void AstrogramPainter::drawLayers(QPainter& canvas, const QList<int>& indices, const PaintLayer& paintLayer)
{
    for (const bool labels : {false, true})
        for (const int k : indices) {
            Layer& layer = *std::as_const(layers)[k]; // threads may draw side by side: no detach
            if (labels && !layer.hasLabels())
                continue;
            layer.pass = labels ? Layer::Pass::Labels : layer.hasLabels() ? Layer::Pass::Shapes : Layer::Pass::Whole;
            paintLayer(canvas, layer, k);
            layer.pass = Layer::Pass::Whole;
        }
}

void AstrogramPainter::paintLayersWithCache(QPainter& canvas, const PaintLayer& paintLayer,
                                            const PaintBackground& background, int backgroundKey)
{
    if (!hasValidLayerCache() || (m_recording && m_recording->backgroundKey != backgroundKey)) {
        clearLayerCache();
        m_cachedLayers = layers;
    }
    const QTransform device = canvas.deviceTransform();
    if (!isRasterDevice(canvas.device()) || device.type() > QTransform::TxScale) {
        // Vector output (PDF, printing) and turned views get every layer drawn as it is: the
        // shapes of each run, then its labels.
        if (background)
            background(canvas);
        int next = 0;
        for (const auto& [first, last] : recordedSpans()) {
            for (; next < first; ++next)
                paintLayer(canvas, *layers[next], next);
            drawRun(canvas, first, last, first, paintLayer);
            next = last + 1;
        }
        for (; next < layers.size(); ++next)
            paintLayer(canvas, *layers[next], next);
        return;
    }

    const QTransform scale(device.m11(), device.m12(), device.m21(), device.m22(), 0, 0);
    const QPointF translation(device.dx(), device.dy());
    QPointF shift;
    bool reuse = m_recording && m_recording->scale == scale
                 && (m_recording->translation == translation || m_recording->complete);
    if (reuse && m_recording->translation != translation) {
        const QPointF d = translation - m_recording->translation;
        shift = QPointF(std::round(d.x()), std::round(d.y()));
        const QPaintDevice* target = canvas.device();
        const qreal r = target->devicePixelRatioF();
        const QRect deviceRect(0, 0, int(std::ceil(target->width() * r)), int(std::ceil(target->height() * r)));
        for (const RecordedRun& run : m_recording->runs)
            if (!run.image.isNull() && !deviceRect.contains(run.reach.translated(shift.toPoint())))
                reuse = false; // part of it would be missing: record again at this place
    }
    bool withBase = false;
    if (reuse) {
        // A new selection (or opacity) draws the runs that show it again, from their base. The
        // first one records everything again, keeping the bases it skipped on the first paint.
        for (const RecordedRun& run : m_recording->runs) {
            if (run.image.isNull() || recordedAsNow(run, run.last))
                continue;
            if (run.firstFollowing < 0 || !recordedAsNow(run, run.firstFollowing - 1) || run.base.isNull()) {
                reuse = false;
                withBase = true;
                break;
            }
        }
    }
    if (!reuse) {
        m_recording.reset(); // its images go back to the pool for the new ones
        record(canvas, device, paintLayer, background, backgroundKey, withBase);
        shift = QPointF();
    } else {
        for (RecordedRun& run : m_recording->runs) {
            if (run.image.isNull() || recordedAsNow(run, run.last))
                continue;
            run.image = ImagePool::instance().take(run.base.size(), QRect());
            std::memcpy(run.image.bits(), run.base.constBits(), size_t(run.base.sizeInBytes()));
            {
                QPainter p(&run.image);
                p.setRenderHints(canvas.renderHints());
                p.setTransform(run.device);
                drawRun(p, run.first, run.last, run.firstFollowing, paintLayer);
            }
            for (int k = run.first; k <= run.last; ++k)
                run.states[k - run.first] = stateOf(k);
        }
    }
    const Recording& recording = *m_recording;
    if (background && (recording.runs.isEmpty() || !recording.runs.first().withBackground))
        background(canvas);

    const qreal ratio = canvas.device()->devicePixelRatioF();
    qsizetype next = 0;
    for (const RecordedRun& run : recording.runs) {
        for (; next < run.first; ++next)
            paintLayer(canvas, *layers[next], int(next));
        if (!run.image.isNull()) {
            canvas.save();
            canvas.resetTransform();
            const QPointF at = run.origin + run.drawn.topLeft() + shift;
            canvas.drawImage(QRectF(at / ratio, QSizeF(run.drawn.size()) / ratio), run.image, QRectF(run.drawn));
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
