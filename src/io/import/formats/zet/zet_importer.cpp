/*
 * Reads semicolon-separated text in which the first non-blank line is a chart and the later ones
 * are its life events. parse collects the lines, reads the chart's fields, then the events, and
 * hands both to the factory together. The chart comes first because an event may fall back on its
 * place and time offset. A bad event costs only itself and a problem line, while a bad chart
 * record leaves the file without a result.
 */
#include "io/import/formats/zet/zet_importer.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"
#include "io/import/legacy_text_decoder.h"
#include "storage/life_event.h"

#include <QRegularExpression>
#include <cmath>

namespace orvelle {

namespace {

const char* kWrongZetDirection = "A koordináta iránya nem illik a mezőhöz.";
const char* kBadZetCoordinate = "Érvénytelen ZET földrajzi koordináta.";
const char* kShortRecord = "Hiányos ZET adatbázisrekord.";

// The seconds group is optional in the patterns, so empty text counts as 0. A decimal comma is
// accepted.
double secondsPart(const QString& text)
{
    return text.isEmpty() ? 0.0 : QString(text).replace(u',', u'.').toDouble();
}

// The line number starts at 1 and counts blank lines too, so a problem line points to the right
// place in the file.
struct Record {
    QStringList fields;
    int line;
};

// Drops the leading dash and everything up to the first "'s ": "-Anna's Wedding" becomes
// "Wedding". The first character is removed without a look at it, so the caller must have checked
// for the dash.
QString eventName(const QString& field)
{
    QString name = FormatValueParser::trim(field);
    name.remove(0, 1); // the "-"
    name = FormatValueParser::trim(name);
    if (const qsizetype at = name.indexOf(QLatin1String("'s ")); at >= 0)
        name = FormatValueParser::trim(name.mid(at + 3));
    return name;
}

} // namespace

// Gives a = day, b = month, c = year. "31.2.1980" passes, since only the shape is tested. The
// digit limits keep toInt from overflowing.
ZetHoroscopeImporter::Fields ZetHoroscopeImporter::parseDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("\\A *([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{1,4}) *\\z"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        failFormat("Érvénytelen ZET dátum.");
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

// Single digits are allowed and missing seconds are 0, so "7:5" gives 7, 5, 0.
ZetHoroscopeImporter::Fields ZetHoroscopeImporter::parseTime(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("\\A *([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))? *\\z"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        failFormat("Érvénytelen ZET időpont.");
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.capturedLength(3) ? m.captured(3).toInt() : 0};
}

ChartDateTime ZetHoroscopeImporter::parseDateTime(const QString& date, const QString& time)
{
    const Fields d = parseDate(date);
    const Fields t = parseTime(time);
    // Comparing every field with the input finds values that were carried over: if 31.2.1980 comes
    // back as a day in March, the month differs and the event is refused. The arguments run c, b,
    // a because the date fields are held day first.
    const std::optional<ChartDateTime> value = ChartDateTime::rollOver(d.c, d.b, d.a, t.a, t.b, t.c);
    if (!value || value->year() != d.c || value->month() != d.b || value->day() != d.a || value->hour() != t.a
        || value->minute() != t.b || value->second() != t.c)
        failFormat("Érvénytelen ZET életesemény-dátum vagy -idő.");
    return *value;
}

// Takes a clock form or decimal hours; empty text is 0. "-5:30" gives -(5 * 3600 + 30 * 60) =
// -19800, with the sign applied to the whole sum, and "5,5" gives 19800.
int ZetHoroscopeImporter::parseTimezone(const QString& text)
{
    const QString t = FormatValueParser::trim(text);
    if (t.isEmpty())
        return 0;
    static const QRegularExpression clock(
        QStringLiteral("\\A([+-])? *([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?\\z"));
    static const QRegularExpression hours(QStringLiteral("\\A[+-]?[0-9]{1,2}(?:[.,][0-9]+)?\\z"));
    if (const QRegularExpressionMatch m = clock.match(t); m.hasMatch()) {
        const int h = m.captured(2).toInt();
        const int min = m.captured(3).toInt();
        const int s = m.capturedLength(4) ? m.captured(4).toInt() : 0;
        if (h > 24 || min > 59 || s > 59)
            failFormat("Érvénytelen ZET GMT-eltérés.");
        const int value = h * 3600 + min * 60 + s;
        return m.captured(1) == QLatin1String("-") ? -value : value;
    }
    // A number over 24, such as "25", fits the pattern but falls through to the failure at the
    // end.
    if (hours.match(t).hasMatch()) {
        const double value = QString(t).replace(u',', u'.').toDouble();
        if (std::abs(value) <= 24.0)
            return FormatValueParser::toInt(value * 3600.0);
    }
    failFormat("Érvénytelen ZET GMT-eltérés.");
}

// Tries four notations in turn, such as 47N30:15, 47 30'15"N, 47°30'N and 47,5N; the first match
// decides. The first two examples both give 47 + 30/60 + 15/3600, about 47.5042.
double ZetHoroscopeImporter::parseCoordinate(const QString& text, bool isLatitude)
{
    using RE = QRegularExpression;
    const auto options = RE::CaseInsensitiveOption;
    static const RE lettered(QStringLiteral("\\A *([0-9]{1,3}) *([NSEW]) *([0-9]{1,2})"
                                            "(?: *[:.] *([0-9]{1,2}(?:[.,][0-9]+)?))? *\\z"),
                             options);
    static const RE arcSeconds(QStringLiteral("\\A *([0-9]{1,3}) *([0-9]{1,2}) *' *([0-9]{1,2}(?:[.,][0-9]+)?)"
                                              " *\"? *([NSEW]) *\\z"),
                               options);
    static const RE arcMinutes(QStringLiteral("\\A *([0-9]{1,3}) *°? *([0-9]{1,2}) *'? *([NSEW]) *\\z"), options);
    static const RE decimal(QStringLiteral("\\A *([0-9]+(?:[.,][0-9]+)?) *([NSEW]) *\\z"), options);

    // Minutes and seconds must be under 60. The degrees are not checked here; the total goes to
    // applyDirection together with the letter, in upper case because the patterns ignore case.
    auto fromParts = [&](const QString& degrees, const QString& minutes, const QString& seconds, const QString& dir) {
        const int m = minutes.toInt();
        const double s = secondsPart(seconds);
        if (m >= 60 || s >= 60.0)
            failFormat(kBadZetCoordinate);
        return FormatValueParser::applyDirection(dir.toUpper()[0], isLatitude,
                                                 degrees.toInt() + m / 60.0 + s / 3600.0, kWrongZetDirection,
                                                 kBadZetCoordinate);
    };
    // Here the letter is the second group, so the groups are passed on in a different order than
    // in the forms below.
    if (const auto m = lettered.match(text); m.hasMatch())
        return fromParts(m.captured(1), m.captured(3), m.captured(4), m.captured(2));
    if (const auto m = arcSeconds.match(text); m.hasMatch())
        return fromParts(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
    if (const auto m = arcMinutes.match(text); m.hasMatch())
        return fromParts(m.captured(1), m.captured(2), QString(), m.captured(3));
    if (const auto m = decimal.match(text); m.hasMatch()) {
        const double value = QString(m.captured(1)).replace(u',', u'.').toDouble();
        // The pattern sets no limit on the digits, so a very long number can overflow to infinity.
        if (!std::isfinite(value))
            failFormat(kBadZetCoordinate);
        return FormatValueParser::applyDirection(m.captured(2).toUpper()[0], isLatitude, value, kWrongZetDirection,
                                                 kBadZetCoordinate);
    }
    failFormat(kBadZetCoordinate);
}

// The comment starts at field 8 and may itself contain semicolons, so the split pieces are joined
// again. One empty last piece, left by a closing semicolon, is dropped: "a", "b", "" gives "a;b".
QString ZetHoroscopeImporter::parseComment(const QStringList& fields)
{
    if (fields.size() < 9)
        return {};
    QStringList rest = fields.mid(8);
    if (FormatValueParser::trim(rest.last()).isEmpty())
        rest.removeLast();
    return FormatValueParser::trim(rest.join(u';'));
}

QList<ImportedChart> ZetHoroscopeImporter::parseFile(const QString& file, const QStringList&, QStringList& problems,
                                                     const ImportContext& context) const
{
    return parse(ImportFileUtils::readFile(file), file, problems, context.zoneLookup);
}

QList<ImportedChart> ZetHoroscopeImporter::parse(const QByteArray& bytes, const QString& path, QStringList& problems,
                                                 const ZoneLookup& zoneLookup)
{
    const QString text = LegacyTextDecoder::decodeFile(bytes);
    QList<Record> records;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (FormatValueParser::trim(line).isEmpty())
            continue;
        // Only the end of the line is trimmed before the split; leading characters stay in the
        // first field.
        qsizetype end = line.size();
        while (end > 0 && FormatValueParser::isTrimmedAway(line[end - 1]))
            --end;
        records.append({line.left(end).split(u';'), int(i + 1)});
    }
    // No problem line is added here, because importFiles reports a file without charts.
    if (records.isEmpty())
        return {};

    const QString file = ImportFileUtils::baseName(path);
    const QString dot = QStringLiteral(" \u00B7 ");
    const Record& chart = records.first();
    try {
        // Field order: name, date, time, offset, place, latitude, longitude, sex, then the
        // optional comment. Events use the same first seven, so both need at least 8 fields.
        const QStringList& f = chart.fields;
        if (f.size() < 8)
            failFormat(kShortRecord);
        const Fields date = parseDate(f[1]);
        const Fields time = parseTime(f[2]);
        const int offset = parseTimezone(f[3]);
        const double latitude = parseCoordinate(f[5], true);
        const double longitude = parseCoordinate(f[6], false);
        const GeoPosition position(longitude, latitude, 0.0);
        const GeoLocation chartPlace(FormatValueParser::trim(f[4]), position, QString(), ImportedChartFactory::zoneAt(zoneLookup, position),
                                     offset);

        QList<LifeEventPtr> events;
        for (qsizetype r = 1; r < records.size(); ++r) {
            const Record& record = records[r];
            const QStringList& e = record.fields;
            // This inner try keeps a bad event from reaching the outer catch, which would discard
            // the chart as well.
            try {
                if (e.size() < 8)
                    failFormat(kShortRecord);
                // A later line without the dash is not taken as another chart; it is reported and
                // skipped.
                if (!FormatValueParser::trim(e[0]).startsWith(u'-')) {
                    problems.append(file + dot + QString::number(record.line)
                                    + QStringLiteral(". rekord: nem kötőjellel jelölt életesemény, kihagyva."));
                    continue;
                }
                // Date and time are used as written; the offset below goes only into the place.
                const ChartDateTime when = parseDateTime(e[1], e[2]);
                // An empty offset takes the chart's, not the 0 that parseTimezone would give.
                const int eventOffset = FormatValueParser::trim(e[3]).isEmpty() ? offset : parseTimezone(e[3]);
                const double lat = parseCoordinate(e[5], true);
                const double lng = parseCoordinate(e[6], false);
                const QString city = FormatValueParser::trim(e[4]);
                GeoLocation place = chartPlace;
                // No city and both coordinates 0 count as no place given, and the chart's is used.
                // The coordinates must still be readable: an empty one has already failed above.
                if (!city.isEmpty() || lat != 0.0 || lng != 0.0) {
                    const GeoPosition at(lng, lat, 0.0);
                    place = GeoLocation(city, at, QString(), ImportedChartFactory::zoneAt(zoneLookup, at), eventOffset);
                }
                LifeEvent::Options o;
                o.name = eventName(e[0]);
                events << std::make_shared<LifeEvent>(when, place, o);
            } catch (const std::exception& error) {
                problems.append(file + dot + QString::number(record.line) + QStringLiteral(". életesemény: ")
                                + shortImportError(error));
            }
        }

        const QString sex = FormatValueParser::trim(f[7]).toUpper();
        ImportedChartFactory::Input in;
        in.year = date.c;
        in.month = date.b;
        in.day = date.a;
        in.hour = time.a;
        in.minute = time.b;
        in.second = time.c;
        in.name = f[0];
        in.sourcePath = path;
        in.formatTag = QStringLiteral("zet9");
        in.zoneOffset = offset;
        // Any letter other than M or F, or none, gives 0.
        in.genderId = sex == QLatin1String("M") ? 1 : sex == QLatin1String("F") ? 2 : 0;
        in.description = parseComment(f);
        in.city = f[4];
        in.position = position;
        in.timeZoneType = TimeZoneType::MANUAL;
        in.lifeEvents = events;
        // If the factory throws, the events are lost with the chart, but their problem lines
        // remain.
        return {ImportedChartFactory::create(in, zoneLookup)};
    } catch (const std::exception& error) {
        problems.append(file + dot + QString::number(chart.line) + QStringLiteral(". rekord: ")
                        + shortImportError(error));
        return {};
    }
}

} // namespace orvelle
