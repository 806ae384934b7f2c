#include "ui/widgets/overlays/backdrop_overlay.h"

#include "ui/widgets/overlays/band_fill.h"
#include "ui/widgets/overlays/blur.h"

#include "calc/threads.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThreadPool>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <vector>

#include <cmath>

namespace orvelle {

namespace {

// The picture averaged over blocks of factor by factor pixels, two channels at a time: a block
// of at most 16 pixels sums each channel to at most 4,080, which a 16-bit lane holds.
QImage shrunk(const QImage& source, const QRect& area, int factor)
{
    const QImage image = source.format() == QImage::Format_ARGB32_Premultiplied || source.format() == QImage::Format_RGB32
        ? source
        : source.copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QPoint origin = image.size() == source.size() ? area.topLeft() : QPoint();
    const int w = area.width() / factor;
    const int h = area.height() / factor;
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const quint32 cells = quint32(factor * factor);
    const quint32 alpha = image.format() == QImage::Format_RGB32 ? 0xFF000000u : 0u;
    // Red and blue, then green and alpha, of each block.
    std::vector<quint32> redBlue(static_cast<size_t>(w));
    std::vector<quint32> greenAlpha(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        std::fill(redBlue.begin(), redBlue.end(), 0);
        std::fill(greenAlpha.begin(), greenAlpha.end(), 0);
        for (int dy = 0; dy < factor; ++dy) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(origin.y() + y * factor + dy))
                + origin.x();
            for (int x = 0; x < w; ++x) {
                quint32 rb = 0;
                quint32 ga = 0;
                for (int dx = 0; dx < factor; ++dx) {
                    const quint32 p = line[x * factor + dx] | alpha;
                    rb += p & 0x00FF00FF;
                    ga += (p >> 8) & 0x00FF00FF;
                }
                redBlue[size_t(x)] += rb;
                greenAlpha[size_t(x)] += ga;
            }
        }
        auto* target = reinterpret_cast<quint32*>(out.scanLine(y));
        auto mean = [&](quint32 sum) { return (sum + cells / 2) / cells; };
        for (int x = 0; x < w; ++x) {
            const quint32 rb = redBlue[size_t(x)];
            const quint32 ga = greenAlpha[size_t(x)];
            target[x] = mean(rb & 0xFFFF) | (mean(ga & 0xFFFF) << 8) | (mean(rb >> 16) << 16) | (mean(ga >> 16) << 24);
        }
    }
    return out;
}

// How far a blur of the sigma (in device pixels) may shrink the picture: about two pixels of
// the sigma remain.
int shrinkFactor(double deviceSigma)
{
    return std::clamp(int(deviceSigma / 2), 1, 4);
}

// The blur stretched to a device size, smoothly.
QImage stretched(const QImage& blurred, const QSize& device, qreal dpr)
{
    QImage full(device, QImage::Format_ARGB32_Premultiplied);
    QPainter stretch(&full);
    stretch.setCompositionMode(QPainter::CompositionMode_Source);
    stretch.setRenderHint(QPainter::SmoothPixmapTransform);
    stretch.drawImage(QRectF(full.rect()), blurred, QRectF(blurred.rect()));
    stretch.end();
    full.setDevicePixelRatio(dpr);
    return full;
}

// The window's backing store when it holds the painted window: Qt paints a window when it is
// exposed, and reading that costs a fraction of painting the window again, as a grab does.
const QImage* paintedImage(QWidget* window)
{
    // Exposed but not yet mapped, the window holds back its first frame (while its picture is
    // paged in): the picture is still blank.
    if (!window || !window->isVisible() || !window->testAttribute(Qt::WA_Mapped) || !window->windowHandle()
        || !window->windowHandle()->isExposed())
        return nullptr;
    QBackingStore* store = window->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || store->size() != window->size())
        return nullptr;
    return static_cast<const QImage*>(device);
}

// Where the source lies in its window's painted image, or an empty rectangle.
QRect paintedArea(const QImage& painted, QWidget* source)
{
    const qreal dpr = painted.devicePixelRatio();
    const QRect area(QPointF(QPointF(source->mapTo(source->window(), QPoint())) * dpr).toPoint(),
                     (QSizeF(source->size()) * dpr).toSize());
    return QRect(QPoint(), painted.size()).contains(area) ? area : QRect();
}

} // namespace

struct BackdropOverlay::BlurJob {
    // Written by the task before it sets `done`.
    QImage reduced;
    QImage full;
    // The full picture has the veil laid over it already.
    bool veiled = false;
    std::atomic<bool> done{false};
    // Declared last, so that it is destroyed first: its end waits for the task.
    TaskGroup tasks{QThreadPool::globalInstance()};
};

