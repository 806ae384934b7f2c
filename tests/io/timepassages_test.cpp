// TimePassages chart files, written here from the format's description.
#include "byte_writer.h"
#include "io/import/formats/timepassages/timepassages_importer.h"
#include "io/import/import_error.h"
#include "io/import/legacy_horoscope_importer.h"

#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

using TP = TimePassagesHoroscopeImporter;

// The lines are known by position, and the tests below overwrite 2 (date), 4 (zone) and 5
// (daylight saving) by index. The zone counts hours west as positive, so "-1" is one hour east,
// +3600 seconds. The spaces around the name must be trimmed.
QStringList chartLines()
{
    return {"TimePassages", " Kovács Anna ", "3/5/75", "2:30 PM EST EDT", "-1", "no", "Budapest", "Hungary",
            "47N30'15\"", "19E02"};
}

} // namespace

TEST(TimePassages, ReadsTheLinesOfAChart)
{
    QStringList problems;
    // A byte order mark, bare carriage returns as line ends and an eleventh line, none of which
    // may disturb the ten lines or leave a problem behind.
    const QByteArray bytes = ByteWriter().utf8(QChar(0xFEFF) + chartLines().join(u'\r') + QStringLiteral("\rextra"));
    const QList<ImportedChart> charts = TP::parse(bytes, QStringLiteral("/x/anna.chw"), problems, fixedZone());
    ASSERT_EQ(charts.size(), 1);
    EXPECT_TRUE(problems.isEmpty());
    const RadixHoroscope& h = *charts[0].horoscope;
    EXPECT_EQ(h.name(), QStringLiteral("Kovács Anna"));
    EXPECT_EQ(h.dateTime, ChartDateTime(1975, 3, 5, 14, 30));
    EXPECT_EQ(h.location.timezoneOffset, 3600);
    EXPECT_EQ(h.timeZoneType, TimeZoneType::MANUAL);
    EXPECT_EQ(h.location.city, QStringLiteral("Budapest"));
    EXPECT_EQ(h.location.country, QStringLiteral("Hungary"));
    EXPECT_NEAR(h.location.position.latitude, 47 + 30 / 60.0 + 15 / 3600.0, 1e-9);
    EXPECT_NEAR(h.location.position.longitude, 19 + 2 / 60.0, 1e-9);
    EXPECT_EQ(h.tags, QStringList{"timepassages"});
}

TEST(TimePassages, DatesTimesAndFlags)
{
    // Month comes before day. Two-digit years turn at 30: 29 is 2029 and 30 is 1930. A three-digit
    // year is taken as written, so 975 stays 975.
    const struct {
        const char* text;
        int year, month, day;
    } dates[] = {{"3/5/75", 1975, 3, 5}, {"3/5/29", 2029, 3, 5}, {" 3/5/30 ", 1930, 3, 5}, {"3/5/975", 975, 3, 5}};
    for (const auto& d : dates) {
        const TP::Date r = TP::parseDate(QString::fromUtf8(d.text));
        EXPECT_EQ((std::tuple{r.year, r.month, r.day}), (std::tuple{d.year, d.month, d.day})) << d.text;
    }
    // Zone abbreviations after AM or PM are skipped, since the offset comes from its own line.
    // Twelve is the special hour: 12:15 am is 0:15 and 12:15 PM stays 12:15. Without a suffix the
    // clock has 24 hours.
    const struct {
        const char* text;
        int hour, minute, second;
    } times[] = {{"2:30 PM EST EDT", 14, 30, 0}, {"12:15 am", 0, 15, 0}, {"12:15PM", 12, 15, 0}, {"14:30:15", 14, 30, 15}};
    for (const auto& t : times) {
        const TP::Time r = TP::parseTime(QString::fromUtf8(t.text));
        EXPECT_EQ((std::tuple{r.hour, r.minute, r.second}), (std::tuple{t.hour, t.minute, t.second})) << t.text;
    }
    EXPECT_TRUE(TP::parseDaylightSaving(QStringLiteral(" YES ")));
    EXPECT_FALSE(TP::parseDaylightSaving(QStringLiteral("False")));
    EXPECT_DOUBLE_EQ(TP::parseNumber(QStringLiteral(" 5,5 ")), 5.5);

    // Near misses of the accepted forms: an ISO date, hour 13 with PM, a single letter where an
    // abbreviation would stand, and "y" for yes. "inf" needs its own check because Qt's number
    // conversion accepts it as a double.
    const struct {
        std::function<void()> call;
        const char* message;
    } failures[] = {
        {[] { TP::parseDate(QStringLiteral("1975-03-05")); }, "Érvénytelen TimePassages dátum."},
        {[] { TP::parseTime(QStringLiteral("13:00 PM")); }, "Érvénytelen 12 órás időpont."},
        {[] { TP::parseTime(QStringLiteral("2:30 PM E")); }, "Érvénytelen TimePassages időpont."},
        {[] { TP::parseNumber(QStringLiteral("inf")); }, "Érvénytelen TimePassages időzóna."},
        {[] { TP::parseDaylightSaving(QStringLiteral("y")); }, "Érvénytelen TimePassages nyári időszámítás-jelző."},
    };
    for (const auto& f : failures)
        EXPECT_EQ(formatErrorOf(f.call), QString::fromUtf8(f.message)) << f.message;
}

