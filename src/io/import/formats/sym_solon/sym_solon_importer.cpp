/*
 * Turns the text of one birth-data file into at most one chart. parse() decodes the bytes, checks
 * for the client mark, then fetches every value through xmlField(), which searches the whole text
 * anew on each call, so the order of elements in the file does not matter. xmlField() cuts out the
 * raw content and passes it through unwrapCdata() and then resolveReferences(). The split and
 * converted values are gathered in a factory input, which creates the chart. A missing mark or too
 * few date, time or coordinate parts gives an empty list, while an impossible character reference
 * throws.
 */
#include "io/import/formats/sym_solon/sym_solon_importer.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"
#include "io/import/legacy_text_decoder.h"

#include <QRegularExpression>
#include <cmath>

namespace orvelle {

namespace {

// Copies the text around and inside each section and drops only the marks, so "a<![CDATA[b]]>c"
// becomes "abc". A section without its closing mark ends the loop, and the rest is copied with the
// opening mark still in it.
QString unwrapCdata(const QString& content)
{
    static const QString open = QStringLiteral("<![CDATA[");
    static const QString close = QStringLiteral("]]>");
    QString out;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = content.indexOf(open, from);
        const qsizetype end = start < 0 ? -1 : content.indexOf(close, start + open.size());
        if (end < 0) {
            out += QStringView(content).mid(from);
            return out;
        }
        out += QStringView(content).mid(from, start - from);
        out += QStringView(content).mid(start + open.size(), end - start - open.size());
        from = end + close.size();
    }
}

// Too many digits for 64 bits and surrogate codes give the replacement character U+FFFD, but a
// number that was read and lies above 0x10FFFF throws.
QString characterFromCode(QStringView digits, int base)
{
    bool ok = false;
    const qulonglong code = digits.toULongLong(&ok, base);
    if (!ok)
        return QString(QChar(0xFFFD));
    if (code > 0x10FFFF)
        throw FormatError(QStringLiteral("Érvénytelen karakterhivatkozás a SymSolon fájlban."));
    if (code >= 0xD800 && code <= 0xDFFF)
        return QString(QChar(0xFFFD));
    // The range check must come before this narrowing: 0x100000041 would otherwise be cut to 0x41
    // and turn into "A".
    const char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
}

// Makes one pass over the original text and never looks at its own output again, so "&amp;lt;"
// becomes "&lt;" and not "<". Names are matched in lower case only; an unknown one such as
// "&nbsp;" is copied through unchanged.
QString resolveReferences(const QString& content)
{
    static const QRegularExpression reference(QStringLiteral("&(#x[0-9A-Fa-f]+|#[0-9]+|[A-Za-z]+);"));
    QString out;
    qsizetype from = 0;
    for (auto it = reference.globalMatch(content); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(content).mid(from, m.capturedStart() - from);
        const QString body = m.captured(1);
        if (body.startsWith(QLatin1String("#x")))
            out += characterFromCode(QStringView(body).mid(2), 16);
        else if (body.startsWith(u'#'))
            out += characterFromCode(QStringView(body).mid(1), 10);
        else if (body == QLatin1String("amp"))
            out += u'&';
        else if (body == QLatin1String("lt"))
            out += u'<';
        else if (body == QLatin1String("gt"))
            out += u'>';
        else if (body == QLatin1String("quot"))
            out += u'"';
        else if (body == QLatin1String("apos"))
            out += u'\'';
        else
            out += m.captured(0);
        from = m.capturedEnd();
    }
    out += QStringView(content).mid(from);
    return out;
}

// |degrees| + minutes / 60, negative when the degree text carries the sign (also for -0).
double angle(const QStringList& parts)
{
    // Needs at least two parts, which parse() checks before calling. "19:30" gives 19.5; for
    // "-0:30" the number 0 has lost its sign, so the minus is taken from the text and the result
    // is -0.5.
    const qint64 degrees = FormatValueParser::number(parts[0]);
    const qint64 minutes = FormatValueParser::number(parts[1]);
    const double value = std::abs(double(degrees)) + double(minutes) / 60.0;
    return FormatValueParser::trim(parts[0]).startsWith(u'-') ? -value : value;
}

} // namespace

