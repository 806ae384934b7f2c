// Start-up to the idle window, timed as whole processes of the program (startup_probe, which is
// main ending at its first idle turn after the first frame): a cold start on a new profile, a
// warm start on an empty one and a start on a profile of 50,000 charts (bench_ui_stalls makes
// it). Under a display when DISPLAY is set (Xvfb), else offscreen. Each run is one iteration;
// the reported time is the whole process, idle_ms the launch to the idle window.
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

// One start; the idle time in ms, or a negative number when it failed.
double startOnce(const QString& home, double* wholeMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               qEnvironmentVariableIsEmpty("DISPLAY") ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false"));
    QProcess probe;
    probe.setProcessEnvironment(env);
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
    const qsizetype at = out.indexOf("idle_ms=");
    if (probe.exitCode() != 0 || at < 0)
        return -1;
    return out.mid(at + 8).trimmed().toDouble();
}

void run(benchmark::State& state, const std::function<QString(QTemporaryDir&)>& prepare)
{
    double idleSum = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString home = prepare(dir);
        state.ResumeTiming();
        double whole = 0;
        const double idle = startOnce(home, &whole);
        if (idle < 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.SetIterationTime(whole / 1000.0);
        idleSum += idle;
        ++n;
    }
    state.counters["idle_ms"] = n ? idleSum / n : 0;
}

QString warmProfile(QTemporaryDir& dir, const QString& from = {})
{
    const QString home = dir.path();
    if (!from.isEmpty())
        bench::copyTree(from, home);
    closeTheNetwork(home);
    double whole = 0;
    startOnce(home, &whole); // the first start makes the profile; the measured one finds it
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
