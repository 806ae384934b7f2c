// Astrologos4free and Regiomontanus files, written here from the formats' descriptions.
#include "byte_writer.h"
#include "core/json.h"
#include "io/import/formats/astrologos4free/astrologos4free_importer.h"
#include "io/import/formats/regiomontanus/regiomontanus_importer.h"
#include "io/import/import_error.h"
#include "io/import/legacy_horoscope_importer.h"

#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// The path names no real file: the bytes are passed in directly, and the path serves for its base
// name, "lista", which an unnamed record takes as its name. The zone lookup gives the same zone
// for any position.
QList<ImportedChart> astrologos(const QByteArray& bytes)
{
    return Astrologos4freeHoroscopeImporter::parse(bytes, QStringLiteral("/x/lista.ast"), fixedZone());
}

ImportedChart regio(const QString& text)
{
    const QList<ImportedChart> charts =
        RegiomontanusHoroscopeImporter::parse(ByteWriter().latin2(text), QStringLiteral("/x/kep.szk"), fixedZone());
    // Throws because gtest's fatal assertions can't be used in a function that returns a value;
    // gtest reports the exception as a failure of the calling test.
    if (charts.size() != 1)
        throw std::runtime_error("expected one chart");
    return charts.first();
}

// The extra lines come last and still belong to the same section. As a repeated key replaces the
// earlier one, a test can override any of these base values, such as the day or the month.
QString birthInfo(const QString& lines)
{
    return QStringLiteral("[BirthInfo]\nName=Anna\nYear=1975\nMonth=6\nDay=2\nHour=14\nMinute=5\n") + lines;
}

} // namespace

TEST(Astrologos4free, ReadsTheFieldsOfEachRecord)
{
    // The first record has commas inside quotes, both in the name and in a decimal number. The
    // third has twelve fields, one short of the thirteen that the fourth shows to be enough, so it
    // is skipped without a failure, leaving three charts.
    const QByteArray bytes =
        ByteWriter()
            .latin2(QStringLiteral("\"Kovács, Ödön\",1961,4,12,9,7,47,30,19,2,x,\"1,5\",első, ,\" Férfi \"\r\n"))
            .latin2(QStringLiteral("Nagy Éva,1990,12,31,23,59,-33,-52,-70,-40,x,-0.5,régi,új,Nő,extra\r\n"))
            .latin2(QStringLiteral("Rövid,1990,1,1,0,0,0,0,0,0,x,0\r\n"))
            .latin2(QStringLiteral(",2000,1,1,0,0,0,0,0,0,x,0,leírás\n"));
    const QList<ImportedChart> charts = astrologos(bytes);
    ASSERT_EQ(charts.size(), 3);

    const RadixHoroscope& a = *charts[0].horoscope;
    EXPECT_EQ(a.name(), QStringLiteral("Kovács, Ödön"));
    EXPECT_EQ(a.dateTime, ChartDateTime(1961, 4, 12, 9, 7));
    EXPECT_DOUBLE_EQ(a.location.position.latitude, 47.5);
    EXPECT_DOUBLE_EQ(a.location.position.longitude, 19 + 2 / 60.0);
    // The quoted "1,5" is one and a half hours with a decimal comma: 1.5 * 3600 = 5400 seconds.
    EXPECT_EQ(a.location.timezoneOffset, 5400);
    EXPECT_EQ(a.genderId, 1);
    // Two fields may hold the description. The second wins when it has text, as "új" does over
    // "régi" in the next record; here it is blank, so the first is kept.
    EXPECT_EQ(a.description, QStringLiteral("első"));
    EXPECT_EQ(a.tags, QStringList{"astrologos4free"});
    EXPECT_EQ(a.timeZoneType, TimeZoneType::ZONE);

    const RadixHoroscope& b = *charts[1].horoscope;
    EXPECT_EQ(b.location.timezoneOffset, -1800);
    // The gender is the field after the two descriptions, read without its surrounding spaces;
    // what follows it is ignored.
    EXPECT_EQ(b.genderId, 2);
    EXPECT_EQ(b.description, QStringLiteral("új"));
    // Degrees and minutes both carry the minus sign here: -33 and -52 give about -33.87. Minutes
    // counted the other way would give about -32.13 and fail.
    EXPECT_LT(b.location.position.latitude, -33.8);
    EXPECT_LT(b.location.position.longitude, -70.6);

    EXPECT_EQ(charts[2].horoscope->name(), QStringLiteral("lista"));
    EXPECT_EQ(charts[2].horoscope->genderId, 0);
    EXPECT_EQ(charts[2].horoscope->description, QStringLiteral("leírás"));
}

