// AstroSky collections written here as MS-NRBF object graphs, the way a .NET list of data
// sheets serialises.
#include "asd_writer.h"
#include "byte_writer.h"
#include "io/import/astrosky/astro_sky_importer.h"
#include "io/import/import_error.h"
#include "io/import/legacy_horoscope_importer.h"

#include <QFile>

#include <gtest/gtest.h>
#include <functional>
#include <optional>

using namespace orvelle;
using namespace orvelle::test;

namespace {

QList<ImportedChart> parseAstroSky(const QByteArray& bytes, QStringList& problems)
{
    return AstroSkyHoroscopeImporter::parse(bytes, QStringLiteral("/x/x.asd"), problems, fixedZone());
}

QString fileFailure(const QByteArray& bytes)
{
    QStringList problems;
    try {
        parseAstroSky(bytes, problems);
    } catch (const std::exception& e) {
        return shortImportError(e);
    }
    return QStringLiteral("(no failure)");
}

} // namespace

TEST(AstroSky, ReadsSheetsWithTheirLifeEvents)
{
    AsdSheet s;
    s.telephone = QStringLiteral("+36 1 234");
    s.events = {AsdEvent{}, AsdEvent{60, AsdDate{2002, 1, 1, 0, 0, 0}, 19, 47, {}}, AsdEvent{2, AsdDate{2003, 2, 30}, 19, 47, {}}};
    s.events[0].notes = QStringLiteral("Pécs");
    QStringList problems;
    const QList<ImportedChart> charts = parseAstroSky(AsdWriter().collection({s}), problems);
    ASSERT_EQ(charts.size(), 1);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    const RadixHoroscope& h = *charts[0].horoscope;
    EXPECT_EQ(h.name(), QStringLiteral("Anna"));
    EXPECT_EQ(h.genderId, 2);
    EXPECT_EQ(h.dateTime, ChartDateTime(1961, 4, 12, 9, 7, 0));
    EXPECT_EQ(h.location.timezoneOffset, 3600);
    EXPECT_EQ(h.timeZoneType, TimeZoneType::ZONE);
    EXPECT_EQ(h.description, QStringLiteral("Telefon: +36 1 234"));
    EXPECT_EQ(h.tags, (QStringList{"magánszemély", "astrosky"}));
    ASSERT_EQ(h.lifeEvents.size(), 2); // 30 February is left out silently
    EXPECT_EQ(h.lifeEvents[0]->name, QStringLiteral("Költözés: Pécs"));
    EXPECT_EQ(h.lifeEvents[0]->dateTime, ChartDateTime(2001, 3, 4, 5, 6, 7));
    EXPECT_EQ(h.lifeEvents[0]->location.city, QStringLiteral("Pécs"));
    EXPECT_EQ(h.lifeEvents[1]->name, QStringLiteral("AstroSky esemény 61"));
}

