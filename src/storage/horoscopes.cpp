/*
 * Makes the chart database ready at start-up and replaces it when it is damaged or set aside. The
 * start-up path opens the file, creates the tables and default life-event schemes, then reads the
 * main tables; a failure becomes damage only when SQLite's own check agrees, and then the file is
 * moved aside and a new one made. Both ways of replacing a file first run the registered hook,
 * then shut the kept connection, hold off new ones and move or delete the file with its
 * companions. A shared generation counter goes up whenever stored ids stop meaning the same
 * charts.
 */
#include "storage/horoscopes.h"

#include "core/db.h"
#include "core/errors.h"
#include "core/assets.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "storage/chart_file_check.h"
#include "storage/startup_notices.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <atomic>
#include <cstring>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace orvelle {

namespace {

// Run in this order at every start; "IF NOT EXISTS" keeps existing tables as they are.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS horoscopes ("
    " id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,"
    " name text DEFAULT NULL,"
    " gender_id tinyint(1) NOT NULL DEFAULT 0,"
    " city text DEFAULT NULL,"
    " country text DEFAULT NULL,"
    " calendar_type tinyint(1) NOT NULL DEFAULT 1,"
    " date_time real NOT NULL,"
    " dst tinyint(1) NOT NULL DEFAULT 0,"
    " time_zone_type tinyint(1) DEFAULT 0,"
    " time_zone_offset int(10) DEFAULT 0,"
    " time_zone_name text,"
    " description text DEFAULT NULL,"
    " created_on int(11) DEFAULT NULL,"
    " modified_on int(11) DEFAULT NULL,"
    " last_opened_on int(11) DEFAULT NULL,"
    " note text DEFAULT NULL,"
    " house_system tinyint(2) NOT NULL DEFAULT 80,"
    " long_deg tinyint(3) NOT NULL DEFAULT 0,"
    " long_min tinyint(2) NOT NULL DEFAULT 0,"
    " long_sec tinyint(2) NOT NULL DEFAULT 0,"
    " lat_deg tinyint(3) NOT NULL DEFAULT 0,"
    " lat_min tinyint(2) NOT NULL DEFAULT 0,"
    " lat_sec tinyint(2) NOT NULL DEFAULT 0,"
    " remote_id int default NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS horoscopes_remote_id_uindex ON horoscopes (remote_id)",

    "CREATE TABLE IF NOT EXISTS tags ("
    " horoscope_id INT(11) not null"
    " constraint tags_horoscopes_id_fk references horoscopes on delete cascade,"
    " tag varchar(128) not null,"
    " primary key (horoscope_id, tag))",
    "CREATE INDEX IF NOT EXISTS tags_idx ON tags (horoscope_id)",

    "CREATE TABLE IF NOT EXISTS life_events ("
    " horoscope_id INT (11) NOT NULL"
    " constraint life_events_horoscopes_id_fk references horoscopes on delete cascade,"
    " event TEXT NOT NULL,"
    " analogies VARCHAR (128) NOT NULL,"
    " priority TINYINT (1) DEFAULT 1 NOT NULL,"
    " determining VARCHAR (45) DEFAULT NULL,"
    " approaching TINYINT (1) DEFAULT 0 NOT NULL,"
    " datetime BIGINT (20) NOT NULL,"
    " city TEXT DEFAULT NULL,"
    " country TEXT DEFAULT NULL,"
    " long_deg INT (11) DEFAULT 0 NOT NULL,"
    " long_min INT (10) DEFAULT 0 NOT NULL,"
    " long_sec INT (10) DEFAULT 0 NOT NULL,"
    " lat_deg INT (11) DEFAULT 0 NOT NULL,"
    " lat_min INT (10) DEFAULT 0 NOT NULL,"
    " lat_sec INT (10) DEFAULT 0 NOT NULL,"
    " PRIMARY KEY (horoscope_id, analogies, datetime))",
    "CREATE INDEX IF NOT EXISTS life_events_idx ON life_events (horoscope_id)",

    "CREATE TABLE IF NOT EXISTS house_positions ("
    " horoscope_id INT(11) not null"
    " constraint house_positions_horoscopes_id_fk references horoscopes on delete cascade,"
    " house TINYINT(2) not null,"
    " position DOUBLE not null DEFAULT 0,"
    " zodiac VARCHAR(1) DEFAULT NULL,"
    " decade VARCHAR(1) DEFAULT NULL,"
    " primary key (horoscope_id, house))",
    "CREATE INDEX IF NOT EXISTS house_positions_idx ON house_positions (horoscope_id)",