BackdropOverlay::BackdropOverlay(QWidget* parent, BackdropOptions options)
    : QWidget(parent), m_options(std::move(options))
{
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
}

BackdropOverlay::~BackdropOverlay()
{
    dropBlur();
}

void BackdropOverlay::dropBlur()
{
    m_blurRequested = false;
    if (!m_blurJob)
        return;
    // A blur still running is waited for on a pool thread, not here: the overlay does not need it.
    std::shared_ptr<BlurJob> job(std::move(m_blurJob));
    if (job->done.load(std::memory_order_acquire))
        return;
    QThreadPool::globalInstance()->start([job]() mutable { job.reset(); });
}

void BackdropOverlay::capture(QWidget* source)
{
    if (!source)
        source = parentWidget();
    if (!source)
        return;
    // A source in the overlay's own window other than its parent (the wheel beneath a small
    // group of controls) gives only the part beneath the overlay, with room around it for the
    // blur to draw from; any other source gives its whole picture.
    if (source != parentWidget() && source->window() == window() && !source->isAncestorOf(this)) {
        captureBeneath(source);
        return;
    }
    dropBlur();
    m_source = nullptr;
    m_sharp = QImage();
    m_blurred = QImage();
    // A picture of the parent must not show this overlay itself; the painted window would.
    const bool shown = isVisible() && source->isAncestorOf(this);
    // The window's pending update is run first where the picture would not be the window a
    // person sees without this overlay: a window just resized holds a picture of the old size,
    // and this overlay, just hidden, may still stand in it. Any other pending update is left
    // to its own turn: the picture is the window as last painted.
    QWidget* sourceWindow = source->window();
    const QBackingStore* store = sourceWindow->backingStore();
    if (!shown
        && ((store && store->size() != sourceWindow->size()) || (m_inWindowPicture && sourceWindow == window())))
        QCoreApplication::sendPostedEvents(sourceWindow, QEvent::UpdateRequest);
    const QImage* painted = shown ? nullptr : paintedImage(sourceWindow);
    const QRect area = painted ? paintedArea(*painted, source) : QRect();
    QImage picture;
    qreal dpr = 1;
    if (!area.isEmpty()) {
        // The sharp picture is read from the window while it is painted: the window beneath a
        // dialog holds still, and nothing is copied.
        m_source = source;
        dpr = painted->devicePixelRatio();
    } else {
        if (shown)
            hide();
        picture = source->grab().toImage();
        if (shown)
            show();
        dpr = picture.devicePixelRatio();
        if (m_options.sharpBeneath || m_options.blurSigma <= 0)
            m_sharp = picture;
    }
    m_blurRequested = false;
    if (m_options.blurSigma > 0 && m_source && source->window() != window()) {
        // Another window's painted picture: blurred from the second frame of the fade on, so
        // the first frame, which fills this window's new picture, does nothing else.
        m_blurRequested = true;
    } else if (m_options.blurSigma > 0) {
        // Blurred once, at a reduced size, on a pool thread while the window goes on. An overlay
        // shown fully from the start gets the blur with the veil over it, painted as one picture.
        const bool veiled = m_progress >= 1 && !m_options.sharpBeneath;
        if (m_source) {
            // This window paints over its picture meanwhile, so the picture is reduced here into
            // an image of our own: a copy at full size would page in megabytes on this thread.
            const double deviceSigma = m_options.blurSigma * dpr;
            const int factor = area.width() > 8 && area.height() > 8 ? shrinkFactor(deviceSigma) : 1;
            blurReducedOnPool(shrunk(*painted, area, factor), deviceSigma / factor, area.size(), dpr, veiled);
        } else {
            blurOnPool(std::move(picture), m_options.blurSigma * dpr, dpr, veiled);
        }
    }
    m_captureDpr = dpr;
    picturesChanged();
    update();
}

void BackdropOverlay::captureBeneath(QWidget* source)
{
    dropBlur();
    const QRect beneath(source->mapFrom(window(), mapTo(window(), QPoint(0, 0))), size());
    const int margin = m_options.blurSigma > 0 ? int(std::ceil(3 * m_options.blurSigma)) : 0;
    const QRect grabbed = beneath.adjusted(-margin, -margin, margin, margin) & source->rect();
    if (beneath.isEmpty() || grabbed.isEmpty()) {
        release();
        return;
    }
    const QImage snapshot = source->grab(grabbed).toImage();
    const qreal dpr = snapshot.devicePixelRatio();
    const QRect crop(QPointF((beneath.topLeft() - grabbed.topLeft()) * dpr).toPoint(),
                     QSizeF(QSizeF(beneath.size()) * dpr).toSize());
    m_source = nullptr;
    m_sharp = m_options.sharpBeneath || m_options.blurSigma <= 0 ? snapshot.copy(crop) : QImage();
    m_blurred = QImage();
    if (m_options.blurSigma > 0) {
        // Blurred at a reduced size, with the margin around it to draw from, and stretched
        // when painted.
        const double deviceSigma = m_options.blurSigma * dpr;
        const int factor = crop.width() > 8 && crop.height() > 8 ? shrinkFactor(deviceSigma) : 1;
        const QImage blurred = gaussianBlur(shrunk(snapshot, snapshot.rect(), factor), deviceSigma / factor);
        const QRect reduced = QRect(crop.x() / factor, crop.y() / factor, std::max(1, crop.width() / factor),
                                    std::max(1, crop.height() / factor))
            & blurred.rect();
        m_blurred = blurred.copy(reduced);
    }
    m_blurred.setDevicePixelRatio(1);
    m_captureDpr = dpr;
    picturesChanged();
    update();
}