TEST(AstroSky, SheetFieldRules)
{
    struct Case {
        const char* what;
        std::function<void(AsdSheet&)> change;
        std::function<void(const RadixHoroscope&)> check;
    };
    const Case cases[] = {
        {"gender absent", [](AsdSheet& s) { s.gender.reset(); }, [](const RadixHoroscope& h) { EXPECT_EQ(h.genderId, 1); }},
        {"gender 7", [](AsdSheet& s) { s.gender = 7; }, [](const RadixHoroscope& h) { EXPECT_EQ(h.genderId, 0); }},
        {"zone type absent", [](AsdSheet& s) { s.zoneType.reset(); },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.timeZoneType, TimeZoneType::ZONE); }},
        {"zone type 3", [](AsdSheet& s) { s.zoneType = 3; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.timeZoneType, TimeZoneType::MANUAL); }},
        {"12:00 against 10:30", [](AsdSheet& s) { s.zone = {2000, 6, 1, 12, 0, 0}, s.gmt = {2000, 6, 1, 10, 30, 0}; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.location.timezoneOffset, 5400); }},
        {"across the year", [](AsdSheet& s) { s.zone = {1999, 12, 31, 23, 30, 0}, s.gmt = {2000, 1, 1, 0, 30, 0}; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.location.timezoneOffset, -3600); }},
        {"BC", [](AsdSheet& s) { s.zone = {44, 3, 15, 12, 0, 0, true}, s.gmt = {44, 3, 15, 11, 0, 0, true}; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.dateTime.year(), -44); }},
        {"longitude -180", [](AsdSheet& s) { s.lon = -180; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.location.position.longitude, -180); }},
        {"type 9 gives no tag", [](AsdSheet& s) { s.type = 9; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.tags, QStringList{"astrosky"}); }},
        {"malformed event list", [](AsdSheet& s) { s.events = {AsdEvent{}}, s.eventsMalformed = true; },
         [](const RadixHoroscope& h) { EXPECT_TRUE(h.lifeEvents.isEmpty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AsdSheet s;
        c.change(s);
        QStringList problems;
        const QList<ImportedChart> charts = parseAstroSky(AsdWriter().collection({s}), problems);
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
        AsdSheet s;
        s.zone = {2014, 10, 26, 2, 30, 0};
        s.gmt = {2014, 10, 26, later ? 1 : 0, 30, 0};
        QStringList problems;
        const QList<ImportedChart> charts = parseAstroSky(AsdWriter().collection({s}), problems);
        ASSERT_EQ(charts.size(), 1);
        EXPECT_EQ(charts[0].horoscope->dateTime, ChartDateTime(2014, 10, 26, 2, 30).withFold(later));
    }
}

TEST(AstroSky, WholeFileAndPerSheetFailures)
{
    AsdSheet bad;
    bad.lon = 180.5;
    EXPECT_EQ(fileFailure(AsdWriter().collection({AsdSheet{}, bad})), QStringLiteral("Érvénytelen AstroSky földrajzi koordináta."));
    AsdSheet nan;
    nan.lat = std::nan("");
    EXPECT_EQ(fileFailure(AsdWriter().collection({nan})), QStringLiteral("Érvénytelen AstroSky földrajzi koordináta."));
    AsdSheet rolled;
    rolled.gmt = {1961, 4, 31, 0, 0, 0};
    EXPECT_EQ(fileFailure(AsdWriter().collection({rolled})), QStringLiteral("Érvénytelen AstroSky dátum vagy idő."));
    EXPECT_EQ(fileFailure(AsdWriter().collection({AsdSheet{}}, -1)), QStringLiteral("Hibás AstroSky adatlapgyűjtemény."));
    EXPECT_EQ(fileFailure(AsdWriter().collection({AsdSheet{}}, 2)), QStringLiteral("Hibás AstroSky adatlapgyűjtemény."));
    EXPECT_EQ(fileFailure(NrbfWriter().header().classWithMembers(1, QStringLiteral("Other"), {})),
              QStringLiteral("A fájl nem AstroSky adatlapgyűjtemény."));
    EXPECT_EQ(fileFailure(QByteArray(AstroSkyBinaryReader::kMaxFileBytes + 1, '\0')),
              QStringLiteral("Az AstroSky fájl túl nagy."));

    // A year beyond the chart date-time fails the file like any other date it cannot hold.
    AsdSheet fails;
    fails.zone.year = 2000000;
    fails.gmt.year = 2000000;
    // "_size" below the list's length reads only that many elements; nulls give no chart.
    QStringList problems;
    const QList<ImportedChart> charts =
        parseAstroSky(AsdWriter().collection({AsdSheet{}, std::nullopt, AsdSheet{}, std::nullopt}, 3), problems);
    EXPECT_EQ(charts.size(), 2);
    EXPECT_EQ(fileFailure(AsdWriter().collection({AsdSheet{}, AsdSheet{}, fails})),
              QStringLiteral("Érvénytelen AstroSky dátum vagy idő."));
}

TEST(AstroSky, AFailingNamelessSheetIsNamedByItsNumber)
{
    AsdSheet nameless;
    nameless.name.clear();
    AsdSheet good;
    // A life event whose zone lookup fails drops its sheet with a line; the others stay.
    nameless.events = {AsdEvent{}};
    QStringList problems;
    const ZoneLookup lookup = [](const GeoPosition& p) -> QString {
        if (p.longitude == 18.23)
            throw std::runtime_error("no zone");
        return QStringLiteral("Europe/Budapest");
    };
    const QList<ImportedChart> charts = AstroSkyHoroscopeImporter::parse(
        AsdWriter().collection({good, good, nameless}), QStringLiteral("/x/x.asd"), problems, lookup);
    EXPECT_EQ(charts.size(), 2);
    EXPECT_EQ(problems, QStringList{"x.asd · adatlap 3: no zone"});
}

TEST(AstroSky, TheFuzzSeedWrittenByPythonReadsAsOneSheet)
{
    QFile seed(QStringLiteral(ORVELLE_SOURCE_DIR "/fuzz/corpus/astrosky/one_sheet.asd"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    QStringList problems;
    const QList<ImportedChart> charts = parseAstroSky(seed.readAll(), problems);
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(charts[0].horoscope->name(), QStringLiteral("Anna"));
    ASSERT_EQ(charts[0].horoscope->lifeEvents.size(), 1);
    EXPECT_EQ(charts[0].horoscope->lifeEvents[0]->name, QStringLiteral("Költözés: Pecs"));
}
