/*
 * Draws a circle, filled, outlined or both, and can replace repeated drawing on a raster image
 * with a copy of pixels from an earlier paint. block() first decides whether the canvas allows
 * this and which pixel rectangle is involved; paint() takes that answer. The first paint of a disc
 * only notes its key, the second draws it and stores the block if it is small enough, and later
 * ones copy the block back while its entry lasts. The few entries are shared between threads under
 * one mutex.
 */
#include "wheel/ground_disc.h"

#include <QPainter>
#include <QPen>
#include <QTransform>
#include <cstring>
#include <mutex>
#include <vector>

namespace orvelle::GroundDisc {

namespace {

// Everything a disc's pixels depend on.
struct DiscKey {
    qreal m11, m22, dx, dy; // the device transform, not turned
    QPointF centre;
    double radius, innerRadius, lineWidth;
    QRgba64 fill, line;
    bool filled, lined;
    int hints;
    bool operator==(const DiscKey&) const = default;
};

// Discs drawn lately. Painting runs on any pool thread, so the discs are shared between them.
class KeptDiscs {
public:
    enum class Seen { never, once, kept };
    // The kept pixels (null unless kept) and whether the disc was drawn alike before; an unseen
    // disc is noted.
    std::pair<Seen, QImage> find(const DiscKey& key)
    {
        const std::lock_guard lock(m_mutex);
        // The image is returned by value, so its pixels stay valid after the lock is released,
        // even if another thread evicts the entry.
        for (const Entry& e : m_entries)
            if (e.key == key)
                return {e.pixels.isNull() ? Seen::once : Seen::kept, e.pixels};
        // Drops the entry noted longest ago; a hit does not move an entry, so this is not
        // least-recently-used order.
        if (m_entries.size() >= capacity)
            m_entries.erase(m_entries.begin());
        m_entries.push_back({key, {}});
        return {Seen::never, {}};
    }
    void keep(const DiscKey& key, const QImage& pixels)
    {
        const std::lock_guard lock(m_mutex);
        // If the entry was evicted while its disc was being drawn, nothing matches and the pixels
        // are dropped.
        for (Entry& e : m_entries)
            if (e.key == key)
                e.pixels = pixels;
    }

private:
    // The two discs of a side-by-side pair and a single wheel's.
    static constexpr size_t capacity = 3;
    struct Entry {
        DiscKey key;
        QImage pixels;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

KeptDiscs& keptDiscs()
{
    static KeptDiscs discs;
    return discs;
}

constexpr qsizetype keptDiscPixels = 1 << 20; // larger blocks (print, export) are not kept

} // namespace

std::optional<QRect> block(QPainter& canvas, const QPointF& centre, double radius)
{
    QPaintDevice* device = canvas.device();
    if (!device || device->devType() != QInternal::Image)
        return std::nullopt;
    const auto& image = *static_cast<const QImage*>(device);
    const QTransform t = canvas.deviceTransform();
    if (t.type() > QTransform::TxScale || image.format() != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    // Rounded outward, then widened by two pixels: centre (100, 100) and radius 50 at scale 2 with
    // no offset give left and top 98 and a side of 204.
    const QRect block = t.mapRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius))
                            .toAlignedRect()
                            .adjusted(-2, -2, 2, 2);
    // copy() does not clip, so a block reaching past the image is refused.
    if (!image.rect().contains(block))
        return std::nullopt;
    return block;
}

// Strides may differ between the images, so rows are copied one by one. Both need four bytes per
// pixel, and the caller keeps both rectangles in bounds.
void copy(const QImage& from, const QRect& source, QImage& to, const QPoint& target)
{
    const qsizetype fromStride = from.bytesPerLine(), toStride = to.bytesPerLine();
    const uchar* in = from.constBits() + source.top() * fromStride + qsizetype(source.left()) * 4;
    uchar* out = to.bits() + target.y() * toStride + qsizetype(target.x()) * 4;
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(out + y * toStride, in + y * fromStride, size_t(source.width()) * 4);
}

// A given block must come from block() for this same canvas, because the casts to QImage rely on
// its checks. Without one the disc is simply drawn.
void paint(QPainter& canvas, const Shape& shape, const std::optional<QRect>& block)
{
    std::optional<DiscKey> keep;
    if (block) {
        const QTransform t = canvas.deviceTransform();
        const DiscKey key{t.m11(),
                          t.m22(),
                          t.dx(),
                          t.dy(),
                          shape.centre,
                          shape.radius,
                          shape.innerRadius,
                          shape.lineWidth,
                          shape.fill.rgba64(),
                          shape.line.rgba64(),
                          shape.filled,
                          shape.lined,
                          int(canvas.renderHints())};
        const auto [seen, pixels] = keptDiscs().find(key);
        if (seen == KeptDiscs::Seen::kept) {
            copy(pixels, pixels.rect(), *static_cast<QImage*>(canvas.device()), block->topLeft());
            return;
        }
        if (seen == KeptDiscs::Seen::once && qsizetype(block->width()) * block->height() <= keptDiscPixels)
            keep = key;
    }
    canvas.save();
    if (shape.filled) {
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(shape.fill);
        canvas.drawEllipse(shape.centre, shape.radius, shape.radius);
    }
    if (shape.lined) {
        canvas.setPen(QPen(shape.line, shape.lineWidth));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawEllipse(shape.centre, shape.innerRadius, shape.innerRadius);
    }
    canvas.restore();
    // QImage::copy makes a deep copy, so later drawing on the canvas leaves the kept pixels
    // unchanged.
    if (keep)
        keptDiscs().keep(*keep, static_cast<const QImage*>(canvas.device())->copy(*block));
}

} // namespace orvelle::GroundDisc