    "CREATE TABLE IF NOT EXISTS planet_positions ("
    " horoscope_id INT(11) not null"
    " constraint planet_positions_horoscopes_id_fk references horoscopes on delete cascade,"
    " planet VARCHAR(1) DEFAULT NULL,"
    " position DOUBLE not null DEFAULT 0,"
    " zodiac VARCHAR(1) DEFAULT NULL,"
    " decade VARCHAR(1) DEFAULT NULL,"
    " house TINYINT(2) not null,"
    " primary key (horoscope_id, planet))",
    "CREATE INDEX IF NOT EXISTS planet_positions_idx ON planet_positions (horoscope_id)",

    "CREATE TABLE IF NOT EXISTS house_lord_positions ("
    " horoscope_id INT(11) not null"
    " constraint house_lord_positions_horoscopes_id_fk references horoscopes on delete cascade,"
    " lord_type VARCHAR(1) DEFAULT NULL,"
    " house TINYINT(2) not null,"
    " in_house TINYINT(2),"
    " primary key (horoscope_id, lord_type, house))",
    "CREATE INDEX IF NOT EXISTS house_lord_positions_idx ON house_lord_positions (horoscope_id)",

    "CREATE TABLE IF NOT EXISTS aspects ("
    " horoscope_id INT(11) not null"
    " constraint aspects_horoscopes_id_fk references horoscopes on delete cascade,"
    " planet1 VARCHAR(1) NOT NULL,"
    " planet2 VARCHAR(1) NOT NULL,"
    " aspect VARCHAR(1) NOT NULL,"
    " angle DOUBLE NOT NULL,"
    " ratio DOUBLE NOT NULL,"
    " lower_planet VARCHAR(1) NOT NULL,"
    " approaching TINYINT(1) NOT NULL,"
    " parallel VARCHAR(1) DEFAULT NULL,"
    " primary key (horoscope_id, planet1, planet2))",
    "CREATE INDEX IF NOT EXISTS aspects_idx ON aspects (horoscope_id)",

    "CREATE TABLE IF NOT EXISTS aspect_patterns ("
    " horoscope_id INT(11) not null"
    " constraint aspect_patterns_horoscopes_id_fk references horoscopes on delete cascade,"
    " pattern VARCHAR(45) DEFAULT NULL,"
    " planets VARCHAR(12) DEFAULT NULL,"
    " primary key (horoscope_id, pattern, planets))",
    "CREATE INDEX IF NOT EXISTS aspect_patterns_idx ON aspect_patterns (horoscope_id)",

    "CREATE TABLE IF NOT EXISTS life_event_schemes ("
    " name TEXT DEFAULT NULL PRIMARY KEY,"
    " analogies VARCHAR(45) NOT NULL,"
    " determines VARCHAR(45) NOT NULL,"
    " aspect_direction TINYINT(1) NOT NULL DEFAULT 1,"
    " priority TINYINT(1) NOT NULL DEFAULT 1)",
};

// One default life-event scheme: analogies joined with ",", determining planets as their
// one-letter codes.
struct DefaultScheme {
    // The table's primary key, so two defaults with one name would leave a single row and the
    // count compared in holdsUserData would no longer match.
    const char* name; // UTF-8
    const char* analogies;
    const char* determines;
    // The defaults use -1, 0 and 1.
    int aspectDirection;
    int priority;
};

