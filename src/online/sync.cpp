#include "online/sync.h"

#include "calc/chart_clock.h"
#include "calc/house_systems.h"
#include "calc/threads.h"
#include "core/chart/calculation_result.h"
#include "core/app.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/heap.h"
#include "core/json.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "online/orvel_api_provider.h"
#include "online/token_store.h"
#include "online/user.h"
#include "storage/chart_export.h"
#include "storage/derived_rows.h"
#include "storage/events.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "storage/horoscopes.h"
#include "storage/life_event.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QSettings>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orvelle {

namespace {

bool g_running = false;
// The run under way was cancelled: a reply saved before the cancel reached the exchange is not merged.
bool g_cancelAsked = false;
bool g_queued = false;
std::chrono::milliseconds g_queuedTimeout = OrvelApiConfig::transferTimeout;
ReplyTimers g_queuedTimers;
Sync::MergeStep g_queuedStep;
QList<Sync::Done> g_waiting;
QList<Sync::Done> g_current;
// The exchange of the run under way runs on a thread of its own, whose only work is to take the
// reply from the network and write it to disk: a window thread busy for seconds then never lets
// Qt's network thread queue the reply up for it in memory. The anchor lives on that thread and
// owns the exchange's client; both are the window thread's to start and end.
QPointer<QThread> g_exchangeThread;
QPointer<QObject> g_exchangeAnchor;

// Ends the exchange's thread (its objects go with it), at the run's end and at exit.
void endExchange()
{
    QThread* thread = g_exchangeThread;
    g_exchangeThread.clear();
    g_exchangeAnchor.clear();
    if (!thread)
        return;
    thread->quit();
    thread->wait();
    delete thread;
}
// Requests still waiting for the account token; a cancelled one is taken out and never runs.
struct Asked {
    Sync::Done done;
};
QList<std::shared_ptr<Asked>> g_asked;

// The run's merge, on a worker of its own: reading the reply, writing the rows and computing
// each chart's derived rows take seconds for thousands of charts. Whoever replaces the chart
// database (a sign-in, a sign-out, a keep-aside of damage) cancels it first and waits for its
// rollback, from any thread, so nothing it writes lands in the file that replaces this one.
struct MergeUnderWay {
    std::mutex mutex;
    std::condition_variable ended;
    // From the post, so a merge not yet started is waited for too.
    bool running = false;
    std::thread::id thread;
    std::atomic<bool> cancel{false};
};
MergeUnderWay g_merge;

// Held by the merge's job: its end, run or dropped unrun by a stopped worker, ends the wait.
struct MergeTicket {
    MergeTicket()
    {
        std::lock_guard lock(g_merge.mutex);
        g_merge.running = true;
        g_merge.cancel = false;
    }
    ~MergeTicket() { end(); }
    MergeTicket(const MergeTicket&) = delete;
    MergeTicket& operator=(const MergeTicket&) = delete;
    void end()
    {
        {
            std::lock_guard lock(g_merge.mutex);
            if (!g_merge.running)
                return;
            g_merge.running = false;
            g_merge.thread = {};
        }
        g_merge.ended.notify_all();
    }
};

// The last-sync stamp describes the file being replaced: the next run asks for everything, so that
// the new file is filled whole. From any thread, so through a store object of its own.
void dropLastSync()
{
    QSettings store;
    if (store.contains(Sync::lastKey)) {
        store.remove(Sync::lastKey);
        store.sync();
    }
}

// The merge itself keeps a damaged file aside on its own thread: it has rolled back by then.
void endMergeBeforeReplace()
{
    dropLastSync();
    std::unique_lock lock(g_merge.mutex);
    if (!g_merge.running || g_merge.thread == std::this_thread::get_id())
        return;
    qCInfo(lcOnline) << "Sync merge cancelled: the chart database is being replaced";
    g_merge.cancel = true;
    g_merge.ended.wait(lock, [] { return !g_merge.running; });
}

const bool g_mergeEndsBeforeReplace = [] {
    Horoscopes::setBeforeReplace(&endMergeBeforeReplace);
    return true;
}();

// A reply that cannot be read as a whole: the log's text, and the Hungarian one a user of that
// language is told (chosen on the window's thread, which owns the language).
class ReplyUnreadable : public Error {
public:
    ReplyUnreadable(const QString& english, const QString& hungarian) : Error(english), hungarian(hungarian) {}
    QString hungarian;
};

// The reply archive read entry by entry. Its chart entries are listed and their stated sizes
// checked before anything is merged; each is unpacked only when its turn comes, so no more than
// one chart's bytes are held at a time, whatever the archive claims.
class ReplyArchive {
public:
    explicit ReplyArchive(const QByteArray& zip)
    {
        if (zip.size() > Sync::maxReplyBytes)
            throw ReplyUnreadable(QStringLiteral("The sync reply is larger than allowed"),
                                  QStringLiteral("A szolgáltatás válasza nagyobb a megengedettnél"));
        zip_error_t error;
        zip_error_init(&error);
        // The reply's bytes are read in place, never copied.
        open(zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error), error);
    }
    // The reply as saved to a file: read from there piece by piece, never whole.
    explicit ReplyArchive(const QString& path)
    {
        if (QFileInfo(path).size() > Sync::maxReplyBytes)
            throw ReplyUnreadable(QStringLiteral("The sync reply is larger than allowed"),
                                  QStringLiteral("A szolgáltatás válasza nagyobb a megengedettnél"));
        zip_error_t error;
        zip_error_init(&error);
        open(zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &error), error);
    }
    ~ReplyArchive() { zip_discard(m_archive); }
    ReplyArchive(const ReplyArchive&) = delete;
    ReplyArchive& operator=(const ReplyArchive&) = delete;

    // The chart entries in archive order: every file whose name ends with ".hor".
    const QList<std::pair<zip_uint64_t, zip_uint64_t>>& charts() const { return m_charts; }

    // An entry's name, which names a chart whose own name cannot be read.
    QString name(zip_uint64_t index) const
    {
        const char* name = zip_get_name(m_archive, index, 0);
        return name ? QString::fromUtf8(name) : QString();
    }

    // One chart's bytes; an entry that holds other than its stated size is damaged.
    QByteArray read(zip_uint64_t index, zip_uint64_t size) const
    {
        zip_file_t* file = zip_fopen_index(m_archive, index, 0);
        if (!file)
            throw ReplyUnreadable(QStringLiteral("The sync reply has an unreadable entry"),
                                  QStringLiteral("A szolgáltatás válaszának egy bejegyzése nem olvasható"));
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, bytes.data(), size);
        // One byte more would mean the stated size lied.
        char extra;
        const zip_int64_t more = zip_fread(file, &extra, 1);
        zip_fclose(file);
        if (read != zip_int64_t(size) || more > 0)
            throw ReplyUnreadable(QStringLiteral("The sync reply has a damaged entry"),
                                  QStringLiteral("A szolgáltatás válaszának egy bejegyzése sérült"));
        return bytes;
    }

