// The settings tables over the shipped data: the cities page's count and pages on the whole
// gazetteer, a search after the debounce, the fixed-star catalogue read and sorted, and every
// star of it chosen and cleared at once.
#include "core/assets.h"
#include "core/db.h"
#include "storage/cities.h"
#include "storage/city_list_query.h"
#include "storage/fixed_star_catalogue.h"
#include "ui/settings/fixed_stars_settings_page.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

using namespace orvelle;

namespace {

SQLite::Database& gazetteer()
{
    static std::unique_ptr<SQLite::Database> db = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
        DB::initPath();
        Cities::reset(DB::path(DB::citiesFile));
        auto db = std::make_unique<SQLite::Database>(DB::open(DB::citiesFile));
        if (qEnvironmentVariableIsSet("WITH_INDEX"))
            ensureCityNameIndex(*db);
        return db;
    }();
    return *db;
}

// Opening the page: the count and the first 50 rows.
void BM_CitiesFirstPage(benchmark::State& state)
{
    SQLite::Database& db = gazetteer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(countCities(db, {}));
        benchmark::DoNotOptimize(citiesPage(db, {}, 0, 50));
    }
}
BENCHMARK(BM_CitiesFirstPage)->Unit(benchmark::kMillisecond);

// One keystroke's work after the debounce: the count and first page of the search (target: 50 ms).
void BM_CitiesSearch(benchmark::State& state)
{
    SQLite::Database& db = gazetteer();
    for (auto _ : state)
        benchmark::DoNotOptimize(searchCities(db, QStringLiteral("buda"), 50));
}
BENCHMARK(BM_CitiesSearch)->Unit(benchmark::kMillisecond);

// A page deep in the list.
void BM_CitiesDeepPage(benchmark::State& state)
{
    SQLite::Database& db = gazetteer();
    for (auto _ : state)
        benchmark::DoNotOptimize(citiesPage(db, {}, 100000, 50));
}
BENCHMARK(BM_CitiesDeepPage)->Unit(benchmark::kMillisecond);

void BM_FixedStarCatalogue(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readFixedStarCatalogue());
}
// Making the name index on a fresh copy of the gazetteer.
void BM_CitiesIndex(benchmark::State& state)
{
    gazetteer();
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = DB::path(QStringLiteral("cities-copy.db"));
        QFile::remove(copy);
        QFile::copy(assetPath(QStringLiteral("db/cities.db")), copy);
        SQLite::Database db = DB::open(QStringLiteral("cities-copy.db"));
        state.ResumeTiming();
        ensureCityNameIndex(db);
    }
}
BENCHMARK(BM_CitiesIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_FixedStarCatalogue)->Unit(benchmark::kMillisecond);

// "Select all" and its undoing over the whole catalogue shown.
void BM_FixedStarsSelectAll(benchmark::State& state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
    FixedStarsSettingsPage page;
    // The catalogue is read once the event loop runs.
    for (int turn = 0; turn < 100 && page.model()->stars().isEmpty(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    state.counters["stars"] = page.model()->shownCount();
    for (auto _ : state) {
        page.toggleAll(true);
        page.toggleAll(false);
    }
}
BENCHMARK(BM_FixedStarsSelectAll)->Unit(benchmark::kMillisecond);

} // namespace
