// The chart browser on 50,000 stored charts: opening it until the list is painted, one
// keystroke's new list in the name search, and one wheel-grid tile computed and painted.
#include "calc/calc.h"
#include "core/app.h"
#include "core/db.h"
#include "core/settings/settings.h"
#include "storage/horoscopes.h"
#include "ui/browser/astrogram_grid_layout.h"
#include "ui/browser/list_layout.h"
#include "ui/browser/open_horoscope_page.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QVBoxLayout>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>

using namespace orvelle;

namespace {

constexpr int kCharts = 50000;

void ensureDatabase()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
    Settings settings;
    settings.animationsEnabled = false;
    App::setSettings(settings);
    App::openKeyStorage();
    DB::initPath();
    QFile::remove(DB::path(DB::horoscopesFile));
    Horoscopes::init();
    static const char* const names[] = {"Ádám", "Béla", "Cecília", "Dénes", "Éva", "Ferenc", "Gábor", "Hanna",
                                        "Ildikó", "József", "Károly", "László", "Márta", "Noémi", "Ödön", "Péter",
                                        "anna", "Zoltán", "1984", "Vilma"};
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Transaction tx(db);
    SQLite::Statement chart(db, "INSERT INTO horoscopes (id, name, date_time, city, country, time_zone_name, "
                                "long_deg, long_min, long_sec, lat_deg, lat_min, lat_sec) "
                                "VALUES (?, ?, ?, 'Budapest', 'HU', 'Europe/Budapest', 19, 2, 30.5, 47, 29, 0)");
    SQLite::Statement tag(db, "INSERT INTO tags VALUES (?, ?)");
    for (int id = 1; id <= kCharts; ++id) {
        chart.bind(1, id);
        chart.bind(2, std::string(names[id % 20]) + " " + std::to_string((id * 7919) % 10007));
        chart.bind(3, double(id) * 86400.0 - 2e9);
        chart.exec();
        chart.reset();
        for (int t : {id % 20, 20 + id % 7}) {
            tag.bind(1, id);
            tag.bind(2, "t" + std::to_string(t));
            tag.exec();
            tag.reset();
        }
    }
    tx.commit();
}

struct Host {
    QWidget window;
    OpenHoroscopePage* page;
    Host()
    {
        window.resize(800, 900);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new OpenHoroscopePage(&window);
        layout->addWidget(page);
        window.show();
        while (page->isLoading())
            QCoreApplication::processEvents();
        paint();
    }
    void paint()
    {
        if (ListLayout* list = page->listLayout())
            list->viewport()->repaint();
    }
};

} // namespace

// From a new page to the list painted on the screen.
static void BM_OpenBrowserUntilTheListIsShown(benchmark::State& state)
{
    ensureDatabase();
    for (auto _ : state) {
        Host host;
        if (host.page->allCharts().size() != kCharts)
            state.SkipWithError("wrong count");
        state.PauseTiming();
        host.window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBrowserUntilTheListIsShown)->Unit(benchmark::kMillisecond);

// One typed or erased letter: the found charts, the letter groups and the repaint.
static void BM_NameSearchKeystroke(benchmark::State& state)
{
    ensureDatabase();
    Host host;
    const QStringList texts = {"a", "an", "ann", "anna", "ann", "an", "a", "", "e", "é", "év", "é"};
    int k = 0;
    for (auto _ : state) {
        host.page->searchField()->setText(texts[k++ % texts.size()]);
        host.paint();
    }
}
BENCHMARK(BM_NameSearchKeystroke)->Unit(benchmark::kMillisecond);

// A tile of the default size: the chart computed and its wheel painted.
static void BM_WheelTileComputeAndPaint(benchmark::State& state)
{
    ensureDatabase();
    const auto [columns, rowHeight] = AstrogramGridLayout::layoutFor(800, 220, true);
    const int wheel = int(std::min(220.0 - 70, rowHeight));
    benchmark::DoNotOptimize(columns);
    int k = 0;
    for (auto _ : state) {
        RadixHoroscope::Options o;
        o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                                 QStringLiteral("Europe/Budapest"));
        RadixHoroscope chart(ChartDateTime(1950 + k % 60, 1 + k % 12, 1 + k % 28, k % 24, 17), o);
        ++k;
        const CalculationResult result = Calc::radixFromHoroscope(chart.chartFields());
        benchmark::DoNotOptimize(AstrogramGridLayout::renderWheel(result, wheel, 1.0));
    }
}
BENCHMARK(BM_WheelTileComputeAndPaint)->Unit(benchmark::kMillisecond);
