// The window's stalls: the real window, built by the composition root on a profile of 50,000
// stored charts, driven through a session (start, a name typed into the start page's quick
// search and erased, the same in the Ctrl+K quick search, the chart browser, a name typed and erased, scrolling, a chart opened,
// zoom, every technique frame, a place typed in the chart editor)
// while a watchdog on the UI thread ticks every 4 ms. Every gap between two ticks above 16 ms is
// a stall, reported with the step that was running and the UI thread's own CPU time within it (a
// gap with little CPU time was the machine, not the program; busy_stalls counts the gaps with
// more than 16 ms of it). A step ends when its result has been painted and the UI thread has
// been quiet for a while, so that each gap counts against the step that caused it.
//
// The profile is made once by tools/demo's generator and kept in the build folder
// (bench_profiles/charts-50000); every run works on a copy of it.
#include "bench_support.h"
#include "app/composition_root.h"
#include "core/app.h"
#include "core/db.h"
#include "ui/browser/list_layout.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/editing/edit_horoscope_page.h"
#include "ui/browser/open_horoscope_page.h"
#include "ui/frames/frame_container.h"
#include "ui/frames/frame_menu.h"
#include "ui/frames/main_controller.h"
#include "ui/navigation/app_router.h"
#include "ui/views/astrogram_page.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/controls/quick_search_field.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/window/home_page.h"
#include "ui/window/home_screen.h"
#include "ui/window/home_screen_keys.h"
#include "ui/window/my_app.h"
#include "ui/window/quick_search_overlay.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace orvelle;

