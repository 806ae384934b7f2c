// The chart browser on 50,000 and 200,000 stored charts: opening it until the list is painted
// (with the UI thread's longest turn meanwhile), the list read again and the browser closed,
// one keystroke's new list in the name search, and one wheel-grid tile computed and painted.
// Beside the name search, the quick search of the same charts: one keystroke until its
// suggestions are shown, with the UI thread's longest turn meanwhile.
#include "calc/calc.h"
#include "core/app.h"
#include "core/db.h"
#include "core/settings/settings.h"
#include "storage/horoscopes.h"
#include "ui/browser/astrogram_grid_layout.h"
#include "ui/browser/browser_support.h"
#include "ui/browser/list_layout.h"
#include "ui/browser/open_horoscope_page.h"
#include "ui/widgets/controls/quick_search_field.h"

#include "bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThreadPool>
#include <QTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QVBoxLayout>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <QTest>
#include <benchmark/benchmark.h>

using namespace orvelle;

namespace {

constexpr int kCharts = 50000;

// The chart database holds `count` charts; each count's file is made once and copied in.
void ensureDatabase(int count = kCharts)
{
    static int current = 0;
    if (current == count)
        return;
    static bool settled = false;
    if (!settled) {
        settled = true;
        QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
        Settings settings;
        settings.animationsEnabled = false;
        App::setSettings(settings);
        App::openKeyStorage();
        DB::initPath();
    }
    current = count;
    const QString kept = DB::path(QStringLiteral("charts-%1.db").arg(count));
    QFile::remove(DB::path(DB::horoscopesFile));
    if (QFile::exists(kept)) {
        QFile::copy(kept, DB::path(DB::horoscopesFile));
        return;
    }
    Horoscopes::init();
    static const char* const names[] = {"Ádám", "Béla", "Cecília", "Dénes", "Éva", "Ferenc", "Gábor", "Hanna",
                                        "Ildikó", "József", "Károly", "László", "Márta", "Noémi", "Ödön", "Péter",
                                        "anna", "Zoltán", "1984", "Vilma"};
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Transaction tx(db);
        SQLite::Statement chart(db, "INSERT INTO horoscopes (id, name, date_time, city, country, time_zone_name, "
                                    "long_deg, long_min, long_sec, lat_deg, lat_min, lat_sec) "
                                    "VALUES (?, ?, ?, 'Budapest', 'HU', 'Europe/Budapest', 19, 2, 30.5, 47, 29, 0)");
        SQLite::Statement tag(db, "INSERT INTO tags VALUES (?, ?)");
        for (int id = 1; id <= count; ++id) {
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
    QFile::copy(DB::path(DB::horoscopesFile), kept);
}

// The UI thread's CPU time between two ticks of a 4 ms timer: a turn of the event loop that
// holds the window shows as a long one.
class TurnWatch : public QObject {
public:
    TurnWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(4);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_last = bench::clockNs(CLOCK_THREAD_CPUTIME_ID);
        m_timer.start();
    }
    // The longest turn's CPU in milliseconds, counting the one running now.
    double longestMs()
    {
        tick();
        return m_longest / 1e6;
    }

private:
    void tick()
    {
        const qint64 cpu = bench::clockNs(CLOCK_THREAD_CPUTIME_ID);
        m_longest = std::max(m_longest, cpu - m_last);
        m_last = cpu;
    }
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Runs the event loop until the condition holds, looking every millisecond (without spinning,
// which would count as the UI thread's work).
void waitUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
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
        // Shown: a long list's rows show before every record is read.
        waitUntil([this] { return page->rowsShown() && page->listLayout(); });
        paint();
    }
    void paint()
    {
        if (ListLayout* list = page->listLayout())
            list->viewport()->repaint();
    }
};

} // namespace

