// The window's stalls: the real window, built by the composition root on a profile of 50,000
// stored charts, driven through a session (start, a name typed into the start page's quick
// search and erased, the same in the Ctrl+K quick search, the chart browser, a name typed and
// erased, scrolling, a chart opened, zoom, every technique frame, a place typed in the chart
// editor, the drawer opened and closed, the import wizard opened with its folder dialog and
// closed, a chart opened from the Ctrl+K list by Enter) while a watchdog on the UI thread ticks every 4 ms. Every gap between two ticks above
// 16 ms is a stall, reported with the step that was running and the UI thread's own CPU time
// within it (a gap with little CPU time was the machine, not the program; busy_stalls counts the
// gaps with more than 16 ms of it). A step ends when its result has been painted and the UI thread has
// been quiet for a while, so that each gap counts against the step that caused it.
//
// The profile is made once by tools/demo's generator and kept in the build folder
// (bench_profiles/charts-50000); every run works on a copy of it.
#include "bench_support.h"
#include "window_session.h"
#include "app/composition_root.h"
#include "core/app.h"
#include "core/db.h"
#include "storage/horoscope_manager.h"
#include "ui/browser/list_layout.h"
#include "ui/import/import_horoscopes_page.h"
#include "ui/navigation/chart_actions.h"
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
#include "ui/window/app_drawer.h"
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
#include <QFileDialog>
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

// The wizard's "Choose folder" after its first format: the toolkit's folder dialog, opened and
// closed by Escape, then the wizard back at its formats. The dialog runs a loop of its own until
// it closes, so its closing is a step started from inside that loop once its opening has ended.
// Opened: the dialog has been painted.
bool chooseFolderSteps(Session& session, const Watchdog& dog, ImportHoroscopesPage* wizard)
{
    session.step(QStringLiteral("import wizard: choose a format"),
                 [&] { QTest::mouseClick(wizard->formatButtons().first(), Qt::LeftButton); },
                 [wizard] { return wizard->step() == 1 && wizard->chooseFolderButton()->isVisible(); });
    // Asked every 2 ms: the modal widget, not a search of every window's children.
    const auto shownDialog = [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible() ? dialog : nullptr;
    };
    qint64 openedAt = -1;
    bool closed = false;
    QTimer closer;
    closer.setInterval(2);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QFileDialog* dialog = shownDialog();
        // The opening's step ends at this same quiet.
        if (!dialog || openedAt < 0 || dog.now() - openedAt < 450'000'000LL
            || dog.now() - dog.lastStallAt() < 450'000'000LL)
            return;
        closer.stop();
        session.step(QStringLiteral("import wizard: close the folder dialog"),
                     [&] { QTest::keyClick(dialog, Qt::Key_Escape); }, [&] { return !shownDialog(); });
        closed = true;
    });
    session.step(
        QStringLiteral("import wizard: open the folder dialog"),
        [&] {
            QPushButton* choose = wizard->chooseFolderButton();
            // Clicked from the loop, so that this step watches while the dialog's own loop runs.
            QTimer::singleShot(0, choose, [choose] { QTest::mouseClick(choose, Qt::LeftButton); });
            closer.start();
        },
        [&] {
            if (!shownDialog())
                return false;
            if (openedAt < 0)
                openedAt = dog.now();
            return true;
        },
        400, [&](QWidget* w) { return shownAround<QFileDialog>(w) != nullptr; });
    if (!closed)
        return false;
    session.step(QStringLiteral("import wizard: back to the formats"),
                 [&] { QTest::mouseClick(wizard->leadingButton(), Qt::LeftButton); },
                 [wizard] { return wizard->step() == 0; });
    return wizard->step() == 0;
}

} // namespace