private:
    void open(zip_source_t* source, zip_error_t& error)
    {
        if (!source) {
            zip_error_fini(&error);
            throw ReplyUnreadable(QStringLiteral("The sync reply cannot be read"),
                                  QStringLiteral("A szolgáltatás válasza nem olvasható"));
        }
        m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_archive) {
            zip_source_free(source);
            const QString message = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            throw ReplyUnreadable(QStringLiteral("The sync reply is no zip archive: ") + message,
                                  QStringLiteral("A szolgáltatás válasza nem zip-archívum: ") + message);
        }
        try {
            list();
        } catch (...) {
            zip_discard(m_archive);
            throw;
        }
    }

    void list()
    {
        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        if (count > Sync::maxEntries)
            throw ReplyUnreadable(QStringLiteral("The sync reply holds too many entries"),
                                  QStringLiteral("A szolgáltatás válasza túl sok bejegyzést tartalmaz"));
        qint64 unpacked = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(m_archive, zip_uint64_t(i), 0, &st) != 0 || !st.name)
                throw ReplyUnreadable(QStringLiteral("The sync reply has an unreadable entry"),
                                      QStringLiteral("A szolgáltatás válaszának egy bejegyzése nem olvasható"));
            // Names are matched only; they never become paths.
            const QString name = QString::fromUtf8(st.name);
            if (name.endsWith(QLatin1Char('/')) || !name.endsWith(QStringLiteral(".hor")))
                continue;
            if (!(st.valid & ZIP_STAT_SIZE))
                throw ReplyUnreadable(QStringLiteral("The sync reply has an entry of unknown size"),
                                      QStringLiteral("A szolgáltatás válaszának egy bejegyzése ismeretlen méretű"));
            if (st.size > zip_uint64_t(Sync::maxChartBytes))
                throw ReplyUnreadable(QStringLiteral("A chart of the sync reply is larger than a chart can be"),
                                      QStringLiteral("A szolgáltatás válaszának egy horoszkópja túl nagy"));
            unpacked += qint64(st.size);
            if (unpacked > Sync::maxUnpackedBytes)
                throw ReplyUnreadable(QStringLiteral("The sync reply unpacks to more than allowed"),
                                      QStringLiteral("A szolgáltatás válasza kicsomagolva nagyobb a megengedettnél"));
            m_charts.append({zip_uint64_t(i), st.size});
        }
    }

    zip_t* m_archive = nullptr;
    QList<std::pair<zip_uint64_t, zip_uint64_t>> m_charts;
};

using json::member;

// A JSON value as it stands (numbers as numbers, texts as texts); absent or null gives NULL.
void bind(SQLite::Statement& st, int index, const Json& value)
{
    if (value.is_null())
        st.bind(index);
    else if (value.is_boolean())
        st.bind(index, value.get<bool>() ? 1 : 0);
    else if (value.is_number_integer())
        st.bind(index, value.get<int64_t>());
    else if (value.is_number())
        st.bind(index, value.get<double>());
    else if (value.is_string())
        st.bind(index, value.get<std::string>());
    else
        throw Error(QStringLiteral("A chart value is neither a number nor a text"));
}

const Json& requireObject(const Json& object, const char* key)
{
    const Json& value = member(object, key);
    if (!value.is_object())
        throw Error(QStringLiteral("A chart lacks its \"%1\" object").arg(QString::fromLatin1(key)));
    return value;
}

const Json& requireList(const Json& object, const char* key)
{
    const Json& value = member(object, key);
    if (!value.is_array())
        throw Error(QStringLiteral("A chart lacks its \"%1\" list").arg(QString::fromLatin1(key)));
    return value;
}

// The stored code of a sent letter, matched upper-cased; only "i" is taken as sent, because our
// own upload names Makransky's system so and upper-casing would turn it into Treindl's.
int houseSystemCode(const QString& letter)
{
    const QString key = letter == QLatin1String("i") ? letter : letter.toUpper();
    if (key.size() == 1 && key[0].unicode() < 128)
        if (const auto hs = HouseSystems::byLetter(char(key[0].unicode())))
            return hs->code;
    throw Error(QStringLiteral("Unknown house system \"%1\"").arg(letter));
}

void bindPlace(SQLite::Statement& st, int first, const Json& location)
{
    const Json& lng = requireObject(location, "longitude");
    const Json& lat = requireObject(location, "latitude");
    bind(st, first, member(lng, "degree"));
    bind(st, first + 1, member(lng, "minute"));
    bind(st, first + 2, member(lng, "second"));
    bind(st, first + 3, member(lat, "degree"));
    bind(st, first + 4, member(lat, "minute"));
    bind(st, first + 5, member(lat, "second"));
}

