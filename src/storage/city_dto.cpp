/*
 * Stores one settlement in the gazetteer or deletes it. The overloads without a connection open
 * one for that call and hand it on. A set id makes save an update; without one it inserts, and
 * remove does nothing.
 */
#include "storage/city_dto.h"

#include "core/db.h"
#include "core/errors.h"
#include "core/places/geo_position.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace orvelle {

qint64 CityDTO::save()
{
    SQLite::Database db = DB::open(DB::citiesFile);
    return save(db);
}

void CityDTO::remove() const
{
    SQLite::Database db = DB::open(DB::citiesFile);
    remove(db);
}

qint64 CityDTO::save(SQLite::Database& db)
{
    GeoPosition(longitude.toDouble(), latitude.toDouble()).checkRange();
    // Both statements take the same first five parameters in the same order, so they share the
    // binds below; only the update has a sixth.
    SQLite::Statement s(db, id ? "UPDATE cities SET name = ?, country = ?, time_zone_name = ?, latitude = ?, "
                                 "longitude = ? WHERE id = ?"
                               : "INSERT INTO cities (name, country, time_zone_name, latitude, longitude) "
                                 "VALUES(?, ?, ?, ?, ?)");
    s.bind(1, name.toStdString());
    s.bind(2, country.toStdString());
    s.bind(3, timeZone.toStdString());
    s.bind(4, latitude.toDouble());
    s.bind(5, longitude.toDouble());
    if (id) {
        s.bind(6, static_cast<int64_t>(*id));
        if (s.exec() == 0)
            throw Error(QStringLiteral("No settlement with id %1").arg(*id));
    } else {
        s.exec();
        // Keeping the new row id makes a second save of this object update its row, not insert a
        // duplicate.
        id = db.getLastInsertRowid();
    }
    return *id;
}

void CityDTO::remove(SQLite::Database& db) const
{
    if (!id)
        return;
    SQLite::Statement s(db, "DELETE FROM cities WHERE id = ?");
    s.bind(1, static_cast<int64_t>(*id));
    s.exec();
}

} // namespace orvelle
