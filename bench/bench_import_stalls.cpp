// An import in the real window: the composition root's window on a profile of 50,000 stored
// charts, the import wizard opened as the drawer opens it, Astrologos4free chosen, a folder
// holding a list of 10,000 records (the argument) read and every chart imported, then the wizard
// closed, each by a click on the wizard's own buttons, while a watchdog on the UI thread ticks every 4 ms. Every gap between two
// ticks above 16 ms is reported with its step and the UI thread's own CPU time in it
// (busy_stalls counts those with more than 16 ms of it, the program's own); the worst turn is
// the UI thread's most CPU between two ticks. The resident memory is read before the import, at
// its peak, once the import is done and once the wizard is closed (the import grows it by a
// batch at a time, and gives back what it freed when it ends). A step ends when the wizard shows its result and the UI thread has been quiet for
// a while, so the work that follows the result (what the announcement of the saved charts
// sets off) counts against it.
//
// The profile is the one bench_ui_stalls makes (bench_profiles/charts-50000 in the build folder,
// by tools/demo's generator); every run works on a copy of it. The composition root starts once a
// process, so each case runs in a process of its own: this program started again for that case
// alone, whose counters this one reports.
#include "bench_support.h"
#include "app/composition_root.h"
#include "core/app.h"
#include "core/db.h"
#include "ui/import/import_horoscopes_page.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/chart_actions.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/window/my_app.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace orvelle;

