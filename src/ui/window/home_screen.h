#pragma once
// The one screen of the main window: our own caption (the window is frameless) with the
// toolbar, the drawer, and the body: the start page while no chart is current, else the main
// page. It is where the open charts meet the wheel: it listens to the open-chart manager's
// streams, the before-close handshake and the event bus, and hands titles, results and types
// to the wheel controller. It keeps the window open on close while charts are unsaved.
#include "storage/events.h"
#include "storage/horoscope.h"
#include "storage/stream.h"
#include "ui/frames/main_controller.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace orvelle {

class AppDrawer;
class ChartSync;
class AppWindowCaption;
class DrawerHost;
class HomePage;
class HomeScreenKeys;
class InputClock;
class HoroscopeName;
class Toast;
class Toolbar;
class AstrogramController;
class WindowServices;

// The main page as the home screen hosts it; the page with its tabs and frames is built by the
// builder the home screen is given.
struct MainPageSlot {
    QWidget* widget = nullptr;
    // Rebuilds the page now; called on every rebuild of the home screen.
    std::function<void()> rebuild;
    // Makes, while idle, what the page's first frame would otherwise make in its opening turn.
    std::function<void()> prepare;
};
struct MainPageContext {
    MainController* controller = nullptr;
    // Asks for the main page's rebuild; the requests of one turn come to one rebuild, made
    // with the screen's own. None: the page rebuilds at once.
    std::function<void()> requestRebuild;
    // Makes the rebuild asked for now rather than in a later turn.
    std::function<void()> flushRebuild;
    std::function<void()> onFrameShown;
    std::function<void()> onStepper;
    // Whether the radix-stepper banner is shown (the wheel's stepper button then hides).
    std::function<bool()> isStepperBannerShown;
};
using MainPageBuilder = std::function<MainPageSlot(QWidget* parent, const MainPageContext& context)>;

using QuickSearchBuilder = std::function<QWidget*(QWidget* parent)>;

// What the home screen is given by whoever registers it (the composition root, or a test with
// its own parts).
struct HomeScreenServices {
    // The run's chart synchronisation; none: nothing can be synchronised.
    std::shared_ptr<ChartSync> sync;
    // Milliseconds since the epoch for the quick-action pause; none: the system clock.
    std::function<qint64()> clock;
    // The present instant of the current transit; none: the computer's clock.
    InstantClock now;
    // Builds the main page (the tabs and frames of the current chart); none: the body stays empty.
    MainPageBuilder mainPage;
    // Builds the start page's quick search of the stored charts; none: the start page has none.
    QuickSearchBuilder quickSearch;
};

class HomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWide = 700;
    static constexpr int kWider = 1000;
    static constexpr int kCaptionHeight = 50;
    // Header band of the main page below the title: 48 + 56 + 32 + 7.
    static constexpr int kViewportReserve = 143;

    explicit HomeScreen(HomeScreenServices services = {}, QWidget* parent = nullptr);
    ~HomeScreen() override;

    // Registers the home screen as the root view's first page and the "/home" page.
    static void registerPage(HomeScreenServices services = {});

    bool isWide() const;
    bool isFullScreen() const { return m_fullScreen; }
    int buildCount() const { return m_buildCount; }
    MainController* mainController() { return &m_mainController; }
    // Shortcuts, quick search, full screen and the stepper banner.
    HomeScreenKeys* keys() const { return m_keys; }
    // The area between the header and the body that shows the stepper banner.
    QWidget* messageArea() const { return m_messageArea; }

    AppWindowCaption* caption() const { return m_caption; }
    Toolbar* toolbar() const;
    QToolButton* menuButton() const;
    DrawerHost* drawerHost() const { return m_drawerHost; }
    AppDrawer* drawer() const { return m_drawer; }
    HomePage* homePage() const { return m_homePage; }
    QWidget* mainPage() const { return m_main.widget; }
    // The narrow layout's title text ("Orvelle :: Orvelle").
    QLabel* narrowTitle() const { return m_narrowTitle; }
    QWidget* rightMenuSlot() const;

    void openDrawer();
    void doSave();
    void doSync();
    void toggleFullScreen(std::optional<bool> value = std::nullopt);

    // The window's close: asks when any open chart holds changes no save was asked for, or a
    // page or dialog holds typed work; saves asked for during a sync's merge are made first.
    void onWindowClose(std::function<void(bool proceed)> answer);

