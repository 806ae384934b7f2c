/*
 * Turns a serialised AstroSky collection of data sheets into imported charts in two passes. The
 * reader loads the bytes as an object graph and walks it by member name into plain sheet records,
 * checking dates and coordinates on the way; the importer then builds a chart from each record. A
 * format error while reading a sheet refuses the whole file, whereas an error while building a
 * chart goes to the list of problems and the next sheet follows. The importer narrows years and
 * times to int, which relies on the reader's range checks.
 */
#include "io/import/astrosky/astro_sky_importer.h"

#include "io/import/astrosky/nrbf_reader.h"
#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"

#include <cmath>

namespace orvelle {

namespace {

const QString kBadField = QStringLiteral("Hiányzó vagy hibás AstroSky adatmező.");

// Looks up members by name and accepts null objects, so optional lookups can be chained: a missing
// link stays null until a conversion turns it into a default. Required objects go through
// object(), which throws instead. The graph is held by reference and must outlive the walker.
struct Walker {
    const NrbfGraph& g;

    const NrbfValue* member(const NrbfObject* o, const char* name) const
    {
        return o ? o->member(QString::fromLatin1(name)) : nullptr;
    }
    // An object member, else the sheet's field message.
    const NrbfObject& object(const NrbfObject* o, const char* name) const
    {
        const NrbfValue* v = member(o, name);
        const NrbfObject* out = v ? g.object(*v) : nullptr;
        if (!out)
            throw FormatError(kBadField);
        return *out;
    }
    // A serialised enumeration gives its "value__".
    const NrbfValue* enumValue(const NrbfValue* v) const
    {
        // A value that is not an object passes through unchanged, so a plain number is accepted as
        // well. An object without the member gives null, which leads to the caller's fallback.
        if (const NrbfObject* o = v ? g.object(*v) : nullptr)
            return o->member(QStringLiteral("value__"));
        return v;
    }
    // Whole part of a number, truncated; NaN and doubles beyond 64 bits give the fallback
    // rather than an undefined conversion.
    static qint64 integer(const NrbfValue* v, qint64 fallback = 0)
    {
        if (!v)
            return fallback;
        if (const qint64* i = std::get_if<qint64>(v))
            return *i;
        if (const double* d = std::get_if<double>(v)) {
            // The limit lies just below 2 to the power of 63, about 9.22e18. Within it 3.7 gives 3
            // and -3.7 gives -3.
            if (!std::isfinite(*d) || std::abs(*d) >= 9.2e18)
                return fallback;
            return qint64(std::trunc(*d));
        }
        return fallback;
    }
    // Missing and non-numeric values become 0, but NaN is passed on, and checkPlace refuses it for
    // coordinates.
    static double decimal(const NrbfValue* v)
    {
        if (!v)
            return 0;
        if (const qint64* i = std::get_if<qint64>(v))
            return double(*i);
        if (const double* d = std::get_if<double>(v))
            return *d;
        return 0;
    }
    static QString string(const NrbfValue* v)
    {
        // After trimming, text of blanks alone counts as empty in the later isEmpty tests.
        const QString* s = v ? std::get_if<QString>(v) : nullptr;
        return s ? s->trimmed() : QString();
    }
};

// The parts stay 64 bits wide as read, so an oversized number meets the range check before it is
// narrowed to int.
struct DateParts {
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool gregorian = true;
};

// Collects the parts without judging them. A missing part becomes 0, which wallSeconds refuses for
// year, month and day but accepts as a time of day.
DateParts dateParts(const Walker& w, const NrbfObject& o)
{
    DateParts d;
    d.year = Walker::integer(w.member(&o, "year"));
    // A year of 44 with the flag set becomes -44. A flag that is not a boolean is ignored.
    if (const NrbfValue* bc = w.member(&o, "bc"); bc && std::holds_alternative<bool>(*bc) && std::get<bool>(*bc))
        d.year = -d.year;
    d.month = Walker::integer(w.member(&o, "month"));
    d.day = Walker::integer(w.member(&o, "day"));
    d.hour = Walker::integer(w.member(&o, "hour"));
    d.minute = Walker::integer(w.member(&o, "min"));
    d.second = Walker::integer(w.member(&o, "sec"));
    if (const NrbfValue* g = w.member(&o, "gregorian"); g && std::holds_alternative<bool>(*g))
        d.gregorian = std::get<bool>(*g);
    return d;
}

CalendarType sheetCalendar(const DateParts& d)
{
    return d.gregorian ? CalendarType::Gregorian : CalendarType::Julian;
}

// Seconds of the wall-clock reading, its day judged in the given calendar; nothing may roll over.
// Years beyond the chart date-time fail alike.
qint64 wallSeconds(const DateParts& d, CalendarType calendar)
{
    const QString bad = QStringLiteral("Érvénytelen AstroSky dátum vagy idő.");
    // These limits also make the casts to int below lossless. A day such as 31 April passes here
    // and is left to ChartDateTime, whose Error is turned into the same message.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour < 0 || d.hour > 23 || d.minute < 0
        || d.minute > 59 || d.second < 0 || d.second > 59 || d.year == 0 || std::abs(d.year) > 1000000)
        throw FormatError(bad);
    try {
        // No time zone is passed, so a local reading and a GMT reading are counted on the same
        // scale and their difference is the zone offset.
        return ChartDateTime(int(d.year), int(d.month), int(d.day), int(d.hour), int(d.minute), int(d.second), 0,
                             calendar)
                   .toMSecsSinceEpoch()
            / 1000;
    } catch (const Error&) {
        throw FormatError(bad);
    }
}

void checkPlace(double longitude, double latitude, const QString& message)
{
    // Written so that NaN fails.
    if (!(std::abs(longitude) <= 180) || !(std::abs(latitude) <= 90))
        throw FormatError(message);
}

// An event's date is a reading in its chart's calendar.
AstroSkyLifeEvent readLifeEvent(const Walker& w, const NrbfObject& event, CalendarType calendar)
{
    const NrbfObject& spaceTime = w.object(&event, "spaceTime");
    const NrbfObject& dateTime = w.object(&spaceTime, "dateTime");
    const NrbfObject& zone = w.object(&dateTime, "zoneDateTime");
    const NrbfObject& geo = w.object(&spaceTime, "geo");
    const DateParts d = dateParts(w, zone);
    // Called for its checks alone; the result is not needed. It runs before the parts are copied,
    // so an event that is returned has a date valid in the chart's calendar.
    wallSeconds(d, calendar);
    AstroSkyLifeEvent e;
    e.longitude = Walker::decimal(w.member(&geo, "lonDec"));
    e.latitude = Walker::decimal(w.member(&geo, "latDec"));
    checkPlace(e.longitude, e.latitude, QStringLiteral("Érvénytelen eseménykoordináta."));
    e.eventType = Walker::integer(w.enumValue(w.member(&event, "eventType")));
    e.year = d.year, e.month = d.month, e.day = d.day, e.hour = d.hour, e.minute = d.minute, e.second = d.second;
    e.locality = Walker::string(w.member(&geo, "locality"));
    e.country = Walker::string(w.member(&geo, "country"));
    e.notes = Walker::string(w.member(&event, "notes"));
    return e;
}

// Reads the optional list of events. A missing or malformed list gives no events instead of an
// error, so the sheet can still be imported.
QList<AstroSkyLifeEvent> readLifeEvents(const Walker& w, const NrbfObject& sheet, CalendarType calendar)
{
    QList<AstroSkyLifeEvent> out;
    const NrbfValue* events = w.member(&sheet, "events");
    const NrbfObject* eventsObject = events ? w.g.object(*events) : nullptr;
    const NrbfValue* listValue = w.member(eventsObject, "eventList");
    const NrbfObject* list = listValue ? w.g.object(*listValue) : nullptr;
    const NrbfValue* itemsValue = w.member(list, "_items");
    const NrbfList* items = itemsValue ? w.g.list(*itemsValue) : nullptr;
    const qint64 size = Walker::integer(w.member(list, "_size"));
    // A .NET list keeps spare slots in its array, so _size gives the number in use: with 8 slots
    // and a size of 5, the last 3 are not read. A size above the array's length would run past its
    // end.
    if (!items || size < 0 || size > qint64(items->items.size()))
        return out;
    for (qint64 i = 0; i < size; ++i) {
        const NrbfObject* item = w.g.object(items->items[size_t(i)]);
        if (!item || !item->className.startsWith(QLatin1String("ASTRO.EventItem")))
            continue;
        // An event with missing objects, a bad date or bad coordinates is left out, while the rest
        // of the list is kept.
        try {
            out.append(readLifeEvent(w, *item, calendar));
        } catch (const FormatError&) {
        }
    }
    return out;
}

// Fetches the required objects first, so a sheet lacking one of them fails before a record is
// begun.
AstroSkyDataSheet readDataSheet(const Walker& w, const NrbfObject& sheet)
{
    const NrbfObject& person = w.object(&sheet, "person");
    const NrbfObject& spaceTime = w.object(&person, "spaceTime");
    const NrbfObject& dateTime = w.object(&spaceTime, "dateTime");
    const NrbfObject& zoneObject = w.object(&dateTime, "zoneDateTime");
    const NrbfObject& gmtObject = w.object(&dateTime, "gmtDateTime");
    const NrbfObject& geo = w.object(&spaceTime, "geo");
    const NrbfObject& timeZone = w.object(&spaceTime, "timeZone");
    const DateParts zone = dateParts(w, zoneObject);
    const DateParts gmt = dateParts(w, gmtObject);
    // Each reading is judged by its own calendar flag, as the local and the GMT date may be marked
    // differently.
    const qint64 zoneSeconds = wallSeconds(zone, sheetCalendar(zone));
    const qint64 gmtSeconds = wallSeconds(gmt, sheetCalendar(gmt));

    AstroSkyDataSheet s;
    s.longitude = Walker::decimal(w.member(&geo, "lonDec"));
    s.latitude = Walker::decimal(w.member(&geo, "latDec"));
    checkPlace(s.longitude, s.latitude, QStringLiteral("Érvénytelen AstroSky földrajzi koordináta."));
    // The events have to follow the calendar of the local birth reading, the same one stored in
    // the record below, because the importer rebuilds their dates with it.
    s.lifeEvents = readLifeEvents(w, sheet, sheetCalendar(zone));
    s.name = Walker::string(w.member(&person, "name"));
    s.gender = Walker::integer(w.enumValue(w.member(&person, "gender")));
    // A missing type becomes -1, which lies outside the tag table and so gives the chart no tag.
    s.type = Walker::integer(w.enumValue(w.member(&person, "type")), -1);
    s.year = zone.year, s.month = zone.month, s.day = zone.day;
    s.hour = zone.hour, s.minute = zone.minute, s.second = zone.second;
    s.gregorian = zone.gregorian;
    s.locality = Walker::string(w.member(&geo, "locality"));
    s.country = Walker::string(w.member(&geo, "country"));
    s.notes = Walker::string(w.member(&person, "notes"));
    s.address = Walker::string(w.member(&person, "address"));
    s.email = Walker::string(w.member(&person, "eMail"));
    s.telephone = Walker::string(w.member(&person, "telephoneNumber"));
    // The fallback of 4 has no case of its own in the importer's switch and ends as
    // TimeZoneType::ZONE.
    s.timeZoneType = Walker::integer(w.enumValue(w.member(&timeZone, "type")), 4);
    // Seconds to add to GMT to get local time: 14:30 local and 13:30 GMT give 3600. Full dates are
    // compared, so 00:30 local against 23:30 GMT on the day before also gives 3600.
    s.zoneOffset = zoneSeconds - gmtSeconds;
    return s;
}

// Indexed directly by the event type in the file, so the order must not change: type 20 is
// "Válás". The length must agree with the bound in eventName.
const char* const kEventNames[54] = {
    "Testvér születése", "Féltestvér születése", "Költözés", "Albérlet", "Kollégium", "Katonaság",
    "Külföldre költözés", "Tengerentúlra költözés", "Gyermek születése", "Unoka születése", "Munkahely",
    "Vállalkozás", "Üzletnyitás", "Esküvői szertartás", "Házassági szerződés", "Első házasság",
    "Második házasság", "Harmadik házasság", "Negyedik házasság", "A társ költözése", "Válás", "Haláleset",
    "Szülő halála", "Házastárs halála", "Testvér halála", "Féltestvér halála", "Gyermek halála",
    "Nagyszülő halála", "Barát halála", "Háziállat halála", "Műtét", "Abortusz", "Kórház", "Börtön", "Baleset",
    "Baleset és műtét", "Felsőfokú tanulmányok kezdete", "Siker", "Sportsiker", "Diploma", "Tanulmányok vége",
    "Beavatás", "Anyagi veszteség", "Munkahely elvesztése", "Kapcsolat kezdete", "Szerelem kezdete",
    "Szerelem vége", "Kapcsolat vége", "Első találkozás", "Eljegyzés", "Lakásvásárlás", "Örökbefogadás",
    "Névváltoztatás", "A szülők válása",
};

// Indexed by the sheet's type, 0 to 5; parse tests that range before it reads the table.
const char* const kTypeTags[6] = {"magánszemély", "híres ember", "történelmi esemény", "asztrológiai esemény",
                                  "természeti jelenség", "katasztrófa"};

} // namespace

