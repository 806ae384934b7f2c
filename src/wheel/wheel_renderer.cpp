#include "wheel/wheel_renderer.h"

#include "core/app.h"
#include "core/log.h"
#include "core/settings/settings.h"
#include "calc/threads.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <climits>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace orvelle::WheelRenderer {

namespace {

void logFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        qCWarning(lcWheel).noquote() << QStringLiteral("Frame thread work failed: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qCWarning(lcWheel).noquote() << QStringLiteral("Frame thread work failed");
    }
}

// The one thread of the global pool that draws the UI thread's frames. Fonts, glyph caches and
// the wheel's text and sprite caches are kept per thread: frames spread over the pool's threads
// would make them anew on each (a cold thread draws a wheel in about twice the time), and again
// on each for every new zoom. The thread stays while the application runs; the pool is given
// one thread more for it. Other threads' work (a large export) goes to any pool thread, so that
// it never holds up a frame.
class FrameThread {
public:
    // Null without an application, and on any thread but its own.
    static FrameThread* instance()
    {
        const QCoreApplication* app = QCoreApplication::instance();
        return app && QThread::currentThread() == app->thread() ? &shared() : nullptr;
    }

    // With `meanwhile`, that runs on the calling thread while the work runs.
    void run(const std::function<void()>& work, const std::function<void()>& meanwhile = {})
    {
        Job job{&work, EngineContext::capture(), {}, false, {}};
        std::unique_lock lock(m_mutex);
        if (!m_running)
            start();
        m_jobs.push_back(&job);
        m_wake.notify_one();
        std::exception_ptr failure;
        if (meanwhile) {
            lock.unlock();
            try {
                meanwhile();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
        }
        m_done.wait(lock, [&] { return job.finished; });
        lock.unlock();
        if (failure)
            std::rethrow_exception(failure);
        if (job.failure)
            std::rethrow_exception(job.failure);
    }

    // The second resident thread, for work beside a frame's own; null without an application.
    static FrameThread* beside() { return QCoreApplication::instance() ? &shared(1) : nullptr; }
    // The third, for the UI thread's frames that must not wait for a drawing on the first.
    static FrameThread* aside() { return QCoreApplication::instance() ? &shared(2) : nullptr; }

    void post(std::function<void()> work)
    {
        auto owned = std::make_unique<std::function<void()>>(std::move(work));
        auto job = std::make_unique<Job>(Job{owned.get(), EngineContext::capture(), {}, false, std::move(owned)});
        std::unique_lock lock(m_mutex);
        if (!m_running)
            start();
        m_jobs.push_back(job.release());
        m_wake.notify_one();
    }

private:
    struct Job {
        const std::function<void()>* work;
        EngineContext context;
        std::exception_ptr failure;
        bool finished = false;
        // Set for work nobody waits for: the job is the thread's to delete.
        std::unique_ptr<std::function<void()>> owned;
    };

    // Called with the lock held.
    void start()
    {
        m_running = true;
        m_stopping = false;
        QThreadPool* pool = QThreadPool::globalInstance();
        // The thread is the pool's for good: the others stay for the pool's own work.
        pool->releaseThread();
        pool->start([this] { loop(); }, INT_MAX);
        // The pool waits for its threads when the application ends, after its post routines,
        // and when the program exits without ending it, after the handlers registered later.
        qAddPostRoutine(&FrameThread::stopShared);
        static const bool atExit = [] { return std::atexit(&FrameThread::stopShared) == 0; }();
        Q_UNUSED(atExit);
    }

    // Never destroyed: the thread may still wait on it while statics go.
    static FrameThread& shared(int which = 0)
    {
        static FrameThread* threads[3] = {new FrameThread, new FrameThread, new FrameThread};
        return *threads[which];
    }

    static void stopShared()
    {
        shared(0).stop();
        shared(1).stop();
        shared(2).stop();
    }

    void stop()
    {
        std::unique_lock lock(m_mutex);
        if (!m_running)
            return;
        m_stopping = true;
        // Work nobody waits for is not begun once the application ends.
        std::erase_if(m_jobs, [](Job* job) {
            if (!job->owned)
                return false;
            delete job;
            return true;
        });
        m_wake.notify_one();
        m_done.wait(lock, [&] { return !m_running; });
        QThreadPool::globalInstance()->reserveThread();
    }

    void loop()
    {
        // The UI thread posts drawings and goes on; woken onto its core, this thread took the
        // core at once and the UI thread stood for the whole drawing (3-6 ms).
        standBehindTheWindow();
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_jobs.empty() || m_stopping; });
            if (m_jobs.empty())
                break;
            Job* job = m_jobs.front();
            m_jobs.pop_front();
            lock.unlock();
            try {
                job->context.install();
                (*job->work)();
            } catch (...) {
                job->failure = std::current_exception();
            }
            if (job->owned) {
                if (job->failure)
                    logFailure(job->failure);
                delete job;
                lock.lock();
                continue;
            }
            lock.lock();
            job->finished = true;
            m_done.notify_all();
        }
        m_running = false;
        m_done.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job*> m_jobs;
    bool m_running = false;
    bool m_stopping = false;
};

} // namespace

void runRasterWork(const std::function<void()>& work)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    if (FrameThread* thread = FrameThread::instance()) {
        thread->run(work);
        return;
    }
    TaskGroup group(pool);
    group.run(work);
    group.wait();
}

void runRasterWorkBeside(const std::function<void()>& beside, const std::function<void()>& here)
{
    if (FrameThread* thread = FrameThread::beside()) {
        thread->run(beside, here);
        return;
    }
    beside();
    here();
}

void runRasterWorkLater(std::function<void()> work)
{
    if (FrameThread* thread = FrameThread::instance())
        thread->post(std::move(work));
}

void runRasterWorkAside(const std::function<void()>& work)
{
    if (FrameThread::instance()) {
        FrameThread::aside()->run(work);
        return;
    }
    runRasterWork(work);
}

void settle()
{
    // The thread takes its work in order: empty work ends after everything queued before it.
    if (FrameThread* thread = FrameThread::instance())
        thread->run([] {});
}

void render(AstrogramPainter& painter, QImage& image, const QTransform& transform)
{
    runRasterWork([&] {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setTransform(transform);
        painter.paint(p, QSizeF(painter.width(), painter.height()));
    });
}

QTransform fit(const AstrogramPainter& painter, const QSizeF& size, double margin)
{
    const double w = painter.width() + 2 * margin, h = painter.height() + 2 * margin;
    const double scale = std::min(size.width() / w, size.height() / h);
    QTransform t;
    t.translate((size.width() - w * scale) / 2 + margin * scale, (size.height() - h * scale) / 2 + margin * scale);
    t.scale(scale, scale);
    return t;
}

} // namespace orvelle::WheelRenderer
