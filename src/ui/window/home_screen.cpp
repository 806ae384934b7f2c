#include "ui/window/home_screen.h"

#include "core/app.h"
#include "core/heap.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "online/sync.h"
#include "storage/close_manager.h"
#include "storage/horoscope_manager.h"
#include "storage/notebook_entry.h"
#include "ui/dialogs/drop_notebook_dialog.h"
#include "ui/dialogs/save_changes_dialog.h"
#include "ui/dialogs/unsaved_horoscope_dialog.h"
#include "ui/dialogs/waiting_saves_dialog.h"
#include "ui/window/app_drawer.h"
#include "ui/navigation/app_router.h"
#include "ui/window/app_window_caption.h"
#include "ui/navigation/chart_actions.h"
#include "ui/window/chart_sync.h"
#include "ui/widgets/controls/folder_dialog.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui/frames/frame_container.h"
#include "ui/frames/frame_menu.h"
#include "ui/frames/wheel_title.h"
#include "ui/window/home_page.h"
#include "ui/window/home_screen_keys.h"
#include "ui/window/quick_search_overlay.h"
#include "ui/window/my_app.h"
#include "ui/widgets/platform/geolocation.h"
#include "ui/widgets/platform/window_services.h"
#include "ui/widgets/style/icons.h"
#include "ui/window/toolbar.h"
#include "ui/rectification/primary_correction_page.h"
#include "ui/rectification/primary_directions_page.h"
#include "ui/transits/transits_page.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/alert_dialogs.h"
#include "ui/widgets/style/app_style.h"
#include "ui/widgets/glyphs/glyph_grid.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/places/location_box.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/overlays/toast.h"
#include "ui/widgets/overlays/typed_work.h"
#include "wheel/astrogram_controller.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// The events of an opened chart that could not be read, which its saves keep as stored: named as
// the sync names the charts it refused, a few, each on one line.
QString unreadEventsNotice(const QList<UnreadLifeEvent>& unread)
{
    Sync::Refused named;
    for (const UnreadLifeEvent& e : unread)
        named.add(e.name.trimmed().isEmpty() ? Texts::pick(QStringLiteral("Névtelen esemény"),
                                                            QStringLiteral("Unnamed life event"))
                                             : e.name);
    const QLocale hungarian(QLocale::Hungarian);
    const QLocale english(QLocale::English);
    QString hu;
    QString en;
    if (named.count == 1) {
        hu = QStringLiteral("A horoszkóp egyik életeseménye nem olvasható; tárolt formájában megmarad: ");
        en = QStringLiteral("A life event of the chart cannot be read; it is kept as stored: ");
    } else if (named.count <= named.names.size()) {
        hu = QStringLiteral("A horoszkóp néhány életeseménye nem olvasható; ezek tárolt formájukban megmaradnak: ");
        en = QStringLiteral("Some life events of the chart cannot be read; they are kept as stored: ");
    } else {
        hu = QStringLiteral("A horoszkóp %1 életeseménye nem olvasható; ezek tárolt formájukban megmaradnak; az első %2: ")
                 .arg(hungarian.toString(named.count), hungarian.toString(named.names.size()));
        en = QStringLiteral("%1 life events of the chart cannot be read; they are kept as stored; the first %2: ")
                 .arg(english.toString(named.count), english.toString(named.names.size()));
    }
    return Texts::pick(hu, en) + named.names.join(QStringLiteral(", "));
}

const QEvent::Type kRebuildEvent = QEvent::Type(QEvent::registerEventType());
// After the main page is built: the pieces the frame pages share are made this much later, and
// this far apart, so that each is a short turn of its own.
constexpr int kPrepareDelayMs = 300;
constexpr int kPrepareStepMs = 50;
// A step waits this long after a person's input: due at once, it landed in the turn that answers
// the input (the chart browser's opening, 2-3 ms more).
constexpr int kPrepareQuietMs = 150;
// What a session's first editor, chart and lists take from the window thread's heap, and how
// much of it is paged in a turn.
constexpr std::size_t kHeapAhead = std::size_t(24) << 20;
constexpr std::size_t kHeapAheadStep = std::size_t(2) << 20;

// The faces the header and the tab bar first draw when a chart opens (the tab bar's two lines,
// the open-charts counter, the menus' items), each loaded and its glyphs drawn once while idle:
// a face's first use reads it from the font files.
void prepareFaces(const QFont& base, std::initializer_list<std::pair<int, QFont::Weight>> faces)
{
    static const QString glyphs =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÁÉÍÓÖŐÚÜŰ abcdefghijklmnopqrstuvwxyzáéíóöőúüű0123456789:.-");
    QImage scratch(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&scratch);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const auto& [pixels, weight] : faces) {
        QFont f = base;
        f.setPixelSize(pixels);
        f.setWeight(weight);
        const QFontMetrics metrics(f);
        metrics.height();
        metrics.averageCharWidth();
        p.setFont(f);
        p.drawText(QPointF(0, 4), glyphs);
    }
}

// The toolbar's icons of an open chart, in the looks they are first painted in.
void prepareChartIcons(const QColor& color, qreal dpr)
{
    for (const Icon icon : {Icon::edit, Icon::save, Icon::print, Icon::note})
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            Icons::icon(icon, color, 22).pixmap(QSize(22, 22), dpr, mode);
    // The frame menu and the tab bar draw in the theme's text colour where the theme sets one.
    const QColor text = ThemeData::current().textColor.value_or(color);
    for (const Icon icon : {Icon::place, Icon::clock})
        Icons::pixmap(icon, 20, text, dpr);
    Icons::icon(Icon::moreActions, text).pixmap(QSize(24, 24), dpr);
    Icons::icon(Icon::dropDown, text, 20).pixmap(QSize(20, 20), dpr);
}

