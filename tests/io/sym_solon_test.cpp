// SymSolon client files, written here from the format's description.
#include "byte_writer.h"
#include "io/import/formats/sym_solon/sym_solon_importer.h"
#include "io/import/import_error.h"
#include "io/import/legacy_horoscope_importer.h"

#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Supplies the root element by which the importer recognises its files.
QString client(const QString& inner)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<SymSolonClient version=\"2\">\n") + inner
        + QStringLiteral("\n</SymSolonClient>\n");
}

// The smallest client that gives a chart; extra elements go behind the birth data. Other tests
// replace parts of this text by exact match, so a changed date, longitude or first name here would
// silently turn those replacements into no-ops.
QString birth(const QString& extra = {})
{
    return client(QStringLiteral("<name>Kovács Anna</name><birthdate>1975.3.5</birthdate>"
                                 "<birthtime>14:30:15</birthtime><longitude>19:3</longitude>"
                                 "<latitude>47:30</latitude>")
                  + extra);
}

QList<ImportedChart> parseSymSolon(const QByteArray& bytes)
{
    return SymSolonHoroscopeImporter::parse(bytes, QStringLiteral("/x/anna.sol"), fixedZone());
}

} // namespace

TEST(SymSolon, ReadsTheBirthDataAndContactLines)
{
    // Covers a leading U+FEFF, an element name in capitals, a CDATA block whose & stays as it is,
    // and an element with an attribute.
    const QList<ImportedChart> charts = parseSymSolon(ByteWriter().utf8(QChar(0xFEFF) + birth(QStringLiteral(
        "<zone>1</zone><maidenname>Nagy</maidenname><SEX>f</SEX><city> Budapest , Magyarország, EU </city>"
        "<comment><![CDATA[Első\nsor & más]]></comment><phone1>123</phone1><email a=\"1\">a@b.hu</email>"))).data());
    const RadixHoroscopePtr hp = onlyChart(charts);
    const RadixHoroscope& h = *hp;
    EXPECT_EQ(h.name(), QStringLiteral("Kovács Anna, Nagy"));
    // The seconds of 14:30:15 are not taken over.
    EXPECT_EQ(h.dateTime, ChartDateTime(1975, 3, 5, 14, 30));
    // The text is degrees and minutes, so 19:3 is 19 + 3/60 = 19.05. East is already positive and
    // the sign stays.
    EXPECT_DOUBLE_EQ(h.location.position.longitude, 19.05);
    EXPECT_DOUBLE_EQ(h.location.position.latitude, 47.5);
    EXPECT_EQ(h.location.timezoneOffset, 3600);
    EXPECT_EQ(h.genderId, 2);
    // The first comma separates city from country; later commas stay in the country, and both
    // parts are trimmed.
    EXPECT_EQ(h.location.city, QStringLiteral("Budapest"));
    EXPECT_EQ(h.location.country, QStringLiteral("Magyarország, EU"));
    EXPECT_EQ(h.description, QStringLiteral("Első\nsor & más\nTelefon1: 123\nE-mail: a@b.hu"));
    EXPECT_EQ(h.tags, QStringList{"symsolon"});
}

TEST(SymSolon, Latin2FilesAreReadThroughTheLegacyDecoder)
{
    // In ISO-8859-2 the accented letters are single bytes that do not form valid UTF-8 here, which
    // is what triggers the fallback.
    const RadixHoroscopePtr hp = onlyChart(parseSymSolon(ByteWriter().latin2(birth().replace(QStringLiteral("Anna"), QStringLiteral("Őrző"))).data()));
    const RadixHoroscope& h = *hp;
    EXPECT_EQ(h.name(), QStringLiteral("Kovács Őrző"));
}

