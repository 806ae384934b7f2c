#include "core/time/time_zones.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <optional>

namespace orvelle {

namespace {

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
    if (!heldByDatabase(name))
        throw Error(QStringLiteral("Unknown time zone: %1").arg(name));
    QTimeZone zone(name.toUtf8());
    if (!zone.isValid())
        throw Error(QStringLiteral("Unknown time zone: %1").arg(name));
    return zone;
}

int TimeZones::offsetSeconds(const QTimeZone& zone, qint64 utcMSecs)
{
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMSecs, QTimeZone::utc()));
}

namespace {

constexpr qint64 kDayMSecs = 86400000;
// A season of negative saving makes a winter; a month of it (Morocco's Ramadan) does not.
constexpr qint64 kShortestWinter = 90 * kDayMSecs;
// Changes of the zone's name alone crossed while looking for the winter beside a stretch.
constexpr int kMostNameChanges = 8;

QDateTime utcAt(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
}

bool negativeSaving(const QTimeZone& zone, const QDateTime& at)
{
    return zone.isDaylightTime(at) && zone.daylightTimeOffset(at) < 0;
}

// The clock of the winter of negative saving that borders the stretch of standard time at
// `offset` holding the instant, on the side before it or after it. None where that side is
// anything else: a summer time, another standard clock, a month of negative saving, no change.
std::optional<int> borderingWinter(const QTimeZone& zone, qint64 utcMSecs, int offset, bool after)
{
    // A change falling on the instant itself begins the stretch.
    QDateTime from = utcAt(after ? utcMSecs : utcMSecs + 1);
    for (int step = 0; step <= kMostNameChanges; ++step) {
        const QTimeZone::OffsetData change = after ? zone.nextTransition(from) : zone.previousTransition(from);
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
        from = change.atUtc;
    }
    return std::nullopt;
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
    const int offset = zone.offsetFromUtc(at);
    const std::optional<int> before = borderingWinter(zone, utcMSecs, offset, false);
    if (!before || *before >= offset)
        return false;
    const std::optional<int> after = borderingWinter(zone, utcMSecs, offset, true);
    return after && *after < offset;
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