QList<AstroSkyDataSheet> AstroSkyBinaryReader::readDataSheets(const QByteArray& bytes)
{
    // Tested before decoding, so an oversized file never reaches the graph reader.
    if (bytes.size() > kMaxFileBytes)
        throw FormatError(QStringLiteral("Az AstroSky fájl túl nagy."));
    const NrbfGraph graph = NrbfReader(bytes).readRoot();
    // The walker refers to this local graph, so the sheets are copied into records before the
    // function returns.
    const Walker w{graph};
    const NrbfObject* root = graph.object(graph.root);
    if (!root || !root->className.startsWith(QStringLiteral("System.Collections.Generic.List`1")))
        throw FormatError(QStringLiteral("A fájl nem AstroSky adatlapgyűjtemény."));
    const NrbfValue* itemsValue = root->member(QStringLiteral("_items"));
    const NrbfList* items = itemsValue ? graph.list(*itemsValue) : nullptr;
    const NrbfValue* sizeValue = root->member(QStringLiteral("_size"));
    const qint64 size = Walker::integer(sizeValue);
    // Stricter than for the events: without a usable list of sheets there is nothing to import, so
    // the file is refused.
    if (!items || size < 0 || size > qint64(items->items.size()))
        throw FormatError(QStringLiteral("Hibás AstroSky adatlapgyűjtemény."));
    QList<AstroSkyDataSheet> sheets;
    for (qint64 i = 0; i < size; ++i) {
        const NrbfObject* o = graph.object(items->items[size_t(i)]);
        // Null slots and objects of other classes are passed over. An error from readDataSheet is
        // not caught here and ends the whole read.
        if (o && o->className.startsWith(QLatin1String("ASTRO.DataSheet")))
            sheets.append(readDataSheet(w, *o));
    }
    return sheets;
}

