#include "storage/cities.h"

#include "core/assets.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/log.h"
#include "storage/city_list_query.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace orvelle {

void Cities::init(const QString& asset)
{
    qCInfo(lcStorage).noquote() << QStringLiteral("Init cities DB");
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
        qCInfo(lcStorage).noquote() << QStringLiteral("Cities DB exists");
}

void Cities::reset(const QString& file, const QString& asset)
{
    qCInfo(lcStorage).noquote() << QStringLiteral("Copy cities DB");
    const QString source = asset.isEmpty() ? assetPath(QStringLiteral("db/cities.db")) : asset;
    copyReplacing(source, file);
    // The settings page reads the list in name order; without an index every page sorts the
    // whole gazetteer. Made once here, so the page does not pay for it.
    try {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
        DB::registerFunctions(db.getHandle());
        ensureCityNameIndex(db);
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Cities name index not made: ") + QString::fromUtf8(e.what());
    }
}

std::optional<GeoLocation> Cities::nearest(double latitude, double longitude)
{
    // A flat-earth estimate in miles, good enough to name the place within 25 miles.
    static const char* sql =
        "SELECT c.name AS city, c.country, c.latitude, c.longitude, "
        "SQRT( POW(69.1 * (c.latitude - ?), 2) + POW(69.1 * (? - c.longitude) * COS(c.latitude / 57.3), 2) ) AS distance, "
        "c.time_zone_name FROM cities c WHERE distance < 25 ORDER BY distance LIMIT 1";
    GeoPosition(longitude, latitude).checkRange();
    // Read-only: a connection that created a missing gazetteer would leave an empty file, which
    // start-up would then take for an installed one.
    SQLite::Database db = DB::open(DB::citiesFile, SQLite::OPEN_READONLY);
    SQLite::Statement query(db, sql);
    query.bind(1, latitude);
    query.bind(2, longitude);
    if (!query.executeStep())
        return std::nullopt;

    auto textColumn = [&](const char* name) {
        const SQLite::Column column = query.getColumn(name);
        if (!column.isText())
            throw Error(QStringLiteral("\"%1\": expected a text").arg(QString::fromUtf8(name)));
        return QString::fromUtf8(column.getText());
    };
    auto realColumn = [&](const char* name) {
        const SQLite::Column column = query.getColumn(name);
        if (!column.isFloat())
            throw Error(QStringLiteral("\"%1\": expected a real").arg(QString::fromUtf8(name)));
        return column.getDouble();
    };
    const QString city = textColumn("city");
    const QString country = textColumn("country");
    const GeoPosition position(realColumn("longitude"), realColumn("latitude"), 0.0);
    const SQLite::Column zone = query.getColumn("time_zone_name");
    const QString timezone = zone.isText() ? QString::fromUtf8(zone.getText()) : QString();
    return GeoLocation(city, position, country, timezone, 0);
}

} // namespace orvelle
