// The birth-time search of the primary correction: every candidate moment in a window, its direction
// signature, and the steps shared out between threads.
#include "calc/primary_correction.h"

#include "calc/mundane_correction.h"
#include "calc/primary_correction_directions.h"
#include "calc/primary_correction_matching.h"
#include "calc/primary_correction_solar_return.h"
#include "core/app.h"
#include "core/time/date_time_extension.h"
#include "core/errors.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "core/utils.h"

#include "calc/ephemeris.h"
#include "calc/threads.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace orvelle {

using correction::ChartFacts;
using correction::DirectionSweep;
using correction::SolarReturnHouse;
using correction::correct;
using correction::eventJulianDay;

// ---------------------------------------------------------------------------------------------
// Search

namespace {

void appendGroup(QString& out, const QList<PrimaryDirectionListItem>& items)
{
    out += QLatin1Char('#');
    for (const PrimaryDirectionListItem& item : items) {
        out += item.aspect.value();
        out += item.planet.value();
    }
}

// The signature of one event appended to `out`, with no string of its own per group.
void appendSignature(QString& out, const PrimaryDirectionResult& directions)
{
    const PrimaryDirectionList& d = directions.directions;
    appendGroup(out, d.directMC);
    appendGroup(out, d.directASC);
    appendGroup(out, d.converseMC);
    appendGroup(out, d.converseASC);
}

} // namespace

QString PrimaryCorrection::signatureGroup(const QList<PrimaryDirectionListItem>& items)
{
    QString group;
    appendGroup(group, items);
    return group;
}

QString PrimaryCorrection::signature(const PrimaryDirectionResult& directions)
{
    QString out;
    appendSignature(out, directions);
    return out;
}

PrimaryCorrection::Window PrimaryCorrection::window(const CalculationResult& result, PrimaryCorrectionSearchMode mode,
                                                    double julianDay)
{
    if (!std::isfinite(julianDay))
        throw Error(QStringLiteral("Primary correction: the centre Julian day is not a finite number"));
    Window w;
    if (mode == PrimaryCorrectionSearchMode::fullDay) {
        if (!std::isfinite(result.julianDay))
            throw Error(QStringLiteral("Primary correction: the chart's Julian day is not a finite number"));
        // The chart's offset from UT in whole seconds: noon by the chart's own clock on its date.
        const qint64 offsetMs = result.dateTime.toMSecsSinceEpoch() - result.gmt.time.toMSecsSinceEpoch();
        const qint64 offset = offsetMs / 1000;
        w.centre = std::round(result.julianDay) - double(offset) / 86400.0;
        w.step = 10.0 / 86400.0;
        w.halfSteps = 4320;
    } else {
        w.centre = julianDay;
        w.step = kSecond;
        w.halfSteps = 1800;
    }
    return w;
}

namespace {

int firstPriorityCount(const QList<PrimaryCorrectionEvent>& events)
{
    return int(std::count_if(events.begin(), events.end(), [](const PrimaryCorrectionEvent& e) { return e.priority == 1; }));
}

// How one step gets an event's directions and solar return (by event index).
struct StepSources {
    std::function<PrimaryDirectionResult(qsizetype)> directions;
    std::function<RevolutionResult(qsizetype)> revolution;
};

// One candidate moment from the chart at that moment; an empty signature marks a rejected moment.
PrimaryCorrectionSearchResultItem buildItem(const CalculationResult& chart, const QList<PrimaryCorrectionEvent>& events,
                                            PrimaryCorrectionSearchMode mode, double julianDay, bool onlyFirstPriority,
                                            const StepSources& sources)
{
    const ChartFacts facts(chart.planets, chart.aspects, chart.houses);
    PrimaryCorrectionSearchResultItem item;
    item.julianDay = julianDay;
    QString signature;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const PrimaryCorrectionEvent& e = events.at(i);
        if (onlyFirstPriority && e.priority > 1)
            continue;
        PrimaryDirectionResult directions = sources.directions(i);
        if (directions.isEmpty()) {
            if (e.priority == 1)
                return item; // rejected
            continue;
        }
        const QString group = PrimaryCorrection::signature(directions);
        const PrimaryCorrectionResult r = correct(facts, chart.planets, chart.aspects, chart.houses, e,
                                                  sources.revolution(i), std::move(directions));
        const bool valid = r.isValid();
        switch (e.priority) {
        case 1:
            if ((mode == PrimaryCorrectionSearchMode::acceptedOnly || onlyFirstPriority) && !valid)
                return item; // rejected
            ++item.directedCount1;
            item.validCount1 += valid ? 1 : 0;
            break;
        case 2:
            ++item.directedCount2;
            item.validCount2 += valid ? 1 : 0;
            break;
        case 3:
            ++item.directedCount3;
            item.validCount3 += valid ? 1 : 0;
            break;
        default: break;
        }
        signature += group;
    }
    item.directions = signature;
    item.allFirstPriorityValid = item.validCount1 == firstPriorityCount(events);
    const MundaneCorrectionResult m = calcMundaneCorrection(chart.aspects, chart.houses, chart.planets);
    item.allHousesMatch = m.allHousesMatch;
    item.anyAxisMatches = m.anyAxisMatches;
    return item;
}