TEST(SymSolon, ElementContentRules)
{
    const struct {
        const char* xml;
        const char* expected;
    } cases[] = {
        {"<comment>&#x151;&#337;&amp;&lt;&gt;&quot;&apos;</comment>", "őő&<>\"'"},
        {"<comment>&nbsp;&#X151;&#xZZ;</comment>", "&nbsp;&#X151;&#xZZ;"},
        {"<comment>&#99999999999999999999999;</comment>", "\xEF\xBF\xBD"},
        {"<COMMENT\n lang='hu'>két\nsor</Comment>", "két\nsor"},
        {"<commentary>no</commentary><comment>yes</comment>", "yes"},
        {"<comment>open only", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SymSolonHoroscopeImporter::xmlField(QString::fromUtf8(c.xml), QStringLiteral("comment")),
                  QString::fromUtf8(c.expected))
            << c.xml;
}

TEST(SymSolon, SmallRulesOfTheFields)
{
    const struct {
        const char* extra;
        std::function<void(const RadixHoroscope&)> check;
    } cases[] = {
        {"<sex>N</sex><zone>1,5</zone>",
         [](const RadixHoroscope& h) {
             // A letter other than m or f leaves the gender at 0. The zone accepts a decimal
             // comma, and an empty one means 0 seconds.
             EXPECT_EQ(h.genderId, 0);
             EXPECT_EQ(h.location.timezoneOffset, 5400);
         }},
        {"<sex>m</sex><zone></zone>",
         [](const RadixHoroscope& h) {
             EXPECT_EQ(h.genderId, 1);
             EXPECT_EQ(h.location.timezoneOffset, 0);
         }},
        {"<city>Szeged</city>", [](const RadixHoroscope& h) { EXPECT_EQ(h.location.country, QString()); }},
    };
    for (const auto& c : cases)
        c.check(*onlyChart(parseSymSolon(ByteWriter().utf8(birth(QString::fromUtf8(c.extra))).data())));

    // The sign of the degree text covers the minutes, even at zero degrees.
    QString west = birth();
    west.replace(QStringLiteral("<longitude>19:3</longitude>"), QStringLiteral("<longitude>-0:30</longitude>"));
    // Zero degrees and 30 minutes give 0.5. The minus has to be taken from the text, because an
    // integer -0 would lose it.
    EXPECT_DOUBLE_EQ(onlyChart(parseSymSolon(ByteWriter().utf8(west).data()))->location.position.longitude, -0.5);
}

TEST(SymSolon, FilesWithoutTheMarkOrAUsableDateGiveProblemLines)
{
    // Each file but the last has one fault: a date with dashes, a root element whose name only
    // begins like the right one, a month that is no number, and a character reference just above
    // U+10FFFF, the end of Unicode. The first two yield no chart and get the general line; the
    // other two stop their own file with an error, and the scan goes on.
    FixtureFolder folder;
    QString dashed = birth();
    dashed.replace(QStringLiteral("1975.3.5"), QStringLiteral("1975-3-5"));
    QString badMonth = birth();
    badMonth.replace(QStringLiteral("1975.3.5"), QStringLiteral("1975.x.5"));
    folder.write(QStringLiteral("a.sol"), ByteWriter().utf8(dashed).data());
    folder.write(QStringLiteral("b.sol"), ByteWriter().utf8(QStringLiteral("<SymSolonClientX><name>x</name>")).data());
    folder.write(QStringLiteral("c.sol"), ByteWriter().utf8(badMonth).data());
    folder.write(QStringLiteral("d.sol"), ByteWriter().utf8(birth(QStringLiteral("<comment>&#x110000;</comment>"))).data());
    folder.write(QStringLiteral("e.sol"), ByteWriter().utf8(birth()).data());
    const LegacyImportResult r =
        LegacyHoroscopeImporter::scanDirectory(folder.path(), SymSolonHoroscopeImporter(), stubContext());
    ASSERT_EQ(r.charts.size(), 1);
    EXPECT_EQ(r.charts[0].sourcePath, folder.file(QStringLiteral("e.sol")));
    ASSERT_EQ(r.problems.size(), 4);
    EXPECT_EQ(r.problems[0], QStringLiteral("a.sol: a fájl nem tartalmaz felismerhető képletet."));
    EXPECT_EQ(r.problems[1], QStringLiteral("b.sol: a fájl nem tartalmaz felismerhető képletet."));
    EXPECT_EQ(r.problems[2], QStringLiteral("c.sol: Érvénytelen dátum vagy idő."));
    // Only the file name is fixed here, so the wording of this error may change freely.
    EXPECT_TRUE(r.problems[3].startsWith(QStringLiteral("d.sol: ")));
}

TEST(SymSolon, ManyUnclosedElementsEndQuickly)
{
    // Every search scans the text once however many openings are left unclosed.
    QString text = client(QString());
    // The text grows to about 700,000 characters. A search that ran to the end again from each
    // opening would take billions of steps, which would show as a very long run, since no time
    // limit is checked.
    text += QStringLiteral("<name x").repeated(100000);
    EXPECT_EQ(SymSolonHoroscopeImporter::xmlField(text, QStringLiteral("name")), QString());
}
