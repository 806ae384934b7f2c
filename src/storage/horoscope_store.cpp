// Saving and loading radix charts with their tags, life events and derived rows.
#include "storage/horoscope_store.h"

#include "calc/aspect_patterns.h"
#include "calc/calc.h"
#include "calc/chart_clock.h"
#include "core/json.h"
#include "core/json_fwd.h"
#include "core/time/date_time_extension.h"
#include "core/time/time_zones.h"
#include "core/db.h"
#include "core/places/dms.h"
#include "core/ending.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "core/num_extension.h"
#include "storage/chart_file_check.h"
#include "storage/events.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscopes.h"
#include "storage/life_event_dto.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QTimeZone>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <cerrno>
#include <cmath>
#include <sqlite3.h>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace orvelle {

namespace {

std::function<void()>& afterSave()
{
    static std::function<void()> starter;
    return starter;
}

constexpr qint64 kEpochJdn = 2440588;

// The stored instant of a reading: its fields as a Gregorian date, the year taken as it stands (a
// reading of 44 BC, -44, as the calendar's year -44), as the stored form has always had it.
qint64 gregorianMSecs(const ChartDateTime& r)
{
    const qint64 days = julianDayNumber(r.year(), r.month(), r.day(), CalendarType::Gregorian) - kEpochJdn;
    return days * 86400000 + ((r.hour() * 60 + r.minute()) * 60 + r.second()) * qint64(1000) + r.millisecond();
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

constexpr auto text = &HoroscopeStore::columnText;

void bindOptional(SQLite::Statement& s, int index, const std::optional<qint64>& v)
{
    if (v)
        s.bind(index, static_cast<int64_t>(*v));
    else
        s.bind(index);
}

// Degrees, minutes and seconds as stored: the sign on the degrees, or on the first non-zero
// field of an angle between -1 and 0, so London and Quito keep their side of the meridian.
void bindCoordinate(SQLite::Statement& s, int first, double value)
{
    const DMS dms = DMS::fromDouble(value);
    s.bind(first, dms.degrees());
    s.bind(first + 1, dms.minutes());
    s.bind(first + 2, dms.seconds());
}

// A whole number of seconds stays an integer in the row, as it always was.
void bindStoredSeconds(SQLite::Statement& s, int index, double seconds)
{
    if (seconds == std::trunc(seconds))
        s.bind(index, static_cast<int64_t>(seconds));
    else
        s.bind(index, seconds);
}

constexpr auto positionOf = &HoroscopeStore::storedPosition;

// A value written back with the type it was read with, a text with its very bytes.
void bindStoredValue(SQLite::Statement& s, int index, const UnreadLifeEvent::Value& v)
{
    using Type = UnreadLifeEvent::Value::Type;
    switch (v.type) {
    case Type::null:
        s.bind(index);
        break;
    case Type::integer:
        s.bind(index, static_cast<int64_t>(v.integer));
        break;
    case Type::real:
        s.bind(index, v.real);
        break;
    case Type::text:
        s.bind(index, std::string(v.bytes.constData(), size_t(v.bytes.size())));
        break;
    case Type::blob:
        s.bind(index, v.bytes.constData(), int(v.bytes.size()));
        break;
    }
}

struct ZoneColumns {
    bool dst = false;
    int offset = 0;
};

// Daylight saving and the standard offset of the place's zone at the chart's moment, from the
// reading, its rule, its zone and its fold alone: a computed result may belong to another
// reading. Under zone time the offset is that of the clock in force at the reading's instant (in
// a skipped hour the one past the gap), less an hour of daylight saving, so that a load tells
// the two readings of a repeated hour apart. A zone the conversion cannot resolve does not stop
// the save: the chart is stored without daylight saving.
ZoneColumns zoneColumns(const RadixHoroscope& h)
{
    ZoneColumns z;
    // A manual offset has no daylight saving.
    if (h.timeZoneType == TimeZoneType::MANUAL) {
        z.offset = h.location.timezoneOffset;
        return z;
    }
    try {
        const QString name =
            h.location.timezone.isEmpty() ? h.location.position.toTimeZoneName() : h.location.timezone;
        const QTimeZone zone = TimeZones::zone(name);
        if (h.timeZoneType == TimeZoneType::ZONE) {
            const TimeZones::WallClock wall =
                TimeZones::resolveWallClock(zone, h.dateTime.toMSecsSinceEpoch(), h.dateTime.fold());
            z.dst = wall.isDST;
            z.offset = wall.offsetSeconds - (z.dst ? 3600 : 0);
        } else {
            const CalendarType calendar = h.calendarType == CalendarType::Julian ? CalendarType::Julian
                                                                                 : CalendarType::Gregorian;
            const TimeZoneInfo gmt = ChartClock::toUniversal(h.dateTime, h.timeZoneType, h.location.position,
                                                             h.location.timezone, h.location.timezoneOffset, calendar);
            z.dst = gmt.isDST;
            z.offset = TimeZones::offsetSeconds(zone, gmt.time.toMSecsSinceEpoch()) - (z.dst ? 3600 : 0);
        }
    } catch (const Error& e) {
        qCDebug(lcStorage).noquote() << QStringLiteral("No zone for %1: %2").arg(h.name(), e.message());
    }
    return z;
}

// Columns shared by the insert and the update, bound from position 1.
constexpr const char* insertChartSql =
    "INSERT INTO horoscopes (remote_id, name, description, note, gender_id, city, country, calendar_type, "
    "date_time, dst, time_zone_type, time_zone_offset, time_zone_name, house_system, long_deg, long_min, long_sec, "
    "lat_deg, lat_min, lat_sec, created_on, modified_on, last_opened_on) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, UNIXEPOCH(), UNIXEPOCH(), UNIXEPOCH())";
// The row's link to the service (remote_id) is the sync's: an update leaves it and reads it
// back, so a chart saved before the link reached it in memory neither wipes it nor goes up again
// as a new chart.
constexpr const char* updateChartSql =
    "UPDATE horoscopes SET name = ?, description = ?, note = ?, gender_id = ?, city = ?, "
    "country = ?, calendar_type = ?, date_time = ?, dst = ?, time_zone_type = ?, time_zone_offset = ?, "
    "time_zone_name = ?, house_system = ?, long_deg = ?, long_min = ?, long_sec = ?, lat_deg = ?, lat_min = ?, "
    "lat_sec = ?, modified_on = ?, last_opened_on = ? WHERE id = ? RETURNING remote_id";

// The chart's columns from name to the latitude, bound from `first` on (19 of them).
void bindChart(SQLite::Statement& s, const RadixHoroscope& h, int first)
{
    // The place may have been changed field by field since it was made.
    h.location.position.checkRange();
    const ZoneColumns zone = zoneColumns(h);
    int i = first;
    s.bind(i++, toStd(h.name()));
    s.bind(i++, toStd(h.description));
    s.bind(i++, toStd(h.note));
    s.bind(i++, h.genderId);
    s.bind(i++, toStd(h.location.city));
    s.bind(i++, toStd(h.location.country));
    s.bind(i++, h.calendarType == CalendarType::Julian ? 0 : 1);
    bindStoredSeconds(s, i++, HoroscopeStore::storedSeconds(h.dateTime));
    s.bind(i++, zone.dst ? 1 : 0);
    s.bind(i++, h.timeZoneType.value());
    s.bind(i++, zone.offset);
    s.bind(i++, toStd(h.location.timezone));
    s.bind(i++, h.houseSystem);
    bindCoordinate(s, i, h.location.position.longitude);
    bindCoordinate(s, i + 3, h.location.position.latitude);
}

std::optional<qint64> stamp(const std::optional<QDateTime>& t)
{
    if (!t || !t->isValid())
        return std::nullopt;
    return HoroscopeStore::stampSeconds(*t);
}

struct Statements {
    explicit Statements(SQLite::Database& db)
        : insertChart(db, insertChartSql), updateChart(db, updateChartSql),
          insertTag(db, "INSERT INTO tags (horoscope_id, tag) VALUES(?, ?)"),
          deleteTags(db, "DELETE FROM tags WHERE horoscope_id = ?"),
          insertEvent(db, "INSERT INTO life_events (horoscope_id, event, analogies, priority, determining, approaching, "
                          "datetime, city, country, long_deg, long_min, long_sec, lat_deg, lat_min, lat_sec) "
                          "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          deleteEvents(db, "DELETE FROM life_events WHERE horoscope_id = ?"),
          upsertHouse(db, "INSERT INTO house_positions (horoscope_id, house, position, zodiac, decade) "
                          "VALUES(?, ?, ?, ?, ?) ON CONFLICT(horoscope_id, house) DO UPDATE SET "
                          "position = excluded.position, zodiac = excluded.zodiac, decade = excluded.decade"),
          upsertPlanet(db, "INSERT INTO planet_positions (horoscope_id, planet, position, zodiac, decade, house) "
                           "VALUES(?, ?, ?, ?, ?, ?) ON CONFLICT(horoscope_id, planet) DO UPDATE SET "
                           "position = excluded.position, zodiac = excluded.zodiac, decade = excluded.decade, "
                           "house = excluded.house"),
          upsertLord(db, "INSERT INTO house_lord_positions (horoscope_id, lord_type, house, in_house) "
                         "VALUES(?, ?, ?, ?) ON CONFLICT(horoscope_id, lord_type, house) DO UPDATE SET "
                         "in_house = excluded.in_house"),
          insertAspect(db, "INSERT INTO aspects (horoscope_id, planet1, planet2, aspect, angle, ratio, lower_planet, "
                           "approaching, parallel) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          deleteAspects(db, "DELETE FROM aspects WHERE horoscope_id = ?"),
          insertPattern(db, "INSERT INTO aspect_patterns (horoscope_id, pattern, planets) VALUES(?, ?, ?)"),
          deletePatterns(db, "DELETE FROM aspect_patterns WHERE horoscope_id = ?")
    {
    }
    SQLite::Statement insertChart, updateChart, insertTag, deleteTags, insertEvent, deleteEvents, upsertHouse,
        upsertPlanet, upsertLord, insertAspect, deleteAspects, insertPattern, deletePatterns;
};

void run(SQLite::Statement& s)
{
    s.exec();
    s.reset();
    s.clearBindings();
}

void deleteFor(SQLite::Statement& s, qint64 id)
{
    s.bind(1, static_cast<int64_t>(id));
    run(s);
}

// The horizon house lords, under our own lord type: rows of other types (the sync's) stay as they came.
void writeHouseLords(Statements& st, qint64 id, const QString& name, const CalculationResult& result)
{
    qCDebug(lcStorage).noquote() << QStringLiteral("Updating house lord positions for horoscope: ") + name;
    HouseLords lords;
    try {
        lords = Calc::houseLords(result.houses, result.planets, result.aspects);
    } catch (const std::exception& e) {
        // A result without a traditional ruler has no lords to search by; the chart itself still saves.
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Horoscope %1 saved without house lord rows: %2").arg(id).arg(QString::fromUtf8(e.what()));
        return;
    }
    for (const auto& [house, inHouse] : lords) {
        st.upsertLord.bind(1, static_cast<int64_t>(id));
        st.upsertLord.bind(2, HoroscopeStore::horizonLordType);
        st.upsertLord.bind(3, house);
        if (inHouse)
            st.upsertLord.bind(4, *inHouse);
        else
            st.upsertLord.bind(4); // the parity rule drops the ruler
        run(st.upsertLord);
    }
}

void writeDerived(Statements& st, qint64 id, const QString& name, const CalculationResult& result)
{
    qCDebug(lcStorage).noquote() << QStringLiteral("Updating house positions for horoscope: ") + name;
    for (const HouseCuspInfoPtr& cusp : result.houses) {
        st.upsertHouse.bind(1, static_cast<int64_t>(id));
        st.upsertHouse.bind(2, cusp->house);
        st.upsertHouse.bind(3, cusp->longitude);
        st.upsertHouse.bind(4, toStd(NumExtension::toZodiac(cusp->longitude).value()));
        st.upsertHouse.bind(5, toStd(NumExtension::toDecade(cusp->longitude).value()));
        run(st.upsertHouse);
    }

    qCDebug(lcStorage).noquote() << QStringLiteral("Updating planet positions for horoscope: ") + name;
    for (const PlanetInfoPtr& p : result.planets) {
        st.upsertPlanet.bind(1, static_cast<int64_t>(id));
        st.upsertPlanet.bind(2, toStd(p->planet.value()));
        st.upsertPlanet.bind(3, p->longitude);
        st.upsertPlanet.bind(4, toStd(NumExtension::toZodiac(p->longitude).value()));
        st.upsertPlanet.bind(5, toStd(NumExtension::toDecade(p->longitude).value()));
        st.upsertPlanet.bind(6, p->house);
        run(st.upsertPlanet);
    }

    writeHouseLords(st, id, name, result);

    qCDebug(lcStorage).noquote() << QStringLiteral("Updating aspects for horoscope: ") + name;
    deleteFor(st.deleteAspects, id);
    for (const AspectInfoPtr& a : result.aspects) {
        st.insertAspect.bind(1, static_cast<int64_t>(id));
        st.insertAspect.bind(2, toStd(a->object1->glyph));
        st.insertAspect.bind(3, toStd(a->object2->glyph));
        st.insertAspect.bind(4, toStd(a->aspectType.value()));
        st.insertAspect.bind(5, a->separation);
        st.insertAspect.bind(6, std::isfinite(a->strength) ? a->strength : 0.0);
        st.insertAspect.bind(7, toStd(a->lower ? a->lower->glyph : a->object1->glyph));
        st.insertAspect.bind(8, a->direction.value());
        st.insertAspect.bind(9, toStd(a->declinationType.code()));
        run(st.insertAspect);
    }

    qCDebug(lcStorage).noquote() << QStringLiteral("Updating aspect patterns for horoscope: ") + name;
    deleteFor(st.deletePatterns, id);
    for (const AspectPattern& pattern : getAspectPatterns(result.aspects, result.planets)) {
        st.insertPattern.bind(1, static_cast<int64_t>(id));
        st.insertPattern.bind(2, toStd(pattern.name));
        st.insertPattern.bind(3, toStd(LifeEventDTO::determinesText(pattern.planets)));
        run(st.insertPattern);
    }
}

void writeChart(SQLite::Database& db, Statements& st, RadixHoroscope& h)
{
    const QString name = h.name();
    if (!h.id) {
        qCDebug(lcStorage).noquote() << QStringLiteral("Inserting new horoscope: ") + name;
        bindOptional(st.insertChart, 1, h.remoteId);
        bindChart(st.insertChart, h, 2);
        run(st.insertChart);
        h.id = db.getLastInsertRowid();
    } else {
        qCDebug(lcStorage).noquote() << QStringLiteral("Updating horoscope (%1): %2").arg(*h.id).arg(name);
        h.lastModified = QDateTime::currentDateTime();
        SQLite::Statement& update = st.updateChart;
        bindChart(update, h, 1);
        bindOptional(update, 20, stamp(h.lastModified));
        bindOptional(update, 21, stamp(h.lastOpened));
        update.bind(22, static_cast<int64_t>(*h.id));
        const bool stored = update.executeStep();
        if (stored)
            h.remoteId = update.getColumn(0).isNull() ? std::nullopt
                                                      : std::optional<qint64>(update.getColumn(0).getInt64());
        update.reset();
        update.clearBindings();
        // Reporting success for a chart that is not stored would lose the user's changes.
        if (!stored)
            throw Error(QStringLiteral("The horoscope \"%1\" (id %2) is not in the database; nothing was saved.")
                            .arg(name)
                            .arg(*h.id));
    }
    const qint64 id = *h.id;

    qCDebug(lcStorage).noquote() << QStringLiteral("Updating tags for horoscope: ") + name;
    deleteFor(st.deleteTags, id);
    for (const QString& tag : h.tags) {
        st.insertTag.bind(1, static_cast<int64_t>(id));
        st.insertTag.bind(2, toStd(tag));
        run(st.insertTag);
        qCDebug(lcStorage).noquote() << QStringLiteral("Tag: ") + tag;
    }

    qCDebug(lcStorage).noquote() << QStringLiteral("Updating life events for horoscope: ") + name;
    deleteFor(st.deleteEvents, id);
    for (const LifeEventPtr& e : h.lifeEvents) {
        SQLite::Statement& s = st.insertEvent;
        e->location.position.checkRange();
        s.bind(1, static_cast<int64_t>(id));
        s.bind(2, toStd(e->name));
        s.bind(3, toStd(LifeEventDTO::analogiesText(e->analogies)));
        s.bind(4, e->priority);
        s.bind(5, toStd(LifeEventDTO::determinesText(e->determines)));
        s.bind(6, e->aspectDirection.value());
        bindStoredSeconds(s, 7, HoroscopeStore::storedEventSeconds(e->dateTime));
        s.bind(8, toStd(e->location.city));
        s.bind(9, toStd(e->location.country));
        bindCoordinate(s, 10, e->location.position.longitude);
        bindCoordinate(s, 13, e->location.position.latitude);
        run(s);
        qCDebug(lcStorage).noquote() << QStringLiteral("Life event: ") + e->name;
    }
    for (const UnreadLifeEvent& e : h.unreadLifeEvents) {
        SQLite::Statement& s = st.insertEvent;
        s.bind(1, static_cast<int64_t>(id));
        for (int i = 0; i < e.columns.size(); ++i)
            bindStoredValue(s, i + 2, e.columns[i]);
        run(s);
        qCDebug(lcStorage).noquote() << QStringLiteral("Life event kept as stored: ") + e.name;
    }

    if (h.result)
        writeDerived(st, id, name, *h.result);
}

} // namespace

namespace {

std::function<void(const QString&)>& onKeptAside()
{
    static std::function<void(const QString&)> tell;
    return tell;
}

} // namespace

namespace {

// Whose turn it is at the chart database: the merge's, or that of the saves writing now.
struct FileTurn {
    std::mutex mutex;
    std::condition_variable freed;
    bool mergeHolds = false;
    int saving = 0;
    QList<std::function<void()>> afterMerge;
    // The last save of each chart, in the run's count of saves.
    quint64 saves = 0;
    QHash<qint64, quint64> savedAt;
};
FileTurn g_turn;

void onWindowThread(std::function<void()> then)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(then), Qt::QueuedConnection);
}

bool isWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A save's turn: taken at once, or waited for off the window's thread.
class SaveTurn {
public:
    SaveTurn()
    {
        std::unique_lock lock(g_turn.mutex);
        if (g_turn.mergeHolds) {
            if (isWindowThread())
                throw SaveDuringMerge(Texts::pick(
                    QStringLiteral("szinkronizálás van folyamatban, ezért a horoszkóp mentetlen marad; a szinkronizálás "
                                   "után mentse újra."),
                    QStringLiteral("a synchronisation is running, so the chart is kept unsaved; save it again once "
                                   "the synchronisation has ended.")));
            g_turn.freed.wait(lock, [] { return !g_turn.mergeHolds; });
        }
        ++g_turn.saving;
    }
    ~SaveTurn() { release(); }
    SaveTurn(const SaveTurn&) = delete;
    SaveTurn& operator=(const SaveTurn&) = delete;
    // The charts committed under this turn, counted before a merge can take the file.
    void saved(const QList<qint64>& ids)
    {
        std::lock_guard lock(g_turn.mutex);
        ++g_turn.saves;
        for (qint64 id : ids)
            g_turn.savedAt.insert(id, g_turn.saves);
    }
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        {
            std::lock_guard lock(g_turn.mutex);
            --g_turn.saving;
        }
        g_turn.freed.notify_all();
    }

private:
    bool m_released = false;
};

} // namespace

