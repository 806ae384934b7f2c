// Imported charts go into a real chart database in one save.
#include "byte_writer.h"
#include "core/app.h"
#include "core/db.h"
#include "core/settings/settings.h"
#include "io/import/formats/janus4/janus4_importer.h"
#include "io/import/formats/regiomontanus/regiomontanus_importer.h"
#include "io/import/imported_charts_save.h"
#include "io/import/imported_chart_factory.h"
#include "support/chart_database.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

TEST(ImportSave, ImportedChartsWithCollidingLifeEventsSaveInOneTransaction)
{
    // The tests count whole tables, so each one starts from an empty database. A row left over
    // from an earlier test would break the totals below.
    freshChartDatabase();
    const GeoLocation place(QStringLiteral("Pécs"), GeoPosition(18.23, 46.07), QString(), QStringLiteral("Europe/Budapest"));
    auto event = [&](const char* name) {
        LifeEvent::Options o;
        o.name = QString::fromUtf8(name);
        o.analogies = {7};
        return std::make_shared<LifeEvent>(ChartDateTime(2001, 3, 4, 5, 6, 7), place, o);
    };
    // Only the year of the date is filled in, so the chart also depends on the defaults of Input
    // passing the factory's date checks.
    ImportedChartFactory::Input in;
    in.name = QStringLiteral("Anna");
    in.year = 1980;
    in.sourcePath = QStringLiteral("/x/a.zbs");
    in.formatTag = QStringLiteral("zet9");
    // Both events carry the same second, place and house 7 and differ only in name. The factory
    // keeps the first of such a pair, so one of them reaches the database.
    in.lifeEvents = {event("Házasság"), event("Esküvő")};
    const ImportedChart withEvents = ImportedChartFactory::create(in, fixedZone());
    const ImportedChart regio = RegiomontanusHoroscopeImporter::parse(
        ByteWriter().latin2(QStringLiteral("[BirthInfo]\nName=Béla\nYear=1950\nMonth=1\nDay=1\n[Tags]\nTags=a;b\n")),
        QStringLiteral("/x/b.szk"), fixedZone()).first();

    // Unlike ImportedChartsSave::save below, this call writes the new ids into the charts it is
    // given, and the later lines read them from there.
    RadixHoroscope::saveAll({withEvents.horoscope, regio.horoscope});

    ASSERT_TRUE(withEvents.horoscope->id.has_value());
    SQLite::Database db = DB::open(DB::horoscopesFile);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 2);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM life_events").getInt(), 1);
    EXPECT_EQ(db.execAndGet("SELECT event FROM life_events").getString(), std::string("Házasság"));
    // Anna's chart has one tag, its format tag zet9. Béla's has a and b, split at the semicolon,
    // plus one for its own format, which makes four.
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM tags").getInt(), 4);
    const RadixHoroscopePtr back = RadixHoroscope::open(*regio.horoscope->id);
    EXPECT_EQ(back->name(), QStringLiteral("Béla"));
    EXPECT_EQ(back->dateTime, ChartDateTime(1950, 1, 1));
}

// A day is judged in the calendar the file gives it in: the Julian 29 Februaries of 1500 and of
// 45 B.C. are days, imported and stored as such, and read back as that day.
TEST(ImportSave, JulianLeapDaysOfAJanus4ListAreImportedAndStoredAsThatDay)
{
    freshChartDatabase();
    QStringList problems;
    const QList<ImportedChart> charts = Janus4HoroscopeImporter::parse(
        ByteWriter().latin2(QStringLiteral("Szökőnap 1500^29 FEB 1500 AD JC^12:00:00^GMT+01:00^Budapest^Magyarország^"
                                           "19E03^47N30\r\n"
                                           "Szökőnap 45^29 FEB 45 BC JC^12:00:00^GMT+01:00^Roma^Italia^12E30^41N54\r\n"
                                           "Nincs ilyen^29 FEB 46 BC JC^12:00:00^GMT+01:00^Roma^Italia^12E30^41N54\r\n")),
        QStringLiteral("/x/lista.jie"), problems, fixedZone());
    // Years before Christ have no year 0, so 45 B.C. is -45 here but counts as -44 in the
    // four-year cycle and is a leap year, while 46 B.C. counts as -45 and is not. The bad record
    // costs one problem line and the other two still come through.
    EXPECT_EQ(problems, QStringList{"lista.jie · 3. rekord: Érvénytelen naptári dátum."});
    ASSERT_EQ(charts.size(), 2);
    const ChartDateTime expected[] = {ChartDateTime(1500, 2, 29, 12, 0, 0, 0, CalendarType::Julian),
                                      ChartDateTime(-45, 2, 29, 12, 0, 0, 0, CalendarType::Julian)};
    QList<RadixHoroscopePtr> saved;
    for (const ImportedChart& c : charts)
        saved << c.horoscope;
    // The ids are taken from the returned list, in the order of the charts given, because this
    // save does not write them into the charts.
    const QList<qint64> ids = ImportedChartsSave::save(saved);
    ASSERT_EQ(ids.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(charts[i].horoscope->dateTime, expected[i]);
        EXPECT_EQ(RadixHoroscope::open(ids[i])->dateTime, expected[i]);
    }
}

