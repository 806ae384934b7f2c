#include "calc/threads.h"

#include "calc/ephemeris.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/settings/settings.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <mutex>
#include <utility>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace orvelle {

struct EngineContext::State {
    std::optional<Settings> settings;
    QList<FixedStarEntry> fixedStars;
    QString ephemerisPath;
    quint64 starRevision = 0; // of the capturing thread
};

namespace {

// The last capture of this thread, reused while the thread's context is unchanged.
thread_local std::shared_ptr<const EngineContext::State> t_captured;

// What install put in place on this thread, to tell a repeated install from a new one.
struct Installed {
    std::shared_ptr<const EngineContext::State> state;
    const Settings* settings = nullptr;
    quint64 starRevision = 0;
};
thread_local Installed t_installed;

bool sameSettings(const std::optional<Settings>& copy)
{
    if (!copy)
        return !App::hasSettings();
    return App::hasSettings() && App::settings() == *copy;
}

} // namespace

EngineContext EngineContext::capture()
{
    const QString path = eph::threadDataPath();
    const quint64 revision = FixedStars::revision();
    if (t_captured && t_captured->starRevision == revision && t_captured->ephemerisPath == path
        && sameSettings(t_captured->settings))
        return EngineContext(t_captured);
    auto state = std::make_shared<State>();
    if (App::hasSettings())
        state->settings = App::settings();
    state->fixedStars = FixedStars::current();
    state->ephemerisPath = path;
    state->starRevision = revision;
    t_captured = state;
    return EngineContext(std::move(state));
}

void EngineContext::install() const
{
    const State& s = *m_state;
    const Settings* own = App::hasSettings() ? &App::settings() : nullptr;
    if (t_installed.state == m_state && t_installed.settings == own && t_installed.starRevision == FixedStars::revision()) {
        eph::chooseDataPath(s.ephemerisPath);
        return;
    }
    if (!sameSettings(s.settings)) {
        if (s.settings)
            App::setSettings(*s.settings);
        else
            App::clearSettings();
    }
    if (FixedStars::current() != s.fixedStars)
        FixedStars::setCurrent(s.fixedStars);
    eph::chooseDataPath(s.ephemerisPath);
    t_installed = {m_state, App::hasSettings() ? &App::settings() : nullptr, FixedStars::revision()};
}

const std::optional<Settings>& EngineContext::settings() const
{
    return m_state->settings;
}

const QList<FixedStarEntry>& EngineContext::fixedStars() const
{
    return m_state->fixedStars;
}

const QString& EngineContext::ephemerisPath() const
{
    return m_state->ephemerisPath;
}

// --- Behind the window -------------------------------------------------------------------------

