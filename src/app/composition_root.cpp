#include "app/composition_root.h"

#include "calc/ephemeris.h"
#include "calc/ephemeris_repair.h"
#include "calc/threads.h"
#include "core/app.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/settings/settings.h"
#include "core/settings/settings_notice.h"
#include "core/text/texts.h"
#include "online/sync.h"
#include "online/user.h"
#include "storage/databases.h"
#include "storage/events.h"
#include "storage/ephemeris_files.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "ui/widgets/controls/quick_search_field.h"
#include "ui/widgets/style/theme_host.h"
#include "ui/widgets/overlays/toast.h"
#include "ui/navigation/chart_actions.h"
#include "ui/window/chart_sync.h"
#include "ui/window/home_screen.h"
#include "ui/window/main_page.h"
#include "ui/window/my_app.h"
#include "ui/print/print_preview_screen.h"
#include "ui/rectification/rectification_pages.h"
#include "ui/returns/returns_pages.h"
#include "ui/import/import_horoscopes_page.h"
#include "ui/rectification/primary_correction_page.h"
#include "ui/views/tables/table_support.h"
#include "ui/window/window_edges.h"
#include "ui/widgets/input/enter_key_guard.h"
#include "ui/widgets/input/keyboard_focus_mark.h"
#include "ui/widgets/input/wheel_guard.h"
#include "ui/transits/transit_pages.h"
#include "storage/horoscopes.h"
#include "storage/startup_notices.h"
#include "app/startup_dialogs.h"
#include "ui/dialogs/sync_dialog.h"
#include "ui/dialogs/open_synastry_dialog.h"
#include "ui/browser/open_horoscope_page.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/editing/life_events_dialog.h"
#include "ui/editing/notebook_page.h"
#include "ui/editing/notes_page.h"
#include "ui/settings/directions_settings_page.h"
#include "ui/settings/settings_home_page.h"
#include "ui/account/login_screen.h"
#include "ui/window/app_window_caption.h"
#include "wheel/fonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QSet>
#include <QTimeZone>
#include <QWidget>

#include <memory>
#include <mutex>
#include <thread>

namespace orvelle {

namespace {

// The window that shows what was repaired while it is up.
QPointer<QWidget>& noticeWindow()
{
    static QPointer<QWidget> window;
    return window;
}

// Stays until read; a notice of the chart database also goes once a sign-in or a sign-out has
// put another file in that one's place, which it no longer speaks of.
void showNotice(QWidget* window, const QString& text)
{
    Toast* shown = toast(window, text, ToastType::error, ToastLife::untilClosed);
    if (!shown || !StartupNotices::ofChartFile(text))
        return;
    auto replaced = std::make_shared<ScopedSubscription>(Events::on([shown = QPointer<Toast>(shown)](const Event& e) {
        if (shown && (e.name == QLatin1String("user.signed_in") || e.name == QLatin1String("user.signed_out")))
            shown->dismiss();
    }));
    // Listens as long as the notice lives.
    QObject::connect(shown, &QObject::destroyed, [replaced] {});
}

// Any thread: start-up shows the notice when the window is not up yet. A dialog over the window
// shows it too, since it hides the window's own; the window's stays after the dialog has gone.
void tellRepaired(const QString& text, bool ofChartFile = false)
{
    if (ofChartFile)
        StartupNotices::addOfChartFile(text);
    else
        StartupNotices::add(text);
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {
            QWidget* window = noticeWindow();
            if (!window)
                return;
            QWidget* over = QApplication::activeModalWidget();
            if (!over)
                over = QApplication::activeWindow();
            if (over && over->window() == window->window())
                over = nullptr;
            for (const QString& notice : StartupNotices::take()) {
                showNotice(window, notice);
                if (over)
                    showNotice(over, notice);
            }
        }, Qt::QueuedConnection);
}

// A copy the library found damaged while its size and time still match the record (start-up
// hashes only a copy whose size or time changed): every file of its period is checked against what
// was shipped and renewed, once per file, since the library's message may name a sound one.
std::function<bool(const QString&, const QString&)> ephemerisRepair(const QString& folder)
{
    struct State {
        std::mutex mutex;
        QSet<QString> tried, renewed;
    };
    auto state = std::make_shared<State>();
    return [state, folder](const QString& used, const QString& name) {
        // The packaged files are not ours to mend.
        if (QDir(used).absolutePath() != QDir(folder).absolutePath())
            return false;
        std::lock_guard lock(state->mutex);
        bool renewed = false;
        for (const QString& file : EphemerisFiles::period(name)) {
            if (state->renewed.contains(file)) {
                renewed = true; // by another thread: read it again
                continue;
            }
            if (state->tried.contains(file))
                continue;
            state->tried.insert(file);
            QString aside;
            try {
                if (!EphemerisFiles::renew(EphemerisFiles::packagedFolder(), folder, file, &aside))
                    continue;
            } catch (const std::exception& e) {
                qCWarning(lcUi).noquote() << QStringLiteral("Ephemeris file %1 could not be renewed: %2")
                                                 .arg(file, QString::fromUtf8(e.what()));
                continue;
            }
            state->renewed.insert(file);
            renewed = true;
            const QString kept = aside.isEmpty() ? QString() : QFileInfo(aside).fileName();
            tellRepaired(Texts::pick(QStringLiteral("A(z) %1 efemerisz-fájl sérült volt, ezért új másolat készült róla; a "
                                                    "sérült ugyanabban a mappában megmaradt ezen a néven: %2"),
                                     QStringLiteral("The ephemeris file %1 was damaged and has been copied again; the "
                                                    "damaged one was kept in the same folder as %2"))
                             .arg(file, kept));
        }
        return renewed;
    };
}

} // namespace