// One session; the counters are the stalls above 16 and 100 ms, the worst, the milliseconds
// from the click to the browser's list shown, and from the window's creation to its first idle,
// and the longest turn of the UI thread in any opening or first keystroke.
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
            session.step(QStringLiteral("quick search: click the field"),
                         [&] { QTest::mouseClick(quick->lineEdit(), Qt::LeftButton); },
                         [&] { return quick->lineEdit()->hasFocus(); });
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

        // The drawer opened by the menu button and closed by a click beside its panel. Opened:
        // its panel has been painted.
        {
            QToolButton* menu = nullptr;
            for (QToolButton* b : screen->findChildren<QToolButton*>(QStringLiteral("mainMenuButton")))
                if (b->isVisible())
                    menu = b;
            DrawerHost* drawer = screen->drawerHost();
            if (!menu || !drawer) {
                state.SkipWithError("no menu button for the drawer");
                return;
            }
            session.step(QStringLiteral("open the drawer"), [&] { QTest::mouseClick(menu, Qt::LeftButton); },
                         [drawer] { return drawer->isOpen(); }, 400,
                         [drawer](QWidget* w) { return drawer->drawer() && drawer->drawer()->isAncestorOf(w); });
            session.step(QStringLiteral("close the drawer"),
                         [&] {
                             QTest::mouseClick(drawer, Qt::LeftButton, {},
                                               QPoint(AppDrawer::kWidth + (drawer->width() - AppDrawer::kWidth) / 2,
                                                      drawer->height() / 2));
                         },
                         [drawer] { return !drawer->isOpen(); });
        }

        // The import wizard opened as the drawer opens it and closed by Escape. Opened: its
        // dialog's fade is over.
        session.step(QStringLiteral("open the import wizard"),
                     [&] { ChartActions::push(window.get(), QStringLiteral("/import"), false); },
                     [] {
                         const ImportHoroscopesPage* wizard = findShown<ImportHoroscopesPage>();
                         const AppDialog* dialog = wizard ? AppDialog::of(wizard) : nullptr;
                         return wizard && (!dialog || !dialog->transition());
                     });
        if (ImportHoroscopesPage* wizard = findShown<ImportHoroscopesPage>()) {
            if (!wizard->formatButtons().isEmpty() && !chooseFolderSteps(session, dog, wizard)) {
                state.SkipWithError("the folder dialog did not open and close");
                return;
            }
            session.step(QStringLiteral("close the import wizard"),
                         [&] { QTest::keyClick(AppDialog::of(wizard) ? static_cast<QWidget*>(AppDialog::of(wizard)) : wizard,
                                               Qt::Key_Escape); },
                         [] { return findShown<ImportHoroscopesPage>() == nullptr; });
        } else {
            state.SkipWithError("the import wizard did not open");
            return;
        }

        // A stored chart opened from the Ctrl+K list: a name typed, a row taken by the arrow key
        // and opened by Enter. Opened: the overlay has gone and the wheel has been
        // painted with the chosen chart.
        {
            const QString name = QStringLiteral("Ctrl+K to a chart");
            QuickSearchOverlay* overlay = openQuickSearchOverlay(session, *window, name);
            if (!overlay) {
                state.SkipWithError("the Ctrl+K quick search did not open over the chart");
                return;
            }
            typeIntoQuickSearch(session, name, overlay->field(), QStringLiteral("Anna"), false);
            QLineEdit* edit = overlay->field()->lineEdit();
            const int highlighted = overlay->field()->field()->highlighted();
            session.step(QStringLiteral("%1: take a row by the arrow key").arg(name),
                         [&] { QTest::keyClick(edit, Qt::Key_Down); },
                         [&] { return overlay->field()->field()->highlighted() != highlighted; });
            const HoroscopePtr before = HoroscopeManager::current();
            session.step(QStringLiteral("%1: open it by Enter").arg(name), [&] { QTest::keyClick(edit, Qt::Key_Return); },
                         [&] { return !overlay->isVisible() && HoroscopeManager::current() != before; }, 400,
                         wheelPainted());
            if (HoroscopeManager::current() == before) {
                state.SkipWithError("Enter on the Ctrl+K list opened no chart");
                return;
            }
        }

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
        // Every opening (of an overlay, a frame, a page, a dialog) and every first keystroke in a
        // field: each a person's action that must answer within a frame.
        double openingsWorst = 0;
        std::printf("Each opening's and first keystroke's longest turn, UI thread CPU:\n");
        bool browserTyped = false;
        for (const auto& [step, cpuMs] : dog.turns()) {
            const bool firstInBrowser = step.startsWith(QStringLiteral("type '")) && !browserTyped;
            browserTyped = browserTyped || firstInBrowser;
            if (!step.contains(QStringLiteral("open")) && !step.contains(QStringLiteral("click the field"))
                && !step.contains(QStringLiteral("first letter")) && !step.endsWith(QStringLiteral("type 'A'"))
                && !firstInBrowser)
                continue;
            const double worst = cpuMs.isEmpty() ? 0 : *std::max_element(cpuMs.begin(), cpuMs.end());
            openingsWorst = std::max(openingsWorst, worst);
            std::printf("  %6.1f ms  %s\n", worst, qPrintable(step));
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
        state.counters["openings_longest_turn_ms"] = openingsWorst;
        // Every keystroke, answer and opening of either quick search within a frame.
        state.counters["quick_search_longest_turn_ms"] =
            std::max(longestTurnMs(dog, QStringLiteral("quick search")), longestTurnMs(dog, QStringLiteral("Ctrl+K")));
        window.reset();
    }
}
BENCHMARK(BM_WindowSessionStalls)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