HoroscopeStore::MergeTurn::MergeTurn(const std::function<bool()>& cancelled)
{
    std::unique_lock lock(g_turn.mutex);
    // A save writes for a moment; the wait looks at the cancel now and then.
    while (g_turn.saving > 0 || g_turn.mergeHolds) {
        if (cancelled && cancelled())
            return;
        g_turn.freed.wait_for(lock, std::chrono::milliseconds(5));
    }
    g_turn.mergeHolds = true;
    m_held = true;
}

HoroscopeStore::MergeTurn::~MergeTurn()
{
    if (!m_held)
        return;
    {
        std::lock_guard lock(g_turn.mutex);
        g_turn.mergeHolds = false;
    }
    g_turn.freed.notify_all();
    runWaitingForTheFile();
    // The log the merge grew goes into the file beside the window, after the saves that waited.
    foldLogBeside();
}

void runWaitingForTheFile()
{
    QList<std::function<void()>> waiting;
    {
        std::lock_guard lock(g_turn.mutex);
        if (g_turn.mergeHolds || ChartFileCheck::checking())
            return;
        waiting = std::exchange(g_turn.afterMerge, {});
    }
    for (std::function<void()>& then : waiting)
        onWindowThread(std::move(then));
}

void HoroscopeStore::afterMerge(std::function<void()> then)
{
    {
        std::lock_guard lock(g_turn.mutex);
        if (g_turn.mergeHolds || ChartFileCheck::checking()) {
            g_turn.afterMerge.append(std::move(then));
            return;
        }
    }
    onWindowThread(std::move(then));
}

