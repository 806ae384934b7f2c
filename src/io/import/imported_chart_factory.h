#pragma once
// Turns the fields read from a foreign file into a checked ImportedChart holding a new,
// unsaved RadixHoroscope.
#include "io/import/legacy_import_models.h"

#include <optional>

namespace orvelle {

class ImportedChartFactory {
public:
    // Whole numbers are taken in 64 bits as the readers parse them, so that a value beyond int
    // is refused here instead of wrapping on the way in.
    struct Input {
        QString name;
        qint64 year = 0;
        qint64 month = 1;
        qint64 day = 1;
        qint64 hour = 0;
        qint64 minute = 0;
        QString sourcePath;
        QString formatTag;
        qint64 zoneOffset = 0; // seconds east of UTC
        qint64 second = 0;
        CalendarType calendarType = CalendarType::Gregorian;
        QString city;
        QString country;
        QString description;
        qint64 genderId = 0;
        int houseSystem = 80;
        bool importable = true;
        qint64 latitudeDegree = 0;
        qint64 latitudeMinute = 0;
        qint64 latitudeSecond = 0;
        qint64 longitudeDegree = 0;
        qint64 longitudeMinute = 0;
        qint64 longitudeSecond = 0;
        std::optional<GeoPosition> position;
        std::optional<QString> problem;
        QStringList tags;
        QList<LifeEventPtr> lifeEvents;
        TimeZoneType timeZoneType = TimeZoneType::ZONE;
        // Where a file tells the clock its reading was taken by apart from the zone offset above:
        // that clock's offset (seconds east of UTC) and whether it kept daylight-saving time.
        // Under zone time, the clock the file names (this offset, else the zone offset; then the
        // flag) chooses between the two readings of an hour the zone repeats; a file that names
        // neither gets the earlier one.
        std::optional<qint64> clockOffset;
        std::optional<bool> daylightSaving;
    };

    // Format errors: "Érvénytelen dátum vagy idő." for a field out of its range, "Érvénytelen
    // naptári dátum." for a day the month lacks in the chart's calendar,
    // "Érvénytelen évszám." for a year a chart date-time cannot hold. A failed zone lookup gives
    // "Europe/Budapest". A place the chart store would refuse (a coordinate out of range, an
    // offset beyond a day) makes the chart not importable instead of failing the file.
    static ImportedChart create(const Input& input, const ZoneLookup& zoneLookup);
    // The lookup's zone for the place; the fallback zone when there is no lookup or it fails.
    static QString zoneAt(const ZoneLookup& zoneLookup, const GeoPosition& position);

    static constexpr const char* kFallbackZone = "Europe/Budapest";
};

} // namespace orvelle
