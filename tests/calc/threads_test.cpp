// The thread model: every thread but the UI thread computes with the engine context of the thread
// that started it.
#include "calc/calc.h"
#include "calc/ephemeris.h"
#include "calc/threads.h"
#include "core/app.h"
#include "core/chart/fixed_stars.h"
#include "core/settings/settings.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace orvelle;

namespace {

// What a chart shows of the settings and the star selection: the stars with their names, the
// aspects of the chart and the aspects of the stars.
struct Summary {
    QStringList stars;
    QStringList aspects;
    int starAspects = 0;
    bool operator==(const Summary&) const = default;
};

Summary compute()
{
    const double jd = 2451545.25;
    const CalculationResult r = Calc::radix(GeoPosition(19.05, 47.5), 80, jd);
    Summary s;
    for (const auto& star : r.fixedStars)
        s.stars << QStringList{star->name, star->aliases.join(QLatin1Char('/'))}.join(QLatin1Char(':'));
    for (const auto& a : r.aspects)
        s.aspects << a->object1->glyph + a->aspectType.value() + a->object2->glyph;
    for (const auto& [star, aspects] : Calc::fixedStarsAspects(r.planets, jd, r.ASC->longitude, r.MC->longitude))
        s.starAspects += int(aspects.size());
    return s;
}

// A chart computed by the window's worker, sent back as a message.
Summary onWorker()
{
    WorkerThread worker;
    std::optional<Summary> got;
    QObject::connect(&worker, &WorkerThread::message, [&](const WorkerMessage& m) { got = m.value.value<Summary>(); });
    worker.post([](const WorkerThread::Job& job) { job.send({QStringLiteral("ready"), QVariant::fromValue(compute())}); });
    // Waits for the answer itself, however slow the build (a sanitizer's takes minutes): the
    // message wakes the loop.
    while (!got)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return *got;
}

// A chart computed by a task of a group.
Summary onPool()
{
    Summary s;
    TaskGroup group;
    group.run([&] { s = compute(); });
    group.wait();
    return s;
}

// A chart computed on a thread left to itself.
Summary onBareThread()
{
    Summary s;
    std::thread worker([&] {
        App::setSettings(Settings());
        s = compute();
    });
    worker.join();
    return s;
}

class UserChoices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three stars, one of them with an alias of the user's; wide star orbs; no orb between planets.
        Settings user;
        user.orbises.fixedStars = 8;
        for (auto& [point, row] : user.orbises.planets)
            for (auto& [aspect, orb] : row)
                orb = 0;
        App::setSettings(user);
        FixedStars::setCurrent({{QStringLiteral("Regulus"), {QStringLiteral("Regulus"), QStringLiteral("Cor Leonis")}},
                                {QStringLiteral("Spica"), {QStringLiteral("Spica")}},
                                {QStringLiteral("Algol"), {QStringLiteral("Algol")}}});
    }
    void TearDown() override
    {
        FixedStars::setCurrent(FixedStars::builtIn());
        App::setSettings(Settings());
    }
};

} // namespace

TEST_F(UserChoices, AWorkerComputesWithTheUsersStarSelectionAndOrbs)
{
    const Summary here = compute();
    ASSERT_EQ(here.stars, (QStringList{"Regulus:Cor Leonis", "Spica:", "Algol:"}));
    EXPECT_TRUE(here.aspects.isEmpty()) << here.aspects.join(' ').toStdString();
    EXPECT_GT(here.starAspects, 0);

    for (const Summary& elsewhere : {onWorker(), onPool()}) {
        EXPECT_EQ(elsewhere.stars, here.stars);
        EXPECT_EQ(elsewhere.aspects, here.aspects);
        EXPECT_EQ(elsewhere.starAspects, here.starAspects);
    }

    // A thread left to itself has the built-in stars and the default orbs: the checks above would
    // see the difference.
    const Summary bare = onBareThread();
    EXPECT_EQ(bare.stars.size(), 96);
    EXPECT_FALSE(bare.aspects.isEmpty());
}

TEST_F(UserChoices, InstallingTwiceOrOnTheCapturingThreadChangesNothing)
{
    const EngineContext context = EngineContext::capture();
    const Settings* own = &App::settings();
    const quint64 revision = FixedStars::revision();
    context.install();
    EXPECT_EQ(&App::settings(), own) << "references to the thread's settings stay valid";
    EXPECT_EQ(FixedStars::revision(), revision);
    EXPECT_EQ(EngineContext::capture().fixedStars(), context.fixedStars());

    // A change on the thread makes the next capture a new one.
    App::settings().orbises.fixedStars = 2;
    EXPECT_EQ(EngineContext::capture().settings()->orbises.fixedStars, 2);
    EXPECT_EQ(context.settings()->orbises.fixedStars, 8) << "a capture is a copy";

    std::thread([&] {
        context.install();
        const Settings* first = &App::settings();
        context.install();
        EXPECT_EQ(&App::settings(), first);
        EXPECT_EQ(App::settings().orbises.fixedStars, 8);
        EXPECT_EQ(eph::threadDataPath(), context.ephemerisPath());
    }).join();
}

