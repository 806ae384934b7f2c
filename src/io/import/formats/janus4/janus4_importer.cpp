/*
 * Reads a text file in which each non-blank line is one chart, and turns the caret-separated
 * fields into a factory input. The parse loop hands the time, zone and coordinate fields to their
 * own static parsers, which throw on input they cannot accept. That throw is caught per line, so a
 * bad record becomes an entry in problems and the loop goes on with the next. The parsers keep no
 * state between calls besides their compiled patterns.
 */
#include "io/import/formats/janus4/janus4_importer.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"
#include "io/import/legacy_text_decoder.h"

#include <QRegularExpression>
#include <cstdlib>
#include <limits>

namespace orvelle {

namespace {

const QString kBadJanus4Coordinate = QStringLiteral("Érvénytelen Janus 4 földrajzi koordináta.");

// A decimal integer in 64 bits; anything else fails the record.
qint64 integer(const QString& text)
{
    // The pattern comes before the conversion because toLongLong alone would also take surrounding
    // blanks. If it does not match, or the number overflows 64 bits, ok ends up false and the
    // record fails.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qint64 value = pattern.match(text).hasMatch() ? text.toLongLong(&ok) : 0;
    if (!ok)
        throw FormatError(QStringLiteral("Érvénytelen egész szám: ") + text);
    return value;
}

int month(const QString& name)
{
    static const QStringList names = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // The whole name must match after upper-casing, so "Mar" gives index 2 and month 3, while
    // "March" is refused.
    const qsizetype i = names.indexOf(name.toUpper());
    if (i < 0)
        throw FormatError(QStringLiteral("Ismeretlen Janus 4 hónapnév."));
    return int(i) + 1;
}

} // namespace

Janus4HoroscopeImporter::ClockTime Janus4HoroscopeImporter::parseTime(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})(?:\\s*(AM|PM))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        throw FormatError(QStringLiteral("Érvénytelen Janus 4 időpont."));
    ClockTime t{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    if (m.capturedLength(4) > 0) {
        if (t.hour < 1 || t.hour > 12)
            throw FormatError(QStringLiteral("Érvénytelen 12 órás időpont."));
        // The remainder turns 12 into 0 before the PM half-day is added: 12 AM gives 0, 12 PM
        // gives 12 and 1 PM gives 13.
        t.hour = t.hour % 12 + (m.captured(4).toUpper() == QLatin1String("PM") ? 12 : 0);
    }
    return t;
}

int Janus4HoroscopeImporter::parseTimezone(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("(?:(?:GMT|UTC|UT)\\s*)?([+-])?\\s*([0-9]{1,2})(?::([0-9]{1,2}))?(?::([0-9]{1,2}))?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(FormatValueParser::trim(text));
    if (!m.hasMatch())
        throw FormatError(QStringLiteral("Érvénytelen Janus 4 időzónaeltolás."));
    const int hours = m.captured(2).toInt();
    const int minutes = m.capturedLength(3) > 0 ? m.captured(3).toInt() : 0;
    const int seconds = m.capturedLength(4) > 0 ? m.captured(4).toInt() : 0;
    if (hours > 14 || minutes > 59 || seconds > 59)
        throw FormatError(QStringLiteral("Érvénytelen Janus 4 időzónaeltolás."));
    const int offset = hours * 3600 + minutes * 60 + seconds;
    // The sign covers the whole sum, so "-5:30" gives -(18000 + 1800) = -19800. A missing sign
    // counts as plus.
    return m.captured(1) == QLatin1String("-") ? -offset : offset;
}

double Janus4HoroscopeImporter::parseCoordinate(const QString& text, bool longitude)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([0-9]{1,3})\\s*([EWNS])\\s*([0-9]{1,2})[:.]?([0-9]{0,2})\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        throw FormatError(kBadJanus4Coordinate);
    const QString hemisphere = m.captured(2).toUpper();
    const bool eastWest = hemisphere == QLatin1String("E") || hemisphere == QLatin1String("W");
    // The letter has to fit the axis the caller asked for, so a record with its two coordinates
    // swapped fails instead of giving a wrong place.
    if (eastWest != longitude)
        throw FormatError(kBadJanus4Coordinate);
    const int degrees = m.captured(1).toInt();
    const int minutes = m.captured(3).toInt();
    const int seconds = m.capturedLength(4) > 0 ? m.captured(4).toInt() : 0;
    const int limit = longitude ? 180 : 90;
    // The limit itself is allowed only as a whole degree: 180E00 passes and 180E01 is refused.
    if (minutes > 59 || seconds > 59 || degrees > limit || (degrees == limit && (minutes > 0 || seconds > 0)))
        throw FormatError(kBadJanus4Coordinate);
    // 12W30:15 gives 12 + 0.5 + 0.004167 = 12.504167, returned as -12.504167.
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    return hemisphere == QLatin1String("W") || hemisphere == QLatin1String("S") ? -value : value;
}

