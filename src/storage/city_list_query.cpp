#include "storage/city_list_query.h"

#include "storage/horoscope_store.h"
#include "storage/like_pattern.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace orvelle {

namespace {

DMS angle(const SQLite::Column& c)
{
    return c.isNull() ? DMS() : DMS::fromDouble(c.getDouble());
}

const std::string columns = "SELECT id, name, country, time_zone_name, latitude, longitude";
// Namesakes by row id: the shipped gazetteer numbers its rows largest place first. The name
// index holds the row id after the name, so the order is still read from it.
const std::string order = " ORDER BY name COLLATE LOCALIZED ASC, id ASC LIMIT ? OFFSET ?";

CityDTO cityOf(SQLite::Statement& q)
{
    CityDTO city;
    if (!q.getColumn(0).isNull())
        city.id = q.getColumn(0).getInt64();
    city.name = HoroscopeStore::columnText(q.getColumn(1));
    city.country = HoroscopeStore::columnText(q.getColumn(2));
    city.timeZone = HoroscopeStore::columnText(q.getColumn(3));
    city.latitude = angle(q.getColumn(4));
    city.longitude = angle(q.getColumn(5));
    return city;
}

} // namespace

void ensureCityNameIndex(SQLite::Database& db)
{
    db.exec("CREATE INDEX IF NOT EXISTS cities_name_localized ON cities (name COLLATE LOCALIZED)");
}

int countCities(SQLite::Database& db, const QString& search)
{
    if (search.isEmpty())
        return db.execAndGet("SELECT COUNT(*) FROM cities").getInt();
    SQLite::Statement q(db, "SELECT COUNT(*) FROM cities WHERE ULIKE(name, ?)");
    q.bind(1, likePatternContaining(search));
    q.executeStep();
    return q.getColumn(0).getInt();
}

QList<CityDTO> citiesPage(SQLite::Database& db, const QString& search, int offset, int limit)
{
    SQLite::Statement q(db, columns + " FROM cities" + (search.isEmpty() ? std::string() : " WHERE ULIKE(name, ?)") + order);
    int n = 1;
    if (!search.isEmpty())
        q.bind(n++, likePatternContaining(search));
    q.bind(n++, limit);
    q.bind(n, offset);
    QList<CityDTO> rows;
    while (q.executeStep())
        rows.append(cityOf(q));
    return rows;
}

CitySearch searchCities(SQLite::Database& db, const QString& search, int limit)
{
    // Every row: the count comes from the table's own tree, the page from the name index.
    if (search.isEmpty())
        return {countCities(db, search), citiesPage(db, search, 0, limit)};
    // The window's count is taken over every match before the page is cut; no row on the first
    // page means no match at all.
    SQLite::Statement q(db, columns + ", COUNT(*) OVER () FROM cities WHERE ULIKE(name, ?)" + order);
    q.bind(1, likePatternContaining(search));
    q.bind(2, limit);
    q.bind(3, 0);
    CitySearch found;
    while (q.executeStep()) {
        found.count = q.getColumn(6).getInt();
        found.rows.append(cityOf(q));
    }
    return found;
}

} // namespace orvelle
