// AstroSky collections written here as MS-NRBF object graphs, the way a .NET list of data
// sheets serialises.
#include "byte_writer.h"
#include "io/import/astrosky/astro_sky_importer.h"
#include "io/import/import_error.h"
#include "io/import/legacy_horoscope_importer.h"
#include "nrbf_writer.h"

#include <QFile>

#include <gtest/gtest.h>
#include <functional>
#include <optional>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Trailing fields left out of a braced list keep these defaults: Date{2003, 2, 30} is at 09:07:00.
struct Date {
    int year = 1961, month = 4, day = 12, hour = 9, minute = 7, second = 0;
    // Unset leaves the bc member out of the written object.
    std::optional<bool> bc;
};

struct Event {
    int type = 2;
    Date date{2001, 3, 4, 5, 6, 7};
    // The longitude also serves as a marker: the nameless-sheet test below has its zone lookup
    // throw at exactly 18.23, so the two must change together.
    double lon = 18.23, lat = 46.07;
    QString notes;
};

// The tests start from these defaults and change a field or two, and several expected values
// (name, date, offset, tag) follow from them. A new default here means new expectations below.
struct Sheet {
    QString name = QStringLiteral("Anna");
    std::optional<int> gender = 1;
    std::optional<int> type = 0;
    Date zone;
    // One hour behind zone, which gives the expected offset of 3600 seconds.
    Date gmt{1961, 4, 12, 8, 7, 0};
    double lon = 19.04, lat = 47.5;
    QString locality = QStringLiteral("Budapest"), country = QStringLiteral("Magyarország");
    QString notes, address, email, telephone;
    std::optional<int> zoneType = 1;
    QList<Event> events;
    // Writes a string where the event list belongs, whatever events holds.
    bool eventsMalformed = false;
};

// Writes objects as ClassWithMembers records whose members are records of their own.
class AsdWriter {
public:
    // This class and orvelle::test::AsdWriter share a name, and that namespace is opened above:
    // including the header of the other one here would make the name ambiguous in the tests. Each
    // test builds a new writer per file, since the header goes out once, at construction.
    AsdWriter() { m_w.header().library(2, QStringLiteral("AstroSky")); }

    // A list object of _items, _size, _version; the items are written by the callback.
    void list(const QString& className, qint32 size, qint32 length, const std::function<void()>& items)
    {
        // The array follows the class record because _items is the first name; _size and _version
        // come after the elements. The callback must append exactly length elements, as the array
        // has a count but no end mark.
        m_w.classWithMembers(id(), className, {"_items", "_size", "_version"});
        m_w.objectArray(id(), length);
        items();
        m_w.primitiveInt32(size).primitiveInt32(1);
    }
    void object(const QString& className, const QList<std::pair<QString, std::function<void()>>>& members)
    {
        // All names go into the class record before the first value, and a reader pairs them by
        // position, so both loops must walk the list in the same order.
        QStringList names;
        for (const auto& m : members)
            names << m.first;
        m_w.classWithMembers(id(), className, names);
        for (const auto& m : members)
            m.second();
    }
    void text(const QString& s) { m_w.objectString(id(), s); }
    void integer(qint32 v) { m_w.primitiveInt32(v); }
    void real(double v) { m_w.primitiveDouble(v); }
    void enumeration(int v) { object(QStringLiteral("ASTRO.Enum"), {{"value__", [=, this] { integer(v); }}}); }
    void null() { m_w.null(); }