// The wheel page's floating controls.
void prepareWheelIcons(const QColor& color, qreal dpr)
{
    for (const Icon icon : {Icon::fitOutline, Icon::zoomOut, Icon::zoomIn})
        Icons::shadowed(icon, color).pixmap(QSize(24, 24), dpr);
    Icons::icon(Icon::measure, color, 24).pixmap(QSize(24, 24), dpr);
    Icons::icon(Icon::stepper, AppStyle::onFabColor(ThemeData::current()), 24).pixmap(QSize(24, 24), dpr);
}

// The quit question over the modified charts and the typed work, named: Cancel keeps the
// window, Discard quits without saving, Save takes and saves everything and quits. Typed work
// that Save cannot take as it stands is left open by Save, which then keeps the window; when
// nothing else is to be saved, Save waits, the reasons on hover. A notebook alone has nothing
// Save could keep: Save is not offered.
SaveChangesDialog* quitQuestion(const QStringList& names, const QStringList& problems, bool somethingToSave)
{
    const QString reasons = problems.join(QLatin1Char('\n'));
    auto* dialog = new SaveChangesDialog(
        Texts::pick(QStringLiteral("Kilépés megerősítése"), QStringLiteral("Confirm quit")),
        Texts::pick(QStringLiteral("Biztosan ki akarsz lépni az alkalmazásból?"),
                    QStringLiteral("Are you sure you want to quit the application?")),
        names, somethingToSave ? QString() : reasons);
    if (!somethingToSave && reasons.isEmpty())
        dialog->saveButton()->hide();
    if (somethingToSave && !reasons.isEmpty())
        dialog->saveButton()->setToolTip(Texts::pick(QStringLiteral("Nem menthető még, nyitva marad:\n"),
                                                     QStringLiteral("Cannot be saved yet, stays open:\n"))
                                         + reasons);
    dialog->setObjectName(QStringLiteral("quitConfirmDialog"));
    return dialog;
}

// What a page or dialog holds typed that Save can take as it stands, and what it cannot take
// yet: a name and the reasons.
struct TypedWorkAtQuit {
    QList<QPointer<QWidget>> takeable;
    QStringList left;
    QStringList leftProblems;
};

TypedWorkAtQuit typedWorkAt(QWidget* window)
{
    TypedWorkAtQuit found;
    for (TypedWork* work : TypedWork::within(window)) {
        if (!work->hasTypedWork())
            continue;
        if (const QString problem = work->typedWorkProblem(); !problem.isEmpty()) {
            found.left << work->typedWorkName();
            found.leftProblems << problem;
        } else if (auto* widget = dynamic_cast<QWidget*>(work)) {
            found.takeable << widget;
        }
    }
    return found;
}

// Takes the typed work in, one holder after another, each through its own OK with the
// questions it asks; `done` gets false as soon as one is kept (a question's Cancel, a failure).
void takeTypedWork(QList<QPointer<QWidget>> pending, std::function<void(bool taken)> done)
{
    while (!pending.isEmpty()) {
        auto* work = dynamic_cast<TypedWork*>(pending.takeFirst().data());
        if (!work || !work->hasTypedWork())
            continue;
        work->saveTypedWork([pending, done](bool saved) {
            if (saved)
                takeTypedWork(pending, done);
            else
                done(false);
        });
        return;
    }
    done(true);
}

// Whether the open chart holds changes that no save asked for will keep: a chart whose save
// waits for the sync's merge with what it holds now loses nothing when it is left.
bool unsavedBeyondWaiting(const HoroscopePtr& chart)
{
    if (!chart->isModified)
        return false;
    if (const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(chart))
        return !ChartActions::waitsAsItStands(radix);
    if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(chart)) {
        bool waits = false;
        for (const RadixHoroscopePtr& half : {pair->inner, pair->outer}) {
            if (!half || !half->isModified)
                continue;
            if (!ChartActions::waitsAsItStands(half))
                return true;
            waits = true;
        }
        return !waits;
    }
    return true;
}

// Saves every modified chart among the open ones (a pair's modified charts); false when a save
// failed, which the save has shown. A save the sync's merge makes wait is made once it has let
// go: the caller says so and waits for it.
bool saveModifiedCharts(QWidget* context)
{
    bool saved = true;
    auto save = [&](const RadixHoroscopePtr& radix) {
        if (!ChartActions::saveUnlessWaiting(context, radix))
            saved = false;
    };
    for (const HoroscopePtr& chart : HoroscopeManager::horoscopes()) {
        if (!chart->isModified)
            continue;
        if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(chart)) {
            save(pair->inner);
            save(pair->outer);
        } else {
            save(std::dynamic_pointer_cast<RadixHoroscope>(chart));
        }
    }
    return saved;
}

QToolButton* menuButton(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("mainMenuButton"));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(44, 40);
    b->setIconSize(QSize(24, 24));
    // While a chart sync runs, a 30 x 30 ring turns around the menu icon.
    auto* ring = new BusySpinner(30, b, 3);
    ring->setObjectName(QStringLiteral("syncIndicator"));
    ring->move((b->width() - ring->width()) / 2, (b->height() - ring->height()) / 2);
    ring->hide();
    return b;
}

} // namespace

