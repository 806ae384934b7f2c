/*
 * Samples a chart's day hour by hour for contacts, gathers the hits that share a key into one
 * group, and turns each group into an all-day or a timed event. The edges of a timed event are
 * then bisected between neighbouring samples, with a looser key that leaves out the signs. Sampled
 * and probed moments go through the same conversion from civil time to Julian day, so both stages
 * work on one time scale. A cancel flag seen between steps drops the whole result rather than
 * giving part of it.
 */
#include "calc/royal_transit_day.h"

#include "calc/chart_clock.h"
#include "calc/calc.h"
#include "core/time/date_time_extension.h"

#include <QHash>
#include <algorithm>

namespace orvelle {

namespace {

// A key without its sign letters: the probe asks whether the same planets are still in the
// same aspect, wherever the transit planet stands.
struct ProbeKey {
    QString natal;
    QString transit;
    QString aspect;
    bool operator==(const ProbeKey&) const = default;
};

ProbeKey probeKeyOf(const RoyalTransitActiveKey& key)
{
    // Only the last character of each name is kept, so a transit planet that changes sign between
    // two samples still matches its own key.
    return {key.natal.right(1), key.transit.right(1), key.aspect};
}

qint64 wholeMinutes(const ChartDateTime& lo, const ChartDateTime& hi)
{
    return (hi.toMSecsSinceEpoch() - lo.toMSecsSinceEpoch()) / 60000;
}

ChartDateTime later(const ChartDateTime& a, const ChartDateTime& b)
{
    return a.toMSecsSinceEpoch() >= b.toMSecsSinceEpoch() ? a : b;
}

ChartDateTime earlier(const ChartDateTime& a, const ChartDateTime& b)
{
    return a.toMSecsSinceEpoch() <= b.toMSecsSinceEpoch() ? a : b;
}

} // namespace

RoyalTransitDayRequest RoyalTransitDayRequest::detached() const
{
    RoyalTransitDayRequest copy = *this;
    // Clearing the copy's list leaves this request's own list as it is. Null entries stay null, so
    // positions in the list are kept.
    copy.radixPlanets.clear();
    for (const PlanetInfoPtr& p : radixPlanets)
        copy.radixPlanets.append(p ? std::make_shared<PlanetInfo>(*p) : nullptr);
    copy.radixFixedStars.clear();
    for (const FixedStarObjectPtr& s : radixFixedStars)
        copy.radixFixedStars.append(s ? std::make_shared<FixedStarObject>(*s) : nullptr);
    return copy;
}

double royalTransitDayJulianDay(const RoyalTransitDayRequest& request, const ChartDateTime& civil)
{
    const TimeZoneInfo gmt = ChartClock::toUniversal(civil, request.timeZoneType, request.position,
                                                      request.timezone, request.manualOffsetSeconds);
    return DateTimeExtension::toJulianDay(gmt.time, CalendarType::Gregorian);
}

std::optional<RoyalTransitDayResult> computeRoyalTransitDay(const RoyalTransitDayRequest& request,
                                                            const std::atomic<bool>* cancel)
{
    auto cancelled = [cancel] { return cancel && cancel->load(); };
    RoyalTransitDayResult result;
    result.calcId = request.calcId;

    // The stars move too little in a day to matter: once, at noon.
    const QList<FixedStarObjectPtr> transitStars = Calc::fixedStars(request.transitDateJD);

    struct Group {
        RoyalTransitActiveKey key;
        RoyalTransitResultItem item;
        QList<ChartDateTime> samples; // in time order, as the hours are sampled
    };
    QList<Group> groups;
    // Holds positions in groups, not pointers, because appending may move the elements.
    QHash<RoyalTransitActiveKey, qsizetype> index;

    const qint64 endMs = request.dayEnd.toMSecsSinceEpoch();
    // With the day running from 00:00:00 to 23:59:59 this takes 24 samples, the last at 23:00.
    for (ChartDateTime t = request.dayStart; t.toMSecsSinceEpoch() <= endMs; t = t.addSecs(3600)) {
        if (cancelled())
            return std::nullopt;
        const RoyalTransitResult r = getRoyalTransit(request.radixFixedStars, request.radixPlanets,
                                                     royalTransitDayJulianDay(request, t), transitStars);
        if (t.hour() == 12 && t.minute() == 0 && t.second() == 0)
            result.noon = r;
        for (const RoyalTransitResultItem& item : r.items) {
            const RoyalTransitActiveKey key = RoyalTransitActiveKey::of(item);
            auto it = index.constFind(key);
            if (it == index.constEnd()) {
                it = index.insert(key, groups.size());
                groups.append({key, item, {}});
            }
            groups[*it].samples.append(t);
        }
    }

    auto check = [&](const ProbeKey& key, const ChartDateTime& t) {
        const QSet<RoyalTransitActiveKey> active = getRoyalTransitActiveKeys(
            request.radixFixedStars, request.radixPlanets, transitStars, royalTransitDayJulianDay(request, t));
        for (const RoyalTransitActiveKey& k : active)
            if (probeKeyOf(k) == key)
                return true;
        return false;
    };
    // Halves [lo, hi] down to a minute about the moment the contact comes on (on at hi) or goes
    // off (on at lo).
    auto narrow = [&](const ProbeKey& key, ChartDateTime& lo, ChartDateTime& hi, bool onAtHi) {
        for (qint64 span = wholeMinutes(lo, hi); span > 1; span = wholeMinutes(lo, hi)) {
            // A span of two or more puts the middle at least a minute from both ends, so the loop
            // always shrinks; an hour takes about six probes.
            const ChartDateTime mid = lo.addSecs(span / 2 * 60);
            (check(key, mid) == onAtHi ? hi : lo) = mid;
        }
    };
    auto refineStart = [&](const ProbeKey& key, ChartDateTime lo, ChartDateTime hi) {
        narrow(key, lo, hi, true);
        // For a contact that comes on at 04:20:30 and is first sampled at 05:00, the probes at
        // 04:30, 04:15, 04:22, 04:18, 04:20 and 04:21 leave hi at 04:21.
        return hi;
    };
    auto refineEnd = [&](const ProbeKey& key, ChartDateTime lo, ChartDateTime hi) {
        narrow(key, lo, hi, false);
        // lo is the last minute known to be on, so the end is the minute after it. A contact still
        // on when the day closes leaves lo at 23:58 and ends at 23:59:00.
        return lo.addSecs(60);
    };

    for (Group& g : groups) {
        if (cancelled())
            return std::nullopt;
        DailyTransitEvent event{g.key, request.dayStart, request.dayEnd, g.item, g.samples.size() >= 24};
        if (!event.isAllDay) {
            const ProbeKey key = probeKeyOf(g.key);
            const ChartDateTime first = g.samples.first();
            const ChartDateTime last = g.samples.last();
            // A contact already present at the day's first sample gets equal bounds here, so
            // nothing is probed and it starts at dayStart.
            event.start = refineStart(key, later(first.addSecs(-3600), request.dayStart), first);
            event.end = refineEnd(key, last, earlier(last.addSecs(3600), request.dayEnd));
        }
        (event.isAllDay ? result.allDay : result.timed).append(event);
    }

    // Stable, so events that start in the same minute keep the order in which their contacts were
    // first sampled.
    std::stable_sort(result.timed.begin(), result.timed.end(), [](const DailyTransitEvent& a, const DailyTransitEvent& b) {
        return a.start.toMSecsSinceEpoch() < b.start.toMSecsSinceEpoch();
    });
    std::stable_sort(result.allDay.begin(), result.allDay.end(),
                     [](const DailyTransitEvent& a, const DailyTransitEvent& b) { return a.key.natal < b.key.natal; });
    return result;
}

} // namespace orvelle