    void date(const Date& d)
    {
        // The members are copied lambdas, run inside object in list order, with the optional bc
        // last.
        QList<std::pair<QString, std::function<void()>>> m{{"year", [=, this] { integer(d.year); }},
                                                           {"month", [=, this] { integer(d.month); }},
                                                           {"day", [=, this] { integer(d.day); }},
                                                           {"hour", [=, this] { integer(d.hour); }},
                                                           {"min", [=, this] { integer(d.minute); }},
                                                           {"sec", [=, this] { integer(d.second); }}};
        if (d.bc)
            m.append({"bc", [=, this] { m_w.primitiveBool(*d.bc); }});
        object(QStringLiteral("ASTRO.DateTime"), m);
    }
    void geo(double lon, double lat, const QString& locality, const QString& country)
    {
        object(QStringLiteral("ASTRO.Geo"), {{"lonDec", [=, this] { real(lon); }},
                                             {"latDec", [=, this] { real(lat); }},
                                             {"locality", [=, this] { text(locality); }},
                                             {"country", [=, this] { text(country); }}});
    }
    void event(const Event& e)
    {
        object(QStringLiteral("ASTRO.EventItem"),
               {{"eventType", [=, this] { enumeration(e.type); }},
                {"notes", [=, this] { text(e.notes); }},
                {"spaceTime", [=, this] {
                     // The locality is fixed here, and the event's expected city comes from it. No
                     // gmtDateTime is written for an event.
                     object(QStringLiteral("ASTRO.SpaceTime"),
                            {{"dateTime", [=, this] { object(QStringLiteral("ASTRO.DT"), {{"zoneDateTime", [=, this] { date(e.date); }}}); }},
                             {"geo", [=, this] { geo(e.lon, e.lat, QStringLiteral("Pécs"), QString()); }}});
                 }}});
    }
    void sheet(const Sheet& s)
    {
        object(QStringLiteral("ASTRO.DataSheet"),
               {{"person", [=, this] {
                     QList<std::pair<QString, std::function<void()>>> p{
                         {"name", [=, this] { text(s.name); }},
                         {"notes", [=, this] { text(s.notes); }},
                         {"address", [=, this] { text(s.address); }},
                         {"eMail", [=, this] { text(s.email); }},
                         {"telephoneNumber", [=, this] { text(s.telephone); }},
                         {"spaceTime", [=, this] {
                              QList<std::pair<QString, std::function<void()>>> st{
                                  {"dateTime", [=, this] {
                                       object(QStringLiteral("ASTRO.DT"), {{"zoneDateTime", [=, this] { date(s.zone); }},
                                                                           {"gmtDateTime", [=, this] { date(s.gmt); }}});
                                   }},
                                  {"geo", [=, this] { geo(s.lon, s.lat, s.locality, s.country); }},
                                  {"timeZone", [=, this] {
                                       // Both branches write the ASTRO.TZ object; without a zone
                                       // type it has no members, which the "zone type absent" case
                                       // relies on.
                                       if (s.zoneType)
                                           object(QStringLiteral("ASTRO.TZ"), {{"type", [=, this] { enumeration(*s.zoneType); }}});
                                       else
                                           object(QStringLiteral("ASTRO.TZ"), {});
                                   }}};
                              object(QStringLiteral("ASTRO.SpaceTime"), st);
                          }}};
                     // An unset gender or type is left out of the class's names, which differs
                     // from a null value.
                     if (s.gender)
                         p.append({"gender", [=, this] { enumeration(*s.gender); }});
                     if (s.type)
                         p.append({"type", [=, this] { enumeration(*s.type); }});
                     object(QStringLiteral("ASTRO.Person"), p);
                 }},
                {"events", [=, this] {
                     object(QStringLiteral("ASTRO.Events"), {{"eventList", [=, this] {
                                                                  if (s.eventsMalformed) {
                                                                      text(QStringLiteral("not a list"));
                                                                      return;
                                                                  }
                                                                  list(QStringLiteral("System.Collections.Generic.List`1[[ASTRO.EventItem]]"),
                                                                       qint32(s.events.size()), qint32(s.events.size()), [=, this] {
                                                                           for (const Event& e : s.events)
                                                                               event(e);
                                                                       });
                                                              }}});
                 }}});
    }

    // size overrides _size alone, so it can disagree with the array: {Sheet{}} with size 2 has one
    // element but claims two. An empty optional becomes a null element.
    QByteArray collection(const QList<std::optional<Sheet>>& sheets, std::optional<qint32> size = std::nullopt)
    {
        list(QStringLiteral("System.Collections.Generic.List`1[[ASTRO.DataSheet, AstroSky]]"),
             size.value_or(qint32(sheets.size())), qint32(sheets.size()), [&] {
                 for (const auto& s : sheets)
                     s ? sheet(*s) : null();
             });
        m_w.messageEnd();
        return m_w;
    }

private:
    qint32 id() { return m_next++; }
    NrbfWriter m_w;
    qint32 m_next = 1;
};

