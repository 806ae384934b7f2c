// The Ctrl+K quick search alone, as a user types into it over the start page of the real window
// built by the composition root on the profile of 50,000 stored charts that bench_ui_stalls
// uses too (the composition root starts once a process, so this is a program of its own).
#include "app/composition_root.h"
#include "window_session.h"

#include <benchmark/benchmark.h>

using namespace orvelle;

// The Ctrl+K quick search alone, as a user types into it over the start page of the real window:
// opened, "Anna" typed a letter at a time and erased, closed, three times. longest_turn_ms is the
// UI thread's longest turn of CPU in any of it (the watchdog ticks every 4 ms), open_N_longest_turn_ms
// the same within the Nth opening, busy_turns the turns above a frame.
static void BM_CtrlKQuickSearchTurns(benchmark::State& state)
{
    if (!useChartProfile()) {
        state.SkipWithError("the chart profile could not be made");
        return;
    }
    for (auto _ : state) {
        Watchdog dog;
        Session session(dog);
        CompositionRoot root;
        root.start();
        std::unique_ptr<MyApp> window = root.createWindow();
        window->resize(1600, 1000);
        dog.start();
        session.step(QStringLiteral("start"), [&] { window->show(); }, [&] { return window->isVisible(); }, 600,
                     [&](QWidget* w) { return w->window() == window.get(); });
        for (int round = 0; round < 3; ++round)
            if (!useQuickSearchOverlay(session, *window, QStringLiteral("Anna"),
                                       QStringLiteral("Ctrl+K quick search #%1").arg(round + 1))) {
                state.SkipWithError("the Ctrl+K quick search did not open");
                return;
            }
        int busy = 0;
        std::printf("UI-thread turns above 2 ms of CPU:\n");
        for (const auto& [step, cpuMs] : dog.turns()) {
            if (!step.startsWith(QStringLiteral("Ctrl+K")))
                continue;
            QStringList each;
            for (const double ms : cpuMs) {
                each.append(QString::number(ms, 'f', 1));
                busy += ms > 16;
            }
            std::printf("  %s  (%s)\n", qPrintable(step), qPrintable(each.join(QStringLiteral(" "))));
        }
        std::fflush(stdout);
        state.counters["longest_turn_ms"] = longestTurnMs(dog, QStringLiteral("Ctrl+K"));
        // Each opening on its own: the first in a process pays for what the later ones reuse.
        for (int round = 1; round <= 3; ++round) {
            const QString opening = QStringLiteral("Ctrl+K quick search #%1: open").arg(round);
            state.counters[QStringLiteral("open_%1_longest_turn_ms").arg(round).toStdString()] =
                longestTurnMs(dog, opening);
        }
        state.counters["busy_turns"] = busy;
        state.counters["unfinished_steps"] = session.unfinished();
        window.reset();
    }
}
BENCHMARK(BM_CtrlKQuickSearchTurns)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

