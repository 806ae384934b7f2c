// The program as main starts it, ending at its first idle turn after the window's first frame.
// It prints the milliseconds from its launch (the monotonic clock in ORVELLE_PROBE_T0, set by
// the caller just before starting it) to that turn, and the CPU time of the UI thread and of the
// whole process until then; bench_startup times it as a whole process. With ORVELLE_PROBE_SETTLE set
// it waits for the chart database's check before it quits.
#include "app/program.h"
#include "storage/horoscope_store.h"

#include <QCoreApplication>
#include <QWidget>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

qint64 cpuNs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

class FirstFrame : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [] {
                const qint64 t0 = qEnvironmentVariable("ORVELLE_PROBE_T0").toLongLong();
                std::printf("idle_ms=%.2f\n", t0 > 0 ? (monotonicNs() - t0) / 1e6 : -1.0);
                // Busy time, which a loaded machine inflates less than the wall clock.
                std::printf("ui_cpu_ms=%.2f\n", cpuNs(CLOCK_THREAD_CPUTIME_ID) / 1e6);
                std::printf("cpu_ms=%.2f\n", cpuNs(CLOCK_PROCESS_CPUTIME_ID) / 1e6);
                std::fflush(stdout);
                // A start that makes a profile for later ones lets the chart database's check
                // end, as a session would, so that its record is kept.
                if (qEnvironmentVariableIsSet("ORVELLE_PROBE_SETTLE"))
                    orvelle::HoroscopeStore::checkedSound();
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    FirstFrame first;
    return orvelle::runProgram(argc, argv, [&first](QWidget& window) { window.installEventFilter(&first); });
}
