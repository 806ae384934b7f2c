/*
 * Computes the primary corrections of a chart's life events and remembers what each was computed
 * from, so that a later call repeats only the outdated ones. ensure drops the entries of dead
 * events, collects the due ones, computes them on one or several threads into lists indexed by
 * event, and then updates the events and the memory on the calling thread. That memory is shared
 * between charts and has no lock, so both public functions belong on one thread.
 */
#include "ui/frames/life_event_corrections.h"

#include "calc/primary_correction.h"
#include "calc/threads.h"
#include "core/log.h"

#include <QHash>
#include <algorithm>
#include <atomic>

namespace orvelle {

namespace {

// What an event's result was computed from: the chart's point records of that computation.
// A recomputation makes new records, so a held weak reference to the old ones no longer
// matches (and keeps their address from being reused while it is held).
struct Basis {
    std::weak_ptr<LifeEvent> event;
    std::weak_ptr<PlanetInfo> firstPlanet;
    std::weak_ptr<PrimaryCorrectionResult> result;
    bool failed = false; // not tried again for the same result
};

// Keyed by address, which a new event may reuse after the old one dies; upToDate therefore also
// compares the held weak pointer.
QHash<const LifeEvent*, Basis>& bases()
{
    static QHash<const LifeEvent*, Basis> map;
    return map;
}

PlanetInfoPtr firstPlanet(const CalculationResult& result)
{
    return result.planets.isEmpty() ? nullptr : result.planets.first();
}

bool upToDate(const LifeEventPtr& event, const PlanetInfoPtr& planet)
{
    const auto it = bases().constFind(event.get());
    if (it == bases().constEnd() || it->event.lock() != event || it->firstPlanet.lock() != planet)
        return false;
    // A failure counts as up to date until the chart is recomputed. Otherwise the event must still
    // hold the very result noted here, so a cleared or replaced primaryCorrection makes it due
    // again.
    return it->failed || (event->primaryCorrection && it->result.lock() == event->primaryCorrection);
}

void prune()
{
    for (auto it = bases().begin(); it != bases().end();)
        it = it->event.expired() ? bases().erase(it) : std::next(it);
}

} // namespace

bool LifeEventCorrections::isCurrent(const RadixHoroscopePtr& chart)
{
    if (!chart || !chart->result)
        return false;
    const PlanetInfoPtr planet = firstPlanet(*chart->result);
    return std::all_of(chart->lifeEvents.begin(), chart->lifeEvents.end(),
                       [&](const LifeEventPtr& e) { return !e || upToDate(e, planet); });
}

int LifeEventCorrections::ensure(const RadixHoroscopePtr& chart)
{
    if (!chart || !chart->result)
        return 0;
    prune();
    const CalculationResult& result = *chart->result;
    const PlanetInfoPtr planet = firstPlanet(result);
    QList<LifeEventPtr> due;
    for (const LifeEventPtr& event : chart->lifeEvents)
        if (event && !upToDate(event, planet))
            due << event;
    if (due.isEmpty())
        return 0;

    QList<PrimaryCorrectionEvent> inputs;
    for (const LifeEventPtr& event : due)
        inputs << event->toCorrectionEvent();
    // Sized before the threads start: an index is written by one worker only, so the lists need no
    // lock.
    QList<std::shared_ptr<PrimaryCorrectionResult>> results(due.size());
    QStringList errors(due.size());
    const GeoPosition position = chart->location.position;
    std::atomic<int> next{0};
    auto work = [&] {
        // The atomic next++ hands out each index once, and a worker busy with a slow event leaves
        // the rest to the others.
        for (int i = next++; i < inputs.size(); i = next++) {
            try {
                results[i] = std::make_shared<PrimaryCorrectionResult>(PrimaryCorrection::calcLifeEvent(
                    position, result.planets, result.aspects, result.houses, inputs[i], result.julianDay));
            } catch (const std::exception& e) {
                errors[i] = QString::fromUtf8(e.what());
            }
        }
    };
    // A couple of events take less than starting threads would.
    const int threads = std::min<int>(int(inputs.size()) / 2, usableCores());
    // With 3 events 3 / 2 gives 1 and the caller does the work itself; 5 events on 8 usable cores
    // give 2 threads.
    if (threads <= 1) {
        work();
    } else {
        TaskGroup group;
        for (int t = 0; t < threads; ++t)
            group.run(work);
        // The tasks use locals of this function by reference and the results are read below, so
        // all of them must have ended here.
        group.wait();
    }

    int corrected = 0;
    for (int i = 0; i < due.size(); ++i) {
        if (!results[i]) {
            qCWarning(lcUi).noquote() << QStringLiteral("Primary correction of a life event failed: ") + errors[i];
            // A correction left from before would not belong to the present result.
            due[i]->primaryCorrection.reset();
            bases().insert(due[i].get(), Basis{due[i], planet, {}, true});
            continue;
        }
        due[i]->primaryCorrection = results[i];
        bases().insert(due[i].get(), Basis{due[i], planet, results[i], false});
        ++corrected;
    }
    return corrected;
}

} // namespace orvelle