TEST(TimePassages, Coordinates)
{
    // Digits after a dot are minutes when they can be: "47.30" is 47 + 30 / 60 = 47.5 and "-33.5"
    // is 33 degrees 5 minutes south. 75 cannot be minutes, so "47.75" is a decimal fraction.
    // Without a letter, longitude counts west as positive and its sign turns over: "0.75" gives
    // -0.75 and "-19.30" gives 19.5. Latitude keeps its sign. The limit itself is allowed, as
    // 180W00 shows.
    const struct {
        const char* text;
        bool latitude;
        double expected;
    } cases[] = {
        {"47N30'15\"", true, 47 + 30 / 60.0 + 15 / 3600.0},
        {"19e02", false, 19 + 2 / 60.0},
        {"122W25", false, -(122 + 25 / 60.0)},
        {"47 N 30 : 15,5", true, 47 + 30 / 60.0 + 15.5 / 3600.0},
        {"-33.5", true, -(33 + 5 / 60.0)},
        {"47.30", true, 47.5},
        {"47.75", true, 47.75},
        {"0.75", false, -0.75},
        {"-19.30", false, 19.5},
        {"180W00", false, -180.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(TP::parseCoordinate(QString::fromUtf8(c.text), c.latitude), c.expected, 1e-9) << c.text;

    // An east or west letter in a latitude has its own message. The other cases share one: more
    // than 90 degrees of latitude, 60 minutes, 60 seconds and an empty line.
    const struct {
        const char* text;
        bool latitude;
        const char* message;
    } failures[] = {
        {"47E30", true, "A TimePassages koordináta iránya nem illik a mezőhöz."},
        {"91N00", true, "Érvénytelen TimePassages földrajzi koordináta."},
        {"91N", true, "Érvénytelen TimePassages földrajzi koordináta."},
        {"47N60", true, "Érvénytelen TimePassages földrajzi koordináta."},
        {"47N30'60", true, "Érvénytelen TimePassages földrajzi koordináta."},
        {"", false, "Érvénytelen TimePassages földrajzi koordináta."},
    };
    for (const auto& f : failures)
        EXPECT_EQ(formatErrorOf([&] { TP::parseCoordinate(QString::fromUtf8(f.text), f.latitude); }),
                  QString::fromUtf8(f.message))
            << f.text;
}

TEST(TimePassages, ZoneOffsetWithDaylightSaving)
{
    // The offset is the zone times -3600, plus 3600 under daylight saving: 5 with "1" gives -18000
    // + 3600 = -14400. A full 24 hours is still accepted, whereas 24.5 is refused in the next
    // test.
    const struct {
        const char* zone;
        const char* dst;
        int offset;
    } cases[] = {{"5", "1", -14400}, {"-1", "0", 3600}, {"24", "false", -86400}};
    for (const auto& c : cases) {
        QStringList lines = chartLines();
        lines[4] = QString::fromUtf8(c.zone);
        lines[5] = QString::fromUtf8(c.dst);
        QStringList problems;
        const QList<ImportedChart> charts =
            TP::parse(ByteWriter().utf8(lines.join(u'\n')), QStringLiteral("/x/a.chw"), problems, fixedZone());
        // This has to be an ASSERT, since the next line indexes the list.
        ASSERT_EQ(charts.size(), 1) << c.zone;
        EXPECT_EQ(charts[0].horoscope->location.timezoneOffset, c.offset) << c.zone;
    }
}

TEST(TimePassages, RejectedFilesGiveTheReasonThenTheFrameworkLine)
{
    FixtureFolder folder;
    QStringList zone = chartLines();
    // Half an hour past the limit of 24. It parses as a number, so the message is the one about
    // the offset, not the one parseNumber gives.
    zone[4] = QStringLiteral("24.5");
    QStringList date = chartLines();
    date[2] = QStringLiteral("2/30/1975");
    // Nine lines without a final newline count as incomplete. In b.chw the final newline adds an
    // empty tenth line, so the count passes and the missing longitude is reported as a bad
    // coordinate.
    folder.write(QStringLiteral("a.chw"), ByteWriter().utf8(chartLines().mid(0, 9).join(u'\n')));
    folder.write(QStringLiteral("b.chw"), ByteWriter().utf8(chartLines().mid(0, 9).join(u'\n') + u'\n'));
    folder.write(QStringLiteral("c.chw"), ByteWriter().utf8(zone.join(u'\n')));
    // Blank lines alone are no damaged chart: the reader stays silent and the framework's line is
    // the one that appears.
    folder.write(QStringLiteral("d.chw"), ByteWriter().utf8(QStringLiteral(" \n\n \r\n")));
    folder.write(QStringLiteral("e.chw"), ByteWriter().utf8(date.join(u'\n')));
    // In Latin-2 the "á" is a byte that does not form valid UTF-8 with the letter after it, so the
    // name comes out right only if the reader falls back to another encoding. The line ends are CR
    // LF here.
    folder.write(QStringLiteral("f.chw"), ByteWriter().latin2(chartLines().join(QStringLiteral("\r\n"))));
    const LegacyImportResult r =
        LegacyHoroscopeImporter::scanDirectory(folder.path(), TimePassagesHoroscopeImporter(), stubContext());
    ASSERT_EQ(r.charts.size(), 1);
    EXPECT_EQ(r.charts[0].horoscope->name(), QStringLiteral("Kovács Anna"));
    const QString none = QStringLiteral(": a fájl nem tartalmaz felismerhető képletet.");
    EXPECT_EQ(r.problems, (QStringList{"a.chw: Hiányos TimePassages képletfájl.", "a.chw" + none,
                                       "b.chw: Érvénytelen TimePassages földrajzi koordináta.", "b.chw" + none,
                                       "c.chw: Érvénytelen TimePassages időzónaeltolás.", "c.chw" + none,
                                       "d.chw" + none, "e.chw: Érvénytelen naptári dátum.", "e.chw" + none}));
}

// The summary counts the files: a rejected file has two lines, its reader's and the loop's; two
// damaged files of one name in different folders are two files.
TEST(TimePassages, ASampleFolderCountsEachDamagedFileOnce)
{
    FixtureFolder folder;
    // Seven good files, to show that the damaged ones beside them cost no chart.
    for (int i = 0; i < 7; ++i)
        folder.write(QStringLiteral("jo%1.chw").arg(i), ByteWriter().utf8(chartLines().join(u'\n')));
    QStringList zone = chartLines();
    zone[4] = QStringLiteral("24.5");
    const QByteArray cut = ByteWriter().utf8(chartLines().mid(0, 9).join(u'\n'));
    folder.write(QStringLiteral("rossz1.chw"), cut);
    folder.write(QStringLiteral("rossz2.chw"), ByteWriter().utf8(zone.join(u'\n')));
    // The one bad file with a single line. The other four give two each, so the problems come to 4
    // * 2 + 1 = 9 lines for 5 files.
    folder.write(QStringLiteral("ures.chw"), ByteWriter().utf8(QStringLiteral("\n\n")));
    folder.write(QStringLiteral("a/azonos.chw"), cut);
    folder.write(QStringLiteral("b/azonos.chw"), cut);
    const LegacyImportResult r =
        LegacyHoroscopeImporter::scanDirectory(folder.path(), TimePassagesHoroscopeImporter(), stubContext());
    EXPECT_EQ(r.charts.size(), 7);
    EXPECT_EQ(r.problems.size(), 9);
    EXPECT_EQ(r.problemCount, 5);
}
