// Janus 4 lists (.jie), written here from the format's description.
#include "byte_writer.h"
#include "io/import/formats/janus4/janus4_importer.h"
#include "io/import/import_error.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// One whole record: eight fields parted by ^, in the order name, date with era and calendar, time,
// zone, city, country, longitude, latitude. It carries no line end, so a test appends the one it
// needs.
const QString kGood = QStringLiteral("Anna^12 jan 1961 AD GC^09:07:00^GMT+01:00^Budapest^Magyarország^19E03^47N30");

// Encodes the list as Latin-2 and parses it under a fixed path. The path matters to the
// expectations: its last part, lista.jie, opens every problem text, and the full path lands in the
// description.
QList<ImportedChart> parseJanus4List(const QString& text, QStringList& problems)
{
    return Janus4HoroscopeImporter::parse(ByteWriter().latin2(text), QStringLiteral("/x/lista.jie"), problems,
                                          fixedZone());
}

} // namespace

TEST(Janus4, ReadsARecord)
{
    QStringList problems;
    const QList<ImportedChart> charts = parseJanus4List(kGood + QStringLiteral("\r\n"), problems);
    ASSERT_EQ(charts.size(), 1);
    EXPECT_TRUE(problems.isEmpty());
    const RadixHoroscope& h = *charts[0].horoscope;
    EXPECT_EQ(h.name(), QStringLiteral("Anna"));
    EXPECT_EQ(h.dateTime, ChartDateTime(1961, 1, 12, 9, 7, 0));
    EXPECT_EQ(h.calendarType, CalendarType::Gregorian);
    // GMT+01:00 becomes seconds east of Greenwich: 1 * 3600.
    EXPECT_EQ(h.location.timezoneOffset, 3600);
    EXPECT_EQ(h.timeZoneType, TimeZoneType::MANUAL);
    EXPECT_EQ(h.location.city, QStringLiteral("Budapest"));
    EXPECT_EQ(h.location.country, QStringLiteral("Magyarország"));
    // Coordinates are degrees, a direction letter, then minutes, not decimals: 19E03 is 19 + 3/60
    // = 19.05, and 47N30 is 47 + 30/60 = 47.5.
    EXPECT_DOUBLE_EQ(h.location.position.longitude, 19.05);
    EXPECT_DOUBLE_EQ(h.location.position.latitude, 47.5);
    EXPECT_EQ(h.description, QStringLiteral("Forrás: Janus 4 import\nÚtvonal: /x/lista.jie"));
    EXPECT_EQ(h.tags, QStringList{"janus4"});
}

// Nine lines, two of them blank. Blank lines yield no problem but still count, so the number in a
// message is the line's place in the file. A bad record costs its own line and reading goes on.
TEST(Janus4, ProblemLinesCountEveryLineAndDropOnlyTheirRecord)
{
    QStringList problems;
    const QString text = kGood + QStringLiteral("\n\n") + QStringLiteral("Rövid^1 jan 2000 AD GC^1:2:3^0^a^b^1E1\n")
        + QStringLiteral("\n") + QStringLiteral("Négy^1 jan 2000 AD^1:2:3^0^a^b^1E1^1N1\n")
        + QStringLiteral("Hónap^1 foo 2000 AD GC^1:2:3^0^a^b^1E1^1N1\n")
        + QStringLiteral("Nap^x jan 2000 AD GC^1:2:3^0^a^b^1E1^1N1\n")
        + QStringLiteral("Éjfél^31 apr 2000 AD GC^24:00:00^0^a^b^1E1^1N1\n")
        + QStringLiteral("Utolsó^1 jan 44 BC JC^12:00:00 AM^-5:30^a^b^019 w 02:30^1N1");
    const QList<ImportedChart> charts = parseJanus4List(text, problems);
    ASSERT_EQ(charts.size(), 2);
    EXPECT_EQ(problems, (QStringList{"lista.jie · 3. rekord: Hiányos Janus 4 rekord.",
                                     "lista.jie · 5. rekord: Érvénytelen Janus 4 dátum.",
                                     "lista.jie · 6. rekord: Ismeretlen Janus 4 hónapnév.",
                                     "lista.jie · 7. rekord: Érvénytelen egész szám: x",
                                     "lista.jie · 8. rekord: Érvénytelen dátum vagy idő."}));
    const RadixHoroscope& last = *charts[1].horoscope;
    // 44 BC is stored as -44, without a shift for a year zero, and 12:00:00 AM is hour 0.
    EXPECT_EQ(last.dateTime, ChartDateTime(-44, 1, 1, 0, 0, 0, 0, CalendarType::Julian));
    EXPECT_EQ(last.calendarType, CalendarType::Julian);
    // The minus covers hours and minutes alike: -(5 * 3600 + 30 * 60) = -19800.
    EXPECT_EQ(last.location.timezoneOffset, -19800);
    // The looser spelling "019 w 02:30" is read too: leading zero, spaces, small letter, and
    // seconds after the minutes. West makes the whole sum negative.
    EXPECT_DOUBLE_EQ(last.location.position.longitude, -(19 + 2 / 60.0 + 30 / 3600.0));
}

