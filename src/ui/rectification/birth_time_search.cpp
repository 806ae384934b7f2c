/*
 * Scans for a corrected birth time on a worker thread and reports the outcome as signals. A caller
 * builds a self-contained map with request(), start() posts it as a job, run() does the scan there
 * and sends messages, and received() turns the messages of the current search into signals. Two
 * pieces of state tie the sides together: a cancel flag shared with the job, which ends the scan
 * early, and a generation number, which lets late messages of an ended search be ignored.
 */
#include "ui/rectification/birth_time_search.h"

#include "calc/chart_clock.h"
#include "core/errors.h"
#include "core/time/date_time_extension.h"

#include <QCoreApplication>

namespace orvelle {

namespace {

// A search sends a few thousand steps; a few hundred updates show the same progress.
constexpr double kProgressStep = 0.004;

// run() sends under these ids and received() branches on them; a message with any other id is
// dropped there without a signal.
const QString kProgress = QStringLiteral("progress");
const QString kReady = QStringLiteral("ready");
const QString kError = QStringLiteral("error");

} // namespace

BirthTimeSearch::BirthTimeSearch(WorkerThread* worker, QObject* parent) : QObject(parent), m_worker(worker)
{
    if (worker)
        connect(worker, &WorkerThread::message, this, &BirthTimeSearch::received);
}

// The job holds its own pointer to the cancel flag, so it can still read the flag after this
// object is gone.
BirthTimeSearch::~BirthTimeSearch()
{
    stop();
}

QVariantMap BirthTimeSearch::request(const RadixHoroscope& chart, const QList<LifeEventPtr>& events,
                                     PrimaryCorrectionSearchMode mode, const ChartDateTime& searchDateTime)
{
    const GeoLocation& place = chart.location;
    const TimeZoneInfo gmt = ChartClock::toUniversal(searchDateTime, chart.timeZoneType, place.position,
                                                      place.timezone, place.timezoneOffset);
    const double julianDay = DateTimeExtension::toJulianDay(gmt.time, chart.calendarType);

    // The worker reads only its own copies: the chart's fields, new event objects and a result
    // in new lists (its point records are never written once computed).
    RadixHoroscope::CopyOptions options;
    // A chart without a result is copied without one; request() accepts that, and run() then
    // answers with an error message.
    if (chart.result)
        options.result = chart.result->copyWith();
    auto copy = std::make_shared<RadixHoroscope>(chart.copyWith(options));
    QList<LifeEventPtr> chartEvents;
    for (const LifeEventPtr& e : chart.lifeEvents)
        if (e) {
            auto own = std::make_shared<LifeEvent>(*e);
            // The copied event still points to the same correction result as the original, so the
            // copy lets go of it; the original keeps its own.
            own->primaryCorrection.reset();
            chartEvents << own;
        }
    copy->lifeEvents = chartEvents;
    // These are separate copies from the chart's events above. Null and inactive entries drop out
    // and the order stays: active A, inactive B, null, active C gives A, C.
    QList<LifeEventPtr> active;
    for (const LifeEventPtr& e : events)
        if (e && e->isActive) {
            auto own = std::make_shared<LifeEvent>(*e);
            own->primaryCorrection.reset();
            active << own;
        }

    QVariantMap map;
    map.insert(QStringLiteral("julianDay"), julianDay);
    map.insert(QStringLiteral("horoscope"), QVariant::fromValue(RadixHoroscopePtr(copy)));
    map.insert(QStringLiteral("lifeEvents"), QVariant::fromValue(active));
    map.insert(QStringLiteral("mode"), QVariant::fromValue(mode));
    return map;
}

void BirthTimeSearch::run(const QVariantMap& request, qint64 generation, const WorkerThread::Job& job,
                          std::atomic<bool>& cancel)
{
    const auto stopped = [&] { return cancel.load() || job.cancelled(); };
    try {
        const double julianDay = request.value(QStringLiteral("julianDay")).toDouble();
        const auto chart = request.value(QStringLiteral("horoscope")).value<RadixHoroscopePtr>();
        const auto events = request.value(QStringLiteral("lifeEvents")).value<QList<LifeEventPtr>>();
        const auto mode = request.value(QStringLiteral("mode")).value<PrimaryCorrectionSearchMode>();
        // A map entry that is absent or of another type reads as a default value, so a bad request
        // shows up here as a null chart.
        if (!chart || !chart->result)
            throw Error(QStringLiteral("The search was given no computed chart"));
        QList<PrimaryCorrectionEvent> inputs;
        for (const LifeEventPtr& e : events)
            inputs << e->toCorrectionEvent();

        PrimaryCorrection::SearchOptions options;
        options.cancel = &cancel;
        options.threads = 0; // every core
        // Progress is sent only after a gain of 0.004 since the last message: after 0.005, a value
        // of 0.007 is skipped and 0.010 is sent. A value of 1.0 passes whatever the gap.
        double sent = 0;
        const auto progress = [&](double value) {
            // Stopping the worker stops the scan at its next step.
            if (job.cancelled())
                cancel = true;
            if (value >= 1.0 || value - sent >= kProgressStep) {
                sent = value;
                job.send({kProgress, value, generation});
            }
        };
        const std::optional<PrimaryCorrectionSearchResult> found =
            PrimaryCorrection::search(chart->chartFields(), *chart->result, inputs, mode, progress, julianDay, options);
        // This comes before the test for an empty result, so a cancelled scan is not reported as a
        // failure.
        if (stopped())
            return;
        if (!found)
            throw Error(QStringLiteral("The search ended without a result"));
        job.send({kReady, QVariant::fromValue(*found), generation});
    } catch (const Error& e) {
        if (!stopped())
            job.send({kError, e.message(), generation});
    } catch (const std::exception& e) {
        if (!stopped())
            job.send({kError, QString::fromUtf8(e.what()), generation});
    }
}

void BirthTimeSearch::start(const QVariantMap& request)
{
    stop();
    if (!m_worker || m_worker->isStopped())
        throw Error(QStringLiteral("The search has no worker"));
    // Each search gets a new flag. Resetting the old one to false would let a cancelled job that
    // has not noticed yet run on.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_searching = true;
    m_progress = 0;
    // Counting up before use makes the first generation 1, so request id 0 never belongs to a
    // search.
    const qint64 generation = ++m_generation;
    // The settings, star selection and ephemeris of this moment, not of the worker's start.
    m_worker->post([request, generation, cancel = m_cancel, context = EngineContext::capture()](
                       const WorkerThread::Job& job) {
        context.install();
        run(request, generation, job, *cancel);
    });
}

void BirthTimeSearch::stop()
{
    if (m_cancel)
        *m_cancel = true;
    m_cancel.reset();
    // Only a running search raises the number, so repeated calls change nothing.
    if (m_searching)
        ++m_generation; // whatever it still sends is for a search that is over
    m_searching = false;
    m_progress = 0;
}

void BirthTimeSearch::end()
{
    m_cancel.reset();
    m_searching = false;
    m_progress = 0;
    ++m_generation;
}

void BirthTimeSearch::received(const WorkerMessage& message)
{
    if (!m_searching)
        return;
    // The worker's own failure of a job carries no generation; only ours can be running.
    const bool ours = message.requestId == m_generation || (message.requestId == 0 && message.id == kError);
    if (!ours)
        return;
    if (message.id == kProgress) {
        m_progress = message.value.toDouble();
        emit progressed(m_progress);
    } else if (message.id == kReady) {
        const auto result = message.value.value<PrimaryCorrectionSearchResult>();
        // The state is cleared before the signal, so a slot may call start() at once; clearing
        // afterwards would wipe out the search it had just begun.
        end();
        emit ready(result);
    } else if (message.id == kError) {
        end();
        emit failed(message.value.toString());
    }
}

} // namespace orvelle
