// Placidus chart and event-type files, written here byte by byte from the format's description.
#include "byte_writer.h"
#include "io/import/formats/placidus/event_type_files.h"
#include "io/import/formats/placidus/placidus_importer.h"
#include "io/import/import_error.h"
#include "io/import/legacy_horoscope_importer.h"
#include "storage/life_event.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

using Placidus = PlacidusHoroscopeImporter;

// A valid chart in the file's raw field values. Tests change the fields they care about and call
// block to get the bytes, so the rest of the file stays readable.
struct Chart {
    QString name = QStringLiteral("Kovács Anna");
    int lngDeg = 19, lngSign = 0, lngMin = 2;
    double lngSec = 30;
    int latDeg = 47, latSign = 0, latMin = 30;
    double latSec = 0;
    int kind = 2, zoneHours = 1, zoneMinutes = 0, zoneSign = 0, calendar = 1;
    int year = 1975, month = 3, day = 5, hour = 14, minute = 30;
    double second = 15;
    QString place = QStringLiteral("Budapest, Magyarország");
    int gender = 2;
    QString description = QStringLiteral("leírás");

    // The fields follow each other without padding, and the order of the calls is the format. The
    // parts add up to 84 for the head with the names, 18 for the unused stretch, 22 for the two
    // coordinates, 5 for the zone and calendar, 14 for the time and 2033 for the texts, 2176 bytes
    // together.
    ByteWriter block() const
    {
        ByteWriter w;
        w.fixed(QStringLiteral("PLACIDUS v4.0 Horoscope File"), 28).zeros(4).fixed(name, 41).fixed(QStringLiteral("x"), 11);
        w.zeros(3).int8(0).int16(0).zeros(4).float64(0);
        w.int8(lngDeg).int8(lngSign).int8(lngMin).float64(lngSec);
        w.int8(latDeg).int8(latSign).int8(latMin).float64(latSec);
        w.int8(kind).int8(zoneHours).int8(zoneMinutes).int8(zoneSign).int8(calendar);
        w.int16(year).int8(month).int8(day).int8(hour).int8(minute).float64(second);
        w.fixed(place, 31).int8(gender).fixed(description, 2001);
        return w;
    }
};

// One record takes 1 + 31 + 1 + 2 + 1 + 1 = 37 bytes. No time of day is stored.
ByteWriter& event(ByteWriter& w, int flag, const QString& name, int year, int month, int day)
{
    return w.int8(flag).fixed(name, 31).zeros(1).int16(year).int8(month).int8(day);
}

// The head takes 34 bytes and each record 182, with the house mask after the name and 11 filler
// bytes.
QByteArray eventTypes(const QList<std::pair<QString, int>>& records)
{
    ByteWriter w;
    w.fixed(QStringLiteral("PLACIDUS v4.0 Event Type File"), 29).zeros(5);
    for (const auto& [name, mask] : records)
        w.fixed(name, 31).zeros(11).int16(mask).zeros(138);
    return w;
}

// Leaving out the event types stands for a chart without such a file beside it.
QList<ImportedChart> parsePlacidus(const QByteArray& bytes, std::optional<QByteArray> etd = std::nullopt)
{
    return Placidus::parse(bytes, QStringLiteral("/x/anna.hor"), etd, fixedZone());
}

} // namespace

TEST(Placidus, ReadsTheChartBlock)
{
    // Checks the helper first, so that a mistake in the layout above is not taken for one in the
    // reader.
    ASSERT_EQ(Chart().block().size(), 2176);
    const RadixHoroscopePtr hp = onlyChart(parsePlacidus(Chart().block()));
    const RadixHoroscope& h = *hp;
    EXPECT_EQ(h.name(), QStringLiteral("Kovács Anna"));
    EXPECT_EQ(h.dateTime, ChartDateTime(1975, 3, 5, 14, 30, 15));
    EXPECT_NEAR(h.location.position.longitude, 19 + 2 / 60.0 + 30 / 3600.0, 1e-9);
    EXPECT_DOUBLE_EQ(h.location.position.latitude, 47.5);
    EXPECT_EQ(h.location.timezoneOffset, 3600);
    EXPECT_EQ(h.location.city, QStringLiteral("Budapest"));
    EXPECT_EQ(h.location.country, QStringLiteral("Magyarország"));
    EXPECT_EQ(h.timeZoneType, TimeZoneType::ZONE);
    EXPECT_EQ(h.calendarType, CalendarType::Gregorian);
    EXPECT_EQ(h.genderId, 2);
    EXPECT_EQ(h.description, QStringLiteral("leírás"));
    EXPECT_EQ(h.tags, QStringList{"placidus"});
    EXPECT_TRUE(h.lifeEvents.isEmpty());
}