namespace {

constexpr int kCharts = 50000;
constexpr qint64 kStallNs = 16'000'000;
// How long before its success showed the import's end is taken to begin.
constexpr double kEndLeadMs = 250;
// Set in the process that runs one case itself.
constexpr char kOneCase[] = "ORVELLE_IMPORT_STALLS_ONE_CASE";

// An Astrologos4free list: places spread over Europe and beyond, births over 120 years.
QByteArray astList(int rows)
{
    QByteArray bytes;
    bytes.reserve(rows * 64);
    for (int i = 0; i < rows; ++i)
        bytes += QStringLiteral("Import %1,%2,%3,%4,%5,%6,%7,%8,%9,%10,x,1,notes\r\n")
                     .arg(i)
                     .arg(1900 + i % 120)
                     .arg(1 + i % 12)
                     .arg(1 + i % 28)
                     .arg(i % 24)
                     .arg(i % 60)
                     .arg(35 + i % 25)
                     .arg(i % 60)
                     .arg(-10 + (i * 7) % 50)
                     .arg((i * 3) % 60)
                     .toLatin1();
    return bytes;
}

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

int storedCharts()
{
    SQLite::Database db = DB::open(DB::horoscopesFile);
    return db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt();
}

qint64 threadCpuNs()
{
    return bench::clockNs(CLOCK_THREAD_CPUTIME_ID);
}

struct Stall {
    QString step;
    double wallMs;
    double cpuMs;
    double atMs; // since its step began
};

// Ticks on the UI thread; a late tick is a stall of the step running when it came, and the
// UI thread's CPU between two ticks is a turn.
class Watchdog : public QObject {
public:
    Watchdog()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(4);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }
    // A step begins: what ran since the last tick was this program's own reading between steps
    // (the stored charts counted, the resident memory read), no turn of the window's.
    void setStep(const QString& step)
    {
        m_step = step;
        m_stepAt = m_clock.nsecsElapsed();
        m_last = m_stepAt;
        m_lastCpu = threadCpuNs();
    }
    const QList<Stall>& stalls() const { return m_stalls; }
    double worstTurnMs() const { return m_worstTurn / 1e6; }
    // The worst turn of one step, and when it ended, in milliseconds since the step began.
    double worstTurnMs(const QString& step) const { return m_stepWorst.value(step) / 1e6; }
    double worstTurnAtMs(const QString& step) const { return m_stepWorstAt.value(step) / 1e6; }
    // The worst turn of one step among those that ended from the given milliseconds into it on.
    double worstTurnFromMs(const QString& step, double fromMs) const
    {
        qint64 worst = 0;
        for (const Turn& turn : m_turns)
            if (turn.step == step && turn.atNs >= fromMs * 1e6)
                worst = std::max(worst, turn.cpuNs);
        return worst / 1e6;
    }
    const QString& worstTurnStep() const { return m_worstTurnStep; }
    qint64 lastStallAt() const { return m_lastStallAt; }
    qint64 now() const { return m_clock.nsecsElapsed(); }

private:
    void tick()
    {
        const qint64 t = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        if (t - m_last > kStallNs) {
            m_stalls.append({m_step, (t - m_last) / 1e6, (cpu - m_lastCpu) / 1e6, (t - m_stepAt) / 1e6});
            m_lastStallAt = t;
        }
        if (cpu - m_lastCpu > kNoTurnNs)
            m_turns.append({m_step, t - m_stepAt, cpu - m_lastCpu});
        if (cpu - m_lastCpu >= m_stepWorst.value(m_step)) {
            m_stepWorst[m_step] = cpu - m_lastCpu;
            m_stepWorstAt[m_step] = t - m_stepAt;
        }
        if (cpu - m_lastCpu > m_worstTurn) {
            m_worstTurn = cpu - m_lastCpu;
            m_worstTurnStep = m_step;
        }
        m_last = t;
        m_lastCpu = cpu;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_lastStallAt = 0;
    qint64 m_stepAt = 0;
    qint64 m_worstTurn = 0;
    QString m_step;
    QString m_worstTurnStep;
    QHash<QString, qint64> m_stepWorst;
    QHash<QString, qint64> m_stepWorstAt;
    struct Turn {
        QString step;
        qint64 atNs; // since its step began
        qint64 cpuNs;
    };
    // Turns of more than a little CPU: the watchdog's own ticks are left out.
    static constexpr qint64 kNoTurnNs = 500'000;
    QList<Turn> m_turns;
    QList<Stall> m_stalls;
};

// Runs the action from the event loop, then lets the loop run until the condition holds and
// nothing has stalled for quietMs; the resident memory is sampled meanwhile. Returns the
// milliseconds until the condition held, or -1 when it never did within the limit.
double step(Watchdog& dog, const QString& name, const std::function<void()>& action, const std::function<bool()>& done,
            double* peakRssMiB, int quietMs = 600, int limitMs = 120000)
{
    dog.setStep(name);
    QElapsedTimer clock;
    clock.start();
    qint64 doneAt = -1;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    int polls = 0;
    QTimer::singleShot(0, &loop, [&] {
        action();
        poll.start();
    });
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (++polls % 25 == 0)
            *peakRssMiB = std::max(*peakRssMiB, statusMiB("VmRSS"));
        if (doneAt < 0 && done())
            doneAt = clock.nsecsElapsed();
        const bool quiet = doneAt >= 0 && clock.nsecsElapsed() - doneAt > quietMs * 1'000'000LL
                           && dog.now() - dog.lastStallAt() > quietMs * 1'000'000LL;
        if (quiet || clock.elapsed() > limitMs)
            loop.quit();
    });
    loop.exec();
    *peakRssMiB = std::max(*peakRssMiB, statusMiB("VmRSS"));
    if (doneAt < 0)
        std::fprintf(stderr, "step '%s' never reached its end\n", qPrintable(name));
    return doneAt < 0 ? -1 : doneAt / 1e6;
}

// Runs the case in a process of its own and takes over its counters, or its error.
void runApart(benchmark::State& state, int imported)
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("case.json"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kOneCase), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--benchmark_filter=^BM_ImportIntoFiftyThousandStalls/%1/").arg(imported),
                 QStringLiteral("--benchmark_out=") + out, QStringLiteral("--benchmark_out_format=json")});
    child.waitForFinished(-1);
    QFile report(out);
    const QJsonArray runs = report.open(QIODevice::ReadOnly)
                                ? QJsonDocument::fromJson(report.readAll()).object().value(QStringLiteral("benchmarks")).toArray()
                                : QJsonArray();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || runs.isEmpty()) {
        state.SkipWithError("the case's own process failed");
        return;
    }
    const QJsonObject run = runs.first().toObject();
    if (run.value(QStringLiteral("error_occurred")).toBool()) {
        const QByteArray why = run.value(QStringLiteral("error_message")).toString().toUtf8();
        state.SkipWithError(why.constData());
        return;
    }
    for (const char* name : {"stalls", "busy_stalls", "worst_ms", "worst_turn_cpu_ms", "read_worst_turn_cpu_ms", "import_worst_turn_cpu_ms",
                             "import_end_worst_turn_cpu_ms", "close_worst_turn_cpu_ms",
                             "import_ms", "stored", "rss_before_mib", "rss_peak_mib", "rss_after_mib", "rss_closed_mib"})
        state.counters[name] = run.value(QLatin1String(name)).toDouble();
}

} // namespace