// The path is only a label for the parser, as the bytes are passed in; its file name turns up in
// problem lines.
QList<ImportedChart> parseAstroSky(const QByteArray& bytes, QStringList& problems)
{
    return AstroSkyHoroscopeImporter::parse(bytes, QStringLiteral("/x/x.asd"), problems, fixedZone());
}

// Gives the short message of an error that rejects the whole file. Problems of single sheets are
// collected and dropped here, so a file that loses just a sheet counts as no failure.
QString fileFailure(const QByteArray& bytes)
{
    QStringList problems;
    try {
        parseAstroSky(bytes, problems);
    } catch (const std::exception& e) {
        return shortImportError(e);
    }
    // Matches no expected message, so a file that is wrongly accepted fails the comparison with a
    // readable text.
    return QStringLiteral("(no failure)");
}

} // namespace

TEST(AstroSky, ReadsSheetsWithTheirLifeEvents)
{
    Sheet s;
    s.telephone = QStringLiteral("+36 1 234");
    // Three kinds of event: a known type, a type without a name of its own, and a date that does
    // not exist.
    s.events = {Event{}, Event{60, Date{2002, 1, 1, 0, 0, 0}, 19, 47, {}}, Event{2, Date{2003, 2, 30}, 19, 47, {}}};
    s.events[0].notes = QStringLiteral("Pécs");
    QStringList problems;
    const QList<ImportedChart> charts = parseAstroSky(AsdWriter().collection({s}), problems);
    ASSERT_EQ(charts.size(), 1);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    const RadixHoroscope& h = *charts[0].horoscope;
    EXPECT_EQ(h.name(), QStringLiteral("Anna"));
    // The stored gender 1 becomes id 2; the table in the next test covers the absent and the
    // unknown value.
    EXPECT_EQ(h.genderId, 2);
    EXPECT_EQ(h.dateTime, ChartDateTime(1961, 4, 12, 9, 7, 0));
    // 09:07 local less 08:07 GMT is one hour, in seconds.
    EXPECT_EQ(h.location.timezoneOffset, 3600);
    EXPECT_EQ(h.timeZoneType, TimeZoneType::ZONE);
    // Notes, address and email are empty in this sheet and add nothing to the description.
    EXPECT_EQ(h.description, QStringLiteral("Telefon: +36 1 234"));
    // The first tag comes from sheet type 0, the second is given to sheets of any type, as the
    // "type 9" case shows.
    EXPECT_EQ(h.tags, (QStringList{"magánszemély", "astrosky"}));
    ASSERT_EQ(h.lifeEvents.size(), 2); // 30 February is left out silently
    EXPECT_EQ(h.lifeEvents[0]->name, QStringLiteral("Költözés: Pécs"));
    EXPECT_EQ(h.lifeEvents[0]->dateTime, ChartDateTime(2001, 3, 4, 5, 6, 7));
    EXPECT_EQ(h.lifeEvents[0]->location.city, QStringLiteral("Pécs"));
    // An unnamed type is shown by its number plus one: 60 is stored, 61 appears.
    EXPECT_EQ(h.lifeEvents[1]->name, QStringLiteral("AstroSky esemény 61"));
}

