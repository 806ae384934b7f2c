// The chart list, the recent list and bulk saving over a large chart database.
#include "calc/calc.h"
#include "core/app.h"
#include "core/db.h"
#include "core/json.h"
#include "core/settings/settings.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscopes.h"

#include <QFile>
#include <QLoggingCategory>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>

using namespace orvelle;

namespace {

// Ids run from 1 to this number, and two benchmarks compare the size of what they read with it, so
// the generated rows and this constant must change together.
constexpr int kCharts = 50000;

// The program's log lines are not what these measure.
const QString kQuiet = QStringLiteral("orvelle.*=false");

// 50,000 stored charts with two tags, twelve planet and twelve house rows each, some patterns
// and a tenth of them opened at some time.
void ensureDatabase()
{
    // One database serves the whole process: the first benchmark to call this fills it before its
    // own timed loop, and later calls return at once.
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    if (!App::hasSettings())
        App::setSettings(Settings());
    DB::initPath();
    // The file of an earlier run goes first, since the fixed ids below would collide with its rows
    // and the counts would be off.
    QFile::remove(DB::path(DB::horoscopesFile));
    Horoscopes::init();

    static const char* const names[] = {"Ádám", "Béla", "Cecília", "Dénes", "Éva", "Ferenc", "Gábor", "Hanna",
                                        "Ildikó", "József", "Károly", "László", "Márta", "Noémi", "Ödön", "Péter"};
    SQLite::Database db = DB::open(DB::horoscopesFile);
    // One transaction holds well over a million inserts; outside it SQLite would commit each one
    // by itself. The destructor rolls back if an exception comes before the commit.
    SQLite::Transaction tx(db);
    // Only the question marks are numbered for binding, not the columns, so 4 is last_opened_on
    // and 5 is modified_on.
    SQLite::Statement chart(db, "INSERT INTO horoscopes (id, name, date_time, city, country, time_zone_name, "
                                "long_deg, long_min, long_sec, lat_deg, lat_min, lat_sec, last_opened_on, modified_on) "
                                "VALUES (?, ?, ?, 'Budapest', 'HU', 'Europe/Budapest', 19, 2, 30.5, 47, 29, 0, ?, ?)");
    SQLite::Statement tag(db, "INSERT INTO tags VALUES (?, ?)");
    SQLite::Statement planet(db, "INSERT INTO planet_positions VALUES (?, ?, ?, ?, ?, ?)");
    SQLite::Statement house(db, "INSERT INTO house_positions VALUES (?, ?, ?, ?, ?)");
    SQLite::Statement pattern(db, "INSERT INTO aspect_patterns VALUES (?, 'stellium', 'ABC')");
    const QString signs = QStringLiteral("abcdefghijkl");
    for (int id = 1; id <= kCharts; ++id) {
        // Names do not repeat: 16 and 10007 share no factor, so the pair of name and number recurs
        // only after 160,112 ids. Id 1 gives "Béla 7919", id 2 "Cecília 5831".
        const std::string name = std::string(names[id % 16]) + " " + std::to_string((id * 7919) % 10007);
        chart.bind(1, id);
        chart.bind(2, name);
        // Neighbouring ids lie 86,400 apart, from -1,999,913,600 for id 1 to 2,320,000,000 for id
        // 50000; values are negative up to id 23148.
        chart.bind(3, double(id) * 86400.0 - 2e9);
        // The bare bind in the else branch writes NULL. It is needed because a reset keeps the
        // bound values, so the nine charts after each tenth one would inherit its time.
        if (id % 10 == 0)
            chart.bind(4, 1700000000 + id);
        else
            chart.bind(4);
        chart.bind(5, 1600000000 + id);
        chart.exec();
        chart.reset();
        // The first tag falls in t0 to t19 and the second in t20 to t26, so a chart's two tags
        // always differ.
        for (int t : {id % 20, 20 + id % 7}) {
            tag.bind(1, id);
            tag.bind(2, "t" + std::to_string(t));
            tag.exec();
            tag.reset();
        }
        for (int k = 0; k < 12; ++k) {
            // The remainder stays below 360, which keeps the index into signs within 0 to 11. Id 1
            // with k = 1 gives 44.47, index 1, sign "b".
            const double lon = std::fmod(id * 13.37 + k * 31.1, 360.0);
            const std::string sign = signs.mid(int(lon / 30), 1).toStdString();
            planet.bind(1, id);
            planet.bind(2, std::string(1, char('A' + k)));
            planet.bind(3, lon);
            planet.bind(4, sign);
            planet.bind(5, sign);
            planet.bind(6, 1 + (id + k) % 12);
            planet.exec();
            planet.reset();
            house.bind(1, id);
            house.bind(2, k + 1);
            house.bind(3, std::fmod(id * 3.3 + k * 30.0, 360.0));
            house.bind(4, sign);
            house.bind(5, sign);
            house.exec();
            house.reset();
        }
        if (id % 3 == 0) {
            pattern.bind(1, id);
            pattern.exec();
            pattern.reset();
        }
    }
    // Other connections see the rows only once they are committed, so this comes before the
    // manager starts.
    tx.commit();
    QLoggingCategory::setFilterRules(kQuiet);
    HoroscopeManager::init();
    QLoggingCategory::setFilterRules(QString());
}

// The list read before is freed outside the timing: the window reads a list on a worker and lets
// the one it replaces go on its release thread, so nobody waits for that.
void letGoUntimed(benchmark::State& state, QList<RadixHoroscopePtr>& list)
{
    state.PauseTiming();
    list = {};
    state.ResumeTiming();
}

} // namespace

