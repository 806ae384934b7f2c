#pragma once
// The one gateway to SQLite: the per-user folder of the three databases and a fresh
// connection per operation, with the program's SQL functions and collation on it.
#include <QString>
#include "core/ending.h"

#include <SQLiteCpp/Database.h>
#include <memory>

struct sqlite3;

namespace orvelle {

class DB {
public:
    static inline const QString horoscopesFile = QStringLiteral("horoscopes.db");
    static inline const QString citiesFile = QStringLiteral("cities.db");
    static inline const QString filtersFile = QStringLiteral("filters.db");

    // Finds the per-user application-support folder (created when missing).
    static void initPath();
    // Empty until initPath has run.
    static QString folder();
    // Absolute path of a database file in the folder; an Error before initPath.
    static QString path(const QString& fileName);

    // A read-write connection to the file (created when missing) with the SQL functions and
    // the LOCALIZED collation registered. Logs "Open: <folder> -> <file>". The caller closes it
    // by letting it go; SQLite errors pass as SQLite::Exception. extraFlags adds SQLite open
    // flags (SQLite::OPEN_NOMUTEX for a connection that one thread alone uses); with
    // SQLite::OPEN_READONLY the connection is read-only and a missing file is an error.
    // A read-only connection to a file the user may not write, or in a folder the user may not
    // write, meets pendingRecovery's reason as an Error naming the file: nothing is read from it.
    static SQLite::Database open(const QString& fileName, int extraFlags = 0);

    // Why the file cannot be read while the user may not write it or its folder: beside it lies a
    // rollback journal that SQLite plays back before any read (a write cut off; the file alone
    // holds pages never committed), or a log that a folder the user may not write cannot give the
    // index it is read through. Empty when nothing beside the file holds pages it depends on, or
    // when SQLite may mend the file itself.
    static QString pendingRecovery(const QString& fileName);

    // A file marked read-only is opened read-only by open(), whatever the caller asks: start-up
    // marks the chart database so when the user may not write it.
    static void setReadOnly(const QString& fileName, bool readOnly);
    static bool isReadOnly(const QString& fileName);

    // A file being put in place (the gazetteer's first copy on a worker, a restore): open() of
    // it waits until released, so no connection finds it missing or half-way, and so does a
    // second hold, so that two writers never replace it at once.
    static void holdOpen(const QString& fileName);
    static void releaseOpen(const QString& fileName);

    // A file in write-ahead-log mode (the chart database, switched by writeAhead once): readers
    // go on beside one writer, each on the last committed state. Every connection open() makes
    // to it then commits without waiting for the disk (synchronous=NORMAL: still all or nothing,
    // and kept when the process is killed), and none checkpoints by itself, on a commit or on
    // its close: the log goes into the file only through checkpoints the program asks for, and
    // the close of the connection kept for the run (keepOpen).
    static void setWriteAhead(const QString& fileName, bool writeAhead);
    static bool isWriteAhead(const QString& fileName);
    // Switches an open connection's file to write-ahead-log mode (kept in the file); false when
    // SQLite keeps another mode (a file system without shared memory), which is logged.
    static bool writeAhead(SQLite::Database& db);
    // One connection to the file held until closeKept, so that the log and its index stay
    // between the connections of each operation: without it each operation's last close would
    // write the whole log into the file and wait for the disk. Replaces one kept before.
    static void keepOpen(const QString& fileName);
    // Closes the kept connection (none: nothing). When it is the file's last connection, its
    // close writes the log into the file and removes the log and its index, unless
    // `checkpoint` is false (a damaged file is moved as it stands).
    static void closeKept(const QString& fileName, bool checkpoint = true);
    // The files SQLite keeps beside a database in write-ahead-log mode, by their suffixes: the
    // log ("-wal") and its index ("-shm"). They belong to the file and move with it.
    static QStringList companionSuffixes();

    // Deletes "horoscopes.db" and its companions when they exist (the account changed). Named
    // remove because delete is a keyword.
    static void remove();

    // While the result lives, the connection's statement stops (SQLITE_INTERRUPT) once the
    // program is ending (Ending): for a whole file's check, which the exit must not wait for.
    // Made after the connection and let go before it.
    static std::unique_ptr<Ending::OnEnding> stopOnEnding(sqlite3* handle);

    // Registers COS, SIN, SQRT, POW, LLOWER, LUPPER, REMOVE_ACCENTS, ULIKE and LOCALIZED on a
    // connection; open() does this on every connection it makes.
    static void registerFunctions(sqlite3* handle);

private:
    static QString s_folder;
};

} // namespace orvelle
