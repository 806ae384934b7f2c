#pragma once
// What the whole-window benchmarks of the UI thread share: a profile of 50,000 stored charts made
// once per build folder, a watchdog ticking every 4 ms on the UI thread that records each gap and
// the UI thread's CPU between two ticks, and steps that end when their result has been painted
// and the thread has been quiet for a while. Also the two quick searches typed into as a user
// types: the start page's field and the Ctrl+K one.
#include "bench_support.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/controls/quick_search_field.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/window/home_screen.h"
#include "ui/window/home_screen_keys.h"
#include "ui/window/my_app.h"
#include "ui/window/quick_search_overlay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

using namespace orvelle;

constexpr int kCharts = 50000;
constexpr qint64 kStallNs = 16'000'000;

qint64 threadCpuNs()
{
    return bench::clockNs(CLOCK_THREAD_CPUTIME_ID);
}

qint64 processCpuNs()
{
    return bench::clockNs(CLOCK_PROCESS_CPUTIME_ID);
}

struct Stall {
    QString step;
    double wallMs;
    double cpuMs;
    // The other threads' CPU in the gap (the frame thread the wheel's paint waits on, the
    // workers): with the UI thread's, it tells a gap spent waiting from one the machine made.
    double otherCpuMs;
};

// Ticks on the UI thread; a late tick is a stall of the step running when it came.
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
        m_lastProcessCpu = processCpuNs();
        m_timer.start();
    }
    void setStep(const QString& step)
    {
        m_step = step;
        profileStep(step);
    }
    const QList<Stall>& stalls() const { return m_stalls; }
    // The UI thread's CPU between two ticks, per step in the order the steps came, in the order
    // the turns came: a step's own turns above 2 ms, whether or not the machine made them stalls.
    const QList<std::pair<QString, QList<double>>>& turns() const { return m_turns; }
    qint64 lastStallAt() const { return m_lastStallAt; }
    qint64 now() const { return m_clock.nsecsElapsed(); }

private:
    void tick()
    {
        const qint64 t = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        const qint64 processCpu = processCpuNs();
        if (t - m_last > kStallNs) {
            m_stalls.append({m_step, (t - m_last) / 1e6, (cpu - m_lastCpu) / 1e6,
                             ((processCpu - m_lastProcessCpu) - (cpu - m_lastCpu)) / 1e6});
            m_lastStallAt = t;
        }
        if (m_turns.isEmpty() || m_turns.last().first != m_step)
            m_turns.append({m_step, {}});
        if (cpu - m_lastCpu > 2'000'000)
            m_turns.last().second.append((cpu - m_lastCpu) / 1e6);
        m_last = t;
        m_lastCpu = cpu;
        m_lastProcessCpu = processCpu;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_lastProcessCpu = 0;
    qint64 m_lastStallAt = 0;
    QString m_step;
    QList<Stall> m_stalls;
    QList<std::pair<QString, QList<double>>> m_turns;

    // With ORVELLE_PERF_CTL naming perf's control fifo (perf record -D -1 --control=fifo:...),
    // perf records only while a step whose name holds ORVELLE_PERF_STEP (or one of its parts
    // between '|') runs.
    static void profileStep(const QString& step)
    {
        static const QByteArray fifo = qgetenv("ORVELLE_PERF_CTL");
        static const QStringList wanted =
            QString::fromLocal8Bit(qgetenv("ORVELLE_PERF_STEP")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        static bool on = false;
        const bool want = !fifo.isEmpty()
            && std::any_of(wanted.begin(), wanted.end(), [&](const QString& part) { return step.contains(part); });
        if (want == on)
            return;
        on = want;
        QFile ctl(QString::fromLocal8Bit(fifo));
        if (!ctl.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        ctl.write(want ? "enable\n" : "disable\n");
        ctl.close();
        // perf reads its fifo when it gets to it: without a pause the step's first turn, often its
        // longest, went unrecorded. The pause shows as a gap of its own, with no CPU time.
        if (want)
            QThread::msleep(100);
    }
};

// Whether a widget that the running step changes has been painted since the step's action: a
// step has ended only when a person could see its result, not when its state is set.
class PaintWatch : public QObject {
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    // shows: whether a paint of this widget, now, shows the step's result.
    void expect(std::function<bool(QWidget*)> shows)
    {
        m_shows = std::move(shows);
        m_seen = !m_shows;
    }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && m_shows && watched->isWidgetType())
            m_seen = m_shows(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<bool(QWidget*)> m_shows;
    bool m_seen = true;
};

using Shows = std::function<bool(QWidget*)>;

class Session {
public:
    explicit Session(Watchdog& dog) : m_dog(dog) {}

    // Runs the action from the event loop, then lets the loop run until the condition holds, a
    // paint has shown the result (when shows is given) and nothing has stalled for a while.
    // Returns the milliseconds until both held.
    double step(const QString& name, const std::function<void()>& action, const std::function<bool()>& done = {},
                int quietMs = 400, Shows shows = {})
    {
        m_dog.setStep(name);
        QElapsedTimer clock;
        clock.start();
        qint64 doneAt = -1;
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(2);
        QTimer::singleShot(0, &loop, [&] {
            m_paints.expect(std::move(shows));
            action();
            poll.start();
        });
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (doneAt < 0 && m_paints.seen() && (!done || done()))
                doneAt = clock.nsecsElapsed();
            const bool quiet = doneAt >= 0 && clock.nsecsElapsed() - doneAt > quietMs * 1'000'000LL
                               && m_dog.now() - m_dog.lastStallAt() > quietMs * 1'000'000LL;
            if (quiet || clock.elapsed() > 30000)
                loop.quit();
        });
        loop.exec();
        if (doneAt < 0) {
            std::fprintf(stderr, "step '%s' never reached its end\n", qPrintable(name));
            ++m_unfinished;
        }
        return doneAt / 1e6;
    }
    // Steps whose end never came: their figures, and the next steps' gaps, are not to be trusted.
    int unfinished() const { return m_unfinished; }

private:
    Watchdog& m_dog;
    PaintWatch m_paints;
    int m_unfinished = 0;
};

