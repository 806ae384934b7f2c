/*
 * Builds a place record from texts, coordinates and a time offset, and converts it to and from a
 * JSON map. Both angle and fromMap end in the main constructor, so its checks and its choice of
 * zone apply however the record is made. toMap and fromMap share their key names, which must
 * change together.
 */
#include "core/places/geo_location.h"
#include "core/json.h"

#include <limits>

namespace orvelle {

namespace {

// No zone is a day away from UTC; a larger offset is a damaged value, not a time shift.
constexpr int kMaxOffsetSeconds = 86400;

// Checked before the zone name is looked up from the coordinate.
const GeoPosition& checked(const GeoPosition& position, int timezoneOffset)
{
    position.checkRange();
    // Both limits are accepted: 86400 passes and 86401 throws.
    if (timezoneOffset < -kMaxOffsetSeconds || timezoneOffset > kMaxOffsetSeconds)
        throw Error(QStringLiteral("\"timezoneOffset\": %1 seconds is outside -%2..%2")
                        .arg(timezoneOffset)
                        .arg(kMaxOffsetSeconds));
    // Handing the argument back lets the checks run inside the constructor's initializer list.
    return position;
}

} // namespace

// An empty zone name is replaced by the one found from the position; the offset is stored as given
// and not derived from the zone.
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

Json GeoLocation::toMap() const
{
    // The JSON type keeps insertion order, so the order of these lines is the order in the written
    // text.
    Json map = Json::object();
    map["city"] = toStd(city);
    map["country"] = toStd(country);
    map["position"] = position.toMap();
    map["timezone"] = toStd(timezone);
    map["timezoneOffset"] = timezoneOffset;
    return map;
}

GeoLocation GeoLocation::fromMap(const Json& map)
{
    if (!map.is_object())
        throw Error(QStringLiteral("A place must be a map, found %1")
                        .arg(QString::fromUtf8(map.type_name())));
    // An absent text key reads as empty, which for the zone makes the constructor look it up.
    auto text = [&](const char* key) { return json::has(map, key) ? json::string(map, key) : QString(); };
    const GeoPosition position = json::has(map, "position")
        ? GeoPosition::fromMap(json::object(map, "position"))
        : GeoPosition();
    qint64 offset = 0;
    if (json::has(map, "timezoneOffset")) {
        offset = json::integer(map, "timezoneOffset");
        // Tested while still 64 bits wide: 4294967296 could otherwise narrow to 0 and pass the
        // constructor's check.
        if (offset < std::numeric_limits<int>::min() || offset > std::numeric_limits<int>::max())
            throw Error(QStringLiteral("\"timezoneOffset\": out of range: %1").arg(offset));
    }
    return GeoLocation(text("city"), position, text("country"), text("timezone"), int(offset));
}

QString GeoLocation::toString() const
{
    // A missing name or country reads as nothing, and leaves no separator behind.
    const bool hasCity = !city.trimmed().isEmpty();
    const bool hasCountry = !country.trimmed().isEmpty();
    // Trimming only decides whether a text counts as blank; the texts are joined as stored.
    if (hasCity && hasCountry)
        return city + QStringLiteral(", ") + country;
    return hasCity ? city : hasCountry ? country : QString();
}

} // namespace orvelle
