/*
 * Checks what ChartExport::write puts into its zip: a fresh chart database is seeded, the export
 * runs, and the archive is read back with libzip. Of the seeded charts, 1 and 2 carry a stamp and
 * 3 has none, so 3 is expected in no archive. The tests pin the entry names and their order, the
 * JSON text, the limit by moment, and what becomes of events whose stored values do not fit.
 * Database handles are closed before an export starts.
 */
#include "core/db.h"
#include "core/json.h"
#include "storage/chart_export.h"
#include "storage/horoscopes.h"
#include "support/chart_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <utility>
#include <vector>
#include <zip.h>

using namespace orvelle;

namespace {

struct ZipEntry {
    std::string name;
    std::string bytes;
    int method = -1;
};

// Gives the entries in archive order, unpacked into memory. An archive that does not open is
// recorded as a failure besides giving an empty list; otherwise the cases that expect no entries
// would pass on it.
std::vector<ZipEntry> readZip(const QString& path)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z) {
        ADD_FAILURE() << "cannot open zip, code " << error;
        return {};
    }
    std::vector<ZipEntry> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // The name is copied because the text in st belongs to the archive, which is closed before
        // the entries are used. The buffer already has the unpacked size, so one read fills it.
        ZipEntry e{st.name, std::string(size_t(st.size), '\0'), int(st.comp_method)};
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, e.bytes.data(), st.size);
        zip_fclose(f);
        out.push_back(std::move(e));
    }
    zip_close(z);
    return out;
}

QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::freshChartDatabase();
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // Chart 1 has only modified_on (1000) and chart 2 only last_opened_on (2000), so both
        // columns must count as a touch. The events of chart 2 go in with priority 2 before
        // priority 1, so insertion order cannot pass for the sorted one.
        db.exec(R"SQL(
            INSERT INTO horoscopes (id, name, date_time, house_system, time_zone_name, modified_on, city, country,
                                    long_deg, long_min, long_sec, lat_deg, lat_min, lat_sec)
                VALUES (1, 'Ödön', 100, 75, '', 1000, 'Pécs', 'HU', 18, 13, 12.3, 46, 4, 0);
            INSERT INTO horoscopes (id, name, date_time, remote_id, time_zone_name, time_zone_type, time_zone_offset,
                                    last_opened_on, long_deg, long_min, long_sec)
                VALUES (2, 'Anna', -86400.5, 77, 'Europe/London', 4, 3600, 2000, 0, -7, 48);
            INSERT INTO horoscopes (id, name, date_time) VALUES (3, 'never touched', 0);
            INSERT INTO tags VALUES (2, 'x'), (2, 'y');
            INSERT INTO life_events (horoscope_id, event, analogies, priority, determining, approaching, datetime,
                                     city, country)
                VALUES (2, 'Házasság', '1,4,10', 2, 'AE', -1, 500, NULL, 'HU');
            INSERT INTO life_events (horoscope_id, event, analogies, priority, determining, approaching, datetime)
                VALUES (2, 'Költözés', '', 1, NULL, 1, 900);
        )SQL");
    }
};

} // namespace

TEST_F(Export, WritesOneCompactHorFilePerChangedChartInNameOrder)
{
    const QString path = ChartExport::write();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("export.zip"));
    // Private to this run, never a fixed name in the shared temporary folder.
    EXPECT_NE(QDir(QFileInfo(path).absolutePath()), QDir(QDir::tempPath()));

    const auto entries = readZip(path);
    ASSERT_EQ(entries.size(), 2u);
    // Anna sorts before Ödön, so id 2 comes first; an export in id order would give the opposite.
    EXPECT_EQ(entries[0].name, "2.hor");
    EXPECT_EQ(entries[1].name, "1.hor");
    EXPECT_EQ(entries[1].method, ZIP_CM_DEFLATE);
    // Comparing bytes pins the key order, the lack of spaces and the number forms: 100.0 for the
    // date but 0 for a whole second. House system 75 is the character code of K, and the empty
    // time zone name comes out as null.
    EXPECT_EQ(entries[1].bytes,
              "{\"id\":1,\"remoteId\":null,\"name\":\"Ödön\",\"genderId\":0,\"description\":null,\"note\":null,"
              "\"houseSystem\":\"K\",\"dateTime\":100.0,\"calendarType\":1,\"DST\":0,\"timeZoneType\":0,"
              "\"timeZoneOffset\":0,\"tags\":[],\"lifeEvents\":[],\"location\":{\"city\":\"Pécs\",\"country\":\"HU\","
              "\"position\":{\"longitude\":{\"degree\":18,\"minute\":13,\"second\":12.3},"
              "\"latitude\":{\"degree\":46,\"minute\":4,\"second\":0}},\"timezone\":null},"
              "\"createdOn\":null,\"modifiedOn\":1000,\"lastOpenedOn\":null}");

    const Json anna = Json::parse(entries[0].bytes);
    EXPECT_EQ(anna["remoteId"], 77);
    // Chart 2 was stored without a house system, so this is the value it gets by default.
    EXPECT_EQ(anna["houseSystem"], "P");
    // The dumped text is compared so that the sign and the half second must both survive.
    EXPECT_EQ(anna["dateTime"].dump(), "-86400.5");
    EXPECT_EQ(anna["tags"], Json::array({"x", "y"}));
    EXPECT_EQ(anna["location"]["timezone"], "Europe/London");
    // With 0 degrees there is no sign to carry on the degree, so the minus has to stay on the
    // minute.
    EXPECT_EQ(anna["location"]["position"]["longitude"].dump(), R"({"degree":0,"minute":-7,"second":48})");
    ASSERT_EQ(anna["lifeEvents"].size(), 2u);
    // Ordered by priority, then date-time.
    EXPECT_EQ(anna["lifeEvents"][0].dump(),
              R"({"name":"Költözés","dateTime":900,"analogies":[],"determines":[],"priority":1,"aspectDirection":1,)"
              R"("location":{"city":"","country":"","position":{"longitude":{"degree":0,"minute":0,"second":0},)"
              R"("latitude":{"degree":0,"minute":0,"second":0}}}})");
    EXPECT_EQ(anna["lifeEvents"][1]["analogies"], Json::array({1, 4, 10}));
    EXPECT_EQ(anna["lifeEvents"][1]["determines"], Json::array({"A", "E"}));
    EXPECT_EQ(anna["lifeEvents"][1]["aspectDirection"], -1);
    EXPECT_EQ(anna["lifeEvents"][1]["location"]["country"], "HU");
}