// Whether every first-priority event is directed and valid: what decides, in the strict modes, whether a
// moment whose signature is already known is rejected.
bool firstPriorityValid(const CalculationResult& chart, const QList<PrimaryCorrectionEvent>& events,
                        const StepSources& sources)
{
    const ChartFacts facts(chart.planets, chart.aspects, chart.houses);
    for (qsizetype i = 0; i < events.size(); ++i) {
        const PrimaryCorrectionEvent& e = events.at(i);
        if (e.priority != 1)
            continue;
        PrimaryDirectionResult directions = sources.directions(i);
        if (directions.isEmpty())
            return false;
        const PrimaryCorrectionResult r = correct(facts, chart.planets, chart.aspects, chart.houses, e,
                                                  sources.revolution(i), std::move(directions));
        if (!r.isValid())
            return false;
    }
    return true;
}

// What one step of the search found: its signature (empty when the moment is rejected or has no
// direction) and, when it was needed, the whole item.
struct StepOutcome {
    QString signature;
    std::optional<PrimaryCorrectionSearchResultItem> item;
};

// Evaluates the steps of one search on one thread. The cheap part (each event's directions, with a
// planet's longitude only where it decides one) runs for every step; the chart's houses and aspects,
// the solar returns and the analogies only where the outcome depends on them.
class StepEvaluator {
public:
    StepEvaluator(const RadixChartFields& chart, const QList<PrimaryCorrectionEvent>& events,
                  PrimaryCorrectionSearchMode mode)
        : m_chart(chart), m_events(events), m_mode(mode),
          m_onlyFirstPriority(mode == PrimaryCorrectionSearchMode::fullDay),
          m_strict(mode != PrimaryCorrectionSearchMode::all)
    {
        QList<double> eventDays;
        QList<double> obliquities; // the true obliquity at each event's moment
        for (const PrimaryCorrectionEvent& e : events) {
            const double day = eventJulianDay(e);
            eventDays.append(day);
            obliquities.append(eph::eclipticNutation(day).trueObliquity);
            m_solar.emplace_back(e, day);
        }
        m_directions.emplace(chart.location.position, eventDays, obliquities);
    }

    // `previous` is the signature of the step before, or none when it is not known yet (the first step
    // of a share of the work): the item is then computed whenever the moment is not rejected.
    StepOutcome evaluate(double t, const QString* previous)
    {
        const GeoPosition& place = m_chart.location.position;
        m_directions->moveTo(t);
        QList<std::optional<PrimaryDirectionResult>> directions(m_events.size());
        QString signature;
        signature.reserve(16 * m_events.size());
        for (qsizetype i = 0; i < m_events.size(); ++i) {
            const PrimaryCorrectionEvent& e = m_events.at(i);
            if (m_onlyFirstPriority && e.priority > 1)
                continue;
            directions[i] = m_directions->directions(i);
            if (directions[i]->isEmpty()) {
                if (e.priority == 1)
                    return {}; // a first-priority event without directions rejects the moment
                continue;
            }
            appendSignature(signature, *directions[i]);
        }
        if (signature.isEmpty())
            return {};
        const bool changed = !previous || signature != *previous;
        if (!changed && !m_strict)
            return {signature, std::nullopt};

        const CalculationResult chart = Calc::radix(place, m_chart.houseSystem, t, false, false);
        const ChartDateTime natalDate = DoubleExtension::toDateTime(t);
        double natalSun = 0;
        for (const PlanetInfoPtr& p : chart.planets)
            if (p->planet == Planet::SUN)
                natalSun = NumExtension::normalize(p->longitude);
        const StepSources sources{
            [&](qsizetype i) { return *directions.at(i); },
            [&](qsizetype i) { return m_solar.at(size_t(i)).revolution(t, natalDate, natalSun); },
        };
        if (!changed) {
            if (!firstPriorityValid(chart, m_events, sources))
                return {};
            return {signature, std::nullopt};
        }
        PrimaryCorrectionSearchResultItem item = buildItem(chart, m_events, m_mode, t, m_onlyFirstPriority, sources);
        if (item.directions.isEmpty())
            return {};
        return {item.directions, std::move(item)};
    }

private:
    const RadixChartFields& m_chart;
    const QList<PrimaryCorrectionEvent>& m_events;
    const PrimaryCorrectionSearchMode m_mode;
    const bool m_onlyFirstPriority;
    const bool m_strict;
    std::optional<DirectionSweep> m_directions;
    std::vector<SolarReturnHouse> m_solar;
};

