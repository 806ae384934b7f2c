#include "storage/chart_list_reader.h"

#include "calc/threads.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/log.h"
#include "storage/horoscope_store.h"

#include <QByteArray>
#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvelle {

namespace {

// A statement read through the C interface: the list reads every column of tens of thousands
// of rows, and the wrapper's per-value objects showed in its time.
class RawStatement {
public:
    RawStatement(SQLite::Database& db, const std::string& sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db.getHandle(), sql.c_str(), int(sql.size()) + 1, &m_statement, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db.getHandle()));
            // A search tree too deep or too wide for SQLite's parser is the user's to change.
            if (message.contains(QLatin1String("too large")) || message.contains(QLatin1String("stack overflow"))
                || message.contains(QLatin1String("too many")))
                throw Error(QStringLiteral("The search is too large to run; use fewer conditions or groups (%1)").arg(message));
            throw SQLite::Exception(db.getHandle(), sqlite3_errcode(db.getHandle()));
        }
    }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    ~RawStatement() { sqlite3_finalize(m_statement); }

    sqlite3_stmt* get() const { return m_statement; }
    // True while a row is there; a failing step is an error, not the end.
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw SQLite::Exception(m_db.getHandle(), rc);
    }

private:
    SQLite::Database& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Records are made in blocks of one allocation each: for tens of thousands of records the
// allocator cost more than reading them. A record handed out shares its block's ownership, so
// a record kept alive keeps its block, not the whole list.
class RecordBlock {
public:
    static constexpr size_t capacity = 64;

    RecordBlock() {} // user-provided, so that make_shared leaves the storage unwritten
    RecordBlock(const RecordBlock&) = delete;
    RecordBlock& operator=(const RecordBlock&) = delete;
    ~RecordBlock()
    {
        for (size_t i = m_count; i-- > 0;)
            std::launder(reinterpret_cast<RadixHoroscope*>(m_storage + i * sizeof(RadixHoroscope)))->~RadixHoroscope();
    }

    RadixHoroscope* emplace(const ChartDateTime& dateTime, RadixHoroscope::Options&& options)
    {
        auto* chart = new (m_storage + m_count * sizeof(RadixHoroscope)) RadixHoroscope(dateTime, std::move(options));
        ++m_count;
        return chart;
    }

private:
    alignas(RadixHoroscope) std::byte m_storage[capacity * sizeof(RadixHoroscope)];
    size_t m_count = 0;
};

// Where a text of a row lies in the read buffer; a NULL has no bytes at all.
struct Span {
    std::uint32_t offset = 0;
    std::int32_t size = -1;
};

// One chart row as the statement gave it. Rows are read on the connection's thread and made
// into records on others.
struct RawRow {
    qint64 id;
    std::optional<qint64> remoteId;
    double stored; // date_time: seconds since the epoch, a real
    double longSec, latSec;
    int longDeg, longMin, latDeg, latMin;
    int timeZoneType, timeZoneOffset;
    bool julian;
    bool dst; // with time_zone_offset, the clock the reading was taken by
    bool dateIsNumber;
    int wideColumn = -1; // a whole-number column whose value does not fit an int
    Span name, zone, city, country, description;
};

// The statement's columns by position (ChartListQuery::select), for the messages.
constexpr const char* kColumns[] = {"id", "remote_id", "name", "date_time", "calendar_type", "time_zone_type",
                                    "time_zone_name", "time_zone_offset", "city", "country", "long_deg",
                                    "long_min", "long_sec", "lat_deg", "lat_min", "lat_sec", "description",
                                    "gender_id", "house_system", "dst"};

struct RawRows {
    std::vector<RawRow> rows;
    std::string bytes;

    Span keep(sqlite3_stmt* st, int column)
    {
        // The text first, then its length in bytes, as SQLite asks.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        if (!data)
            return {};
        const int size = sqlite3_column_bytes(st, column);
        if (bytes.size() + size_t(size) > std::numeric_limits<std::uint32_t>::max())
            throw Error(QStringLiteral("The chart list is too large to read"));
        const Span span{std::uint32_t(bytes.size()), size};
        bytes.append(data, size_t(size));
        return span;
    }
    const char* at(const Span& span) const { return bytes.data() + span.offset; }
};