std::shared_ptr<void> HoroscopeStore::turnBesideMerge(std::function<void()> again)
{
    {
        std::lock_guard lock(g_turn.mutex);
        if (g_turn.mergeHolds) {
            g_turn.afterMerge.append([again = std::move(again)] {
                try {
                    again();
                } catch (const std::exception& e) {
                    qCWarning(lcStorage).noquote() << QStringLiteral("A write after the sync's merge failed: ")
                                                          + QString::fromUtf8(e.what());
                }
            });
            return nullptr;
        }
        ++g_turn.saving;
    }
    return std::shared_ptr<void>(static_cast<void*>(&g_turn), [](void*) {
        {
            std::lock_guard lock(g_turn.mutex);
            --g_turn.saving;
        }
        g_turn.freed.notify_all();
    });
}

quint64 HoroscopeStore::saveMark()
{
    std::lock_guard lock(g_turn.mutex);
    return g_turn.saves;
}

bool HoroscopeStore::savedAfter(quint64 mark, qint64 id)
{
    std::lock_guard lock(g_turn.mutex);
    return g_turn.savedAt.value(id, 0) > mark;
}

void HoroscopeStore::setAfterSave(std::function<void()> starter) { afterSave() = std::move(starter); }

void HoroscopeStore::setOnKeptAside(std::function<void(const QString&)> tell) { onKeptAside() = std::move(tell); }

