#pragma once
// The program's one composition root. The start-up order of the UI thread and every hook
// between the layers are set here and nowhere else: a layer below declares what it needs
// from above (a listener, a starter) and this root fills it in.
#include <QStringList>
#include <memory>

class QWidget;

namespace orvelle {

class MyApp;

class CompositionRoot {
public:
    CompositionRoot() = default;
    // Stops every worker and lets go of the window's hooks.
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    // The start-up of the UI thread, in order: the application's names (they name the
    // preferences store and the support folder); the desktop flag and the title "Orvelle";
    // the application-support folder; the preferences store; then runSteps. A failing step is
    // logged as "Start-up failed: ..." and thrown; the window must not open then. Once per run.
    // At exit (aboutToQuit) every worker thread is stopped and joined.
    void start();

    // The window of the run: the pages the router and the home screen build are registered,
    // the root view made with the stored theme mode and our own caption (frameless), and
    // attached. After start.
    std::unique_ptr<MyApp> createWindow();

    // The window follows App's title from now on, and the taskbar shows App's progress.
    void attachWindow(QWidget& window);

    // The steps after the members that are set once per run, so that they can run again on
    // the same folder: settings from the preferences store (defaults when absent or
    // unreadable); the language and its texts; the signed-in account; the ephemeris files
    // and path; the time-zone database; the databases; the open-chart manager. Needs
    // App::supportPath. Throws on the first failing step.
    static void runSteps();

    // Copies the ephemeris files that are missing or truncated into App::getEpheFilesPath
    // and points the ephemeris there; logs the step. Returns the names copied.
    static QStringList installEphemeris();

    // Makes sure the system's time-zone database is there; an Error when it holds no zones.
    static void loadTimeZones();
};

} // namespace orvelle