static void BM_AllEmptyFilter(benchmark::State& state)
{
    ensureDatabase();
    QLoggingCategory::setFilterRules(kQuiet);
    QList<RadixHoroscopePtr> list;
    for (auto _ : state) {
        // Without this the assignment below would free the previous 50,000 charts inside the
        // timing.
        letGoUntimed(state, list);
        list = HoroscopeManager::all();
        if (list.size() != kCharts)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(list);
    }
    QLoggingCategory::setFilterRules(QString());
}
BENCHMARK(BM_AllEmptyFilter)->Unit(benchmark::kMillisecond);

static void BM_AllTwoGroups(benchmark::State& state)
{
    ensureDatabase();
    QLoggingCategory::setFilterRules(kQuiet);
    // The values must be ones ensureDatabase writes: planets A to L, signs a to l, tags t0 to t26.
    // Id 9, for one, has planet A at 120.33, in sign "e", and tag t3 is on 2,500 charts.
    const Json filter = Json::parse(R"({"logicGroups": [
        {"conditions": [{"type": "planetInZodiac", "planet": "A", "zodiac": "e"},
                        {"type": "planetRange", "mode": "between", "fromZodiac": "a", "fromDeg": 0,
                         "toZodiac": "c", "toDeg": 15}]},
        {"operator": "OR", "conditions": [{"type": "tag", "tag": "t3"}, {"type": "planetInHouse", "house": 10}]}]})");
    size_t found = 0;
    QList<RadixHoroscopePtr> list;
    for (auto _ : state) {
        letGoUntimed(state, list);
        list = HoroscopeManager::all(filter);
        found = size_t(list.size());
        benchmark::DoNotOptimize(list);
    }
    // The number found is reported, not checked; it shows whether two runs timed the same amount
    // of work.
    state.counters["charts"] = double(found);
    QLoggingCategory::setFilterRules(QString());
}
BENCHMARK(BM_AllTwoGroups)->Unit(benchmark::kMillisecond);

// The list's order alone, what a long list shows its first rows from.
static void BM_AllOrderEmptyFilter(benchmark::State& state)
{
    ensureDatabase();
    QLoggingCategory::setFilterRules(kQuiet);
    for (auto _ : state) {
        // Unlike the full lists, the order is freed at the end of each pass, within the timing.
        const ChartListOrder order = HoroscopeManager::allOrder();
        if (order.ids.size() != kCharts)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(order);
    }
    QLoggingCategory::setFilterRules(QString());
}
BENCHMARK(BM_AllOrderEmptyFilter)->Unit(benchmark::kMillisecond);

static void BM_RecentList(benchmark::State& state)
{
    ensureDatabase();
    QLoggingCategory::setFilterRules(kQuiet);
    for (auto _ : state)
        benchmark::DoNotOptimize(HoroscopeManager::getRecentList());
    QLoggingCategory::setFilterRules(QString());
}
BENCHMARK(BM_RecentList)->Unit(benchmark::kMillisecond);

static void BM_SaveAll1000ComputedCharts(benchmark::State& state)
{
    ensureDatabase();
    for (auto _ : state) {
        state.PauseTiming();
        QList<RadixHoroscopePtr> charts;
        // Building and calculating the charts is untimed; the timing covers saveAll and the
        // freeing of the list when the pass ends.
        for (int i = 0; i < 1000; ++i) {
            RadixHoroscope::Options o;
            o.name = QStringLiteral("Bulk %1").arg(i);
            o.tags = {QStringLiteral("import"), QStringLiteral("batch")};
            o.location = GeoLocation(QStringLiteral("Szeged"), GeoPosition(20.15, 46.25), QStringLiteral("HU"),
                                     QStringLiteral("Europe/Budapest"));
            // Days stop at 28, so each month has them. For i = 61 this is 1951-02-06 13:17.
            auto h = std::make_shared<RadixHoroscope>(ChartDateTime(1950 + i % 60, 1 + i % 12, 1 + i % 28, i % 24, 17),
                                                      std::move(o));
            h->result = Calc::radixFromHoroscope(h->chartFields());
            charts.append(h);
        }
        state.ResumeTiming();
        RadixHoroscope::saveAll(charts);
    }
}
// The pass count is fixed because the library would otherwise choose it by elapsed time.
// Benchmarks run in order of registration by default, so this one, which saves further charts,
// follows those that check the count.
BENCHMARK(BM_SaveAll1000ComputedCharts)->Unit(benchmark::kMillisecond)->Iterations(2);
