// The frame panel's own costs in the real window on one open chart: a frame opened and first
// painted (the page built, the panel laid out, the window drawn), and one step of the panel's
// width animation (the split laid out anew, the window drawn), which must stay well under a
// 16 ms frame; and the longest turn of an opening as the window animates it.
#include "bench_support.h"
#include "app/composition_root.h"
#include "core/app.h"
#include "storage/horoscope_manager.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/frames/main_controller.h"
#include "ui/widgets/controls/vertical_split_view.h"
#include "ui/window/home_screen.h"
#include "ui/window/my_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

using namespace orvelle;

namespace {

void drain()
{
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
}

// One window for the whole run, with a chart open and animations off (each step is driven
// here, one at a time).
struct Window {
    CompositionRoot root;
    std::unique_ptr<MyApp> window;
    HomeScreen* screen = nullptr;

    Window()
    {
        QSettings prefs;
        prefs.setValue(QStringLiteral("vendorHost"), QStringLiteral("https://127.0.0.1:9"));
        prefs.setValue(QStringLiteral("placeSearch.host"), QStringLiteral("https://127.0.0.1:9"));
        QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
        root.start();
        window = root.createWindow();
        window->resize(1600, 1000);
        window->show();
        drain();
        App::settings().animationsEnabled = false;
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Anna");
        o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                                 QStringLiteral("Europe/Budapest"));
        o.houseSystem = 80;
        HoroscopeManager::open(std::make_shared<RadixHoroscope>(ChartDateTime(1984, 3, 14, 9, 30, 0), o));
        drain();
        screen = window->findChild<HomeScreen*>();
    }
    void show(const QString& id)
    {
        screen->mainController()->showFrame(id, id);
        drain();
        window->repaint();
    }
    void close()
    {
        screen->mainController()->showFrame();
        drain();
        window->repaint();
    }
    // As the window does it: the step, then the paint of only what it left to be drawn.
    void showAndPaint(const QString& id)
    {
        screen->mainController()->showFrame(id, id);
        drain();
    }
    void closeAndPaint()
    {
        screen->mainController()->showFrame();
        drain();
    }
};

Window& window()
{
    static std::unique_ptr<Window> w;
    if (!w) {
        w = std::make_unique<Window>();
        bench::beforeAppEnds().push_back([] { w.reset(); });
    }
    return *w;
}

const char* const kFrames[] = {"transits",          "glahn-directions",  "mundane-correction",
                               "aspect-patterns",   "primary-directions", "solar-ingress",
                               "personars",         "synodic-lunations", "tertiary-directions",
                               "primary-correction", "revolutions",       "royal-transit"};
constexpr int kLastFrame = int(std::size(kFrames)) - 1;

} // namespace

