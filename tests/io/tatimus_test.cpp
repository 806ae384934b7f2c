// Tatimus databases, the six files written here byte by byte from the format's description.
#include "byte_writer.h"
#include "io/import/formats/tatimus/tatimus_files.h"
#include "io/import/formats/tatimus/tatimus_importer.h"
#include "io/import/import_error.h"
#include "io/import/legacy_horoscope_importer.h"
#include "storage/life_event.h"

#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// A text field is one length byte followed by n bytes of text, so it takes n + 1 bytes. A negative
// length stands for the text's own size; an explicit one lets the byte disagree with the text.
ByteWriter& str(ByteWriter& w, const QString& text, int n, int length = -1)
{
    return w.int8(length < 0 ? int(text.size()) : length).fixed(text, n);
}

// A record is 256 bytes: four 32-bit numbers and 56 zeros make 72, and the text fields of 43, 30,
// 40, 30, 11 and 30 bytes make 184. Changing one width shifts whatever follows it, in this record
// and in those appended after it.
QByteArray adb(qint32 key, qint32 date, qint32 time, qint32 flags, const QString& name, const QString& place,
               const QString& tag = {})
{
    ByteWriter w;
    w.int32(key).int32(date).int32(time).int32(flags).zeros(56);
    str(w, {}, 42);
    str(w, {}, 29);
    str(w, name, 39);
    str(w, place, 29);
    str(w, {}, 10);
    str(w, tag, 29);
    return w;
}

// 72 bytes: three numbers and two 30-byte text fields. The key is that of the chart the event
// belongs to, so it may repeat, and file order then decides which events a limited count keeps.
QByteArray ees(qint32 key, qint32 date, qint32 time, const QString& name, const QString& place)
{
    ByteWriter w;
    w.int32(key).int32(date).int32(time);
    str(w, name, 29);
    str(w, place, 29);
    return w;
}

// The name comes before the code here, the reverse of fec, though both records take 36 bytes.
QByteArray ese(const QString& name, qint32 code)
{
    ByteWriter w;
    str(w, name, 31);
    return w.int32(code);
}

QByteArray fec(qint32 code, const QString& name)
{
    ByteWriter w;
    w.int32(code);
    str(w, name, 31);
    return w;
}

// lng and lat are in seconds of arc, so 171000 is 171000 / 3600 = 47.5 degrees. In a positive zone
// the last digit counts tens of minutes: 53 is 5:30, or 19800 seconds.
QByteArray hel(const QString& city, const QString& country, qint32 zone, qint32 lng, qint32 lat)
{
    ByteWriter w;
    str(w, city, 29);
    str(w, country, 29);
    return w.int32(zone).int32(lng).int32(lat);
}

// The key is the chart's key plus a part number, so 101 and 103 are parts 1 and 3 of chart 100.
QByteArray meg(qint32 key, const QString& text)
{
    ByteWriter w;
    w.int32(key);
    str(w, text, 251);
    return w;
}

struct Database {
    QByteArray adb, ees, ese, fec, hel, meg;

    // The keys are lower-case extensions, the form handed straight to parse(); write() upper-cases
    // them for the names on disk.
    QHash<QString, QByteArray> files() const
    {
        return {{"adb", adb}, {"ees", ees}, {"ese", ese}, {"fec", fec}, {"hel", hel}, {"meg", meg}};
    }
    void write(const FixtureFolder& folder, const QString& base) const
    {
        for (auto [ext, bytes] : files().asKeyValueRange())
            folder.write(base + u'.' + ext.toUpper(), bytes);
    }
};

