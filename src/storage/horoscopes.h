#pragma once
// The schema of the chart database and its default life-event schemes.
#include <QString>

#include <SQLiteCpp/Database.h>

namespace orvelle {

class Horoscopes {
public:
    // A connection to the chart database (DB::open) with foreign keys enforced.
    static SQLite::Database open();

    // Start-up, and again after the file was deleted: logs "Init horoscopes DB", creates
    // what is missing and writes the default schemes. A file that is not a database is an
    // Error naming the file.
    static void init();
    // The restore-defaults action of the scheme settings.
    static void resetLifeEvents();

    // Creates the tables and indexes (each only when missing) and writes the default
    // schemes again, on an open connection to the chart database.
    static void init(SQLite::Database& db);
    // Leaves exactly the default schemes, in one transaction; charts are not touched.
    static void resetLifeEvents(SQLite::Database& db);
};

} // namespace orvelle