// Editing this list has two effects on existing files. init writes it only into an empty table, so
// a file that already has schemes gains nothing from a new entry. holdsUserData compares the
// stored rows with it, so a file still holding the former defaults then counts as changed by the
// user, and setAside keeps it aside instead of deleting it.
const DefaultScheme kDefaultSchemes[] = {
    {"Abortusz", "5,8,12", "", 1, 2},
    {"Anya halála", "8,10,5", "GJ", 1, 2},
    {"Anya halála 14 év alatt", "8,10,5", "GJ", 1, 1},
    {"Apa halála", "8,4,11", "GJ", 1, 2},
    {"Apa halála 14 év alatt", "8,4,11", "GJ", 1, 1},
    {"Baleset", "3,7", "C", 0, 2},
    {"Barát halála", "11,8,6", "GJ", 0, 2},
    {"Diploma", "3,9", "CF", 0, 2},
    {"Eljegyzés", "7,9,5", "", 0, 3},
    {"Első gyermek halála", "5,8,12", "GJ", 0, 1},
    {"Első gyermek születése", "5", "B", 1, 1},
    {"Első házasság", "7,9", "DF", 1, 2},
    {"Első testvér halála", "3,8,10", "GJ", 0, 2},
    {"Első testvér születése", "3,4", "BC", 1, 1},
    {"Első unoka születése", "4,9,11", "BF", 1, 2},
    {"Gyermek halála", "5,8,12", "GJ", 0, 1},
    {"Gyermek házassága", "5,11,1", "", 0, 3},
    {"Gyermek születése", "5", "B", 1, 1},
    {"Harmadik gyermek halála", "4,8,9", "GJ", 0, 1},
    {"Harmadik gyermek születése", "9,5", "B", -1, 1},
    {"Harmadik testvér születése", "7,3,4", "BC", -1, 1},
    {"Harmadik unoka születése", "1,4,9", "BF", -1, 2},
    {"Hatodik unoka születése", "7,9", "F", -1, 2},
    {"Házasság", "7,9", "DF", 0, 2},
    {"Házastárs halála", "7,2,8", "GJ", 0, 2},
    {"Ingatlan vásárlás", "2,4", "BD", 0, 2},
    {"Iskola váltás", "3,6", "C", 0, 3},
    {"Kinevezés", "9,10", "F", 0, 3},
    {"Kitelepülés", "3,9,4", "BC", 0, 2},
    {"Költözés", "3,4", "BC", 0, 3},
    {"Külföldi utazás", "3,9", "CF", 0, 3},
    {"Második gyermek halála", "2,5,7,8,12", "GJ", 0, 1},
    {"Második gyermek születése", "7,5", "B", -1, 1},
    {"Második házasság", "7,9", "DF", -1, 2},
    {"Második testvér halála", "5,8,12,3,10", "GJ", 0, 2},
    {"Második testvér születése", "3,4,5", "BC", -1, 1},
    {"Második unoka születése", "4,9,11", "BF", -1, 2},
    {"Negyedik gyermek halála", "5,6,8,11,12", "GJ", 0, 1},
    {"Negyedik gyermek születése", "5,11", "B", -1, 1},
    {"Negyedik testvér halála", "9,8,4,3,10", "GJ", 0, 2},
    {"Negyedik testvér születése", "3,4,9", "BC", -1, 1},
    {"Negyedik unoka születése", "3,4,9", "BF", -1, 2},
    {"Nevelőotthonba kerülés", "3,4,12", "", 0, 2},
    {"Névmódosítás", "3,9", "CF", 0, 2},
    {"Öngyilkossági kísérlet", "1,8", "E", 0, 2},
    {"Örökbefogadás", "3,5,9", "", 0, 2},
    {"Öröklés", "8", "", 0, 2},
    {"Ötödik gyermek halála", "1,5,8,12", "GJ", 0, 1},
    {"Ötödik gyermek születése", "1,5", "B", -1, 1},
    {"Ötödik unoka születése", "4,9,5", "BF", -1, 2},
    {"Testvér halála", "8,3,10", "GJ", 0, 1},
    {"Testvér születése", "3,4", "BC", 0, 1},
    {"Unoka születése", "4,9", "BF", 0, 2},
    {"Válás", "7,9", "DF", 0, 3},
    {"Vállalkozás", "1,5", "A", 0, 2},
    {"Vizsga", "3,12", "CF", 0, 2},
};

// Binds a default scheme's five columns in the table's order, from parameter 1.
template <typename Scheme>
void bindScheme(SQLite::Statement& q, const Scheme& s)
{
    // writeDefaults and holdsUserData both bind through here, so the placeholders of both
    // statements must stay in this order: name, analogies, determines, aspect_direction, priority.
    q.bind(1, s.name);
    q.bind(2, s.analogies);
    q.bind(3, s.determines);
    q.bind(4, s.aspectDirection);
    q.bind(5, s.priority);
}

