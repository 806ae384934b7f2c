#include "storage/city_list_query.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace orvelle {

namespace {

std::string pattern(const QString& search)
{
    return (QStringLiteral("%") + search + QStringLiteral("%")).toStdString();
}

QString text(const SQLite::Column& c)
{
    return c.isNull() ? QString() : QString::fromUtf8(c.getText());
}

DMS angle(const SQLite::Column& c)
{
    return c.isNull() ? DMS() : DMS::fromDouble(c.getDouble());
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
    q.bind(1, pattern(search));
    q.executeStep();
    return q.getColumn(0).getInt();
}

QList<CityDTO> citiesPage(SQLite::Database& db, const QString& search, int offset, int limit)
{
    static const std::string columns = "SELECT id, name, country, time_zone_name, latitude, longitude FROM cities ";
    static const std::string order = "ORDER BY name COLLATE LOCALIZED ASC LIMIT ? OFFSET ?";
    SQLite::Statement q(db, columns + (search.isEmpty() ? std::string() : "WHERE ULIKE(name, ?) ") + order);
    int n = 1;
    if (!search.isEmpty())
        q.bind(n++, pattern(search));
    q.bind(n++, limit);
    q.bind(n, offset);
    QList<CityDTO> rows;
    while (q.executeStep()) {
        CityDTO city;
        if (!q.getColumn(0).isNull())
            city.id = q.getColumn(0).getInt64();
        city.name = text(q.getColumn(1));
        city.country = text(q.getColumn(2));
        city.timeZone = text(q.getColumn(3));
        city.latitude = angle(q.getColumn(4));
        city.longitude = angle(q.getColumn(5));
        rows.append(city);
    }
    return rows;
}

} // namespace orvelle