// Copies of shipped files, tens of megabytes on a first start and a check of each copy on every
// later one: the window shows meanwhile, since it needs neither the ephemeris nor the gazetteer
// until a chart is computed or a place looked up, and those wait for their copy.
class CompositionRoot::StartupCopies {
public:
    ~StartupCopies()
    {
        for (std::thread& t : m_threads)
            t.join();
    }

    // On a thread of its own; the job must not throw.
    void run(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_running;
        }
        m_threads.emplace_back([this, job = std::move(job)] {
            job();
            std::vector<Waiter> waiters;
            {
                std::lock_guard lock(m_mutex);
                if (--m_running == 0)
                    waiters.swap(m_waiters);
            }
            for (Waiter& w : waiters)
                post(std::move(w));
        });
    }

    // On a thread of its own, which the waiters for the copies do not wait for; the job must
    // not throw.
    void runAside(std::function<void()> job) { m_threads.emplace_back(std::move(job)); }

    void whenDone(QObject* context, std::function<void()> done)
    {
        Waiter w{QPointer<QObject>(context), std::move(done)};
        {
            std::lock_guard lock(m_mutex);
            if (m_running > 0) {
                m_waiters.push_back(std::move(w));
                return;
            }
        }
        post(std::move(w));
    }

private:
    struct Waiter {
        QPointer<QObject> context;
        std::function<void()> done;
    };
    // To the UI thread, through the application object, which outlives the copies.
    static void post(Waiter w)
    {
        QMetaObject::invokeMethod(
            qApp,
            [w = std::move(w)] {
                if (w.context)
                    w.done();
            },
            Qt::QueuedConnection);
    }

    std::mutex m_mutex;
    int m_running = 0;
    std::vector<Waiter> m_waiters;
    std::vector<std::thread> m_threads; // started and joined on the UI thread
};

CompositionRoot::CompositionRoot(StartupDialogs* dialogs) : m_dialogs(dialogs) {}

CompositionRoot::~CompositionRoot()
{
    Fonts::waitForPrepare();
    m_copies.reset();
    WorkerThread::stopAll();
    App::setWindowTitleListener({});
    App::setProgressListener({});
    HoroscopeStore::setAfterSave({});
    // The merge was stopped with the workers: a save asked for during it is made before the
    // program ends, and goes to the account with the next run's sync.
    try {
        ChartActions::makeWaitingSaves();
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("The saves waiting at exit: ") + QString::fromUtf8(e.what());
    }
    // After the last save the chart database's log goes into the file, which then stands alone again.
    try {
        HoroscopeStore::closeFile();
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Closing the chart database: ") + QString::fromUtf8(e.what());
    }
    HoroscopeStore::setOnKeptAside({});
}