// Opens no transaction of its own: both callers wrap it in one, so a failure halfway leaves no
// partial set of defaults behind. Both also call it on an empty table, which makes REPLACE act as
// a plain insert.
void writeDefaults(SQLite::Database& db)
{
    SQLite::Statement insert(db,
        "REPLACE INTO life_event_schemes (name, analogies, determines, aspect_direction, priority) "
        "VALUES(?, ?, ?, ?, ?)");
    for (const auto& s : kDefaultSchemes) {
        bindScheme(insert, s);
        insert.exec();
        // A statement that has run must be reset before its parameters can be bound again for the
        // next scheme.
        insert.reset();
    }
}

} // namespace

// The connection for work that changes charts. SQLite keeps the foreign_keys setting per
// connection and ignores a change to it inside a transaction, so it is set here, before any caller
// begins one. Without it the "on delete cascade" clauses do nothing, and deleting a chart would
// leave its tags, life events and derived rows behind.
SQLite::Database Horoscopes::open()
{
    SQLite::Database db = DB::open(DB::horoscopesFile);
    db.exec("PRAGMA foreign_keys = ON");
    return db;
}

// The folder counts as well as the file, because SQLite creates its journal or its write-ahead log
// and index beside the database. A writable file in a read-only folder therefore gives false.
bool userMayWrite(const QFileInfo& info)
{
    return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

namespace {

// Starts at 1 and only goes up. A read notes the value before it begins, so a later failure can be
// matched to the file the read was made on.
std::atomic<quint64> g_generation{1};

// SQLite's own word that a file is damaged.
bool isDamageCode(int code)
{
    // The low byte is the primary code and the higher bits only refine it. For example
    // SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11, which is SQLITE_CORRUPT.
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return true;
    default:
        return false;
    }
}

} // namespace

// Moves the file and its companions to a new name and returns that name, leaving nothing under the
// old one. replaceDamaged passes false for checkpointFirst, so that no log is written into a
// damaged file and the log moves along beside it. setAside passes true, since it copies the kept
// file alone afterwards; the call then throws before anything has moved if the log cannot be
// written in full.
QString Horoscopes::keepFileAside(const QString& why, bool checkpointFirst)
{
    const QString file = DB::path(DB::horoscopesFile);
    const ChartFileCheck::NoFold noFold;
    if (checkpointFirst && QFileInfo(file).isFile()) {
        // Everything committed goes into the file first, so that the file alone holds the charts
        // (a copy of it keeps what the log held); a log that cannot be emptied now leaves
        // everything where it is.
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // Another writer may hold the file (it moves with it); only a reader of an older state
        // is waited for.
        const auto whole = [&db](const char* sql) {
            SQLite::Statement q(db, sql);
            return q.executeStep() && q.getColumn(1).getInt() == q.getColumn(2).getInt();
        };
        // PASSIVE waits for nobody and is usually enough; FULL, which may wait, is tried only when
        // PASSIVE left frames behind.
        if (!whole("PRAGMA wal_checkpoint(PASSIVE)") && !whole("PRAGMA wal_checkpoint(FULL)"))
            throw Error(QStringLiteral("Cannot replace %1: it is in use").arg(file));
    }
    DB::closeKept(DB::horoscopesFile, checkpointFirst);
    // No connection opens the name while the file and its companions are between two places:
    // one would take the old log for the new file's.
    DB::holdOpen(DB::horoscopesFile);
    QString aside;
    try {
        aside = keepAside(file, why);
        // Each companion takes the kept file's new name plus its own suffix, because SQLite finds
        // a log only by the name of its database. One that cannot be renamed is deleted, and a
        // warning is logged if that fails too.
        for (const QString& suffix : DB::companionSuffixes()) {
            const QString companion = file + suffix;
            if (!QFileInfo::exists(companion) || QFile::rename(companion, aside + suffix))
                continue;
            // The index is rebuilt from the log; a log left behind would be read into the new file.
            if (!QFile::remove(companion))
                qCWarning(lcStorage).noquote() << QStringLiteral("Cannot move %1 beside %2").arg(companion, aside);
        }
    } catch (...) {
        // The hold must end on the failing way out as well, or the name would stay closed to new
        // connections.
        DB::releaseOpen(DB::horoscopesFile);
        throw;
    }
    DB::releaseOpen(DB::horoscopesFile);
    return aside;
}

