// Urano Millenium tables through a fake mdb-export of our own, first in PATH: MDB Tools writes no
// .mdb, so the command's side is played by a script that records its arguments and prints what
// the test gives it.
#include "byte_writer.h"
#include "io/import/formats/urano_millenium/urano_millenium_importer.h"
#include "io/import/import_error.h"
#include "io/import/legacy_horoscope_importer.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

using Urano = UranoMilleniumHoroscopeImporter;

// The spaces, the capitals and the additional last column are deliberate variations: columns are
// found by trimmed name without regard to case, and an unknown one is ignored.
const QString kHeader = QStringLiteral(
    " Name ,GESCHLECHT,gregflag,datum,zeitzone,gmtzeitkorrektur,land,ort,laenge,breite,quelle,stichworte,kommentar,extra\n");

// Environment variables belong to the whole process, so what SetUp() changes must be undone in
// TearDown() or later tests would run against the fake command. A test calls output() first, then
// scan(), and arguments() last, because the script writes its argument file while it runs.
class UranoMilleniumCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldPath = qgetenv("PATH");
        // The script writes one argument per line, copies FAKE_MDB_STDERR to standard error if it
        // is set, prints out.csv if that exists and ends with FAKE_MDB_EXIT, or 0 by default. A
        // test that skips output() therefore gets a run that prints no table.
        m_bin.write(QStringLiteral("mdb-export"), QByteArrayLiteral("#!/bin/sh\n"
                                                                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$FAKE_MDB_ARGS\"\n"
                                                                   "[ -n \"$FAKE_MDB_STDERR\" ] && printf '%s' \"$FAKE_MDB_STDERR\" >&2\n"
                                                                   "[ -f \"$FAKE_MDB_OUT\" ] && cat \"$FAKE_MDB_OUT\"\n"
                                                                   "exit ${FAKE_MDB_EXIT:-0}\n"));
        // Without the execute bit the search through PATH would pass over the script.
        QFile::setPermissions(m_bin.file(QStringLiteral("mdb-export")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old PATH stays behind the new folder because the script itself needs cat from it.
        qputenv("PATH", m_bin.path().toUtf8() + ':' + m_oldPath);
        qputenv("FAKE_MDB_ARGS", m_bin.file(QStringLiteral("args")).toUtf8());
        qputenv("FAKE_MDB_OUT", m_bin.file(QStringLiteral("out.csv")).toUtf8());
        qunsetenv("FAKE_MDB_STDERR");
        qunsetenv("FAKE_MDB_EXIT");
    }
    void TearDown() override
    {
        qputenv("PATH", m_oldPath);
        for (const char* name : {"FAKE_MDB_ARGS", "FAKE_MDB_OUT", "FAKE_MDB_STDERR", "FAKE_MDB_EXIT"})
            qunsetenv(name);
    }
    void output(const QString& csv) const { m_bin.write(QStringLiteral("out.csv"), ByteWriter().utf8(csv)); }
    // Valid after a scan() that started the script. The newline after the last argument would
    // leave an empty entry, so empty parts are skipped.
    QStringList arguments() const
    {
        QFile f(m_bin.file(QStringLiteral("args")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The file's content does not matter, as the script never opens it. The folder is local to the
    // call, so its path is kept in m_lastFile for comparing with the arguments and the description
    // afterwards.
    LegacyImportResult scan(const QString& file) const
    {
        FixtureFolder folder;
        folder.write(file, QByteArrayLiteral("not really a database"));
        m_lastFile = folder.file(file);
        return LegacyHoroscopeImporter::scanDirectory(folder.path(), Urano(), stubContext());
    }

    // Kept apart from the scanned folder, so the script and its output are not among the files the
    // importer looks at.
    FixtureFolder m_bin;
    QByteArray m_oldPath;
    mutable QString m_lastFile;
};

} // namespace

TEST_F(UranoMilleniumCommand, ReadsTheRowsOfTheTable)
{
    // The first row covers CSV quoting: a comma in the name, a decimal comma in the offset and
    // doubled quotes in the comment. The second stops after ten fields and leaves the optional
    // ones out. The third has no name and an unknown gender letter. The fourth has slashes in its
    // date and must be the one reported, as record 4 because the header is not counted.
    output(kHeader
           + QStringLiteral("\"Kovács, Anna\",w,-1,05.03.1975 14:30,GMT,\"1,5\",Ungarn,Budapest,19 ö 02 30,47n30,"
                            "Quelle,,\"Sagte \"\"ja\"\"\",x\n"
                            "Béla,M,0,1975-03-05T14:30,MEZ,-5,USA,Boston,71w03,42n21\n"
                            ",x,FALSE,5.3. 1975 14:30.15,,24,,,180ö00,0s00,,,\n"
                            "Rossz,m,1,1975/03/05 14:30,GMT,1,,,19ö02,47n30,,,\n"));
    // Spaces, quotes and $(x) would be altered by a shell, so the exact match of the arguments
    // below shows that the path is passed as one argument without a shell in between.
    const QString name = QStringLiteral("a 'b' \"c\" $(x).mdb");
    const LegacyImportResult r = scan(name);
    EXPECT_EQ(arguments(), (QStringList{m_lastFile, "Horoskope"}));
    ASSERT_EQ(r.charts.size(), 3);

    const RadixHoroscope& a = *r.charts[0].horoscope;
    EXPECT_EQ(a.name(), QStringLiteral("Kovács, Anna"));
    EXPECT_EQ(a.genderId, 2);
    EXPECT_EQ(a.calendarType, CalendarType::Gregorian);
    EXPECT_EQ(a.timeZoneType, TimeZoneType::GMT);
    EXPECT_EQ(a.location.timezoneOffset, 5400);
    EXPECT_NEAR(a.location.position.longitude, 19 + 2 / 60.0 + 30 / 3600.0, 1e-9);
    EXPECT_DOUBLE_EQ(a.location.position.latitude, 47.5);
    EXPECT_EQ(a.location.city, QStringLiteral("Budapest"));
    EXPECT_EQ(a.location.country, QStringLiteral("Ungarn"));
    // Source and comment are joined by a newline, and an empty field adds no line. The origin and
    // the path follow after a blank line.
    EXPECT_EQ(a.description, QStringLiteral("Quelle\nSagte \"ja\"\n\nForrás: Urano Millenium import\nÚtvonal: ")
                                 + m_lastFile);
    EXPECT_EQ(a.tags, QStringList{"urano_millenium"});

    const RadixHoroscope& b = *r.charts[1].horoscope;
    EXPECT_EQ(b.genderId, 1);
    EXPECT_EQ(b.calendarType, CalendarType::Julian);
    EXPECT_EQ(b.timeZoneType, TimeZoneType::MANUAL);
    EXPECT_EQ(b.location.timezoneOffset, -18000);
    EXPECT_LT(b.location.position.longitude, -71);

    const RadixHoroscope& c = *r.charts[2].horoscope;
    // An empty name is replaced by the file's name without its extension.
    EXPECT_EQ(c.name(), QStringLiteral("a 'b' \"c\" $(x)"));
    EXPECT_EQ(c.genderId, 0);
    EXPECT_EQ(c.location.timezoneOffset, 86400);
    EXPECT_DOUBLE_EQ(c.location.position.longitude, 180.0);
    EXPECT_EQ(r.problems, QStringList{name + QStringLiteral(" \u00B7 4. rekord: Érvénytelen Urano Millenium dátum.")});
}

TEST_F(UranoMilleniumCommand, RecordsThatFail)
{
    // Rows A and G are good and surround the failures, which shows that a bad record does not stop
    // the reading. An offset of 24 is the limit while "24,5" is past it; an empty offset is an
    // error, not zero. 180ö01 exceeds 180 degrees, and a plain o is not taken for ö. In G, 3015 is
    // 30 minutes and 15 seconds written together.
    output(kHeader
           + QStringLiteral("A,m,1,05.03.1975 14:30,GMT,24,x,y,19ö02,47n30\n"
                            "B,m,1,05.03.1975 14:30,GMT,,x,y,19ö02,47n30\n"
                            "C,m,1,05.03.1975 14:30,GMT,\"24,5\",x,y,19ö02,47n30\n"
                            "D,m,1,05.03.1975 14:30,GMT,1,x,y,180ö01,47n30\n"
                            "E,m,1,05.03.1975 14:30,GMT,1,x,y,19o02,47n30\n"
                            "F,m,1,31.02.1975 10:00,GMT,1,x,y,19ö02,47n30\n"
                            "G,m,1,05.03.1975 14:30,GMT,1,x,y,19ö02,47n3015\n"));
    const LegacyImportResult r = scan(QStringLiteral("t.mdb"));
    ASSERT_EQ(r.charts.size(), 2);
    EXPECT_EQ(r.charts[1].horoscope->name(), QStringLiteral("G"));
    EXPECT_NEAR(r.charts[1].horoscope->location.position.latitude, 47 + 30 / 60.0 + 15 / 3600.0, 1e-9);
    const QString p = QStringLiteral("t.mdb \u00B7 ");
    EXPECT_EQ(r.problems, (QStringList{p + "2. rekord: Érvénytelen Urano Millenium számadat.",
                                       p + "3. rekord: Érvénytelen Urano Millenium koordináta vagy időzóna.",
                                       p + "4. rekord: Érvénytelen Urano Millenium koordináta.",
                                       p + "5. rekord: Érvénytelen Urano Millenium koordináta.",
                                       p + "6. rekord: Érvénytelen naptári dátum."}));
}

TEST_F(UranoMilleniumCommand, WholeFileFailures)
{
    const QString p = QStringLiteral("t.mdb: ");
    // The failing exit code decides, and the error text is trimmed and added to the message. When
    // there is none, the message ends without a trailing space.
    qputenv("FAKE_MDB_EXIT", "1");
    qputenv("FAKE_MDB_STDERR", "  boom\n");
    EXPECT_EQ(scan(QStringLiteral("t.mdb")).problems,
              QStringList{p + "Az mdb-export nem tudta kiolvasni a Horoskope táblát. boom"});
    qunsetenv("FAKE_MDB_STDERR");
    EXPECT_EQ(scan(QStringLiteral("t.mdb")).problems,
              QStringList{p + "Az mdb-export nem tudta kiolvasni a Horoskope táblát."});
    qunsetenv("FAKE_MDB_EXIT");

    // The command now succeeds, but out.csv has not been written yet, so this case must come
    // before the first output() call.
    EXPECT_EQ(scan(QStringLiteral("t.mdb")).problems, QStringList{p + "Az MDB fájl Horoskope táblája üres."});
    QString header = kHeader;
    output(header.replace(QStringLiteral(",kommentar"), QString()).replace(QStringLiteral(",land"), QString()));
    EXPECT_EQ(scan(QStringLiteral("t.mdb")).problems,
              QStringList{p + "A Horoskope tábla hiányzó oszlopai: land, kommentar."});
    // A header without rows is a readable table with no charts, so the framework's general line
    // appears instead of a reader's error.
    output(kHeader);
    EXPECT_EQ(scan(QStringLiteral("t.mdb")).problems,
              QStringList{p + "a fájl nem tartalmaz felismerhető képletet."});

    // This replaces PATH instead of extending it, so that an mdb-export installed on the machine
    // cannot be found. It comes last because the fake one is out of reach from here on; TearDown()
    // restores the variable.
    qputenv("PATH", m_bin.file(QStringLiteral("nowhere")).toUtf8());
    const LegacyImportResult missing = scan(QStringLiteral("t.mdb"));
    EXPECT_TRUE(missing.charts.isEmpty());
    EXPECT_EQ(missing.problems,
              QStringList{p + "Az Urano Millenium .MDB importálásához az MDB Tools mdb-export parancsa szükséges."});
}

TEST(UranoMillenium, DateForms)
{
    // The German and the ISO form must give the same moment. The third adds a negative year, a
    // one-digit hour and seconds after a dot. Minutes need two digits, so "14:3" throws.
    const auto a = Urano::parseDate(QStringLiteral("05.03.1975 14:30"));
    const auto b = Urano::parseDate(QStringLiteral(" 1975-03-05T14:30 "));
    const auto c = Urano::parseDate(QStringLiteral("5.3. -44 9:05.59"));
    EXPECT_EQ((std::tuple{a.year, a.month, a.day, a.hour, a.minute, a.second}),
              (std::tuple{b.year, b.month, b.day, b.hour, b.minute, b.second}));
    EXPECT_EQ((std::tuple{c.year, c.month, c.day, c.hour, c.minute, c.second}),
              (std::tuple{qint64(-44), qint64(3), qint64(5), qint64(9), qint64(5), qint64(59)}));
    EXPECT_THROW(Urano::parseDate(QStringLiteral("05.03.1975 14:3")), FormatError);
}
