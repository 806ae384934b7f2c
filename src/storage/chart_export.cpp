/*
 * Packs the stored charts changed or opened since a given moment into a zip, one JSON file per
 * chart with its tags and life events. With the database open, rows become JSON entries held in
 * memory; with it closed, the entries are zipped. The row readers take columns by position, so
 * they depend on the order of the SELECT lists. A life event that cannot be carried unchanged
 * keeps its whole chart out, and the caller's callback is told.
 */
#include "storage/chart_export.h"

#include "calc/house_systems.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/log.h"
#include "core/whole_file.h"
#include "storage/horoscope_store.h"

#include <QByteArrayView>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <zip.h>

namespace orvelle {

namespace {

// Dates in their readings' order: a Julian 29 February between its 28th and 1 March.
std::string chartsSql()
{
    // chart() reads these columns by position, 0 to 23. GROUP BY brings a chart with several
    // aspect patterns back to one row. The comparison is strict: with 100 bound, a stamp of 100
    // stays out and 101 goes; a chart whose two stamps are NULL never matches, not even at 0.
    // LOCALIZED is not built into SQLite, so the connection must have it registered.
    return "SELECT h.id, h.remote_id, h.name, h.gender_id, h.description, h.note, h.house_system, h.date_time, "
           "h.dst, h.calendar_type, h.time_zone_type, NULLIF(h.time_zone_name, '') AS time_zone_name, "
           "h.time_zone_offset, h.city, h.country, h.long_deg, h.long_min, h.long_sec, h.lat_deg, h.lat_min, "
           "h.lat_sec, h.created_on, h.modified_on, h.last_opened_on FROM horoscopes h "
           "LEFT JOIN aspect_patterns ap ON h.id = ap.horoscope_id "
           "WHERE h.modified_on > ? OR h.last_opened_on > ? GROUP BY h.id "
           "ORDER BY TRIM(IFNULL(h.name, '')) COLLATE LOCALIZED ASC, " +
           HoroscopeStore::storedOrderSql("h.date_time") + ", h.id ASC";
}
constexpr const char* tagsSql = "SELECT tag FROM tags WHERE horoscope_id = ?";
std::string lifeEventsSql()
{
    return "SELECT event, analogies, priority, determining, approaching, datetime, city, country, long_deg, "
           "long_min, long_sec, lat_deg, lat_min, lat_sec FROM life_events WHERE horoscope_id = ? "
           "ORDER BY priority ASC, " +
           HoroscopeStore::storedOrderSql("datetime");
}

// A column as the database returns it: an integer stays an integer, a real is written as a
// real (1.0, never 1), NULL is null.
Json value(const SQLite::Column& c)
{
    if (c.isNull())
        return nullptr;
    if (c.isInteger())
        return c.getInt64();
    if (c.isFloat())
        return c.getDouble();
    // The byte count keeps text that follows an embedded NUL. Blobs end up here too, as raw bytes;
    // life events are screened for them first, while for chart columns and tags the final dump()
    // replaces what is not UTF-8.
    return std::string(c.getText(), size_t(c.getBytes()));
}

Json textOrEmpty(const SQLite::Column& c) { return c.isNull() ? Json(std::string()) : value(c); }

Json coordinate(const SQLite::Statement& q, int first)
{
    Json j = Json::object();
    j["degree"] = value(q.getColumn(first));
    j["minute"] = value(q.getColumn(first + 1));
    j["second"] = value(q.getColumn(first + 2));
    return j;
}

Json position(const SQLite::Statement& q, int longitudeFirst, int latitudeFirst)
{
    Json j = Json::object();
    j["longitude"] = coordinate(q, longitudeFirst);
    j["latitude"] = coordinate(q, latitudeFirst);
    return j;
}

Json houseSystemLetter(const SQLite::Column& c)
{
    const int code = c.isNull() ? 80 : c.getInt();
    if (const auto letter = HouseSystems::letterOf(code))
        return std::string(1, *letter);
    // A code without a letter (the Sun-based systems) has no honest one-letter form.
    return nullptr;
}

// A part that is no house number (a row the program cannot read) goes as the text it is, so the
// service keeps the event as stored.
Json analogies(const SQLite::Column& c)
{
    Json list = Json::array();
    if (c.isNull())
        return list;
    // "1, 4,,x" gives 1, 4 and "x": empty parts vanish, spaces are ignored for the number test
    // only, and no range is checked, so 13 goes as a number.
    for (const QString& part : QString::fromUtf8(c.getText()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int house = part.trimmed().toInt(&ok);
        if (ok)
            list.push_back(house);
        else
            list.push_back(part.toStdString());
    }
    return list;
}

Json determines(const SQLite::Column& c)
{
    Json list = Json::array();
    if (c.isNull())
        return list;
    // Split by code point rather than by QChar, so a symbol stored as a surrogate pair is not cut
    // into two broken halves; "AB" gives "A" and "B".
    for (const char32_t ch : QString::fromUtf8(c.getText()).toUcs4())
        list.push_back(QString::fromUcs4(&ch, 1).toStdString());
    return list;
}

// A life event the chart file cannot carry as stored.
class Uncarried : public Error {
public:
    using Error::Error;
};

// Throws at the first column that JSON text could not hold unchanged. Without it, the final dump()
// would quietly turn bad bytes into U+FFFD and the service would get an event that differs from
// the stored one.
void requireCarried(const SQLite::Statement& q)
{
    for (int i = 0; i < q.getColumnCount(); ++i) {
        const SQLite::Column c = q.getColumn(i);
        if (c.isBlob())
            throw Uncarried(QStringLiteral("\"%1\" holds bytes, no text").arg(QString::fromUtf8(q.getColumnName(i))));
        if (c.isText() && !QByteArrayView(c.getText(), c.getBytes()).isValidUtf8())
            throw Uncarried(QStringLiteral("\"%1\" is no UTF-8 text").arg(QString::fromUtf8(q.getColumnName(i))));
    }
}

// As a stored chart is read: 0 Julian, anything else (NULL too) Gregorian.
CalendarType calendarOf(const SQLite::Column& c)
{
    return c.isNull() || c.getInt64() != 0 ? CalendarType::Gregorian : CalendarType::Julian;
}

Json lifeEvent(const SQLite::Statement& q)
{
    requireCarried(q);
    Json location = Json::object();
    location["city"] = textOrEmpty(q.getColumn(6));
    location["country"] = textOrEmpty(q.getColumn(7));
    location["position"] = position(q, 8, 11);

    Json e = Json::object();
    e["name"] = textOrEmpty(q.getColumn(0));
    e["dateTime"] = value(q.getColumn(5));
    e["analogies"] = analogies(q.getColumn(1));
    e["determines"] = determines(q.getColumn(3));
    e["priority"] = q.getColumn(2).isNull() ? Json(1) : value(q.getColumn(2));
    e["aspectDirection"] = value(q.getColumn(4));
    e["location"] = std::move(location);
    return e;
}

// The ".hor" object of the current row of chartsSql(), without its tags and life events.
Json chart(const SQLite::Statement& q)
{
    Json location = Json::object();
    location["city"] = value(q.getColumn(13));
    location["country"] = value(q.getColumn(14));
    location["position"] = position(q, 15, 18);
    location["timezone"] = value(q.getColumn(11));

    Json j = Json::object();
    j["id"] = value(q.getColumn(0));
    j["remoteId"] = value(q.getColumn(1));
    j["name"] = value(q.getColumn(2));
    j["genderId"] = value(q.getColumn(3));
    j["description"] = value(q.getColumn(4));
    j["note"] = value(q.getColumn(5));
    j["houseSystem"] = houseSystemLetter(q.getColumn(6));
    j["dateTime"] = value(q.getColumn(7));
    j["calendarType"] = value(q.getColumn(9));
    j["DST"] = value(q.getColumn(8));
    j["timeZoneType"] = value(q.getColumn(10));
    j["timeZoneOffset"] = value(q.getColumn(12));
    j["tags"] = Json::array();
    j["lifeEvents"] = Json::array();
    j["location"] = std::move(location);
    j["createdOn"] = value(q.getColumn(21));
    j["modifiedOn"] = value(q.getColumn(22));
    j["lastOpenedOn"] = value(q.getColumn(23));
    return j;
}

struct Entry {
    QString name;
    QByteArray bytes;
};

QString zipError(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

// A zip with no entries: libzip removes an archive instead of writing it empty.
void writeEmptyZip(const QString& path)
{
    // The signature and 18 zero bytes: an end record that counts no entries, which is a valid zip
    // by itself.
    static const char endOfCentralDirectory[22] = {'P', 'K', 5, 6};
    QSaveFile file(path);
    QString reason;
    // The file at path is replaced only by the commit. An empty reason counts as success below, so
    // a failing branch must set one.
    if (!file.open(QIODevice::WriteOnly) || file.write(endOfCentralDirectory, 22) != 22)
        reason = file.errorString();
    else
        commitWhole(file, &reason);
    if (!reason.isEmpty())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, reason));
}

void writeZip(const QString& path, const QList<Entry>& entries)
{
    if (entries.isEmpty()) {
        writeEmptyZip(path);
        return;
    }
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString message = zipError(&error);
        zip_error_fini(&error);
        throw Error(QStringLiteral("Cannot create %1: %2").arg(path, message));
    }
    auto abandon = [&](const QString& what) {
        // The text is taken before zip_discard, which frees the archive and its error with it.
        // abandon always throws, so its callers need no return after it.
        const QString message = QStringLiteral("Cannot write %1 (%2): %3").arg(path, what, zipError(zip_get_error(archive)));
        zip_discard(archive);
        throw Error(message);
    };
    for (const Entry& entry : entries) {
        // libzip reads the bytes at close time; it owns this copy and frees it.
        void* copy = std::malloc(size_t(qMax<qsizetype>(entry.bytes.size(), 1)));
        // At least one byte was asked for, since malloc(0) may return null and would look like a
        // failure.
        if (!copy)
            abandon(entry.name);
        std::memcpy(copy, entry.bytes.constData(), size_t(entry.bytes.size()));
        // The last argument, 1, hands copy over to the source. If this call fails, copy is still
        // ours to free; if zip_file_add fails, the source is, and copy goes with it; once added,
        // both belong to the archive and zip_discard is enough.
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(entry.bytes.size()), 1);
        if (!source) {
            std::free(copy);
            abandon(entry.name);
        }
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            abandon(entry.name);
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) < 0)
            abandon(entry.name);
    }
    // The data is compressed and written here, so a full disk shows only now. A failed zip_close
    // leaves the archive open, and abandon must still discard it.
    if (zip_close(archive) < 0)
        abandon(QStringLiteral("close"));
}

} // namespace

