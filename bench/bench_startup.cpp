// Start-up to the idle window, timed as whole processes of the program (startup_probe, which is
// main ending at its first idle turn after the first frame): a cold start on a new profile, a
// warm start on an empty one and a start on a profile of 50,000 charts (bench_ui_stalls makes
// it). Under a display when DISPLAY is set (Xvfb), else offscreen. Each run is one iteration;
// the reported time is the whole process, idle_ms the launch to the idle window, ui_cpu_ms and
// cpu_ms the CPU time until then (UI thread; whole process), which load inflates less, and
// whole_cpu_ms the process's CPU from launch to exit, exit_ms the time from the idle window (where
// the probe quits) to the process's end: what the exit waits for.
#include "bench_support.h"
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <sys/resource.h>

namespace {

qint64 monotonicNs()
{
    return bench::clockNs(CLOCK_MONOTONIC);
}

// Nothing leaves this machine: the update check and the place search ask a closed port.
void closeTheNetwork(const QString& home)
{
    QDir().mkpath(home + QStringLiteral("/.config/Orvelle"));
    QFile prefs(home + QStringLiteral("/.config/Orvelle/Orvelle.conf"));
    if (prefs.exists())
        return;
    prefs.open(QIODevice::WriteOnly);
    prefs.write("[General]\nvendorHost=https://127.0.0.1:9\nplaceSearch.host=https://127.0.0.1:9\n");
}

struct Start {
    double idleMs = -1; // negative: the start failed
    double uiCpuMs = 0;
    double cpuMs = 0;
    double wholeCpuMs = 0; // the process from launch to exit, as the system counted it
};

double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The number on the line "key=number" of the probe's output; -1 without one.
double valueOf(const QByteArray& out, const QByteArray& key)
{
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1).trimmed().toDouble();
    return -1;
}

// One start, timed as the whole process.
Start startOnce(const QString& home, double* wholeMs, bool settle = false)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               qEnvironmentVariableIsEmpty("DISPLAY") ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false"));
    if (settle)
        env.insert(QStringLiteral("ORVELLE_PROBE_SETTLE"), QStringLiteral("1"));
    QProcess probe;
    probe.setProcessEnvironment(env);
    const double cpu0 = childrenCpuMs();
    const qint64 t0 = monotonicNs();
    env.insert(QStringLiteral("ORVELLE_PROBE_T0"), QString::number(t0));
    probe.setProcessEnvironment(env);
    // ORVELLE_STARTUP_PROBE names another build of the probe, to time two builds in turn.
    const QString binary = qEnvironmentVariable("ORVELLE_STARTUP_PROBE",
                                                QStringLiteral(ORVELLE_BINARY_DIR "/bench/startup_probe"));
    probe.start(binary, {});
    probe.waitForFinished(60000);
    *wholeMs = (monotonicNs() - t0) / 1e6;
    const QByteArray out = probe.readAllStandardOutput();
    if (probe.exitCode() != 0)
        return {};
    return {valueOf(out, "idle_ms"), valueOf(out, "ui_cpu_ms"), valueOf(out, "cpu_ms"),
            childrenCpuMs() - cpu0};
}

void run(benchmark::State& state, const std::function<QString(QTemporaryDir&)>& prepare)
{
    double idleSum = 0, uiCpuSum = 0, cpuSum = 0, wholeCpuSum = 0, exitSum = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString home = prepare(dir);
        state.ResumeTiming();
        double whole = 0;
        const Start s = startOnce(home, &whole);
        if (s.idleMs < 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.SetIterationTime(whole / 1000.0);
        idleSum += s.idleMs;
        uiCpuSum += s.uiCpuMs;
        cpuSum += s.cpuMs;
        wholeCpuSum += s.wholeCpuMs;
        exitSum += whole - s.idleMs;
        ++n;
    }
    state.counters["idle_ms"] = n ? idleSum / n : 0;
    // CPU until the idle window: of the UI thread, and of the process with its workers.
    state.counters["ui_cpu_ms"] = n ? uiCpuSum / n : 0;
    state.counters["cpu_ms"] = n ? cpuSum / n : 0;
    state.counters["whole_cpu_ms"] = n ? wholeCpuSum / n : 0;
    state.counters["exit_ms"] = n ? exitSum / n : 0;
}

QString warmProfile(QTemporaryDir& dir, const QString& from = {})
{
    const QString home = dir.path();
    if (!from.isEmpty())
        bench::copyTree(from, home);
    closeTheNetwork(home);
    double whole = 0;
    // The first start makes the profile, as a session would; the measured one finds it.
    startOnce(home, &whole, true);
    return home;
}

} // namespace

static void BM_StartupCold(benchmark::State& state)
{
    run(state, [](QTemporaryDir& dir) {
        closeTheNetwork(dir.path());
        return dir.path();
    });
}
BENCHMARK(BM_StartupCold)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_StartupWarm(benchmark::State& state)
{
    run(state, [](QTemporaryDir& dir) { return warmProfile(dir); });
}
BENCHMARK(BM_StartupWarm)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_StartupWith50000Charts(benchmark::State& state)
{
    const QString profile = QStringLiteral(ORVELLE_BINARY_DIR "/bench_profiles/charts-50000");
    if (!QFile::exists(profile + QStringLiteral("/done"))) {
        state.SkipWithError("no chart profile yet: run bench_ui_stalls once");
        return;
    }
    run(state, [profile](QTemporaryDir& dir) { return warmProfile(dir, profile); });
}
BENCHMARK(BM_StartupWith50000Charts)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// The chart database changed since the last start (by other hands, or copied in): its check is
// read on a thread of its own, which the exit does not wait for.
static void BM_StartupWith50000ChangedCharts(benchmark::State& state)
{
    const QString profile = QStringLiteral(ORVELLE_BINARY_DIR "/bench_profiles/charts-50000");
    if (!QFile::exists(profile + QStringLiteral("/done"))) {
        state.SkipWithError("no chart profile yet: run bench_ui_stalls once");
        return;
    }
    run(state, [profile](QTemporaryDir& dir) {
        const QString home = warmProfile(dir, profile);
        QFile db(home + QStringLiteral("/.local/share/Orvelle/Orvelle/horoscopes.db"));
        db.open(QIODevice::ReadWrite);
        db.setFileTime(db.fileTime(QFileDevice::FileModificationTime).addSecs(2), QFileDevice::FileModificationTime);
        return home;
    });
}
BENCHMARK(BM_StartupWith50000ChangedCharts)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