// The shown widget of a type, in any window; a hidden one, or one in a closing dialog, is not
// what a person sees.
template <class T>
T* findShown()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto* dialog = qobject_cast<AppDialog*>(top); dialog && dialog->isClosing())
            continue;
        QList<T*> all = top->findChildren<T*>();
        if (T* self = qobject_cast<T*>(top))
            all.prepend(self);
        for (T* found : all)
            if (found->isVisible())
                return found;
    }
    return nullptr;
}

// The shown widget of a type that holds w (or is w).
template <class T>
T* shownAround(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (T* found = qobject_cast<T*>(w))
            return found->isVisible() ? found : nullptr;
    return nullptr;
}

// A quick search typed into a letter at a time: each letter a step that ends when the suggestions
// of its text (after the pause) have been painted, then the text erased unless `erase` is false.
// Every query scans each stored name.
void typeIntoQuickSearch(Session& session, const QString& name, QuickSearchTextField* quick, const QString& word,
                         bool erase = true)
{
    AutocompleteField* field = quick->field();
    int answers = 0;
    const QMetaObject::Connection counting =
        QObject::connect(quick, &QuickSearchTextField::optionsGeometryChanged, quick, [&] { ++answers; });
    const Shows suggestionsPainted = [field](QWidget* w) {
        return field->optionsList() && w == field->optionsList()->viewport();
    };
    for (int n = 1; n <= word.size(); ++n) {
        const QString text = word.left(n);
        const int before = answers;
        session.step(QStringLiteral("%1: type '%2'").arg(name, text.back()),
                     [&] { QTest::keyClick(quick->lineEdit(), text.back().toLatin1()); },
                     [&] { return field->text() == text && answers > before && field->optionsVisible(); }, 400,
                     suggestionsPainted);
    }
    QObject::disconnect(counting);
    if (!erase)
        return;
    session.step(QStringLiteral("%1: erase").arg(name),
                 [&] {
                     quick->lineEdit()->selectAll();
                     QTest::keyClick(quick->lineEdit(), Qt::Key_Backspace);
                 },
                 [field] { return field->text().isEmpty() && !field->optionsVisible(); });
}

// The home screen's Ctrl+K quick search: opened by its key. Opened: the card has slid into
// place, been painted and its field holds the focus. Null when it did not open.
QuickSearchOverlay* openQuickSearchOverlay(Session& session, MyApp& window, const QString& name)
{
    auto* screen = window.findChild<HomeScreen*>();
    if (!screen || !screen->keys())
        return nullptr;
    QuickSearchOverlay* overlay = screen->keys()->quickSearch();
    screen->setFocus();
    session.step(QStringLiteral("%1: open").arg(name),
                 [&] { QTest::keyClick(window.windowHandle(), Qt::Key_K, Qt::ControlModifier); },
                 [overlay] { return overlay->isVisible() && overlay->progress() >= 1 && overlay->field()->lineEdit()->hasFocus(); },
                 400, [overlay](QWidget* w) { return w == overlay->card() || overlay->card()->isAncestorOf(w); });
    return overlay->field()->lineEdit()->hasFocus() ? overlay : nullptr;
}

// The Ctrl+K quick search over the start page: opened by its key, a name typed and erased,
// closed by Escape. The steps' names start with `name`.
bool useQuickSearchOverlay(Session& session, MyApp& window, const QString& word,
                           const QString& name = QStringLiteral("Ctrl+K quick search"))
{
    QuickSearchOverlay* overlay = openQuickSearchOverlay(session, window, name);
    if (!overlay)
        return false;
    typeIntoQuickSearch(session, name, overlay->field(), word);
    session.step(QStringLiteral("%1: close").arg(name),
                 [&] { QTest::keyClick(overlay->field()->lineEdit(), Qt::Key_Escape); },
                 [overlay] { return !overlay->isVisible(); });
    return true;
}

// The longest turn of the UI thread, in CPU milliseconds, within the steps whose name starts so.
double longestTurnMs(const Watchdog& dog, const QString& prefix)
{
    double longest = 0;
    for (const auto& [step, cpuMs] : dog.turns())
        if (step.startsWith(prefix))
            for (const double ms : cpuMs)
                longest = std::max(longest, ms);
    return longest;
}

// The kept profile in a private home, with nothing leaving this machine; false when it could not
// be made.
bool useChartProfile()
{
    const QString profile = bench::chartProfile(kCharts);
    if (profile.isEmpty())
        return false;
    bench::copyTree(profile, QDir::homePath());
    // Nothing leaves this machine: the update check and the place search ask a closed port.
    QSettings prefs;
    prefs.setValue(QStringLiteral("vendorHost"), QStringLiteral("https://127.0.0.1:9"));
    prefs.setValue(QStringLiteral("placeSearch.host"), QStringLiteral("https://127.0.0.1:9"));
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
    return true;
}

} // namespace