struct Statements {
    explicit Statements(SQLite::Database& db)
        : link(db, "UPDATE horoscopes SET remote_id = ? WHERE id = ? AND remote_id IS NULL"),
          upsert(db,
                 "INSERT INTO horoscopes (remote_id, name, gender_id, city, country, calendar_type, date_time, dst,"
                 " time_zone_type, time_zone_offset, time_zone_name, created_on, modified_on, last_opened_on,"
                 " house_system, long_deg, long_min, long_sec, lat_deg, lat_min, lat_sec, description, note)"
                 " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19,"
                 " ?20, ?21, ?22, ?23)"
                 " ON CONFLICT (remote_id) DO UPDATE SET name = excluded.name, gender_id = excluded.gender_id,"
                 " city = excluded.city, country = excluded.country, calendar_type = excluded.calendar_type,"
                 " date_time = excluded.date_time, dst = excluded.dst, time_zone_type = excluded.time_zone_type,"
                 " time_zone_offset = excluded.time_zone_offset, time_zone_name = excluded.time_zone_name,"
                 " modified_on = excluded.modified_on, last_opened_on = excluded.last_opened_on,"
                 " house_system = COALESCE(?24, house_system), long_deg = excluded.long_deg,"
                 " long_min = excluded.long_min, long_sec = excluded.long_sec, lat_deg = excluded.lat_deg,"
                 " lat_min = excluded.lat_min, lat_sec = excluded.lat_sec, description = excluded.description,"
                 " note = excluded.note RETURNING "
                     + std::string(HoroscopeStore::storedChartColumns)),
          localId(db, "SELECT id FROM horoscopes WHERE remote_id = ?"),
          deleteTags(db, "DELETE FROM tags WHERE horoscope_id = ?"),
          insertTag(db, "INSERT INTO tags (horoscope_id, tag) VALUES (?, ?) RETURNING tag"),
          deleteEvents(db, "DELETE FROM life_events WHERE horoscope_id = ?"),
          insertEvent(db,
                      "INSERT INTO life_events (horoscope_id, event, analogies, priority, determining, approaching,"
                      " datetime, city, country, long_deg, long_min, long_sec, lat_deg, lat_min, lat_sec)"
                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING "
                          + std::string(HoroscopeStore::storedLifeEventColumns)),
          housePosition(db,
                        "INSERT INTO house_positions (horoscope_id, house, position, zodiac, decade)"
                        " VALUES (?, ?, ?, ?, ?) ON CONFLICT (horoscope_id, house) DO UPDATE SET"
                        " position = excluded.position, zodiac = excluded.zodiac, decade = excluded.decade"),
          planetPosition(db,
                         "INSERT INTO planet_positions (horoscope_id, planet, position, zodiac, decade, house)"
                         " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (horoscope_id, planet) DO UPDATE SET"
                         " position = excluded.position, zodiac = excluded.zodiac, decade = excluded.decade,"
                         " house = excluded.house"),
          houseLord(db,
                    "INSERT INTO house_lord_positions (horoscope_id, lord_type, house, in_house)"
                    " VALUES (?, ?, ?, ?) ON CONFLICT (horoscope_id, lord_type, house) DO UPDATE SET"
                    " in_house = excluded.in_house"),
          deleteAspects(db, "DELETE FROM aspects WHERE horoscope_id = ?"),
          insertAspect(db,
                       "INSERT INTO aspects (horoscope_id, planet1, planet2, aspect, angle, ratio, lower_planet,"
                       " approaching, parallel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          deletePatterns(db, "DELETE FROM aspect_patterns WHERE horoscope_id = ?"),
          insertPattern(db, "INSERT INTO aspect_patterns (horoscope_id, pattern, planets) VALUES (?, ?, ?)")
    {
    }

    // After a chart's failure: whichever statement it stopped is done with, and none keeps its values.
    void resetAll()
    {
        for (SQLite::Statement* st : {&link, &upsert, &localId, &deleteTags, &insertTag, &deleteEvents, &insertEvent,
                                      &housePosition, &planetPosition, &houseLord, &deleteAspects, &insertAspect,
                                      &deletePatterns, &insertPattern}) {
            st->tryReset();
            st->clearBindings();
        }
    }

    SQLite::Statement link, upsert, localId, deleteTags, insertTag, deleteEvents, insertEvent, housePosition,
        planetPosition, houseLord, deleteAspects, insertAspect, deletePatterns, insertPattern;
};

void execAndReuse(SQLite::Statement& st)
{
    st.exec();
    st.reset();
    st.clearBindings();
}

// A list of rows for the detailed search that a chart of the reply may carry: the members of a
// row in the order of their columns, those whose column is NOT NULL, and the key under which the
// rows go in side by side (none where a row replaces the one of its key).
struct SentRows {
    const char* list;
    std::vector<const char*> members;
    std::vector<const char*> required;
    std::vector<const char*> key;
};
const SentRows kSentHouses{"housePositions", {"house", "position", "zodiac", "decade"}, {"house", "position"}, {}};
const SentRows kSentPlanets{
    "planetPositions", {"planet", "position", "zodiac", "decade", "house"}, {"position", "house"}, {}};
const SentRows kSentHouseLords{"houseLordPositions", {"lordType", "house", "inHouse"}, {"house"}, {}};
const SentRows kSentAspects{"aspects",
                            {"planet1", "planet2", "aspect", "angle", "ratio", "lowerPlanet", "approaching", "parallel"},
                            {"planet1", "planet2", "aspect", "angle", "ratio", "lowerPlanet", "approaching"},
                            {"planet1", "planet2"}};
const SentRows kSentPatterns{"aspectPatterns", {"pattern", "planets"}, {}, {"pattern", "planets"}};

// A key's value as a text column holds it: 1 and "1" are one key.
std::string keyText(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "1" : "0";
    return value.dump();
}

// The rows the service sent are written with the batch of charts, once the chart's savepoint is
// gone: what their tables would refuse refuses the chart here, while it can be left out alone.
void checkSentRows(const Json& chart)
{
    for (const SentRows* rows : {&kSentHouses, &kSentPlanets, &kSentHouseLords, &kSentAspects, &kSentPatterns}) {
        const auto list = [rows] { return QString::fromLatin1(rows->list); };
        const Json& sent = member(chart, rows->list);
        if (sent.is_null())
            continue;
        if (!sent.is_array())
            throw Error(QStringLiteral("\"%1\" is no list").arg(list()));
        std::set<std::string> keys;
        for (const Json& row : sent) {
            if (!row.is_object())
                throw Error(QStringLiteral("\"%1\" holds a row that is no object").arg(list()));
            for (const char* name : rows->members)
                if (const Json& value = member(row, name); value.is_structured() || value.is_binary())
                    throw Error(QStringLiteral("\"%1\": \"%2\" is neither a number nor a text")
                                    .arg(list(), QString::fromLatin1(name)));
            for (const char* name : rows->required)
                if (member(row, name).is_null())
                    throw Error(QStringLiteral("\"%1\": \"%2\" is missing").arg(list(), QString::fromLatin1(name)));
            // A key with a null in it is no key to the table.
            std::string key;
            bool whole = !rows->key.empty();
            for (const char* name : rows->key) {
                const Json& value = member(row, name);
                whole = whole && !value.is_null();
                key += keyText(value);
                key += '\0';
            }
            if (whole && !keys.insert(key).second)
                throw Error(QStringLiteral("\"%1\": two rows have one key").arg(list()));
        }
    }
}

// A row per element of the list: the chart's id, then the element's members in order; none for
// an element `replaced` names.
void insertEach(SQLite::Statement& st, int64_t id, const Json& list, const SentRows& rows,
                const std::function<bool(const Json& element)>& replaced = {})
{
    for (const Json& element : list) {
        if (replaced && replaced(element))
            continue;
        st.bind(1, id);
        int index = 2;
        for (const char* key : rows.members)
            bind(st, index++, member(element, key));
        execAndReuse(st);
    }
}

void linkOpenCharts(qint64 localId, qint64 remoteId)
{
    for (const HoroscopePtr& h : HoroscopeManager::horoscopes())
        if (const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(h); radix && radix->id == localId)
            radix->remoteId = remoteId;
    for (const RadixHoroscopePtr& r : HoroscopeManager::recent())
        if (r && r->id == localId)
            r->remoteId = remoteId;
}

// A chart of the reply that the program could not read once stored: it is left out, and named
// (on one line, cut: a notice tells it, and the whole name is never held).
class Unreadable : public Error {
public:
    Unreadable(const QString& name, const QString& why) : Error(why), name(name) {}
    QString name;
};

// The chart's name as a notice tells it, or its remote id when it has none.
QString toldName(const Json& chart, int64_t remoteId)
{
    const Json& name = member(chart, "name");
    const QString told = name.is_string() ? Sync::oneLine(fromStd(name.get_ref<const std::string&>())) : QString();
    return told.isEmpty() ? QStringLiteral("#%1").arg(remoteId) : told;
}

// The chart as stored, read as every list and the wheel will read it, from the row the upsert
// returned: a chart the program cannot read is not stored, nor one whose clock it cannot read
// under its time rule (a zone this machine's zone data lacks), which would never open.
RadixHoroscopePtr chartAsStored(const SQLite::Statement& row, QStringList tags, const Json& chart, int64_t remoteId)
{
    try {
        RadixHoroscopePtr stored = HoroscopeStore::storedChart(row, std::move(tags));
        ChartClock::toUniversal(stored->dateTime, stored->timeZoneType, stored->location.position,
                                stored->location.timezone, stored->location.timezoneOffset, stored->calendarType);
        return stored;
    } catch (const SQLite::Exception&) {
        throw;
    } catch (const std::exception& e) {
        throw Unreadable(toldName(chart, remoteId), QString::fromUtf8(e.what()));
    }
}

// The rows for the detailed search a chart of the reply brings, as they came.
struct ServiceRows {
    Json houses, planets, houseLords, aspects, patterns;
};

// Writes the rows the service sent for the chart `id`, but none that the rows computed for it
// (`result`, when there is one) replace in the same transaction: a computed house or planet takes
// the row of its key, and the computed aspects and patterns take the place of all the chart's.
// House lords all go in: the computed ones replace only their own lord type, and only when the
// chart has lords.
void writeServiceRows(Statements& s, int64_t id, const ServiceRows& rows, const CalculationResult* result)
{
    std::function<bool(const Json&)> housesReplaced, planetsReplaced;
    if (result) {
        housesReplaced = [result](const Json& element) {
            const Json& house = member(element, "house");
            if (!house.is_number_integer())
                return false;
            return std::any_of(result->houses.cbegin(), result->houses.cend(), [&](const HouseCuspInfoPtr& cusp) {
                return cusp->house == house.get<int64_t>();
            });
        };
        planetsReplaced = [result](const Json& element) {
            const Json& planet = member(element, "planet");
            if (!planet.is_string())
                return false;
            const QString name = fromStd(planet.get<std::string>());
            return std::any_of(result->planets.cbegin(), result->planets.cend(),
                               [&](const PlanetInfoPtr& p) { return p->planet.value() == name; });
        };
    }
    if (!rows.houses.is_null())
        insertEach(s.housePosition, id, rows.houses, kSentHouses, housesReplaced);
    if (!rows.planets.is_null())
        insertEach(s.planetPosition, id, rows.planets, kSentPlanets, planetsReplaced);
    if (!rows.houseLords.is_null())
        insertEach(s.houseLord, id, rows.houseLords, kSentHouseLords);
    if (result)
        return;
    if (!rows.aspects.is_null()) {
        s.deleteAspects.bind(1, id);
        execAndReuse(s.deleteAspects);
        insertEach(s.insertAspect, id, rows.aspects, kSentAspects);
    }
    if (!rows.patterns.is_null()) {
        s.deletePatterns.bind(1, id);
        execAndReuse(s.deletePatterns);
        insertEach(s.insertPattern, id, rows.patterns, kSentPatterns);
    }
}

// The merged charts whose rows for the detailed search are still to be written, as a save writes
// them (rows of another lord type, the service's own, stay): computed side by side as an
// import's are, a batch at a time while the merge goes on with the next, and written inside the
// merge's transaction after the rows the service sent for the batch's charts.
class PendingDerivedRows {
public:
    explicit PendingDerivedRows(const std::function<bool()>& cancelled) : m_cancelled(cancelled) {}

