#include "storage/cities.h"

#include "core/assets.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/log.h"

#include <QFile>
#include <SQLiteCpp/Database.h>

namespace orvelle {

void Cities::init(const QString& asset)
{
    logLine(QStringLiteral("Init cities DB"));
    const QString file = DB::path(DB::citiesFile);
    if (!QFile::exists(file)) {
        reset(file, asset);
        return;
    }
    qint64 named = 0;
    {
        SQLite::Database db = DB::open(DB::citiesFile);
        // An empty file, or one without any table, is no gazetteer yet: it is installed over.
        if (db.execAndGet("SELECT COUNT(*) FROM sqlite_master").getInt64() > 0)
            named = db.execAndGet("SELECT COUNT(name) FROM cities").getInt64();
    } // closed before the file may be replaced
    if (named == 0)
        reset(file, asset);
    else
        logLine(QStringLiteral("Cities DB exists"));
}

void Cities::reset(const QString& file, const QString& asset)
{
    logLine(QStringLiteral("Copy cities DB"));
    const QString source = asset.isEmpty() ? assetPath(QStringLiteral("db/cities.db")) : asset;
    copyReplacing(source, file);
}

} // namespace orvelle
