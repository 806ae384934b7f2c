#pragma once
// The program's one composition root. The start-up order of the UI thread and every hook
// between the layers are set here and nowhere else: a layer below declares what it needs
// from above (a listener, a starter) and this root fills it in.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace orvelle {

class ChartSync;
class MyApp;
class StartupDialogs;

class CompositionRoot {
public:
    // The dialogs answer start-up's questions and show a failed step; without them a damaged
    // chart database fails start-up and a failure is only logged.
    explicit CompositionRoot(StartupDialogs* dialogs = nullptr);
    // Stops every worker and lets go of the window's hooks.
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    // The start-up of the UI thread, in order: the application's names (they name the
    // preferences store and the support folder); the desktop flag and the title "Orvelle";
    // the application-support folder; `claimProfile`, given that folder; the preferences store;
    // then runSteps. A failing step is logged as "Start-up failed: ...", shown through the
    // dialogs and thrown; the window must not open then. The user's choice to quit
    // (StartupDeclined) is logged and thrown without a second message. Once per run.
    // False when `claimProfile` refused the profile: nothing was written then, and the window
    // must not open.
    // At exit (aboutToQuit) every worker thread is stopped and joined.
    // The ephemeris files and the gazetteer are copied on workers meanwhile (see runSteps).
    bool start(const std::function<bool(const QString& supportFolder)>& claimProfile = {});

    // Calls `done` on the UI thread, with `context` alive, once start's copies have ended (their
    // notices, if any, wait in StartupNotices); soon when they have.
    void whenCopiesReady(QObject* context, std::function<void()> done);

    // The window of the run: the pages the router and the home screen build are registered
    // with the parts they are built from, the root view made with the stored theme mode and our
    // own caption (frameless), and attached; the taskbar shows App's progress through the
    // window's services. After start.
    std::unique_ptr<MyApp> createWindow();

    // The window follows App's title from now on, and shows what start-up repaired.
    void attachWindow(QWidget& window);
    // Shows on the window what waits in StartupNotices, each notice until the user closes it; one
    // of the chart database goes also once a sign-in or a sign-out replaces that file.
    static void showNotices(QWidget& window);

    // The steps after the members that are set once per run, so that they can run again on
    // the same folder: settings from the preferences store (defaults when absent or
    // unreadable); the language and its texts; the signed-in account; the ephemeris files
    // and path; the time-zone database; the databases (a damaged chart database goes to the
    // dialogs' question); the open-chart manager. With `onWorker` the ephemeris copy and the
    // gazetteer are handed to it as jobs to run on another thread, and a computation or a
    // gazetteer connection waits for its job. Needs App::supportPath. Throws on the first
    // failing step. What was repaired on the way waits in StartupNotices for the window.
    static void runSteps(StartupDialogs* dialogs = nullptr,
                         const std::function<void(std::function<void()>)>& onWorker = {});

    // Copies the ephemeris files that are missing or damaged into `folder`, App::getEpheFilesPath
    // when empty (the damaged ones kept aside), and points the ephemeris there; logs the step.
    // When the copy cannot be made the ephemeris reads the packaged files instead, with a
    // notice. Returns the names copied.
    static QStringList installEphemeris(QString folder = {});

    // Makes sure the system's time-zone database is there; an Error when it holds no zones.
    static void loadTimeZones();

    // The chart synchronisation of the run: the online layer's, for the account signed in when
    // it is asked; with none signed in it offers nothing and never counts as a sync.
    static std::shared_ptr<ChartSync> makeChartSync();

private:
    StartupDialogs* m_dialogs = nullptr;
    // The run's chart synchronisation, for the window and the after-save hook.
    std::shared_ptr<ChartSync> m_sync;
    // The copies start makes on workers, and what waits for their end.
    class StartupCopies;
    std::unique_ptr<StartupCopies> m_copies;
};

} // namespace orvelle