bool CompositionRoot::start(const std::function<bool(const QString&)>& claimProfile)
{
    try {
        QCoreApplication::setOrganizationName(QStringLiteral("Orvelle"));
        QCoreApplication::setApplicationName(QStringLiteral("Orvelle"));
        App::setDesktop(true);
        // The window shows this once it is attached.
        App::setTitle(QStringLiteral("Orvelle"));

        // The databases' folder is the support folder.
        DB::initPath();
        App::setSupportPath(DB::folder());
        if (claimProfile && !claimProfile(DB::folder()))
            return false;

        // The fonts are registered on a thread of their own while the settings and the databases
        // open and the window is built.
        Fonts::prepare();
        App::openKeyStorage();
        m_copies = std::make_unique<StartupCopies>();
        runSteps(m_dialogs, [this](std::function<void()> job) { m_copies->run(std::move(job)); });
        // The chart database's check, which its first save needs, read while nobody waits, and
        // only when the file changed since this program last found it sound.
        HoroscopeStore::setCheckRecord(QFileInfo(App::keyStorage().fileName()).absolutePath()
                                       + QStringLiteral("/horoscopes.db.checked"));
        if (HoroscopeStore::needsCheckAhead())
            m_copies->runAside([] {
                try {
                    HoroscopeStore::checkAhead();
                } catch (...) {
                }
            });

        m_sync = makeChartSync();
        // Every committed save starts a background chart sync.
        HoroscopeStore::setAfterSave([sync = m_sync] { sync->start(); });

        // Every worker is joined before the program ends.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { WorkerThread::stopAll(); });
        return true;
    } catch (const StartupDeclined& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Start-up ended by the user: ") + QString::fromUtf8(e.what());
        throw;
    } catch (const std::exception& e) {
        const QString why = QString::fromUtf8(e.what());
        qCWarning(lcUi).noquote() << QStringLiteral("Start-up failed: ") + why;
        // Started from a menu, the user sees no terminal: the reason is shown too.
        if (m_dialogs)
            m_dialogs->showFailure(why);
        throw;
    }
}

std::shared_ptr<ChartSync> CompositionRoot::makeChartSync()
{
    // The account's charts go to the vendor's service only while an account is signed in.
    return std::make_shared<ChartSync>([](SyncDone done) { Sync::horoscopes(std::move(done)); },
                                       SyncAccount{.session = []() -> std::optional<int> {
                                                       if (User::id == 0)
                                                           return std::nullopt;
                                                       return User::generation();
                                                   },
                                                   .lastImport = [] { return Sync::lastHoroscopeSync(); },
                                                   .failureReason = [] { return Sync::failureReason(); },
                                                   .partlyStored = [] { return Sync::partlyStored(); }},
                                       [] { Sync::cancel(); });
}

void CompositionRoot::whenCopiesReady(QObject* context, std::function<void()> done)
{
    if (m_copies)
        m_copies->whenDone(context, std::move(done));
    else
        QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
}

std::unique_ptr<MyApp> CompositionRoot::createWindow()
{
    HomeScreen::registerPage({.sync = m_sync,
                              .mainPage = &MainPage::build,
                              .quickSearch = [](QWidget* parent) { return new QuickSearch(true, parent); }});
    OpenHoroscopePage::registerPage();
    EditHoroscopeDialog::registerPage();
    LifeEventsDialog::registerPage();
    OpenSynastryDialog::registerPage();
    SettingsPage::registerPage();
    DirectionsSettingsPage::registerPages();
    registerTransitPages();
    registerTables();
    PrimaryCorrectionPage::registerFrame();
    ImportHoroscopesPage::registerPage();
    registerReturnPages();
    registerRectificationPages();
    NotesPage::registerPage();
    NotebookPage::registerFrame();
    PrintPreviewScreen::registerPage();
    LoginScreen::registerPage([](QWidget* title, QWidget* parent) -> QWidget* {
        const ThemeHost* host = ThemeHost::instance();
        return new AppWindowCaption(title, host ? host->brightness() : Brightness::light, parent);
    });
    WheelGuard::install();
    EnterKeyGuard::install();
    KeyboardFocusMark::install();
    MyAppOptions options;
    options.frameless = true;
    auto window = std::make_unique<MyApp>(ThemeHost::storedMode(), std::move(options));
    // Without the system's frame the window brings its own resize edges.
    new WindowEdges(window.get());
    attachWindow(*window);
    App::setProgressListener([w = QPointer<MyApp>(window.get())](double value) {
        if (w)
            w->windowServices().setProgress(value);
    });
    return window;
}

void CompositionRoot::showNotices(QWidget& window)
{
    for (const QString& notice : StartupNotices::take())
        showNotice(&window, notice);
}

void CompositionRoot::attachWindow(QWidget& window)
{
    noticeWindow() = &window;
    // A chart database that a save or a read of the run found damaged and kept aside.
    HoroscopeStore::setOnKeptAside([](const QString& notice) { tellRepaired(notice, true); });
    App::setWindowTitleListener([w = QPointer<QWidget>(&window)](const QString& title) {
        if (w)
            w->setWindowTitle(title);
    });
}

