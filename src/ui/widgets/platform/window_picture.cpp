#include "ui/widgets/platform/window_picture.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QImage>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace orvelle {

namespace {

#ifdef MADV_POPULATE_WRITE

// How often a first frame waiting for the pages looks whether they still come: a pool thread
// starved by a busy machine must not keep the window blank.
constexpr int kFirstFrameCheckMs = 16;
// Pages populated per call, so that the reads follow the kernel closely.
constexpr quintptr kChunkPages = 64;

// One page-in of one picture. The reads hold `reading`; whoever ends them sets `stop` and then
// takes `reading`, so once it has it no read is under way and none will start.
struct PageIn {
    std::mutex reading;
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    // Grows with every page populated and every page read.
    std::atomic<quintptr> progress{0};
};

// Reads a main window's picture in and holds its first exposure until then.
class PictureWarmer : public QObject {
public:
    explicit PictureWarmer(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("windowPictureWarmer"));
        window->installEventFilter(this);
        m_wait.setInterval(kFirstFrameCheckMs);
        connect(&m_wait, &QTimer::timeout, this, [this] {
            const quintptr progress = m_job ? m_job->progress.load() : 0;
            if (m_job && progress != m_progressSeen) {
                m_progressSeen = progress;
                return;
            }
            stop();
            exposeNow();
        });
    }
    ~PictureWarmer() override { stop(); }

    // Ends the reads under way, before the picture is replaced.
    void stop()
    {
        if (!m_job)
            return;
        m_job->stop.store(true);
        std::lock_guard<std::mutex> wait(m_job->reading);
        m_job.reset();
    }

    void start(quintptr begin, quintptr end)
    {
        stop();
        // A shown window paints at any time: its picture is not read beneath it.
        if (m_window->testAttribute(Qt::WA_Mapped))
            return;
        if (QWindow* handle = m_window->windowHandle(); handle && handle != m_handle) {
            m_handle = handle;
            handle->installEventFilter(this);
        }
        auto job = std::make_shared<PageIn>();
        m_job = job;
        QThreadPool::globalInstance()->start([job, begin, end, self = this] { run(*job, begin, end, self); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Expose:
            if (watched != m_handle)
                break;
            if (m_exposeWaiting)
                return true;
            if (reading()) {
                m_exposeWaiting = true;
                m_progressSeen = m_job->progress.load();
                m_wait.start();
                return true;
            }
            stop();
            break;
        case QEvent::UpdateRequest:
            // The exposure sent once the pages are in paints what this asked for too.
            if (m_exposeWaiting)
                return true;
            // Before its first exposure a window does not paint on an update.
            if (m_window->testAttribute(Qt::WA_Mapped))
                stop();
            break;
        case QEvent::PlatformSurface:
            if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                stop();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Under way or about to be (a pool thread is free for it), and neither finished nor stopped.
    bool reading() const
    {
        if (!m_job || m_job->finished.load() || m_job->stop.load())
            return false;
        const QThreadPool* pool = QThreadPool::globalInstance();
        return m_job->started.load() || pool->activeThreadCount() < pool->maxThreadCount();
    }

    void pagedIn()
    {
        if (m_exposeWaiting)
            exposeNow();
    }

    void exposeNow()
    {
        m_wait.stop();
        if (!m_exposeWaiting)
            return;
        m_exposeWaiting = false;
        if (!m_handle)
            return;
        QExposeEvent expose(m_handle->isExposed() ? QRegion(QRect(QPoint(), m_handle->size())) : QRegion());
        QCoreApplication::sendEvent(m_handle, &expose);
    }

    static void run(PageIn& job, quintptr begin, quintptr end, PictureWarmer* warmer)
    {
        job.started.store(true);
        const auto page = quintptr(sysconf(_SC_PAGESIZE));
        // From the end: a paint that takes over meets the pages not read yet first.
        for (quintptr high = end; high > begin && !job.stop.load();) {
            const quintptr low = high - std::min(high - begin, kChunkPages * page);
            // Should the picture be replaced meanwhile, populating a range that is gone or reused
            // is harmless: it fails, or faults in pages without touching what they hold. A kernel
            // that cannot populate gains nothing from the reads either.
            if (madvise(reinterpret_cast<void*>(low), high - low, MADV_POPULATE_WRITE) != 0)
                break;
            job.progress.fetch_add((high - low) / page, std::memory_order_relaxed);
            {
                std::lock_guard<std::mutex> hold(job.reading);
                for (quintptr p = high; p > low && !job.stop.load(std::memory_order_relaxed);) {
                    p -= page;
                    (void)*reinterpret_cast<const volatile char*>(p);
                    job.progress.fetch_add(1, std::memory_order_relaxed);
                }
            }
            high = low;
        }
        std::lock_guard<std::mutex> hold(job.reading);
        if (job.stop.load())
            return;
        job.finished.store(true);
        // The warmer lives while this holds `reading` unstopped: its destructor stops first.
        QMetaObject::invokeMethod(warmer, [warmer] { warmer->pagedIn(); }, Qt::QueuedConnection);
    }

    QWidget* m_window;
    QPointer<QWindow> m_handle;
    std::shared_ptr<PageIn> m_job;
    bool m_exposeWaiting = false;
    quintptr m_progressSeen = 0;
    QTimer m_wait;
};

#endif

} // namespace

void pageInWindowPicture(QWidget* window)
{
#ifdef MADV_POPULATE_WRITE
    QBackingStore* store = window->backingStore();
    if (!store || window->size().isEmpty())
        return;
    auto* warmer = dynamic_cast<PictureWarmer*>(
        window->findChild<QObject*>(QStringLiteral("windowPictureWarmer"), Qt::FindDirectChildrenOnly));
    if (!warmer)
        warmer = new PictureWarmer(window);
    if (store->size() != window->size()) {
        // The reads of the picture before end here, before it is replaced.
        warmer->stop();
        store->resize(window->size());
    }
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto* image = static_cast<const QImage*>(device);
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<quintptr>(image->constBits());
    const quintptr begin = (start + page - 1) & ~(page - 1);
    const quintptr end = (start + quintptr(image->sizeInBytes())) & ~(page - 1);
    if (end <= begin)
        return;
    warmer->start(begin, end);
#else
    Q_UNUSED(window);
#endif
}

} // namespace orvelle