TEST(Janus4, FieldRules)
{
    using T = Janus4HoroscopeImporter;
    const QString badTime = QStringLiteral("Érvénytelen Janus 4 időpont.");
    const QString badHalf = QStringLiteral("Érvénytelen 12 órás időpont.");
    const QString badZone = QStringLiteral("Érvénytelen Janus 4 időzónaeltolás.");
    const QString badPlace = QStringLiteral("Érvénytelen Janus 4 földrajzi koordináta.");

    EXPECT_EQ(T::parseTime(QStringLiteral("12:00:00 AM")).hour, 0);
    // Spaces around the text and the case of the suffix do not matter. Noon stays 12 instead of
    // becoming 24, and the three parts are packed into 123015 so one comparison covers them.
    const T::ClockTime pm = T::parseTime(QStringLiteral(" 12:30:15 pm "));
    EXPECT_EQ(pm.hour * 10000 + pm.minute * 100 + pm.second, 123015);
    EXPECT_EQ(T::parseTime(QStringLiteral("1:00:00 PM")).hour, 13);
    // Hour 24 passes at this level; a record that uses it is refused later, when date and time are
    // put together.
    EXPECT_EQ(T::parseTime(QStringLiteral("24:00:00")).hour, 24);
    // With AM or PM the hour must lie in 1 to 12, so both 13 and 0 fail, with a different message
    // from a malformed time.
    EXPECT_EQ(importFailureOf([] { T::parseTime(QStringLiteral("13:00:00 PM")); }), badHalf);
    EXPECT_EQ(importFailureOf([] { T::parseTime(QStringLiteral("0:00:00 AM")); }), badHalf);
    EXPECT_EQ(importFailureOf([] { T::parseTime(QStringLiteral("9:07")); }), badTime);

    struct Zone {
        const char* text;
        int offset;
    };
    // Text around the offset is ignored, a missing sign means east, and seconds count: -03:00:30
    // gives -(3 * 3600 + 30) = -10830.
    for (const Zone z : {Zone{"GMT+01:00", 3600}, Zone{"-5:30", -19800}, Zone{"utc -03:00:30", -10830},
                         Zone{"x GMT 14 y", 50400}})
        EXPECT_EQ(T::parseTimezone(QString::fromUtf8(z.text)), z.offset) << z.text;
    // Fourteen hours is read above while fifteen is refused here. Sixty minutes is refused as
    // well, not carried into the next hour.
    for (const char* bad : {"UT", "15", "", "1:60"})
        EXPECT_EQ(importFailureOf([&] { T::parseTimezone(QString::fromUtf8(bad)); }), badZone) << bad;

    // The second argument tells whether a longitude is wanted; it decides both the letters allowed
    // and the largest number of degrees.
    EXPECT_DOUBLE_EQ(T::parseCoordinate(QStringLiteral("19E03"), true), 19.05);
    EXPECT_DOUBLE_EQ(T::parseCoordinate(QStringLiteral("180W00"), true), -180);
    EXPECT_DOUBLE_EQ(T::parseCoordinate(QStringLiteral("33 s 52.30"), false), -(33 + 52 / 60.0 + 30 / 3600.0));
    // One minute past 180 is already too far, although 180 itself is read. The pairs 47E30 and
    // 19N03 are well formed but have the letter of the other axis.
    for (const auto& [text, longitude] : {std::pair{"180E01", true}, std::pair{"47E30", false},
                                          std::pair{"19N03", true}, std::pair{"91N00", false},
                                          std::pair{"19E60", true}, std::pair{"1234E1", true}})
        EXPECT_EQ(importFailureOf([&] { T::parseCoordinate(QString::fromUtf8(text), longitude); }), badPlace) << text;
}

TEST(Janus4, OnlyTheFirstMarkLeftAfterDecodingIsRemoved)
{
    QStringList problems;
    // Passed straight to the parser, because the helper above writes Latin-2, which cannot hold
    // U+FEFF. The mark stands before the first record and again before the second.
    const QByteArray bytes = ByteWriter().utf16le(QString(QChar(0xFEFF)) + kGood + QStringLiteral("\n") + QChar(0xFEFF)
                                                  + QStringLiteral("Béla^1 feb 1970 AD GC^1:02:03^0^a^b^1E1^1N1"));
    const QList<ImportedChart> charts =
        Janus4HoroscopeImporter::parse(bytes, QStringLiteral("/x/l.jie"), problems, fixedZone());
    ASSERT_EQ(charts.size(), 2);
    EXPECT_EQ(charts[0].horoscope->name(), QStringLiteral("Anna"));
    // The factory trims the name, U+FEFF included.
    EXPECT_EQ(charts[1].horoscope->name(), QStringLiteral("Béla"));
}
