#pragma once
// The schema of the chart database and its default life-event schemes.
#include <QFileInfo>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include <SQLiteCpp/Database.h>
#include <QtGlobal>
#include <exception>
#include <stdexcept>

namespace orvelle {

// The user chose to quit rather than keep a damaged database aside.
class StartupDeclined : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why a database failed, when the failure is damage: SQLite reported the file malformed or no
// database, and a check of the file (PRAGMA quick_check on a connection of its own) confirms it.
// None for every other failure (a file that cannot be opened, no file descriptor left, a journal
// that cannot be made, a full disk, a lock): those say nothing of the file's contents.
std::optional<QString> damageOf(const QString& file, const std::exception& failure);

// A failure's text with the system's reason (errno) of an open or write that the system refused,
// which SQLite's own text ("unable to open database file") leaves out. SQLite errors keep their
// code. Others, and a reason of 0, are passed on as they are.
[[noreturn]] void rethrowWithSystemReason(const std::exception_ptr& failure, int systemError);

// True when the user may change the file: it and its folder are writable (SQLite writes its
// journal beside the file).
bool userMayWrite(const QFileInfo& file);

class Horoscopes {
public:
    // A connection to the chart database (DB::open) with foreign keys enforced.
    static SQLite::Database open();

    // Asked when the chart database cannot be opened or is damaged: true keeps the file aside
    // and starts with a new database, false ends start-up.
    using KeepAsideQuestion = std::function<bool(const QString& file, const QString& reason)>;

    // Start-up, and again after the file was deleted: logs "Init horoscopes DB", creates
    // what is missing and writes the default schemes into an empty scheme table. A file the user
    // may not write is opened read-only (DB::setReadOnly) and nothing is written. A file that
    // cannot be opened or is damaged (a folder in its place too) goes to the question: kept
    // aside (keepAside) and replaced by a new database, or StartupDeclined. Without a question,
    // or when the failure is no damage (a lock, a full disk), an Error naming the file.
    static void init(const KeepAsideQuestion& ask = {});
    // Start-up's answer to damage that a read after init meets (the open-chart manager's first
    // reads reach pages that init's own do not): init's question, keep-aside and new database.
    // False when the failure is no damage, which the caller passes on.
    static bool replaceDamaged(const std::exception& failure, const KeepAsideQuestion& ask);
    // Which chart database file the run uses: counted up whenever the file is replaced by a new
    // one (kept aside as damaged, or set aside for an account without its charts), so that an id
    // read from an earlier file is never taken for a row of the new one. Any thread.
    static quint64 generation();
    // The file was replaced by a new one: the ids read so far belong to no row of it.
    static void startedAnew();
    // Called on the replacing thread before the file is set aside or kept aside as damaged: a
    // writer outside the saves (the chart sync's merge) ends there first, so that nothing it
    // writes lands in the file that replaces this one, and what describes the file alone (the
    // last-sync stamp) goes with it. Set once, before any such writer runs.
    static void setBeforeReplace(void (*ending)());
    static void beforeReplace();

    // True while the chart database is open read-only.
    static bool isReadOnly();
    // The error a write meets while the database is read-only; nothing when it is not.
    static void checkWritable();
    // The restore-defaults action of the scheme settings.
    static void resetLifeEvents();

    // True when the chart database holds anything of the user's: a chart, or life-event schemes
    // other than the defaults. False when there is no file.
    static bool holdsUserData();
    // Starts a new chart database when the account changes, without losing the old one: a file
    // holding user data is renamed to "horoscopes.db.<why>-YYYYMMDD-HHMMSS" in the same folder (a
    // file holding none is replaced). The charts of `keep` stay in the new database with their
    // ids, tags, life events and derived rows, and with the life-event schemes; otherwise it has
    // the default schemes only. Returns the kept-aside file's path, or an empty text when nothing
    // was kept aside. A failure before the rename leaves the database as it was.
    static QString setAside(const QString& why, const QList<qint64>& keep = {});

    // Moves the chart database with the companions its write-ahead log keeps beside it to
    // "horoscopes.db.<why>-YYYYMMDD-HHMMSS" (and that name with the companions' suffixes); no
    // connection opens the file meanwhile. With checkpointFirst everything committed is first
    // written into the file itself, so that it alone holds the charts; an Error, with nothing
    // moved, when that cannot be done now. Returns the new path.
    static QString keepFileAside(const QString& why, bool checkpointFirst);
    // Removes the chart database and its companions (a file holding nothing of the user's).
    static void removeFile();

    // Switches the chart database to its write-ahead log (once per file) unless it is open
    // read-only, creates the tables and indexes (each only when missing) and writes the default
    // schemes when the scheme table is empty, on an open connection to the chart database.
    static void init(SQLite::Database& db);
    // Leaves exactly the default schemes, in one transaction; charts are not touched.
    static void resetLifeEvents(SQLite::Database& db);

private:
    static void replaceDamaged(const QString& file, const QString& damage, const KeepAsideQuestion& ask);
};

} // namespace orvelle
