// Imported charts go into a real chart database in one save.
#include "byte_writer.h"
#include "core/db.h"
#include "io/import/formats/regiomontanus/regiomontanus_importer.h"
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