// One import; the counters: the stalls above 16 ms, those with more than 16 ms of the UI
// thread's own CPU, the worst turn, that of reading the charts, of the import, of the import's
// end (from a quarter of a second before its success showed) and of closing the wizard, the
// milliseconds from the import's click to its success shown, and the resident memory before the
// import, at its peak, after it and after the wizard closed.
static void BM_ImportIntoFiftyThousandStalls(benchmark::State& state)
{
    const int imported = int(state.range(0));
    if (!qEnvironmentVariableIsSet(kOneCase)) {
        for (auto _ : state)
            runApart(state, imported);
        return;
    }
    const QString profile = bench::chartProfile(kCharts);
    if (profile.isEmpty()) {
        state.SkipWithError("the chart profile could not be made");
        return;
    }
    QTemporaryDir folder;
    QFile list(folder.filePath(QStringLiteral("lista.ast")));
    if (!folder.isValid() || !list.open(QIODevice::WriteOnly) || list.write(astList(imported)) < 0) {
        state.SkipWithError("the list could not be written");
        return;
    }
    list.close();
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));

    for (auto _ : state) {
        bench::copyTree(profile, QDir::homePath());
        {
            // Nothing leaves this machine: the update check and the place search ask a closed port.
            QSettings prefs;
            prefs.setValue(QStringLiteral("vendorHost"), QStringLiteral("https://127.0.0.1:9"));
            prefs.setValue(QStringLiteral("placeSearch.host"), QStringLiteral("https://127.0.0.1:9"));
        }
        Watchdog dog;
        CompositionRoot root;
        root.start();
        std::unique_ptr<MyApp> window = root.createWindow();
        // The wizard as the root registers it, picking the list's folder instead of asking.
        const QString picked = folder.path();
        AppRouter::registerPage(QStringLiteral("ImportHoroscopesPage"), [picked](const RouteSettings&) -> QWidget* {
            return new ImportHoroscopesPage(
                nullptr, [picked](QWidget*, const QString&, const QString&) { return std::optional<QString>(picked); },
                {}, true);
        });
        window->resize(1600, 1000);
        dog.start();
        double peak = statusMiB("VmRSS");
        step(dog, QStringLiteral("start"), [&] { window->show(); }, [&] { return window->isVisible(); }, &peak);

        const auto findWizard = [&] {
            ImportHoroscopesPage* found = window->findChild<ImportHoroscopesPage*>();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!found)
                    found = top->findChild<ImportHoroscopesPage*>();
            return found;
        };
        ImportHoroscopesPage* wizard = nullptr;
        step(dog, QStringLiteral("open the import wizard"),
             [&] { ChartActions::push(window.get(), QStringLiteral("/import"), false); },
             [&] {
                 wizard = findWizard();
                 const AppDialog* dialog = wizard ? AppDialog::of(wizard) : nullptr;
                 return wizard && wizard->isVisible() && (!dialog || !dialog->transition());
             },
             &peak);
        if (!wizard || wizard->formatButtons().isEmpty()) {
            state.SkipWithError("the import wizard did not open");
            return;
        }
        step(dog, QStringLiteral("choose Astrologos4free"),
             [&] { QTest::mouseClick(wizard->formatButtons().first(), Qt::LeftButton); },
             [&] { return wizard->step() == 1; }, &peak);
        step(dog, QStringLiteral("choose the folder"),
             [&] { QTest::mouseClick(wizard->chooseFolderButton(), Qt::LeftButton); },
             [&] { return wizard->folder().has_value() && wizard->readButton()->isEnabled(); }, &peak);
        const QString reading = QStringLiteral("read the charts");
        step(dog, reading, [&] { QTest::mouseClick(wizard->readButton(), Qt::LeftButton); },
             [&] { return wizard->step() == 2 && !wizard->isBusy(); }, &peak);
        if (wizard->selection().size() != imported) {
            state.SkipWithError("not every record was read as an importable chart");
            return;
        }
        const int storedBefore = storedCharts();
        const double before = statusMiB("VmRSS");
        peak = before;
        const QString importing = QStringLiteral("import the charts");
        const double importMs =
            step(dog, importing, [&] { QTest::mouseClick(wizard->importButton(), Qt::LeftButton); },
                 [&] { return wizard->step() == 3 && wizard->successLabel()->isVisible(); }, &peak);

        const double after = statusMiB("VmRSS");
        double closedPeak = after;
        const QString closing = QStringLiteral("close the wizard");
        step(dog, closing, [&] { QTest::mouseClick(wizard->closeButton(), Qt::LeftButton); },
             [&] { return !findWizard(); },
             &closedPeak);
        const double closed = statusMiB("VmRSS");

        const int stored = storedCharts() - storedBefore;
        int busy = 0;
        double worst = 0;
        std::printf("UI-thread gaps above 16 ms:\n");
        for (const Stall& s : dog.stalls()) {
            std::printf("  %7.1f ms (UI thread CPU %7.1f ms)  %s, ending %.0f ms into it\n", s.wallMs, s.cpuMs,
                        qPrintable(s.step), s.atMs);
            busy += s.cpuMs > 16;
            worst = std::max(worst, s.wallMs);
        }
        std::printf("  %lld in all; the worst turn %.1f ms of CPU (%s)\n", static_cast<long long>(dog.stalls().size()),
                    dog.worstTurnMs(), qPrintable(dog.worstTurnStep()));
        // The import's end: from a little before its success showed, while the save's last batches
        // are still reported, to the quiet after it.
        const double endWorst = importMs < 0 ? 0 : dog.worstTurnFromMs(importing, importMs - kEndLeadMs);
        std::printf("the worst turn of the reading %.1f ms of CPU, of the import %.1f ms (ending %.0f ms into it), "
                    "of its end %.1f ms, of the closing %.1f ms\n",
                    dog.worstTurnMs(reading), dog.worstTurnMs(importing), dog.worstTurnAtMs(importing), endWorst,
                    dog.worstTurnMs(closing));
        std::printf("the import shown done %.1f ms after its click; %d charts stored by it; resident %.0f MiB before, "
                    "%.0f MiB at the peak, %.0f MiB after, %.0f MiB with the wizard closed\n",
                    importMs, stored, before, peak, after, closed);
        std::fflush(stdout);
        state.counters["stalls"] = double(dog.stalls().size());
        state.counters["busy_stalls"] = busy;
        state.counters["worst_ms"] = worst;
        state.counters["worst_turn_cpu_ms"] = dog.worstTurnMs();
        state.counters["read_worst_turn_cpu_ms"] = dog.worstTurnMs(reading);
        state.counters["import_worst_turn_cpu_ms"] = dog.worstTurnMs(importing);
        state.counters["import_end_worst_turn_cpu_ms"] = endWorst;
        state.counters["close_worst_turn_cpu_ms"] = dog.worstTurnMs(closing);
        state.counters["import_ms"] = importMs;
        state.counters["stored"] = stored;
        state.counters["rss_before_mib"] = before;
        state.counters["rss_peak_mib"] = peak;
        state.counters["rss_after_mib"] = after;
        state.counters["rss_closed_mib"] = closed;
        if (stored != imported)
            state.SkipWithError("the import did not store every chart");
        window.reset();
    }
    QLoggingCategory::setFilterRules(QString());
}
BENCHMARK(BM_ImportIntoFiftyThousandStalls)->Arg(10000)->Arg(40000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
