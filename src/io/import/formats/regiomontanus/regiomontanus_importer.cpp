/*
 * Turns the INI text of a chart file into one imported chart. parse decodes the bytes, readIni
 * sorts the lines into sections, and the values of "BirthInfo" are then converted into the factory
 * input. "Notes" and "Tags" are optional sections that add the description and the tags. The zone
 * is worked out twice from the same keys: once with daylight saving taken off, and once as the
 * clock reading the file names.
 */
#include "io/import/formats/regiomontanus/regiomontanus_importer.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"
#include "io/import/legacy_text_decoder.h"

#include <QHash>
#include <cmath>

namespace orvelle {

namespace {

// Sections and keys in the order they first appear; a repeated key keeps its place.
struct Section {
    // QHash has no order of its own, so this list keeps the file's order, which the joining of the
    // notes relies on.
    QStringList keys;
    QHash<QString, QString> values;

    void set(const QString& key, const QString& value)
    {
        // Only the first occurrence adds to the order, while the last value wins: a=1, b=2, a=3
        // yields a=3, then b=2.
        if (!values.contains(key))
            keys.append(key);
        values.insert(key, value);
    }
    QString value(const QString& key) const { return values.value(key); }
};

struct IniFile {
    QStringList names;
    QHash<QString, Section> sections;

    // Creates the section on first use. The reference points into the hash, so it must not be kept
    // across a call that may add another section.
    Section& section(const QString& name)
    {
        if (!sections.contains(name))
            names.append(name);
        return sections[name];
    }
};

IniFile readIni(const QString& text)
{
    IniFile ini;
    // Keys that come before any header are stored under the empty section name.
    QString current;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = FormatValueParser::trim(line);
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            current = FormatValueParser::trim(line.mid(1, line.size() - 2));
            // Registers the section even if no key follows, so a bare "BirthInfo" header is enough
            // for parse to build a chart.
            ini.section(current);
            continue;
        }
        // Only the first equals sign separates, so "Name=A=B" stores "A=B" under "Name". Lines
        // without one are ignored.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        ini.section(current).set(FormatValueParser::trim(line.left(eq)), FormatValueParser::trim(line.mid(eq + 1)));
    }
    return ini;
}

// |degrees| + minutes / 60, negative when exactly one of a negative degree and the flag holds.
double signedDegreesMinutes(qint64 degrees, qint64 minutes, bool flag)
{
    // The conversion to double comes before abs because the smallest 64-bit integer has no
    // positive counterpart. For example, 19 and 30 with the flag set give -19.5, and 0 and 30 give
    // -0.5.
    const double value = std::abs(double(degrees)) + double(minutes) / 60.0;
    return ((degrees < 0) != flag) ? -value : value;
}

} // namespace

bool RegiomontanusHoroscopeImporter::isTrue(const QString& value)
{
    const QString v = value.toUpper();
    return v == QLatin1String("T") || v == QLatin1String("TRUE") || v == QLatin1String("1")
        || v == QLatin1String("YES");
}

QList<ImportedChart> RegiomontanusHoroscopeImporter::parseFile(const QString& file, const QStringList&, QStringList&,
                                                               const ImportContext& context) const
{
    return parse(ImportFileUtils::readFile(file), file, context.zoneLookup);
}

QList<ImportedChart> RegiomontanusHoroscopeImporter::parse(const QByteArray& bytes, const QString& path,
                                                           const ZoneLookup& zoneLookup)
{
    IniFile ini = readIni(LegacyTextDecoder::decode(bytes));
    const QString birthInfo = QStringLiteral("BirthInfo");
    if (!ini.sections.contains(birthInfo))
        return {};
    // The non-const operator[] would create a missing section, so the check above has to come
    // first.
    const Section& b = ini.sections[birthInfo];
    auto number = [&](const char* key) { return FormatValueParser::number(b.value(QLatin1String(key))); };
    auto flag = [&](const char* key) { return isTrue(b.value(QLatin1String(key))); };

    // Counted in doubles and checked once: hours from the file may be any 64-bit number.
    const double zoneHours = double(number("TZoneHour")) - (flag("IsDayLightSavingTime") ? 1.0 : 0.0);
    // TZoneHour 2 with daylight saving on leaves 1 hour, so the offset is 3600 seconds.
    double offset = zoneHours * 3600.0 + double(number("TZoneMinute")) * 60.0;
    if (flag("TZoneWest"))
        offset = -offset;

    ImportedChartFactory::Input in;
    in.name = b.value(QStringLiteral("Name"));
    const qint64 year = number("Year");
    // Years BC are passed on as negative numbers: 44 becomes -44.
    in.year = flag("BirthDateIsBC") ? -year : year;
    in.month = number("Month");
    in.day = number("Day");
    in.hour = number("Hour");
    in.minute = number("Minute");
    in.second = number("Second");
    in.sourcePath = path;
    in.formatTag = QStringLiteral("regiomontanus");
    in.zoneOffset = FormatValueParser::toInt(offset);
    // The clock the file names: its zone hours stand for the clock in force, daylight saving
    // included, which tells the readings of a repeated hour apart.
    const double clock = (double(number("TZoneHour")) * 3600.0 + double(number("TZoneMinute")) * 60.0)
        * (flag("TZoneWest") ? -1.0 : 1.0);
    // A clock more than 24 hours from zero is not passed on, and clockOffset keeps its initial
    // state.
    if (std::abs(clock) <= 86400.0)
        in.clockOffset = FormatValueParser::toInt(clock);
    // Set only when the key is present, so that a file silent about daylight saving differs from
    // one that denies it.
    if (b.values.contains(QStringLiteral("IsDayLightSavingTime")))
        in.daylightSaving = flag("IsDayLightSavingTime");
    const qint64 gender = number("Gender");
    // The file's codes 1 and 2 are swapped for the factory input, and any other number becomes 0.
    in.genderId = gender == 1 ? 2 : gender == 2 ? 1 : 0;
    in.city = b.value(QStringLiteral("LocCity"));
    in.country = b.value(QStringLiteral("LocCountry"));
    in.position =
        GeoPosition(signedDegreesMinutes(number("LocLongDegree"), number("LocLongMinute"), flag("LocLongWest")),
                    signedDegreesMinutes(number("LocLatDegree"), number("LocLatMinute"), flag("LocLatSouth")), 0.0);
    // Only the code "LMT", in any case, selects local mean time. A missing code counts as a zone.
    in.timeZoneType = b.value(QStringLiteral("TZoneCode")).toUpper() == QLatin1String("LMT") ? TimeZoneType::LMT
                                                                                              : TimeZoneType::ZONE;
    // Each key of the section supplies one line of the description, in file order. The key names
    // themselves are dropped.
    if (const auto notes = ini.sections.find(QStringLiteral("Notes")); notes != ini.sections.end()) {
        QStringList lines;
        for (const QString& key : notes->keys)
            lines.append(notes->value(key));
        in.description = lines.join(u'\n');
    }
    // The tags sit under a key with the same name as its section: "work;family" gives two tags.
    if (const auto tags = ini.sections.find(QStringLiteral("Tags")); tags != ini.sections.end())
        in.tags = tags->value(QStringLiteral("Tags")).split(u';');
    return {ImportedChartFactory::create(in, zoneLookup)};
}

} // namespace orvelle