QList<ImportedChart> Janus4HoroscopeImporter::parseFile(const QString& file, const QStringList&, QStringList& problems,
                                                        const ImportContext& context) const
{
    return parse(ImportFileUtils::readFile(file), file, problems, context.zoneLookup);
}

QList<ImportedChart> Janus4HoroscopeImporter::parse(const QByteArray& bytes, const QString& path,
                                                    QStringList& problems, const ZoneLookup& zoneLookup)
{
    const QString text = LegacyTextDecoder::decodeFile(bytes);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));

    QList<ImportedChart> charts;
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = FormatValueParser::trim(lines[n]);
        if (line.isEmpty())
            continue;
        try {
            // Empty fields are kept by the split, which holds the later ones at their fixed index.
            // Fields past the eighth are ignored.
            const QStringList fields = line.split(u'^');
            if (fields.size() < 8)
                throw FormatError(QStringLiteral("Hiányos Janus 4 rekord."));
            const QStringList date = FormatValueParser::trim(fields[1]).split(blanks, Qt::SkipEmptyParts);
            if (date.size() < 5)
                throw FormatError(QStringLiteral("Érvénytelen Janus 4 dátum."));
            ImportedChartFactory::Input in;
            in.day = integer(date[0]);
            in.month = month(date[1]);
            const qint64 year = integer(date[2]);
            // An era other than AD makes the year negative whatever its own sign, so 44 BC becomes
            // -44 with no shift for a year zero. The smallest 64-bit value is passed through as it
            // is, because std::abs would overflow on it.
            in.year = date[3].toUpper() == QLatin1String("AD") ? year : (year == std::numeric_limits<qint64>::min() ? year : -std::abs(year));
            // Only GC selects Gregorian; any other mark is read as Julian.
            in.calendarType = date[4].toUpper() == QLatin1String("GC") ? CalendarType::Gregorian : CalendarType::Julian;
            const ClockTime time = parseTime(fields[2]);
            in.hour = time.hour;
            in.minute = time.minute;
            in.second = time.second;
            in.zoneOffset = parseTimezone(fields[3]);
            in.city = fields[4];
            in.country = fields[5];
            in.position = GeoPosition(parseCoordinate(fields[6], true), parseCoordinate(fields[7], false), 0.0);
            in.name = fields[0];
            in.sourcePath = path;
            in.formatTag = QStringLiteral("janus4");
            in.timeZoneType = TimeZoneType::MANUAL;
            in.description = QStringLiteral("Forrás: Janus 4 import\nÚtvonal: ") + path;
            charts.append(ImportedChartFactory::create(in, zoneLookup));
        } catch (const std::exception& e) {
            // n counts blank lines too, so the number reported is the line's place in the file.
            problems.append(ImportFileUtils::baseName(path) + QStringLiteral(" · ") + QString::number(n + 1)
                            + QStringLiteral(". rekord: ") + shortImportError(e));
        }
    }
    return charts;
}

} // namespace orvelle