void HoroscopeStore::runAfterSave()
{
    if (!afterSave())
        return;
    // The sync belongs to the UI thread: a save made on a worker (an import) starts it there.
    if (QCoreApplication* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [] { runAfterSave(); }, Qt::QueuedConnection);
        return;
    }
    try {
        afterSave()();
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Sync after save: ") + QString::fromUtf8(e.what());
    }
}

namespace {

// The stored form reads a reading's fields as a proleptic Gregorian date, which lacks the 29
// February of a Julian century year (1500) and of every B.C. leap year: that day would be stored
// as 1 March. It is stored as the 28th's number with half a second away from zero instead, which
// no whole-second reading has, which a reader that cuts to whole seconds takes for the 28th, and
// which sorts beside the 28th.
bool storedFormLacksDay(const ChartDateTime& r)
{
    if (r.month() != 2 || r.day() != 29)
        return false;
    int y, m, d;
    civilFromJulianDayNumber(julianDayNumber(r.year(), 2, 29, CalendarType::Gregorian), CalendarType::Gregorian, y, m,
                             d);
    return d != 29;
}

constexpr double kLeapDayMark = 0.5;

} // namespace

double HoroscopeStore::storedSeconds(const ChartDateTime& reading)
{
    if (!storedFormLacksDay(reading))
        return double(std::llround(double(gregorianMSecs(reading)) / 1000.0));
    const ChartDateTime eve(reading.year(), 2, 28, reading.hour(), reading.minute(), reading.second(), 0,
                            reading.calendar(), true);
    const qint64 seconds = gregorianMSecs(eve) / 1000;
    return double(seconds) + (seconds < 0 ? -kLeapDayMark : kLeapDayMark);
}

qint64 HoroscopeStore::storedSecondsFloor(const ChartDateTime& reading)
{
    return floorDiv(gregorianMSecs(reading), 1000);
}

double HoroscopeStore::storedEventSeconds(const ChartDateTime& reading)
{
    return storedSeconds(ChartDateTime(reading.year(), reading.month(), reading.day(), reading.hour(),
                                       reading.minute(), reading.second(), 0, reading.calendar(), true));
}

std::string HoroscopeStore::storedLeapDaySql(const char* column)
{
    const std::string c = column;
    return "(ABS(" + c + " - CAST(" + c + " AS INTEGER)) = 0.5)";
}

std::string HoroscopeStore::storedOrderSql(const char* column)
{
    // A marked day takes the half second before the 1 March its 28th's number is a day short of;
    // its own readings then follow their stored numbers, which keep their clock order.
    const std::string c = column;
    const std::string whole = "CAST(" + c + " AS INTEGER)";
    return "CASE WHEN " + storedLeapDaySql(column) + " THEN " + whole + " - (" + whole + " % 86400 + 86400) % 86400 + "
           "86399.5 ELSE " + c + " END, " + c;
}

qint64 HoroscopeStore::storedOrderKey(double seconds)
{
    // In 1/131072 s: a marked day's readings take the steps between the 28th's last second and
    // 1 March, one step per second of the day (a day has fewer).
    constexpr qint64 kSteps = qint64(1) << 17;
    if (!(std::fabs(seconds) < 35184372088832.0)) // 2^45: the steps still fit
        return seconds < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    const double whole = std::trunc(seconds);
    if (std::fabs(seconds - whole) != kLeapDayMark)
        return qint64(std::floor(seconds * double(kSteps)));
    const qint64 eve = qint64(whole);
    const qint64 clock = eve - floorDiv(eve, 86400) * 86400;
    return (eve - clock + 86399) * kSteps + 1 + clock;
}

ChartDateTime HoroscopeStore::reading(qint64 seconds, CalendarType calendar)
{
    // The inverse of gregorianMSecs: the stored instant is the reading's fields taken as a Gregorian
    // date with its (historical) year read as the calendar's own, so the year comes back unconverted.
    const qint64 days = floorDiv(seconds, 86400);
    const qint64 rest = seconds - days * 86400;
    int y, m, d;
    civilFromJulianDayNumber(kEpochJdn + days, CalendarType::Gregorian, y, m, d);
    return ChartDateTime(y, m, d, int(rest / 3600), int(rest / 60 % 60), int(rest % 60), 0, calendar, true);
}

ChartDateTime HoroscopeStore::storedReading(double seconds, CalendarType calendar)
{
    // Every whole number of seconds below 2^53 is exact in a real; the reading checks the rest.
    if (!(std::fabs(seconds) < 9007199254740992.0))
        throw Error(QStringLiteral("The stored date-time %1 seconds is out of range").arg(seconds));
    const double whole = std::trunc(seconds);
    const ChartDateTime cut = reading(qint64(whole), calendar);
    if (std::fabs(seconds - whole) != kLeapDayMark || cut.month() != 2 || cut.day() != 28)
        return cut;
    // A 29 February the stored form lacks (storedSeconds); an impossible day is the cut reading.
    try {
        return ChartDateTime(cut.year(), 2, 29, cut.hour(), cut.minute(), cut.second(), 0, calendar, true);
    } catch (const Error&) {
        return cut;
    }
}

