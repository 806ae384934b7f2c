/*
 * Decodes one binary chart and the life events stored behind it. parseFile loads the chart bytes
 * and, if one is found, the event-type file, then hands both to parse. parse reads the chart block
 * field by field in file order, so every read there also positions the next one. The events follow
 * in fixed-size records, and the houses of each come from the map that parseEventTypes builds,
 * looked up by event name. Everything gathers in one factory input, which becomes a chart at the
 * very end.
 */
#include "io/import/formats/placidus/placidus_importer.h"

#include "core/time/chart_date_time.h"
#include "io/import/format_value_parser.h"
#include "io/import/formats/placidus/event_type_files.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"
#include "io/import/little_endian_reader.h"
#include "storage/life_event.h"

#include <cmath>

namespace orvelle {

namespace {

constexpr qint64 kChartBlockEnd = 2176;
// One flag byte, a 31-byte name, one skipped byte, then year (2), month (1) and day (1): 37 bytes.
constexpr qint64 kEventRecord = 37;
constexpr qint64 kEventTypeRecord = 182;

struct Angle {
    int degrees, sign, minutes;
    double seconds;
};

Angle readAngle(LittleEndianReader& r)
{
    Angle a;
    a.degrees = r.readInt8();
    a.sign = r.readInt8();
    a.minutes = r.readInt8();
    a.seconds = r.readDouble();
    return a;
}

// The sign is stored apart from the degrees so that angles under one degree can be negative:
// degrees 0, sign -1, minutes 30 gives -0.5. Two negatives cancel out. The seconds must be finite
// before they get here, which parse checks.
double toDegrees(const Angle& a)
{
    const double value = std::abs(a.degrees) + a.minutes / 60.0 + FormatValueParser::toInt(a.seconds) / 3600.0;
    return ((a.degrees < 0) != (a.sign < 0)) ? -value : value;
}

} // namespace

PlacidusHoroscopeImporter::EventTypes PlacidusHoroscopeImporter::parseEventTypes(const QByteArray& bytes)
{
    LittleEndianReader r(bytes);
    if (r.readFixedString(29) != QLatin1String("PLACIDUS v4.0 Event Type File"))
        return {};
    r.seek(34);
    EventTypes types;
    // A trailing piece shorter than a full record is ignored, and an empty name ends the list
    // early.
    while (r.remaining() >= kEventTypeRecord) {
        const qint64 start = r.position();
        const QString name = r.readFixedString(31);
        if (name.isEmpty())
            break;
        // The 31 name bytes and these 11 put the house mask at byte 42 of the record.
        r.skip(11);
        const int mask = r.readInt16();
        r.seek(start + kEventTypeRecord);
        QList<int> houses;
        // Bit k stands for house k + 1, so a mask of 0x0201 gives houses 1 and 10. Higher bits are
        // ignored.
        for (int k = 0; k < 12; ++k)
            if (mask & (1 << k))
                houses << k + 1;
        // When a name occurs twice, the later record replaces the earlier one.
        types.insert(name, houses);
    }
    return types;
}

// A format error here costs the events their houses, not the import of the chart.
PlacidusHoroscopeImporter::EventTypes PlacidusHoroscopeImporter::tryParseEventTypes(const QByteArray& bytes)
{
    try {
        return parseEventTypes(bytes);
    } catch (const FormatError&) {
        return {};
    }
}

QList<ImportedChart> PlacidusHoroscopeImporter::parseFile(const QString& file, const QStringList& allFiles,
                                                          QStringList&, const ImportContext& context) const
{
    const QByteArray bytes = ImportFileUtils::readFile(file);
    std::optional<QByteArray> eventTypes;
    if (const std::optional<QString> etd = PlacidusEventTypeFiles::find(allFiles, file))
        eventTypes = ImportFileUtils::readFile(*etd);
    return parse(bytes, file, eventTypes, context.zoneLookup);
}

QList<ImportedChart> PlacidusHoroscopeImporter::parse(const QByteArray& bytes, const QString& path,
                                                      const std::optional<QByteArray>& eventTypeBytes,
                                                      const ZoneLookup& zoneLookup)
{
    LittleEndianReader r(bytes);
    if (r.readFixedString(28) != QLatin1String("PLACIDUS v4.0 Horoscope File"))
        return {};
    r.seek(32);
    ImportedChartFactory::Input in;
    in.name = r.readFixedString(41);
    // These results are dropped, but the reads must stay: they move the cursor over the 29 bytes
    // between the name and the longitude.
    r.readFixedString(11);
    r.readBytes(3);
    r.readInt8();
    r.readInt16();
    r.readBytes(4);
    r.readDouble();
    const Angle longitude = readAngle(r);
    const Angle latitude = readAngle(r);
    const int kind = r.readInt8();
    const int zoneHours = r.readInt8();
    const int zoneMinutes = r.readInt8();
    const int zoneSign = r.readInt8();
    const int calendar = r.readInt8();
    in.year = r.readInt16();
    in.month = r.readInt8();
    in.day = r.readInt8();
    in.hour = r.readInt8();
    in.minute = r.readInt8();
    const double second = r.readDouble();
    const QStringList place = r.readFixedString(31).split(u',');
    in.genderId = r.readInt8();
    // The sequential reads end here at byte 2176, where the event section starts. Changing the
    // width of any field above would shift that section too.
    in.description = r.readFixedString(2001);

    // A damaged double must fail the file before it reaches any arithmetic or zone lookup.
    for (const double v : {longitude.seconds, latitude.seconds, second})
        if (!std::isfinite(v))
            throw FormatError(QStringLiteral("Érvénytelen számérték."));
    in.second = FormatValueParser::toInt(second);
    const GeoPosition position(toDegrees(longitude), toDegrees(latitude), 0.0);
    // split gives at least one part, so place[0] exists even for an empty text. Only the first
    // comma separates: "A, B, C" becomes city "A" and country "B, C".
    in.city = FormatValueParser::trim(place[0]);
    in.country = place.size() > 1 ? FormatValueParser::trim(place.mid(1).join(u',')) : QString();
    // A zone sign of 1 makes the offset negative: 5 hours 30 minutes gives -19800 seconds with it
    // and 19800 with any other value.
    in.zoneOffset = (zoneHours * 3600 + zoneMinutes * 60) * (zoneSign == 1 ? -1 : 1);
    in.timeZoneType = kind == 0 ? TimeZoneType::GMT : kind == 1 ? TimeZoneType::LMT : TimeZoneType::ZONE;
    in.calendarType = calendar == 1 ? CalendarType::Gregorian : CalendarType::Julian;
    in.position = position;
    in.sourcePath = path;
    in.formatTag = QStringLiteral("placidus");

    // Two skipped bytes and a two-byte count must fit. A chart without them is still imported,
    // with no events.
    if (r.remaining() >= 4) {
        r.skip(2);
        // A negative count becomes 0, and the loop also stops when no full record is left, so an
        // overstated count does no harm.
        const int count = std::clamp(r.readInt16(), 0, 10000);
        const EventTypes types = eventTypeBytes ? tryParseEventTypes(*eventTypeBytes) : EventTypes();
        // Events carry no place of their own, so the zone is looked up once for the chart's
        // position and shared.
        const QString zone = ImportedChartFactory::zoneAt(zoneLookup, position);
        for (int n = 0; n < count && r.remaining() >= kEventRecord; ++n) {
            const qint64 start = r.position();
            const int inUse = r.readInt8();
            const QString name = r.readFixedString(31);
            r.seek(start + 33);
            const int year = r.readInt16();
            const int month = r.readInt8();
            const int day = r.readInt8();
            // The whole record has been read by now, so skipping it leaves the cursor on the next
            // one.
            if (inUse == 0 || name.isEmpty())
                continue;
            try {
                // A reading in the chart's calendar, as the chart's own date is.
                const std::optional<ChartDateTime> when =
                    ChartDateTime::rollOver(year, month, day, 12, 0, 0, in.calendarType);
                if (!when)
                    continue;
                LifeEvent::Options o;
                o.name = name;
                // The lookup is case-sensitive, and an unknown name gives an empty house list.
                o.analogies = types.value(name);
                in.lifeEvents << std::make_shared<LifeEvent>(
                    *when, GeoLocation(in.city, position, in.country, zone, 0), o);
            } catch (const std::exception&) {
                // One unreadable event leaves the others.
            }
        }
    }
    return {ImportedChartFactory::create(in, zoneLookup)};
}

} // namespace orvelle