TEST(Placidus, SmallRulesOfTheFields)
{
    const struct {
        // Each pair alters a fresh default chart and checks what the reader makes of it. The first
        // two show the sign field at work: it makes 0 degrees 30 minutes negative, and together
        // with degrees that are already negative it cancels out to +33.5.
        std::function<void(Chart&)> change;
        std::function<void(const RadixHoroscope&)> check;
    } cases[] = {
        {[](Chart& c) { c.lngDeg = 0, c.lngMin = 30, c.lngSec = 0, c.lngSign = -1; },
         [](const RadixHoroscope& h) { EXPECT_DOUBLE_EQ(h.location.position.longitude, -0.5); }},
        {[](Chart& c) { c.latDeg = -33, c.latSign = -1; },
         [](const RadixHoroscope& h) { EXPECT_DOUBLE_EQ(h.location.position.latitude, 33.5); }},
        {[](Chart& c) { c.zoneHours = 1, c.zoneMinutes = 0, c.zoneSign = 1; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.location.timezoneOffset, -3600); }},
        {[](Chart& c) { c.zoneHours = 5, c.zoneMinutes = 30, c.zoneSign = 2, c.kind = 7; },
         [](const RadixHoroscope& h) {
             // 5 * 3600 + 30 * 60. A zone sign of 2 leaves the offset positive, whereas 1 in the
             // case above negates it.
             EXPECT_EQ(h.location.timezoneOffset, 19800);
             // An unlisted kind such as 7 is treated as zone time.
             EXPECT_EQ(h.timeZoneType, TimeZoneType::ZONE);
         }},
        {[](Chart& c) { c.kind = 0, c.calendar = 2; },
         [](const RadixHoroscope& h) {
             EXPECT_EQ(h.timeZoneType, TimeZoneType::GMT);
             EXPECT_EQ(h.calendarType, CalendarType::Julian);
         }},
        {[](Chart& c) { c.place = QStringLiteral("Szeged"); },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.location.country, QString()); }},
        {[](Chart& c) { c.place = QStringLiteral(" Bern , Schweiz, CH "); },
         [](const RadixHoroscope& h) {
             // The place is split at the first comma and both parts are trimmed; later commas stay
             // in the country.
             EXPECT_EQ(h.location.city, QStringLiteral("Bern"));
             EXPECT_EQ(h.location.country, QStringLiteral("Schweiz, CH"));
         }},
    };
    for (const auto& c : cases) {
        Chart chart;
        c.change(chart);
        c.check(*onlyChart(parsePlacidus(chart.block())));
    }
}

TEST(Placidus, LifeEventsWithTheirHouses)
{
    ByteWriter w = Chart().block();
    // The count promises five events, but four whole records follow.
    w.zeros(2).int16(5);
    // 30 February runs over into March: 2001 has 28 days in that month, so the date becomes 2
    // March. Noon is filled in for the missing time.
    event(w, 1, QStringLiteral("Házasság"), 2001, 2, 30);
    // Dropped because its flag is 0; the next one is dropped for its empty name.
    event(w, 0, QStringLiteral("Üres jelző"), 2002, 1, 1);
    event(w, 1, QString(), 2002, 1, 1);
    // Month 13 is January 2004 and day 0 the day before it begins, hence 31 December 2003.
    event(w, 1, QStringLiteral("házasság"), 2003, 13, 0);
    w.zeros(36); // not a whole record
    // Bit n of the mask stands for house n + 1, so 129 = 128 + 1 gives houses 8 and 1. The
    // repeated name must not list house 1 twice.
    const QByteArray etd = eventTypes({{QStringLiteral("Házasság"), 1}, {QStringLiteral("Házasság"), 129}});
    const RadixHoroscopePtr hp = onlyChart(parsePlacidus(w, etd));
    const RadixHoroscope& h = *hp;
    ASSERT_EQ(h.lifeEvents.size(), 2);
    QHash<QString, LifeEventPtr> byName;
    for (const LifeEventPtr& e : h.lifeEvents)
        byName.insert(e->name, e);
    const LifeEvent& wedding = *byName.value(QStringLiteral("Házasság"));
    EXPECT_EQ(wedding.dateTime, ChartDateTime(2001, 3, 2, 12, 0));
    EXPECT_EQ(wedding.analogies, (QList<int>{1, 8}));
    EXPECT_EQ(wedding.location.city, QStringLiteral("Budapest"));
    // The event takes over the chart's city but not its offset of 3600.
    EXPECT_EQ(wedding.location.timezoneOffset, 0);
    const LifeEvent& other = *byName.value(QStringLiteral("házasság"));
    EXPECT_EQ(other.dateTime, ChartDateTime(2003, 12, 31, 12, 0));
    // Names are matched with regard to case, so the lower-case event finds no houses.
    EXPECT_TRUE(other.analogies.isEmpty());

    // An event-type file cut before its records loses every house.
    EXPECT_TRUE(onlyChart(parsePlacidus(w, etd.left(30)))->lifeEvents.first()->analogies.isEmpty());
    // 100 bytes hold the head but not the 182 of the record, and the incomplete record is ignored.
    EXPECT_TRUE(Placidus::tryParseEventTypes(eventTypes({{QStringLiteral("A"), 1}}).left(100)).isEmpty());
    // 300 bytes would be enough for the head and one record, so the empty result comes from the
    // missing signature and not from the length.
    EXPECT_TRUE(Placidus::parseEventTypes(QByteArray(300, 'x')).isEmpty());
}