void BackdropOverlay::release()
{
    dropBlur();
    m_source = nullptr;
    m_sharp = QImage();
    m_blurred = QImage();
    picturesChanged();
    update();
}

void BackdropOverlay::startBlur() const
{
    if (!m_blurRequested)
        return;
    m_blurRequested = false;
    const QImage* painted = m_source ? paintedImage(m_source->window()) : nullptr;
    const QRect area = painted ? paintedArea(*painted, m_source) : QRect();
    if (area.isEmpty())
        return;
    // The window's picture is reduced here into an image of our own (that window repaints and
    // replaces its picture meanwhile), then blurred and stretched on a pool thread. Until it
    // arrives the fade shows the sharp picture under the veil; the blur fades in from the frame
    // it arrives at.
    const double deviceSigma = m_options.blurSigma * m_captureDpr;
    const int factor = area.width() > 8 && area.height() > 8 ? shrinkFactor(deviceSigma) : 1;
    const_cast<BackdropOverlay*>(this)->blurReducedOnPool(shrunk(*painted, area, factor), deviceSigma / factor,
                                                          area.size(), m_captureDpr, false);
}

void BackdropOverlay::blurReducedOnPool(QImage reduced, double sigma, QSize device, qreal dpr, bool veiled)
{
    auto job = std::make_unique<BlurJob>();
    job->veiled = veiled;
    BlurJob* target = job.get();
    QPointer<BackdropOverlay> overlay(this);
    job->tasks.run([target, reduced = std::move(reduced), sigma, device, dpr, veil = m_options.veil, overlay] {
        blurInto(target, reduced, sigma, device, dpr, veil, overlay);
    });
    m_blurJob = std::move(job);
}

void BackdropOverlay::blurInto(BlurJob* target, const QImage& reduced, double sigma, QSize device, qreal dpr,
                               const QColor& veil, const QPointer<BackdropOverlay>& overlay)
{
    try {
        if (reduced.isNull())
            throw std::bad_alloc();
        QImage blurred = gaussianBlur(reduced, sigma);
        blurred.setDevicePixelRatio(1);
        target->full = stretched(blurred, device, dpr);
        if (target->veiled) {
            QPainter over(&target->full);
            over.fillRect(QRectF(QPointF(0, 0), QSizeF(device) / dpr), veil);
        }
        target->reduced = std::move(blurred);
    } catch (...) {
        // Out of memory: the veil alone is painted.
        target->full = target->reduced = QImage();
    }
    target->done.store(true, std::memory_order_release);
    // The overlay may have gone meanwhile: it lets go of a running blur without waiting.
    QMetaObject::invokeMethod(qApp, [overlay] {
        if (overlay)
            overlay->update();
    }, Qt::QueuedConnection);
}

void BackdropOverlay::blurOnPool(QImage picture, double deviceSigma, qreal dpr, bool veiled)
{
    auto job = std::make_unique<BlurJob>();
    job->veiled = veiled;
    BlurJob* target = job.get();
    QPointer<BackdropOverlay> overlay(this);
    job->tasks.run([target, picture = std::move(picture), deviceSigma, dpr, veil = m_options.veil, overlay] {
        // Reduced here, off the window's thread: the picture is a copy of our own.
        const int factor = picture.width() > 8 && picture.height() > 8 ? shrinkFactor(deviceSigma) : 1;
        QImage reduced;
        try {
            reduced = shrunk(picture, picture.rect(), factor);
        } catch (...) {
            // Out of memory: blurInto finds nothing to blur and the veil alone is painted.
        }
        blurInto(target, reduced, deviceSigma / factor, picture.size(), dpr, veil, overlay);
    });
    m_blurJob = std::move(job);
}

