// The chart database under the real window on the profile of 50,000 stored charts: a Ctrl+S
// while the start's whole-file check runs beside the window (the file changed by another program
// since this program last found it sound, here by its copy into a fresh home), then, the check
// done, how long each Ctrl+S holds the window (wall and CPU: a commit that waits for the disk
// shows in the wall time only), and how soon a chart opened from the Ctrl+K list by Enter shows.
// The composition root starts once a process, so this is a program of its own.
#include "app/composition_root.h"
#include "core/db.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "ui/views/astrogram_page.h"
#include "window_session.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <filesystem>

using namespace orvelle;

namespace {

struct Press {
    double wallMs;
    double cpuMs;
};

// Ctrl+S on the window, timed around the key's whole handling on the UI thread.
Press pressSave(MyApp& window)
{
    const qint64 cpu = threadCpuNs();
    QElapsedTimer wall;
    wall.start();
    QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    return {wall.nsecsElapsed() / 1e6, (threadCpuNs() - cpu) / 1e6};
}

// The chart current now, changed by a minute as the stepper changes it, so that a save writes.
void stepCurrent()
{
    if (const auto chart = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current())) {
        chart->dateTime = chart->dateTime.addSecs(60);
        chart->isModified = true;
    }
}

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double largest(const QList<double>& v)
{
    return v.isEmpty() ? 0 : *std::max_element(v.begin(), v.end());
}

Shows wheelShown()
{
    return [](QWidget* w) {
        AstrogramPage* page = shownAround<AstrogramPage>(w);
        return page && page->view() && (w == page->view() || page->view()->isAncestorOf(w));
    };
}

// The first paint of the wheel once the chart opened from the list is current: when a person
// sees it, the list's card still sliding away over it.
class ChartShown : public QObject {
public:
    explicit ChartShown(HoroscopePtr before) : m_before(std::move(before))
    {
        m_clock.start();
        qApp->installEventFilter(this);
    }
    ~ChartShown() override { qApp->removeEventFilter(this); }
    double currentMs() const { return m_currentMs; }
    double shownMs() const { return m_shownMs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_currentMs < 0 && HoroscopeManager::current() != m_before)
            m_currentMs = m_clock.nsecsElapsed() / 1e6;
        if (event->type() == QEvent::Paint && m_currentMs >= 0 && m_shownMs < 0 && watched->isWidgetType()
            && wheelShown()(static_cast<QWidget*>(watched)))
            m_shownMs = m_clock.nsecsElapsed() / 1e6;
        return false;
    }

private:
    HoroscopePtr m_before;
    QElapsedTimer m_clock;
    double m_currentMs = -1;
    double m_shownMs = -1;
};

} // namespace

