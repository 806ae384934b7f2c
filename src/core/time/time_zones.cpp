#include "core/time/time_zones.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>

namespace orvelle {

namespace {

// An instant for the zone's questions. By the time spec: a date-time made with the UTC zone
// object makes that zone and a private copy of it each time, most of the cost of a chart's clock.
QDateTime utcAt(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// Qt reads any text it cannot find as a POSIX rule ("Nowhere" is a valid zone to it), so a
// name counts only when the database holds it: a listed id or a zone file of the tzdata.
bool heldByDatabase(const QString& name)
{
    static QMutex mutex;
    static QSet<QString> known;
    QMutexLocker lock(&mutex);
    if (known.contains(name))
        return true;
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$"));
    if (!form.match(name).hasMatch())
        return false;
    bool held = QTimeZone::isTimeZoneIdAvailable(name.toUtf8());
    if (!held) {
        const QString folder = qEnvironmentVariable("TZDIR", QStringLiteral("/usr/share/zoneinfo"));
        QFile file(QDir(folder).filePath(name));
        held = file.open(QIODevice::ReadOnly) && file.read(4) == "TZif";
    }
    if (held)
        known.insert(name);
    return held;
}

} // namespace

QTimeZone TimeZones::zone(const QString& name)
{
    // Making a zone reads its rules afresh, which cost a chart's clock more than the rest of
    // it; so each thread keeps the zones it made (of its own, as a zone is made for one thread).
    thread_local QHash<QString, QTimeZone> made;
    if (const auto found = made.constFind(name); found != made.cend())
        return *found;
    if (!heldByDatabase(name))
        throw Error(QStringLiteral("Unknown time zone: %1").arg(name));
    QTimeZone zone(name.toUtf8());
    if (!zone.isValid())
        throw Error(QStringLiteral("Unknown time zone: %1").arg(name));
    constexpr qsizetype kMostKept = 64;
    if (made.size() >= kMostKept)
        made.clear();
    made.insert(name, zone);
    return zone;
}

int TimeZones::offsetSeconds(const QTimeZone& zone, qint64 utcMSecs)
{
    return zone.offsetFromUtc(utcAt(utcMSecs));
}

namespace {

constexpr qint64 kDayMSecs = 86400000;
// A season of negative saving makes a winter; a month of it (Morocco's Ramadan) does not.
constexpr qint64 kShortestWinter = 90 * kDayMSecs;
// Changes of the zone's name alone crossed while looking for the winter beside a stretch.
constexpr int kMostNameChanges = 8;


bool negativeSaving(const QTimeZone& zone, const QDateTime& at)
{
    return zone.isDaylightTime(at) && zone.daylightTimeOffset(at) < 0;
}

// The clock of the winter of negative saving that borders the stretch of standard time at
// `offset`, on the side before it or after it, from the stretch's own change on that side. None
// where that side is anything else: a summer time, another standard clock, a month of negative
// saving, no change.
std::optional<int> borderingWinter(const QTimeZone& zone, QTimeZone::OffsetData change, int offset, bool after)
{
    for (int step = 0; step <= kMostNameChanges; ++step) {
        if (!change.atUtc.isValid())
            return std::nullopt;
        const QDateTime beyond = after ? change.atUtc : change.atUtc.addMSecs(-1);
        if (negativeSaving(zone, beyond)) {
            const QTimeZone::OffsetData end = after ? zone.nextTransition(beyond) : zone.previousTransition(beyond);
            if (end.atUtc.isValid()
                && std::abs(end.atUtc.toMSecsSinceEpoch() - change.atUtc.toMSecsSinceEpoch()) < kShortestWinter)
                return std::nullopt;
            return zone.offsetFromUtc(beyond);
        }
        if (zone.isDaylightTime(beyond) || zone.offsetFromUtc(beyond) != offset)
            return std::nullopt;
        change = after ? zone.nextTransition(change.atUtc) : zone.previousTransition(change.atUtc);
    }
    return std::nullopt;
}

// Whether a standard clock saves depends only on the changes around it, so every instant between
// the same two changes of a zone gets the same answer. Looking for the winters beside a stretch
// asks the zone database a dozen times; charts of one zone fall in few stretches (an import's
// thousands in a few hundred), so each zone's answers are kept by stretch.
class StandardStretches {
public:
    std::optional<bool> find(const QByteArray& zone, qint64 utcMSecs)
    {
        QMutexLocker lock(&m_mutex);
        const auto stretches = m_known.constFind(zone);
        if (stretches == m_known.cend())
            return std::nullopt;
        auto after = stretches->upper_bound(utcMSecs);
        if (after == stretches->begin())
            return std::nullopt;
        const Stretch& stretch = std::prev(after)->second;
        if (utcMSecs >= stretch.end)
            return std::nullopt;
        return stretch.saves;
    }
    void keep(const QByteArray& zone, qint64 from, qint64 end, bool saves)
    {
        QMutexLocker lock(&m_mutex);
        std::map<qint64, Stretch>& stretches = m_known[zone];
        // Charts over millennia of a zone's yearly rule would find a stretch a season each.
        if (stretches.size() >= kMostStretches)
            stretches.clear();
        stretches.insert_or_assign(from, Stretch{end, saves});
    }

private:
    struct Stretch {
        qint64 end;
        bool saves;
    };
    static constexpr std::size_t kMostStretches = 8192;
    QMutex m_mutex;
    QHash<QByteArray, std::map<qint64, Stretch>> m_known;
};

StandardStretches& standardStretches()
{
    static StandardStretches stretches;
    return stretches;
}

} // namespace

bool TimeZones::isDaylightTime(const QTimeZone& zone, qint64 utcMSecs)
{
    // Daylight saving is a clock ahead of the zone's winter time. Where the database gives the
    // winter a negative saving instead, with the summer clock as standard time (Ireland since
    // 1971, Namibia from 1994 to 2017), that winter saves nothing, and a summer counts only
    // between two such winters: before the first and after the last the same clock was the
    // zone's plain standard time.
    const QDateTime at = utcAt(utcMSecs);
    if (zone.isDaylightTime(at))
        return zone.daylightTimeOffset(at) >= 0;
    const QByteArray id = zone.id();
    if (const std::optional<bool> known = standardStretches().find(id, utcMSecs))
        return *known;
    // The stretch's own changes: one falling on the instant itself begins it.
    const QTimeZone::OffsetData previous = zone.previousTransition(utcAt(utcMSecs + 1));
    const QTimeZone::OffsetData next = zone.nextTransition(at);
    const int offset = zone.offsetFromUtc(at);
    const bool saves = [&] {
        const std::optional<int> before = borderingWinter(zone, previous, offset, false);
        if (!before || *before >= offset)
            return false;
        const std::optional<int> after = borderingWinter(zone, next, offset, true);
        return after && *after < offset;
    }();
    standardStretches().keep(id,
                             previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch()
                                                      : std::numeric_limits<qint64>::min(),
                             next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max(),
                             saves);
    return saves;
}

TimeZones::WallClock TimeZones::resolveWallClock(const QTimeZone& zone, qint64 wallMSecs, bool later)
{
    constexpr qint64 day = kDayMSecs;
    // Transitions are far apart: the offsets a day before and a day after are the only
    // candidates.
    const qint64 dayBefore = wallMSecs - day;
    const qint64 before = offsetSeconds(zone, dayBefore) * qint64(1000);
    const qint64 after = offsetSeconds(zone, wallMSecs + day) * qint64(1000);
    const qint64 early = wallMSecs - before;
    const qint64 late = wallMSecs - after;
    const bool earlyFits = offsetSeconds(zone, early) * qint64(1000) == before;
    const bool lateFits = offsetSeconds(zone, late) * qint64(1000) == after;
    const auto at = [&](qint64 utc, Fit fit) {
        return WallClock{utc, fit, offsetSeconds(zone, utc), isDaylightTime(zone, utc)};
    };
    if (earlyFits && lateFits && early != late) {
        const qint64 first = std::min(early, late), second = std::max(early, late);
        return at(later ? second : first, Fit::Repeated);
    }
    if (earlyFits)
        return at(early, Fit::Once);
    if (lateFits)
        return at(late, Fit::Once);
    // A gap: the clock before it reads the instant, which lies past the gap; the clock in force
    // there tells the reading the chart is cast for.
    return at(early, Fit::Skipped);
}

ChartDateTime TimeZones::toWallClock(const ChartDateTime& utc, const QString& zoneName)
{
    const QTimeZone z = zone(zoneName);
    const qint64 ms = utc.toMSecsSinceEpoch();
    const qint64 wall = ms + offsetSeconds(z, ms) * qint64(1000);
    const WallClock first = resolveWallClock(z, wall);
    const bool fold = first.fit == Fit::Repeated && first.utcMSecs != ms;
    return ChartDateTime::fromMSecsSinceEpoch(wall, utc.calendar()).withUtc(false).withFold(fold);
}

} // namespace orvelle