// When the person last clicked, typed or scrolled, anywhere in the application.
class InputClock : public QObject {
public:
    explicit InputClock(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }
    ~InputClock() override { qApp->removeEventFilter(this); }
    bool quietFor(int ms) const { return !m_since.isValid() || m_since.elapsed() >= ms; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            m_since.start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QElapsedTimer m_since;
};

void HomeScreen::registerPage(HomeScreenServices services)
{
    AppRouter::registerPage(QStringLiteral("HomeScreen"),
                            [services](const RouteSettings& settings) {
                                return new HomeScreen(services,
                                                      settings.argument<QWidget*>(QStringLiteral("parent")).value_or(nullptr));
                            });
}

HomeScreen::HomeScreen(HomeScreenServices services, QWidget* parent)
    : QWidget(parent), m_wheel(&AstrogramController::instance()),
      m_sync(services.sync ? std::move(services.sync) : std::make_shared<ChartSync>()),
      m_mainBuilder(std::move(services.mainPage))
{
    setObjectName(QStringLiteral("homeScreen"));
    setAttribute(Qt::WA_StyledBackground);
    followWheelTitle(this, QStringLiteral("Összevetés"), QStringLiteral("Synastry"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("homeHeader"));
    // Its caption buttons, toolbar and chart menus stay clear of notices.
    ToastHost::keepToastsBelow(m_header);
    auto* headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    column->addWidget(m_header);
    m_messageArea = new QWidget(this);
    m_messageArea->setObjectName(QStringLiteral("messageArea"));
    new QVBoxLayout(m_messageArea);
    m_messageArea->layout()->setContentsMargins(0, 0, 0, 0);
    m_messageArea->hide();
    column->addWidget(m_messageArea);
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("homeBody"));
    column->addWidget(m_body, 1);
    m_homePage = new HomePage(m_sync, std::move(services.quickSearch), m_body, services.now);
    m_body->addWidget(m_homePage);
    // The main page is built once the start page has been drawn, apart from that frame, so
    // that opening the first chart only shows it.
    m_homePage->installEventFilter(this);
    m_drawerHost = new DrawerHost(this);

    QPointer<HomeScreen> self(this);
    // Keeping the window open is switched on once the event loop runs (the window's close then
    // comes here first).
    QTimer::singleShot(0, this, [this] { guarded(this, [&] { init(); }); });

    m_openSub = HoroscopeManager::onOpen().listen([self](const HoroscopeOpenEvent& e) {
        if (self)
            guarded(self, [&] { self->onOpen(e); });
    });
    m_changeSub = HoroscopeManager::onChange().listen([self](const HoroscopePtr& h) {
        if (!self)
            return;
        guarded(self, [&] {
            // The wheel's result is what the tables, the header, print and export show: another
            // open chart's change (an edit from the open list, a database kept aside) leaves it
            // on the current chart, and only the marks of the strip and the header follow.
            if (h != HoroscopeManager::current()) {
                self->rebuild();
                return;
            }
            if (const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(h)) {
                self->m_wheel->setResult(radix->result);
                ++self->m_ownWheelChanges;
                Events::trigger(QStringLiteral("astrogram.changed"));
            }
            self->rebuild();
        });
    });
    m_switchSub = HoroscopeManager::onSwitch().listen([self](const SwitchEvent& e) {
        if (self)
            guarded(self, [&] { self->onSwitch(e); });
    });
    m_beforeCloseSub = CloseManager::onBeforeClose().listen([self](const BeforeCloseEventPtr& e) {
        if (self)
            guarded(self, [&] { self->onBeforeClose(e); });
    });
    m_closeSub = HoroscopeManager::onClose().listen([self](const HoroscopePtr&) {
        if (self)
            guarded(self, [&] { self->onClosed(); });
    });
    m_eventSub = Events::on([self](const Event& e) {
        if (!self)
            return;
        guarded(self, [&] {
            if (e.name == QStringLiteral("astrogram.changed")) {
                if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(HoroscopeManager::current()))
                    App::setTitle(pair->name());
                if (self->m_ownWheelChanges > 0)
                    --self->m_ownWheelChanges;
                else
                    self->rebuild();
            } else if (e.name == QStringLiteral("frame.closed")) {
                if (HoroscopeManager::isNotEmpty()) {
                    self->rebuild();
                    self->m_wheel->fitScreen(AstrogramController::defaultInsets());
                }
            } else if (e.name == QStringLiteral("user.signed_in")) {
                // The account's new, empty chart database is filled as at the start; before the
                // first frame, that frame's sync does it.
                if (self->m_firstFrameDone)
                    self->doSync();
            } else if (e.name == QStringLiteral("user.signed_out") || e.name == QStringLiteral("sync.started")
                       || e.name == QStringLiteral("sync.ready")) {
                self->rebuild();
            }
            // Anything else, "settings.changed" included, leaves the screen alone.
        });
    });

    m_mainController.setCurrentTableTitle(Texts::pick(QStringLiteral("Fényszögek"), QStringLiteral("Aspects")));
    m_keys = new HomeScreenKeys(this, std::move(services.clock), std::move(services.now));
    rebuildNow();
}

HomeScreen::~HomeScreen()
{
    if (MyApp* root = MyApp::of(this))
        root->setCloseGuard({});
}

WindowServices* HomeScreen::windowServices() const
{
    MyApp* root = MyApp::of(this);
    return root ? &root->windowServices() : nullptr;
}