TEST(Astrologos4free, ALeadingByteOrderMarkChangesNothing)
{
    const QString row = QStringLiteral("Anna,1980,1,2,3,4,47,0,19,0,x,1,d\r\n");
    const QList<ImportedChart> plain = astrologos(ByteWriter().utf16le(row));
    // The writer already puts a mark in front, so this input has two. A second one surviving as
    // text would become the first character of the name.
    const QList<ImportedChart> marked = astrologos(ByteWriter().utf16le(QChar(0xFEFF) + row));
    ASSERT_EQ(plain.size(), 1);
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0].horoscope->toMap(), plain[0].horoscope->toMap());
    // Comparing the two charts would not notice a fault common to both, so the name is also
    // checked against the literal.
    EXPECT_EQ(marked[0].horoscope->name(), QStringLiteral("Anna"));
}

TEST(Astrologos4free, OneBadRecordLosesTheFileWithOneLine)
{
    FixtureFolder folder;
    // The first record is valid, but month 13 in the second costs the file both: no chart named
    // "Jó" may appear below.
    folder.write(QStringLiteral("a.ast"), ByteWriter().latin2(QStringLiteral(
                                              "Jó,1980,1,2,3,4,47,0,19,0,x,1,d\nRossz,1980,13,2,3,4,47,0,19,0,x,1,d\n")));
    // 1e999 is beyond the range of a double, so it counts as an invalid number.
    folder.write(QStringLiteral("b.ast"), ByteWriter().latin2(QStringLiteral("Bea,1980,1,2,3,4,47,0,19,0,x,1e999,d\n")));
    folder.write(QStringLiteral("c.ast"), ByteWriter().latin2(QStringLiteral("Cili,1980,1,2,3,4,47,0,19,0,x,1,d\n")));
    // Three fields are too few for a record. Such a line is not an error in itself, and the file
    // is reported for having no chart at all.
    folder.write(QStringLiteral("d.ast"), ByteWriter().latin2(QStringLiteral("csak,néhány,mező\n")));
    const LegacyImportResult r = LegacyHoroscopeImporter::scanDirectory(
        folder.path(), Astrologos4freeHoroscopeImporter(), stubContext());
    ASSERT_EQ(r.charts.size(), 1);
    EXPECT_EQ(r.charts[0].horoscope->name(), QStringLiteral("Cili"));
    // One line for each failed file, in the order of the file names, and the good file between
    // them is still read.
    EXPECT_EQ(r.problems, (QStringList{"a.ast: Érvénytelen dátum vagy idő.", "b.ast: Érvénytelen számérték.",
                                       "d.ast: a fájl nem tartalmaz felismerhető képletet."}));
}

TEST(Regiomontanus, ReadsTheBirthInfoSection)
{
    // Line ends are mixed on purpose of the check, the section name has spaces inside its
    // brackets, and a value runs from the first "=" to the end of the line, so the name is "A=B".
    // Keys are case sensitive: "name" does not replace "Name". The flags accept "yes", "T" and
    // "1".
    const ImportedChart c = regio(QStringLiteral("Name=ignored before any section\n"
                                                 "[ BirthInfo ]\r\n"
                                                 "Name=A=B\r\n"
                                                 "name=lower case is another key\n"
                                                 "Year=44\nBirthDateIsBC=yes\nMonth=3\nDay=15\nHour=11\nMinute=0\n"
                                                 "Second=30\nGender=1\n"
                                                 "LocCity= Róma \nLocCountry=Itália\n"
                                                 "LocLongDegree=0\nLocLongMinute=30\nLocLongWest=T\n"
                                                 "LocLatDegree=47\nLocLatMinute=30\nLocLatSouth=false\n"
                                                 "TZoneHour=5\nTZoneMinute=30\nTZoneWest=1\nTZoneCode=lmt\n"
                                                 "# comment\n; comment\nnot a key line\n"
                                                 "[Notes]\nLine1=első\nLine2=második\n"
                                                 "[Tags]\nTags=a;;b\n"));
    const RadixHoroscope& h = *c.horoscope;
    EXPECT_EQ(h.name(), QStringLiteral("A=B"));
    EXPECT_EQ(h.dateTime, ChartDateTime(-44, 3, 15, 11, 0, 30));
    // The file's numbering is the reverse of the chart's: 1 becomes 2 here, and 2 becomes 1 in the
    // next test.
    EXPECT_EQ(h.genderId, 2);
    EXPECT_EQ(h.location.city, QStringLiteral("Róma"));
    EXPECT_EQ(h.location.country, QStringLiteral("Itália"));
    // With 0 degrees there is no sign to read from the number, so the west flag must be applied
    // after the minutes are added: 0 + 30 / 60 = 0.5, then -0.5.
    EXPECT_DOUBLE_EQ(h.location.position.longitude, -0.5);
    EXPECT_DOUBLE_EQ(h.location.position.latitude, 47.5);
    // 5 * 3600 + 30 * 60 = 19800 seconds, negative for west.
    EXPECT_EQ(h.location.timezoneOffset, -19800);
    EXPECT_EQ(h.timeZoneType, TimeZoneType::LMT);
    EXPECT_EQ(h.description, QStringLiteral("első\nmásodik"));
    // The empty part between the two semicolons is dropped, and the format's own tag is added at
    // the end.
    EXPECT_EQ(h.tags, (QStringList{"a", "b", "regiomontanus"}));
}