TimeZoneType HoroscopeStore::storedTimeZoneType(qint64 value)
{
    if (value < 0 || value >= qint64(TimeZoneType::values().size()))
        throw Error(QStringLiteral("\"time_zone_type\": %1 names no time-zone rule").arg(value));
    return TimeZoneType::fromValue(int(value));
}

qint64 HoroscopeStore::stampSeconds(const QDateTime& stamp)
{
    return std::llround(double(stamp.toMSecsSinceEpoch()) / 1000.0);
}

QString HoroscopeStore::columnText(const SQLite::Column& c)
{
    return c.isNull() ? QString() : QString::fromUtf8(c.getText());
}

GeoPosition HoroscopeStore::storedPosition(const SQLite::Statement& q, int longitudeFirst, int latitudeFirst)
{
    auto num = [&](int i) { return q.getColumn(i).isNull() ? 0.0 : q.getColumn(i).getDouble(); };
    auto whole = [&](int i) {
        const double v = num(i);
        if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()))
            throw Error(QStringLiteral("\"%1\": %2 is out of range").arg(QString::fromUtf8(q.getColumnName(i))).arg(v));
        return int(v);
    };
    return GeoPosition::angle(whole(longitudeFirst), whole(longitudeFirst + 1), num(longitudeFirst + 2),
                              whole(latitudeFirst), whole(latitudeFirst + 1), num(latitudeFirst + 2));
}