void HomeScreen::init()
{
    if (MyApp* root = MyApp::of(this)) {
        root->windowServices().setPreventClose(true);
        QPointer<HomeScreen> self(this);
        root->setCloseGuard([self](std::function<void(bool)> answer) {
            WindowServices* services = self ? self->windowServices() : nullptr;
            if (!services || !services->isPreventClose()) {
                answer(true);
                return;
            }
            self->onWindowClose(std::move(answer));
        });
    }
    rebuild();
}

void HomeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_firstFrameDone) {
        m_firstFrameDone = true;
        QTimer::singleShot(0, this, [this] { guarded(this, [&] { firstFrame(); }); });
    }
}

void HomeScreen::firstFrame()
{
    if (WindowServices* services = windowServices())
        services->setBrightness(ThemeData::current().brightness());
    doSync();
    const QWidget* w = window();
    m_wheel->viewportSize = QSizeF(w->width(), w->height() - kViewportReserve);
}

bool HomeScreen::isWide() const
{
    return window()->width() >= kWide;
}

Toolbar* HomeScreen::toolbar() const
{
    return isWide() ? m_wideToolbar : m_narrowToolbar;
}

QToolButton* HomeScreen::menuButton() const
{
    return isWide() ? m_wideMenu : m_narrowMenu;
}

QWidget* HomeScreen::rightMenuSlot() const
{
    return isWide() ? m_wideRight : m_narrowRight;
}

void HomeScreen::buildHeader()
{
    // Both layouts are built once; the width decides which shows.
    const ThemeData& theme = ThemeData::current();
    const QColor text = palette().color(QPalette::WindowText);

    m_captionTitle = new QWidget();
    m_captionTitle->setFixedHeight(kCaptionHeight);
    auto* titleRow = new QHBoxLayout(m_captionTitle);
    titleRow->setContentsMargins(0, 0, 15, 0);
    titleRow->setSpacing(0);
    m_wideMenu = ::orvelle::menuButton(m_captionTitle);
    titleRow->addWidget(m_wideMenu);
    m_wideToolbar = new Toolbar(true, m_captionTitle);
    titleRow->addWidget(m_wideToolbar, 1);
    // The frame menu group goes here while a chart is current.
    m_wideRight = new QWidget(m_captionTitle);
    m_wideRight->setObjectName(QStringLiteral("rightMenuSlot"));
    new QHBoxLayout(m_wideRight);
    m_wideRight->layout()->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(m_wideRight);
    m_wideRight->layout()->addWidget(new FrameMenu(&m_mainController, this, true, m_wideRight));
    m_narrowIcon = new QLabel(m_captionTitle);
    m_narrowIcon->setContentsMargins(12, 0, 10, 0);
    titleRow->insertWidget(0, m_narrowIcon);
    m_narrowTitle = new QLabel(m_captionTitle);
    m_narrowTitle->setObjectName(QStringLiteral("narrowTitle"));
    m_narrowTitle->setTextFormat(Qt::RichText);
    titleRow->insertWidget(1, m_narrowTitle, 1);

    m_caption = new AppWindowCaption(m_captionTitle, theme.brightness(), m_header);
    m_caption->setFixedHeight(kCaptionHeight);
    m_header->layout()->addWidget(m_caption);

    m_appBar = new QWidget(m_header);
    m_appBar->setObjectName(QStringLiteral("narrowAppBar"));
    m_appBar->setAttribute(Qt::WA_StyledBackground);
    auto* barColumn = new QVBoxLayout(m_appBar);
    barColumn->setContentsMargins(0, 0, 0, 0);
    barColumn->setSpacing(0);
    auto* topLine = new QFrame(m_appBar);
    topLine->setObjectName(QStringLiteral("headerDivider"));
    topLine->setFixedHeight(1);
    barColumn->addWidget(topLine);
    auto* bar = new QWidget(m_appBar);
    bar->setFixedHeight(55);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(0);
    m_narrowMenu = ::orvelle::menuButton(bar);
    barRow->addWidget(m_narrowMenu);
    m_narrowToolbar = new Toolbar(false, bar);
    barRow->addWidget(m_narrowToolbar, 1);
    m_narrowRight = new QWidget(bar);
    m_narrowRight->setObjectName(QStringLiteral("rightMenuSlot"));
    new QHBoxLayout(m_narrowRight);
    m_narrowRight->layout()->setContentsMargins(0, 0, 0, 0);
    barRow->addWidget(m_narrowRight);
    m_narrowRight->layout()->addWidget(new FrameMenu(&m_mainController, this, false, m_narrowRight));
    barColumn->addWidget(bar);
    auto* bottomLine = new QFrame(m_appBar);
    bottomLine->setObjectName(QStringLiteral("headerDivider"));
    bottomLine->setFixedHeight(1);
    barColumn->addWidget(bottomLine);
    m_header->layout()->addWidget(m_appBar);

    for (QToolButton* b : {m_wideMenu, m_narrowMenu}) {
        b->setToolTip(Texts::pick(QStringLiteral("Főmenü"), QStringLiteral("Main menu")));
        Icons::setIcon(b, Icon::menu, text, 24);
        connect(b, &QToolButton::clicked, this, [this] { guarded(this, [&] { openDrawer(); }); });
    }
    m_headerBuilt = true;
}