// Each case changes the default sheet, parses it and checks the chart, so a new rule needs just a
// row.
TEST(AstroSky, SheetFieldRules)
{
    struct Case {
        const char* what;
        std::function<void(Sheet&)> change;
        std::function<void(const RadixHoroscope&)> check;
    };
    // The offset is the difference of the full date-times: 12:00 less 10:30 gives 90 minutes, or
    // 5400 seconds, and 23:30 on 31 December less 00:30 on 1 January gives -3600, where the clock
    // times alone would give +23 hours. A BC year is negated without a shift, 44 to -44. Longitude
    // -180 is the limit itself and is accepted.
    const Case cases[] = {
        {"gender absent", [](Sheet& s) { s.gender.reset(); }, [](const RadixHoroscope& h) { EXPECT_EQ(h.genderId, 1); }},
        {"gender 7", [](Sheet& s) { s.gender = 7; }, [](const RadixHoroscope& h) { EXPECT_EQ(h.genderId, 0); }},
        {"zone type absent", [](Sheet& s) { s.zoneType.reset(); },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.timeZoneType, TimeZoneType::ZONE); }},
        {"zone type 3", [](Sheet& s) { s.zoneType = 3; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.timeZoneType, TimeZoneType::MANUAL); }},
        {"12:00 against 10:30", [](Sheet& s) { s.zone = {2000, 6, 1, 12, 0, 0}, s.gmt = {2000, 6, 1, 10, 30, 0}; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.location.timezoneOffset, 5400); }},
        {"across the year", [](Sheet& s) { s.zone = {1999, 12, 31, 23, 30, 0}, s.gmt = {2000, 1, 1, 0, 30, 0}; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.location.timezoneOffset, -3600); }},
        {"BC", [](Sheet& s) { s.zone = {44, 3, 15, 12, 0, 0, true}, s.gmt = {44, 3, 15, 11, 0, 0, true}; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.dateTime.year(), -44); }},
        {"longitude -180", [](Sheet& s) { s.lon = -180; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.location.position.longitude, -180); }},
        {"type 9 gives no tag", [](Sheet& s) { s.type = 9; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.tags, QStringList{"astrosky"}); }},
        {"malformed event list", [](Sheet& s) { s.events = {Event{}}, s.eventsMalformed = true; },
         [](const RadixHoroscope& h) { EXPECT_TRUE(h.lifeEvents.isEmpty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sheet for each case keeps one change from reaching the next.
        Sheet s;
        c.change(s);
        QStringList problems;
        const QList<ImportedChart> charts = parseAstroSky(AsdWriter().collection({s}), problems);
        // The check reads the first chart, so the count must hold first. A failure here ends the
        // whole test, and the trace names the case.
        ASSERT_EQ(charts.size(), 1);
        c.check(*charts[0].horoscope);
    }
}

// The sheet's GMT date-time names the instant: in the hour after Vienna's clocks went back, the
// first reading (00:30 UT) or the second (01:30 UT).
TEST(AstroSky, TheGmtDateTimeChoosesTheReadingOfARepeatedHour)
{
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "later" : "earlier");
        Sheet s;
        s.zone = {2014, 10, 26, 2, 30, 0};
        // 02:30 less 00:30 is two hours, summer time; 02:30 less 01:30 is one hour, winter time.
        // The local time is the same in both, so the GMT value alone tells them apart.
        s.gmt = {2014, 10, 26, later ? 1 : 0, 30, 0};
        QStringList problems;
        const QList<ImportedChart> charts = parseAstroSky(AsdWriter().collection({s}), problems);
        ASSERT_EQ(charts.size(), 1);
        EXPECT_EQ(charts[0].horoscope->dateTime, ChartDateTime(2014, 10, 26, 2, 30).withFold(later));
    }
}