struct SortRow {
    unsigned __int128 prefix[2]; // the key's first sixteen code units, so that most comparisons need no string
    qint64 dateTime; // HoroscopeStore::storedOrderKey: a Julian 29 February after its 28th
    qint64 id;
    size_t index;
};

SortRow sortRow(const QString& key, double stored, qint64 id, size_t index)
{
    // Folded names carry a rank after each vowel, so eight units often tie.
    unsigned __int128 prefix[2] = {0, 0};
    for (qsizetype k = 0; k < 16; ++k)
        prefix[k / 8] = (prefix[k / 8] << 16) | (k < key.size() ? key.at(k).unicode() : 0u);
    return {{prefix[0], prefix[1]}, HoroscopeStore::storedOrderKey(stored), id, index};
}

// A row that could not be made into a record: its index and why.
using Rejected = std::vector<std::pair<size_t, QString>>;

// What the rows are made into, one slot per row, so that each thread writes only its own slots.
// A rejected row keeps a null chart.
struct Built {
    explicit Built(size_t n)
        : charts(n), keys(n), order(n), blocks((n + RecordBlock::capacity - 1) / RecordBlock::capacity) {}
    std::vector<RadixHoroscope*> charts;
    std::vector<QString> keys;
    std::vector<SortRow> order;
    std::vector<std::shared_ptr<RecordBlock>> blocks;
};

// Places, zone names and tags repeat: one shared text per distinct text.
class TextCache {
public:
    QString get(const char* data, int size)
    {
        if (!data || size < 0)
            return {};
        // Looked up through the given bytes; copied only when new.
        const QByteArray bytes = QByteArray::fromRawData(data, size);
        auto it = m_texts.constFind(bytes);
        if (it == m_texts.constEnd()) {
            const QByteArray owned(data, size);
            it = m_texts.insert(owned, QString::fromUtf8(owned));
        }
        return *it;
    }

private:
    QHash<QByteArray, QString> m_texts;
};

RawRows readCharts(SQLite::Database& db, const SqlText& query)
{
    RawStatement statement(db, query.sql.toStdString());
    ChartListQuery::bind(statement.get(), query.params);
    sqlite3_stmt* const st = statement.get();
    RawRows raw;
    while (statement.step()) {
        RawRow r;
        // sqlite3_column_int would keep the low 32 bits of a larger number, a silently wrong value.
        auto whole = [&](int column) {
            const sqlite3_int64 v = sqlite3_column_int64(st, column);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                r.wideColumn = column;
            return int(v);
        };
        r.id = sqlite3_column_int64(st, 0);
        if (sqlite3_column_type(st, 1) != SQLITE_NULL)
            r.remoteId = sqlite3_column_int64(st, 1);
        r.name = raw.keep(st, 2);
        // sqlite3_column_int and _double give 0 for NULL, as the record wants.
        r.stored = sqlite3_column_double(st, 3);
        // A text would read as 0, a chart of 1970.
        r.dateIsNumber = sqlite3_column_type(st, 3) == SQLITE_INTEGER || sqlite3_column_type(st, 3) == SQLITE_FLOAT;
        r.julian = sqlite3_column_type(st, 4) != SQLITE_NULL && whole(4) == 0;
        r.timeZoneType = whole(5);
        // An empty zone name is none. Read as it stands: NULLIF in the statement copied every
        // row's value through SQLite's allocator, whose one lock the list's threads then queued on.
        r.zone = raw.keep(st, 6);
        if (r.zone.size == 0)
            r.zone = {};
        r.timeZoneOffset = whole(7);
        r.city = raw.keep(st, 8);
        r.country = raw.keep(st, 9);
        r.longDeg = whole(10);
        r.longMin = whole(11);
        r.longSec = sqlite3_column_double(st, 12);
        r.latDeg = whole(13);
        r.latMin = whole(14);
        r.latSec = sqlite3_column_double(st, 15);
        r.description = raw.keep(st, 16);
        // Not listed, but open() reads them: a row it refuses is not offered either.
        whole(17);
        whole(18);
        r.dst = whole(19) != 0;
        raw.rows.push_back(r);
    }
    return raw;
}