void CompositionRoot::runSteps(StartupDialogs* dialogs, const std::function<void(std::function<void()>)>& onWorker)
{
    // No language is chosen while the settings load, so settings that name none keep none (and
    // follow the platform at every start) until the user picks one.
    App::setCurrentLanguageCode(QString());
    Tr settingsNotice;
    loadSettingsTelling(settingsNotice);

    App::initLanguage(App::settings().languageCode);
    QLocale::setDefault(QLocale(App::currentLanguageCode()));
    Texts::init();
    if (!settingsNotice.en.isEmpty())
        StartupNotices::add(settingsNotice.text());

    // The signed-in account of an earlier run.
    User::init();

    if (onWorker) {
        QString folder;
        try {
            folder = App::getEpheFilesPath();
        } catch (const std::exception&) {
            // Left empty: the copy tries again, then falls back on the packaged files and says why.
        }
        eph::announceDefaultDataPath(folder.isEmpty() ? EphemerisFiles::packagedFolder() : folder);
        onWorker([folder] {
            try {
                installEphemeris(folder);
            } catch (...) {
                // installEphemeris falls back on its own; nothing may leave a computation waiting.
                eph::settleDefaultDataPath(EphemerisFiles::packagedFolder());
            }
        });
    } else {
        installEphemeris();
    }
    loadTimeZones();
    Horoscopes::KeepAsideQuestion ask;
    if (dialogs)
        ask = [dialogs](const QString& file, const QString& reason) {
            const bool keep = dialogs->askKeepAside(file, reason);
            qCWarning(lcUi).noquote() << QStringLiteral("Damaged chart database %1: the user chose to %2")
                                             .arg(file, keep ? QStringLiteral("keep it aside and start a new one")
                                                             : QStringLiteral("quit"));
            return keep;
        };
    Databases::init(ask, !onWorker);
    HoroscopeManager::init(ask);
    if (onWorker) {
        // After Databases::init, which sets the folder this reads.
        DB::holdOpen(DB::citiesFile);
        onWorker([] {
            try {
                Databases::initCities();
            } catch (...) {
            }
            DB::releaseOpen(DB::citiesFile);
        });
    }

}

QStringList CompositionRoot::installEphemeris(QString folder)
{
    QStringList copied;
    QStringList keptAside;
    try {
        if (folder.isEmpty())
            folder = App::getEpheFilesPath();
        qCInfo(lcUi).noquote() << QStringLiteral("Ephemeris init: ") + folder;
        copied = EphemerisFiles::install(EphemerisFiles::packagedFolder(), folder, &keptAside);
    } catch (const std::exception& e) {
        // Every chart still computes from the packaged files; the copy is tried again next start.
        const QString packaged = EphemerisFiles::packagedFolder();
        qCWarning(lcUi).noquote() << QStringLiteral("Ephemeris files could not be copied (%1); reading them from %2")
                                         .arg(QString::fromUtf8(e.what()), packaged);
        StartupNotices::add(Texts::pick(QStringLiteral("Az efemerisz-fájlok nem másolhatók: %1"),
                                        QStringLiteral("The ephemeris files could not be copied: %1"))
                                .arg(QString::fromUtf8(e.what())));
        eph::setDamagedFileRepair({});
        eph::setDefaultDataPath(packaged);
        return copied;
    }
    if (!copied.isEmpty())
        qCInfo(lcUi).noquote() << QStringLiteral("Ephemeris files copied: %1").arg(copied.size());
    eph::setDamagedFileRepair(ephemerisRepair(folder));
    for (const QString& aside : keptAside)
        StartupNotices::add(Texts::pick(QStringLiteral("Sérült efemerisz-fájl helyére új másolat került; a sérült ugyanabban a "
                                                       "mappában megmaradt: %1"),
                                        QStringLiteral("A damaged ephemeris file was copied again; the damaged one was kept in "
                                                       "the same folder as %1"))
                                .arg(QFileInfo(aside).fileName()));
    eph::setDefaultDataPath(folder);
    return copied;
}

void CompositionRoot::loadTimeZones()
{
    const int zones = int(QTimeZone::availableTimeZoneIds().size());
    if (zones == 0)
        throw Error(QStringLiteral("The system time-zone database is missing (install tzdata)"));
    qCInfo(lcUi).noquote() << QStringLiteral("Time zones: %1").arg(zones);
}

} // namespace orvelle
