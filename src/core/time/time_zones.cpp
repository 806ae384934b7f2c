#include "core/time/time_zones.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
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

// The winter clock of a zone whose database gives its winter a negative saving (Ireland since
// 1971, Namibia 1994 to 2017), for the year: the offset in force through a season of it. A
// month of negative saving alone (Morocco's Ramadan) is no winter. None for every other zone.
std::optional<int> negativeWinterOffset(const QTimeZone& zone, int year)
{
    static QMutex mutex;
    static QHash<QPair<QByteArray, int>, std::optional<int>> known;
    const QPair<QByteArray, int> key(zone.id(), year);
    {
        QMutexLocker lock(&mutex);
        if (const auto found = known.constFind(key); found != known.constEnd())
            return *found;
    }
    int months = 0;
    std::optional<int> lowest;
    for (int month = 1; month <= 12; ++month) {
        const QDateTime mid(QDate(year, month, 15), QTime(12, 0), QTimeZone::utc());
        if (zone.isDaylightTime(mid) && zone.daylightTimeOffset(mid) < 0) {
            ++months;
            const int offset = zone.offsetFromUtc(mid);
            lowest = lowest ? std::min(*lowest, offset) : offset;
        }
    }
    const std::optional<int> winter = months >= 3 ? lowest : std::nullopt;
    QMutexLocker lock(&mutex);
    known.insert(key, winter);
    return winter;
}

} // namespace

bool TimeZones::isDaylightTime(const QTimeZone& zone, qint64 utcMSecs)
{
    // Daylight saving is a clock ahead of the zone's winter time. Where the database gives the
    // winter a negative saving instead, with the summer clock as standard time, that winter saves
    // nothing and the summer clock above it does.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMSecs, QTimeZone::utc());
    if (zone.isDaylightTime(at))
        return zone.daylightTimeOffset(at) >= 0;
    const std::optional<int> winter = negativeWinterOffset(zone, at.date().year());
    return winter && zone.offsetFromUtc(at) > *winter;
}

TimeZones::WallClock TimeZones::resolveWallClock(const QTimeZone& zone, qint64 wallMSecs, bool later)
{
    constexpr qint64 day = 86400000;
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
    // A gap: the clock before it reads the instant.
    return WallClock{early, Fit::Skipped, int(before / 1000), isDaylightTime(zone, dayBefore)};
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