void HomeScreen::updateHeader()
{
    if (!m_headerBuilt)
        buildHeader();
    const bool wide = isWide();
    const bool chart = HoroscopeManager::current() != nullptr;
    const ThemeData& theme = ThemeData::current();
    m_caption->setBrightness(theme.brightness());
    // What leaves goes before what comes: showing a widget lays its window out at once, and a
    // header holding both layouts for that moment asked the window for the width of both.
    const std::pair<QWidget*, bool> parts[] = {
        {m_wideMenu, wide},     {m_wideToolbar, wide}, {m_wideRight, wide && chart}, {m_narrowIcon, !wide},
        {m_narrowTitle, !wide}, {m_appBar, !wide},     {m_narrowRight, !wide && chart},
    };
    for (const auto& [part, shown] : parts)
        if (!shown)
            part->setVisible(false);
    for (const auto& [part, shown] : parts)
        if (shown)
            part->setVisible(true);
    if (chart)
        if (auto* group = rightMenuSlot()->findChild<FrameMenu*>())
            group->rebuild();
    m_header->setFixedHeight(wide ? 106 - 56 : 107);
    if (wide)
        m_wideToolbar->rebuild();
    else
        m_narrowToolbar->rebuild();
    const bool dark = theme.brightness() == Brightness::dark;
    // The same picture again would still lay out and repaint the label.
    const QPixmap icon = Icons::asset(dark ? QStringLiteral("assets/icons/icon_dark.svg") : QStringLiteral("assets/icons/icon.svg"),
                                      20, devicePixelRatioF());
    if (icon.cacheKey() != m_narrowIcon->pixmap().cacheKey())
        m_narrowIcon->setPixmap(icon);
    m_narrowTitle->setText(App::title().toHtmlEscaped() + QStringLiteral(" :: Orvel<b>le</b>"));
    const QColor text = palette().color(QPalette::WindowText);
    const bool syncing = m_sync->running();
    for (QToolButton* b : {m_wideMenu, m_narrowMenu}) {
        Icons::setIcon(b, Icon::menu, text, 24);
        b->setToolTip(Texts::pick(QStringLiteral("Főmenü"), QStringLiteral("Main menu")));
        if (auto* ring = b->findChild<QWidget*>(QStringLiteral("syncIndicator")))
            ring->setVisible(syncing);
    }
}

void HomeScreen::ensureMainPage()
{
    if (m_main.widget)
        return;
    MainPageContext context;
    context.controller = &m_mainController;
    QPointer<HomeScreen> self(this);
    context.onFrameShown = [self] {
        if (self) {
            self->m_headerVisible = false;
            self->rebuild();
        }
    };
    context.onStepper = [self] {
        if (self)
            guarded(self, [&] { self->m_keys->toggleStepper(); });
    };
    context.isStepperBannerShown = [self] { return self && self->m_keys->stepperBanner() != nullptr; };
    context.requestRebuild = [self] {
        if (self)
            self->requestMainRebuild();
    };
    context.flushRebuild = [self] {
        if (self)
            self->flushRebuild();
    };
    m_main = m_mainBuilder ? m_mainBuilder(m_body, context) : MainPageSlot{new QWidget(m_body)};
    m_body->addWidget(m_main.widget);
    // Styled while hidden, not in the turn that first shows it.
    m_main.widget->ensurePolished();
    // What the frame pages share is made while idle, a piece per turn once the window's own first
    // turns are over, not in the turn that opens the first frame or chart. Each step runs from
    // this screen's own timer, so only while it stands.
    std::vector<std::function<void()>> steps = {
        // The clear button a field takes as it is first focused (the start page's quick search,
        // the Ctrl+K one): its pictures are read from the style's files the first time.
        [] { QLineEdit().setClearButtonEnabled(true); },
        // The Ctrl+K card's style, made as it first opened.
        [this] {
            if (m_keys && m_keys->quickSearch())
                m_keys->quickSearch()->prepare();
        },
        // The drawer's entries and their looks, made and styled as it first opened.
        [this] {
            if (!m_drawer)
                makeDrawer()->ensurePolished();
        },
        // The positioning source the chart editor's location button first asks, whose plugins
        // load as it is made.
        [] { Geolocation::instance(); },
        // The chart editor's place field: its icons, looks and network access, first read as
        // the editor opened.
        [] { PlacesAutocomplete::prepare(); },
        [] { GlyphGrid::prepare(false); },
        [] { GlyphGrid::prepare(true); },
        [] { LocationBox::prepare(); },
        [] { FrameContainer::prepare(); },
        [this] {
            if (m_main.prepare)
                m_main.prepare();
        },
        [] { PrimaryCorrectionPage::prepare(); },
        [] { PrimaryDirectionsPage::prepare(); },
        [] { TransitsPage::prepare(0); },
        [] { TransitsPage::prepare(1); },
        [] { TransitsPage::prepare(2); },
    };
    // What the first folder dialog reads (the import wizard's "Choose folder"), a piece per turn.
    for (int piece = 0; piece < FolderDialog::kSharedPieces; ++piece)
        steps.push_back([piece] { FolderDialog::prepareShared(piece); });
    // The glyph font at the sizes the frames' tables first paint it in, a size per turn.
    for (const double size : {14.0, 16.0, 10.0, 13.0, 8.25})
        steps.push_back([this, size] { GlyphRunLayout::prepare(font(), {size}); });
    // What the header and the tab bar first draw when a chart opens, a face per turn.
    for (const auto& [pixels, weight] : {std::pair{11, QFont::Light}, std::pair{14, QFont::Medium},
                                         std::pair{12, QFont::Bold}, std::pair{16, QFont::Normal}})
        steps.push_back([this, pixels, weight] { prepareFaces(font(), {{pixels, weight}}); });
    // The chart's name in the toolbar, in the application's font.
    for (const int pixels : {14, 11})
        steps.push_back([pixels] { prepareFaces(QFont(), {{pixels, QFont::Bold}}); });
    steps.insert(steps.end(), {
        [this] { prepareChartIcons(palette().color(QPalette::WindowText), devicePixelRatioF()); },
        [this] { prepareWheelIcons(palette().color(QPalette::ButtonText), devicePixelRatioF()); },
        // A picture taken of any part of the window first sends every widget that was never shown
        // (the narrow header, the hidden table) its pending size: done here, the tab bar's first
        // backdrop, taken as a chart opens, does not.
        [this] { window()->grab(QRect(0, 0, 1, 1)); },
    });
    // Last, the heap pages a person's first editor, chart and options list will ask for, a few
    // megabytes a turn, then given back for them to take.
    auto ahead = std::make_shared<Heap::Ahead>(kHeapAhead);
    for (std::size_t done = 0; done < kHeapAhead; done += kHeapAheadStep)
        steps.push_back([ahead] { ahead->pageIn(kHeapAheadStep); });
    steps.push_back([ahead] { ahead->release(); });
    m_inputClock = new InputClock(this);
    QTimer::singleShot(kPrepareDelayMs, this,
                       [this, steps = std::move(steps)]() mutable { prepareStep(std::move(steps), 0); });
}

