/*
 * Reads and writes a coordinate as a JSON map, checks its range, and turns it into text or a
 * time-zone name. The constructor takes its values as they come, so a coordinate is held to the
 * ranges only where checkRange is called, as fromMap does before it returns. The altitude is read
 * and written with the other two but has no range.
 */
#include "core/places/geo_position.h"
#include "core/json.h"
#include "core/printable.h"

#include "core/places/dms.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/time_zone_lookup.h"

#include <cmath>

namespace orvelle {

namespace {

double optionalReal(const Json& map, const char* key)
{
    return json::has(map, key) ? json::real(map, key) : 0.0;
}

} // namespace

GeoPosition GeoPosition::angle(int longitudeDegrees, int longitudeMinutes, double longitudeSeconds,
                               int latitudeDegrees, int latitudeMinutes, double latitudeSeconds)
{
    return GeoPosition(DMS(longitudeDegrees, longitudeMinutes, longitudeSeconds).toDouble(),
                       DMS(latitudeDegrees, latitudeMinutes, latitudeSeconds).toDouble(), 0.0);
}

Json GeoPosition::toMap() const
{
    Json map = Json::object();
    map["longitude"] = longitude;
    map["latitude"] = latitude;
    map["altitude"] = altitude;
    return map;
}

GeoPosition GeoPosition::fromMap(const Json& map)
{
    if (!map.is_object())
        throw Error(QStringLiteral("A position must be a map, found %1")
                        .arg(QString::fromUtf8(map.type_name())));
    const GeoPosition position(optionalReal(map, "longitude"), optionalReal(map, "latitude"),
                               optionalReal(map, "altitude"));
    position.checkRange();
    return position;
}

void GeoPosition::checkRange() const
{
    // Written as a negated range so that NaN, for which both comparisons are false, fails too; a
    // latitude of exactly 90 passes.
    if (!(latitude >= -90.0 && latitude <= 90.0))
        throw Error(QStringLiteral("\"latitude\": %1 is outside -90..90").arg(latitude));
    if (!(longitude >= -180.0 && longitude <= 180.0))
        throw Error(QStringLiteral("\"longitude\": %1 is outside -180..180").arg(longitude));
}

QString GeoPosition::toTimeZoneName() const
{
    return TimeZoneLookup::zoneAt(latitude, longitude);
}

QString GeoPosition::toString() const
{
    // A coordinate that is no number has no hemisphere either.
    auto part = [](double value, const QString& positive, const QString& negative) {
        if (!DoubleExtension::printable(value))
            return DoubleExtension::placeholder();
        // The letter carries the sign, so the angle text gets the absolute value: a longitude of
        // -19.5 takes the western letter and the text of 19.5. Zero counts as north or east.
        return (value >= 0 ? positive : negative) + QLatin1Char(' ') + DoubleExtension::toAngleString(std::abs(value));
    };
    return part(latitude, Texts::pick(QStringLiteral("É"), QStringLiteral("N")), Texts::pick(QStringLiteral("D"), QStringLiteral("S")))
        + QStringLiteral(" - ")
        + part(longitude, Texts::pick(QStringLiteral("K"), QStringLiteral("E")),
               Texts::pick(QStringLiteral("NY"), QStringLiteral("W")));
}

} // namespace orvelle