namespace {

// The chart database for a save; a refused open names the system's reason (no file descriptor
// left, no permission), read before anything else can change errno.
SQLite::Database openForSave()
{
    try {
        return Horoscopes::open();
    } catch (...) {
        const int error = errno;
        rethrowWithSystemReason(std::current_exception(), error);
    }
}

// One keep-aside at a time: a save and the readers of a list may meet the same damage together,
// and only the first may move the file; the others would move the new one made after it.
std::mutex g_asideMutex;

// The open charts are spoken of only when some were read from the kept file.
QString keptAsideMessage(const QString& name, bool openMarked)
{
    if (!openMarked)
        return Texts::pick(
            QStringLiteral("A sérült fájl ugyanabban a mappában megmaradt ezen a néven: %1. Új, üres adatbázis készült.")
                .arg(name),
            QStringLiteral("The damaged file was kept in the same folder as %1. A new, empty database was created.")
                .arg(name));
    return Texts::pick(
        QStringLiteral("A sérült fájl ugyanabban a mappában megmaradt ezen a néven: %1. Új, üres adatbázis készült: a "
                       "nyitott horoszkópok nincsenek benne, ezért mentetlenként jelennek meg; mentéssel kerülnek az új "
                       "adatbázisba.")
            .arg(name),
        QStringLiteral("The damaged file was kept in the same folder as %1. A new, empty database was created: the "
                       "open charts are not in it, so they are marked unsaved; saving them stores them in the new "
                       "database.")
            .arg(name));
}

QString damagedHeadline()
{
    return Texts::pick(QStringLiteral("A horoszkóp-adatbázis sérült. "), QStringLiteral("The chart database is damaged. "));
}

// The open charts lose the ids of the file kept aside, on the UI thread that owns them, and the
// keep-aside is told there once they have. Whether an open chart lost its id; on another thread
// that is known only later, and taken as none.
bool forgetOpenIdsAndTell(const QString& name)
{
    const auto run = [name] {
        const bool marked = HoroscopeManager::databaseReplaced();
        if (const auto& tell = onKeptAside()) {
            try {
                tell(damagedHeadline() + keptAsideMessage(name, marked));
            } catch (const std::exception& e) {
                qCWarning(lcStorage).noquote() << QStringLiteral("The keep-aside could not be told: ") + QString::fromUtf8(e.what());
            }
        }
        return marked;
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return run();
    QMetaObject::invokeMethod(app, run, Qt::QueuedConnection);
    return false;
}

struct KeptAside {
    QString name;
    // An open chart was read from the kept file and is unsaved now.
    bool openMarked = false;
};

// The chart database found damaged by a save or a read that began on the file `began`: kept
// aside as at start-up, a new one made, the vouch for the old one dropped, the open charts read
// from it marked unsaved (before the caller forgets any id, so that they are all found), and the
// keep-aside told. None when another's keep-aside replaced that file already.
std::optional<KeptAside> keepDamagedAside(const QString& file, const QString& damage, quint64 began)
{
    // Before the lock: the merge that is ended here may meet the damage too and keep it aside.
    Horoscopes::beforeReplace();
    QString name;
    {
        std::lock_guard lock(g_asideMutex);
        if (Horoscopes::generation() != began)
            return std::nullopt;
        qCWarning(lcStorage).noquote() << QStringLiteral("Chart database %1 is damaged (%2)").arg(file, damage);
        const QString aside = Horoscopes::keepFileAside(QStringLiteral("damaged"), false);
        Horoscopes::startedAnew();
        ChartFileCheck::forget();
        qCWarning(lcStorage).noquote() << QStringLiteral("Chart database %1 kept aside as %2; starting with a new one").arg(file, aside);
        Horoscopes::init();
        name = QFileInfo(aside).fileName();
    }
    // Outside the lock: the open charts' lists are read again from the new file.
    return KeptAside{name, forgetOpenIdsAndTell(name)};
}

} // namespace

quint64 HoroscopeStore::fileInUse() { return Horoscopes::generation(); }

void HoroscopeStore::readFailed(const std::exception& failure, quint64 began)
{
    // A file the user may not write is not moved; its reads fail as they are.
    if (Horoscopes::isReadOnly())
        return;
    const QString file = DB::path(DB::horoscopesFile);
    const std::optional<QString> damage = damageOf(file, failure);
    if (!damage)
        return;
    const std::optional<KeptAside> kept = keepDamagedAside(file, *damage, began);
    if (!kept)
        // Another's read or save moved it meanwhile and told so; what this one read is gone too.
        throw ChartDatabaseKeptAside(
            Texts::pick(QStringLiteral("A horoszkóp-adatbázis sérültnek bizonyult, és új adatbázis lépett a helyébe."),
                        QStringLiteral("The chart database was found damaged and replaced by a new one.")),
            QString());
    throw ChartDatabaseKeptAside(damagedHeadline() + keptAsideMessage(kept->name, kept->openMarked), kept->name);
}

SaveDuringCheck::SaveDuringCheck()
    : SaveDuringMerge(Texts::pick(
          QStringLiteral("a horoszkóp-adatbázist egy másik program módosította, és ellenőrzése még tart; az ellenőrzés "
                         "után mentse újra."),
          QStringLiteral("the chart database was changed by another program and is still being checked; save it "
                         "again once the check has ended.")))
{
}

QString SaveDuringCheck::waitNotice()
{
    return Texts::pick(QStringLiteral("A horoszkóp-adatbázist egy másik program módosította, ellenőrzése még tart: a "
                                      "horoszkóp az ellenőrzés után mentődik."),
                       QStringLiteral("The chart database was changed by another program and is still being checked: "
                                      "the chart is saved once the check has ended."));
}

void RadixHoroscope::saveAll(const QList<RadixHoroscopePtr>& charts)
{
    bool given = false;
    saveBatches([&] { return std::exchange(given, true) ? QList<RadixHoroscopePtr>() : charts; });
}

void RadixHoroscope::saveBatches(const std::function<QList<RadixHoroscopePtr>()>& next)
{
    Horoscopes::checkWritable();
    // Before anything changes: on the window's thread a merge under way refuses the save at once.
    SaveTurn turn;
    const QString file = DB::path(DB::horoscopesFile);
    // These writes meet only the pages they touch; a file damaged elsewhere would take them and
    // still read as malformed. Its check decides, once for a file as this program last found it
    // sound (the check ahead, a record kept between runs) and again whenever the file changed by
    // other hands than this program's writes. The window never reads a large file whole: its save
    // waits, queued, for the check beside it.
    std::optional<QString> damage;
    bool checkNow = false;
    if (isWindowThread()) {
        QString words;
        switch (ChartFileCheck::standing(&words)) {
        case ChartFileCheck::Standing::sound:
            break;
        case ChartFileCheck::Standing::damaged:
            damage = words;
            break;
        case ChartFileCheck::Standing::unchecked:
            if (ChartFileCheck::smallEnoughToCheckAtOnce(file)) {
                checkNow = true;
                break;
            }
            ChartFileCheck::checkBeside();
            [[fallthrough]];
        case ChartFileCheck::Standing::checking:
            throw SaveDuringCheck();
        }
    } else {
        checkNow = !ChartFileCheck::soundAfterCheck();
    }

    // What this call changes in memory, to put back when the transaction is rolled back: a
    // new chart must not keep an id that no row carries. A chart its caller dropped needs none.
    struct Before {
        std::weak_ptr<RadixHoroscope> chart;
        std::optional<qint64> id;
        quint64 storedIn;
        std::optional<QDateTime> lastModified;
        std::optional<qint64> remoteId;
    };
    QList<Before> before;
    QList<qint64> savedIds;
    const quint64 began = Horoscopes::generation();
    // A chart read from a file kept aside since: its id names another chart's row here, or none.
    // It is a chart this file does not hold, so it goes in as a new one.
    const auto take = [&] {
        QList<RadixHoroscopePtr> charts = next();
        for (const RadixHoroscopePtr& h : charts)
            before.append({h, h->id, h->storedIn, h->lastModified, h->remoteId});
        for (const RadixHoroscopePtr& h : charts)
            if (h->id && !h->hasCurrentId()) {
                qCInfo(lcStorage).noquote()
                    << QStringLiteral("Chart %1 was read from a chart database kept aside since; stored as a new chart").arg(*h->id);
                h->id.reset();
            }
        return charts;
    };
    // The first batch is known before the file is touched: a damaged file sets its charts apart too.
    QList<RadixHoroscopePtr> charts = take();

    try {
        if (damage)
            throw Error(QStringLiteral("The chart database fails its check: %1").arg(*damage));
        SQLite::Database db = openForSave();
        try {
            Statements st(db);
            // The write lock is taken at the start: a transaction that read first could not
            // write after a fold of the log beside it has restarted the log.
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            if (checkNow) {
                const std::string check = db.execAndGet("PRAGMA quick_check").getString();
                if (check != "ok") {
                    damage = QString::fromStdString(check);
                    throw Error(QStringLiteral("The chart database fails its check: %1").arg(*damage));
                }
            }
            for (; !charts.isEmpty(); charts = take())
                for (const RadixHoroscopePtr& h : charts) {
                    writeChart(db, st, *h);
                    savedIds.append(*h->id);
                }
            qCInfo(lcStorage).noquote() << QStringLiteral("Committing transaction");
            transaction.commit();
            turn.saved(savedIds);
        } catch (...) {
            rethrowWithSystemReason(std::current_exception(), sqlite3_system_errno(db.getHandle()));
        }
        ChartFileCheck::markSound();
        for (const Before& b : before)
            if (const RadixHoroscopePtr h = b.chart.lock())
                h->storedIn = Horoscopes::generation();
    } catch (const std::exception& e) {
        for (const Before& b : before) {
            const RadixHoroscopePtr h = b.chart.lock();
            if (!h)
                continue;
            h->id = b.id;
            h->storedIn = b.storedIn;
            h->lastModified = b.lastModified;
            h->remoteId = b.remoteId;
        }
        if (!damage)
            damage = damageOf(file, e);
        if (!damage)
            throw;
    }
    // The keep-aside below waits for a merge, which may be waiting for this turn.
    turn.release();
    if (damage) {
        // Refused, and the file goes aside as at start-up; the connection is closed by now.
        qCWarning(lcStorage).noquote() << QStringLiteral("Chart database %1 is damaged; nothing was saved").arg(file);
        const std::optional<KeptAside> kept = keepDamagedAside(file, *damage, began);
        // Their rows went aside with the file: they are stored nowhere in use now, unsaved, and
        // saved again they are new charts of the new one.
        for (const Before& b : before) {
            const RadixHoroscopePtr h = b.chart.lock();
            if (!h)
                continue;
            if (h->id)
                h->isModified = true;
            h->id.reset();
            h->storedIn = 0;
        }
        if (!kept)
            throw ChartDatabaseKeptAside(
                Texts::pick(QStringLiteral("a horoszkóp-adatbázis mentés közben sérültnek bizonyult és újra cserélődött, "
                                           "semmi sem került mentésre; újbóli mentéssel az új adatbázisba kerül."),
                            QStringLiteral("the chart database was found damaged and replaced during the save, so "
                                           "nothing was saved; saving again stores it in the new database.")),
                QString());
        throw ChartDatabaseKeptAside(Texts::pick(QStringLiteral("a horoszkóp-adatbázis sérült, semmi sem került mentésre. "),
                                                 QStringLiteral("the chart database is damaged, so nothing was saved. "))
                                         + keptAsideMessage(kept->name, kept->openMarked),
                                     kept->name);
    }
    HoroscopeStore::runAfterSave();
}

void RadixHoroscope::save(const RadixHoroscopePtr& chart)
{
    saveAll({chart});
    chart->isModified = false;
    chart->stateBeforeAdoption.reset();
    chart->originalDateTime = chart->dateTime;
    Events::trigger(QStringLiteral("horoscope.saved"), HoroscopePtr(chart));
}

namespace {

// The hours a zone's clock showed twice, as wall-clock milliseconds [from, to), by spans of days.
// The lists read tens of thousands of rows of a few zones: asking the zone database of each row
// cost more than the rest of the list, the hours far from any change of the clocks most of it.
class RepeatedHours {
public:
    explicit RepeatedHours(std::optional<QTimeZone> zone) : m_zone(std::move(zone)) {}
    const std::optional<QTimeZone>& zone() const { return m_zone; }

