// A filter tree, as the detailed search stores and imports it: turned into the chart list's
// SQL and run on a small chart database.
#include "core/db.h"
#include "core/errors.h"
#include "core/json.h"
#include "fuzz_support.h"
#include "storage/chart_list_query.h"
#include "storage/horoscopes.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace orvelle;

namespace {

std::unique_ptr<SQLite::Database> s_db;

// Rows for the functions of the conditions to work on; what they match does not matter.
void fillDatabase(SQLite::Database& db)
{
    db.exec(R"SQL(
        INSERT INTO horoscopes (id, name, date_time, time_zone_name) VALUES
            (1, 'bence', 100, 'Europe/Budapest'), (2, 'Ádám', 200, 'Europe/Budapest'), (3, NULL, 0, '');
        INSERT INTO tags VALUES (1, 'B'), (2, 'A'), (3, 'O''Brien');
        INSERT INTO planet_positions (horoscope_id, planet, position, zodiac, decade, house) VALUES
            (1, 'A', 135.5, 'e', 'i', 10), (2, 'B', 100.0, 'd', 'd', 12), (3, 'L', 359.9, 'l', 'h', 1);
        INSERT INTO house_positions (horoscope_id, house, position, zodiac, decade) VALUES
            (1, 1, 40.5, 'b', 'f'), (2, 10, 200.0, 'g', 'g');
        INSERT INTO house_lord_positions VALUES (1, 'A', 5, NULL), (2, 'A', 5, 7);
        INSERT INTO aspects VALUES (1, 'A', 'B', 'M', 10, 0.5, 'A', -1, ''), (2, 'B', 'C', 'W', 178, 0.8, 'B', 1, '');
        INSERT INTO aspect_patterns VALUES (1, 'stellium', 'ABCD'), (2, 'T''square', 'EFG');
    )SQL");
}

} // namespace

void fuzz::prepare()
{
    DB::initPath();
    QFile::remove(DB::path(DB::horoscopesFile));
    Horoscopes::init();
    s_db = std::make_unique<SQLite::Database>(DB::open(DB::horoscopesFile, SQLite::OPEN_NOMUTEX));
    fillDatabase(*s_db);
}

int fuzz::testOne(const uint8_t* data, size_t size)
{
    SqlText query;
    try {
        query = ChartListQuery::select(parseJson(fuzz::text(data, size)));
    } catch (const Error&) {
        return 0;
    }
    sqlite3* handle = s_db->getHandle();
    const QByteArray sql = query.sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        // Within the nesting cap a tree both very wide and deep can still outgrow SQLite's parser:
        // that is a clear error, not a fault.
        const char* message = sqlite3_errmsg(handle);
        if (std::strstr(message, "parser stack overflow") || std::strstr(message, "Expression tree is too large"))
            return 0;
        std::fprintf(stderr, "the filter's SQL does not prepare: %s\n%s\n", message, sql.constData());
        std::abort();
    }
    ChartListQuery::bind(statement, query.params);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "the filter's SQL fails: %s\n%s\n", sqlite3_errmsg(handle), sql.constData());
        std::abort();
    }
    return 0;
}