void standBehindTheWindow(int niceSteps)
{
#ifdef __linux__
    // Both are per thread on Linux, and neither needs a privilege.
    if (sched_getscheduler(0) == SCHED_OTHER) {
        const sched_param param{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
    }
    if (niceSteps <= 0)
        return;
    const auto self = id_t(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, std::min(now + niceSteps, 19));
#else
    Q_UNUSED(niceSteps);
#endif
}

int usableCores()
{
#ifdef __linux__
    // The machine's count ignores the affinity a launcher (taskset, a container's quota of cores) gave.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// --- Tasks -------------------------------------------------------------------------------------

struct TaskGroup::Shared {
    explicit Shared(EngineContext c) : context(std::move(c)) {}
    const EngineContext context;
    const Qt::HANDLE owner = QThread::currentThreadId();
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::exception_ptr failure;
    QSemaphore done;
    int waited = 0; // tasks whose end wait has taken
};

struct TaskGroup::Task : QRunnable {
    Task(Shared& shared, std::function<void()> work) : shared(shared), work(std::move(work)) { setAutoDelete(false); }

    void run() override
    {
        try {
            // A task taken back by the waiting caller runs in the caller's own context.
            if (QThread::currentThreadId() != shared.owner)
                shared.context.install();
            work();
        } catch (...) {
            std::lock_guard lock(shared.mutex);
            if (!shared.failure)
                shared.failure = std::current_exception();
            shared.failed = true;
        }
        shared.done.release();
    }

    Shared& shared;
    std::function<void()> work;
};

TaskGroup::TaskGroup(QThreadPool* pool) : m_pool(pool), m_shared(std::make_shared<Shared>(EngineContext::capture()))
{
}

TaskGroup::~TaskGroup()
{
    try {
        wait();
    } catch (...) {
    }
}

void TaskGroup::run(std::function<void()> task)
{
    m_tasks.push_back(std::make_unique<Task>(*m_shared, std::move(task)));
    Task* t = m_tasks.back().get();
    if (m_pool)
        m_pool->start(t);
    else
        try {
            m_threads.emplace_back([t] { t->run(); });
        } catch (...) {
            m_tasks.pop_back(); // never started: nothing to wait for
            throw;
        }
}

void TaskGroup::wait(const std::function<void()>& whileWaiting, std::chrono::milliseconds period)
{
    Shared& s = *m_shared;
    const int pending = int(m_tasks.size()) - s.waited;
    while (pending > 0 && !s.done.tryAcquire(pending, int(period.count()))) {
        if (whileWaiting)
            whileWaiting();
        // A pool with every thread busy (tasks of tasks) may never reach ours: they run here.
        if (m_pool && m_pool->activeThreadCount() >= m_pool->maxThreadCount())
            for (const auto& task : m_tasks)
                if (m_pool->tryTake(task.get()))
                    task->run();
    }
    s.waited += std::max(pending, 0);
    for (std::thread& t : m_threads)
        t.join();
    m_threads.clear();
    std::exception_ptr failure;
    {
        std::lock_guard lock(s.mutex);
        std::swap(failure, s.failure);
    }
    if (failure)
        std::rethrow_exception(failure);
}

bool TaskGroup::failed() const
{
    return m_shared->failed.load();
}

// --- The window's worker ---------------------------------------------------------------------

namespace {
std::mutex g_workersMutex;
std::vector<WorkerThread*> g_workers;
} // namespace

// The owner a job's messages go to, cleared under the lock when the owner stops, so that a job
// still running after a release never reaches a deleted owner.
struct WorkerThread::Job::Link {
    std::mutex mutex;
    WorkerThread* owner = nullptr;
};

namespace {
// Released threads still ending, for stopAll to join. Only the UI thread deletes them.
std::vector<QThread*> g_released;

// How much further back a worker stands than the thread that made it (nice steps): woken onto the
// window's core, a worker at the same priority took 3-4 ms turns from the window there.
constexpr int kWorkerNice = 10;
} // namespace

class WorkerThread::Thread : public QThread {
public:
    explicit Thread(EngineContext context) : m_context(std::move(context)) {}
    ~Thread() override
    {
        std::lock_guard lock(g_workersMutex);
        g_released.erase(std::remove(g_released.begin(), g_released.end(), this), g_released.end());
    }
    QObject* worker = nullptr; // deleted on this thread as it ends

protected:
    void run() override
    {
        standBehindTheWindow(kWorkerNice);
        m_context.install();
        exec();
        // The jobs still queued go with it, unrun.
        delete worker;
        worker = nullptr;
        eph::closeThread();
    }

private:
    const EngineContext m_context;
};

void WorkerThread::Job::send(WorkerMessage message) const
{
    std::lock_guard lock(m_link->mutex);
    WorkerThread* owner = m_link->owner;
    if (!owner)
        return;
    // Posted while the owner surely lives; an owner deleted later takes the message with it.
    QMetaObject::invokeMethod(
        owner,
        [owner, message = std::move(message)] {
            if (!owner->m_stopped)
                emit owner->message(message);
        },
        Qt::QueuedConnection);
}

WorkerThread::WorkerThread(QObject* parent) : QObject(parent), m_link(std::make_shared<Job::Link>())
{
    m_link->owner = this;
    m_thread = new Thread(EngineContext::capture());
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    m_thread->worker = m_worker;
    m_thread->start();
    // A worker whose owner was never deleted would otherwise run on past main and read what the
    // program's statics have already destroyed: the application's end joins every worker.
    static const bool joinedAtExit = [] {
        qAddPostRoutine(&WorkerThread::stopAll);
        return true;
    }();
    Q_UNUSED(joinedAtExit);
    std::lock_guard lock(g_workersMutex);
    g_workers.push_back(this);
}

WorkerThread::~WorkerThread()
{
    stop();
}

void WorkerThread::post(std::function<void(const Job&)> job, qint64 requestId)
{
    if (m_stopped)
        return;
    QMetaObject::invokeMethod(
        m_worker,
        [link = m_link, cancel = m_cancel, job = std::move(job), requestId] {
            if (*cancel)
                return;
            const Job handle(link.get(), cancel.get(), requestId);
            try {
                job(handle);
            } catch (const Error& e) {
                handle.send({QStringLiteral("error"), e.message(), requestId});
            } catch (const std::exception& e) {
                handle.send({QStringLiteral("error"), QString::fromUtf8(e.what()), requestId});
            } catch (...) {
                handle.send({QStringLiteral("error"), QStringLiteral("Unknown error"), requestId});
            }
        },
        Qt::QueuedConnection);
}

void WorkerThread::cancel()
{
    *m_cancel = true;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
}

void WorkerThread::stop()
{
    Thread* thread = cutOff();
    if (!thread)
        return;
    thread->quit();
    thread->wait();
    delete thread;
}

WorkerThread::Thread* WorkerThread::cutOff()
{
    if (m_stopped)
        return nullptr;
    m_stopped = true;
    *m_cancel = true;
    {
        std::lock_guard lock(m_link->mutex);
        m_link->owner = nullptr;
    }
    {
        std::lock_guard lock(g_workersMutex);
        g_workers.erase(std::remove(g_workers.begin(), g_workers.end(), this), g_workers.end());
    }
    m_worker = nullptr;
    return std::exchange(m_thread, nullptr);
}

void WorkerThread::release()
{
    Thread* thread = cutOff();
    if (!thread)
        return;
    // Deleted on this (the owner's) thread once it has ended.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->quit();
    std::lock_guard lock(g_workersMutex);
    g_released.push_back(thread);
}

void WorkerThread::stopAll()
{
    std::vector<WorkerThread*> running;
    {
        std::lock_guard lock(g_workersMutex);
        running = g_workers;
    }
    for (WorkerThread* w : running)
        w->stop();
    std::vector<QThread*> released;
    {
        std::lock_guard lock(g_workersMutex);
        released = g_released;
    }
    for (QThread* t : released)
        t->wait();
}

} // namespace orvelle