    // The chart as the merge stored it and the rows the service sent for it; a later entry of the
    // same chart in the batch replaces an earlier one's reading (the service's rows of both are
    // written, in turn).
    void add(qint64 id, RadixHoroscopePtr stored, ServiceRows rows)
    {
        m_sent.append({id, std::move(rows)});
        if (const auto at = m_at.constFind(id); at != m_at.cend()) {
            m_charts[*at] = std::move(stored);
            return;
        }
        m_at.insert(id, m_ids.size());
        m_ids.append(id);
        m_charts.append(std::move(stored));
    }
    bool full() const { return m_ids.size() >= kBatch; }

    // Writes the batch computed meanwhile, and starts computing the one gathered since.
    void next(SQLite::Database& db, Statements& s)
    {
        writeComputed(db, s);
        if (m_ids.isEmpty())
            return;
        m_computing = std::make_unique<DerivedRows::Computation>(std::exchange(m_charts, {}), QStringLiteral("Sync"),
                                                                 m_cancelled);
        m_computingIds = std::exchange(m_ids, {});
        m_computingSent = std::exchange(m_sent, {});
        m_computingAt = std::exchange(m_at, {});
    }
    void finish(SQLite::Database& db, Statements& s)
    {
        next(db, s);
        writeComputed(db, s);
    }

private:
    void writeComputed(SQLite::Database& db, Statements& s)
    {
        if (!m_computing)
            return;
        m_computing->wait();
        if (m_cancelled && m_cancelled())
            throw Error(Sync::cancelled);
        const QList<RadixHoroscopePtr>& charts = m_computing->charts();
        for (const auto& [id, sent] : std::as_const(m_computingSent)) {
            const RadixHoroscopePtr& chart = charts[m_computingAt.value(id)];
            writeServiceRows(s, id, sent, chart->result ? &*chart->result : nullptr);
        }
        QList<HoroscopeStore::DerivedRowsOf> rows;
        rows.reserve(charts.size());
        for (qsizetype i = 0; i < charts.size(); ++i)
            // Without a result: read, so shown and opened; only the detailed search cannot find it by its sky.
            if (charts[i]->result)
                rows.append({m_computingIds[i], charts[i]->name(), &*charts[i]->result, false});
        HoroscopeStore::writeDerivedRows(db, rows);
        m_computing.reset();
        m_computingSent.clear();
    }

