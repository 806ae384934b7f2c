#pragma once
// The thread model.
//
// The UI thread owns the program's state: the settings, the fixed-star selection, the open
// charts, the event bus, every widget. Work that takes longer than a frame (16 ms) runs on other
// threads in one of two ways, and in no other:
//
// - Tasks (TaskGroup): a computation split over threads while its caller waits, such as the
//   birth-time search's steps or the chart list's records, and the wheel's frame painting. A
//   computation's tasks run on threads started for them and joined when the caller has waited
//   (fresh threads start on idle cores at once; a search or a list outlasts their start by far).
//   Painting runs on Qt's global pool, where Qt's raster engine fills inline instead of handing
//   its fills to that same pool and waiting. The window's wheel frames keep to one resident
//   thread of that pool, so its glyph and text caches stay warm; other painting takes any.
// - The window's worker (WorkerThread): a QThread owning a worker object. The window posts jobs to
//   it; a job sends value messages back, which arrive on the window's thread after the call that
//   sent them has returned (queued). A job checks a cancel flag between its steps. The owner stops
//   and joins the thread when it is disposed, and the composition root stops every worker at exit.
//   No exception leaves a job: it becomes an "error" message.
//
// Every such thread computes with an engine context: a copy of the settings, the star selection
// and the ephemeris folder of the thread that started it, installed before its first computation.
// The engine reads them through App::settings, FixedStars::current and the ephemeris wrapper as on
// the UI thread. A thread never writes its copy back; what it found goes back as a message or a
// return value.
#include "core/chart/fixed_stars.h"
#include "core/settings/settings.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QThread;
class QThreadPool;

namespace orvelle {

// What the engine computes with on a thread: its settings, its fixed-star selection and its
// ephemeris folder.
class EngineContext {
public:
    // A copy of the calling thread's context; a thread without settings gives a context without.
    // Cheap while nothing changed since the thread's last capture.
    static EngineContext capture();

    // Makes the copy the calling thread's context: its settings (none when the copy has none),
    // its star selection and its ephemeris folder. Nothing is replaced that already equals the
    // copy, so references the thread holds to its settings stay valid then.
    void install() const;

    const std::optional<Settings>& settings() const;
    const QList<FixedStarEntry>& fixedStars() const;
    const QString& ephemerisPath() const;

    struct State;

private:
    explicit EngineContext(std::shared_ptr<const State> state) : m_state(std::move(state)) {}
    std::shared_ptr<const State> m_state;
};

// From now on, the calling thread stands behind the window's thread: woken onto the window's
// core (where the scheduler often puts a thread the window wakes), it does not take the core at
// once but waits for the window's turn to end or for an idle core; with niceSteps it also takes a
// smaller share of a core they go on sharing. For good: an unprivileged thread cannot take the
// priority back. Threads it starts later inherit both. Linux only; elsewhere nothing changes.
void standBehindTheWindow(int niceSteps = 0);

// The cores the calling thread may run on, at least one.
int usableCores();

// Tasks that the calling thread waits for. The group captures the caller's engine context when
// it is made; each task installs it on its thread. A parallel loop hands out its shares itself (an
// atomic counter), one task per thread it wants.
class TaskGroup {
public:
    // Each task on a thread of its own, or on the given pool.
    explicit TaskGroup(QThreadPool* pool = nullptr);
    // Waits for the tasks; a failure that wait did not rethrow is dropped.
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    void run(std::function<void()> task);

    // Returns when every task has ended, calling `whileWaiting` on this thread every `period`
    // meanwhile (progress reports); rethrows the first exception of a task. A task that no thread
    // of a busy pool could take runs here.
    void wait(const std::function<void()>& whileWaiting = {},
              std::chrono::milliseconds period = std::chrono::milliseconds(10));

    // Set once a task has thrown, so that the others can stop early.
    bool failed() const;

    struct Shared;

private:
    struct Task;
    QThreadPool* m_pool;
    std::shared_ptr<Shared> m_shared;
    std::vector<std::unique_ptr<Task>> m_tasks;
    std::vector<std::thread> m_threads; // without a pool
};

// A message from a worker to the window: what it says ("progress", "ready", "error", ...), its
// value (copied; the receiver knows its type by the id) and the request it answers (0: none).
struct WorkerMessage {
    QString id;
    QVariant value;
    qint64 requestId = 0;
};

// The window's worker. Made on the window's thread; the thread starts at once with that thread's
// engine context.
class WorkerThread : public QObject {
    Q_OBJECT
public:
    // What a job gets: the cancel flag to check between its steps and the way back to the window.
    class Job {
    public:
        bool cancelled() const { return m_cancel->load(); }
        // For engine calls that take the flag themselves.
        const std::atomic<bool>* cancelFlag() const { return m_cancel; }
        // The request the job was posted for (0: none).
        qint64 requestId() const { return m_requestId; }
        // Queued to the window's thread; nothing arrives once the worker is stopped.
        void send(WorkerMessage message) const;

    private:
        friend class WorkerThread;
        struct Link;
        Job(Link* link, const std::atomic<bool>* cancel, qint64 requestId)
            : m_link(link), m_cancel(cancel), m_requestId(requestId)
        {
        }
        Link* m_link;
        const std::atomic<bool>* m_cancel;
        qint64 m_requestId;
    };

    explicit WorkerThread(QObject* parent = nullptr);
    // Stops and joins.
    ~WorkerThread() override;

    // Queues a job; jobs run one after another in the order posted. A job that throws sends
    // {"error", the exception's text, requestId} and the worker goes on with the next. Nothing
    // once stopped.
    void post(std::function<void(const Job&)> job, qint64 requestId = 0);

    // Cancels the jobs posted so far: the running one stops at its next check, queued ones are
    // skipped. Jobs posted afterwards run.
    void cancel();
    // Cancels, ends the thread and joins it; messages still on their way are dropped. Idempotent.
    void stop();
    // As stop, without waiting: the running job ends at its next check and the thread then goes
    // by itself (stopAll still joins it). For an owner that no longer needs the answers and
    // whose jobs work on copies only.
    void release();
    bool isStopped() const { return m_stopped; }

    // Stops every worker still running (the composition root, at exit).
    static void stopAll();

signals:
    void message(const orvelle::WorkerMessage& message);

private:
    class Thread;
    // Marks the worker stopped, cancels its jobs, cuts their link to it and takes its thread;
    // null when it was stopped before.
    Thread* cutOff();
    // The flag of the jobs posted since the last cancel; cancel sets it and starts a new one.
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    bool m_stopped = false;
    // What a job sends through: it outlives a released owner.
    std::shared_ptr<Job::Link> m_link;
    Thread* m_thread = nullptr;
    QObject* m_worker = nullptr; // lives on m_thread
};

} // namespace orvelle