static void BM_FrameOpen(benchmark::State& state)
{
    Window& w = window();
    const QString id = QString::fromLatin1(kFrames[state.range(0)]);
    state.SetLabel(id.toStdString());
    for (auto _ : state) {
        w.show(id);
        state.PauseTiming();
        w.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FrameOpen)->DenseRange(0, kLastFrame)->Unit(benchmark::kMillisecond);

// A frame opened and closed again, each step followed by the paint of only what it changed, as
// in the window: the counters are the UI thread's CPU per opening and per closing.
static void BM_FrameOpenClose(benchmark::State& state)
{
    Window& w = window();
    const QString id = QString::fromLatin1(kFrames[state.range(0)]);
    state.SetLabel(id.toStdString());
    double open = 0;
    double close = 0;
    for (auto _ : state) {
        const qint64 t0 = bench::clockNs(CLOCK_THREAD_CPUTIME_ID);
        w.showAndPaint(id);
        const qint64 t1 = bench::clockNs(CLOCK_THREAD_CPUTIME_ID);
        w.closeAndPaint();
        close += (bench::clockNs(CLOCK_THREAD_CPUTIME_ID) - t1) / 1e6;
        open += (t1 - t0) / 1e6;
    }
    state.counters["open_cpu_ms"] = benchmark::Counter(open, benchmark::Counter::kAvgIterations);
    state.counters["close_cpu_ms"] = benchmark::Counter(close, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameOpenClose)->DenseRange(0, kLastFrame)->Unit(benchmark::kMillisecond);

// A frame opened and closed as in the window, with animations on: the counters are the UI
// thread's CPU and the wall time of the work each leaves for the event loop at once (the step,
// the rebuilds it posted and the first paint), where the window stalls before the next frame.
// The wall time includes the wait for the wheel drawn on the frame thread. Each step then runs
// until its animations have ended.
static void BM_FrameFirstTurn(benchmark::State& state)
{
    Window& w = window();
    const QString id = QString::fromLatin1(kFrames[state.range(0)]);
    state.SetLabel(id.toStdString());
    App::settings().animationsEnabled = true;
    double openCpu = 0, openWall = 0, closeCpu = 0, closeWall = 0;
    auto firstTurn = [](const std::function<void()>& step, double& cpu, double& wall) {
        const qint64 c0 = bench::clockNs(CLOCK_THREAD_CPUTIME_ID);
        const qint64 w0 = bench::clockNs(CLOCK_MONOTONIC);
        step();
        drain();
        cpu += (bench::clockNs(CLOCK_THREAD_CPUTIME_ID) - c0) / 1e6;
        wall += (bench::clockNs(CLOCK_MONOTONIC) - w0) / 1e6;
        // The panel's slide and the wheel's redraw once its size rests.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 600)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    for (auto _ : state) {
        firstTurn([&] { w.screen->mainController()->showFrame(id, id); }, openCpu, openWall);
        firstTurn([&] { w.screen->mainController()->showFrame(); }, closeCpu, closeWall);
    }
    App::settings().animationsEnabled = false;
    state.counters["open_cpu_ms"] = benchmark::Counter(openCpu, benchmark::Counter::kAvgIterations);
    state.counters["open_wall_ms"] = benchmark::Counter(openWall, benchmark::Counter::kAvgIterations);
    state.counters["close_cpu_ms"] = benchmark::Counter(closeCpu, benchmark::Counter::kAvgIterations);
    state.counters["close_wall_ms"] = benchmark::Counter(closeWall, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameFirstTurn)->DenseRange(0, kLastFrame)->Iterations(8)->Unit(benchmark::kMillisecond);

// One step of the panel's width change: the split laid out at a new width, the window drawn.
static void BM_FrameResizeStep(benchmark::State& state)
{
    Window& w = window();
    const QString id = QString::fromLatin1(kFrames[state.range(0)]);
    state.SetLabel(id.toStdString());
    w.show(id);
    auto* split = w.window->findChild<VerticalSplitView*>();
    if (!split || !split->controller()->right()) {
        state.SkipWithError("no frame panel");
        return;
    }
    // As the panel's animation steps it: the wheel may show its last frame scaled meanwhile.
    App::settings().animationsEnabled = true;
    int i = 0;
    for (auto _ : state) {
        split->controller()->setRatio(0.55 + 0.002 * (i++ % 20));
        split->relayout();
        // The layout and the paint of what changed, as the animation's frame brings them.
        drain();
    }
    App::settings().animationsEnabled = false;
    split->controller()->setRatio(VerticalSplitViewController::kInitialRatio);
    w.close();
}
BENCHMARK(BM_FrameResizeStep)->DenseRange(0, kLastFrame)->Unit(benchmark::kMillisecond);

namespace {

// The UI thread's CPU in the longest stretch between two ticks of a 4 ms timer while the loop
// runs for ms milliseconds after action: what a person sees as a stall.
double longestTurnCpuMs(const std::function<void()>& action, int ms)
{
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(4);
    qint64 last = bench::clockNs(CLOCK_THREAD_CPUTIME_ID);
    double longest = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = bench::clockNs(CLOCK_THREAD_CPUTIME_ID);
        longest = std::max(longest, (now - last) / 1e6);
        last = now;
    });
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        last = bench::clockNs(CLOCK_THREAD_CPUTIME_ID);
        tick.start();
        action();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return longest;
}

} // namespace

// A frame opened as in the window, its panel's width animated and its worker's answer shown:
// the counters are the UI thread's CPU in the longest turn of the opening, on average and on
// the page's first opening (as a session meets it).
static void BM_FrameOpenLongestTurn(benchmark::State& state)
{
    Window& w = window();
    const QString id = QString::fromLatin1(kFrames[state.range(0)]);
    state.SetLabel(id.toStdString());
    App::settings().animationsEnabled = true;
    double sum = 0;
    double first = -1;
    for (auto _ : state) {
        const double longest = longestTurnCpuMs([&] { w.screen->mainController()->showFrame(id, id); }, 700);
        sum += longest;
        if (first < 0)
            first = longest;
        state.PauseTiming();
        longestTurnCpuMs([&] { w.screen->mainController()->showFrame(); }, 500);
        state.ResumeTiming();
    }
    App::settings().animationsEnabled = false;
    state.counters["longest_turn_cpu_ms"] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    state.counters["first_open_longest_ms"] = first;
}
BENCHMARK(BM_FrameOpenLongestTurn)->DenseRange(0, kLastFrame)->Iterations(8)->Unit(benchmark::kMillisecond);

// The chart editor opened over the window as the start page's button opens it, and cancelled:
// the UI thread's CPU in the longest turn of the opening (its fade and first paints included).
static void BM_ChartEditorOpenLongestTurn(benchmark::State& state)
{
    Window& w = window();
    App::settings().animationsEnabled = true;
    double sum = 0;
    double first = -1;
    for (auto _ : state) {
        const double longest = longestTurnCpuMs([&] { EditHoroscopeDialog::show(w.window.get()); }, 700);
        sum += longest;
        if (first < 0)
            first = longest;
        state.PauseTiming();
        auto* editor = w.window->findChild<EditHoroscopeDialog*>();
        if (!editor) {
            state.SkipWithError("the chart editor did not open");
            break;
        }
        longestTurnCpuMs([editor] { editor->cancelButton()->click(); }, 500);
        state.ResumeTiming();
    }
    App::settings().animationsEnabled = false;
    state.counters["longest_turn_cpu_ms"] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    state.counters["first_open_longest_ms"] = first;
}
BENCHMARK(BM_ChartEditorOpenLongestTurn)->Iterations(8)->Unit(benchmark::kMillisecond);