    // Enough to keep four threads busy; few enough that the results held stay small.
    static constexpr qsizetype kBatch = 256;
    std::function<bool()> m_cancelled;
    QList<qint64> m_ids;
    QList<RadixHoroscopePtr> m_charts;
    QHash<qint64, qsizetype> m_at;
    QList<std::pair<qint64, ServiceRows>> m_sent;
    QList<qint64> m_computingIds;
    QHash<qint64, qsizetype> m_computingAt;
    QList<std::pair<qint64, ServiceRows>> m_computingSent;
    std::unique_ptr<DerivedRows::Computation> m_computing;
};

// An open chart's local id and the remote id the merge gave its row.
using Link = std::pair<qint64, qint64>;

// keptHere: whether a stored chart was changed here after the run took its upload.
std::optional<Link> mergeChart(Statements& s, Json& chart, int64_t remoteId,
                               const std::function<bool(qint64 id)>& keptHere, PendingDerivedRows& derived)
{
    const Json& local = member(chart, "localId");
    if (!local.is_null()) {
        s.link.bind(1, remoteId);
        bind(s.link, 2, local);
        execAndReuse(s.link);
    }
    // The service's copy is older than such a chart: the row keeps what the user saved (its link
    // above included), and the save goes up with the next run.
    if (keptHere) {
        s.localId.bind(1, remoteId);
        const std::optional<int64_t> stored =
            s.localId.executeStep() ? std::optional<int64_t>(s.localId.getColumn(0).getInt64()) : std::nullopt;
        s.localId.reset();
        s.localId.clearBindings();
        if (stored && keptHere(*stored)) {
            qCInfo(lcOnline).noquote()
                << QStringLiteral("Synced chart %1 left as it is: it was saved here after the upload").arg(*stored);
            if (local.is_number_integer())
                return Link{local.get<int64_t>(), remoteId};
            return std::nullopt;
        }
    }

    // Without a letter a stored row keeps its system: our upload sends none for the Sun-based
    // systems, and Placidus in their place would lose the chart's own. A new row takes Placidus.
    const Json& sent = member(chart, "houseSystem");
    const int houseSystem = houseSystemCode(sent.is_null() ? QStringLiteral("P") : fromStd(sent.get<std::string>()));
    const Json& location = requireObject(chart, "location");
    const Json& name = member(chart, "timezoneName");
    auto& u = s.upsert;
    u.bind(1, remoteId);
    bind(u, 2, member(chart, "name"));
    bind(u, 3, member(chart, "genderId"));
    bind(u, 4, member(location, "city"));
    bind(u, 5, member(location, "country"));
    const Json& calendar = member(chart, "calendar");
    u.bind(6, calendar.is_string() && calendar.get<std::string>() == "j" ? 0 : 1);
    bind(u, 7, member(chart, "dateTime"));
    bind(u, 8, member(chart, "DST"));
    bind(u, 9, member(chart, "timezoneType"));
    bind(u, 10, member(chart, "timezone"));
    if (name.is_null())
        u.bind(11, std::string());
    else
        bind(u, 11, name);
    // A new row takes the modification time as its creation time; a stored row keeps its own.
    bind(u, 12, member(chart, "modifiedOn"));
    bind(u, 13, member(chart, "modifiedOn"));
    bind(u, 14, member(chart, "lastOpenedOn"));
    u.bind(15, houseSystem);
    bindPlace(u, 16, location);
    bind(u, 22, member(chart, "description"));
    bind(u, 23, member(chart, "note"));
    if (sent.is_null())
        u.bind(24);
    else
        u.bind(24, houseSystem);
    // The upsert returns the row as stored, read below as a read of the program reads it.
    if (!u.executeStep())
        throw Error(QStringLiteral("A merged chart finds no row"));
    const int64_t id = u.getColumn(0).getInt64();

    s.deleteTags.bind(1, id);
    execAndReuse(s.deleteTags);
    QStringList tags;
    for (const Json& tag : requireList(chart, "tags")) {
        s.insertTag.bind(1, id);
        bind(s.insertTag, 2, tag);
        s.insertTag.executeStep();
        tags << HoroscopeStore::columnText(s.insertTag.getColumn(0));
        s.insertTag.reset();
        s.insertTag.clearBindings();
    }
    RadixHoroscopePtr stored;
    try {
        stored = chartAsStored(u, std::move(tags), chart, remoteId);
    } catch (...) {
        // Done with before the savepoint is rolled back.
        u.reset();
        u.clearBindings();
        throw;
    }
    u.reset();
    u.clearBindings();

    s.deleteEvents.bind(1, id);
    execAndReuse(s.deleteEvents);
    for (const Json& event : requireList(chart, "lifeEvents")) {
        auto& e = s.insertEvent;
        e.bind(1, id);
        bind(e, 2, member(event, "event"));
        QStringList houses;
        for (const Json& h : requireList(event, "analogies"))
            houses << (h.is_string() ? fromStd(h.get<std::string>()) : fromStd(h.dump()));
        e.bind(3, houses.join(QLatin1Char(',')).toStdString());
        bind(e, 4, member(event, "priority"));
        bind(e, 5, member(event, "determining"));
        bind(e, 6, member(event, "approaching"));
        bind(e, 7, member(event, "dateTime"));
        const Json& place = requireObject(event, "location");
        bind(e, 8, member(place, "city"));
        bind(e, 9, member(place, "country"));
        bindPlace(e, 10, place);
        if (!e.executeStep())
            throw Error(QStringLiteral("A merged life event finds no row"));
        // An event that open would leave out of its chart would be lost by the chart's next save.
        QString unread;
        try {
            HoroscopeStore::storedLifeEvent(e, stored->calendarType);
        } catch (const SQLite::Exception&) {
            throw;
        } catch (const std::exception& failure) {
            unread = QStringLiteral("Life event \"%1\": %2")
                         .arg(Sync::oneLine(HoroscopeStore::columnText(e.getColumn(0))), QString::fromUtf8(failure.what()));
        }
        e.reset();
        e.clearBindings();
        if (!unread.isEmpty())
            throw Unreadable(toldName(chart, remoteId), unread);
    }

    checkSentRows(chart);
    // The rows the service sent go in with the batch's computed ones, which replace some of them.
    const auto take = [&chart](const char* key) {
        const auto it = chart.find(key);
        return it == chart.end() ? Json() : std::move(*it);
    };
    derived.add(id, std::move(stored),
                {take("housePositions"), take("planetPositions"), take("houseLordPositions"), take("aspects"),
                 take("aspectPatterns")});
    if (local.is_number_integer())
        return Link{local.get<int64_t>(), remoteId};
    return std::nullopt;
}

// What the schema refuses of a value the reply carries; any other failure of SQLite is the file's.
bool refusedByTheSchema(const SQLite::Exception& e)
{
    const int code = e.getErrorCode() & 0xff;
    return code == SQLITE_CONSTRAINT || code == SQLITE_MISMATCH;
}

// One chart file of the reply, named `entry` in the archive. Whatever of it the program cannot
// read or its tables refuse is Unreadable, so that the chart is left out alone; what fails
// otherwise (the file, the memory) passes on and ends the merge.
std::optional<Link> mergeEntry(Statements& s, const QByteArray& bytes, const QString& entry,
                               const std::function<bool(qint64 id)>& keptHere, PendingDerivedRows& derived)
{
    Json chart;
    int64_t remoteId = 0;
    try {
        {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8.decode(bytes);
            if (utf8.hasError())
                throw Error(QStringLiteral("A chart file is not valid UTF-8"));
        }
        chart = parseJsonBytes(bytes);
        if (!chart.is_object())
            throw Error(QStringLiteral("A chart file is no JSON object"));
        const Json& remote = member(chart, "id");
        if (!remote.is_number_integer())
            throw Error(QStringLiteral("A chart has no remote id"));
        remoteId = remote.get<int64_t>();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw Unreadable(Sync::oneLine(entry), QString::fromUtf8(e.what()));
    }
    try {
        return mergeChart(s, chart, remoteId, keptHere, derived);
    } catch (const Unreadable&) {
        throw;
    } catch (const SQLite::Exception& e) {
        if (!refusedByTheSchema(e))
            throw;
        throw Unreadable(toldName(chart, remoteId), QString::fromUtf8(e.what()));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw Unreadable(toldName(chart, remoteId), QString::fromUtf8(e.what()));
    }
}

void startRun(QList<Sync::Done> callers, std::chrono::milliseconds timeout, const ReplyTimers& timers,
              const Sync::MergeStep& step);
void runOrQueue(const Sync::Done& done, std::chrono::milliseconds timeout, const ReplyTimers& timers,
                const Sync::MergeStep& step);

// The reason of the run being told to its callers, and whether it says that the rest of the
// reply was stored.
QString g_reason;
bool g_partlyStored = false;

// A failure's text as the user may read it: Qt's network texts quote the address whole, and a
// query may hold a key.
QString withoutSecrets(QString text)
{
    static const QRegularExpression query(QStringLiteral(R"(([a-z][a-z0-9+.-]*://[^\s?#]*)\?[^\s#]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return text.replace(query, QStringLiteral("\\1"));
}

// The charts of the run's upload that hold life events the program cannot read
// (ChartExport::Unread): the merge leaves their rows as they are, since the service's copy of
// them would be refused, and the run's end tells those the upload left out.
struct UnreadInUpload {
    QSet<qint64> ids;
    Sync::Refused leftOut;
};
Sync::Refused g_leftOut;

// reason: what the user can act on, in the current language; it is the text the callers get. A
// failure without one is told by its own text; a cancel is no failure to tell.
// partlyStored: the reason names charts refused while the rest were stored.
void finishRun(std::optional<QString> error, const QString& given = QString(), bool partlyStored = false)
{
    QString reason = error && given.isEmpty() && *error != Sync::cancelled ? withoutSecrets(*error) : given;
    // Charts left out of the upload are told with the outcome, but for a failure only the log names.
    if (const Sync::Refused leftOut = std::exchange(g_leftOut, {}); !leftOut.isEmpty() && (!error || !reason.isEmpty())) {
        const QString told = Sync::leftOutOfUpload(leftOut);
        partlyStored = !error || partlyStored;
        reason = reason.isEmpty() ? told : reason + QLatin1Char(' ') + told;
        error = reason;
    }
    const QList<Sync::Done> callers = std::exchange(g_current, {});
    g_running = false;
    Events::trigger(QStringLiteral("sync.ready"));
    // The queued run starts first, so a caller that asks for another one from its answer queues.
    if (g_queued) {
        g_queued = false;
        startRun(std::exchange(g_waiting, {}), g_queuedTimeout, std::exchange(g_queuedTimers, {}),
                 std::exchange(g_queuedStep, {}));
    }
    const QString before = std::exchange(g_reason, reason);
    const bool partlyBefore = std::exchange(g_partlyStored, partlyStored && error && !reason.isEmpty());
    const std::optional<QString> told = error && !reason.isEmpty() ? std::optional<QString>(reason) : error;
    for (const Sync::Done& done : callers)
        if (done)
            done(told);
    g_reason = before;
    g_partlyStored = partlyBefore;
}

} // namespace

bool Sync::inProgress() { return g_running; }

QString Sync::failureReason() { return g_reason; }

bool Sync::partlyStored() { return g_partlyStored; }

QString Sync::oneLine(QStringView name)
{
    QString line;
    line.reserve(Refused::nameLength + 2);
    bool space = false;
    // One character past the length tells that the name goes on.
    for (qsizetype i = 0; i < name.size() && line.size() <= Refused::nameLength; ++i) {
        const QChar c = name[i];
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            space = !line.isEmpty();
            continue;
        }
        if (space)
            line += QLatin1Char(' ');
        space = false;
        line += c;
    }
    if (line.size() > Refused::nameLength) {
        qsizetype keep = Refused::nameLength - 1;
        if (line[keep - 1].isHighSurrogate())
            --keep;
        line.truncate(keep);
        if (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        line += QChar(0x2026);
    }
    return line;
}

void Sync::Refused::add(QStringView name)
{
    ++count;
    if (names.size() < named)
        names.append(oneLine(name));
}

QString Sync::refusedCharts(int stored, const Refused& refused)
{
    const bool one = refused.count == 1;
    const bool allNamed = refused.count <= refused.names.size();
    const QLocale hungarian(QLocale::Hungarian);
    const QLocale english(QLocale::English);
    QString hu = QStringLiteral("%1 horoszkóp szinkronizálva; ").arg(hungarian.toString(stored));
    if (one)
        hu += QStringLiteral("ez a szolgáltatástól érkezett horoszkóp nem olvasható, ezért nem került mentésre: ");
    else if (allNamed)
        hu += QStringLiteral("ezek a szolgáltatástól érkezett horoszkópok nem olvashatók, ezért nem kerültek mentésre: ");
    else
        hu += QStringLiteral("a szolgáltatástól érkezett horoszkópok közül %1 nem olvasható, ezért nem került "
                             "mentésre; az első %2: ")
                  .arg(hungarian.toString(refused.count), hungarian.toString(refused.names.size()));
    QString en = QStringLiteral("%1 %2 synchronised; ")
                     .arg(english.toString(stored), stored == 1 ? QStringLiteral("chart") : QStringLiteral("charts"));
    if (one)
        en += QStringLiteral("this chart from the service cannot be read and was not stored: ");
    else if (allNamed)
        en += QStringLiteral("these charts from the service cannot be read and were not stored: ");
    else
        en += QStringLiteral("%1 charts from the service cannot be read and were not stored; the first %2: ")
                  .arg(english.toString(refused.count), english.toString(refused.names.size()));
    return Texts::pick(hu, en) + refused.names.join(QStringLiteral(", "));
}

QString Sync::leftOutOfUpload(const Refused& leftOut)
{
    const bool one = leftOut.count == 1;
    const bool allNamed = leftOut.count <= leftOut.names.size();
    const QLocale hungarian(QLocale::Hungarian);
    const QLocale english(QLocale::English);
    QString hu;
    QString en;
    if (one) {
        hu = QStringLiteral("Ez a horoszkóp nem került feltöltésre, mert egyik életeseménye nem küldhető el úgy, "
                            "ahogy tárolva van; itt változatlanul megmarad: ");
        en = QStringLiteral("This chart was not uploaded, since one of its life events cannot be sent as it is "
                            "stored; it is kept here unchanged: ");
    } else if (allNamed) {
        hu = QStringLiteral("Ezek a horoszkópok nem kerültek feltöltésre, mert egy-egy életeseményük nem küldhető "
                            "el úgy, ahogy tárolva van; itt változatlanul megmaradnak: ");
        en = QStringLiteral("These charts were not uploaded, since a life event of each cannot be sent as it is "
                            "stored; they are kept here unchanged: ");
    } else {
        hu = QStringLiteral("%1 horoszkóp nem került feltöltésre, mert egy-egy életeseményük nem küldhető el úgy, "
                            "ahogy tárolva van; ezek itt változatlanul megmaradnak; az első %2: ")
                 .arg(hungarian.toString(leftOut.count), hungarian.toString(leftOut.names.size()));
        en = QStringLiteral("%1 charts were not uploaded, since a life event of each cannot be sent as it is "
                            "stored; they are kept here unchanged; the first %2: ")
                 .arg(english.toString(leftOut.count), english.toString(leftOut.names.size()));
    }
    return Texts::pick(hu, en) + leftOut.names.join(QStringLiteral(", "));
}

QString Sync::tokenUnread()
{
    return Texts::pick(QStringLiteral("A fiók azonosítója nem olvasható ki a rendszer jelszótárából, ezért semmi "
                                      "sem ment el. Próbálja újra, vagy jelentkezzen be ismét."),
                       QStringLiteral("The account's token could not be read from the system's secret store, so "
                                      "nothing was sent. Try again, or sign in once more."));
}

std::optional<QDateTime> Sync::lastHoroscopeSync()
{
    QSettings& store = App::keyStorage();
    if (!store.contains(lastKey))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(store.value(lastKey).toLongLong());
}

QList<qint64> Sync::unheldCharts()
{
    const std::optional<QDateTime> last = lastHoroscopeSync();
    SQLite::Database db = DB::open(DB::horoscopesFile, SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT id FROM horoscopes WHERE remote_id IS NULL OR ?1 IS NULL OR modified_on > ?1"
                            " ORDER BY id");
    if (last)
        q.bind(1, static_cast<int64_t>(HoroscopeStore::stampSeconds(*last)));
    QList<qint64> ids;
    while (q.executeStep())
        ids << q.getColumn(0).getInt64();
    return ids;
}

namespace {

bool isDamage(const SQLite::Exception& e)
{
    const int code = e.getErrorCode() & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// links: the open charts to link once the merge is committed, on the window's thread.
// cancelled: asked between charts; once it says so, the whole merge is rolled back.
// keptHere: the charts it leaves as they are stored (mergeEntry); step: told before each chart.
// committed: told right after the commit, the turn still held, how many charts of the reply it took.
bool mergeArchive(SQLite::Database& db, const ReplyArchive& archive, QString* reason, Sync::Refused* refused,
                  QList<Link>& links, const std::function<bool()>& cancelled = {},
                  const std::function<bool(qint64 id)>& keptHere = {}, const Sync::MergeStep& step = {},
                  const std::function<void(int taken)>& committed = {})
{
    int taken = 0;
    Statements statements(db);
    // Held to the commit or the rollback: a save meanwhile does not meet SQLite's lock.
    const HoroscopeStore::MergeTurn turn(cancelled);
    if (!turn.held()) {
        if (reason)
            *reason = Sync::cancelled;
        return false;
    }
    PendingDerivedRows derived(cancelled);
    db.exec("BEGIN TRANSACTION");
    try {
        qsizetype merged = 0;
        for (const auto& [index, size] : archive.charts()) {
            if (step)
                step(merged++);
            if (cancelled && cancelled())
                throw Error(Sync::cancelled);
            const QByteArray bytes = archive.read(index, size);
            db.exec("SAVEPOINT chart");
            try {
                if (const std::optional<Link> link =
                        mergeEntry(statements, bytes, archive.name(index), keptHere, derived))
                    links.append(*link);
                ++taken;
            } catch (const Unreadable& unreadable) {
                // A statement stopped by the failure is done with before the savepoint is rolled back.
                statements.resetAll();
                db.exec("ROLLBACK TO chart");
                qCWarning(lcOnline).noquote() << QStringLiteral("Synced chart \"%1\" not stored: it cannot be read (%2)")
                                                     .arg(unreadable.name, unreadable.message());
                if (refused)
                    refused->add(unreadable.name);
            }
            db.exec("RELEASE chart");
            if (derived.full())
                derived.next(db, statements);
        }
        derived.finish(db, statements);
        db.exec("COMMIT");
        if (committed)
            committed(taken);
        return true;
    } catch (const std::exception& e) {
        if (reason)
            *reason = QString::fromUtf8(e.what());
        if (refused)
            *refused = {};
        links.clear();
        try {
            db.exec("ROLLBACK");
        } catch (const SQLite::Exception&) {
            // A damaged file may refuse even that; the transaction ends with the connection.
        }
        // Damage is the file's, not the reply's: the caller deals with it as every read does.
        if (const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&e); sqlite && isDamage(*sqlite))
            throw;
        return false;
    }
}

void linkOpenCharts(const QList<Link>& links)
{
    for (const auto& [local, remote] : links)
        linkOpenCharts(local, remote);
}

} // namespace

bool Sync::merge(SQLite::Database& db, const QByteArray& zip, QString* reason, Refused* refused)
{
    QList<Link> links;
    const bool committed = mergeArchive(db, ReplyArchive(zip), reason, refused, links);
    linkOpenCharts(links);
    return committed;
}

bool Sync::mergeFile(SQLite::Database& db, const QString& zipFile, QString* reason, Refused* refused)
{
    QList<Link> links;
    const bool committed = mergeArchive(db, ReplyArchive(zipFile), reason, refused, links);
    linkOpenCharts(links);
    return committed;
}

void Sync::horoscopes(Done done, std::chrono::milliseconds timeout, ReplyTimers timers, MergeStep step)
{
    // The account's token may still be on its way from the secret store: the run asks with it.
    auto asked = std::make_shared<Asked>(Asked{std::move(done)});
    g_asked.append(asked);
    TokenStore::afterRead([asked, timeout, timers = std::move(timers), step = std::move(step)] {
        if (g_asked.removeOne(asked))
            runOrQueue(asked->done, timeout, timers, step);
    });
}

void Sync::cancel()
{
    if (const QList<std::shared_ptr<Asked>> asked = std::exchange(g_asked, {}); !asked.isEmpty()) {
        auto tell = [asked] {
            for (const std::shared_ptr<Asked>& a : asked)
                if (a->done)
                    a->done(Sync::cancelled);
        };
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, tell, Qt::QueuedConnection);
    }
    if (!g_running)
        return;
    g_cancelAsked = true;
    g_merge.cancel = true;
    // Those waiting for the queued run learn the outcome with the run under way.
    if (g_queued) {
        g_queued = false;
        g_queuedTimers = {};
        g_queuedStep = {};
        g_current.append(std::exchange(g_waiting, {}));
    }
    if (QObject* anchor = g_exchangeAnchor)
        QMetaObject::invokeMethod(anchor, [anchor] {
            for (OrvelApiProvider* api : anchor->findChildren<OrvelApiProvider*>())
                api->cancel();
        });
}

namespace {

void runOrQueue(const Sync::Done& done, std::chrono::milliseconds timeout, const ReplyTimers& timers,
                const Sync::MergeStep& step)
{
    if (User::id == 0) {
        if (done)
            done(Sync::signedOut);
        return;
    }
    if (g_running) {
        // The run under way may have exported before the latest save: one more follows it.
        g_queued = true;
        g_queuedTimeout = timeout;
        g_queuedTimers = timers;
        g_queuedStep = step;
        g_waiting.append(done);
        return;
    }
    startRun({done}, timeout, timers, step);
}

// SQLite's wait for another connection's lock, as a busy timeout of 10 s waits, except that a
// cancel ends it: a sign-out does not wait for the save the merge waits for.
int waitUnlessCancelled(void* cancelled, int count)
{
    if (count >= 2000 || (*static_cast<const std::function<bool()>*>(cancelled))())
        return 0;
    sqlite3_sleep(5);
    return 1;
}

const QString accountChanged = QStringLiteral("The account changed during the synchronisation");
QString accountChangedTold()
{
    return Texts::pick(QStringLiteral("A fiók megváltozott a szinkronizálás közben"), accountChanged);
}

// What the merge's worker found, read on the window's thread once the worker has said so.
struct MergeOutcome {
    bool committed = false;
    bool cancelled = false;
    QString rolledBack;
    Sync::Refused refused;
    // The charts of the reply stored.
    int stored = 0;
    QList<Link> links;
    std::optional<QString> failure;
    // The failure's text in Hungarian, where the sync words it itself.
    QString failureInHungarian;
};

void mergeEnded(const MergeOutcome& outcome, int generation, qint64 startedAt, quint64 began, quint64 mergedInto)
{
    std::optional<QString> error;
    QString reason;
    if (outcome.failure) {
        error = outcome.failure;
        qCWarning(lcOnline).noquote() << QStringLiteral("Sync failed: ") + *error;
        if (Horoscopes::generation() != began)
            reason = *error;
        else if (!outcome.failureInHungarian.isEmpty())
            reason = Texts::pick(outcome.failureInHungarian, *error);
    } else if (outcome.cancelled) {
        qCInfo(lcOnline) << "Sync cancelled during the merge; nothing of it was kept";
        finishRun(Sync::cancelled);
        return;
    } else if (!outcome.committed) {
        qCWarning(lcOnline).noquote() << QStringLiteral("Sync merge rolled back: ") + outcome.rolledBack;
        const QString rolledBack = QStringLiteral("The synchronisation was rolled back: ");
        error = rolledBack + outcome.rolledBack;
        reason = Texts::pick(QStringLiteral("A szinkronizálás visszavonva: "), rolledBack) + outcome.rolledBack;
    } else {
        // A sign-out after the commit kept the merged file aside: the import counts for no account.
        // A file replaced since the run took its stamp holds only what the reply brought: the
        // next run asks for everything.
        if (generation != User::generation()) {
            error = accountChanged;
            reason = accountChangedTold();
        } else if (Horoscopes::generation() == began)
            App::keyStorage().setValue(Sync::lastKey, startedAt);
        if (Horoscopes::generation() == mergedInto)
            linkOpenCharts(outcome.links);
    }
    if (!outcome.refused.isEmpty()) {
        reason = Sync::refusedCharts(outcome.stored, outcome.refused);
        error = reason;
    }
    finishRun(error, reason, outcome.committed && !outcome.refused.isEmpty());
}

// The merge is a write of this program's own, so the file found sound before it is vouched for
// after it (a save then needs no whole-file check); one changed by other hands since, or never
// checked (the new file of a sign-in), is checked here first, on the merge's thread.
bool soundBeforeMerge()
{
    if (HoroscopeStore::checkedSound())
        return true;
    HoroscopeStore::checkAhead();
    return HoroscopeStore::checkedSound();
}

// The merge of the saved reply on a worker; the window's thread learns the outcome, queued.
// savesBefore: the save mark taken with the upload.
void mergeApart(const QString& replyFile, int generation, qint64 startedAt, quint64 began, quint64 savesBefore,
                const std::shared_ptr<const UnreadInUpload>& unread, const Sync::MergeStep& step)
{
    auto outcome = std::make_shared<MergeOutcome>();
    auto ticket = std::make_shared<MergeTicket>();
    const quint64 mergedInto = Horoscopes::generation();
    // Captured here, so the merge computes with the settings the user has now, not the worker's.
    const EngineContext context = EngineContext::capture();
    auto* worker = new WorkerThread();
    worker->setObjectName(QStringLiteral("Chart sync merge"));
    QObject::connect(worker, &WorkerThread::message, worker,
                     [worker, outcome, generation, startedAt, began, mergedInto](const WorkerMessage& message) {
                         worker->deleteLater();
                         if (message.id == QLatin1String("error"))
                             outcome->failure = message.value.toString();
                         mergeEnded(*outcome, generation, startedAt, began, mergedInto);
                     });
    worker->post([outcome, ticket, context, replyFile, savesBefore, unread, step](const WorkerThread::Job& job) {
        {
            std::lock_guard lock(g_merge.mutex);
            g_merge.thread = std::this_thread::get_id();
        }
        const std::function<bool()> cancelled = [&job] { return job.cancelled() || g_merge.cancel.load(); };
        try {
            context.install();
            const bool sound = soundBeforeMerge();
            HoroscopeStore::checkedRead([&] {
                SQLite::Database db = DB::open(DB::horoscopesFile);
                // Saves take turns with the merge (MergeTurn); another writer's lock, as a chart's opened
                // stamp, is waited for instead of failing.
                sqlite3_busy_handler(db.getHandle(), &waitUnlessCancelled,
                                     const_cast<std::function<bool()>*>(&cancelled));
                outcome->committed = mergeArchive(
                    db, ReplyArchive(replyFile), &outcome->rolledBack, &outcome->refused, outcome->links, cancelled,
                    // Such a chart would lose here the events the program cannot read.
                    [savesBefore, unread](qint64 id) {
                        return HoroscopeStore::savedAfter(savesBefore, id) || unread->ids.contains(id);
                    },
                    step,
                    [&outcome, sound](int taken) {
                        outcome->stored = taken;
                        // Before the turn goes: a save waiting for it finds the file vouched for.
                        if (sound)
                            HoroscopeStore::vouchOwnWrite();
                    });
            });
            outcome->cancelled = !outcome->committed && cancelled();
        } catch (const ReplyUnreadable& e) {
            outcome->failure = QString::fromUtf8(e.what());
            outcome->failureInHungarian = e.hungarian;
        } catch (const std::exception& e) {
            outcome->failure = QString::fromUtf8(e.what());
        }
        if (step)
            step(-1);
        QFile::remove(replyFile);
        ticket->end();
        Heap::giveBackAfter(outcome->stored + outcome->refused.count); // before the window joins this thread
        job.send({QStringLiteral("ready"), {}, 0});
    });
}

void startRun(QList<Sync::Done> callers, std::chrono::milliseconds timeout, const ReplyTimers& timers,
              const Sync::MergeStep& step)
{
    // A queued run whose account has signed out meanwhile has nothing to do.
    if (User::id == 0) {
        for (const Sync::Done& done : callers)
            if (done)
                done(Sync::signedOut);
        return;
    }
    // A secret store that did not answer leaves no token: the service is not asked without one.
    if (User::token.isEmpty()) {
        const QString reason = Sync::tokenUnread();
        qCWarning(lcOnline) << "Sync not started: the account token could not be read";
        const QString before = std::exchange(g_reason, reason);
        for (const Sync::Done& done : callers)
            if (done)
                done(reason);
        g_reason = before;
        return;
    }
    g_running = true;
    g_cancelAsked = false;
    g_current = std::move(callers);
    Events::trigger(QStringLiteral("sync.started"));

    const int generation = User::generation();
    // A chart database kept aside meanwhile was damaged: its notice is the failure's reason.
    const quint64 began = Horoscopes::generation();
    // Taken before the export, so a chart saved during the run is sent by the next one: the
    // merge leaves it, and the next export finds it by its stamp. Stamps are whole seconds, some
    // rounded and some cut, so the moment stored is two seconds early: a save in the second the
    // run began is still later than it (a chart saved just before goes up once more, harmlessly).
    const quint64 savesBefore = HoroscopeStore::saveMark();
    const qint64 startedAt = QDateTime::currentMSecsSinceEpoch() - 2000;
    const std::optional<QDateTime> last = Sync::lastHoroscopeSync();
    // The upload and the reply in the run's private folder; runs never overlap, so one name
    // each serves.
    QString upload;
    QString replyFile;
    try {
        const QDir folder(ChartExport::temporaryFolder());
        upload = folder.filePath(QStringLiteral("export.zip"));
        replyFile = folder.filePath(QStringLiteral("reply.zip"));
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        qCWarning(lcOnline).noquote() << QStringLiteral("Sync failed: ") + what;
        finishRun(what);
        return;
    }
    // Taken here: the exchange's thread reads nothing that the window's thread may change.
    const QUrl host = OrvelApiConfig::fromPreferences(App::keyStorage());
    const int account = User::id;
    const QString token = User::token;

    static const bool joinedAtExit = [] {
        qAddPostRoutine(&endExchange);
        return true;
    }();
    Q_UNUSED(joinedAtExit);
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("Chart sync exchange"));
    auto* anchor = new QObject();
    anchor->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, anchor, &QObject::deleteLater);
    g_exchangeThread = thread;
    g_exchangeAnchor = anchor;
    thread->start();