Database sample()
{
    Database d;
    // Dates read yyyymmdd and times hhmmss plus three more digits: 143015000 is 14:30:15. The
    // place is in lower case, so the lookup has to ignore case, and the expected city takes the
    // spelling from hel. Chart 200, with flags 99, must be missing from the result; chart 300
    // names a place that hel lacks.
    d.adb = adb(100, 19750305, 143015000, 1101030307, QStringLiteral("Kovács Anna"), QStringLiteral("budapest"),
                QStringLiteral("ügyfél"))
        + adb(200, 19800101, 0, 99, QStringLiteral("Kihagyott"), QStringLiteral("Budapest"))
        + adb(300, 19800101, 120000000, 0, QStringLiteral("Ismeretlen"), QStringLiteral("Sehol"));
    // The first date has 16 where the month stands and is expected to come out as 5 March 1975.
    // The two events of chart 300 must stay unattached, because its flags of 0 give an event count
    // of 0.
    d.ees = ees(100, 19751605, 100000000, QStringLiteral("Esküvő"), QStringLiteral("Delhi"))
        + ees(100, 19990230, 0, QStringLiteral("Költözés"), QStringLiteral("nincs ilyen"))
        + ees(300, 20000101, 0, QStringLiteral("Út"), QStringLiteral("Delhi"))
        + ees(300, 20000101, 0, QStringLiteral("Elveszett"), QStringLiteral("nincs ilyen"))
        + ees(100, 20010101, 0, QStringLiteral("Harmadik"), QStringLiteral("Delhi"))
        + ees(100, 20020101, 0, QStringLiteral("Negyedik"), QStringLiteral("Delhi"));
    // The lower-case name must still match the event "Esküvő". The codes split into digit pairs
    // from the right and zero pairs drop out: 1 02 03 00 gives 1, 2, 3 and 12 00 gives 12.
    d.ese = ese(QStringLiteral("esküvő"), 1020300) + ese(QStringLiteral("Költözés"), 1200);
    d.fec = fec(7, QStringLiteral("Család"));
    // The 71 trailing bytes are one short of a 72-byte record, so the reader has to ignore an
    // incomplete tail.
    d.hel = hel(QStringLiteral("Budapest"), QStringLiteral("Magyarország"), 10, 68400 + 180, 171000)
        + hel(QStringLiteral("Delhi"), QStringLiteral("India"), 53, 277200, 102600) + QByteArray(71, 'x');
    // Part 2 is absent and part 4 must be left out. The parts are trimmed and joined without a
    // separator, hence "Elsőharmadik".
    d.meg = meg(101, QStringLiteral("Első ")) + meg(103, QStringLiteral("harmadik")) + meg(104, QStringLiteral("nem"));
    return d;
}

} // namespace

TEST(Tatimus, JoinsTheSixFilesIntoCharts)
{
    const QList<ImportedChart> charts = TatimusHoroscopeImporter::parse(QStringLiteral("/x/DATA.ADB"), sample().files(),
                                                                        fixedZone());
    ASSERT_EQ(charts.size(), 2);
    const RadixHoroscope& a = *charts[0].horoscope;
    EXPECT_TRUE(charts[0].importable);
    EXPECT_EQ(a.name(), QStringLiteral("Kovács Anna"));
    EXPECT_EQ(a.dateTime, ChartDateTime(1975, 3, 5, 14, 30, 15));
    EXPECT_EQ(a.location.city, QStringLiteral("Budapest"));
    EXPECT_EQ(a.location.country, QStringLiteral("Magyarország"));
    EXPECT_EQ(a.location.timezoneOffset, 3600);
    EXPECT_DOUBLE_EQ(a.location.position.longitude, 19.05);
    EXPECT_DOUBLE_EQ(a.location.position.latitude, 47.5);
    EXPECT_EQ(a.genderId, 1);
    EXPECT_EQ(a.timeZoneType, TimeZoneType::GMT);
    EXPECT_EQ(a.calendarType, CalendarType::Gregorian);
    EXPECT_EQ(a.description, QStringLiteral("Elsőharmadik"));
    // The extra parentheses are needed: the preprocessor would take the commas inside the braces
    // as separators between macro arguments.
    EXPECT_EQ(a.tags, (QStringList{"ügyfél", "Család", "tatimus"}));

    // The first three of four: the wedding in Delhi, the move (30 February rolls over) at the
    // chart's place, and the third.
    ASSERT_EQ(a.lifeEvents.size(), 3);
    // Looking events up by name keeps the test independent of their order in the chart.
    QHash<QString, LifeEventPtr> byName;
    for (const LifeEventPtr& e : a.lifeEvents)
        byName.insert(e->name, e);
    const LifeEvent& wedding = *byName.value(QStringLiteral("Esküvő"));
    EXPECT_EQ(wedding.dateTime, ChartDateTime(1975, 3, 5, 10, 0));
    EXPECT_EQ(wedding.priority, 2);
    EXPECT_EQ(wedding.analogies, (QList<int>{1, 2, 3}));
    EXPECT_EQ(wedding.location.city, QStringLiteral("Delhi"));
    EXPECT_EQ(wedding.location.timezoneOffset, 19800);
    const LifeEvent& move = *byName.value(QStringLiteral("Költözés"));
    EXPECT_EQ(move.dateTime, ChartDateTime(1999, 3, 2, 0, 0));
    EXPECT_EQ(move.analogies, QList<int>{12});
    EXPECT_EQ(move.location.city, QStringLiteral("Budapest"));
    EXPECT_TRUE(byName.contains(QStringLiteral("Harmadik")));
    EXPECT_FALSE(byName.contains(QStringLiteral("Negyedik")));

    // A chart whose place is unknown stays in the list with its reason, keeping the city as typed
    // and a zero position.
    const ImportedChart& unknown = charts[1];
    EXPECT_FALSE(unknown.importable);
    EXPECT_EQ(unknown.problem, QStringLiteral("A város nem található a Tatimus .HEL fájlban."));
    EXPECT_EQ(unknown.horoscope->location.city, QStringLiteral("Sehol"));
    EXPECT_DOUBLE_EQ(unknown.horoscope->location.position.latitude, 0);
    EXPECT_EQ(unknown.horoscope->lifeEvents.size(), 0); // eventCount 0
}

