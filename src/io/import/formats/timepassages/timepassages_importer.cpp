/*
 * Reads one birth chart from text in which the line number alone says what a value is. parse()
 * normalises the line ends, gives each line to the helper for its kind of value, and fills the
 * factory input from the results. The helpers throw on text they do not accept; parse() turns a
 * FormatError into one problem line, so the first bad field is the one reported. Zone and
 * longitude count west as positive in the file, and both are turned round on the way in.
 */
#include "io/import/formats/timepassages/timepassages_importer.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"
#include "io/import/legacy_text_decoder.h"

#include <QRegularExpression>
#include <cmath>

namespace orvelle {

namespace {

const char* kWrongTimePassagesDirection = "A TimePassages koordináta iránya nem illik a mezőhöz.";
const char* kBadTimePassagesCoordinate = "Érvénytelen TimePassages földrajzi koordináta.";

} // namespace

// The order is month/day/year. Only the shape of the text is checked here, not whether the month
// and day exist.
TimePassagesHoroscopeImporter::Date TimePassagesHoroscopeImporter::parseDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("\\A\\s*([0-9]{1,2})/([0-9]{1,2})/([0-9]{2,4})\\s*\\z"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        failFormat("Érvénytelen TimePassages dátum.");
    int year = m.captured(3).toInt();
    // Two-digit years below 30 belong to the 2000s and the others to the 1900s: 29 is 2029 and 30
    // is 1930. Three- and four-digit years are taken as written.
    if (m.capturedLength(3) == 2)
        year += year < 30 ? 2000 : 1900;
    return {year, m.captured(1).toInt(), m.captured(2).toInt()};
}

TimePassagesHoroscopeImporter::Time TimePassagesHoroscopeImporter::parseTime(const QString& text)
{
    // Words of two to six letters after the time, such as the zone in "3:05 PM EST", are accepted
    // and ignored; the offset comes from its own line.
    static const QRegularExpression form(
        QStringLiteral("\\A\\s*([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?\\s*(AM|PM)?(?:\\s+[A-Z]{2,6})*\\s*\\z"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        failFormat("Érvénytelen TimePassages időpont.");
    int hour = m.captured(1).toInt();
    const QString half = m.captured(4).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            failFormat("Érvénytelen 12 órás időpont.");
        // The remainder turns 12 into 0 before the half day is added: 12 AM is 0, 12 PM is 12 and
        // 3 PM is 15. Without AM or PM the hour is kept as it stands.
        hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
    }
    return {hour, m.captured(2).toInt(), m.capturedLength(3) > 0 ? m.captured(3).toInt() : 0};
}

double TimePassagesHoroscopeImporter::parseNumber(const QString& text)
{
    bool ok = false;
    const double value = FormatValueParser::trim(text).replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(value))
        failFormat("Érvénytelen TimePassages időzóna.");
    return value;
}

bool TimePassagesHoroscopeImporter::parseDaylightSaving(const QString& text)
{
    const QString word = FormatValueParser::trim(text).toLower();
    if (word == QLatin1String("1") || word == QLatin1String("true") || word == QLatin1String("yes"))
        return true;
    if (word == QLatin1String("0") || word == QLatin1String("false") || word == QLatin1String("no"))
        return false;
    // Any other word is an error and not a silent "no", as a wrong guess would move the birth time
    // by an hour. The function has no return after this and relies on failFormat() throwing.
    failFormat("Érvénytelen TimePassages nyári időszámítás-jelző.");
}

// Tries two notations, the lettered one first. "47N30'15" is 47 + 30/60 + 15/3600, about 47.504;
// the plain form takes its direction from the sign and its meaning from the number of digits after
// the point.
double TimePassagesHoroscopeImporter::parseCoordinate(const QString& text, bool isLatitude)
{
    static const QRegularExpression lettered(
        QStringLiteral("\\A\\s*([0-9]{1,3})\\s*([NSEW])\\s*([0-9]{1,2})"
                       "(?:\\s*[':]\\s*([0-9]{1,2}(?:[.,][0-9]+)?))?\"?\\s*\\z"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression decimal(QStringLiteral("\\A\\s*([+-])?([0-9]{1,3})(?:[.,]([0-9]+))?\\s*\\z"));
    if (const QRegularExpressionMatch m = lettered.match(text); m.hasMatch()) {
        const int minutes = m.captured(3).toInt();
        const double seconds = m.capturedLength(4) > 0 ? m.captured(4).replace(u',', u'.').toDouble() : 0.0;
        if (minutes > 59 || seconds >= 60.0)
            failFormat(kBadTimePassagesCoordinate);
        return FormatValueParser::applyDirection(m.captured(2).toUpper()[0], isLatitude,
                                                 m.captured(1).toInt() + minutes / 60.0 + seconds / 3600.0,
                                                 kWrongTimePassagesDirection, kBadTimePassagesCoordinate);
    }
    if (const QRegularExpressionMatch m = decimal.match(text); m.hasMatch()) {
        const QString fraction = m.captured(3);
        const int whole = m.captured(2).toInt();
        double value = 0;
        // One or two digits up to 59 are minutes, anything else a decimal fraction: "47.30" is
        // 47.5 and "47.5" is 47 degrees 5 minutes, but "47.75" and "47.500" are read as decimals.
        if (!fraction.isEmpty() && fraction.size() <= 2 && fraction.toInt() <= 59)
            value = whole + fraction.toInt() / 60.0;
        else
            value = (m.captured(2) + u'.' + (fraction.isEmpty() ? QStringLiteral("0") : fraction)).toDouble();
        const bool minus = m.captured(1) == QLatin1String("-");
        // An unsigned or plus longitude is west and a minus one east, the reverse of the result's
        // sign: "74.00" ends as -74 and "-19.30" as 19.5.
        const QChar direction = isLatitude ? (minus ? u'S' : u'N') : (minus ? u'E' : u'W');
        return FormatValueParser::applyDirection(direction, isLatitude, value, kWrongTimePassagesDirection,
                                                 kBadTimePassagesCoordinate);
    }
    failFormat(kBadTimePassagesCoordinate);
}

QList<ImportedChart> TimePassagesHoroscopeImporter::parseFile(const QString& file, const QStringList&,
                                                              QStringList& problems, const ImportContext& context) const
{
    return parse(ImportFileUtils::readFile(file), file, problems, context.zoneLookup);
}

QList<ImportedChart> TimePassagesHoroscopeImporter::parse(const QByteArray& bytes, const QString& path,
                                                          QStringList& problems, const ZoneLookup& zoneLookup)
{
    QString text = LegacyTextDecoder::decodeUtf8OrLegacyFile(bytes);
    // The pair has to be replaced before the single carriage return, or each Windows line end
    // would become two lines and shift every index below.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    // A blank file gives no chart and no problem line, unlike one that is merely too short.
    if (std::all_of(lines.begin(), lines.end(),
                    [](const QString& l) { return FormatValueParser::trim(l).isEmpty(); }))
        return {};
    try {
        if (lines.size() < 10)
            failFormat("Hiányos TimePassages képletfájl.");
        ImportedChartFactory::Input in;
        in.name = FormatValueParser::trim(lines[1]);
        const Date date = parseDate(lines[2]);
        const Time time = parseTime(lines[3]);
        const double zoneHours = parseNumber(lines[4]);
        // The limit applies to the zone as written, before daylight saving is added.
        if (std::abs(zoneHours) > 24.0)
            failFormat("Érvénytelen TimePassages időzónaeltolás.");
        const bool daylightSaving = parseDaylightSaving(lines[5]);
        const double latitude = parseCoordinate(lines[8], true);
        const double longitude = parseCoordinate(lines[9], false);

        in.year = date.year;
        in.month = date.month;
        in.day = date.day;
        in.hour = time.hour;
        in.minute = time.minute;
        in.second = time.second;
        in.sourcePath = path;
        in.formatTag = QStringLiteral("timepassages");
        // The file counts hours west of Greenwich, so the sign is reversed, and daylight saving
        // adds an hour towards the east: 5 with daylight saving gives -18000 + 3600 = -14400
        // seconds.
        in.zoneOffset = FormatValueParser::toInt(-(zoneHours * 3600.0) + (daylightSaving ? 3600.0 : 0.0));
        in.city = lines[6];
        in.country = lines[7];
        in.position = GeoPosition(longitude, latitude, 0.0);
        in.timeZoneType = TimeZoneType::MANUAL;
        return {ImportedChartFactory::create(in, zoneLookup)};
    } catch (const FormatError& e) {
        problems.append(ImportFileUtils::baseName(path) + QStringLiteral(": ") + shortImportError(e));
        return {};
    }
}

} // namespace orvelle