TEST(Regiomontanus, SmallRulesOfTheFields)
{
    struct Case {
        const char* what;
        QString lines;
        std::function<void(const RadixHoroscope&)> check;
    };
    // Daylight saving subtracts: 3600 - 3600 = 0. In the case with negative degrees the minutes
    // follow the sign of the degrees, -10 and 30 making -10.5, and the west flag then turns it to
    // 10.5.
    const Case cases[] = {
        {"daylight saving takes an hour", QStringLiteral("TZoneHour=1\nTZoneMinute=0\nIsDayLightSavingTime=TRUE\n"),
         [](const RadixHoroscope& h) { EXPECT_EQ(h.location.timezoneOffset, 0); }},
        {"gender 2 is male", QStringLiteral("Gender=2\n"), [](const RadixHoroscope& h) { EXPECT_EQ(h.genderId, 1); }},
        {"gender 0", QStringLiteral("Gender=0\n"), [](const RadixHoroscope& h) { EXPECT_EQ(h.genderId, 0); }},
        {"no gender", QString(), [](const RadixHoroscope& h) { EXPECT_EQ(h.genderId, 0); }},
        {"other zone code", QStringLiteral("TZoneCode=CET\n"),
         [](const RadixHoroscope& h) { EXPECT_EQ(h.timeZoneType, TimeZoneType::ZONE); }},
        {"negative degrees with the flag", QStringLiteral("LocLongDegree=-10\nLocLongMinute=30\nLocLongWest=1\n"),
         [](const RadixHoroscope& h) { EXPECT_DOUBLE_EQ(h.location.position.longitude, 10.5); }},
        {"no tags section", QString(),
         [](const RadixHoroscope& h) { EXPECT_EQ(h.tags, QStringList{"regiomontanus"}); }},
        {"repeated key replaces", QStringLiteral("Day=9\n"),
         [](const RadixHoroscope& h) { EXPECT_EQ(h.dateTime.day(), 9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary chart lives until the end of this statement, so the reference passed to
        // the check stays valid during the call.
        c.check(*regio(birthInfo(c.lines)).horoscope);
    }
}

TEST(Regiomontanus, FilesWithoutBirthInfoOrWithABadDateGiveProblemLines)
{
    FixtureFolder folder;
    folder.write(QStringLiteral("a.szk"), ByteWriter().latin2(QStringLiteral("[Other]\nName=X\n")));
    // The overriding day and month make 31 April, each in range alone but not a date together.
    folder.write(QStringLiteral("b.szk"), ByteWriter().latin2(birthInfo(QStringLiteral("Day=31\nMonth=4\n"))));
    // The number is too large for a 32-bit integer and must be reported, not wrapped to some other
    // offset.
    folder.write(QStringLiteral("c.szk"), ByteWriter().latin2(birthInfo(QStringLiteral("TZoneHour=99999999999999\n"))));
    // The base section without extra lines is the control: it must import, which shows that the
    // failures beside it come from the added lines.
    folder.write(QStringLiteral("d.szk"), ByteWriter().latin2(birthInfo({})));
    const LegacyImportResult r = LegacyHoroscopeImporter::scanDirectory(
        folder.path(), RegiomontanusHoroscopeImporter(), stubContext());
    ASSERT_EQ(r.charts.size(), 1);
    EXPECT_EQ(r.charts[0].horoscope->name(), QStringLiteral("Anna"));
    EXPECT_EQ(r.problems, (QStringList{"a.szk: a fájl nem tartalmaz felismerhető képletet.",
                                       "b.szk: Érvénytelen naptári dátum.", "c.szk: Érvénytelen számérték."}));
}