// More charts than a batch holds go in as one transaction: all of them with their rows, under
// ids in the list's order, or none when the import is cancelled or a later batch fails to write.
TEST(ImportSave, AnImportOfManyBatchesIsStoredWholeWithItsRowsOrNotAtAll)
{
    constexpr int kCharts = 600;
    const auto charts = [] {
        QList<RadixHoroscopePtr> list;
        for (int i = 0; i < kCharts; ++i) {
            ImportedChartFactory::Input in;
            in.name = QStringLiteral("Chart %1").arg(i);
            // The remainders keep every field valid while the charts vary. Days stop at 28, so
            // they exist in any month: i = 599 gives 12 December 1999, 23 h, at 20 E 48 N.
            in.year = 1900 + i % 100;
            in.month = 1 + i % 12;
            in.day = 1 + i % 28;
            in.hour = i % 24;
            in.position = GeoPosition(16 + i % 7, 46 + i % 3);
            list << ImportedChartFactory::create(in, fixedZone()).horoscope;
        }
        return list;
    };
    // A chart has several planet rows, so the distinct ids are counted: the second number is the
    // number of charts that have at least one row.
    const auto stored = [] {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        return std::pair(db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(),
                         db.execAndGet("SELECT COUNT(DISTINCT horoscope_id) FROM planet_positions").getInt());
    };

    App::setSettings(Settings());
    freshChartDatabase();
    const QList<RadixHoroscopePtr> whole = charts();
    const QList<qint64> ids = ImportedChartsSave::save(whole);
    ASSERT_EQ(ids.size(), kCharts);
    EXPECT_EQ(stored(), std::pair(kCharts, kCharts));
    // Each name holds its index, so an id returned in the wrong place would open a chart with
    // another name.
    for (int i : {0, 255, 256, 599})
        EXPECT_EQ(RadixHoroscope::open(ids[i])->name(), whole[i]->name());
    EXPECT_FALSE(whole.last()->id) << "the charts given are left as they are";
    EXPECT_FALSE(whole.last()->result);

    // Cancelled once the first batches are written: the transaction takes none of them.
    freshChartDatabase();
    // The two callbacks share this counter: progress writes it and the cancel check reads it, so
    // the save is told to stop once more than 300 of the 600 are reported.
    int computed = 0;
    EXPECT_THROW(ImportedChartsSave::save(
                     charts(), [&] { return computed > 300; }, [&](int done, int) { computed = done; }),
                 Error);
    EXPECT_EQ(stored(), std::pair(0, 0));

    // A chart of the last batch that cannot be written undoes the batches written before it.
    freshChartDatabase();
    // A new list is built, so nothing done by the saves above can affect this one.
    QList<RadixHoroscopePtr> failing = charts();
    LifeEvent::Options o;
    o.name = QStringLiteral("Nowhere");
    GeoLocation nowhere(QStringLiteral("X"), GeoPosition(16, 46));
    // Longitude 500 and latitude 95 are off the globe, while the chart's own place stays valid.
    // Only the event at index 550 can fail, after hundreds of good charts.
    nowhere.position = GeoPosition(500, 95);
    failing[550]->lifeEvents = {std::make_shared<LifeEvent>(ChartDateTime(2001, 1, 1), nowhere, o)};
    EXPECT_ANY_THROW(ImportedChartsSave::save(failing));
    EXPECT_EQ(stored(), std::pair(0, 0));
}
