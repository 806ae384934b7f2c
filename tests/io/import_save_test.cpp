// Imported charts go into a real chart database in one save.
#include "byte_writer.h"
#include "core/db.h"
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
    freshChartDatabase();
    const GeoLocation place(QStringLiteral("Pécs"), GeoPosition(18.23, 46.07), QString(), QStringLiteral("Europe/Budapest"));
    auto event = [&](const char* name) {
        LifeEvent::Options o;
        o.name = QString::fromUtf8(name);
        o.analogies = {7};
        return std::make_shared<LifeEvent>(ChartDateTime(2001, 3, 4, 5, 6, 7), place, o);
    };
    ImportedChartFactory::Input in;
    in.name = QStringLiteral("Anna");
    in.year = 1980;
    in.sourcePath = QStringLiteral("/x/a.zbs");
    in.formatTag = QStringLiteral("zet9");
    in.lifeEvents = {event("Házasság"), event("Esküvő")};
    const ImportedChart withEvents = ImportedChartFactory::create(in, fixedZone());
    const ImportedChart regio = RegiomontanusHoroscopeImporter::parse(
        ByteWriter().latin2(QStringLiteral("[BirthInfo]\nName=Béla\nYear=1950\nMonth=1\nDay=1\n[Tags]\nTags=a;b\n")),
        QStringLiteral("/x/b.szk"), fixedZone()).first();

    RadixHoroscope::saveAll({withEvents.horoscope, regio.horoscope});

    ASSERT_TRUE(withEvents.horoscope->id.has_value());
    SQLite::Database db = DB::open(DB::horoscopesFile);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 2);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM life_events").getInt(), 1);
    EXPECT_EQ(db.execAndGet("SELECT event FROM life_events").getString(), std::string("Házasság"));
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
    EXPECT_EQ(problems, QStringList{"lista.jie · 3. rekord: Érvénytelen naptári dátum."});
    ASSERT_EQ(charts.size(), 2);
    const ChartDateTime expected[] = {ChartDateTime(1500, 2, 29, 12, 0, 0, 0, CalendarType::Julian),
                                      ChartDateTime(-45, 2, 29, 12, 0, 0, 0, CalendarType::Julian)};
    QList<RadixHoroscopePtr> saved;
    for (const ImportedChart& c : charts)
        saved << c.horoscope;
    ImportedChartsSave::save(saved);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(charts[i].horoscope->dateTime, expected[i]);
        ASSERT_TRUE(charts[i].horoscope->id.has_value());
        EXPECT_EQ(RadixHoroscope::open(*charts[i].horoscope->id)->dateTime, expected[i]);
    }
}
