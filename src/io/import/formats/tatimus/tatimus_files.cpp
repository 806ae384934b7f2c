/*
 * Supplies what the database import needs below the level of whole records: reading fixed-width
 * text fields, turning stored coordinate parts into decimal degrees, and picking the companion
 * files of a chart file. The text reader moves on by the full field width whatever the length byte
 * says, which keeps the fields after it aligned.
 */
#include "io/import/formats/tatimus/tatimus_files.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/legacy_text_decoder.h"

namespace orvelle {

QString LegacyLengthPrefixedReader::readString(int n)
{
    if (remaining() < qint64(n) + 1)
        throw FormatError(QStringLiteral("Hiányos Tatimus szövegmező."));
    // With n = 29, a length of 5 reads 5 bytes and skips 24, while a length of 200 is capped at 29
    // and skips none. Either way 30 bytes are consumed.
    const int length = std::min(readUint8(), n);
    const QString text = LegacyTextDecoder::decode(readBytes(length));
    skip(n - length);
    return FormatValueParser::trim(text);
}

namespace {

double signedDegreesMinutesSeconds(qint64 degrees, qint64 minutes, qint64 seconds)
{
    // The parts carry the sign of the file value; any of them being negative makes the whole negative.
    const bool negative = degrees < 0 || minutes < 0 || seconds < 0;
    // The sizes are added first and the sign is put on at the end, so 0, -30, 0 gives -0.5
    // although the degrees carry no sign.
    const double value = std::abs(double(degrees)) + std::abs(double(minutes)) / 60.0 + std::abs(double(seconds)) / 3600.0;
    return negative ? -value : value;
}

} // namespace

double ImportedPlace::longitude() const
{
    return signedDegreesMinutesSeconds(longitudeDegree, longitudeMinute, longitudeSecond);
}

double ImportedPlace::latitude() const
{
    return signedDegreesMinutesSeconds(latitudeDegree, latitudeMinute, latitudeSecond);
}

QStringList TatimusCompanionFiles::matching(const QStringList& allFiles, const QString& chartFile,
                                            const QString& extension)
{
    const QStringList candidates = ImportFileUtils::filesWithExtension(allFiles, extension);
    const QString base = ImportFileUtils::baseNameWithoutExtension(chartFile).toLower();
    QStringList beside, named;
    // Names are compared without regard to case. A match in the chart's folder goes into both
    // lists, so it outranks matches from other folders.
    for (const QString& c : candidates) {
        if (ImportFileUtils::baseNameWithoutExtension(c).toLower() != base)
            continue;
        named << c;
        if (ImportFileUtils::inSameFolder(c, chartFile))
            beside << c;
    }
    if (!beside.isEmpty())
        return beside;
    if (!named.isEmpty())
        return named;
    // With no match by name, a lone file of that extension is accepted whatever it is called; with
    // several there is no way to choose, and the list is empty.
    return candidates.size() == 1 ? candidates : QStringList();
}

} // namespace orvelle
