#include "core/time_zone_lookup.h"

#include "core/errors.h"

#include <cmath>

namespace orvelle {

QString TimeZoneLookup::nauticalZone(double longitude)
{
    if (longitude >= 180.0)
        return QStringLiteral("Etc/GMT+12");
    const int hoursEast = static_cast<int>(std::floor((longitude + 7.5) / 15.0));
    if (hoursEast == 0)
        return QStringLiteral("Etc/GMT");
    // The database's Etc names carry the sign of the offset inverted.
    return hoursEast > 0 ? QStringLiteral("Etc/GMT-%1").arg(hoursEast)
                         : QStringLiteral("Etc/GMT+%1").arg(-hoursEast);
}

QString TimeZoneLookup::zoneAt(double latitude, double longitude)
{
    if (!(latitude >= -90.0 && latitude <= 90.0))
        throw Error(QStringLiteral("Invalid latitude: %1").arg(latitude));
    if (!(longitude >= -180.0 && longitude <= 180.0))
        throw Error(QStringLiteral("Invalid longitude: %1").arg(longitude));
    // Until the boundary asset is in place every point answers its nautical zone.
    return nauticalZone(longitude);
}

} // namespace orvelle
