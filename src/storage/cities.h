#pragma once
// The gazetteer "cities.db": installed from the shipped asset, and asked for the city nearest a place.
#include "core/places/geo_location.h"

#include <QString>
#include <optional>

namespace orvelle {

class Cities {
public:
    // Installs the gazetteer when the file is missing, empty, without any table or without a
    // named city (a file with other tables but no cities is an error and is kept); logs
    // "Init cities DB", then "Copy cities DB" or "Cities DB exists". Errors pass to the caller.
    // The shipped copy is "db/cities.db" among the assets unless another file is named.
    static void init(const QString& asset = QString());

    // Replaces a gazetteer file with the shipped copy (atomically: written beside it, then
    // renamed over it). Connections to the file must be closed first.
    static void reset(const QString& file, const QString& asset = QString());

    // The gazetteer city closest to the coordinate within 25 miles, if any.
    static std::optional<GeoLocation> nearest(double latitude, double longitude);
};

} // namespace orvelle