// The rows of several statements as one list in id order, a chart that more than one selected
// once.
RawRows united(std::vector<RawRows>& parts)
{
    if (parts.size() == 1)
        return std::move(parts.front());
    struct Entry {
        qint64 id;
        size_t part, row;
    };
    std::vector<Entry> entries;
    size_t bytes = 0;
    for (size_t p = 0; p < parts.size(); ++p) {
        for (size_t i = 0; i < parts[p].rows.size(); ++i)
            entries.push_back({parts[p].rows[i].id, p, i});
        bytes += parts[p].bytes.size();
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    RawRows out;
    out.rows.reserve(entries.size());
    out.bytes.reserve(bytes);
    for (size_t k = 0; k < entries.size(); ++k) {
        if (k > 0 && entries[k].id == entries[k - 1].id)
            continue;
        const RawRows& from = parts[entries[k].part];
        RawRow r = from.rows[entries[k].row];
        for (Span* span : {&r.name, &r.zone, &r.city, &r.country, &r.description})
            if (span->size >= 0) {
                if (out.bytes.size() + size_t(span->size) > std::numeric_limits<std::uint32_t>::max())
                    throw Error(QStringLiteral("The chart list is too large to read"));
                const Span moved{std::uint32_t(out.bytes.size()), span->size};
                out.bytes.append(from.at(*span), size_t(span->size));
                *span = moved;
            }
        out.rows.push_back(r);
    }
    return out;
}

// Makes the records of rows [begin, end); begin is a multiple of the block capacity. A row
// whose values make no chart is left without a record and added to rejected.
void build(const RawRows& raw, size_t begin, size_t end, Built& out, Rejected& rejected)
{
    TextCache shared;
    auto text = [&raw](const Span& s) { return s.size < 0 ? QString() : QString::fromUtf8(raw.at(s), s.size); };
    auto sharedText = [&](const Span& s) { return s.size < 0 ? QString() : shared.get(raw.at(s), s.size); };
    for (size_t i = begin; i < end; ++i) {
        const RawRow& r = raw.rows[i];
        const CalendarType calendar = r.julian ? CalendarType::Julian : CalendarType::Gregorian;
        RadixHoroscope::Options o;
        ChartDateTime reading;
        try {
            if (r.wideColumn >= 0)
                throw Error(QStringLiteral("\"%1\": out of range").arg(QLatin1String(kColumns[r.wideColumn])));
            if (!r.dateIsNumber)
                throw Error(QStringLiteral("\"date_time\": not a number"));
            o.timeZoneType = HoroscopeStore::storedTimeZoneType(r.timeZoneType);
            const GeoPosition position =
                GeoPosition::angle(r.longDeg, r.longMin, r.longSec, r.latDeg, r.latMin, r.latSec);
            // No stored zone name: the one the coordinates give.
            o.location = GeoLocation(sharedText(r.city), position, sharedText(r.country), sharedText(r.zone),
                                     r.timeZoneOffset);
            // The reading open() gives the row, the fold of a repeated hour included.
            reading = HoroscopeStore::storedFold(HoroscopeStore::storedReading(r.stored, calendar), o.timeZoneType,
                                                 *o.location, r.timeZoneOffset, r.dst);
        } catch (const Error& e) {
            rejected.emplace_back(i, e.message());
            out.order[i].index = i; // dropped from the order by its null chart
            continue;
        }
        o.id = r.id;
        o.remoteId = r.remoteId;
        o.name = text(r.name);
        o.calendarType = calendar;
        o.description = text(r.description);

        QString key = ChartListQuery::sortKey(o.name);
        std::shared_ptr<RecordBlock>& block = out.blocks[i / RecordBlock::capacity];
        if (!block)
            block = std::make_shared<RecordBlock>();
        out.charts[i] = block->emplace(reading, std::move(o));
        out.order[i] = sortRow(key, r.stored, r.id, i);
        out.keys[i] = std::move(key);
    }
}

// Up to this many charts, their tags are looked up by id.
constexpr size_t kFewCharts = 64;

// The rows as (id, index) in id order; `entry` gives a row's pair from the row and its place.
template <class Row, class Entry>
std::vector<std::pair<qint64, size_t>> byIdOrder(const std::vector<Row>& rows, Entry entry)
{
    std::vector<std::pair<qint64, size_t>> byId;
    byId.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        byId.push_back(entry(rows[i], i));
    // A filtered statement gives its rows in no particular order.
    if (!std::is_sorted(byId.begin(), byId.end()))
        std::sort(byId.begin(), byId.end());
    return byId;
}

// The rows as (id, row index), in id order.
std::vector<std::pair<qint64, size_t>> rowsById(const RawRows& raw)
{
    return byIdOrder(raw.rows, [](const RawRow& r, size_t i) { return std::pair<qint64, size_t>(r.id, i); });
}

// The tags of the listed charts, as (row index, tag), from one pass over the tags in id order
// instead of one statement per chart.
std::vector<std::pair<size_t, QString>> readTags(SQLite::Database& db, const RawRows& raw)
{
    const std::vector<std::pair<qint64, size_t>> byId = rowsById(raw);
    std::vector<std::pair<size_t, QString>> tags;
    if (byId.empty())
        return tags;
    TextCache shared;
    // A short list (the recent charts) reads only its own charts' tags through the index; a long
    // one passes over the whole table once.
    const bool few = byId.size() <= kFewCharts;
    std::string sql = "SELECT horoscope_id, tag FROM tags";
    if (few) {
        sql += " WHERE horoscope_id IN (";
        for (size_t i = 0; i < byId.size(); ++i)
            sql += i ? ",?" : "?";
        sql += ")";
    }
    sql += " ORDER BY horoscope_id";
    RawStatement statement(db, sql);
    sqlite3_stmt* const st = statement.get();
    if (few)
        for (size_t i = 0; i < byId.size(); ++i)
            sqlite3_bind_int64(st, int(i) + 1, byId[i].first);
    auto chart = byId.cbegin();
    while (chart != byId.cend() && statement.step()) {
        const qint64 owner = sqlite3_column_int64(st, 0);
        while (chart != byId.cend() && chart->first < owner)
            ++chart;
        if (chart != byId.cend() && chart->first == owner) {
            const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            tags.emplace_back(chart->second, shared.get(data, sqlite3_column_bytes(st, 1)));
        }
    }
    return tags;
}

// Below this id range the list is read on the calling thread alone.
constexpr size_t kParallelFrom = 4096;
constexpr unsigned kMaxThreads = 4;

// The order of the list: the sort key (its prefix first, most comparisons need no string), then
// the stored date-time, then the id.
bool before(const SortRow& a, const QString& keyA, const SortRow& b, const QString& keyB)
{
    // Keys that differ in the prefix differ there first (a missing unit, 0, is below any other),
    // so the prefix orders them as the full comparison would.
    if (a.prefix[0] != b.prefix[0])
        return a.prefix[0] < b.prefix[0];
    if (a.prefix[1] != b.prefix[1])
        return a.prefix[1] < b.prefix[1];
    if (const int c = keyA.compare(keyB); c != 0)
        return c < 0;
    if (a.dateTime != b.dateTime)
        return a.dateTime < b.dateTime;
    return a.id < b.id;
}

// Drops the rows left without a record from the order, then sorts it by name when asked.
void putInOrder(Built& b, bool anyRejected, bool byName)
{
    if (anyRejected)
        std::erase_if(b.order, [&b](const SortRow& r) { return !b.charts[r.index]; });
    if (byName)
        std::sort(b.order.begin(), b.order.end(),
                  [&b](const SortRow& x, const SortRow& y) { return before(x, b.keys[x.index], y, b.keys[y.index]); });
}

// Logs the rows that were left out, each with its id.
void logRejected(const QString& listName, const RawRows& raw, const Rejected& rejected)
{
    for (const auto& [index, why] : rejected)
        qCInfo(lcStorage).noquote()
            << QStringLiteral("%1: chart %2 left out: %3").arg(listName).arg(raw.rows[index].id).arg(why);
}

// A run of a long list's rows, an id range, read and made into records (and put in order) on a
// thread of its own with a connection of its own.
struct Part {
    RawRows raw;
    std::optional<Built> built;
    Rejected rejected;
};

// The statement narrowed to ids from `from` (none: from the first) to before `to` (none: to the
// last). The whole statement is a subquery, so that the range narrows whatever its clauses say;
// SQLite turns the range into a search of the id's own tree.
SqlText ranged(const SqlText& query, std::optional<qint64> from, std::optional<qint64> to)
{
    SqlText out{QStringLiteral("SELECT * FROM (") + query.sql + QStringLiteral(") WHERE "), query.params};
    if (from) {
        out.sql += QStringLiteral("id >= ?");
        out.params << SqlValue(*from);
    }
    if (to) {
        out.sql += from ? QStringLiteral(" AND id < ?") : QStringLiteral("id < ?");
        out.params << SqlValue(*to);
    }
    return out;
}

// A long table's id range in runs, one per thread: [first, last] in `parts` runs of equal width.
struct IdRuns {
    unsigned parts = 1;
    qint64 first = 0;
    qint64 last = 0;

    std::optional<qint64> from(unsigned p) const
    {
        return p == 0 ? std::nullopt : std::optional<qint64>(first + p * step());
    }
    std::optional<qint64> to(unsigned p) const
    {
        return p + 1 == parts ? std::nullopt : std::optional<qint64>(first + (p + 1) * step());
    }

private:
    qint64 step() const { return (last - first) / qint64(parts) + 1; }
};

// How the whole table's ids are read: one run when they are few.
IdRuns idRuns(SQLite::Database& db)
{
    IdRuns runs;
    RawStatement span(db, "SELECT min(id), max(id) FROM horoscopes");
    if (span.step() && sqlite3_column_type(span.get(), 0) != SQLITE_NULL) {
        runs.first = sqlite3_column_int64(span.get(), 0);
        runs.last = sqlite3_column_int64(span.get(), 1);
        const quint64 width = quint64(runs.last) - quint64(runs.first);
        if (width + 1 >= kParallelFrom)
            runs.parts = unsigned(std::min<quint64>(
                {std::max(1u, std::thread::hardware_concurrency()), kMaxThreads, width / (kParallelFrom / 2)}));
    }
    return runs;
}

// The sorted runs' rows in the list's order, each handed to take(run, row).
template <class Run, class Take>
void mergeRuns(const std::vector<const Run*>& runs, Take take)
{
    std::vector<size_t> next(runs.size(), 0);
    for (;;) {
        size_t best = runs.size();
        for (size_t p = 0; p < runs.size(); ++p) {
            if (next[p] == runs[p]->order.size())
                continue;
            if (best == runs.size()) {
                best = p;
                continue;
            }
            const SortRow& x = runs[p]->order[next[p]];
            const SortRow& y = runs[best]->order[next[best]];
            if (before(x, runs[p]->keys[x.index], y, runs[best]->keys[y.index]))
                best = p;
        }
        if (best == runs.size())
            return;
        take(best, runs[best]->order[next[best]++]);
    }
}

// Reads, makes and sorts the records of the statement's rows with ids from `from` (none: from
// the first) to before `to` (none: to the last).
void readPart(const SqlText& query, std::optional<qint64> from, std::optional<qint64> to, Part& part)
{
    SQLite::Database db = DB::open(DB::horoscopesFile, SQLite::OPEN_NOMUTEX);
    part.raw = readCharts(db, ranged(query, from, to));
    const size_t n = part.raw.rows.size();
    part.built.emplace(n);
    build(part.raw, 0, n, *part.built, part.rejected);
    putInOrder(*part.built, !part.rejected.empty(), true);
}

// Every tag, as (chart id, tag) in id order, in one pass over the table.
std::vector<std::pair<qint64, QString>> readAllTags(SQLite::Database& db)
{
    std::vector<std::pair<qint64, QString>> tags;
    TextCache shared;
    RawStatement statement(db, "SELECT horoscope_id, tag FROM tags ORDER BY horoscope_id");
    sqlite3_stmt* const st = statement.get();
    while (statement.step()) {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        tags.emplace_back(sqlite3_column_int64(st, 0), shared.get(data, sqlite3_column_bytes(st, 1)));
    }
    return tags;
}

// Gives each record of the part its tags from the list of every tag.
void attachTags(Part& part, const std::vector<std::pair<qint64, QString>>& tags)
{
    const std::vector<std::pair<qint64, size_t>> byId = rowsById(part.raw);
    if (byId.empty())
        return;
    auto tag = std::lower_bound(tags.cbegin(), tags.cend(), byId.front().first,
                                [](const std::pair<qint64, QString>& t, qint64 id) { return t.first < id; });
    for (const auto& [id, index] : byId) {
        while (tag != tags.cend() && tag->first < id)
            ++tag;
        for (; tag != tags.cend() && tag->first == id; ++tag)
            if (RadixHoroscope* chart = part.built->charts[index])
                chart->tags << tag->second;
    }
}

// A long list in name order: its id range split over threads, each reading its rows through a
// connection of its own and making and sorting its records, while this thread reads the tags;
// the sorted parts are then merged.
QList<RadixHoroscopePtr> readInParts(const SqlText& query, const QString& listName, const IdRuns& runs,
                                     SQLite::Database& db)
{
    std::vector<Part> parts(runs.parts);
    std::vector<std::pair<qint64, QString>> tags;
    {
        TaskGroup group;
        for (unsigned p = 0; p < runs.parts; ++p)
            group.run([&query, from = runs.from(p), to = runs.to(p), &part = parts[p]] { readPart(query, from, to, part); });
        tags = readAllTags(db);
        group.wait();
    }
    size_t total = 0;
    std::vector<const Built*> built;
    for (Part& part : parts) {
        logRejected(listName, part.raw, part.rejected);
        attachTags(part, tags);
        total += part.built->order.size();
        built.push_back(&*part.built);
    }

    QList<RadixHoroscopePtr> out;
    out.reserve(qsizetype(total));
    mergeRuns(built, [&](size_t p, const SortRow& r) {
        out.append(RadixHoroscopePtr(built[p]->blocks[r.index / RecordBlock::capacity], built[p]->charts[r.index]));
    });
    return out;
}

// The order's rows of one run of ids: id, name and sort key in the statement's order, then
// sorted by name.
struct OrderRun {
    std::vector<SortRow> order;
    std::vector<QString> keys;
    std::vector<QString> names;
    std::vector<char> tagged; // by row, in the statement's order

    // Marks the rows whose ids are among the given ones (in id order): one pass beside the rows
    // in id order; a search per row in name order missed the cache at nearly every step.
    void markTagged(const std::vector<qint64>& ids)
    {
        const std::vector<std::pair<qint64, size_t>> byId =
            byIdOrder(order, [](const SortRow& r, size_t) { return std::pair<qint64, size_t>(r.id, r.index); });
        tagged.assign(order.size(), 0);
        auto id = ids.cbegin();
        for (const auto& [rowId, index] : byId) {
            while (id != ids.cend() && *id < rowId)
                ++id;
            if (id != ids.cend() && *id == rowId)
                tagged[index] = 1;
        }
    }
};

void readOrderRun(SQLite::Database& db, const SqlText& query, OrderRun& run)
{
    RawStatement statement(db, query.sql.toStdString());
    ChartListQuery::bind(statement.get(), query.params);
    sqlite3_stmt* const st = statement.get();
    while (statement.step()) {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        QString name = data ? QString::fromUtf8(data, sqlite3_column_bytes(st, 1)) : QString();
        QString key = ChartListQuery::sortKey(name);
        run.order.push_back(sortRow(key, sqlite3_column_double(st, 2), sqlite3_column_int64(st, 0), run.order.size()));
        run.keys.push_back(std::move(key));
        run.names.push_back(std::move(name));
    }
    std::sort(run.order.begin(), run.order.end(), [&run](const SortRow& x, const SortRow& y) {
        return before(x, run.keys[x.index], y, run.keys[y.index]);
    });
}

// The charts that have tags, in id order, from a pass over the tags' own index (DISTINCT would
// look each one up in a table of its own).
std::vector<qint64> readTaggedIds(SQLite::Database& db)
{
    std::vector<qint64> ids;
    RawStatement statement(db, "SELECT horoscope_id FROM tags ORDER BY horoscope_id");
    while (statement.step()) {
        const qint64 id = sqlite3_column_int64(statement.get(), 0);
        if (ids.empty() || ids.back() != id)
            ids.push_back(id);
    }
    return ids;
}

// A run of a long list's order, sorted on the thread that made its records; keys are the list's.
struct SortedRun {
    std::vector<SortRow> order;
    std::span<const QString> keys;
};

// What the rows are made into: the records, each row's tags, and the rows left out; for a long
// list in name order, its order in sorted runs.
struct Made {
    std::optional<Built> built;
    std::vector<std::pair<size_t, QString>> tags;
    Rejected rejected;
    std::vector<SortedRun> runs;
};

void make(SQLite::Database& db, const RawRows& raw, const QString& listName, Made& made, bool byName)
{
    const size_t n = raw.rows.size();
    made.built.emplace(n);
    if (n < kParallelFrom) {
        build(raw, 0, n, *made.built, made.rejected);
        made.tags = readTags(db, raw);
    } else {
        // A long list's records are made on threads of their own, a run of whole blocks each,
        // while this thread reads the tags. Their memory comes from the threads' heaps, which
        // keep what earlier lists freed: made on the calling thread, a first list paged in
        // tens of megabytes afresh, three times the time of the list itself.
        const size_t blockCount = made.built->blocks.size();
        const size_t workers = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), kMaxThreads, blockCount});
        std::vector<Rejected> rejectedBy(workers);
        // Each thread also sorts the records it made, while this one reads the tags: sorting the
        // whole order after them kept one core busy and the others idle.
        if (byName)
            made.runs.resize(workers);
        {
            // Waited for on leaving the scope, also when reading the tags fails.
            TaskGroup group;
            const size_t perWorker = (blockCount + workers - 1) / workers * RecordBlock::capacity;
            for (size_t w = 0; w < workers; ++w) {
                const size_t begin = std::min(n, w * perWorker);
                const size_t end = std::min(n, begin + perWorker);
                group.run([&raw, &made, &rejectedBy, w, begin, end, byName] {
                    Built& built = *made.built;
                    build(raw, begin, end, built, rejectedBy[w]);
                    if (!byName)
                        return;
                    SortedRun& run = made.runs[w];
                    run.keys = built.keys;
                    run.order.reserve(end - begin);
                    for (size_t i = begin; i < end; ++i)
                        if (built.charts[i])
                            run.order.push_back(built.order[i]);
                    std::sort(run.order.begin(), run.order.end(), [&built](const SortRow& x, const SortRow& y) {
                        return before(x, built.keys[x.index], y, built.keys[y.index]);
                    });
                });
            }
            made.tags = readTags(db, raw);
            group.wait();
        }
        for (Rejected& part : rejectedBy)
            made.rejected.insert(made.rejected.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    // A damaged row costs its own chart, not the list.
    logRejected(listName, raw, made.rejected);
}