void HomeScreen::prepareStep(std::vector<std::function<void()>> steps, std::size_t next)
{
    if (next >= steps.size()) {
        delete m_inputClock;
        m_inputClock = nullptr;
        return;
    }
    // A step due just after input waits for the next round.
    const bool quiet = !m_inputClock || m_inputClock->quietFor(kPrepareQuietMs);
    if (quiet)
        steps[next]();
    QTimer::singleShot(kPrepareStepMs, this, [this, steps = std::move(steps), then = quiet ? next + 1 : next]() mutable {
        prepareStep(std::move(steps), then);
    });
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_homePage && event->type() == QEvent::Paint) {
        m_homePage->removeEventFilter(this);
        // On a timer, which runs only once the events of that frame are done.
        QTimer::singleShot(1, this, [this] { guarded(this, [&] { ensureMainPage(); }); });
    }
    return QWidget::eventFilter(watched, event);
}

bool HomeScreen::updateBody()
{
    if (!HoroscopeManager::current()) {
        m_body->setCurrentWidget(m_homePage);
        return false;
    }
    ensureMainPage();
    m_body->setCurrentWidget(m_main.widget);
    rebuildMain();
    return true;
}

void HomeScreen::rebuildMain()
{
    // Cleared first: a request made while the page builds is for a later state.
    m_mainDirty = false;
    if (m_main.rebuild)
        m_main.rebuild();
}

AppDrawer* HomeScreen::makeDrawer()
{
    QPointer<HomeScreen> self(this);
    AppDrawerCallbacks callbacks;
    callbacks.onNewHoroscope = [self] {
        if (self)
            ChartActions::push(self, QStringLiteral("/new"));
    };
    callbacks.onNewTransit = [self] {
        if (self)
            ChartActions::push(self, QStringLiteral("/transit"));
    };
    callbacks.onNewQuartal = [self] {
        if (self)
            ChartActions::push(self, QStringLiteral("/quartals"));
    };
    callbacks.onSave = [self] {
        if (self)
            self->doSave();
    };
    callbacks.onRadixStepper = [self] {
        if (self)
            self->m_keys->toggleStepperFromDrawer();
    };
    callbacks.onToggleFullScreen = [self] {
        if (self)
            self->toggleFullScreen();
    };
    if (!m_drawer) {
        m_drawer = new AppDrawer(callbacks, m_fullScreen, m_sync, m_drawerHost);
        m_drawerHost->setDrawer(m_drawer);
    } else {
        m_drawer->update(callbacks, m_fullScreen);
    }
    return m_drawer;
}

void HomeScreen::rebuild()
{
    m_screenDirty = true;
    schedule();
}

void HomeScreen::requestMainRebuild()
{
    m_mainDirty = true;
    schedule();
}

void HomeScreen::schedule()
{
    if (m_rebuildPosted)
        return;
    m_rebuildPosted = true;
    QCoreApplication::postEvent(this, new QEvent(kRebuildEvent));
}

bool HomeScreen::event(QEvent* event)
{
    if (event->type() != kRebuildEvent)
        return QWidget::event(event);
    m_rebuildPosted = false;
    guarded(this, [&] { flushRebuild(); });
    return true;
}

void HomeScreen::flushRebuild()
{
    // A posted rebuild that finds nothing asked for does nothing.
    if (m_screenDirty)
        rebuildNow();
    else if (m_mainDirty)
        rebuildMain();
}

void HomeScreen::rebuildNow()
{
    m_screenDirty = false;
    const bool mainWanted = m_mainDirty;
    ++m_buildCount;
    updateHeader();
    // A page hidden behind the start page still follows what it was asked to.
    if (!updateBody() && mainWanted)
        rebuildMain();
    if (m_drawer && m_drawerHost->isOpen())
        makeDrawer();
    emit rebuilt();
}

void HomeScreen::openDrawer()
{
    makeDrawer();
    m_drawerHost->open();
}