TEST(Tatimus, FieldRules)
{
    // Three fields whose length byte differs from the text: 0 gives an empty string whatever the
    // bytes hold, 200 exceeds the width and gives the whole field without its padding, and 2 cuts
    // "abc" to "ab". The three use up the buffer, so a fourth read must throw.
    LegacyLengthPrefixedReader r(ByteWriter().int8(0).fixed(QStringLiteral("abc"), 29).int8(200).latin2(QStringLiteral("abc").leftJustified(29)).int8(2).fixed(QStringLiteral("abc"), 29));
    EXPECT_EQ(r.readString(29), QString());
    EXPECT_EQ(r.readString(29), QStringLiteral("abc"));
    EXPECT_EQ(r.readString(29), QStringLiteral("ab"));
    EXPECT_THROW(r.readString(29), FormatError);

    Database d = sample();
    // A negative zone does not mirror a positive one: -33 is expected as -6600 seconds, which is
    // -3 hours plus 70 minutes, not as -3:30. The longitude is -1800 / 3600 = -0.5.
    d.hel = hel(QStringLiteral("Budapest"), {}, -33, -1800, 0);
    d.adb = adb(100, 19750305, 0, 4, QStringLiteral("A"), QStringLiteral("Budapest"));
    const QList<ImportedChart> charts = TatimusHoroscopeImporter::parse(QStringLiteral("/x/d.adb"), d.files(), fixedZone());
    ASSERT_EQ(charts.size(), 1);
    EXPECT_DOUBLE_EQ(charts[0].horoscope->location.position.longitude, -0.5);
    EXPECT_EQ(charts[0].horoscope->location.timezoneOffset, -6600);
    EXPECT_EQ(charts[0].horoscope->calendarType, CalendarType::Julian);
    EXPECT_EQ(charts[0].horoscope->tags, QStringList{"tatimus"}); // code 4 has no name
}

TEST(Tatimus, BadDateDropsTheDatabase)
{
    Database d = sample();
    // 30 February rolls over in an event but is an error in a chart record, and it takes the valid
    // charts before it down too.
    d.adb += adb(400, 19750230, 0, 0, QStringLiteral("B"), QStringLiteral("Budapest"));
    FixtureFolder folder;
    d.write(folder, QStringLiteral("DATA"));
    const LegacyImportResult r =
        LegacyHoroscopeImporter::scanDirectory(folder.path(), TatimusHoroscopeImporter(), stubContext());
    EXPECT_TRUE(r.charts.isEmpty());
    EXPECT_EQ(r.problems, QStringList{"DATA.ADB: Érvénytelen naptári dátum."});
}

TEST(Tatimus, CompanionFiles)
{
    const QString chart = QStringLiteral("/a/X.ADB");
    // The search narrows in steps and stops at the first that finds something: the chart's name in
    // its own folder, that name in other folders, then a file of another name if it is the sole
    // candidate. Names compare without case. Several hits in a name step are returned together,
    // leaving the caller to see the ambiguity; two strangers give nothing.
    const struct {
        QStringList files;
        QStringList expected;
    } cases[] = {
        {{"/a/X.ADB", "/a/x.ees", "/b/X.EES"}, {"/a/x.ees"}},
        {{"/a/X.ADB", "/b/x.ees"}, {"/b/x.ees"}},
        {{"/a/X.ADB", "/b/x.ees", "/c/X.ees"}, {"/b/x.ees", "/c/X.ees"}},
        {{"/a/X.ADB", "/b/other.ees"}, {"/b/other.ees"}},
        {{"/a/X.ADB", "/b/o1.ees", "/b/o2.ees"}, {}},
        {{"/a/X.ADB", "/a/x.ees", "/a/X.ees"}, {"/a/x.ees", "/a/X.ees"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TatimusCompanionFiles::matching(c.files, chart, QStringLiteral("ees")), c.expected)
            << c.files.join(u' ').toStdString();

    FixtureFolder folder;
    Database d = sample();
    d.write(folder, QStringLiteral("sub/DATA"));
    // With the .HEL beside the chart gone, the two of the same name in other folders tie, so the
    // database is refused instead of one being picked.
    QFile::remove(folder.file(QStringLiteral("sub/DATA.HEL")));
    folder.write(QStringLiteral("one/data.hel"), d.hel);
    folder.write(QStringLiteral("two/DATA.HEL"), d.hel);
    const LegacyImportResult r =
        LegacyHoroscopeImporter::scanDirectory(folder.path(), TatimusHoroscopeImporter(), stubContext());
    EXPECT_TRUE(r.charts.isEmpty());
    EXPECT_EQ(r.problems, QStringList{"DATA.ADB: a .HEL fájl hiányzik vagy nem egyértelmű."});
}