TEST_F(Export, OnlyChartsTouchedAfterTheMomentAndAnEmptyZipAfterEveryStamp)
{
    // The limit is strict: 999 lies below both stamps and gives both charts, while 2000 equals
    // chart 2's stamp and gives none.
    const std::pair<qint64, std::vector<std::string>> cases[] = {
        {999, {"2.hor", "1.hor"}}, {1500, {"2.hor"}}, {2000, {}}, {5000, {}}};
    for (const auto& [moment, expected] : cases) {
        SCOPED_TRACE(moment);
        const QString path = ChartExport::write(at(moment));
        std::vector<std::string> names;
        for (const auto& e : readZip(path))
            names.push_back(e.name);
        EXPECT_EQ(names, expected);
    }
}

// Rows no event can be made of go up as stored, so the service keeps them; a row whose value the
// chart file cannot carry (bytes, a text that is no UTF-8) keeps its chart out of the upload,
// told, rather than sent without it.
TEST_F(Export, EventsThatCannotBeReadGoAsStoredAndOneThatCannotBeCarriedKeepsItsChartHere)
{
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // One field in each row is unusual: a text as datetime, a priority of 9, and a list of
        // analogies ending in a letter.
        db.exec("INSERT INTO life_events (horoscope_id, event, analogies, priority, approaching, datetime) VALUES "
                "(2, 'Move', '4', 1, 0, 'x'), (2, 'Promotion', '10', 9, 0, 1100), (2, 'Illness', '6,13,y', 3, 0, 1200)");
    }
    for (const char* city : {"CAST(X'50E9637300' AS BLOB)", "CAST(X'50E963' AS TEXT)"}) {
        SCOPED_TRACE(city);
        {
            SQLite::Database db = DB::open(DB::horoscopesFile);
            // Each round starts without the last round's Trip, so chart 1 has just the one event
            // with the city under test.
            db.exec("DELETE FROM life_events WHERE horoscope_id = 1");
            db.exec(std::string("INSERT INTO life_events (horoscope_id, event, analogies, priority, approaching, "
                                "datetime, city) VALUES (1, 'Trip', '9', 1, 0, 1300, ") + city + ")");
        }
        QStringList told;
        const QString path = QDir(ChartExport::temporaryFolder()).filePath(QStringLiteral("kept.zip"));
        // No moment is given, so both stamped charts are candidates. The callback is expected once
        // per chart, although chart 2 has three odd rows.
        ChartExport::write(path, std::nullopt, [&](const ChartExport::Unread& chart) {
            told << QStringLiteral("%1 %2 %3").arg(chart.id).arg(chart.name, chart.leftOut ? "left out" : "sent");
        });

        const auto entries = readZip(path);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, "2.hor");
        EXPECT_EQ(told, (QStringList{QStringLiteral("2 Anna sent"), QStringLiteral("1 Ödön left out")}));

        const Json anna = Json::parse(entries[0].bytes);
        // Keyed by name, so the checks do not depend on where the odd rows are sorted.
        QMap<std::string, Json> events;
        for (const Json& e : anna.at("lifeEvents"))
            events[e["name"].get<std::string>()] = e;
        // Two events from the fixture and three from this test. The size is asserted first because
        // operator[] would add an empty entry for a missing name.
        ASSERT_EQ(events.size(), 5);
        EXPECT_EQ(events["Move"]["dateTime"], "x");
        EXPECT_EQ(events["Promotion"]["priority"], 9);
        // The parts are converted one by one: 6 and 13 become numbers and y stays a text.
        EXPECT_EQ(events["Illness"]["analogies"], Json::array({6, 13, "y"}));
    }
}
