// The merge of a synchronisation reply: 1,000 charts into a database of 1,000 (target: under 1 s).
#include "core/db.h"
#include "core/json.h"
#include "online/sync.h"
#include "storage/horoscopes.h"

#include <QFile>
#include <QLoggingCategory>
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <zip.h>

using namespace orvelle;

namespace {

constexpr int kCharts = 1000;

Json place()
{
    return Json::parse(R"({"city":"Szeged","country":"HU","longitude":{"degree":20,"minute":9,"second":0},
                           "latitude":{"degree":46,"minute":15,"second":0}})");
}

QByteArray replyZip()
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(source);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    for (int i = 1; i <= kCharts; ++i) {
        Json c = Json::object();
        c["localId"] = i;
        c["id"] = 10000 + i;
        c["name"] = "Chart " + std::to_string(i);
        c["genderId"] = i % 3;
        c["location"] = place();
        c["calendar"] = "g";
        c["dateTime"] = 2450000.5 + i;
        c["DST"] = 0;
        c["timezoneType"] = 0;
        c["timezone"] = 3600;
        c["modifiedOn"] = 1700000000 + i;
        c["lastOpenedOn"] = 1700000000;
        c["houseSystem"] = "P";
        c["description"] = "";
        c["note"] = "";
        c["tags"] = Json::array({"család", "munka"});
        Json event = Json::object();
        event["event"] = "Költözés";
        event["analogies"] = Json::array({4});
        event["priority"] = 1;
        event["determining"] = "d";
        event["approaching"] = 0;
        event["dateTime"] = 2451000 + i;
        event["location"] = place();
        c["lifeEvents"] = Json::array({event});
        Json planets = Json::array();
        for (int p = 0; p < 12; ++p)
            planets.push_back({{"planet", std::string(1, char('a' + p))}, {"position", p * 30.5},
                               {"zodiac", "a"}, {"decade", "b"}, {"house", p + 1}});
        c["planetPositions"] = planets;
        const std::string text = c.dump();
        void* copy = malloc(text.size());
        memcpy(copy, text.data(), text.size());
        zip_file_add(archive, (std::to_string(i) + ".hor").c_str(),
                     zip_source_buffer(archive, copy, text.size(), 1), 0);
    }
    zip_close(archive);
    zip_source_open(source);
    zip_source_seek(source, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(source);
    zip_source_seek(source, 0, SEEK_SET);
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    zip_source_read(source, out.data(), zip_uint64_t(size));
    zip_source_close(source);
    zip_source_free(source);
    return out;
}

void BM_SyncMerge(benchmark::State& state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
    DB::initPath();
    QFile::remove(DB::path(DB::horoscopesFile));
    Horoscopes::init();
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Transaction t(db);
        SQLite::Statement st(db, "INSERT INTO horoscopes (id, name, date_time) VALUES (?, 'local', 2450000.5)");
        for (int i = 1; i <= kCharts; ++i) {
            st.bind(1, i);
            st.exec();
            st.reset();
        }
        t.commit();
    }
    const QByteArray zip = replyZip();
    for (auto _ : state) {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        if (!Sync::merge(db, zip))
            state.SkipWithError("the merge rolled back");
    }
}
BENCHMARK(BM_SyncMerge)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
