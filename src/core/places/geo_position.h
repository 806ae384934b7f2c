#pragma once
// A coordinate in decimal degrees, always longitude first; east and north positive.
#include "core/json_fwd.h"

#include <QString>

namespace orvelle {

class GeoPosition {
public:
    GeoPosition() = default;
    GeoPosition(double longitude, double latitude, double altitude = 0.0)
        : longitude(longitude), latitude(latitude), altitude(altitude) {}

    // From degrees, minutes and seconds of longitude and latitude; altitude 0. A coordinate is
    // negative when any of its fields is (a value between -1 and 0 carries its sign on the
    // minutes or seconds); seconds may carry decimals.
    static GeoPosition angle(int longitudeDegrees, int longitudeMinutes, double longitudeSeconds,
                             int latitudeDegrees, int latitudeMinutes, double latitudeSeconds);

    // {"longitude", "latitude", "altitude"}, each a real.
    Json toMap() const;
    // Absent keys give 0.0; a present value that is not a real, or a coordinate out of range,
    // is an Error.
    static GeoPosition fromMap(const Json& map);

    // An Error naming the coordinate unless the latitude lies within -90..90 and the longitude
    // within -180..180 (a value that is not a number lies in neither).
    void checkRange() const;

    // The time-zone name of the coordinate (offline lookup).
    QString toTimeZoneName() const;

    GeoPosition copyWith() const { return *this; }

    // Latitude first: hemisphere letter, blank, the absolute angle text; " - "; the same for
    // the longitude. Letters of the current language (N/S, E/W or É/D, K/NY).
    QString toString() const;

    bool operator==(const GeoPosition& other) const = default;

    double longitude = 0.0;
    double latitude = 0.0;
    double altitude = 0.0;
};

} // namespace orvelle