    bool contains(qint64 wall)
    {
        constexpr qint64 span = 128 * qint64(86400000);
        const qint64 key = wall >= 0 ? wall / span : -((-wall + span - 1) / span);
        auto found = m_spans.constFind(key);
        if (found == m_spans.constEnd())
            found = m_spans.insert(key, windows(key * span, (key + 1) * span));
        for (const auto& [from, to] : *found)
            if (wall >= from && wall < to)
                return true;
        return false;
    }

private:
    std::vector<std::pair<qint64, qint64>> windows(qint64 from, qint64 to) const
    {
        // A day's margin either side: a wall clock stands up to a day off its instant.
        constexpr qint64 margin = 2 * qint64(86400000);
        const auto transitions = m_zone->transitions(QDateTime::fromMSecsSinceEpoch(from - margin, QTimeZone::utc()),
                                                     QDateTime::fromMSecsSinceEpoch(to + margin, QTimeZone::utc()));
        std::vector<std::pair<qint64, qint64>> out;
        if (transitions.isEmpty())
            return out;
        int before = TimeZones::offsetSeconds(*m_zone, transitions.front().atUtc.toMSecsSinceEpoch() - 1000);
        for (const QTimeZone::OffsetData& t : transitions) {
            const qint64 at = t.atUtc.toMSecsSinceEpoch();
            if (t.offsetFromUtc < before)
                out.emplace_back(at + qint64(t.offsetFromUtc) * 1000, at + qint64(before) * 1000);
            before = t.offsetFromUtc;
        }
        return out;
    }

    std::optional<QTimeZone> m_zone;
    QHash<qint64, std::vector<std::pair<qint64, qint64>>> m_spans;
};

} // namespace

// A row names its clock by the stored offset and its hour of daylight saving (zoneColumns); one
// that names neither clock of the hour (written elsewhere) is told apart by its flag.
ChartDateTime HoroscopeStore::storedFold(const ChartDateTime& reading, TimeZoneType type, const GeoLocation& place,
                                         int storedOffset, bool storedDst)
{
    return namedFold(reading, type, place, qint64(storedOffset) + (storedDst ? 3600 : 0), storedDst);
}

ChartDateTime HoroscopeStore::namedFold(const ChartDateTime& reading, TimeZoneType type, const GeoLocation& place,
                                        qint64 clockOffset, std::optional<bool> daylightSaving)
{
    if (type != TimeZoneType::ZONE)
        return reading;
    try {
        const QString name = place.timezone.isEmpty() ? place.position.toTimeZoneName() : place.timezone;
        // Each thread keeps the zones it met.
        thread_local QHash<QString, std::shared_ptr<RepeatedHours>> zones;
        auto known = zones.constFind(name);
        if (known == zones.constEnd()) {
            std::optional<QTimeZone> found;
            try {
                found = TimeZones::zone(name);
            } catch (const Error&) {
            }
            known = zones.insert(name, std::make_shared<RepeatedHours>(std::move(found)));
        }
        RepeatedHours& hours = **known;
        if (!hours.zone())
            return reading; // no zone to ask: the reading is taken as the zone database takes it
        const QTimeZone& zone = *hours.zone();
        const qint64 wall = reading.toMSecsSinceEpoch();
        if (!hours.contains(wall))
            return reading;
        const TimeZones::WallClock later = TimeZones::resolveWallClock(zone, wall, true);
        if (later.fit != TimeZones::Fit::Repeated)
            return reading;
        const TimeZones::WallClock earlier = TimeZones::resolveWallClock(zone, wall, false);
        bool fold = false;
        if (later.offsetSeconds == clockOffset || earlier.offsetSeconds == clockOffset)
            fold = later.offsetSeconds == clockOffset;
        else if (daylightSaving && later.isDST != earlier.isDST)
            fold = later.isDST == *daylightSaving;
        return reading.withFold(fold);
    } catch (const Error&) {
        // No zone to ask: the reading is taken as the zone database takes it.
    }
    return reading;
}

const char* const HoroscopeStore::storedChartColumns =
    "id, remote_id, name, description, note, gender_id, date_time, house_system, calendar_type, time_zone_type,"
    " NULLIF(time_zone_name, '') AS time_zone_name, time_zone_offset, city, country, long_deg, long_min, long_sec,"
    " lat_deg, lat_min, lat_sec, created_on, last_opened_on, modified_on, dst";

RadixHoroscopePtr HoroscopeStore::storedChart(const SQLite::Statement& q, QStringList tags)
{
    using Options = RadixHoroscope::Options;
    auto stampAt = [&](int i) -> std::optional<QDateTime> {
        if (q.getColumn(i).isNull())
            return std::nullopt;
        return QDateTime::fromSecsSinceEpoch(q.getColumn(i).getInt64());
    };
    // Read in 64 bits and checked, as the chart list reads them: a 32-bit read would keep the
    // low bits of a larger number, a silently wrong value.
    auto wholeAt = [&](int i, int fallback) {
        const SQLite::Column c = q.getColumn(i);
        if (c.isNull())
            return fallback;
        const qint64 v = c.getInt64();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            throw Error(QStringLiteral("\"%1\": out of range").arg(QString::fromUtf8(q.getColumnName(i))));
        return int(v);
    };
    if (!q.getColumn(6).isInteger() && !q.getColumn(6).isFloat())
        throw Error(QStringLiteral("\"date_time\": not a number"));
    const CalendarType calendar = wholeAt(8, 1) != 0 ? CalendarType::Gregorian : CalendarType::Julian;

    Options o;
    o.id = q.getColumn(0).getInt64();
    if (!q.getColumn(1).isNull())
        o.remoteId = q.getColumn(1).getInt64();
    o.name = text(q.getColumn(2));
    o.description = text(q.getColumn(3));
    o.note = text(q.getColumn(4));
    o.genderId = wholeAt(5, 0);
    o.houseSystem = wholeAt(7, 80);
    o.calendarType = calendar;
    o.timeZoneType = HoroscopeStore::storedTimeZoneType(wholeAt(9, 0));
    o.location = GeoLocation(text(q.getColumn(12)), positionOf(q, 14, 17), text(q.getColumn(13)),
                             text(q.getColumn(10)), wholeAt(11, 0));
    o.created = stampAt(20);
    o.lastOpened = stampAt(21);
    o.lastModified = stampAt(22);
    o.tags = std::move(tags);

    const ChartDateTime reading =
        HoroscopeStore::storedFold(HoroscopeStore::storedReading(q.getColumn(6).getDouble(), calendar),
                                   o.timeZoneType, *o.location, wholeAt(11, 0), wholeAt(23, 0) != 0);
    return std::make_shared<RadixHoroscope>(reading, std::move(o));
}

namespace {

RadixHoroscopePtr readStoredRow(SQLite::Database& db, qint64 id)
{
    SQLite::Statement q(db,
                        std::string("SELECT ") + HoroscopeStore::storedChartColumns + " FROM horoscopes WHERE id = ?");
    q.bind(1, static_cast<int64_t>(id));
    if (!q.executeStep())
        throw Error(QStringLiteral("No horoscope with id %1").arg(id));
    QStringList tags;
    SQLite::Statement tagRows(db, "SELECT tag FROM tags WHERE horoscope_id = ?");
    tagRows.bind(1, static_cast<int64_t>(id));
    while (tagRows.executeStep())
        tags << text(tagRows.getColumn(0));
    return HoroscopeStore::storedChart(q, std::move(tags));
}

RadixHoroscopePtr openStored(qint64 id)
{
    RadixHoroscopePtr h;
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        h = readStoredRow(db, id);
    }
    h->getLifeEvents();
    return h;
}

} // namespace