    // The answers go back to the window's thread, where the run ends.
    auto back = [](std::function<void()> then) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(then), Qt::QueuedConnection);
    };
    // Filled on the exchange's thread by the export, read here once the exchange has answered.
    const auto unread = std::make_shared<UnreadInUpload>();
    auto onSaved = [upload, replyFile, generation, startedAt, began, savesBefore, unread, step] {
        endExchange();
        QFile::remove(upload);
        g_leftOut = unread->leftOut;
        if (g_cancelAsked) {
            qCInfo(lcOnline) << "Sync cancelled";
            QFile::remove(replyFile);
            finishRun(Sync::cancelled);
        } else if (generation != User::generation()) {
            // Nothing was exchanged for the account now signed in.
            qCInfo(lcOnline) << "Sync reply dropped: the account changed meanwhile";
            QFile::remove(replyFile);
            finishRun(accountChanged, accountChangedTold());
        } else if (QFileInfo(replyFile).size() > 0) {
            mergeApart(replyFile, generation, startedAt, began, savesBefore, unread, step);
        } else {
            QFile::remove(replyFile);
            finishRun(std::nullopt);
        }
    };
    // The export reads every chart's stamps, over 16 ms at 50,000 charts: on the exchange's thread.
    // Damage it meets is kept aside there as any read's; its notice is then the failure's reason.
    auto onExportFailed = [upload, began](const QString& what) {
        endExchange();
        QFile::remove(upload);
        qCWarning(lcOnline).noquote() << QStringLiteral("Sync failed: ") + what;
        finishRun(what, Horoscopes::generation() != began ? what : QString());
    };
    auto onFailed = [upload, replyFile](const ReplyFailure& failure) {
        endExchange();
        QFile::remove(upload);
        QFile::remove(replyFile);
        if (failure.message == cancelledText) {
            qCInfo(lcOnline) << "Sync cancelled";
            finishRun(Sync::cancelled);
            return;
        }
        qCWarning(lcOnline).noquote() << QStringLiteral("Sync failed: ") + failure.message;
        finishRun(failure.message, failure.reason);
    };
    QMetaObject::invokeMethod(anchor, [=] {
        try {
            ChartExport::write(upload, last, [unread](const ChartExport::Unread& chart) {
                unread->ids.insert(chart.id);
                if (chart.leftOut)
                    unread->leftOut.add(chart.name.trimmed().isEmpty() ? QStringLiteral("#%1").arg(chart.id)
                                                                      : chart.name);
            });
        } catch (const std::exception& e) {
            back([onExportFailed, what = QString::fromUtf8(e.what())] { onExportFailed(what); });
            return;
        }
        auto* client = new QNetworkAccessManager(anchor);
        auto* api = new OrvelApiProvider(client, host, anchor, timeout, timers);
        api->useAccount(account, token);
        api->horoscopesZip(
            last, upload, replyFile, [back, onSaved] { back(onSaved); },
            [back, onFailed](const ReplyFailure& failure) { back([onFailed, failure] { onFailed(failure); }); });
    });
}

} // namespace

} // namespace orvelle