void HomeScreen::onOpen(const HoroscopeOpenEvent& e)
{
    if (e.silent)
        return;
    const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(e.horoscope);
    if (radix) {
        m_wheel->setTitle(QStringLiteral("Radix").toUpper());
        m_wheel->setResult(radix->result);
        m_wheel->setType(AstrogramType::radix);
    }
    rebuild();
    // Told once an opening, and read to its end while the chart is open.
    if (radix && !radix->unreadLifeEvents.isEmpty())
        m_unreadNotices.append({radix, toast(this, unreadEventsNotice(radix->unreadLifeEvents), ToastType::error,
                                             ToastLife::untilClosed)});
    if (HoroscopeManager::horoscopes().size() == 1) {
        QPointer<HomeScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_wheel->fitScreenImmediately(AstrogramController::defaultInsets());
        });
    }
}

void HomeScreen::onSwitch(const SwitchEvent& e)
{
    if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(e.horoscope)) {
        if (m_keys->stepperBanner())
            m_keys->closeStepperBanner();
        m_wheel->setTitle(Texts::pick(QStringLiteral("Összevetés"), QStringLiteral("Synastry")));
        m_wheel->setResult(pair->inner->result);
        m_wheel->setOuterResult(pair->outer->result);
        m_wheel->setOuterPlanets(pair->outer->result ? pair->outer->result->planets : QList<PlanetInfoPtr>());
        m_wheel->setSynastryPaintMode(pair->paintMode);
        m_wheel->setType(AstrogramType::synastry);
    } else if (std::dynamic_pointer_cast<SynastryHoroscope>(e.previous)) {
        m_mainController.setCurrentDiagramIndex(0);
        m_wheel->setTitle(QStringLiteral("Radix").toUpper());
        if (const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(e.horoscope))
            m_wheel->setResult(radix->result);
        // The pair keeps its own paint mode; left on the wheel, it would have the tables and the
        // header describe the pair's second chart instead of this one.
        m_wheel->reset(AstrogramType::radix, SynastryPaintMode::innerOuter, QStringLiteral("Radix").toUpper());
    }
    if (!e.previous)
        m_wheel->fitScreenImmediately(AstrogramController::defaultInsets());
    else
        m_wheel->fitScreen(AstrogramController::defaultInsets());
    ++m_ownWheelChanges;
    Events::trigger(QStringLiteral("astrogram.changed"));
    rebuild();
}

void HomeScreen::onBeforeClose(const BeforeCloseEventPtr& e)
{
    const RadixHoroscopePtr chart = e->horoscope;
    if (!chart)
        return;
    const bool notebook = !notebookEntries(*chart).isEmpty();
    if (!chart->isModified && !notebook) {
        HoroscopeManager::close(chart, true);
        return;
    }
    // Within the delivery: the close manager reads the flag 50 ms later.
    e->cancel = true;
    QPointer<HomeScreen> self(this);
    QTimer::singleShot(0, this, [self, chart, notebook] {
        if (self)
            guarded(self, [&] { notebook ? self->askNotebook(chart) : self->askUnsaved(chart); });
    });
}

void HomeScreen::askNotebook(const RadixHoroscopePtr& chart)
{
    // The notebook's entries live only with the open chart: closing it drops them for good.
    QPointer<HomeScreen> self(this);
    const int count = int(notebookEntries(*chart).size());
    (new DropNotebookDialog(chart->name(), count))->show(this, [self, chart](const QVariant& result) {
        if (!self || !result.toBool())
            return; // Cancel: the chart and its notebook stay.
        guarded(self, [&] {
            if (chart->isModified)
                self->askUnsaved(chart);
            else
                HoroscopeManager::close(chart, true);
        });
    });
}

void HomeScreen::askUnsaved(const RadixHoroscopePtr& chart)
{
    QPointer<HomeScreen> self(this);
    (new UnsavedHoroscopeDialog())->show(this, [self, chart](const QVariant& result) {
        if (!self || !result.isValid())
            return; // Cancel: the chart stays as it is.
        if (!result.toBool()) {
            HoroscopeManager::close(chart, true);
            return;
        }
        // Yes: closed only once the save has gone through; a failed save keeps the chart open
        // and modified, with an error toast.
        auto after = [self, chart](bool saved) {
            // A chart changed since Yes keeps what came after the version saved.
            if (saved && !chart->isModified)
                HoroscopeManager::close(chart, true);
            else if (self)
                self->rebuild();
        };
        if (ChartActions::save(self, chart, after))
            HoroscopeManager::close(chart, true);
        else
            self->rebuild();
    });
}

void HomeScreen::onClosed()
{
    m_unreadNotices.removeIf([](const std::pair<std::weak_ptr<Horoscope>, QPointer<Toast>>& notice) {
        const HoroscopePtr chart = notice.first.lock();
        if (notice.second && chart && HoroscopeManager::horoscopes().contains(chart))
            return false;
        if (notice.second && !notice.second->isClosing())
            notice.second->dismiss();
        return true;
    });
    if (HoroscopeManager::isEmpty()) {
        m_mainController.showFrame();
        if (m_keys->stepperBanner())
            m_keys->closeStepperBanner();
    }
    rebuild();
}

namespace {

// The topmost dialog of the window, where the typed work stands, else the context. A dialog
// fading out (the answered question) is passed for the one beneath it.
QWidget* topmostOf(QWidget* window, QWidget* context)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || AppDialog::rootWindow(modal) != window)
        return context;
    auto* dialog = qobject_cast<AppDialog*>(modal);
    while (dialog && dialog->isClosing() && dialog->host()) {
        modal = dialog->host()->window();
        dialog = qobject_cast<AppDialog*>(modal);
    }
    return modal == window ? context : modal;
}

} // namespace

