// Builds the gazetteer asset from the settlement list of make_city_list.js, naming each
// settlement's time zone with the program's own coordinates-to-zone lookup.
//
// Usage: build_gazetteer cities.tsv assets/db/cities.db
#include "core/db.h"
#include "core/errors.h"
#include "core/time/time_zone_lookup.h"
#include "storage/city_list_query.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdio>

using namespace orvelle;

namespace {

// Turns a tab-separated settlement list into an SQLite file, looking up each time zone from the
// coordinates. The database is built in a temporary directory, closed, and only then copied to its
// destination, so a bad line or a failed write leaves an existing asset as it was. Errors travel
// as exceptions to main, which prints them and returns 1; a wrong number of arguments returns 2.
void build(const QString& listPath, const QString& dbPath)
{
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(listPath, list.errorString()));

    QTemporaryDir work;
    const QString tmp = work.filePath(QStringLiteral("cities.db"));
    int rows = 0;
    {
        // The enclosing block closes the database before the finished file is read back below.
        SQLite::Database db(tmp.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, "
                "time_zone_name TEXT, latitude REAL, longitude REAL)");
        // One transaction spares a disk sync per row, and rolls back by itself if a bad line
        // throws.
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db, "INSERT INTO cities (name, country, time_zone_name, latitude, longitude) "
                                     "VALUES (?, ?, ?, ?, ?)");
        QTextStream in(&list);
        int lineNumber = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            // Counted before blank lines are skipped, so that the number in an error message
            // matches the line in the list.
            ++lineNumber;
            if (line.isEmpty())
                continue;
            const QStringList f = line.split(u'\t');
            bool latOk = false, lonOk = false;
            // A missing field reads as an empty string, which fails the conversion. A line with
            // only name, country and latitude thus leaves lonOk false and is rejected, as is one
            // with a fifth field. The country may be empty, the name may not.
            const double latitude = f.value(2).toDouble(&latOk), longitude = f.value(3).toDouble(&lonOk);
            if (f.size() != 4 || f[0].isEmpty() || !latOk || !lonOk)
                throw Error(QStringLiteral("%1:%2: bad settlement line").arg(listPath).arg(lineNumber));
            insert.bind(1, f[0].toStdString());
            insert.bind(2, f[1].toStdString());
            insert.bind(3, TimeZoneLookup::zoneAt(latitude, longitude).toStdString());
            insert.bind(4, latitude);
            insert.bind(5, longitude);
            insert.exec();
            // A statement that has run must be reset before new values can be bound to it.
            insert.reset();
            ++rows;
        }
        transaction.commit();
        // The name index the settings page reads in, shipped ready so that the first start
        // does not sort the whole gazetteer.
        DB::registerFunctions(db.getHandle());
        ensureCityNameIndex(db);
        // SQLite refuses VACUUM inside a transaction, so this has to follow the commit.
        db.exec("VACUUM");
    }

    QFile built(tmp);
    if (!built.open(QIODevice::ReadOnly))
        throw Error(built.errorString());
    QSaveFile out(dbPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(built.readAll()) < 0 || !out.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(dbPath, out.errorString()));
    std::printf("%s: %d settlements\n", qPrintable(dbPath), rows);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: build_gazetteer cities.tsv cities.db\n");
        return 2;
    }
    try {
        build(args[1], args[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "build_gazetteer: %s\n", e.what());
        return 1;
    }
    return 0;
}
