/*
 * Joins each chart file with its companions and builds charts from their fixed-size binary
 * records. importFiles() finds and reads the six files of a database and hands their bytes to
 * parse(), which first loads the companions into lookup tables and then walks the chart records,
 * resolving places, events, notes and tags from those tables. A database that cannot be matched or
 * parsed adds a problem line, and the loop goes on with the next one. Many integers are packed in
 * decimal, several values to a number, and are taken apart by division and remainder.
 */
#include "io/import/formats/tatimus/tatimus_importer.h"

#include "core/time/chart_date_time.h"
#include "io/import/format_value_parser.h"
#include "io/import/formats/tatimus/tatimus_files.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"
#include "storage/life_event.h"

#include <QMap>

namespace orvelle {

namespace {

// Shared by fileRequirements() and importFiles(), so an extension added here becomes required in
// both. Lower case matters, because parse() looks the bytes up under these keys.
const QStringList kCompanions = {"ees", "ese", "fec", "hel", "meg"};

// The remainder that is never negative.
qint64 mod(qint64 a, qint64 b)
{
    // Plain % keeps the sign of a: -5 % 10 is -5, while this gives 5.
    return ((a % b) + b) % b;
}

// Calls read once per whole record. The seek before each call means read may leave bytes unread
// without shifting the next record. An incomplete tail is ignored: 150 bytes at size 72 give
// records at 0 and 72, and the last 6 bytes are dropped.
template <typename Read>
void eachRecord(const QByteArray& bytes, qint64 size, Read read)
{
    LegacyLengthPrefixedReader r(bytes);
    for (qint64 start = 0; bytes.size() - start >= size; start += size) {
        r.seek(start);
        read(r);
    }
}

// The reads below consume 30 + 30 + 4 + 4 + 4 = 72 bytes, the record size parse() passes for this
// file, so their order and widths must stay as they are.
ImportedPlace readPlace(LegacyLengthPrefixedReader& r)
{
    ImportedPlace p;
    p.city = r.readString(29);
    p.country = r.readString(29);
    // The last digit counts tens of minutes and the digits before it whole hours: 53 gives 5 *
    // 3600 + 3 * 600 = 19800 seconds.
    const qint64 zone = r.readInt32();
    // In 64 bits: a 32-bit value times 3600 does not fit 32.
    p.zoneOffset = (zone / 10) * 3600 + mod(zone, 10) * 600;
    // Splits a count of seconds and puts the sign on every part, so it survives when the degrees
    // are 0: -1800 becomes 0, -30, 0. A positive example is 70230, which becomes 19, 30, 30.
    auto split = [](qint64 value, qint64& d, qint64& m, qint64& s) {
        const qint64 a = std::abs(value);
        const qint64 sign = value < 0 ? -1 : 1;
        d = sign * (a / 3600);
        m = sign * ((a % 3600) / 60);
        s = sign * (a % 60);
    };
    split(r.readInt32(), p.longitudeDegree, p.longitudeMinute, p.longitudeSecond);
    split(r.readInt32(), p.latitudeDegree, p.latitudeMinute, p.latitudeSecond);
    return p;
}

} // namespace

QList<ImportFormatFile> TatimusHoroscopeImporter::fileRequirements() const
{
    QList<ImportFormatFile> out{{QStringLiteral("adb"), true}};
    for (const QString& e : kCompanions)
        out.append({e, true});
    return out;
}

HoroscopeImportBatch TatimusHoroscopeImporter::importFiles(const QStringList& files,
                                                           const ImportContext& context) const
{
    const QStringList charts = ImportFileUtils::filesWithExtension(files, QStringLiteral("adb"));
    if (charts.isEmpty())
        throw FormatError(QStringLiteral("A mappában nem található Tatimus .ADB adatfájl."));
    HoroscopeImportBatch batch;
    for (const QString& chartFile : charts) {
        batch.countProblems(); // the lines of the database before
        // Cancelling is noticed between databases only; what was gathered so far is still
        // returned.
        if (context.isCancelled())
            break;
        const QString name = ImportFileUtils::baseName(chartFile);
        QHash<QString, QString> paths{{QStringLiteral("adb"), chartFile}};
        QString missing;
        for (const QString& e : kCompanions) {
            const QStringList found = TatimusCompanionFiles::matching(files, chartFile, e);
            // None and several are treated alike, and the search stops at the first such
            // extension, so a database gets one line here even if more companions are missing.
            if (found.size() != 1) {
                missing = e;
                break;
            }
            paths.insert(e, found.first());
        }
        if (!missing.isEmpty()) {
            batch.problems.append(name + QStringLiteral(": a .") + missing.toUpper()
                                  + QStringLiteral(" fájl hiányzik vagy nem egyértelmű."));
            continue;
        }
        try {
            QHash<QString, QByteArray> bytes;
            for (auto it = paths.cbegin(); it != paths.cend(); ++it)
                bytes.insert(it.key(), ImportFileUtils::readFile(it.value()));
            // parse() returns its charts only when the whole database went through, so after an
            // exception no part of that database is in the batch.
            batch.add(parse(chartFile, bytes, context.zoneLookup));
        } catch (const std::exception& e) {
            batch.problems.append(name + QStringLiteral(": ") + shortImportError(e));
        }
    }
    return batch;
}

// The companion tables must be filled before the chart loop, which only looks things up in them.
// An extension absent from the map yields empty bytes and so an empty table, not an error.
QList<ImportedChart> TatimusHoroscopeImporter::parse(const QString& chartFile, const QHash<QString, QByteArray>& files,
                                                     const ZoneLookup& zoneLookup)
{
    QHash<QString, QList<int>> eventTypes;
    eachRecord(files.value(QStringLiteral("ese")), 36, [&](LegacyLengthPrefixedReader& r) {
        const QString name = r.readString(31).toLower();
        const qint64 code = r.readInt32();
        QList<int> houses;
        // The code holds up to five two-digit numbers, highest first, and zeros are left out:
        // 10700 gives 1 and 7.
        for (const qint64 divisor : {100000000LL, 1000000LL, 10000LL, 100LL, 1LL})
            if (const qint64 h = mod(code / divisor, 100); h != 0)
                houses << int(h);
        eventTypes.insert(name, houses);
    });
    QHash<qint64, QString> categories;
    eachRecord(files.value(QStringLiteral("fec")), 36, [&](LegacyLengthPrefixedReader& r) {
        // The code is read into a variable first because the order in which call arguments are
        // evaluated is not fixed, and the two reads must follow the file. The notes below do the
        // same.
        const qint64 code = r.readInt32();
        categories.insert(code, r.readString(31));
    });
    QHash<QString, ImportedPlace> places;
    eachRecord(files.value(QStringLiteral("hel")), 72, [&](LegacyLengthPrefixedReader& r) {
        const ImportedPlace p = readPlace(r);
        // Keyed by city name alone, so when a name occurs twice the later record replaces the
        // earlier one.
        places.insert(p.city.toLower(), p);
    });
    QHash<qint64, QString> notes;
    eachRecord(files.value(QStringLiteral("meg")), 256, [&](LegacyLengthPrefixedReader& r) {
        const qint64 key = r.readInt32();
        notes.insert(key, r.readString(251));
    });
    QHash<qint64, QList<ImportedEvent>> events;
    eachRecord(files.value(QStringLiteral("ees")), 72, [&](LegacyLengthPrefixedReader& r) {
        const qint64 key = r.readInt32();
        const qint64 date = r.readInt32();
        const qint64 time = r.readInt32();
        ImportedEvent e;
        e.year = date / 10000;
        // The four digits after the year hold priority, month and day together, each priority step
        // adding 13 to the month. For 19852817 the rest is 2817: 28 mod 13 = 2 is the month, 17
        // the day, and 2817 / 1300 + 1 = 3 the priority.
        const qint64 rest = mod(date, 10000);
        e.month = mod(rest / 100, 13);
        if (e.month == 0)
            e.month = 1;
        e.day = mod(date, 100);
        e.priority = rest / 1300 + 1;
        // The time is packed as hours, minutes, seconds and three more digits that are dropped:
        // 143015000 is 14:30:15. Chart records use the same layout.
        e.hour = time / 10000000;
        e.minute = mod(time, 10000000) / 100000;
        e.second = mod(time, 100000) / 1000;
        e.name = r.readString(29);
        e.placeName = r.readString(29);
        // Events stay in file order under their chart's key; the chart loop relies on that order
        // when it takes the first eventCount of them.
        events[key].append(e);
    });

    QList<ImportedChart> charts;
    const QByteArray& adb = files.value(QStringLiteral("adb"));
    LegacyLengthPrefixedReader r(adb);
    for (qint64 start = 0; adb.size() - start >= 256; start += 256) {
        r.seek(start);
        const qint64 key = r.readInt32();
        const qint64 date = r.readInt32();
        const qint64 time = r.readInt32();
        const qint64 flags = r.readInt32();
        // Flags are read by decimal digits from the right: two for the category, two for the event
        // count, two for the note count, one for the gender, one not read, one for the zone kind,
        // and the calendar on top. 1201020305 means category 5, 3 events, 2 notes, gender 1, zone
        // kind 2 and the Gregorian calendar.
        const qint64 category = mod(flags, 100);
        // Such records are passed over before the event count is checked, so a bad count in one of
        // them does not end the import.
        if (category == 99)
            continue;
        const qint64 eventCount = (flags % 10000) / 100;
        const qint64 noteCount = (flags % 1000000) / 10000;
        const qint64 gender = (flags % 10000000) / 1000000;
        const qint64 zoneKind = (flags % 1000000000) / 100000000;
        // The chart's events are readings in its calendar, as its own date is.
        const CalendarType chartCalendar = flags / 1000000000 == 1 ? CalendarType::Gregorian : CalendarType::Julian;
        // Negative flags can lead here, since % keeps the sign: -300 gives -3. The exception ends
        // the whole database, not just this chart.
        if (eventCount < 0)
            throw FormatError(QStringLiteral("Érvénytelen Tatimus életesemény-darabszám."));
        // Text fields sit at fixed offsets: the name takes 145 to 184 and the place 185 to 214.
        // The tag starts at 226 and its 30 bytes end exactly at the record's 256.
        r.seek(start + 145);
        const QString name = r.readString(39);
        const QString placeName = r.readString(29);
        r.seek(start + 226);
        const QString tag = r.readString(29);

        const auto placeIt = places.constFind(placeName.toLower());
        // The pointer goes into the table and stays valid because nothing is inserted into places
        // after it was filled.
        const ImportedPlace* place = placeIt == places.cend() ? nullptr : &*placeIt;

        QList<LifeEventPtr> lifeEvents;
        const QList<ImportedEvent> own = events.value(key);
        for (qsizetype i = 0; i < own.size() && i < eventCount; ++i) {
            const ImportedEvent& e = own[i];
            const auto at = places.constFind(e.placeName.toLower());
            // An event whose own place is unknown takes the chart's place; when that is unknown
            // too, the event is dropped.
            const ImportedPlace* where = at != places.cend() ? &*at : place;
            if (!where)
                continue;
            try {
                const std::optional<ChartDateTime> when =
                    ChartDateTime::rollOver(e.year, e.month, e.day, e.hour, e.minute, e.second, chartCalendar);
                if (!when)
                    continue;
                const GeoPosition position(where->longitude(), where->latitude(), 0.0);
                LifeEvent::Options o;
                o.name = e.name;
                o.priority = int(e.priority);
                o.analogies = eventTypes.value(e.name.toLower());
                lifeEvents << std::make_shared<LifeEvent>(
                    *when,
                    GeoLocation(where->city, position, where->country, ImportedChartFactory::zoneAt(zoneLookup, position),
                                FormatValueParser::toInt(where->zoneOffset)),
                    o);
            } catch (const std::exception&) {
                // One unreadable event leaves the others.
            }
        }

        // Long notes are stored in pieces under the keys that follow the chart's own: key 500 with
        // 3 notes joins 501, 502 and 503 without a separator. A missing piece adds nothing.
        QString description;
        // key + n in 64 bits, so the last keys of the range do not wrap.
        for (qint64 n = 1; n <= noteCount; ++n)
            description += notes.value(key + n);

        ImportedChartFactory::Input in;
        in.year = date / 10000;
        // Here the two digits are the plain month; only event dates mix the priority into them.
        in.month = mod(date, 10000) / 100;
        in.day = mod(date, 100);
        in.hour = time / 10000000;
        in.minute = mod(time, 10000000) / 100000;
        in.second = mod(time, 100000) / 1000;
        in.name = name;
        in.sourcePath = chartFile;
        in.formatTag = QStringLiteral("tatimus");
        in.genderId = gender;
        in.description = description;
        if (!tag.isEmpty())
            in.tags << tag;
        if (category > 0 && !categories.value(category).isEmpty())
            in.tags << categories.value(category);
        // With an unknown place the chart is still built, using the place name as written and
        // position 0, 0, and is marked as not importable below.
        in.city = place ? place->city : placeName;
        in.country = place ? place->country : QString();
        in.zoneOffset = place ? place->zoneOffset : 0;
        in.position = place ? GeoPosition(place->longitude(), place->latitude(), 0.0) : GeoPosition(0.0, 0.0, 0.0);
        switch (zoneKind) {
        case 1: in.timeZoneType = TimeZoneType::GMT; break;
        case 2: in.timeZoneType = TimeZoneType::LMT; break;
        case 3: in.timeZoneType = TimeZoneType::LAT; break;
        case 4: in.timeZoneType = TimeZoneType::MANUAL; break;
        default: in.timeZoneType = TimeZoneType::ZONE; break;
        }
        in.calendarType = chartCalendar;
        in.lifeEvents = lifeEvents;
        if (!place) {
            in.importable = false;
            in.problem = QStringLiteral("A város nem található a Tatimus .HEL fájlban.");
        }
        charts.append(ImportedChartFactory::create(in, zoneLookup));
    }
    return charts;
}

} // namespace orvelle
