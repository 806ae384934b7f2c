#pragma once
// The birth-time search of the correction frame, run as a job of the frame's worker.
//
// The protocol: the job gets one request map, {"julianDay": the search time as a Julian day
// (UT), "horoscope": a deep copy of the chart, "lifeEvents": deep copies of the active events
// in the frame's order, "mode": the PrimaryCorrectionSearchMode}, and sends "progress" (a done
// share rising in (0, 1]) and then exactly one "ready" (the PrimaryCorrectionSearchResult), or
// one "error" (its text) when it cannot finish. Every message carries the search's generation
// as its request id: a stopped search's messages are never handled.
#include "calc/primary_correction.h"
#include "calc/threads.h"
#include "storage/horoscope.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <atomic>
#include <memory>

namespace orvelle {

class BirthTimeSearch : public QObject {
    Q_OBJECT
public:
    // The worker is the frame's; the search posts its jobs there and never stops it.
    explicit BirthTimeSearch(WorkerThread* worker, QObject* parent = nullptr);
    // Stops a running search.
    ~BirthTimeSearch() override;

    // The request for a search of the chart around `searchDateTime` (the chart's own clock
    // reading, converted by the chart's zone rule and calendar) over the active events of the
    // list. An Error when the search time cannot be converted.
    static QVariantMap request(const RadixHoroscope& chart, const QList<LifeEventPtr>& events,
                               PrimaryCorrectionSearchMode mode, const ChartDateTime& searchDateTime);

    // Runs a request on the calling thread, sending its messages through the job; stops when the
    // job or the flag is cancelled, then sends nothing more.
    static void run(const QVariantMap& request, qint64 generation, const WorkerThread::Job& job,
                    std::atomic<bool>& cancel);

    // Stops the running search, then starts one for the request.
    void start(const QVariantMap& request);
    // Stops the running search: nothing of it is handled any more. Idempotent.
    void stop();

    bool isSearching() const { return m_searching; }
    double progress() const { return m_progress; }
    qint64 generation() const { return m_generation; }

signals:
    void progressed(double value);
    // The search's one result; the search has ended.
    void ready(const orvelle::PrimaryCorrectionSearchResult& result);
    // The search ended without a result (the job failed or the worker went away).
    void failed(const QString& message);

private:
    void received(const WorkerMessage& message);
    void end();

    QPointer<WorkerThread> m_worker;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    qint64 m_generation = 0;
    bool m_searching = false;
    double m_progress = 0;
};

} // namespace orvelle
