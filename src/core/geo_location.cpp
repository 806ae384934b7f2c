/*
 * Builds places from raw values, degrees and minutes, a stored map or the cities database, and
 * turns them back into maps or text. Each route ends in the first constructor below, which refuses
 * a bad coordinate or offset and fills in an empty zone name from the coordinate. The map reader
 * lets keys be absent, while the city lookup insists on the type of each column but the zone.
 */
#include "core/geo_location.h"

#include "core/db.h"

#include <SQLiteCpp/Statement.h>
#include <limits>

namespace orvelle {

namespace {

// No zone is a day away from UTC; a larger offset is a damaged value, not a time shift.
constexpr int kMaxOffsetSeconds = 86400;

// Checked before the zone name is looked up from the coordinate.
const GeoPosition& checked(const GeoPosition& position, int timezoneOffset)
{
    position.checkRange();
    if (timezoneOffset < -kMaxOffsetSeconds || timezoneOffset > kMaxOffsetSeconds)
        throw Error(QStringLiteral("\"timezoneOffset\": %1 seconds is outside -%2..%2")
                        .arg(timezoneOffset)
                        .arg(kMaxOffsetSeconds));
    return position;
}

} // namespace

// The zone lookup reads the position parameter, not the checked member. Members initialise in
// declaration order, so position has to stay declared ahead of timezone for the check to come
// first.
GeoLocation::GeoLocation(const QString& city, const GeoPosition& position, const QString& country,
                         const QString& timezone, int timezoneOffset)
    : city(city), country(country), position(checked(position, timezoneOffset)),
      timezone(timezone.isEmpty() ? position.toTimeZoneName() : timezone),
      timezoneOffset(timezoneOffset)
{
}

GeoLocation GeoLocation::angle(int longitudeDegrees, int longitudeMinutes, double longitudeSeconds,
                               int latitudeDegrees, int latitudeMinutes, double latitudeSeconds,
                               const QString& city, const QString& country,
                               const QString& timezone, int timezoneOffset)
{
    return GeoLocation(city,
                       GeoPosition::angle(longitudeDegrees, longitudeMinutes, longitudeSeconds,
                                          latitudeDegrees, latitudeMinutes, latitudeSeconds),
                       country, timezone, timezoneOffset);
}

// Writes the resolved zone name, so fromMap needs no new lookup unless that name is empty.
Json GeoLocation::toMap() const
{
    Json map = Json::object();
    map["city"] = toStd(city);
    map["country"] = toStd(country);
    map["position"] = position.toMap();
    map["timezone"] = toStd(timezone);
    map["timezoneOffset"] = timezoneOffset;
    return map;
}

// An absent or null key becomes an empty text, a default GeoPosition or offset 0; a value of the
// wrong type throws.
GeoLocation GeoLocation::fromMap(const Json& map)
{
    if (!map.is_object())
        throw Error(QStringLiteral("A place must be a map, found %1")
                        .arg(QString::fromUtf8(map.type_name())));
    auto text = [&](const char* key) { return json::has(map, key) ? json::string(map, key) : QString(); };
    const GeoPosition position = json::has(map, "position")
        ? GeoPosition::fromMap(json::object(map, "position"))
        : GeoPosition();
    qint64 offset = 0;
    if (json::has(map, "timezoneOffset")) {
        offset = json::integer(map, "timezoneOffset");
        // Compared before the cast: 4294967296 would narrow to 0 and then pass the constructor's
        // one-day limit.
        if (offset < std::numeric_limits<int>::min() || offset > std::numeric_limits<int>::max())
            throw Error(QStringLiteral("\"timezoneOffset\": out of range: %1").arg(offset));
    }
    return GeoLocation(text("city"), position, text("country"), text("timezone"), int(offset));
}

// One degree counts as 69.1 miles, and 57.3 turns degrees into radians. A city 0.3 degrees due
// north is 20.73 miles off and qualifies; at 0.4 degrees it is 27.64 and does not.
std::optional<GeoLocation> GeoLocation::nearest(double latitude, double longitude)
{
    // A flat-earth estimate in miles, good enough to name the place within 25 miles.
    static const char* sql =
        "SELECT c.name AS city, c.country, c.latitude, c.longitude, "
        "SQRT( POW(69.1 * (c.latitude - ?), 2) + POW(69.1 * (? - c.longitude) * COS(c.latitude / 57.3), 2) ) AS distance, "
        "c.time_zone_name FROM cities c WHERE distance < 25 ORDER BY distance LIMIT 1";
    // GeoPosition takes longitude first, the reverse of this method's parameters.
    GeoPosition(longitude, latitude).checkRange();
    // Read-only: a connection that created a missing gazetteer would leave an empty file, which
    // start-up would then take for an installed one.
    SQLite::Database db = DB::open(DB::citiesFile, SQLite::OPEN_READONLY);
    SQLite::Statement query(db, sql);
    query.bind(1, latitude);
    query.bind(2, longitude);
    if (!query.executeStep())
        return std::nullopt;

    // SQLite types each value rather than the column, so a NULL or a number here throws instead of
    // becoming text.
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
    // May be NULL: the empty name then makes the constructor derive the zone from the city's
    // position.
    const SQLite::Column zone = query.getColumn("time_zone_name");
    const QString timezone = zone.isText() ? QString::fromUtf8(zone.getText()) : QString();
    return GeoLocation(city, position, country, timezone, 0);
}

QString GeoLocation::toString() const
{
    return country.isEmpty() ? city : city + QStringLiteral(", ") + country;
}

} // namespace orvelle