// A bad coordinate, date or size in the sheet data rejects the whole file, even when other sheets
// are good; null elements are merely passed over.
TEST(AstroSky, WholeFileAndPerSheetFailures)
{
    Sheet bad;
    // Half a degree past the limit, in the second sheet: the good first one does not save the
    // file.
    bad.lon = 180.5;
    EXPECT_EQ(fileFailure(AsdWriter().collection({Sheet{}, bad})), QStringLiteral("Érvénytelen AstroSky földrajzi koordináta."));
    Sheet nan;
    // NaN compares false with both limits, so a plain "below or above" test would let it through.
    nan.lat = std::nan("");
    EXPECT_EQ(fileFailure(AsdWriter().collection({nan})), QStringLiteral("Érvénytelen AstroSky földrajzi koordináta."));
    Sheet rolled;
    // April has 30 days, so this must be refused and not rolled over to 1 May. An event with such
    // a date is merely left out, but the sheet's own date fails the file.
    rolled.gmt = {1961, 4, 31, 0, 0, 0};
    EXPECT_EQ(fileFailure(AsdWriter().collection({rolled})), QStringLiteral("Érvénytelen AstroSky dátum vagy idő."));
    // The array holds one element in both calls; _size is negative in the first and greater than
    // the array in the second.
    EXPECT_EQ(fileFailure(AsdWriter().collection({Sheet{}}, -1)), QStringLiteral("Hibás AstroSky adatlapgyűjtemény."));
    EXPECT_EQ(fileFailure(AsdWriter().collection({Sheet{}}, 2)), QStringLiteral("Hibás AstroSky adatlapgyűjtemény."));
    // A root object of another class gets its own message, apart from that for a collection with a
    // bad size.
    EXPECT_EQ(fileFailure(NrbfWriter().header().classWithMembers(1, QStringLiteral("Other"), {})),
              QStringLiteral("A fájl nem AstroSky adatlapgyűjtemény."));
    // One byte over the limit. Zero bytes are no valid graph either, so the expected message shows
    // that the size is judged before the content.
    EXPECT_EQ(fileFailure(QByteArray(AstroSkyBinaryReader::kMaxFileBytes + 1, '\0')),
              QStringLiteral("Az AstroSky fájl túl nagy."));

    // A year beyond the chart date-time fails the file like any other date it cannot hold.
    Sheet fails;
    fails.zone.year = 2000000;
    // Both years move together, so the offset stays one hour and the year itself is what fails.
    fails.gmt.year = 2000000;
    // "_size" below the list's length reads only that many elements; nulls give no chart.
    QStringList problems;
    const QList<ImportedChart> charts =
        parseAstroSky(AsdWriter().collection({Sheet{}, std::nullopt, Sheet{}, std::nullopt}, 3), problems);
    // The first three elements are sheet, null, sheet, which makes two charts.
    EXPECT_EQ(charts.size(), 2);
    EXPECT_EQ(fileFailure(AsdWriter().collection({Sheet{}, Sheet{}, fails})),
              QStringLiteral("Érvénytelen AstroSky dátum vagy idő."));
}

TEST(AstroSky, AFailingNamelessSheetIsNamedByItsNumber)
{
    Sheet nameless;
    // Without a name the problem line falls back on the sheet's place in the file.
    nameless.name.clear();
    Sheet good;
    // A life event whose zone lookup fails drops its sheet with a line; the others stay.
    nameless.events = {Event{}};
    QStringList problems;
    const ZoneLookup lookup = [](const GeoPosition& p) -> QString {
        // Exact comparison works because the double is written and read as its own bits. Just the
        // event has this longitude; the sheets lie at 19.04 and get a zone.
        if (p.longitude == 18.23)
            throw std::runtime_error("no zone");
        return QStringLiteral("Europe/Budapest");
    };
    const QList<ImportedChart> charts = AstroSkyHoroscopeImporter::parse(
        AsdWriter().collection({good, good, nameless}), QStringLiteral("/x/x.asd"), problems, lookup);
    EXPECT_EQ(charts.size(), 2);
    // The line joins the file name taken from the path, the sheet's number counted from 1, and the
    // text of the exception.
    EXPECT_EQ(problems, QStringList{"x.asd · adatlap 3: no zone"});
}

// These bytes do not come from the writer above, so the reader is also checked against a graph
// built independently of it.
TEST(AstroSky, TheFuzzSeedWrittenByPythonReadsAsOneSheet)
{
    QFile seed(QStringLiteral(ORVELLE_SOURCE_DIR "/fuzz/corpus/astrosky/one_sheet.asd"));
    // Stops here if the corpus file cannot be opened, before an empty read could pass for a
    // parsing fault.
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    QStringList problems;
    const QList<ImportedChart> charts = parseAstroSky(seed.readAll(), problems);
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(charts[0].horoscope->name(), QStringLiteral("Anna"));
    ASSERT_EQ(charts[0].horoscope->lifeEvents.size(), 1);
    // The seed spells the town without its accent, unlike the sheets built above.
    EXPECT_EQ(charts[0].horoscope->lifeEvents[0]->name, QStringLiteral("Költözés: Pecs"));
}
