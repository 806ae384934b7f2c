#pragma once
// The gazetteer "cities.db": installed from the shipped asset, and asked for the city nearest a place.
#include "core/places/geo_location.h"

#include <QString>
#include <optional>

namespace orvelle {

class Cities {
public:
    // Installs the gazetteer when the file is missing, empty, without any table or without a
    // named city; logs "Init cities DB", then "Copy cities DB" or "Cities DB exists". A file
    // changed since it was last found sound is checked (quick_check): one that cannot be read as
    // a gazetteer, or a folder in its place, is kept aside (keepAside) and the shipped copy
    // installed, with the settlements the user added carried over when the old file can still be
    // read; a startup notice names the kept-aside file. A repair the exit cut short (the window
    // closed meanwhile) is finished from the kept-aside file at the next start, whose notice says
    // so. Errors of the copy pass to the caller. The shipped copy is "db/cities.db" among the
    // assets unless another file is named.
    static void init(const QString& asset = QString());

    // Replaces a gazetteer file with the shipped copy (atomically: written beside it, then
    // renamed over it) and records it (copyShipped). Connections to the file must be closed first.
    static void reset(const QString& file, const QString& asset = QString());

    // The gazetteer city closest to the coordinate within 25 miles, if any.
    static std::optional<GeoLocation> nearest(double latitude, double longitude);
};

} // namespace orvelle