QString ChartExport::temporaryFolder()
{
    // Made at the first call and shared until the program ends, when its destructor removes it
    // with its contents. A failed creation is not retried: later calls throw again.
    static QTemporaryDir dir;
    if (!dir.isValid())
        throw Error(QStringLiteral("Cannot create a temporary folder: %1").arg(dir.errorString()));
    return dir.path();
}

QString ChartExport::write(const std::optional<QDateTime>& since)
{
    // The name is fixed, so each export replaces the last: a caller must be done with one returned
    // path before asking for the next.
    const QString path = QDir(temporaryFolder()).filePath(QStringLiteral("export.zip"));
    write(path, since);
    return path;
}

void ChartExport::write(const QString& zipPath, const std::optional<QDateTime>& since, const UnreadTold& unread)
{
    // Damage the read meets is kept aside as a save's is.
    HoroscopeStore::checkedRead([&] {
        const qint64 threshold = since ? HoroscopeStore::stampSeconds(*since) : 0;
    
        QList<Entry> entries;
        {
            // The statements and the connection end with this block, so the zip is written with
            // the database closed.
            SQLite::Database db = DB::open(DB::horoscopesFile);
            SQLite::Statement charts(db, chartsSql());
            SQLite::Statement tags(db, tagsSql);
            SQLite::Statement events(db, lifeEventsSql());
            charts.bind(1, static_cast<int64_t>(threshold));
            charts.bind(2, static_cast<int64_t>(threshold));
            while (charts.executeStep()) {
                const qint64 id = charts.getColumn(0).getInt64();
                Json j = chart(charts);
    
                // SQLite refuses new bindings on a stepped statement until it is reset; the same
                // holds for events below.
                tags.reset();
                tags.bind(1, static_cast<int64_t>(id));
                while (tags.executeStep())
                    j["tags"].push_back(value(tags.getColumn(0)));
    
                events.reset();
                events.bind(1, static_cast<int64_t>(id));
                const CalendarType calendar = calendarOf(charts.getColumn(9));
                bool unreadable = false;
                try {
                    while (events.executeStep()) {
                        j["lifeEvents"].push_back(lifeEvent(events));
                        // Such an event is sent all the same; the flag only leads to a notice.
                        // Once it is set, the chart's later events are not tested.
                        unreadable = unreadable || !HoroscopeStore::readsAsLifeEvent(events, calendar);
                    }
                } catch (const Uncarried& e) {
                    qCWarning(lcStorage).noquote()
                        << QStringLiteral("Chart %1 left out of the upload: life event \"%2\": %3")
                               .arg(id)
                               .arg(HoroscopeStore::columnText(events.getColumn(0)), e.message());
                    // The last field tells the two notices apart: true when the chart was left
                    // out, false, below, when it was sent although an event of it cannot be read
                    // here.
                    if (unread)
                        unread({id, HoroscopeStore::columnText(charts.getColumn(2)), true});
                    // Goes on with the outer loop: the half-built j is dropped, so no chart goes
                    // up with some of its events missing.
                    continue;
                }
                if (unreadable && unread)
                    unread({id, HoroscopeStore::columnText(charts.getColumn(2)), false});
    
                // Chart 12 becomes "12.hor". Bad UTF-8 in a chart's own columns or tags turns into
                // U+FFFD here; the default handler would throw and end the whole export over one
                // chart.
                entries.append({QString::number(id) + QStringLiteral(".hor"), QByteArray::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace))});
            }
        }
        writeZip(zipPath, entries);
    });
}

} // namespace orvelle