void HomeScreen::onWindowClose(std::function<void(bool proceed)> answer)
{
    QWidget* window = MyApp::of(this);
    // What the pages and dialogs hold typed comes first: an editor on a chart names it once.
    const TypedWorkAtQuit typed = typedWorkAt(window);
    QStringList names;
    for (const QPointer<QWidget>& w : typed.takeable)
        names << dynamic_cast<TypedWork*>(w.data())->typedWorkName();
    names << typed.left;
    bool modified = false;
    for (const HoroscopePtr& h : HoroscopeManager::horoscopes())
        if (unsavedBeyondWaiting(h)) {
            names << h->name();
            modified = true;
        }
    // A notebook's entries live only with the open chart: quitting drops them for good.
    const QStringList notebooks = notebooksLost(HoroscopeManager::horoscopes(), true);
    names << notebooks;
    names.removeDuplicates();
    QPointer<HomeScreen> self(this);
    auto quit = [self, answer](bool proceed) {
        if (proceed && self)
            if (WindowServices* services = self->windowServices())
                services->setPreventClose(false);
        answer(proceed);
    };
    // A save asked for during a merge is made before the window goes, whatever was answered.
    auto quitOnceSaved = [self, quit] {
        if (self)
            self->closeAfterWaitingSaves(quit);
        else
            quit(false);
    };
    if (names.isEmpty()) {
        quitOnceSaved();
        return;
    }
    // Save is worth pressing only while anything can be saved: a notebook's entries never are.
    const bool somethingToSave = !typed.takeable.isEmpty() || modified;
    QPointer<QWidget> root(window);
    quitQuestion(names, typed.leftProblems, somethingToSave)
        ->show(topmostOf(window, this), [self, root, quit, quitOnceSaved,
                                         takeable = typed.takeable](const QVariant& result) {
            if (!result.isValid()) {
                quit(false); // Cancel keeps the window
                return;
            }
            if (!result.toBool()) {
                quitOnceSaved(); // Discard drops what no save was asked for
                return;
            }
            // Save: the typed work through its own OK, then the charts; a question's Cancel or a
            // failed save keeps the window.
            takeTypedWork(takeable, [self, root, quit, quitOnceSaved](bool taken) {
                bool saved = false;
                if (self && root && taken)
                    guarded(self, [&] { saved = saveModifiedCharts(self); });
                if (!saved || !self || !root) {
                    quit(false);
                    return;
                }
                // A form that cannot make its record yet keeps the window, on it, saying what it lacks.
                const TypedWorkAtQuit left = typedWorkAt(root);
                if (!left.left.isEmpty()) {
                    QStringList lines;
                    for (qsizetype i = 0; i < left.left.size(); ++i)
                        lines << left.left[i] + QLatin1Char('\n') + left.leftProblems[i];
                    alert(topmostOf(root, self),
                          Texts::pick(QStringLiteral("A többi mentve. Ez még nem menthető, ezért az ablak nyitva marad:"),
                                      QStringLiteral("Everything else is saved. This cannot be saved yet, so the "
                                                     "window stays open:"))
                              + QStringLiteral("\n\n") + lines.join(QStringLiteral("\n\n")),
                          Texts::pick(QStringLiteral("Nem mentett változások"), QStringLiteral("Unsaved changes")), {},
                          500);
                    quit(false);
                    return;
                }
                quitOnceSaved();
            });
        });
}

void HomeScreen::closeAfterWaitingSaves(std::function<void(bool proceed)> quit)
{
    if (!ChartActions::savesWait()) {
        quit(true);
        return;
    }
    // The window waits for the merge under a box that says so; its Cancel keeps the window.
    auto* box = new WaitingSavesDialog();
    const QPointer<WaitingSavesDialog> shown(box);
    auto answered = std::make_shared<bool>(false);
    box->show(topmostOf(MyApp::of(this), this), [quit, answered](const QVariant& result) {
        if (*answered)
            return;
        *answered = true;
        quit(result.isValid() && result.toBool());
    });
    ChartActions::whenSavesMade([shown, quit, answered](bool made) {
        if (*answered)
            return;
        if (shown && !shown->isClosed()) {
            // Its answer ends the wait: true quits, a failure (told by its toast) keeps the window.
            shown->closeWith(made ? QVariant(true) : QVariant());
            return;
        }
        *answered = true;
        quit(made);
    });
}

void HomeScreen::doSave()
{
    QPointer<HomeScreen> self(this);
    if (const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current()))
        if (ChartActions::save(this, radix, [self](bool saved) {
                if (self && saved)
                    self->rebuild();
            }))
            rebuild();
}

void HomeScreen::doSync()
{
    QPointer<HomeScreen> self(this);
    m_sync->start(
        [self](bool) {
            if (self)
                guarded(self, [&] { self->rebuild(); });
        },
        [self](const ChartSync::Notice& notice) {
            if (self)
                ChartSync::tell(self->window(), notice);
        });
    rebuild();
}

void HomeScreen::toggleFullScreen(std::optional<bool> value)
{
    m_keys->toggleFullScreen(value);
}

void HomeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = isWide();
    if (wide != m_wideBuilt || !m_headerBuilt) {
        m_wideBuilt = wide;
        rebuild();
    }
}

void HomeScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && m_headerBuilt)
        rebuild();
}

} // namespace orvelle
