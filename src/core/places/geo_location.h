#pragma once
// A place: city, country, coordinate, zone name and the manual offset of the MANUAL zone rule.
#include "core/places/geo_position.h"
#include "core/json_fwd.h"

#include <QString>

namespace orvelle {

class GeoLocation {
public:
    // Without a zone name (or with an empty one) the name comes from the coordinate, so a
    // place always carries one. A coordinate out of range is an Error (GeoPosition::checkRange),
    // so is a manual offset beyond a day either way.
    GeoLocation(const QString& city, const GeoPosition& position, const QString& country = {},
                const QString& timezone = {}, int timezoneOffset = 0);

    static GeoLocation angle(int longitudeDegrees, int longitudeMinutes, double longitudeSeconds,
                             int latitudeDegrees, int latitudeMinutes, double latitudeSeconds,
                             const QString& city, const QString& country,
                             const QString& timezone = {}, int timezoneOffset = 0);

    // {"city", "country", "position", "timezone", "timezoneOffset"}.
    Json toMap() const;
    // Absent keys take their defaults; a value of the wrong type is an Error.
    static GeoLocation fromMap(const Json& map);

    GeoLocation copyWith() const { return *this; }

    // The city, and ", " and the country when there is one.
    QString toString() const;

    bool operator==(const GeoLocation& other) const = default;

    QString city;
    QString country;
    GeoPosition position;
    QString timezone;
    int timezoneOffset = 0;
};

} // namespace orvelle
