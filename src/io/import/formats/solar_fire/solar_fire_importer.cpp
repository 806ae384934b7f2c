/*
 * Reads Solar Fire charts from two unlike sources, a binary collection and a text list of
 * comma-style rows, and turns both into the same factory input. In the binary path parse checks
 * the header and then calls readRecord repeatedly, each record telling where the next one starts.
 * In the text path the rows are independent of each other. Both paths turn a bad record into a
 * line in problems and keep the charts already made. Both negate the longitude, but only the
 * binary one negates the zone hours. The last importer decides which of the two readers run for a
 * set of files.
 */
#include "io/import/formats/solar_fire/solar_fire_importer.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"
#include "io/import/legacy_csv_reader.h"
#include "io/import/legacy_text_decoder.h"
#include "io/import/little_endian_reader.h"

#include <cmath>

namespace orvelle {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

QString sourceNote(const QString& path)
{
    return QStringLiteral("Forrás: Solar Fire import\nÚtvonal: ") + path;
}

} // namespace

// Bytes from 0x80 to 0x9F go through the table, so 0x80 takes entry 0 and becomes 0x20AC; all
// others already equal their Unicode code points. Nothing is checked against the size of the
// array, so the caller must make sure that offset + length lies within it.
QString SolarFire8HoroscopeImporter::decodeWindows1252(const QByteArray& bytes, qint64 offset, qint64 length)
{
    static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString out;
    for (qint64 i = offset; i < offset + length; ++i) {
        const quint8 b = quint8(bytes[i]);
        // A zero byte is left out but does not end the text, so characters behind it are kept.
        if (b == 0)
            continue;
        out += (b >= 0x80 && b <= 0x9F) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

// Translates the house system code of the file into the number the factory input uses. Codes not
// listed, 5 among them, fall back to 80.
int SolarFire8HoroscopeImporter::houseSystem(int fileCode)
{
    switch (fileCode) {
    case 1: return 67;
    case 2: return 75;
    case 3: return 58;
    case 4: return 77;
    case 6: return 79;
    case 7: return 82;
    case 8: return 84;
    case 9: return 65;
    case 10: return 78;
    case 26: return 87;
    case 28: return 66;
    default: return 80;
    }
}

// Works in two passes. The first walks over the variable-length parts and proves that the whole
// record lies inside the file; the second reads the fields without further checks. A record that
// does not fit, or lacks its marker, fails before any field is taken from it.
SolarFire8HoroscopeImporter::Record SolarFire8HoroscopeImporter::readRecord(const QByteArray& bytes, qint64 offset)
{
    const qint64 length = bytes.size();
    const QString cut = QStringLiteral("Csonka Solar Fire .SFcht rekord.");
    if (offset < 0 || offset > length - kFixedRecordBytes)
        failFormat(cut);
    // Every field is read within bounds checked beforehand.
    LittleEndianReader in(bytes);
    in.seek(offset);
    if (in.readUint16() != 257)
        failFormat(QStringLiteral("Érvénytelen Solar Fire .SFcht rekordjelölő."));
    in.seek(offset + 292);
    // The count fills the last four of the 296 fixed bytes.
    const qint64 subCharts = in.readUint32();
    // Rejects an impossible count before the loop starts. With 1000 bytes and a record at 86, 618
    // bytes are left behind the fixed part, which is room for 5 sub-charts of 119 bytes at most.
    if (subCharts > (length - offset - kFixedRecordBytes) / kSubChartBytes)
        failFormat(QStringLiteral("Érvénytelen Solar Fire alképlet-darabszám."));
    // Lengths are summed in 64 bits against the file, so every step moves forward.
    qint64 at = offset + kFixedRecordBytes;
    for (qint64 n = 0; n < subCharts; ++n) {
        // Needed on each round, because the bound above does not allow for the payloads, which
        // also use up space.
        if (length - at < kSubChartBytes)
            failFormat(cut);
        // The payload length is the last four bytes of the 119-byte sub-chart head. The sub-charts
        // are not imported, only stepped over to reach the notes: from 382, a payload of 20 leads
        // to 382 + 119 + 20 = 521.
        in.seek(at + 115);
        const qint64 payload = in.readUint32();
        at += kSubChartBytes;
        if (payload > length - at)
            failFormat(cut);
        at += payload;
    }
    if (length - at < 4)
        failFormat(cut);
    in.seek(at);
    // The notes are a four-byte length followed by that many bytes, and they close the record.
    const qint64 notesLength = in.readUint32();
    at += 4;
    if (notesLength > length - at)
        failFormat(cut);

    // Takes offsets relative to the record start. It reads the array directly and leaves the
    // cursor of the reader alone, hence the separate seeks around it. The furthest field ends at
    // byte 212, well inside the fixed part.
    auto text = [&](qint64 field, qint64 size) { return FormatValueParser::trim(decodeWindows1252(bytes, offset + field, size)); };
    Record r;
    r.name = text(2, 50);
    r.city = text(52, 20);
    r.country = text(72, 20);
    in.seek(offset + 92);
    // Coordinates and zone hours are kept with the signs they have in the file; parse reverses
    // those of the longitude and the zone.
    r.longitude = in.readFloat();
    r.latitude = in.readFloat();
    r.year = in.readInt16();
    r.month = in.readUint8();
    r.day = in.readUint8();
    r.hour = in.readUint8();
    r.minute = in.readUint8();
    r.second = in.readUint8();
    r.zoneHours = in.readFloat();
    r.zoneAbbreviation = text(111, 5);
    in.seek(offset + 116);
    r.localMeanTime = in.readUint8() == 1;
    r.chartType = in.readUint8();
    r.sourceClassification = text(118, 32);
    in.seek(offset + 151);
    r.houseSystemCode = in.readUint8();
    r.secondName = text(162, 50);
    r.notes = FormatValueParser::trim(decodeWindows1252(bytes, at, notesLength));
    r.endOffset = at + notesLength;
    return r;
}

QList<ImportedChart> SolarFire8HoroscopeImporter::parse(const QByteArray& bytes, const QString& path,
                                                        QStringList& problems, const ZoneLookup& zoneLookup)
{
    // The version, description and count are read from these bytes without further checks.
    if (bytes.size() < kHeaderBytes)
        failFormat(QStringLiteral("Csonka Solar Fire .SFcht fejléc."));
    LittleEndianReader in(bytes);
    const int version = in.readUint16();
    if (version != 3)
        failFormat(QStringLiteral("Nem támogatott Solar Fire .SFcht verzió: ") + QString::number(version) + u'.');
    const QString fileDescription = FormatValueParser::trim(decodeWindows1252(bytes, 2, 80));
    in.seek(82);
    const qint64 count = in.readUint16();
    // A record takes at least 300 bytes, so a file of 1000 bytes can hold (1000 - 86) / 300 = 3 of
    // them. A higher count fails the whole file.
    if (count > (bytes.size() - kHeaderBytes) / kSmallestRecordBytes)
        failFormat(QStringLiteral("Érvénytelen Solar Fire .SFcht rekorddarabszám."));

    const QString file = ImportFileUtils::baseName(path);
    QList<ImportedChart> charts;
    qint64 offset = kHeaderBytes;
    for (qint64 n = 1; n <= count; ++n) {
        const QString prefix = file + kDot + QString::number(n) + QStringLiteral(". rekord: ");
        Record r;
        try {
            r = readRecord(bytes, offset);
        } catch (const FormatError& e) {
            problems.append(prefix + shortImportError(e));
            // Without a readable record its end is unknown, so the following records cannot be
            // found. The charts collected so far are still returned.
            break;
        }
        // Advanced before the values are checked, so a record with bad values is skipped alone and
        // the next one is still read.
        offset = r.endOffset;
        try {
            const double longitude = -r.longitude;
            // The finite test cannot be left to the range test, since a comparison with NaN is
            // false and would let it through.
            if (!std::isfinite(longitude) || std::abs(longitude) > 180 || !std::isfinite(r.latitude)
                || std::abs(r.latitude) > 90)
                failFormat(QStringLiteral("Érvénytelen Solar Fire földrajzi koordináta."));
            // A stored 5 becomes -5 hours, and the offset below -18000 seconds.
            const double zoneHours = -r.zoneHours;
            if (!std::isfinite(zoneHours) || std::abs(zoneHours) > 24)
                failFormat(QStringLiteral("Érvénytelen Solar Fire időzónaeltolás."));

            QStringList parts{r.notes};
            if (!r.secondName.isEmpty())
                parts << QStringLiteral("Másodlagos név: ") + r.secondName;
            if (!r.sourceClassification.isEmpty())
                parts << QStringLiteral("Forrásbesorolás: ") + r.sourceClassification;
            if (!fileDescription.isEmpty())
                parts << QStringLiteral("Fájl leírása: ") + fileDescription;
            parts << sourceNote(path);
            // An empty string equals QString(), so this removes the notes entry when the record
            // has none and the description does not open with blank lines.
            parts.removeAll(QString());

            const QString abbreviation = r.zoneAbbreviation.toUpper();
            ImportedChartFactory::Input in;
            in.year = r.year;
            in.month = r.month;
            in.day = r.day;
            in.hour = r.hour;
            in.minute = r.minute;
            in.second = r.second;
            in.name = r.name;
            in.sourcePath = path;
            in.formatTag = QStringLiteral("solar fire");
            in.zoneOffset = FormatValueParser::toInt(zoneHours * 3600.0);
            // One code serves two purposes: 1 and 2 set the gender, while 3 and 4 leave it at 0
            // and become a tag further down.
            in.genderId = r.chartType == 1 ? 1 : r.chartType == 2 ? 2 : 0;
            in.description = parts.join(QStringLiteral("\n\n"));
            in.city = r.city;
            in.country = r.country;
            in.position = GeoPosition(longitude, r.latitude, 0.0);
            // The local mean time flag outranks the abbreviation, which is compared in upper case.
            in.timeZoneType = r.localMeanTime ? TimeZoneType::LMT
                : (abbreviation == QLatin1String("GMT") || abbreviation == QLatin1String("UT")
                   || abbreviation == QLatin1String("UTC"))
                ? TimeZoneType::GMT
                : TimeZoneType::MANUAL;
            in.houseSystem = houseSystem(r.houseSystemCode);
            if (r.chartType == 3)
                in.tags = {QStringLiteral("esemény")};
            else if (r.chartType == 4)
                in.tags = {QStringLiteral("horary")};
            charts.append(ImportedChartFactory::create(in, zoneLookup));
        } catch (const std::exception& e) {
            // Catches more than format errors, so a failure while the chart is created also costs
            // only this record.
            problems.append(prefix + shortImportError(e));
        }
    }
    return charts;
}

// Fails with a message of its own when there is no file to read, and otherwise leaves the work to
// the base class.
HoroscopeImportBatch SolarFire8HoroscopeImporter::importFiles(const QStringList& files,
                                                              const ImportContext& context) const
{
    if (ImportFileUtils::filesWithExtension(files, primaryExtension()).isEmpty())
        failFormat(QStringLiteral("A mappában nem található .SFcht fájl."));
    return SingleFileHoroscopeImporter::importFiles(files, context);
}

QList<ImportedChart> SolarFire8HoroscopeImporter::parseFile(const QString& file, const QStringList&,
                                                            QStringList& problems, const ImportContext& context) const
{
    return parse(ImportFileUtils::readFile(file), file, problems, context.zoneLookup);
}

QList<ImportedChart> SolarFireImportedDatHoroscopeImporter::parseFile(const QString& file, const QStringList&,
                                                                      QStringList& problems,
                                                                      const ImportContext& context) const
{
    return parse(ImportFileUtils::readFile(file), file, problems, context.zoneLookup);
}

QList<ImportedChart> SolarFireImportedDatHoroscopeImporter::parse(const QByteArray& bytes, const QString& path,
                                                                  QStringList& problems, const ZoneLookup& zoneLookup)
{
    const QString text = LegacyTextDecoder::decodeFile(bytes);
    const QList<QStringList> rows = LegacyCsvReader::parse(text);
    const QString file = ImportFileUtils::baseName(path);
    QList<ImportedChart> charts;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList& f = rows[i];
        const QString prefix = file + kDot + QString::number(i + 1) + QStringLiteral(". rekord: ");
        // The highest field used is number 14, so 15 fields are the least a row can have. Fields 7
        // to 9 are not read, and extra ones are ignored.
        if (f.size() < 15) {
            problems.append(prefix + QStringLiteral("hiányos Solar Fire rekord."));
            continue;
        }
        try {
            // Strict on purpose of the conversion check: an empty field or "12.5" fails the row
            // instead of counting as 0.
            auto whole = [&](int n) {
                const QString t = FormatValueParser::trim(f[n]);
                bool ok = false;
                const qint64 v = t.toLongLong(&ok);
                if (!ok)
                    failFormat(QStringLiteral("Érvénytelen egész szám: ") + t);
                return v;
            };
            auto decimal = [&](int n) {
                bool ok = false;
                const double v = FormatValueParser::trim(f[n]).replace(u',', u'.').toDouble(&ok);
                if (!ok || !std::isfinite(v))
                    failFormat(QStringLiteral("Érvénytelen Solar Fire számadat."));
                return v;
            };
            ImportedChartFactory::Input in;
            in.year = whole(1);
            in.month = whole(2);
            in.day = whole(3);
            in.hour = whole(4);
            in.minute = whole(5);
            in.second = whole(6);
            // Unlike in the binary records, the zone hours keep their sign here, and only the
            // longitude is reversed: 5.5 hours gives 19800 seconds.
            const double zoneHours = decimal(10);
            const double longitude = -decimal(13);
            const double latitude = decimal(14);
            if (std::abs(longitude) > 180 || std::abs(latitude) > 90 || std::abs(zoneHours) > 24)
                failFormat(QStringLiteral("Érvénytelen Solar Fire koordináta vagy időzóna."));
            in.name = f[0];
            in.sourcePath = path;
            in.formatTag = QStringLiteral("solar fire");
            in.zoneOffset = FormatValueParser::toInt(zoneHours * 3600.0);
            in.city = f[11];
            in.country = f[12];
            in.position = GeoPosition(longitude, latitude, 0.0);
            in.timeZoneType = TimeZoneType::MANUAL;
            in.description = sourceNote(path);
            charts.append(ImportedChartFactory::create(in, zoneLookup));
        } catch (const std::exception& e) {
            problems.append(prefix + shortImportError(e));
        }
    }
    return charts;
}

HoroscopeImportBatch SolarFireHoroscopeImporter::importFiles(const QStringList& files,
                                                             const ImportContext& context) const
{
    const bool binary = !ImportFileUtils::filesWithExtension(files, QStringLiteral("sfcht")).isEmpty();
    const bool dat = !ImportFileUtils::filesWithExtension(files, QStringLiteral("dat")).isEmpty();
    // Settled before either reader runs, because the binary reader treats a missing .SFcht file as
    // an error even when .dat files are there.
    if (!binary && !dat)
        failFormat(QStringLiteral("A mappában nem található .SFcht vagy .dat fájl."));
    HoroscopeImportBatch batch;
    if (binary)
        batch = m_binary.importFiles(files, context);
    if (dat) {
        // Appended after the binary result, so both kinds end up in one batch.
        batch.append(m_dat.importFiles(files, context));
    }
    return batch;
}

} // namespace orvelle