// Runs [begin, end) of the pass positions in order; the first one does not know its predecessor.
void runShare(StepEvaluator& evaluator, const std::function<double(int)>& momentOf, int begin, int end,
              std::vector<StepOutcome>& outcomes, const std::atomic<bool>* cancel,
              const std::function<void()>& stepDone)
{
    for (int p = begin; p < end; ++p) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return;
        const QString* previous = p == begin ? nullptr : &outcomes[size_t(p - 1)].signature;
        outcomes[size_t(p)] = evaluator.evaluate(momentOf(p), previous);
        stepDone();
    }
}

} // namespace

PrimaryCorrectionSearchResultItem PrimaryCorrection::getDirections(const RadixChartFields& chart,
                                                                   const QList<PrimaryCorrectionEvent>& events,
                                                                   PrimaryCorrectionSearchMode mode, double julianDay,
                                                                   bool onlyFirstPriority)
{
    const GeoPosition& place = chart.location.position;
    const CalculationResult c = Calc::radix(place, chart.houseSystem, julianDay, false, false);
    const StepSources sources{
        [&](qsizetype i) { return Directions::primary(place, c.planets, julianDay, eventJulianDay(events.at(i))); },
        [&](qsizetype i) {
            const PrimaryCorrectionEvent& e = events.at(i);
            return Calc::solarRevolution(julianDay, eventJulianDay(e), e.position.latitude, e.position.longitude);
        },
    };
    return buildItem(c, events, mode, julianDay, onlyFirstPriority, sources);
}

std::optional<PrimaryCorrectionSearchResult>
PrimaryCorrection::search(const RadixChartFields& chart, const CalculationResult& result,
                          const QList<PrimaryCorrectionEvent>& events, PrimaryCorrectionSearchMode mode,
                          const std::function<void(double)>& progress, double julianDay,
                          const SearchOptions& options)
{
    const Window w = window(result, mode, julianDay);
    const int forward = w.halfSteps + 1; // c, c + d, .. c + h
    const int total = forward + w.halfSteps; // then c - d, .. c - h
    // The pass position p: the forward pass first, then the backward one, each moment counted from the
    // centre by an integer.
    const std::function<double(int)> momentOf = [&](int p) {
        return p < forward ? w.centre + double(p) * w.step : w.centre - double(p - forward + 1) * w.step;
    };
    std::vector<StepOutcome> outcomes(static_cast<size_t>(total));
    const std::atomic<bool>* cancel = options.cancel;
    const auto cancelled = [&] { return cancel && cancel->load(); };

    // Threads beyond the cores the search may run on would only take turns, each with its own set-up.
    const int cores = usableCores();
    int threads = options.threads > 0 ? std::min(options.threads, cores) : cores;
    threads = std::clamp(threads, 1, 64);

    if (threads == 1) {
        StepEvaluator evaluator(chart, events, mode);
        int done = 0;
        runShare(evaluator, momentOf, 0, total, outcomes, cancel, [&] {
            ++done;
            if (progress)
                progress(double(done) / double(total));
        });
        if (cancelled() || done < total)
            return std::nullopt;
    } else {
        // Shares of consecutive steps, handed out in order; each costs one extra item at its start.
        const int share = std::max(32, total / (threads * 8));
        const int shares = (total + share - 1) / share;
        std::atomic<int> nextShare{0};
        std::atomic<int> done{0};
        TaskGroup group;
        for (int i = 0; i < threads; ++i) {
            group.run([&] {
                StepEvaluator evaluator(chart, events, mode);
                for (int s = nextShare++; s < shares && !group.failed() && !cancelled(); s = nextShare++)
                    runShare(evaluator, momentOf, s * share, std::min(total, (s + 1) * share), outcomes, cancel,
                             [&] { ++done; });
            });
        }
        int reported = 0;
        group.wait([&] {
            const int now = done.load();
            if (now != reported && progress && now < total) {
                reported = now;
                progress(double(now) / double(total));
            }
        });
        if (cancelled() || done.load() < total)
            return std::nullopt;
        if (progress)
            progress(1.0);
    }

    // Within a run of steps with one signature only the step nearest the centre is taken on each side.
    const int firstPriority = firstPriorityCount(events);
    PrimaryCorrectionSearchResult out;
    out.mode = mode;
    out.julianDay = julianDay;
    QList<PrimaryCorrectionSearchResultItem> forwardItems;
    QList<PrimaryCorrectionSearchResultItem> backwardItems;
    for (int p = 0; p < total; ++p) {
        const StepOutcome& o = outcomes[size_t(p)];
        const QString previous = p == 0 ? QString() : outcomes[size_t(p - 1)].signature;
        if (o.signature.isEmpty() || o.signature == previous)
            continue;
        if (!o.item)
            throw Error(QStringLiteral("Primary correction: a changed step was left without its item"));
        if (o.item->directedCount1 != firstPriority)
            continue;
        (p < forward ? forwardItems : backwardItems).append(*o.item);
    }
    std::reverse(backwardItems.begin(), backwardItems.end());
    out.items = backwardItems + forwardItems;
    return out;
}

} // namespace orvelle