// Deletes the file without keeping anything of it, so callers must know that it holds nothing
// worth keeping or that another copy exists. The kept connection is closed without writing its
// log, since the log is to go too.
void Horoscopes::removeFile()
{
    const QString file = DB::path(DB::horoscopesFile);
    const ChartFileCheck::NoFold noFold;
    DB::closeKept(DB::horoscopesFile, false);
    DB::holdOpen(DB::horoscopesFile);
    // A file that is already missing counts as removed, so companions left over from it are still
    // cleared away. If the deletion fails, the companions stay, because the log may hold committed
    // charts of the file that remains.
    const bool removed = !QFileInfo::exists(file) || QFile::remove(file);
    if (removed)
        for (const QString& suffix : DB::companionSuffixes())
            QFile::remove(file + suffix);
    DB::releaseOpen(DB::horoscopesFile);
    if (!removed)
        throw Error(QStringLiteral("Cannot replace %1").arg(file));
}

quint64 Horoscopes::generation() { return g_generation.load(); }

// To be called when the file under the name is no longer one whose ids mean the same charts.
// setAside leaves it out when it carries kept charts over with their ids.
void Horoscopes::startedAnew() { ++g_generation; }

namespace {
std::atomic<void (*)()> g_beforeReplace{nullptr};
} // namespace

void Horoscopes::setBeforeReplace(void (*ending)()) { g_beforeReplace = ending; }

// Runs the registered hook, if there is one, while the old file is still in place. The pointer is
// loaded once, so the value tested is the value called even if another thread sets it in between.
void Horoscopes::beforeReplace()
{
    if (void (*ending)() = g_beforeReplace.load())
        ending();
}

// Decides whether a failure is damage of this file and returns its description, or nothing when it
// is not. Three things must hold: a regular file is there, the failure is an SQLite exception with
// a damage code, and a check run now finds damage too. The result leads to the file being moved
// away, so a doubtful case counts as no damage.
std::optional<QString> damageOf(const QString& file, const std::exception& failure)
{
    // A missing file that cannot be made (a read-only folder) is no damage of a file.
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    const auto* e = dynamic_cast<const SQLite::Exception*>(&failure);
    if (!e || !isDamageCode(e->getErrorCode()))
        return std::nullopt;
    const QString what = QString::fromUtf8(failure.what());
    // Confirmed by the file's own check, on a connection of its own.
    try {
        // Opened directly and read-only, so the check neither creates a file nor depends on the
        // connection that just failed.
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        // quick_check yields the single row "ok" or a row for each problem; only the first row is
        // read, which is enough to decide and to name one problem in the text.
        const std::string check = db.execAndGet("PRAGMA quick_check").getString();
        if (check != "ok")
            return what + QStringLiteral(" (") + QString::fromStdString(check) + QLatin1Char(')');
    } catch (const SQLite::Exception& c) {
        // Damage can also stop the check itself, for instance when the file's header is
        // unreadable; that confirms it. Another code, such as SQLITE_BUSY, says nothing about the
        // pages, so the file is left alone.
        if (isDamageCode(c.getErrorCode()))
            return what + QStringLiteral(" (") + QString::fromUtf8(c.what()) + QLatin1Char(')');
        qCWarning(lcStorage).noquote() << QStringLiteral("%1: %2; its check could not run (%3), so it is not taken for damaged")
                                              .arg(file, what, QString::fromUtf8(c.what()));
        return std::nullopt;
    }
    qCWarning(lcStorage).noquote() << QStringLiteral("%1: %2; its check finds it sound").arg(file, what);
    return std::nullopt;
}

// Always ends by throwing when given an exception. An SQLite failure that came from the system
// gets the errno text added, for example "unable to open database file (Permission denied)", and
// keeps its error code so that callers can still sort it. Other exceptions are not caught here and
// pass through unchanged. The caller must read errno right after the failure, before another call
// overwrites it.
void rethrowWithSystemReason(const std::exception_ptr& failure, int systemError)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SQLite::Exception& e) {
        switch (e.getErrorCode() & 0xff) {
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_PERM:
            break;
        default:
            throw; // no system call failed: an errno would be an earlier one's
        }
        // Zero means no system error was recorded, so adding its text would only mislead.
        if (systemError == 0)
            throw;
        const std::string reason = std::string(e.what()) + " (" + std::strerror(systemError) + ")";
        throw SQLite::Exception(reason.c_str(), e.getErrorCode());
    }
}