QList<RadixHoroscopePtr> taggedInOrder(Made& made, bool byName)
{
    Built& built = *made.built;
    for (auto& [index, tag] : made.tags)
        if (RadixHoroscope* chart = built.charts[index])
            chart->tags << std::move(tag);

    QList<RadixHoroscopePtr> out;
    auto take = [&](const SortRow& r) {
        out.append(RadixHoroscopePtr(built.blocks[r.index / RecordBlock::capacity], built.charts[r.index]));
    };
    if (!made.runs.empty()) {
        std::vector<const SortedRun*> runs;
        size_t total = 0;
        for (const SortedRun& run : made.runs) {
            runs.push_back(&run);
            total += run.order.size();
        }
        out.reserve(qsizetype(total));
        mergeRuns(runs, [&](size_t, const SortRow& r) { take(r); });
        return out;
    }
    putInOrder(built, !made.rejected.empty(), byName);
    out.reserve(qsizetype(built.order.size()));
    for (const SortRow& r : built.order)
        take(r);
    return out;
}

// The runs' rows merged in the list's order into one order. Runs that may share charts give each
// once: the same chart in two runs is the same row, which sorts next to itself.
ChartListOrder mergedOrder(std::vector<OrderRun>& parts, const std::vector<qint64>& withTags, bool mayShare)
{
    size_t total = 0;
    std::vector<const OrderRun*> sorted;
    for (OrderRun& part : parts) {
        part.markTagged(withTags);
        total += part.order.size();
        sorted.push_back(&part);
    }
    ChartListOrder out;
    out.ids.reserve(qsizetype(total));
    out.names.reserve(qsizetype(total));
    out.tagged.reserve(qsizetype(total));
    mergeRuns(sorted, [&](size_t p, const SortRow& r) {
        if (mayShare && !out.ids.isEmpty() && out.ids.constLast() == r.id)
            return;
        out.ids.append(r.id);
        out.names.append(std::move(parts[p].names[r.index]));
        out.tagged.append(parts[p].tagged[r.index] != 0);
    });
    return out;
}

} // namespace

