/*
 * Builds one chart from a file that is a plain sequence of unlabelled values. parse draws each
 * value from LegacyMarkerReader in file order, converts the era, zone and coordinates, and passes
 * the filled input to the factory. Since only the order tells what a value is, no read may be
 * added, dropped or moved. A format error on the way gives an empty list.
 */
#include "io/import/formats/morinus/morinus_importer.h"

#include "io/import/format_value_parser.h"
#include "io/import/formats/morinus/legacy_marker_reader.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"

#include <cmath>
#include <limits>

namespace orvelle {

namespace {

// |degrees| + minutes / 60 + seconds / 3600, negative when exactly one of a zero flag and
// negative degrees holds.
double coordinate(qint64 degrees, qint64 minutes, qint64 seconds, qint64 positiveFlag)
{
    // Degrees are made double before std::abs, as the smallest 64-bit integer has no positive
    // counterpart. 19, 3, 0 gives 19.05 with flag 1 and -19.05 with flag 0; -19 with flag 0 gives
    // 19.05 again.
    const double value = std::abs(double(degrees)) + double(minutes) / 60.0 + double(seconds) / 3600.0;
    return ((positiveFlag == 0) != (degrees < 0)) ? -value : value;
}

TimeZoneType zoneType(qint64 v)
{
    switch (v) {
    case 1: return TimeZoneType::GMT;
    case 2: return TimeZoneType::LMT;
    case 3: return TimeZoneType::LAT;
    case 4: return TimeZoneType::MANUAL;
    default: return TimeZoneType::ZONE;
    }
}

} // namespace

QList<ImportedChart> MorinusHoroscopeImporter::parseFile(const QString& file, const QStringList&, QStringList&,
                                                         const ImportContext& context) const
{
    return parse(ImportFileUtils::readFile(file), file, context.zoneLookup);
}

QList<ImportedChart> MorinusHoroscopeImporter::parse(const QByteArray& bytes, const QString& path,
                                                     const ZoneLookup& zoneLookup)
{
    try {
        LegacyMarkerReader r(bytes);
        ImportedChartFactory::Input in;
        in.name = r.readString();
        in.genderId = r.readInt();
        // The value is not used, but reading it keeps the following ones in step.
        r.readInt();
        const bool beforeCommonEra = r.readInt() != 0;
        const qint64 year = r.readInt();
        in.year = beforeCommonEra && year != std::numeric_limits<qint64>::min() ? -year : year;
        in.month = r.readInt();
        in.day = r.readInt();
        in.hour = r.readInt();
        in.minute = r.readInt();
        in.second = r.readInt();
        in.calendarType = r.readInt() == 1 ? CalendarType::Julian : CalendarType::Gregorian;
        in.timeZoneType = zoneType(r.readInt());
        const bool east = r.readInt() != 0;
        const double zoneHours = double(r.readInt());
        const double zoneMinutes = double(r.readInt());
        const int offset = FormatValueParser::toInt(zoneHours * 3600.0 + zoneMinutes * 60.0);
        // 5 hours 30 minutes give 19800, or -19800 when the east value is 0.
        in.zoneOffset = east ? offset : -qint64(offset);
        r.readInt();
        in.city = r.readString();
        // Declarators in one declaration are evaluated from left to right, so the reads follow the
        // file; as arguments of one call their order would not be fixed.
        const qint64 longDeg = r.readInt(), longMin = r.readInt(), longSec = r.readInt(), eastFlag = r.readInt();
        const qint64 latDeg = r.readInt(), latMin = r.readInt(), latSec = r.readInt(), northFlag = r.readInt();
        r.readInt();
        in.description = r.readString();
        in.position = GeoPosition(coordinate(longDeg, longMin, longSec, eastFlag),
                                  coordinate(latDeg, latMin, latSec, northFlag), 0.0);
        in.sourcePath = path;
        in.formatTag = QStringLiteral("morinus");
        return {ImportedChartFactory::create(in, zoneLookup)};
    } catch (const FormatError&) {
        return {};
    }
}

} // namespace orvelle