TEST(Placidus, ShortAndOddEventBlocks)
{
    // Two skipped bytes and a two-byte count are needed, so up to three extra bytes mean no events
    // rather than an error.
    for (int extra : {0, 1, 2, 3}) {
        ByteWriter w = Chart().block();
        w.zeros(extra);
        EXPECT_TRUE(onlyChart(parsePlacidus(w))->lifeEvents.isEmpty()) << extra;
    }
    // A zero or negative count wins over the record that follows it.
    for (int count : {0, -5}) {
        ByteWriter w = Chart().block();
        w.zeros(2).int16(count);
        event(w, 1, QStringLiteral("A"), 2001, 1, 1);
        EXPECT_TRUE(onlyChart(parsePlacidus(w))->lifeEvents.isEmpty()) << count;
    }
}

TEST(Placidus, FilesThatFail)
{
    Chart late;
    late.second = 59.5;
    Chart nan;
    nan.latSec = std::nan("");
    Chart inf;
    inf.lngSec = INFINITY;
    const struct {
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {QByteArray("PLACIDUS"), "Hiányos adatfájl."},
        {Chart().block().data().left(30), "A fájl vége váratlanul következett."},
        {Chart().block().data().left(2000), "Hiányos adatfájl."},
        {late.block(), "Érvénytelen dátum vagy idő."},
        {nan.block(), "Érvénytelen számérték."},
        {inf.block(), "Érvénytelen számérték."},
    };
    for (const auto& c : cases) {
        try {
            // Must throw; returning normally is recorded as a failure with the expected message.
            parsePlacidus(c.bytes);
            ADD_FAILURE() << c.message;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    // Long enough for a chart but without the signature: the answer is an empty list, not an
    // exception.
    EXPECT_TRUE(parsePlacidus(QByteArray(3000, 'x')).isEmpty());
}

TEST(Placidus, ChoosesTheEventTypeFile)
{
    const QString chart = QStringLiteral("/a/k.hor");
    // Beside the chart, the standard name wins in any letter case, then a lone file of that type.
    // Failing that, a single file with the standard name elsewhere is taken, or the only one in
    // the list. Where several are equally good, nothing is chosen.
    const struct {
        QStringList files;
        std::optional<QString> expected;
    } cases[] = {
        {{"/a/k.hor", "/a/other.etd", "/a/PLACEVTYP.ETD"}, QStringLiteral("/a/PLACEVTYP.ETD")},
        {{"/a/k.hor", "/a/other.etd", "/b/placevtyp.etd"}, QStringLiteral("/a/other.etd")},
        {{"/a/x.etd", "/a/y.etd", "/b/PlacEvTyp.etd"}, QStringLiteral("/b/PlacEvTyp.etd")},
        {{"/b/only.ETD"}, QStringLiteral("/b/only.ETD")},
        {{"/a/x.etd", "/a/y.etd", "/b/z.etd"}, std::nullopt},
        {{"/b/placevtyp.etd", "/c/placevtyp.etd", "/d/q.etd"}, std::nullopt},
        {{"/a/k.hor"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlacidusEventTypeFiles::find(c.files, chart), c.expected) << c.files.join(u' ').toStdString();
}

TEST(Placidus, AScanUsesTheEventTypesAndRefusesMorinusFiles)
{
    FixtureFolder folder;
    ByteWriter w = Chart().block();
    w.zeros(2).int16(1);
    event(w, 1, QStringLiteral("Költözés"), 2001, 1, 1);
    folder.write(QStringLiteral("a.hor"), w);
    // The mask 4 is bit 2, so the event belongs to house 3.
    folder.write(QStringLiteral("PLACEVTYP.ETD"), eventTypes({{QStringLiteral("Költözés"), 4}}));
    folder.write(QStringLiteral("m.hor"), ByteWriter().utf8(QStringLiteral("(dp0\nS'name'\np1\n")).zeros(40));
    const LegacyImportResult r = LegacyHoroscopeImporter::scanDirectory(folder.path(), Placidus(), stubContext());
    ASSERT_EQ(r.charts.size(), 1);
    EXPECT_EQ(r.charts[0].horoscope->lifeEvents.first()->analogies, QList<int>{3});
    // The unrecognised file is reported by name while the chart beside it is still imported.
    EXPECT_EQ(r.problems, QStringList{"m.hor: a fájl nem tartalmaz felismerhető képletet."});
}
