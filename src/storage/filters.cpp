/*
 * Keeps named searches in one SQLite table and prepares that database at start-up. The calls that
 * take no connection open one for the single operation and hand it to the overload that runs the
 * SQL, so nothing stays open between calls. Start-up has to come first: it alone creates the table
 * and replaces a damaged file, and the other calls take both for granted.
 */
#include "storage/filters.h"

#include "core/db.h"
#include "core/errors.h"
#include "core/json_fwd.h"
#include "core/assets.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "storage/horoscopes.h"
#include "storage/startup_notices.h"

#include <QFileInfo>
#include <optional>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace orvelle {

namespace {
QString columnTextOrEmpty(const SQLite::Column& c) { return QString::fromUtf8(c.getText()); }
} // namespace

void Filters::init()
{
    qCInfo(lcStorage).noquote() << QStringLiteral("Init filters DB");
    const QString file = DB::path(DB::filtersFile);
    std::optional<QString> damage;
    // Something other than a file in the database's place is settled here, before SQLite is asked
    // to open it. A path where nothing exists goes on to the open below.
    if (QFileInfo(file).exists() && !QFileInfo(file).isFile()) {
        damage = QStringLiteral("not a file");
    } else {
        try {
            // One the user may not change is only read: saving a filter then fails with its error.
            const bool readOnly = QFileInfo::exists(file) && !userMayWrite(QFileInfo(file));
            SQLite::Database db = DB::open(DB::filtersFile, readOnly ? SQLite::OPEN_READONLY : 0);
            if (!readOnly)
                init(db);
            // The table statement can succeed without reading a row, so this count makes SQLite
            // walk the table or one of its indexes and report a malformed file now. For a
            // read-only file, where init(db) was skipped, it also proves that the table exists.
            db.execAndGet("SELECT COUNT(*) FROM saved_filters");
            return;
        } catch (const std::exception& e) {
            // The connection lived inside the try and is closed by now, so the file can be moved.
            // A failure that damageOf does not count as damage leaves the file where it is and
            // goes up as an Error.
            damage = damageOf(file, e);
            if (!damage)
                throw Error(QStringLiteral("Cannot prepare the filter database %1: %2").arg(file, QString::fromUtf8(e.what())));
        }
    }
    // It only holds saved searches: kept aside without a question, and a new one made.
    const QString aside = keepAside(file);
    qCWarning(lcStorage).noquote()
        << QStringLiteral("Filter database %1 cannot be used (%2); kept aside as %3, starting with a new one")
               .arg(file, *damage, aside);
    const QString name = QFileInfo(aside).fileName();
    StartupNotices::add(Texts::pick(
        QStringLiteral("A mentett szűrők adatbázisa sérült volt; ugyanabban a mappában megmaradt ezen a néven: %1. Új, "
                       "üres adatbázis készült.")
            .arg(name),
        QStringLiteral("The saved-filter database was damaged and was kept in the same folder as %1. A new, empty one "
                       "was created.")
            .arg(name)));
    // Tried once only: a database error on the new file is not repaired again but reported.
    try {
        SQLite::Database db = DB::open(DB::filtersFile);
        init(db);
    } catch (const SQLite::Exception& e) {
        throw Error(QStringLiteral("Cannot create the filter database %1: %2").arg(file, QString::fromUtf8(e.what())));
    }
}

QList<SavedFilter> Filters::list()
{
    SQLite::Database db = DB::open(DB::filtersFile);
    return list(db);
}

QString Filters::load(qint64 id)
{
    SQLite::Database db = DB::open(DB::filtersFile);
    return load(db, id);
}

qint64 Filters::save(const QString& name, const QString& json)
{
    SQLite::Database db = DB::open(DB::filtersFile);
    return save(db, name, json);
}

void Filters::update(qint64 id, const QString& json)
{
    SQLite::Database db = DB::open(DB::filtersFile);
    update(db, id, json);
}

void Filters::init(SQLite::Database& db)
{
    db.exec("CREATE TABLE IF NOT EXISTS saved_filters ("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " name TEXT NOT NULL COLLATE NOCASE UNIQUE,"
            " filters_json TEXT NOT NULL)");
    // Covers a table that already existed, which the statement above leaves as it is. NOCASE folds
    // the ASCII letters alone: "Moon" and "MOON" clash, "Éva" and "éva" do not.
    db.exec("CREATE UNIQUE INDEX IF NOT EXISTS idx_saved_filters_name"
            " ON saved_filters (name COLLATE NOCASE)");
}

QList<SavedFilter> Filters::list(SQLite::Database& db)
{
    QList<SavedFilter> result;
    SQLite::Statement query(db, "SELECT id, name FROM saved_filters");
    while (query.executeStep())
        result.append(SavedFilter{query.getColumn(0).getInt64(), columnTextOrEmpty(query.getColumn(1))});
    return result;
}

QString Filters::load(SQLite::Database& db, qint64 id)
{
    SQLite::Statement query(db, "SELECT filters_json FROM saved_filters WHERE id = ?");
    query.bind(1, static_cast<int64_t>(id));
    if (!query.executeStep())
        throw Error(QStringLiteral("No saved filter with id %1").arg(id));
    return columnTextOrEmpty(query.getColumn(0));
}

qint64 Filters::save(SQLite::Database& db, const QString& name, const QString& json)
{
    SQLite::Statement insert(db, "INSERT INTO saved_filters (name, filters_json) VALUES (?, ?)");
    insert.bind(1, toStd(name));
    insert.bind(2, toStd(json));
    insert.exec();
    // SQLite keeps this value per connection, so an insert made through another connection cannot
    // change it in between.
    return db.getLastInsertRowid();
}

void Filters::update(SQLite::Database& db, qint64 id, const QString& json)
{
    SQLite::Statement update(db, "UPDATE saved_filters SET filters_json = ? WHERE id = ?");
    update.bind(1, toStd(json));
    update.bind(2, static_cast<int64_t>(id));
    // SQLite counts a matched row even when the new text equals the old one, so 0 means that the
    // id is not stored.
    if (update.exec() == 0)
        throw Error(QStringLiteral("No saved filter with id %1").arg(id));
}

} // namespace orvelle