void BackdropOverlay::takeBlur(bool wait) const
{
    if (wait)
        startBlur();
    if (!m_blurJob || (!wait && !m_blurJob->done.load(std::memory_order_acquire)))
        return;
    m_blurJob->tasks.wait();
    m_blurred = std::move(m_blurJob->reduced);
    (m_blurJob->veiled ? m_veiledFull : m_blurredFull) = std::move(m_blurJob->full);
    m_blurJob.reset();
}

void BackdropOverlay::picturesChanged()
{
    m_blurredFull = QImage();
    m_veiledFull = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, m_options.sharpBeneath && (!m_sharp.isNull() || m_source));
}

bool BackdropOverlay::drawSharp(QPainter& p)
{
    if (!m_sharp.isNull()) {
        p.drawImage(rect(), m_sharp);
        return true;
    }
    if (m_source) {
        const QImage* painted = paintedImage(m_source->window());
        const QRect area = painted ? paintedArea(*painted, m_source) : QRect();
        if (!area.isEmpty()) {
            p.drawImage(QRectF(rect()), *painted, QRectF(area));
            return true;
        }
    }
    return false;
}

QImage BackdropOverlay::picture() const
{
    if (m_options.blurSigma <= 0) {
        if (!m_sharp.isNull() || !m_source)
            return m_sharp;
        const QImage* painted = paintedImage(m_source->window());
        const QRect area = painted ? paintedArea(*painted, m_source) : QRect();
        return area.isEmpty() ? QImage() : painted->copy(area);
    }
    takeBlur(true);
    if (m_blurred.isNull())
        return {};
    QImage out((QSizeF(size()) * m_captureDpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(out.rect()), m_blurred, QRectF(m_blurred.rect()));
    p.end();
    out.setDevicePixelRatio(m_captureDpr);
    return out;
}

void BackdropOverlay::setProgress(double progress)
{
    m_progress = progress;
    update();
}

void BackdropOverlay::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    // Qt blends an image or a fill clipped to a region of several rectangles (the ring around a
    // closing dialog's box) in parts handed to its thread pool, which costs the UI thread more
    // than the pixels do; clipped to one rectangle, and filled in bands, it blends in place. So
    // each rectangle of the region is painted on its own.
    const QRegion region = event->region();
    const auto eachPart = [&](const auto& paint) {
        for (const QRect& part : region) {
            if (region.rectCount() > 1)
                p.setClipRect(part);
            paint(part);
        }
        p.setClipping(false);
    };
    if (m_options.sharpBeneath) {
        bool drawn = true;
        eachPart([&](const QRect&) { drawn = drawSharp(p); });
        if (!drawn && testAttribute(Qt::WA_OpaquePaintEvent))
            eachPart([&](const QRect& part) { fillInBands(p, part, palette().window(), dpr); });
    }
    // The first frame of a fade shows the sharp picture alone. A blur still on its way is
    // waited for only once the overlay is fully shown, so the end looks the same either way.
    if (m_progress <= 0)
        return;
    p.setOpacity(m_progress);
    startBlur();
    // The blur of this window's own picture, veiled on the pool, is not waited for: until it
    // comes the veil alone is painted, and its arrival paints again.
    takeBlur(m_progress >= 1 && !(m_blurJob && m_blurJob->veiled));
    const QSize device = (QSizeF(size()) * dpr).toSize();
    if (m_progress >= 1 && !m_veiledFull.isNull() && m_veiledFull.size() == device) {
        eachPart([&](const QRect&) { p.drawImage(QPointF(0, 0), m_veiledFull); });
        return;
    }
    if (!m_blurred.isNull()) {
        // Stretched to the overlay's size once rather than at every frame of the fade.
        if (m_blurredFull.size() != device && !device.isEmpty())
            m_blurredFull = stretched(m_blurred, device, dpr);
        if (!m_blurredFull.isNull())
            eachPart([&](const QRect&) { p.drawImage(QPointF(0, 0), m_blurredFull); });
    }
    eachPart([&](const QRect& part) { fillInBands(p, part, m_options.veil, dpr); });
}

bool BackdropOverlay::event(QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        QBackingStore* store = window()->backingStore();
        QPoint offset;
        if (store && redirected(&offset) == store->paintDevice())
            m_inWindowPicture = true;
    } else if (event->type() == QEvent::Hide && m_inWindowPicture && !isWindow()) {
        // The window's next update paints over what this overlay left in its picture.
        m_pictureWindow = window();
        m_pictureWindow->installEventFilter(this);
    }
    return QWidget::event(event);
}

bool BackdropOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pictureWindow && event->type() == QEvent::UpdateRequest && !isVisible()) {
        m_inWindowPicture = false;
        if (m_pictureWindow != parentWidget())
            m_pictureWindow->removeEventFilter(this);
        m_pictureWindow = nullptr;
    }
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace orvelle