namespace {

// The first query that reads the charts' pages, so that a damaged file shows at start-up and not
// at the first list.
void probeChartPages(SQLite::Database& db)
{
    // The counts are thrown away; what matters is that a damaged page or a missing table throws
    // here, inside the try block of init.
    db.execAndGet("SELECT COUNT(*) FROM horoscopes");
    db.execAndGet("SELECT COUNT(*) FROM life_event_schemes");
}

} // namespace

// Ends in one of three ways: it returns with the file usable, it returns after a notice when the
// file is read-only, or it throws. Damage goes to replaceDamaged, where an empty question means an
// Error and no replacement. It can run more than once in a run, as setAside calls it after each
// replacement.
void Horoscopes::init(const KeepAsideQuestion& ask)
{
    qCInfo(lcStorage).noquote() << QStringLiteral("Init horoscopes DB");
    // A connection kept from before belongs to the file that stood here then, which may have been
    // written over since: its log is left where it is, not written into what stands here now.
    DB::closeKept(DB::horoscopesFile, false);
    // Both flags describe the file found by an earlier call, so they are cleared before the file
    // now in place is looked at.
    DB::setReadOnly(DB::horoscopesFile, false);
    DB::setWriteAhead(DB::horoscopesFile, false);
    const QString file = DB::path(DB::horoscopesFile);
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        qCInfo(lcStorage).noquote() << QStringLiteral("Chart database %1 not found; creating a new one").arg(file);
    // Stays empty unless the file is to be replaced; every other outcome returns or throws before
    // the end of the function.
    std::optional<QString> damage;
    try {
        if (info.exists() && !info.isFile()) {
            // Something else stands under the name, such as a folder. It is marked here directly
            // because damageOf reports no damage for anything but a regular file.
            damage = QStringLiteral("not a file");
        } else if (info.exists() && !userMayWrite(info)) {
            // The user may read it but not change it: the charts list and open, nothing is written.
            DB::setReadOnly(DB::horoscopesFile, true);
            if (const QString why = DB::pendingRecovery(DB::horoscopesFile); !why.isEmpty()) {
                // Sound as far as anyone knows: what it needs is a write, which is no keep-aside's
                // business. Every read of it says why it fails, and nothing beside it is touched.
                qCWarning(lcStorage).noquote() << QStringLiteral("Chart database %1 needs a recovery it cannot have here: %2")
                                                      .arg(file, why);
                StartupNotices::add(Texts::pick(
                    QStringLiteral("A horoszkóp-adatbázis (%1) helyreállításra szorul, amit a csak olvasható mappa vagy fájl "
                                   "nem enged: %2. Amíg írható helyen meg nem nyitják, egyetlen horoszkóp sem látszik belőle.")
                        .arg(file, why),
                    QStringLiteral("The chart database (%1) needs a recovery that a read-only folder or file does not allow: "
                                   "%2. No chart of it is shown until it is opened where it may be written.")
                        .arg(file, why)));
                return;
            }
            // The schema step is skipped because it writes. A file that lacks one of the probed
            // tables therefore fails in the probe and goes on to the catch below.
            SQLite::Database db = open();
            probeChartPages(db);
            qCWarning(lcStorage).noquote() << QStringLiteral("Chart database %1 is read-only: opened read-only").arg(file);
            StartupNotices::add(Texts::pick(
                QStringLiteral("A horoszkóp-adatbázis csak olvasható (%1): a horoszkópok megnyithatók, de semmi sem menthető.").arg(file),
                QStringLiteral("The chart database is read-only (%1): charts open, but nothing can be saved.").arg(file)));
            return;
        } else {
            {
                // The inner block closes this connection before keepOpen makes the one that stays
                // for the run.
                SQLite::Database db = open();
                init(db);
                probeChartPages(db);
            }
            DB::keepOpen(DB::horoscopesFile);
            return;
        }
    } catch (const std::exception& e) {
        damage = damageOf(file, e);
        if (!damage)
            throw Error(QStringLiteral("Cannot prepare the chart database %1: %2").arg(file, QString::fromUtf8(e.what())));
    }
    replaceDamaged(file, *damage, ask);
}

// For a failure met outside init. False means the file was not found damaged and nothing was
// touched, so the caller still has the failure to deal with; true means a new, empty database now
// stands in its place.
bool Horoscopes::replaceDamaged(const std::exception& failure, const KeepAsideQuestion& ask)
{
    const QString file = DB::path(DB::horoscopesFile);
    const std::optional<QString> damage = damageOf(file, failure);
    if (!damage)
        return false;
    replaceDamaged(file, *damage, ask);
    return true;
}

