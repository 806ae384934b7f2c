#pragma once
#include <QString>

namespace orvelle {

// Offline coordinates-to-zone lookup over the boundary asset "tz/zones.bin".
// The asset is loaded on first use, once per process; lookups are thread-safe.
class TimeZoneLookup
{
public:
    // Time-zone database name at a point (degrees, north and east positive). Outside every
    // zone's territory the nautical zone of the longitude ("Etc/GMT-1" for 7.5..22.5 E).
    // Throws Error for a coordinate out of range or not a number, or when the asset is unreadable
    // or damaged; such an asset is read once, and each later lookup repeats its error.
    static QString zoneAt(double latitude, double longitude);
    // The same over another copy of the asset (a file to check), loaded once per process.
    static QString zoneAt(const QString& assetFile, double latitude, double longitude);

    // The nautical zone of a longitude: 15-degree bands centred on multiples of 15;
    // a longitude on a band edge belongs to the band east of it, 180 to "Etc/GMT+12". NaN or a
    // longitude outside -180..180 is an Error.
    static QString nauticalZone(double longitude);
};

} // namespace orvelle