// From a new page to the list painted on the screen, with the UI thread's longest turn meanwhile.
static void BM_OpenBrowserUntilTheListIsShown(benchmark::State& state)
{
    const int count = int(state.range(0));
    ensureDatabase(count);
    double longest = 0;
    for (auto _ : state) {
        TurnWatch turns;
        auto host = std::make_unique<Host>();
        longest = std::max(longest, turns.longestMs());
        if (host->page->allCharts().size() != count)
            state.SkipWithError("wrong count");
        state.PauseTiming();
        // The rest of the records, read after the list shows, and letting them go are not what
        // this measures.
        waitUntil([&] { return !host->page->isLoading(); });
        host.reset();
        QThreadPool::globalInstance()->waitForDone();
        browser::releasePool().waitForDone();

        state.ResumeTiming();
    }
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_OpenBrowserUntilTheListIsShown)->Arg(kCharts)->Arg(200000)->Unit(benchmark::kMillisecond);

// The list read again, as after a chart is edited or deleted, and the browser closed: the
// UI thread's longest turn in each, where the list it held is let go.
static void BM_RefreshAndCloseLongestTurn(benchmark::State& state)
{
    const int count = int(state.range(0));
    ensureDatabase(count);
    double refreshLongest = 0;
    double closeLongest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<Host>();
        waitUntil([&] { return !host->page->isLoading(); });
        state.ResumeTiming();
        {
            TurnWatch turns;
            host->page->refresh();
            waitUntil([&] { return !host->page->isLoading(); });
            refreshLongest = std::max(refreshLongest, turns.longestMs());
        }
        {
            TurnWatch turns;
            host.reset();
            QApplication::processEvents();
            closeLongest = std::max(closeLongest, turns.longestMs());
        }
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        browser::releasePool().waitForDone();

        state.ResumeTiming();
    }
    state.counters["refresh_longest_turn_ms"] = refreshLongest;
    state.counters["close_longest_turn_ms"] = closeLongest;
}
BENCHMARK(BM_RefreshAndCloseLongestTurn)->Arg(kCharts)->Arg(200000)->Iterations(3)->Unit(benchmark::kMillisecond);

// One typed or erased letter: the found charts, the letter groups and the repaint.
static void BM_NameSearchKeystroke(benchmark::State& state)
{
    ensureDatabase();
    Host host;
    waitUntil([&] { return !host.page->isLoading(); });
    const QStringList texts = {"a", "an", "ann", "anna", "ann", "an", "a", "", "e", "é", "év", "é"};
    int k = 0;
    for (auto _ : state) {
        host.page->searchField()->setText(texts[k++ % texts.size()]);
        host.paint();
    }
}
BENCHMARK(BM_NameSearchKeystroke)->Unit(benchmark::kMillisecond);

// One letter typed into the quick search, as a key, until the suggestions of the new text are
// shown (without the pause after the last keystroke): "Anna" typed and erased again a letter at
// a time. Every query scans each stored name; longest_turn_ms is the UI thread's longest turn
// in all the keystrokes, which must stay within a frame.
static void BM_QuickSearchKeystroke(benchmark::State& state)
{
    ensureDatabase();
    QWidget window;
    window.resize(700, 500);
    auto* search = new QuickSearchTextField(QuickSearchOptions{.debounce = std::chrono::milliseconds(0)}, &window);
    search->setGeometry(20, 20, 600, 50);
    window.show();
    QApplication::setActiveWindow(&window);
    search->lineEdit()->setFocus();
    AutocompleteField* field = search->field();
    // Each answer shown goes through the field's panel watch once.
    int shown = 0;
    QObject::connect(search, &QuickSearchTextField::optionsGeometryChanged, search, [&] { ++shown; });
    const QString word = QStringLiteral("Anna");
    // A, An, Ann, Anna, Ann, An, then again.
    int step = 0;
    double longest = 0;
    for (auto _ : state) {
        const int length = 1 + (step < 4 ? step : 6 - step);
        step = (step + 1) % 6;
        const QString text = word.left(length);
        TurnWatch turns;
        const int before = shown;
        if (field->text().size() < length)
            QTest::keyClick(search->lineEdit(), text.back().toLatin1());
        else
            QTest::keyClick(search->lineEdit(), Qt::Key_Backspace);
        waitUntil([&] { return field->text() == text && shown > before && field->optionsVisible(); });
        longest = std::max(longest, turns.longestMs());
    }
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_QuickSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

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