namespace {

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

// A profile folder holding the generated charts, made once per build folder.
QString chartProfile()
{
    const QString profile = QStringLiteral(ORVELLE_BINARY_DIR "/bench_profiles/charts-%1").arg(kCharts);
    if (QFile::exists(profile + QStringLiteral("/done")))
        return profile;
    QDir(profile).removeRecursively();
    std::fprintf(stderr, "making the profile of %d charts in %s (once)\n", kCharts, qPrintable(profile));
    QProcess fill;
    fill.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fill.start(QStringLiteral("/bin/bash"), {QStringLiteral(ORVELLE_SOURCE_DIR "/tools/demo/fill-demo-charts.sh"),
                                            profile, QString::number(kCharts)});
    fill.waitForFinished(-1);
    if (fill.exitCode() != 0)
        return {};
    QFile done(profile + QStringLiteral("/done"));
    done.open(QIODevice::WriteOnly);
    return profile;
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
    // perf records only while a step whose name holds ORVELLE_PERF_STEP runs.
    static void profileStep(const QString& step)
    {
        static const QByteArray fifo = qgetenv("ORVELLE_PERF_CTL");
        static const QString wanted = QString::fromLocal8Bit(qgetenv("ORVELLE_PERF_STEP"));
        static bool on = false;
        const bool want = !fifo.isEmpty() && !wanted.isEmpty() && step.contains(wanted);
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

// A paint of the wheel's drawing.
Shows wheelPainted()
{
    return [](QWidget* w) {
        AstrogramPage* page = shownAround<AstrogramPage>(w);
        return page && page->view() && (w == page->view() || page->view()->isAncestorOf(w));
    };
}

void wheel(QWidget* target, int notches)
{
    const QPoint at = target->rect().center();
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
}

// A quick search typed into a letter at a time: each letter a step that ends when the suggestions
// of its text (after the pause) have been painted, then the text erased. Every query scans each
// stored name.
void typeIntoQuickSearch(Session& session, const QString& name, QuickSearchTextField* quick, const QString& word)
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
    session.step(QStringLiteral("%1: erase").arg(name),
                 [&] {
                     quick->lineEdit()->selectAll();
                     QTest::keyClick(quick->lineEdit(), Qt::Key_Backspace);
                 },
                 [field] { return field->text().isEmpty() && !field->optionsVisible(); });
    QObject::disconnect(counting);
}

// The home screen's Ctrl+K quick search over the start page: opened by its key, a name typed
// and erased, closed by Escape. Opened: the card has slid into place, been painted and its
// field holds the focus.
bool useQuickSearchOverlay(Session& session, MyApp& window, const QString& word)
{
    auto* screen = window.findChild<HomeScreen*>();
    if (!screen || !screen->keys())
        return false;
    QuickSearchOverlay* overlay = screen->keys()->quickSearch();
    const QString name = QStringLiteral("Ctrl+K quick search");
    screen->setFocus();
    session.step(QStringLiteral("%1: open").arg(name),
                 [&] { QTest::keyClick(window.windowHandle(), Qt::Key_K, Qt::ControlModifier); },
                 [overlay] { return overlay->isVisible() && overlay->progress() >= 1 && overlay->field()->lineEdit()->hasFocus(); },
                 400, [overlay](QWidget* w) { return w == overlay->card() || overlay->card()->isAncestorOf(w); });
    if (!overlay->field()->lineEdit()->hasFocus())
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
    const QString profile = chartProfile();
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

// One session; the counters are the stalls above 16 and 100 ms, the worst, the milliseconds
// from the click to the browser's list shown, and from the window's creation to its first idle.
static void BM_WindowSessionStalls(benchmark::State& state)
{
    if (!useChartProfile()) {
        state.SkipWithError("the chart profile could not be made");
        return;
    }
    for (auto _ : state) {
        Watchdog dog;
        Session session(dog);
        CompositionRoot root;
        std::unique_ptr<MyApp> window;
        QElapsedTimer startClock;
        startClock.start();
        root.start();
        window = root.createWindow();
        window->resize(1600, 1000);
        dog.start();
        const double beforeShow = startClock.nsecsElapsed() / 1e6;
        const double startMs =
            beforeShow + session.step(QStringLiteral("start"), [&] { window->show(); }, [&] { return window->isVisible(); },
                                      600, [&](QWidget* w) { return w->window() == window.get(); });

        auto* home = window->findChild<HomePage*>();
        auto* open = home ? home->findChild<QPushButton*>(QStringLiteral("homeOpen")) : nullptr;
        if (!open) {
            state.SkipWithError("no open button on the start page");
            return;
        }
        // The start page's quick search, then the Ctrl+K one over the start page.
        if (auto* quick = home->findChild<QuickSearchTextField*>()) {
            QTest::mouseClick(quick->lineEdit(), Qt::LeftButton);
            typeIntoQuickSearch(session, QStringLiteral("quick search"), quick, QStringLiteral("Anna"));
        }
        if (!useQuickSearchOverlay(session, *window, QStringLiteral("Anna"))) {
            state.SkipWithError("the Ctrl+K quick search did not open");
            return;
        }

        // Shown: the dialog's opening fade is over and the list has been painted with every chart
        // in it (not the spinner, not an empty list before its rows came).
        OpenHoroscopePage* browser = nullptr;
        const double browserMs = session.step(
            QStringLiteral("open the chart browser"), [&] { QTest::mouseClick(open, Qt::LeftButton); },
            [&] {
                browser = findShown<OpenHoroscopePage>();
                const AppDialog* dialog = browser ? AppDialog::of(browser) : nullptr;
                return browser && dialog && !dialog->transition() && browser->rowsShown() && browser->listLayout()
                       && browser->listLayout()->isVisible() && browser->listLayout()->charts().size() >= kCharts;
            },
            400, [](QWidget* w) {
                auto* list = qobject_cast<ListLayout*>(w->parentWidget());
                return list && w == list->viewport() && list->isVisible() && shownAround<OpenHoroscopePage>(list)
                       && !list->charts().isEmpty() && list->charts().size() >= kCharts;
            });
        if (!browser) {
            state.SkipWithError("the browser did not open");
            return;
        }
        QLineEdit* search = browser->searchField();
        ListLayout* list = browser->listLayout();
        // The list narrows within the keystroke; the step ends when the list is painted so.
        const Shows listPainted = [list](QWidget* w) { return w == list->viewport(); };
        for (const QString& letter : {QStringLiteral("a"), QStringLiteral("n"), QStringLiteral("n"), QStringLiteral("a")})
            session.step(QStringLiteral("type '%1'").arg(letter),
                         [&] { QTest::keyClick(search, letter.at(0).toLatin1()); }, {}, 400, listPainted);
        for (int i = 0; i < 4; ++i)
            session.step(QStringLiteral("erase a letter"), [&] { QTest::keyClick(search, Qt::Key_Backspace); }, {}, 400,
                         listPainted);
        session.step(QStringLiteral("scroll by the wheel"), [&] { wheel(list->viewport(), -10); }, {}, 400, listPainted);
        session.step(QStringLiteral("scroll to the middle"),
                     [&] { list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2); }, {}, 400,
                     listPainted);
        session.step(QStringLiteral("scroll to the end"),
                     [&] { list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum()); }, {}, 400,
                     listPainted);
        // Opened: the browser's dialog has gone and the wheel has been painted.
        session.step(QStringLiteral("open a chart from the list"),
                     [&] {
                         const ChartList& shown = list->charts();
                         const QRect row = list->rowRect(shown.isEmpty() ? nullptr : shown.last().get());
                         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
                     },
                     [&] { return findShown<AstrogramPage>() != nullptr && !findShown<OpenHoroscopePage>(); }, 400,
                     wheelPainted());
        AstrogramPage* wheelPage = findShown<AstrogramPage>();
        if (!wheelPage) {
            state.SkipWithError("no wheel after opening a chart");
            return;
        }
        // What a person sees once the chart is open, to compare two builds by.
        if (const QString shot = qEnvironmentVariable("ORVELLE_CHART_SHOT"); !shot.isEmpty())
            window->grab().save(shot);
        session.step(QStringLiteral("zoom in"), [&] { QTest::mouseClick(wheelPage->zoomInButton(), Qt::LeftButton); },
                     {}, 400, wheelPainted());
        session.step(QStringLiteral("zoom out"), [&] { QTest::mouseClick(wheelPage->zoomOutButton(), Qt::LeftButton); },
                     {}, 400, wheelPainted());
        session.step(QStringLiteral("fit"), [&] { QTest::mouseClick(wheelPage->fitButton(), Qt::LeftButton); }, {}, 400,
                     wheelPainted());

        auto* screen = window->findChild<HomeScreen*>();
        for (const FrameMenuEntry& entry : FrameMenu::shownEntries()) {
            // The synastry asks for a partner first; a dialog route is not a wheel.
            if (entry.isDivider() || entry.id == QStringLiteral("synastry") || !AppRouter::canOpen(entry.id))
                continue;
            // Open: the frame's panel is shown and something in it painted; closed: no panel is
            // left and the wheel has been painted in the room it gave back.
            session.step(QStringLiteral("open the %1 frame").arg(entry.en),
                         [&] { screen->mainController()->showFrame(entry.id, entry.label()); },
                         [] { return findShown<FrameContainer>() != nullptr; }, 600,
                         [](QWidget* w) { return shownAround<FrameContainer>(w) != nullptr; });
            session.step(QStringLiteral("close the %1 frame").arg(entry.en), [&] { screen->mainController()->showFrame(); },
                         [] { return findShown<FrameContainer>() == nullptr; }, 400, wheelPainted());
        }

        // The chart editor's place field: the first letter (the gazetteer's first search, its
        // widest), then the rest of "Sydney" typed fast, a key every 60 ms, each superseding the
        // search before it. A step ends when the options of its text have been painted.
        EditHoroscopeDialog* editor = nullptr;
        session.step(QStringLiteral("open the chart editor"), [&] { EditHoroscopeDialog::show(window.get()); },
                     [&] {
                         editor = findShown<EditHoroscopeDialog>();
                         const AppDialog* dialog = editor ? AppDialog::of(editor) : nullptr;
                         return dialog && !dialog->transition();
                     });
        if (!editor) {
            state.SkipWithError("the chart editor did not open");
            return;
        }
        AutocompleteField* place = editor->page()->placeField()->field();
        const auto optionsOf = [place](const QString& text) {
            return [place, text] {
                return place->text() == text && place->optionsVisible() && !place->options().isEmpty();
            };
        };
        const Shows optionsPainted = [place](QWidget* w) {
            return place->optionsList() && w == place->optionsList()->viewport();
        };
        place->lineEdit()->setFocus();
        session.step(QStringLiteral("type a place's first letter"),
                     [&] { QTest::keyClick(place->lineEdit(), 'S'); },
                     optionsOf(QStringLiteral("S")), 400, optionsPainted);
        session.step(
            QStringLiteral("type the rest of the place fast"),
            [&] {
                const QString rest = QStringLiteral("ydney");
                for (int i = 0; i < rest.size(); ++i)
                    QTimer::singleShot(60 * i, place, [place, c = rest.at(i)] { QTest::keyClick(place->lineEdit(), c.toLatin1()); });
            },
            optionsOf(QStringLiteral("Sydney")), 400, optionsPainted);
        session.step(QStringLiteral("erase the place"),
                     [&] {
                         place->lineEdit()->selectAll();
                         QTest::keyClick(place->lineEdit(), Qt::Key_Backspace);
                     },
                     [place] { return place->text().isEmpty() && !place->optionsVisible(); });
        session.step(QStringLiteral("close the chart editor"), [&] { QTest::mouseClick(editor->cancelButton(), Qt::LeftButton); },
                     [] { return findShown<EditHoroscopeDialog>() == nullptr; });

        int over100 = 0;
        int busy = 0;
        double worst = 0;
        std::printf("UI-thread gaps above 16 ms:\n");
        for (const Stall& s : dog.stalls()) {
            std::printf("  %7.1f ms (UI thread CPU %6.1f ms, other threads %6.1f ms)  %s\n", s.wallMs, s.cpuMs,
                        s.otherCpuMs, qPrintable(s.step));
            over100 += s.wallMs > 100;
            busy += s.cpuMs > 16;
            worst = std::max(worst, s.wallMs);
        }
        std::printf("  %lld in all\n", static_cast<long long>(dog.stalls().size()));
        if (qEnvironmentVariableIsSet("ORVELLE_TURNS")) {
            std::printf("Each step's worst turn and its turns above 2 ms, UI thread CPU:\n");
            for (const auto& [step, cpuMs] : dog.turns()) {
                QStringList each;
                for (const double ms : cpuMs)
                    each.append(QString::number(ms, 'f', 1));
                const double worst = cpuMs.isEmpty() ? 0 : *std::max_element(cpuMs.begin(), cpuMs.end());
                std::printf("  %6.1f ms  %s  (%s)\n", worst, qPrintable(step), qPrintable(each.join(QStringLiteral(" "))));
            }
        }
        // In plain milliseconds: the counters below abbreviate thousands ("1.3k").
        std::printf("the browser's list shown %.1f ms after the click; the window idle %.1f ms after its creation\n",
                    browserMs, startMs);
        std::fflush(stdout);
        state.counters["stalls"] = double(dog.stalls().size());
        state.counters["stalls_over_100ms"] = over100;
        // Gaps in which the UI thread itself computed for more than a frame: the program's own,
        // whatever the machine's load did to the rest.
        state.counters["busy_stalls"] = busy;
        state.counters["worst_ms"] = worst;
        state.counters["browser_open_ms"] = browserMs;
        state.counters["start_to_idle_ms"] = startMs;
        state.counters["unfinished_steps"] = session.unfinished();
        // Every keystroke, answer and opening of either quick search within a frame.
        state.counters["quick_search_longest_turn_ms"] =
            std::max(longestTurnMs(dog, QStringLiteral("quick search")), longestTurnMs(dog, QStringLiteral("Ctrl+K")));
        window.reset();
    }
}
BENCHMARK(BM_WindowSessionStalls)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The Ctrl+K quick search alone, as a user types into it over the start page of the real window:
// opened, "Anna" typed a letter at a time and erased, closed, three times. longest_turn_ms is the
// UI thread's longest turn of CPU in any of it (the watchdog ticks every 4 ms), busy_turns the
// turns above a frame.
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
            if (!useQuickSearchOverlay(session, *window, QStringLiteral("Anna"))) {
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
        state.counters["busy_turns"] = busy;
        state.counters["unfinished_steps"] = session.unfinished();
        window.reset();
    }
}
BENCHMARK(BM_CtrlKQuickSearchTurns)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
