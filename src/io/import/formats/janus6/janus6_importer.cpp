/*
 * Reads a binary file made of equal-sized records, each holding one chart at fixed byte offsets.
 * parse checks the file size, cuts out each record and gives it to readRecord, which seeks to the
 * fields by absolute offset, checks the numbers and fills the factory input. A wrong file size
 * throws out of parse, while a failure inside one record only adds a line to problems and the
 * remaining records are still read.
 */
#include "io/import/formats/janus6/janus6_importer.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"
#include "io/import/legacy_text_decoder.h"
#include "io/import/little_endian_reader.h"

#include <cmath>

namespace orvelle {

namespace {

// Decoded, every U+0000 removed wherever it stands, trimmed.
QString textField(LittleEndianReader& r, qint64 offset, qint64 size)
{
    r.seek(offset);
    QString text = LegacyTextDecoder::decode(r.readBytes(size));
    text.remove(QChar(0));
    return FormatValueParser::trim(text);
}

double doubleAt(LittleEndianReader& r, qint64 offset)
{
    r.seek(offset);
    return r.readDouble();
}

qint32 intAt(LittleEndianReader& r, qint64 offset)
{
    r.seek(offset);
    return r.readInt32();
}

ImportedChart readRecord(const QByteArray& record, const QString& path, const ZoneLookup& zoneLookup)
{
    LittleEndianReader r(record);
    const qint32 type = intAt(r, 0);
    if (type != 5 && type != 9 && type != 18)
        throw FormatError(QStringLiteral("Nem támogatott Janus 6 képlettípus."));
    const double time = doubleAt(r, 234);
    const double zoneHours = doubleAt(r, 317);
    const double longitude = doubleAt(r, 325);
    const double latitude = doubleAt(r, 333);
    // Comparisons written so that NaN fails them.
    if (!(std::isfinite(time) && time >= 0 && time < 24) || !(std::isfinite(zoneHours) && std::abs(zoneHours) <= 24)
        || !(std::isfinite(longitude) && std::abs(longitude) <= 180)
        || !(std::isfinite(latitude) && std::abs(latitude) <= 90))
        throw FormatError(QStringLiteral("Érvénytelen Janus 6 dátum vagy földrajzi adat."));

    // The clamp keeps a time just under 24 hours inside the day: if 23.99999 * 3600 = 86399.964 is
    // rounded up to 86400, it still ends as 23:59:59. 14.5 gives 52200 and so 14:30:00.
    const int seconds = std::clamp(FormatValueParser::toInt(time * 3600.0), 0, 86399);
    const QString kind = textField(r, 302, 15).toUpper();

    ImportedChartFactory::Input in;
    in.day = intAt(r, 214);
    in.month = intAt(r, 218);
    in.year = intAt(r, 222);
    in.hour = seconds / 3600;
    in.minute = seconds % 3600 / 60;
    in.second = seconds % 60;
    in.name = textField(r, 94, 120);
    in.sourcePath = path;
    in.formatTag = QStringLiteral("janus6");
    // The sign is turned because the input counts east as positive: a stored 5 becomes -18000.
    // Longitude below is turned in the same way, latitude is not.
    in.zoneOffset = FormatValueParser::toInt(-zoneHours * 3600.0);
    // This field ends at 51959 + 9200 = 61159, exactly the end of the record.
    in.description = textField(r, 51959, 9200);
    in.city = textField(r, 272, 30);
    in.country = textField(r, 242, 30);
    in.position = GeoPosition(-longitude, latitude, 0.0);
    // Only the start of the upper-cased text is compared, so trailing characters do not matter;
    // everything else, blank included, means ZONE.
    in.timeZoneType = kind.startsWith(QLatin1String("LMT"))   ? TimeZoneType::LMT
        : kind.startsWith(QLatin1String("GMT")) ? TimeZoneType::GMT
                                                : TimeZoneType::ZONE;
    if (const QString tag = textField(r, 64, 30); !tag.isEmpty())
        in.tags = {tag};
    return ImportedChartFactory::create(in, zoneLookup);
}

} // namespace

QList<ImportedChart> Janus6HoroscopeImporter::parseFile(const QString& file, const QStringList&, QStringList& problems,
                                                        const ImportContext& context) const
{
    return parse(ImportFileUtils::readFile(file), file, problems, context.zoneLookup);
}

QList<ImportedChart> Janus6HoroscopeImporter::parse(const QByteArray& bytes, const QString& path,
                                                    QStringList& problems, const ZoneLookup& zoneLookup)
{
    // Zero is a multiple of the record size, so an empty file needs its own test. The remainder
    // test makes sure that each slice below is a full record, on which the fixed offsets depend.
    if (bytes.isEmpty() || bytes.size() > kMaxFileBytes || bytes.size() % kRecordBytes != 0)
        throw FormatError(QStringLiteral("Érvénytelen Janus 6 .CHD fájlméret."));
    QList<ImportedChart> charts;
    const qint64 count = bytes.size() / kRecordBytes;
    for (qint64 i = 0; i < count; ++i) {
        try {
            charts.append(readRecord(bytes.mid(i * kRecordBytes, kRecordBytes), path, zoneLookup));
        } catch (const std::exception& e) {
            problems.append(ImportFileUtils::baseName(path) + QStringLiteral(" · ") + QString::number(i + 1)
                            + QStringLiteral(". rekord: ") + shortImportError(e));
        }
    }
    return charts;
}

} // namespace orvelle