QString SymSolonHoroscopeImporter::xmlField(const QString& text, const QString& name)
{
    const QString open = u'<' + name;
    const QString close = QStringLiteral("</") + name + u'>';
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(open, from, Qt::CaseInsensitive);
        if (at < 0)
            return {};
        // The character after the name decides whether this is the wanted element: "<city" also
        // matches the start of "<cityname>", which is passed over because neither ">" nor white
        // space follows.
        const qsizetype after = at + open.size();
        qsizetype contentStart = -1;
        if (after < text.size() && text[after] == u'>')
            contentStart = after + 1;
        else if (after < text.size() && text[after].isSpace()) {
            // Skips the attributes. If no ">" follows here, none follows a later opening either,
            // so the search can stop.
            const qsizetype gt = text.indexOf(u'>', after + 1);
            if (gt < 0)
                return {};
            contentStart = gt + 1;
        }
        if (contentStart < 0) {
            from = at + 1;
            continue;
        }
        // A closing tag missing after this opening is missing after every later one too.
        const qsizetype end = text.indexOf(close, contentStart, Qt::CaseInsensitive);
        if (end < 0)
            return {};
        const QString content = text.mid(contentStart, end - contentStart);
        // CDATA marks have to go first: resolving references earlier could turn escaped text into
        // something that looks like a mark.
        return FormatValueParser::trim(resolveReferences(unwrapCdata(content)));
    }
}

QList<ImportedChart> SymSolonHoroscopeImporter::parseFile(const QString& file, const QStringList&, QStringList&,
                                                          const ImportContext& context) const
{
    return parse(ImportFileUtils::readFile(file), file, context.zoneLookup);
}

QList<ImportedChart> SymSolonHoroscopeImporter::parse(const QByteArray& bytes, const QString& path,
                                                      const ZoneLookup& zoneLookup)
{
    const QString text = LegacyTextDecoder::decodeUtf8OrLegacyFile(bytes);
    // The mark is matched with exact case, unlike the element names, and may stand anywhere in the
    // text.
    static const QRegularExpression mark(QStringLiteral("<SymSolonClient[\\s>]"));
    if (!mark.match(text).hasMatch())
        return {};
    auto field = [&](const char* name) { return xmlField(text, QLatin1String(name)); };

    // Splitting an empty string still gives one empty part, so city[0] exists even without a city
    // element, and a missing date or time fails the size check below.
    const QStringList city = field("city").split(u',');
    const QStringList date = field("birthdate").split(u'.');
    const QStringList time = field("birthtime").split(u':');
    const QStringList longitude = field("longitude").split(u':');
    const QStringList latitude = field("latitude").split(u':');
    // Extra parts are allowed: "1980.05.17." splits into four, the last one empty, and only the
    // first three are used. Seconds in the time are likewise ignored.
    if (date.size() < 3 || time.size() < 2 || longitude.size() < 2 || latitude.size() < 2)
        return {};

    QString description = field("comment");
    static const std::pair<const char*, const char*> contacts[] = {
        {"Telefon1", "phone1"}, {"Telefon2", "phone2"}, {"Mobil1", "mobile1"},
        {"Mobil2", "mobile2"},  {"E-mail", "email"},    {"Cím", "address"},
    };
    // Each contact value that is present adds its own labelled line after the comment. The labels
    // go through fromUtf8() because one of them is not ASCII.
    for (const auto& [label, element] : contacts) {
        const QString value = field(element);
        if (!value.isEmpty())
            description += u'\n' + QString::fromUtf8(label) + QStringLiteral(": ") + value;
    }

    const QString sex = field("sex").toUpper();
    ImportedChartFactory::Input in;
    in.name = field("name");
    if (const QString maiden = field("maidenname"); !maiden.isEmpty())
        in.name += QStringLiteral(", ") + maiden;
    in.year = FormatValueParser::number(date[0]);
    in.month = FormatValueParser::number(date[1]);
    in.day = FormatValueParser::number(date[2]);
    in.hour = FormatValueParser::number(time[0]);
    in.minute = FormatValueParser::number(time[1]);
    in.sourcePath = path;
    in.formatTag = QStringLiteral("symsolon");
    // The file gives the zone in hours and the factory input takes seconds, so 5.5 becomes 19800.
    in.zoneOffset = FormatValueParser::toInt(FormatValueParser::decimal(field("zone")) * 3600.0);
    // The text was upper-cased above, so "m" and "f" count too; anything else, including a missing
    // element, gives 0.
    in.genderId = sex == QLatin1String("M") ? 1 : sex == QLatin1String("F") ? 2 : 0;
    in.description = description;
    in.city = FormatValueParser::trim(city[0]);
    // Everything after the first comma is the country, inner commas included: "A, B, C" gives the
    // city "A" and the country "B, C".
    in.country = city.size() > 1 ? FormatValueParser::trim(city.mid(1).join(u',')) : QString();
    in.position = GeoPosition(angle(longitude), angle(latitude), 0.0);
    return {ImportedChartFactory::create(in, zoneLookup)};
}

} // namespace orvelle
