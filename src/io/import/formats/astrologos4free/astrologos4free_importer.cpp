/*
 * Turns a comma-separated chart list into imported charts, one row at a time. The bytes are
 * decoded to text, split into rows and copied by column position into a factory input, from which
 * the factory builds the chart. Rows that are too short are passed over without a message, since
 * parseFile does not hand its problems list to parse.
 */
#include "io/import/formats/astrologos4free/astrologos4free_importer.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"
#include "io/import/legacy_csv_reader.h"
#include "io/import/legacy_text_decoder.h"

namespace orvelle {

QList<ImportedChart> Astrologos4freeHoroscopeImporter::parseFile(const QString& file, const QStringList&,
                                                                 QStringList&, const ImportContext& context) const
{
    return parse(ImportFileUtils::readFile(file), file, context.zoneLookup);
}

QList<ImportedChart> Astrologos4freeHoroscopeImporter::parse(const QByteArray& bytes, const QString& path,
                                                             const ZoneLookup& zoneLookup)
{
    const QString text = LegacyTextDecoder::decodeFile(bytes);

    QList<ImportedChart> charts;
    for (const QStringList& row : LegacyCsvReader::parse(text)) {
        if (row.size() < 13)
            continue;
        auto number = [&](int i) { return FormatValueParser::number(row[i]); };
        ImportedChartFactory::Input in;
        in.name = row[0];
        in.year = number(1);
        in.month = number(2);
        in.day = number(3);
        in.hour = number(4);
        in.minute = number(5);
        in.latitudeDegree = number(6);
        in.latitudeMinute = number(7);
        in.longitudeDegree = number(8);
        in.longitudeMinute = number(9);
        // Index 11 holds hours and the input wants seconds, with the sign kept as it stands: 1.5
        // becomes 5400.
        in.zoneOffset = FormatValueParser::toInt(FormatValueParser::decimal(row[11]) * 3600.0);
        if (row.size() >= 15) {
            const QString gender = FormatValueParser::trim(row[14]);
            in.genderId = gender == QStringLiteral("Férfi") ? 1 : gender == QStringLiteral("Nő") ? 2 : 0;
        }
        // The size test must come first, because a row of 13 fields has no index 13. A blank text
        // there falls back to row[12]; the trim serves only the test, and the text is stored
        // untrimmed.
        in.description = row.size() >= 14 && !FormatValueParser::trim(row[13]).isEmpty() ? row[13] : row[12];
        in.sourcePath = path;
        in.formatTag = QStringLiteral("astrologos4free");
        in.timeZoneType = TimeZoneType::ZONE;
        charts.append(ImportedChartFactory::create(in, zoneLookup));
    }
    return charts;
}

} // namespace orvelle