TEST(TaskGroup, RethrowsTheFirstFailureAndTellsTheOtherTasks)
{
    TaskGroup group;
    std::atomic<bool> sawFailure{false};
    group.run([] { throw Error(QStringLiteral("step 3 failed")); });
    group.run([&] {
        QElapsedTimer clock;
        clock.start();
        while (!group.failed() && clock.elapsed() < 10000)
            QThread::msleep(1);
        sawFailure = group.failed();
    });
    try {
        group.wait();
        FAIL() << "the failure must reach the caller";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("step 3 failed"));
    }
    EXPECT_TRUE(sawFailure);
}

// Tasks of tasks on a pool with no free thread would wait for each other for ever: the waiting
// caller takes its queued tasks and runs them itself.
TEST(TaskGroup, ATaskNoPoolThreadCanTakeRunsOnTheCaller)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::atomic<bool> innerRan{false};
    Qt::HANDLE innerThread = nullptr;
    TaskGroup outer(&pool);
    outer.run([&] {
        TaskGroup inner(&pool);
        inner.run([&] {
            innerThread = QThread::currentThreadId();
            innerRan = true;
        });
        inner.wait();
    });
    outer.wait();
    EXPECT_TRUE(innerRan);
    EXPECT_NE(innerThread, QThread::currentThreadId()) << "the outer task, itself on the pool, ran it";
}