signals:
    void rebuilt();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class HomeScreenKeys;
    void init();
    // The window's services; none outside the program's window.
    WindowServices* windowServices() const;
    void firstFrame();
    // Asks for a rebuild: every request until the posted rebuild runs comes to one, made from
    // the state of that moment.
    void rebuild();
    void requestMainRebuild();
    void schedule();
    void flushRebuild();
    void rebuildNow();
    void rebuildMain();
    void buildHeader();
    void updateHeader();
    // Whether it rebuilt the main page.
    bool updateBody();
    // Builds the main page, hidden, when there is none yet.
    void ensureMainPage();
    // Runs the idle warm-up's step `next`, and the one after it a little later; a step due just
    // after a click or a key waits.
    void prepareStep(std::vector<std::function<void()>> steps, std::size_t next);
    AppDrawer* makeDrawer();
    void onOpen(const HoroscopeOpenEvent& e);
    void onSwitch(const SwitchEvent& e);
    void onBeforeClose(const BeforeCloseEventPtr& e);
    void onClosed();
    void askUnsaved(const RadixHoroscopePtr& chart);
    void askNotebook(const RadixHoroscopePtr& chart);
    // Quits once no save waits for the sync's merge, under a box that says so meanwhile.
    void closeAfterWaitingSaves(std::function<void(bool proceed)> quit);

    AstrogramController* m_wheel;
    MainController m_mainController;
    bool m_fullScreen = false;
    bool m_headerVisible = true;
    bool m_firstFrameDone = false;
    bool m_wideBuilt = false;
    bool m_headerBuilt = false;
    int m_buildCount = 0;
    bool m_rebuildPosted = false;
    bool m_screenDirty = false;
    bool m_mainDirty = false;
    // While the warm-up runs: when a person last clicked, typed or scrolled.
    InputClock* m_inputClock = nullptr;

    QWidget* m_header = nullptr;
    AppWindowCaption* m_caption = nullptr;
    QWidget* m_captionTitle = nullptr;
    QWidget* m_appBar = nullptr;
    Toolbar* m_wideToolbar = nullptr;
    Toolbar* m_narrowToolbar = nullptr;
    QToolButton* m_wideMenu = nullptr;
    QToolButton* m_narrowMenu = nullptr;
    QWidget* m_wideRight = nullptr;
    QWidget* m_narrowRight = nullptr;
    QLabel* m_narrowTitle = nullptr;
    QLabel* m_narrowIcon = nullptr;
    QStackedWidget* m_body = nullptr;
    std::shared_ptr<ChartSync> m_sync;
    MainPageBuilder m_mainBuilder;
    HomePage* m_homePage = nullptr;
    MainPageSlot m_main;
    DrawerHost* m_drawerHost = nullptr;
    AppDrawer* m_drawer = nullptr;
    QWidget* m_messageArea = nullptr;
    HomeScreenKeys* m_keys = nullptr;

    ScopedSubscription m_openSub;
    ScopedSubscription m_changeSub;
    ScopedSubscription m_switchSub;
    ScopedSubscription m_beforeCloseSub;
    ScopedSubscription m_closeSub;
    ScopedSubscription m_eventSub;
    // The notice of each open chart whose life events could not be read: it goes with its chart.
    QList<std::pair<std::weak_ptr<Horoscope>, QPointer<Toast>>> m_unreadNotices;
    // "astrogram.changed" raised here and not yet delivered back: the screen has rebuilt for
    // them already.
    int m_ownWheelChanges = 0;
};

} // namespace orvelle