QList<RadixHoroscopePtr> ChartListReader::read(const SqlText& query, const QString& listName, Order order,
                                                Span span)
{
    Made made;
    {
        // The connection never leaves this thread; without its mutex every column read is cheaper.
        SQLite::Database db = DB::open(DB::horoscopesFile, SQLite::OPEN_NOMUTEX);
        if (order == Order::byName && span == Span::wholeTable) {
            // Reading the rows is most of a long list's time: a long id range is read in parts.
            const IdRuns runs = idRuns(db);
            if (runs.parts > 1)
                return readInParts(query, listName, runs, db);
        }
        make(db, readCharts(db, query), listName, made, order == Order::byName);
    }
    return taggedInOrder(made, order == Order::byName);
}

QList<RadixHoroscopePtr> ChartListReader::readAny(const QList<SqlText>& queries, const QString& listName)
{
    if (queries.size() < 2)
        return read(queries.value(0), listName);
    // Each statement scans what its own terms ask for; side by side, the list takes the time of
    // the longest one instead of all of them.
    std::vector<RawRows> parts(size_t(queries.size()));
    Made made;
    {
        SQLite::Database db = DB::open(DB::horoscopesFile, SQLite::OPEN_NOMUTEX);
        {
            TaskGroup group;
            for (size_t p = 1; p < parts.size(); ++p)
                group.run([&query = queries[qsizetype(p)], &part = parts[p]] {
                    SQLite::Database own = DB::open(DB::horoscopesFile, SQLite::OPEN_NOMUTEX);
                    part = readCharts(own, query);
                });
            parts[0] = readCharts(db, queries.front());
            group.wait();
        }
        make(db, united(parts), listName, made, true);
    }
    return taggedInOrder(made, true);
}