QString AstroSkyHoroscopeImporter::eventName(qint64 eventType, const QString& notes)
{
    // Unknown types are numbered from 1, so type 60 without notes reads "AstroSky esemény 61"; the
    // bound also protects the table lookup.
    QString name = eventType >= 0 && eventType < 54 ? QString::fromUtf8(kEventNames[eventType])
                                                    : QStringLiteral("AstroSky esemény ") + QString::number(eventType + 1);
    if (!notes.isEmpty())
        name += QStringLiteral(": ") + notes;
    return name;
}

QList<ImportedChart> AstroSkyHoroscopeImporter::parseFile(const QString& file, const QStringList&,
                                                          QStringList& problems, const ImportContext& context) const
{
    return parse(ImportFileUtils::readFile(file), file, problems, context.zoneLookup);
}

QList<ImportedChart> AstroSkyHoroscopeImporter::parse(const QByteArray& bytes, const QString& path,
                                                      QStringList& problems, const ZoneLookup& zoneLookup)
{
    // Stands outside the try block below, so an unreadable file reaches the caller as an exception
    // and not as an entry in the problems.
    const QList<AstroSkyDataSheet> sheets = AstroSkyBinaryReader::readDataSheets(bytes);
    QList<ImportedChart> charts;
    for (qsizetype n = 0; n < sheets.size(); ++n) {
        const AstroSkyDataSheet& s = sheets[n];
        try {
            QStringList lines{s.notes};
            if (!s.address.isEmpty())
                lines << QStringLiteral("Cím: ") + s.address;
            if (!s.email.isEmpty())
                lines << QStringLiteral("E-mail: ") + s.email;
            if (!s.telephone.isEmpty())
                lines << QStringLiteral("Telefon: ") + s.telephone;
            // Empty notes would otherwise leave a blank first line in the description.
            lines.removeAll(QString());

            QList<LifeEventPtr> events;
            for (const AstroSkyLifeEvent& e : s.lifeEvents) {
                const GeoPosition position(e.longitude, e.latitude, 0.0);
                // Tested inside the loop, so a missing lookup is an error here just for sheets
                // that have events.
                if (!zoneLookup)
                    throw FormatError(QStringLiteral("Nincs időzóna-keresés."));
                const QString zone = zoneLookup(position); // no fallback for events: a failure drops the sheet
                LifeEvent::Options o;
                o.name = eventName(e.eventType, e.notes);
                // The event takes the sheet's calendar, the one its date was checked in, so the
                // checked day is also the day stored.
                events << std::make_shared<LifeEvent>(
                    ChartDateTime(int(e.year), int(e.month), int(e.day), int(e.hour), int(e.minute), int(e.second), 0,
                                  s.gregorian ? CalendarType::Gregorian : CalendarType::Julian),
                    GeoLocation(e.locality, position, e.country, zone, 0), o);
            }

            ImportedChartFactory::Input in;
            in.year = s.year, in.month = s.month, in.day = s.day;
            in.hour = s.hour, in.minute = s.minute, in.second = s.second;
            in.name = s.name;
            in.sourcePath = path;
            in.formatTag = QStringLiteral("astrosky");
            in.zoneOffset = s.zoneOffset;
            // The file's 0 and 1 become 1 and 2, and every other number becomes 0.
            in.genderId = s.gender == 0 ? 1 : s.gender == 1 ? 2 : 0;
            in.description = lines.join(u'\n');
            in.city = s.locality;
            in.country = s.country;
            in.position = GeoPosition(s.longitude, s.latitude, 0.0);
            // Type 1, the fallback 4 and unknown numbers all end as ZONE.
            switch (s.timeZoneType) {
            case 0: in.timeZoneType = TimeZoneType::GMT; break;
            case 2: in.timeZoneType = TimeZoneType::LMT; break;
            case 3: in.timeZoneType = TimeZoneType::MANUAL; break;
            default: in.timeZoneType = TimeZoneType::ZONE; break;
            }
            in.calendarType = s.gregorian ? CalendarType::Gregorian : CalendarType::Julian;
            if (s.type >= 0 && s.type <= 5)
                in.tags = {QString::fromUtf8(kTypeTags[s.type])};
            in.lifeEvents = events;
            charts.append(ImportedChartFactory::create(in, zoneLookup));
        } catch (const std::exception& e) {
            // A sheet without a name is labelled by its place among the sheets read, counted from
            // 1: the third becomes "adatlap 3".
            const QString label = s.name.isEmpty() ? QStringLiteral("adatlap ") + QString::number(n + 1) : s.name;
            problems.append(ImportFileUtils::baseName(path) + QStringLiteral(" · ") + label + QStringLiteral(": ")
                            + shortImportError(e));
        }
    }
    return charts;
}

} // namespace orvelle