class Worker : public ::testing::Test {
protected:
    // Turns the loop until `done` or ten seconds.
    static void turnUntil(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

TEST_F(Worker, AFailingJobBecomesAnErrorMessageAndTheNextJobRuns)
{
    WorkerThread worker;
    QStringList got;
    QObject::connect(&worker, &WorkerThread::message,
                     [&](const WorkerMessage& m) { got << m.id + QLatin1Char(':') + m.value.toString(); });
    worker.post([](const WorkerThread::Job&) { throw Error(QStringLiteral("No orb for the point")); });
    worker.post([](const WorkerThread::Job& job) { job.send({QStringLiteral("ready"), QStringLiteral("42")}); });
    turnUntil([&] { return got.size() == 2; });
    EXPECT_EQ(got, (QStringList{"error:No orb for the point", "ready:42"}));
}

#ifdef __linux__
// A job stands behind the window's thread, so that the two sharing a core do not take turns (a
// lower priority) and a job woken onto the window's core does not take it at once (batch
// scheduling); a thread the job starts stands there too.
TEST_F(Worker, AJobAndTheThreadsItStartsRunBehindTheThreadThatMadeTheWorker)
{
    struct Standing {
        int nice = 0;
        int policy = -1;
        bool operator==(const Standing&) const = default;
    };
    const auto standing = [] { return Standing{getpriority(PRIO_PROCESS, id_t(gettid())), sched_getscheduler(0)}; };
    const Standing here = standing();
    WorkerThread worker;
    Standing inJob, inTask;
    std::atomic<bool> done = false;
    worker.post([&](const WorkerThread::Job&) {
        inJob = standing();
        TaskGroup tasks;
        tasks.run([&] { inTask = standing(); });
        tasks.wait();
        done = true;
    });
    turnUntil([&] { return done.load(); });
    ASSERT_TRUE(done);
    EXPECT_EQ(inJob.nice, std::min(here.nice + 10, 19));
    EXPECT_EQ(inJob.policy, SCHED_BATCH);
    EXPECT_TRUE(inTask == inJob);
    EXPECT_TRUE(standing() == here) << "the making thread is left as it was";
}
#endif

TEST_F(Worker, AJobKnowsItsRequestAndItsFailureAnswersThatRequest)
{
    WorkerThread worker;
    QList<std::pair<QString, qint64>> got;
    QObject::connect(&worker, &WorkerThread::message,
                     [&](const WorkerMessage& m) { got.append({m.id, m.requestId}); });
    worker.post([](const WorkerThread::Job& job) { job.send({QStringLiteral("ready"), {}, job.requestId()}); }, 7);
    worker.post([](const WorkerThread::Job&) { throw Error(QStringLiteral("No orb for the point")); }, 8);
    worker.post([](const WorkerThread::Job&) { throw std::runtime_error("out of range"); }, 9);
    turnUntil([&] { return got.size() == 3; });
    EXPECT_EQ(got, (QList<std::pair<QString, qint64>>{{"ready", 7}, {"error", 8}, {"error", 9}}));
}

TEST_F(Worker, StopCancelsTheRunningJobSkipsTheQueuedOnesAndDropsMessagesOnTheirWay)
{
    auto worker = std::make_unique<WorkerThread>();
    QStringList got;
    QObject::connect(worker.get(), &WorkerThread::message, [&](const WorkerMessage& m) { got << m.id; });
    std::atomic<int> steps{0};
    std::atomic<bool> ended{false};
    bool queuedRan = false;
    worker->post([&](const WorkerThread::Job& job) {
        job.send({QStringLiteral("first")});
        while (!job.cancelled())
            ++steps;
        job.send({QStringLiteral("cancelled")});
        ended = true;
    });
    worker->post([&](const WorkerThread::Job&) { queuedRan = true; });
    // Stopped while the job is inside its loop, not before it got there.
    while (steps.load() == 0)
        QThread::yieldCurrentThread();
    worker->stop();
    EXPECT_TRUE(ended) << "stop returns once the running job has seen the cancel and ended";
    EXPECT_TRUE(worker->isStopped());
    EXPECT_FALSE(queuedRan);
    worker->post([&](const WorkerThread::Job&) { queuedRan = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.isEmpty()) << "sent before the stop, but not handled before it: "
                               << got.join(' ').toStdString();
    EXPECT_FALSE(queuedRan);
}

TEST_F(Worker, CancelStopsTheJobsPostedSoFarAndLaterJobsRun)
{
    WorkerThread worker;
    QStringList got;
    QObject::connect(&worker, &WorkerThread::message, [&](const WorkerMessage& m) { got << m.id; });
    std::atomic<bool> started{false};
    worker.post([&](const WorkerThread::Job& job) {
        started = true;
        while (!job.cancelled())
            QThread::yieldCurrentThread();
        job.send({QStringLiteral("stopped")});
    });
    worker.post([](const WorkerThread::Job& job) { job.send({QStringLiteral("queued")}); });
    while (!started)
        QThread::yieldCurrentThread();
    worker.cancel();
    worker.post([](const WorkerThread::Job& job) {
        job.send({job.cancelled() ? QStringLiteral("later cancelled") : QStringLiteral("later")});
    });
    turnUntil([&] { return got.contains(QStringLiteral("later")) || got.contains(QStringLiteral("later cancelled")); });
    EXPECT_EQ(got, (QStringList{"stopped", "later"}));

    // A second cancel works the same way.
    worker.cancel();
    worker.post([](const WorkerThread::Job& job) { job.send({QStringLiteral("again")}); });
    turnUntil([&] { return got.size() == 3; });
    EXPECT_EQ(got.value(2), QStringLiteral("again"));
}

TEST_F(Worker, StopAllJoinsEveryWorkerAtExit)
{
    WorkerThread a, b;
    std::atomic<int> running{0};
    for (WorkerThread* w : {&a, &b})
        w->post([&](const WorkerThread::Job& job) {
            ++running;
            while (!job.cancelled())
                QThread::msleep(1);
            --running;
        });
    while (running < 2)
        QThread::yieldCurrentThread();
    WorkerThread::stopAll();
    EXPECT_EQ(running.load(), 0);
    EXPECT_TRUE(a.isStopped());
    EXPECT_TRUE(b.isStopped());
}

TEST_F(Worker, AReleasedWorkerEndsByItselfAndItsJobSendsIntoNothing)
{
    auto worker = std::make_unique<WorkerThread>();
    QStringList got;
    QObject::connect(worker.get(), &WorkerThread::message, [&](const WorkerMessage& m) { got << m.id; });
    // Shared with the job, as a page's copies are: the job may outlive the worker's owner.
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto letGo = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    worker->post([started, letGo, ended](const WorkerThread::Job& job) {
        *started = true;
        // Past the cancel, until the owner is gone: release does not wait for it.
        while (!*letGo)
            QThread::yieldCurrentThread();
        job.send({QStringLiteral("late")});
        *ended = true;
    });
    while (!*started)
        QThread::yieldCurrentThread();
    worker->release();
    EXPECT_TRUE(worker->isStopped());
    EXPECT_FALSE(*ended);
    worker.reset();
    *letGo = true;
    WorkerThread::stopAll();
    EXPECT_TRUE(*ended);
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.isEmpty());
}