RadixHoroscopePtr RadixHoroscope::open(qint64 id)
{
    return HoroscopeStore::checkedRead([id] { return openStored(id); });
}

namespace {
LifeEventPtr storedLifeEvent(const SQLite::Statement& q, CalendarType calendar, const QString& zone = {});
void readLifeEvents(RadixHoroscope& chart);
UnreadLifeEvent unreadRow(const SQLite::Statement& q);
} // namespace

const char* const HoroscopeStore::storedLifeEventColumns =
    "event, analogies, priority, determining, approaching, datetime, city, country, long_deg, long_min, long_sec,"
    " lat_deg, lat_min, lat_sec";

LifeEventPtr HoroscopeStore::storedLifeEvent(const SQLite::Statement& row, CalendarType calendar)
{
    return orvelle::storedLifeEvent(row, calendar);
}

bool HoroscopeStore::readsAsLifeEvent(const SQLite::Statement& row, CalendarType calendar)
{
    try {
        // Any zone: the one a position names takes a search, and no row is refused for it.
        orvelle::storedLifeEvent(row, calendar, QStringLiteral("UTC"));
        return true;
    } catch (const Error&) {
        return false;
    }
}

void RadixHoroscope::getLifeEvents()
{
    if (!id)
        return;
    HoroscopeStore::checkedRead([this] { readLifeEvents(*this); });
}

namespace {

void readLifeEvents(RadixHoroscope& chart)
{
    const qint64 id = *chart.id;
    QList<LifeEventPtr>& lifeEvents = chart.lifeEvents;
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Statement q(db, std::string("SELECT ") + HoroscopeStore::storedLifeEventColumns
                                + " FROM life_events WHERE horoscope_id = ? ORDER BY priority ASC, "
                                + HoroscopeStore::storedOrderSql("datetime"));
    q.bind(1, static_cast<int64_t>(id));
    lifeEvents.clear();
    chart.unreadLifeEvents.clear();
    while (q.executeStep()) {
        // A damaged event costs itself, not its chart, and stays stored as it is.
        try {
            lifeEvents.append(storedLifeEvent(q, chart.calendarType));
        } catch (const Error& e) {
            qCWarning(lcStorage).noquote() << QStringLiteral("Chart %1: life event \"%2\" left out, kept as stored: %3")
                                                  .arg(id)
                                                  .arg(text(q.getColumn(0)), e.message());
            chart.unreadLifeEvents.append(unreadRow(q));
        }
    }
}

UnreadLifeEvent unreadRow(const SQLite::Statement& q)
{
    using Type = UnreadLifeEvent::Value::Type;
    UnreadLifeEvent row;
    row.name = text(q.getColumn(0));
    for (int i = 0; i < q.getColumnCount(); ++i) {
        const SQLite::Column c = q.getColumn(i);
        UnreadLifeEvent::Value v;
        switch (c.getType()) {
        case SQLITE_INTEGER:
            v.type = Type::integer;
            v.integer = c.getInt64();
            break;
        case SQLITE_FLOAT:
            v.type = Type::real;
            v.real = c.getDouble();
            break;
        case SQLITE_TEXT:
            v.type = Type::text;
            v.bytes = QByteArray(c.getText(), c.getBytes());
            break;
        case SQLITE_BLOB:
            v.type = Type::blob;
            v.bytes = QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes());
            break;
        default:
            break;
        }
        row.columns.append(std::move(v));
    }
    return row;
}

// An event's date is a reading in its chart's calendar, stored as the chart's own date is. No
// zone: the one its position names.
LifeEventPtr storedLifeEvent(const SQLite::Statement& q, CalendarType calendar, const QString& zone)
{
    LifeEvent::Options o;
    o.name = text(q.getColumn(0));
    for (const QString& part : text(q.getColumn(1)).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int house = part.trimmed().toInt(&ok);
        if (ok)
            o.analogies << house;
    }
    // Read in 64 bits: a larger number is refused, not cut to its low bits.
    const qint64 priority = q.getColumn(2).isNull() ? 1 : q.getColumn(2).getInt64();
    if (priority < 1 || priority > 3)
        throw Error(QStringLiteral("\"priority\": %1 is outside 1..3").arg(priority));
    o.priority = int(priority);
    for (const QChar c : text(q.getColumn(3))) {
        const int index = c.unicode() - 'A';
        if (index >= 0 && index < Planet::values().size())
            o.determines << Planet::fromIndex(index);
    }
    const qint64 direction = q.getColumn(4).isNull() ? 0 : q.getColumn(4).getInt64();
    if (direction < -1 || direction > 1)
        throw Error(QStringLiteral("\"approaching\": %1 is no aspect direction").arg(direction));
    o.aspectDirection = LifeEventAspectDirection::fromValue(int(direction));
    const GeoLocation place(text(q.getColumn(6)), positionOf(q, 8, 11), text(q.getColumn(7)), zone);
    if (!q.getColumn(5).isInteger() && !q.getColumn(5).isFloat())
        throw Error(QStringLiteral("\"datetime\": not a number"));
    return std::make_shared<LifeEvent>(HoroscopeStore::storedReading(q.getColumn(5).getDouble(), calendar), place, o);
}

} // namespace

void HoroscopeStore::writeDerivedRows(SQLite::Database& db, const QList<DerivedRowsOf>& charts)
{
    Statements st(db);
    for (const DerivedRowsOf& chart : charts) {
        if (chart.houseLordsOnly)
            writeHouseLords(st, chart.id, chart.name, *chart.result);
        else
            writeDerived(st, chart.id, chart.name, *chart.result);
    }
}

} // namespace orvelle