static void BM_ChartFileUnderTheWindow(benchmark::State& state)
{
    if (!useChartProfile()) {
        state.SkipWithError("the chart profile could not be made");
        return;
    }
    for (auto _ : state) {
        // Changed by other hands since its record: the start checks the whole file beside the window.
        DB::initPath();
        const std::filesystem::path file(QFile::encodeName(DB::path(DB::horoscopesFile)).toStdString());
        std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));

        Watchdog dog;
        Session session(dog);
        QElapsedTimer sinceStart;
        sinceStart.start();
        CompositionRoot root;
        root.start();
        std::unique_ptr<MyApp> window = root.createWindow();
        window->resize(1600, 1000);
        dog.start();
        session.step(QStringLiteral("start"), [&] { window->show(); }, [&] { return window->isVisible(); }, 50,
                     [&](QWidget* w) { return w->window() == window.get(); });

        // A stored chart opened, changed and saved while the check runs.
        const QList<RadixHoroscopePtr> recent = HoroscopeManager::recent();
        if (recent.isEmpty() || !recent.first()->id) {
            state.SkipWithError("no chart in the recent list");
            return;
        }
        session.step(QStringLiteral("open while checking"), [&] { HoroscopeManager::openStored(*recent.first()->id); },
                     [&] { return HoroscopeManager::current() != nullptr; }, 20);
        stepCurrent();
        const double pressedAt = sinceStart.nsecsElapsed() / 1e6;
        Press duringCheck{};
        session.step(QStringLiteral("Ctrl+S while checking"), [&] { duringCheck = pressSave(*window); },
                     [] {
                         const auto chart = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
                         return chart && !chart->isModified;
                     },
                     100);
        std::printf("Ctrl+S %.0f ms after the start: %.1f ms wall, %.1f ms CPU\n", pressedAt, duringCheck.wallMs,
                    duringCheck.cpuMs);
        session.step(QStringLiteral("check ends"), [] {}, [] { return HoroscopeStore::vouchedNow(); }, 100);
        // The saves below are of a chart opened as a session opens one, its opened stamp written
        // at once rather than left to follow the check.
        if (recent.size() < 2 || !recent[1]->id) {
            state.SkipWithError("a second chart missing from the recent list");
            return;
        }
        session.step(QStringLiteral("open after the check"), [&] { HoroscopeManager::openStored(*recent[1]->id); },
                     [&] { return HoroscopeManager::current() && HoroscopeManager::current()->name() == recent[1]->name(); },
                     20);

        // Saves once the file is vouched for: the store's alone (the chart's transaction and its
        // commit), then Ctrl+S as the window makes it.
        // A step of their own: the window's thread is busy with them, and the first Ctrl+S's turns
        // are its own.
        QList<double> storeWall, storeCpu;
        session.step(QStringLiteral("the store's saves"), [&] {
            for (int i = 0; i < 9; ++i) {
                const auto chart = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
                stepCurrent();
                const qint64 before = threadCpuNs();
                QElapsedTimer w;
                w.start();
                RadixHoroscope::saveAll({chart});
                storeWall << w.nsecsElapsed() / 1e6;
                storeCpu << (threadCpuNs() - before) / 1e6;
            }
        }, {}, 100);
        QList<double> wall, cpu;
        for (int i = 0; i < 9; ++i) {
            stepCurrent();
            Press p{};
            session.step(QStringLiteral("Ctrl+S #%1").arg(i + 1), [&] { p = pressSave(*window); }, {}, 100);
            wall << p.wallMs;
            cpu << p.cpuMs;
        }

        // Charts opened from the Ctrl+K list by Enter, each a row further down.
        QList<double> shown, madeCurrent;
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("Ctrl+K to chart #%1").arg(i + 1);
            QuickSearchOverlay* overlay = openQuickSearchOverlay(session, *window, name);
            if (!overlay) {
                state.SkipWithError("the Ctrl+K quick search did not open");
                return;
            }
            typeIntoQuickSearch(session, name, overlay->field(), QStringLiteral("Anna"), false);
            QLineEdit* edit = overlay->field()->lineEdit();
            for (int k = 0; k <= i + 1; ++k)
                QTest::keyClick(edit, Qt::Key_Down);
            std::unique_ptr<ChartShown> watch;
            session.step(QStringLiteral("%1: Enter").arg(name),
                         [&] {
                             watch = std::make_unique<ChartShown>(HoroscopeManager::current());
                             QTest::keyClick(edit, Qt::Key_Return);
                         },
                         [&] { return !overlay->isVisible() && watch->shownMs() >= 0; }, 200);
            madeCurrent << watch->currentMs();
            shown << watch->shownMs();
        }
        std::printf("The store's save, wall ms:");
        for (const double ms : storeWall)
            std::printf(" %.1f", ms);
        std::printf("\nThe store's save, CPU ms:");
        for (const double ms : storeCpu)
            std::printf(" %.1f", ms);
        std::printf("\nCtrl+S wall ms:");
        for (const double ms : wall)
            std::printf(" %.1f", ms);
        std::printf("\nCtrl+S CPU ms:");
        for (const double ms : cpu)
            std::printf(" %.1f", ms);
        std::printf("\nCtrl+K Enter to the chart shown, ms:");
        for (const double ms : shown)
            std::printf(" %.0f", ms);
        std::printf("\nCtrl+K Enter to the chart made current, ms:");
        for (const double ms : madeCurrent)
            std::printf(" %.0f", ms);
        std::printf("\n");
        std::fflush(stdout);
        state.counters["save_during_check_wall_ms"] = duringCheck.wallMs;
        state.counters["save_during_check_longest_turn_ms"] = longestTurnMs(dog, QStringLiteral("Ctrl+S while checking"));
        state.counters["store_save_wall_ms_median"] = median(storeWall);
        state.counters["store_save_wall_ms_max"] = largest(storeWall);
        state.counters["store_save_cpu_ms_max"] = largest(storeCpu);
        state.counters["save_wall_ms_median"] = median(wall);
        state.counters["save_wall_ms_max"] = largest(wall);
        state.counters["save_cpu_ms_max"] = largest(cpu);
        state.counters["save_longest_turn_ms"] = longestTurnMs(dog, QStringLiteral("Ctrl+S #"));
        state.counters["ctrlk_shown_ms_median"] = median(shown);
        state.counters["ctrlk_shown_ms_max"] = largest(shown);
        state.counters["ctrlk_current_ms_max"] = largest(madeCurrent);
        state.counters["unfinished_steps"] = session.unfinished();
        window.reset();
    }
}
BENCHMARK(BM_ChartFileUnderTheWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