// Until the question has been answered with yes, nothing on disk changes: without a question it
// throws Error, and on a no it throws StartupDeclined. After a yes the order matters: the hook
// runs while the old file is in place, the file is moved, and the generation goes up before the
// new file is opened.
void Horoscopes::replaceDamaged(const QString& file, const QString& damage, const KeepAsideQuestion& ask)
{
    // init(db) skips write-ahead mode while this flag is set, so a flag left from the old file
    // would carry over to the new one.
    DB::setReadOnly(DB::horoscopesFile, false);
    qCWarning(lcStorage).noquote() << QStringLiteral("Chart database %1 cannot be used: %2").arg(file, damage);
    if (!ask)
        throw Error(QStringLiteral("Cannot prepare the chart database %1: %2").arg(file, damage));
    if (!ask(file, damage)) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Chart database %1 left as it is; start-up ends").arg(file);
        throw StartupDeclined(QStringLiteral("The chart database %1 cannot be used").arg(file).toStdString());
    }
    beforeReplace();
    const QString aside = keepFileAside(QStringLiteral("damaged"), false);
    startedAnew();
    qCWarning(lcStorage).noquote()
        << QStringLiteral("Chart database %1 kept aside as %2; starting with a new one").arg(file, aside);
    // The name alone: the folder is the one it was in, and the log holds the full path.
    const QString name = QFileInfo(aside).fileName();
    StartupNotices::addOfChartFile(Texts::pick(
        QStringLiteral("A sérült horoszkóp-adatbázis ugyanabban a mappában megmaradt ezen a néven: %1. Új, üres adatbázis készült.").arg(name),
        QStringLiteral("The damaged chart database was kept in the same folder as %1. A new, empty database was created.").arg(name)));
    try {
        {
            SQLite::Database db = open();
            init(db);
        }
        DB::keepOpen(DB::horoscopesFile);
    } catch (const SQLite::Exception& e) {
        throw Error(QStringLiteral("Cannot create the chart database %1: %2").arg(file, QString::fromUtf8(e.what())));
    }
}

bool Horoscopes::isReadOnly()
{
    return DB::isReadOnly(DB::horoscopesFile);
}

// A guard to call before a write: it throws with a text for the user, in the language in use,
// where SQLite would fail later with its own message.
void Horoscopes::checkWritable()
{
    if (isReadOnly())
        throw Error(Texts::pick(
            QStringLiteral("A horoszkóp-adatbázis csak olvasható (%1), ezért nem menthető.").arg(DB::path(DB::horoscopesFile)),
            QStringLiteral("The chart database is read-only (%1); nothing can be saved.").arg(DB::path(DB::horoscopesFile))));
}

// Replaces the whole scheme table, the user's own schemes included, with the defaults.
void Horoscopes::resetLifeEvents()
{
    SQLite::Database db = open();
    resetLifeEvents(db);
}