ChartListOrder ChartListReader::readOrder(const SqlText& query, Span span)
{
    SQLite::Database db = DB::open(DB::horoscopesFile, SQLite::OPEN_NOMUTEX);
    // A long table's order is read in runs of ids, each on a thread with a connection of its own,
    // while this thread reads which charts have tags; the sorted runs are then merged.
    const IdRuns runs = span == Span::wholeTable ? idRuns(db) : IdRuns{};
    std::vector<OrderRun> parts(runs.parts);
    std::vector<qint64> withTags;
    if (runs.parts > 1) {
        TaskGroup group;
        for (unsigned p = 0; p < runs.parts; ++p)
            group.run([&query, from = runs.from(p), to = runs.to(p), &part = parts[p]] {
                SQLite::Database own = DB::open(DB::horoscopesFile, SQLite::OPEN_NOMUTEX);
                readOrderRun(own, ranged(query, from, to), part);
            });
        withTags = readTaggedIds(db);
        group.wait();
    } else {
        readOrderRun(db, query, parts[0]);
        withTags = readTaggedIds(db);
    }
    return mergedOrder(parts, withTags, false);
}

ChartListOrder ChartListReader::readOrderAny(const QList<SqlText>& queries)
{
    if (queries.size() < 2)
        return readOrder(queries.value(0));
    // As readAny: each statement on a thread and connection of its own.
    std::vector<OrderRun> parts(size_t(queries.size()));
    std::vector<qint64> withTags;
    {
        SQLite::Database db = DB::open(DB::horoscopesFile, SQLite::OPEN_NOMUTEX);
        TaskGroup group;
        for (size_t p = 0; p < parts.size(); ++p)
            group.run([&query = queries[qsizetype(p)], &part = parts[p]] {
                SQLite::Database own = DB::open(DB::horoscopesFile, SQLite::OPEN_NOMUTEX);
                readOrderRun(own, query, part);
            });
        withTags = readTaggedIds(db);
        group.wait();
    }
    return mergedOrder(parts, withTags, true);
}

QList<RadixHoroscopePtr> ChartListReader::readIds(const QList<qint64>& ids, const QString& listName)
{
    QList<RadixHoroscopePtr> out(ids.size());
    if (ids.isEmpty())
        return out;
    QHash<qint64, qsizetype> at;
    at.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i)
        at.insert(ids[i], i);
    for (RadixHoroscopePtr& chart : read(ChartListQuery::selectIds(ids), listName, Order::asSelected))
        if (const auto it = at.constFind(*chart->id); it != at.constEnd())
            out[*it] = std::move(chart);
    return out;
}

} // namespace orvelle