// Tells setAside whether the file is worth keeping: true for at least one chart, or for schemes
// that differ in any way from the defaults. A missing file gives false. The connection is
// read-only, so asking changes no chart or scheme.
bool Horoscopes::holdsUserData()
{
    if (!QFileInfo(DB::path(DB::horoscopesFile)).isFile())
        return false;
    SQLite::Database db = DB::open(DB::horoscopesFile, SQLite::OPEN_READONLY);
    // Counting rows of a table that does not exist would throw, and a file need not have the full
    // schema yet.
    const auto tableExists = [&](const char* name) {
        SQLite::Statement q(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
        q.bind(1, name);
        return q.executeStep() && q.getColumn(0).getInt() > 0;
    };
    if (tableExists("horoscopes") && db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt64() > 0)
        return true;
    if (!tableExists("life_event_schemes"))
        return false;
    // A different number already proves a change, an emptied table included. With equal numbers
    // each default must still be found with all five values: renaming one scheme keeps the count,
    // but the lookup of the old name then gives 0.
    if (db.execAndGet("SELECT COUNT(*) FROM life_event_schemes").getInt64() != qint64(std::size(kDefaultSchemes)))
        return true;
    SQLite::Statement same(db,
                           "SELECT COUNT(*) FROM life_event_schemes WHERE name = ? AND analogies = ? AND determines = ?"
                           " AND aspect_direction = ? AND priority = ?");
    for (const auto& d : kDefaultSchemes) {
        bindScheme(same, d);
        same.executeStep();
        const bool found = same.getColumn(0).getInt() == 1;
        same.reset();
        if (!found)
            return true;
    }
    return false;
}

// Puts a fresh database in place and returns the name of the kept file, or an empty text when
// there was nothing to keep and the file was deleted. With ids in keep, the new file holds those
// charts with all their rows and also the user's schemes; without them it starts empty. If
// carrying the charts over fails, an empty database is made and the failure is still thrown, while
// the old file stays under its new name.
QString Horoscopes::setAside(const QString& why, const QList<qint64>& keep)
{
    beforeReplace();
    const QString file = DB::path(DB::horoscopesFile);
    QString aside;
    if (holdsUserData()) {
        aside = keepFileAside(why, true);
        qCInfo(lcStorage).noquote() << QStringLiteral("Chart database %1 kept aside as %2").arg(file, aside);
    } else {
        removeFile();
    }
    // A copy keeping charts keeps their ids, and AUTOINCREMENT gives no other chart an id of the
    // old file; anything else starts a file whose ids mean other charts.
    if (aside.isEmpty() || keep.isEmpty())
        startedAnew();
    if (!aside.isEmpty() && !keep.isEmpty()) {
        // A copy of the whole file, then the charts not kept taken out (their rows go with them), so
        // the kept ones keep every row and their ids: open copies of them stay valid.
        try {
            if (!QFile::copy(aside, file))
                throw Error(QStringLiteral("Cannot copy %1 to %2").arg(aside, file));
            // The working copy must be writable whatever permissions came with the kept file;
            // group and others get none.
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            SQLite::Database db = open();
            SQLite::Transaction transaction(db);
            // A temporary table takes a list of any length, where a list of placeholders would
            // meet SQLite's limit on parameters. It belongs to this connection and vanishes with
            // it.
            db.exec("CREATE TEMP TABLE kept (id INTEGER PRIMARY KEY)");
            // An id given twice is ignored the second time, and one that matches no chart has no
            // effect on the delete.
            SQLite::Statement add(db, "INSERT OR IGNORE INTO kept (id) VALUES (?)");
            for (const qint64 id : keep) {
                add.bind(1, static_cast<int64_t>(id));
                add.exec();
                add.reset();
            }
            // The rows of the other tables go through the cascade, which works because open
            // switched foreign keys on.
            db.exec("DELETE FROM horoscopes WHERE id NOT IN (SELECT id FROM kept)");
            transaction.commit();
        } catch (const std::exception& e) {
            // The kept-aside file holds everything; the working copy starts empty instead.
            qCWarning(lcStorage).noquote()
                << QStringLiteral("Keeping charts in the new chart database failed: ") + QString::fromUtf8(e.what());
            // The connection and its transaction were closed on leaving the try block, so the
            // half-made copy can be deleted. The generation goes up only now, because the ids were
            // to stay valid until the copy failed.
            removeFile();
            startedAnew();
            init();
            throw;
        }
    }
    // Also needed after a successful copy: it sets the write-ahead mode, adds missing tables and
    // opens the connection kept for the run.
    init();
    return aside;
}

// Brings an open database up to the schema and may be repeated on the same file. If a statement
// throws, the transaction is undone as it goes out of scope.
void Horoscopes::init(SQLite::Database& db)
{
    // Once per file, outside any transaction: the window reads beside a sync's long merge.
    if (!DB::isReadOnly(DB::horoscopesFile))
        DB::setWriteAhead(DB::horoscopesFile, DB::writeAhead(db));
    // One transaction: the schema is never left half made, and one commit is one sync.
    SQLite::Transaction transaction(db);
    for (const char* sql : kSchema)
        db.exec(sql);
    // Only into an empty table: the user's edits and deletions of the defaults stay; "Restore"
    // on the scheme page brings the defaults back.
    if (db.execAndGet("SELECT COUNT(*) FROM life_event_schemes").getInt64() == 0)
        writeDefaults(db);
    transaction.commit();
}

void Horoscopes::resetLifeEvents(SQLite::Database& db)
{
    // IMMEDIATE takes the write lock at the start, so a busy database fails here, before any
    // scheme is deleted. The delete and the refill commit together, and readers never see an empty
    // table.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    db.exec("DELETE FROM life_event_schemes");
    writeDefaults(db);
    transaction.commit();
}

} // namespace orvelle
