/*
 * Builds the main page: the wheel and a table as two tabs under a floating bar, a strip of open
 * charts at the left and a frame's panel at the right side of a split. Changes come in from the
 * wheel's controller, the main controller, the event bus and the window's size; they set fields
 * and stale flags first and then ask for a rebuild, which reads those fields. Opening a frame runs
 * in steps: the page is built inside its coming panel while the wheel's rebuild is held back, and
 * the panel goes up at once or one turn later. Work that can outlive the page holds it through a
 * QPointer and checks it before use.
 */
#include "ui/window/main_page.h"

#include "calc/chart_clock.h"
#include "core/app.h"
#include "core/json.h"
#include "core/log.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/frame_container.h"
#include "ui/frames/frame_controller.h"
#include "ui/frames/frame_menu.h"
#include "ui/frames/wheel_title.h"
#include "ui/open_charts/open_charts_strip.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/controls/vertical_split_view.h"
#include "ui/widgets/controls/menu_in_window.h"
#include "ui/views/astrogram_page.h"
#include "ui/widgets/style/animation.h"
#include "ui/widgets/overlays/backdrop_overlay.h"
#include "ui/widgets/overlays/band_fill.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/table_container.h"
#include "wheel/astrogram.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include <QActionGroup>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <utility>

namespace orvelle {

namespace {

// From this window width on the bar is a rounded box with a margin and its tabs have a greatest
// width; below it the bar runs from edge to edge.
constexpr int kWideWindow = 700;
// The quiet time after the last change before the bar takes a new picture of what lies under it,
// and the pause between tries while the wheel is not ready.
constexpr int kBackdropDelayMs = 30;

// The bar covers the top of the tab contents, so the wheel is fitted with this much room left free
// above it.
QMarginsF tabBarInsets()
{
    return QMarginsF(0, 56, 0, 0);
}

// An absent id or title becomes an explicit null, so a listener finds both keys in the event
// whatever is open.
Json frameEvent(const std::optional<QString>& id, const std::optional<QString>& title)
{
    Json map = Json::object();
    map["id"] = id ? Json(toStd(*id)) : Json(nullptr);
    map["title"] = title ? Json(toStd(*title)) : Json(nullptr);
    return map;
}

// A value that is no object, a missing key and a null all count as absent; an empty string is
// still a value and is returned as one.
std::optional<QString> optionalText(const Json& map, const char* key)
{
    if (!map.is_object() || !map.contains(key) || map.at(key).is_null())
        return std::nullopt;
    return fromStd(map.at(key).get<std::string>());
}

// The strip column: the strip pinned to its left edge, 110 wide, with a line at its right;
// the column's own width runs between 0 and 110.
class StripColumn : public QWidget {
public:
    explicit StripColumn(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("stripColumn"));
        m_line = new QWidget(this);
        m_line->setObjectName(QStringLiteral("stripColumnLine"));
        // The line lies over the strip's last pixel column, so clicks there have to pass through
        // it.
        m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The line has no class of its own: its painting is done in this column's eventFilter,
        // which reads the theme's divider colour at each paint and so needs no update when the
        // theme changes.
        m_line->installEventFilter(this);
        m_line->hide();
    }
    void setStrip(QWidget* strip)
    {
        // Null takes the strip out of the column and hides the line; the caller still has to hide
        // and delete the strip itself.
        m_strip = strip;
        m_line->setVisible(strip != nullptr);
        place();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_line && event->type() == QEvent::Paint) {
            QPainter p(m_line);
            p.fillRect(m_line->rect(), ThemeData::current().dividerColor);
            // Handled here, so the line's own paint event does not run after it.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void place()
    {
        // The strip gets its full width even while the column is narrower, so a sliding column
        // uncovers or covers it and its previews are not laid out anew in every frame.
        if (m_strip)
            m_strip->setGeometry(0, 0, MainPage::kStripWidth, height());
        // At x 109, the last pixel of the full width: during a slide the line is outside the
        // column and shows only when the column is fully open.
        m_line->setGeometry(MainPage::kStripWidth - 1, 0, 1, height());
        // The strip is made after the line and would otherwise be stacked above it.
        m_line->raise();
    }
    QPointer<QWidget> m_strip;
    QWidget* m_line;
};

// The tabbed area: the tab contents fill it and the bar floats over their top.
class TabArea : public QWidget {
public:
    explicit TabArea(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("mainTabArea")); }
    // Set by the page. The area has no layout, because the bar has to overlap the stack, so each
    // resize must place both by hand.
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (onResize)
            onResize();
    }
};

// Takes no focus, so opening a menu leaves the keyboard where it was; the popup opens on the
// press, without a separate default action.
QToolButton* tabMenuButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setFixedSize(24, 24);
    b->setIconSize(QSize(20, 20));
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// MainTabBar

MainTabBar::MainTabBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainTabBar"));
    m_chartMenu = tabMenuButton(this, "chartMenuButton");
    m_tableMenu = tabMenuButton(this, "tableMenuButton");
    // Used for its capture and blur alone: it stays hidden, and paintEvent draws the picture taken
    // from it.
    m_blur = new BackdropOverlay(this, BackdropOptions{QColor(Qt::transparent), kBlurSigma});
    m_blur->hide();
    m_backdropTimer = new QTimer(this);
    m_backdropTimer->setSingleShot(true);
    m_backdropTimer->setInterval(kBackdropDelayMs);
    connect(m_backdropTimer, &QTimer::timeout, this, [this] {
        if (m_backdropValid)
            return;
        // Not ready means that the wheel is still changing size or about to be drawn afresh. The
        // single-shot timer is started again, so the question is repeated every 30 ms until a
        // picture can be had without forcing a drawing.
        if (m_backdropReady && !m_backdropReady()) {
            m_backdropTimer->start();
            return;
        }
        guarded(this, [&] {
            takeBackdrop();
            update();
        });
    });
}

// The smallest width wins over the area in both cases. In a wide window the bar is otherwise the
// area less its two margins, up to kMaxWidth, and is centred in the area.
QRect MainTabBar::geometryFor(int areaWidth, int windowWidth)
{
    if (windowWidth >= kWideWindow) {
        const int w = std::max(kMinWidth, std::min(kMaxWidth, areaWidth - 2 * kMargin));
        return QRect((areaWidth - w) / 2, kMargin, w, kHeight);
    }
    return QRect(0, 0, std::max(kMinWidth, areaWidth), kHeight);
}

// Half the window, but never more than half the bar, so both tabs fit. A 690 pixel window with the
// strip open leaves a bar of 580: half the window would be 345, so each tab gets 290.
int MainTabBar::tabWidthFor(int barWidth, int windowWidth)
{
    int tab = std::max(kMinWidth, windowWidth / 2);
    if (windowWidth >= kWideWindow)
        tab = std::min(tab, kMaxTabWidth);
    return std::min(tab, barWidth / 2);
}

// The one source of the tabs' places: painting, hit testing and the menu buttons all ask here and
// so agree. A bar of 1000 with tabs of 300 starts at 200, giving the tabs 200 to 499 and 500 to
// 799.
QRect MainTabBar::tabRect(int tab) const
{
    const int w = tabWidthFor(width(), window()->width());
    const int x0 = (width() - 2 * w) / 2;
    return QRect(x0 + tab * w, 0, w, height());
}

// Moves the highlight only; the page switches its stack itself and has to keep the two in step, as
// selectTab and updateTabBar do.
void MainTabBar::setCurrent(int index)
{
    if (m_current == index)
        return;
    m_current = index;
    update();
}

// The tab is used as an index without a check and must be 0 (chart) or 1 (table).
void MainTabBar::setTexts(int tab, const QString& label, const QString& title)
{
    if (m_labels[tab] == label && m_titles[tab] == title)
        return;
    m_labels[tab] = label;
    m_titles[tab] = title;
    update();
}

void MainTabBar::setWideLayout(bool wide)
{
    if (m_wide == wide)
        return;
    m_wide = wide;
    update();
}

// Starting a running timer begins its wait again, so a burst of changes, such as a wheel being
// dragged, ends in one capture. Until then the bar goes on painting the old picture.
void MainTabBar::invalidateBackdrop()
{
    m_backdropValid = false;
    m_backdropTimer->start();
}

void MainTabBar::takeBackdrop()
{
    // Set before the tests below, so that a bar with nothing to capture counts as done too: it
    // stays without a picture until the next invalidation and does not keep asking.
    m_backdropValid = true;
    if (!m_source || !m_source->isVisible() || width() <= 0 || !isVisible()) {
        m_backdrop = {};
        return;
    }
    m_blur->capture(m_source);
    m_backdrop = m_blur->picture();
}

void MainTabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const ThemeData& theme = ThemeData::current();
    QPainterPath box;
    if (m_wide)
        box.addRoundedRect(QRectF(rect()), 8, 8);
    else
        box.addRect(QRectF(rect()));
    QColor tint = theme.cardColor;
    // Without a picture behind it the bar is nearly opaque, 235 of 255, so the contents below do
    // not disturb the text; over the blurred picture 185 lets it shine through.
    tint.setAlpha(m_backdrop.isNull() ? 235 : 185);
    // In bands, for the reason fillInBands gives (band_fill.h): the whole bar through its rounded
    // clip is a little over a hundred spans, and the bar is repainted in every frame of a slide.
    eachBand(rect(), 16, devicePixelRatioF(), [&](const QRect& band) {
        // The first call replaces the clip left by the previous band and the second narrows it to
        // this one. Intersecting in both would leave nothing from the second band on.
        p.setClipPath(box);
        p.setClipRect(band, Qt::IntersectClip);
        if (!m_backdrop.isNull())
            p.drawImage(QRectF(rect()), m_backdrop);
        p.fillPath(box, tint);
    });
    // The last band's clip is still set here; without this the line and the texts would be cut to
    // that band.
    p.setClipPath(box);
    if (!m_wide) {
        p.setPen(theme.dividerColor);
        // Half a pixel up from the edge is the centre of the last pixel row, so the antialiased
        // line stays one crisp row.
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }

    const QColor text = theme.textColor.value_or(palette().color(QPalette::WindowText));
    for (int tab = 0; tab < 2; ++tab) {
        const QRect r = tabRect(tab);
        // Asked relative to the bar, so the answer is the button's own state even while the bar or
        // the page is hidden.
        const bool menu = (tab == 0 ? m_chartMenu : m_tableMenu)->isVisibleTo(this);
        // A tab with a menu button gives up room at its right, so a long title is shortened before
        // it reaches the button.
        const QRect textRect = r.adjusted(menu ? 4 : 0, 0, menu ? -kMenuRoom : 0, 0);
        const QColor color = tab == m_current ? theme.primaryColor : text;
        QFont small = font();
        small.setPixelSize(11);
        small.setWeight(QFont::Light);
        QFont big = font();
        big.setPixelSize(14);
        big.setWeight(QFont::Medium);
        const QFontMetrics sm(small), bm(big);
        // The two lines are centred as one block in the bar's height, the small label directly
        // above the title.
        const int total = sm.height() + bm.height();
        const int top = (height() - total) / 2;
        p.setPen(color);
        p.setFont(small);
        p.drawText(QRect(textRect.left(), top, textRect.width(), sm.height()), Qt::AlignCenter,
                   sm.elidedText(m_labels[tab].toUpper(), Qt::ElideRight, textRect.width()));
        p.setFont(big);
        p.drawText(QRect(textRect.left(), top + sm.height(), textRect.width(), bm.height()), Qt::AlignCenter,
                   bm.elidedText(m_titles[tab].toUpper(), Qt::ElideRight, textRect.width()));
        if (tab == m_current) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme.primaryColor);
            // The mark under the current tab is inset by 8 pixels at each side: a tab 300 wide
            // gets a mark 284 long in the bar's lowest 3 pixels.
            p.drawRoundedRect(QRectF(r.left() + 8, height() - 3, r.width() - 16, 3), 1.5, 1.5);
        }
    }
}

// The menu buttons are widgets of their own and take their presses first, so opening a menu does
// not choose a tab. A press beside both tabs goes to the base class.
void MainTabBar::mousePressEvent(QMouseEvent* event)
{
    for (int tab = 0; tab < 2; ++tab)
        if (tabRect(tab).contains(event->position().toPoint())) {
            emit tabClicked(tab);
            event->accept();
            return;
        }
    QWidget::mousePressEvent(event);
}

// The tabs' places follow from the width, so the buttons move with it, and a picture taken at the
// old size no longer fits.
void MainTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButtons();
    invalidateBackdrop();
}

void MainTabBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The icons are made in a fixed colour and do not follow the palette by themselves; what lies
    // under the bar has changed its colours as well.
    if (event->type() == QEvent::PaletteChange) {
        updateIcons();
        invalidateBackdrop();
    }
}

void MainTabBar::placeButtons()
{
    QToolButton* buttons[2] = {m_chartMenu, m_tableMenu};
    // For a tab that ends at pixel 499 the 24 pixel button starts at 473 and ends at 496, just
    // inside the tab.
    for (int tab = 0; tab < 2; ++tab)
        buttons[tab]->move(tabRect(tab).right() - 26, (height() - buttons[tab]->height()) / 2);
    updateIcons();
}

void MainTabBar::updateIcons()
{
    const QColor text = ThemeData::current().textColor.value_or(palette().color(QPalette::WindowText));
    Icons::setIcon(m_chartMenu, Icon::dropDown, text, 20);
    Icons::setIcon(m_tableMenu, Icon::dropDown, text, 20);
}

// ---------------------------------------------------------------------------------------------
// MainPage

const QList<MainPage::TableEntry>& MainPage::tableEntries()
{
    // The value is what the main controller stores and the table container is made with, not a
    // position in the list: 8 is absent, and -1 stands for a separator and has no texts. Code that
    // walks the list has to skip the negative ones.
    static const QList<TableEntry> entries = {
        {0, QStringLiteral("Fényszögek"), QStringLiteral("Aspects")},
        {1, QStringLiteral("Pontozás"), QStringLiteral("Scores")},
        {2, QStringLiteral("Házurak"), QStringLiteral("House rulers")},
        {3, QStringLiteral("Pozíciók"), QStringLiteral("Positions")},
        {4, QStringLiteral("Állócsillag-pozíciók"), QStringLiteral("Fixed stars positions")},
        {5, QStringLiteral("Állócsillag-fényszögek"), QStringLiteral("Fixed stars aspects")},
        {6, QStringLiteral("Képlet adatok"), QStringLiteral("Horoscope details")},
        {-1, {}, {}},
        {7, QStringLiteral("Aktivizálódások"), QStringLiteral("Activations")},
        {-1, {}, {}},
        {9, QStringLiteral("Asztro cikk-cakk"), QStringLiteral("Astro zig-zag")},
    };
    return entries;
}

// Gives the host the widget with two calls into it: rebuild, and the preparing of a spare panel.
// The host may keep these longer than the page lives, so both do nothing once it is gone.
MainPageSlot MainPage::build(QWidget* parent, const MainPageContext& context)
{
    auto* page = new MainPage(context, parent);
    QPointer<MainPage> p(page);
    return {page,
            [p] {
                if (p)
                    guarded(p, [&] { p->rebuild(); });
            },
            [p] {
                if (p)
                    guarded(p, [&] { p->prepareSparePanel(); });
            }};
}

MainPage::MainPage(const MainPageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_controller(context.controller)
{
    setObjectName(QStringLiteral("mainPage"));
    followWheelTitle(this, QStringLiteral("Dekádok"), QStringLiteral("Decades"));
    m_frameController = new FrameController(nullptr, this);
    m_splitController = new VerticalSplitViewController(this);
    // A timer, not a posted call: posted events go before timers and input in a turn, so the
    // panel's going up would join the turn that built its page.
    m_panelTimer = new QTimer(this);
    m_panelTimer->setSingleShot(true);
    m_panelTimer->setInterval(0);
    connect(m_panelTimer, &QTimer::timeout, this, [this] { guarded(this, [&] { putWaitingFrameUp(); }); });
    // Shared with the wheel's page: onEvent later overwrites the contents in place, so the pointer
    // must not be exchanged. The start is the second choice, outerInner.
    m_synastryToggleButtons = std::make_shared<SynastryToggleButtons>(SynastryToggleButtons{false, true, false});
    m_year = ChartClock::presentAt(App::settings().defaultLocation).year();

    m_left = new QWidget();
    m_left->setObjectName(QStringLiteral("mainLeft"));
    auto* row = new QHBoxLayout(m_left);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_stripColumn = new StripColumn(m_left);
    // Closed at first. The column's width is kept as a fixed width throughout, which animateStrip
    // reads back as its minimum width.
    m_stripColumn->setFixedWidth(0);
    row->addWidget(m_stripColumn);
    auto* area = new TabArea(m_left);
    m_tabArea = area;
    row->addWidget(m_tabArea, 1);

    // In no layout: placeTabArea gives the stack and the bar their places, one over the other.
    m_stack = new QStackedWidget(m_tabArea);
    m_stack->setObjectName(QStringLiteral("mainTabs"));
    m_wheelPage = new AstrogramPage(m_synastryToggleButtons, &AstrogramController::instance(), m_stack);
    m_wheelPage->setOnStepper(m_context.onStepper);
    m_stack->addWidget(m_wheelPage);
    m_tablePage = new QWidget(m_stack);
    m_tablePage->setObjectName(QStringLiteral("mainTablePage"));
    m_tableLayout = new QVBoxLayout(m_tablePage);
    m_tableLayout->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_tablePage);

    m_tabBar = new MainTabBar(m_tabArea);
    m_tabBar->setBackdropSource(m_stack);
    // A picture of a wheel that would be drawn afresh in it would draw it, or wait for its drawing.
    m_tabBar->setBackdropReady([this] {
        const Astrogram* wheel = m_wheelPage->view();
        // A hidden wheel holds nothing up: the table's tab is then captured at once.
        return !wheel->isVisible() || (!wheel->isResizing() && !wheel->drawsAfresh());
    });
    area->onResize = [this] { placeTabArea(); };
    connect(m_tabBar, &MainTabBar::tabClicked, this, [this](int tab) { guarded(this, [&] { selectTab(tab); }); });

    m_chartMenu = new QMenu(this);
    m_chartMenu->setObjectName(QStringLiteral("chartMenu"));
    m_tableMenu = new QMenu(this);
    m_tableMenu->setObjectName(QStringLiteral("tableMenu"));
    keepMenuInWindow(m_chartMenu);
    keepMenuInWindow(m_tableMenu);
    m_tabBar->chartMenuButton()->setMenu(m_chartMenu);
    m_tabBar->tableMenuButton()->setMenu(m_tableMenu);
    // Filled anew before each opening, so the check marks, the enabled tables and the language are
    // those of this moment.
    connect(m_chartMenu, &QMenu::aboutToShow, this, [this] { guarded(this, [&] { rebuildMenus(); }); });
    connect(m_tableMenu, &QMenu::aboutToShow, this, [this] { guarded(this, [&] { rebuildMenus(); }); });
    rebuildMenus();

    VerticalSplitView::Options options;
    options.ratio = VerticalSplitViewController::kInitialRatio;
    options.duration = std::chrono::milliseconds(kSplitMs);
    options.curve = VerticalSplitView::easeInOut();
    QPointer<MainPage> self(this);
    options.onAnimationEnd = [self] {
        if (self)
            self->fitWheelLater();
    };
    m_split = new VerticalSplitView(m_splitController, m_left, nullptr, options, this);
    // Beside the wheel a frame gets the room its page needs rather than cutting or scrolling
    // it; where that leaves the wheel less than its tab bar needs, the frame takes the page, as
    // it does in a narrow window.
    m_split->setLeastWidth2([self] {
        FrameWidget* frame = self && self->m_container ? self->m_frameController->frame() : nullptr;
        const int needed = frame ? frame->neededWidth() : 0;
        // Zero makes no demand of its own and leaves the split to its ratio: nothing is open, or
        // the page names no width.
        if (needed <= 0)
            return 0;
        const int pane = needed + self->m_container->pageInset();
        const int room = int(self->m_splitController->maxWidth());
        // A page needing 400 with an inset of 20 asks for 420. In a room of 1000 that leaves the
        // wheel 580; if this is less than the bar's smallest width the answer is the whole 1000,
        // else 420.
        return room - pane < MainTabBar::kMinWidth ? room : pane;
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_split);

    auto& wheel = AstrogramController::instance();
    // Marks and does not rebuild: the signal also comes from the wheel's own build inside
    // rebuildContent, where a rebuild would run in a circle.
    connect(&wheel, &AstrogramController::changed, this, [this] { m_wheelStale = true; });
    connect(&wheel, &AstrogramController::changed, m_tabBar, &MainTabBar::invalidateBackdrop);
    connect(&wheel, &AstrogramController::transformChanged, m_tabBar, &MainTabBar::invalidateBackdrop);

    // The page can stand without a main controller; rebuild then returns at once and the tabs stay
    // unfilled.
    if (m_controller) {
        m_onShowFrame = m_controller->showFrameListener().listen([self](const Json& request) {
            if (!self)
                return; // the page has left: requests go nowhere
            guarded(self, [&] {
                // A missing or null payload reaches the frame as an empty any; anything else is
                // handed on as Json, whatever the sender put in.
                std::any payload;
                if (request.is_object() && request.contains("payload") && !request.at("payload").is_null())
                    payload = request.at("payload");
                self->showFrame(optionalText(request, "id"), optionalText(request, "title"), payload);
            });
        });
        connect(m_controller, &MainController::changed, this, [this] { guarded(this, [&] { requestRebuild(); }); });
    }
    m_onSwitch = HoroscopeManager::onSwitch().listen([self](const SwitchEvent& e) {
        if (!self)
            return;
        guarded(self, [&] {
            // Concerns a switch to a pair while a frame is open. A switch to a single chart leaves
            // the frame as it is.
            if (!std::dynamic_pointer_cast<SynastryHoroscope>(e.horoscope) || !self->m_frameController->frame())
                return;
            // The pair closes the frame without a frame event; the page forgets its id too, so
            // nothing (the directions ribbon) stays behind for a frame that is gone.
            self->m_frameController->setCurrentFrameId(std::nullopt);
            self->m_frameController->setFrame(nullptr);
            self->m_currentFrameId.reset();
            self->requestRebuild();
            self->fitWheelLater();
        });
    });
    m_onEvent = Events::on([self](const Event& e) {
        if (self)
            guarded(self, [&] { self->onEvent(e); });
    });
    // Last, because it uses the tab bar, the split and the menus made above. It runs directly, not
    // through the host, so the page is filled when build returns it.
    rebuild();
}

MainPage::~MainPage()
{
    // The filter sits on the window, which can live longer than the page.
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

int MainPage::windowWidth() const
{
    // The thresholds are about the whole window: the page's own width would not tell a narrow
    // window from one that shares its room with other parts.
    return window()->width();
}

void MainPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page can be shown in another window than before; the filter has to move along, or
    // resizes of the new one would go unseen.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    if (!m_trackerInstalled) {
        // Set before the delayed call, so a second showing in the same turn does not connect the
        // tracker twice.
        m_trackerInstalled = true;
        QPointer<MainPage> self(this);
        // Connected one turn later: what the split signals while it is being laid out for this
        // first showing is not taken for a frame being maximized.
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            connect(self->m_splitController, &VerticalSplitViewController::changed, self,
                    [p = self.data()] { guarded(p, [&] { p->trackMaximized(); }); });
        });
    }
    requestRebuild();
}

bool MainPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        guarded(this, [&] {
            // The strip and the bar's form depend on the window's width, which may cross a
            // threshold while the tab area keeps its size. No contents are rebuilt here, so
            // dragging the window's edge stays cheap.
            updateStrip();
            m_split->setAnimate(windowWidth() > kNarrowFrameWidth);
            placeTabArea();
        });
    return QWidget::eventFilter(watched, event);
}

void MainPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        guarded(this, [&] {
            // The table's label was taken in the old language.
            if (m_controller)
                for (const TableEntry& entry : tableEntries())
                    if (entry.value >= 0 && entry.value == m_controller->currentTableIndex())
                        m_controller->setCurrentTableTitle(Texts::pick(entry.hu, entry.en));
            // So was the open frame's title, handed on by the frame menu.
            if (const std::optional<QString> title = m_frameController->title(); title && m_currentFrameId)
                for (const FrameMenuEntry& entry : FrameMenu::entries())
                    if (entry.id == *m_currentFrameId) {
                        // Only a title equal to one of the menu's own texts is translated, the
                        // narrow form into the narrow form. A title of another origin given to
                        // showFrame stays as it came.
                        if (*title == entry.hu || *title == entry.en)
                            m_frameController->setTitle(entry.label());
                        else if (!entry.narrowHu.isEmpty() && *title == entry.narrowHu)
                            m_frameController->setTitle(entry.narrowTitle());
                    }
            rebuildMenus();
            // The wheel's painter may hold texts of the old language although the wheel's state
            // has not changed, so a new one is asked for by force.
            forceWheelBuild();
            rebuild();
        });
}

void MainPage::onEvent(const Event& e)
{
    if (e.name == QStringLiteral("astrogram.changed") || e.name == QStringLiteral("settings.changed") ||
        e.name == QStringLiteral("horoscope.opened")) {
        // A change told through the wheel's state draws the wheel afresh only if its painter is
        // still behind that state when the page is built (a change the view has built a painter
        // for since needs no second one); one from outside that state always does.
        if (e.name == QStringLiteral("astrogram.changed")) {
            m_wheelStale = true;
            m_wheelBehind = true;
        } else {
            forceWheelBuild();
        }
        const SynastryPaintMode mode = AstrogramController::instance().synastryPaintMode();
        *m_synastryToggleButtons = {mode == SynastryPaintMode::innerOuter, mode == SynastryPaintMode::outerInner,
                                    mode == SynastryPaintMode::separated};
        requestRebuild();
        if (m_strip)
            m_strip->rebuild();
    } else if (e.name == QStringLiteral("year.changed")) {
        // any_cast matches the exact type, so an int, a qint64 and a Json number each need a try
        // of their own. With anything else the throw comes before the year is touched or a rebuild
        // is asked for.
        if (const int* year = std::any_cast<int>(&e.data))
            m_year = *year;
        else if (const qint64* wide = std::any_cast<qint64>(&e.data))
            m_year = int(*wide);
        else if (const Json* json = std::any_cast<Json>(&e.data))
            m_year = json->get<int>();
        else
            throw std::invalid_argument("year.changed carries no integer");
        forceWheelBuild();
        requestRebuild();
    }
}

// With a host the rebuild may be put off and joined with others; without one it runs inside this
// call. Callers therefore set all their fields before asking.
void MainPage::requestRebuild()
{
    if (m_context.requestRebuild)
        m_context.requestRebuild();
    else
        rebuild();
}

void MainPage::rebuild()
{
    if (!m_controller)
        return;
    updateStrip();
    m_split->setAnimate(windowWidth() > kNarrowFrameWidth);
    updateTabBar();
    // During showFrame the contents wait: the flag makes its release guard run rebuildContent once
    // at the end, however many rebuilds came in between. The rest of the page is rebuilt
    // regardless.
    if (m_wheelHeld > 0)
        m_wheelPending = true;
    else
        rebuildContent();
    rebuildFramePanel();
    m_split->relayout();
}

// Stale gets the wheel and the table rebuilt, forced adds a fresh painter even where the present
// one matches the wheel's state. Both are cleared by rebuildContent, so a caller still has to see
// to a rebuild.
void MainPage::forceWheelBuild()
{
    m_wheelStale = true;
    m_wheelForced = true;
}

void MainPage::rebuildContent()
{
    // What the wheel and the tables show changes only with the wheel's state or an event that
    // says so; a rebuild for anything else (the home screen's own, a frame's panel) leaves them.
    const bool stale = m_wheelStale;
    rebuildWheel(stale);
    rebuildTable(stale);
    // The wheel's own build announces its new painter: that is no change to build again for.
    m_wheelStale = false;
    m_wheelForced = false;
    m_wheelBehind = false;
}

void MainPage::rebuildWheel(bool stale)
{
    m_wheelPending = false;
    // While the stepper banner shows, the wheel hides its own stepper button.
    const bool banner = m_context.isStepperBannerShown && m_context.isStepperBannerShown();
    // The page is also rebuilt when only its frame, its year or the banner differs from what it
    // was last built for, even with nothing stale.
    const bool moved = m_wheelPage->frameId() != m_currentFrameId || m_wheelPage->year() != m_year ||
                       m_wheelPage->isStepperBannerShown() != banner;
    if (moved || stale)
        m_wheelPage->rebuildFor(m_currentFrameId, m_year, banner,
                                m_wheelForced || (m_wheelBehind && !AstrogramController::instance().painterCurrent()));
}

void MainPage::updateStrip()
{
    const bool wanted = windowWidth() >= kStripWindowWidth && HoroscopeManager::horoscopes().size() >= 2;
    // Called for each resize and each rebuild, so it must act on a change only; otherwise a
    // running slide would be started over all the time.
    if (wanted == m_showStrip)
        return;
    m_showStrip = wanted;
    if (wanted) {
        m_stripPresent = true;
        // Made on a turn of its own: it comes with a second chart, whose opening builds the
        // wheel's painter in this turn, and its column opens from nothing.
        if (!m_strip)
            QTimer::singleShot(0, this, [self = QPointer<MainPage>(this)] {
                if (self)
                    guarded(self, [&] { self->makeStrip(); });
            });
    }
    animateStrip();
}

void MainPage::makeStrip()
{
    // The wish may have been withdrawn since the call was queued, and going on, off and on again
    // within one turn queues two calls, of which the second must not make a second strip.
    if (!m_showStrip || m_strip)
        return;
    PreviewStripOptions o;
    o.axis = Qt::Vertical;
    o.previewSize = 80;
    o.scrollable = true;
    o.showDetails = false;
    m_strip = new PreviewStrip(o, m_stripColumn);
    static_cast<StripColumn*>(m_stripColumn)->setStrip(m_strip);
    m_strip->show();
}

void MainPage::animateStrip()
{
    const int target = m_showStrip ? kStripWidth : 0;
    // An animation stopped on its way does not emit finished, so turning an unfinished closing
    // round does not remove the strip. One that has run to its end is also cleared away here, at
    // the next change.
    if (m_stripAnimation) {
        m_stripAnimation->stop();
        m_stripAnimation->deleteLater();
        m_stripAnimation = nullptr;
    }
    QPointer<MainPage> self(this);
    auto finished = [self] {
        if (!self || self->m_showStrip)
            return;
        // The strip leaves only once the column has closed.
        self->m_stripPresent = false;
        if (self->m_strip) {
            // Out of the column first, so that a later resize does not place a strip on its way to
            // deletion.
            static_cast<StripColumn*>(self->m_stripColumn)->setStrip(nullptr);
            self->m_strip->hide();
            self->m_strip->deleteLater();
            self->m_strip = nullptr;
        }
    };
    const int ms = animationMs(std::chrono::milliseconds(kStripMs));
    // The fixed width is also the minimum width, and so it is the column's present place in a
    // slide: an opening turned round at 60 closes from 60 to 0 without a jump.
    const int from = m_stripColumn->minimumWidth();
    // With animations off, or with the column already at its goal, nothing would run and emit
    // finished, so its work is done here directly.
    if (ms <= 0 || from == target) {
        m_stripColumn->setFixedWidth(target);
        finished();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(from);
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_stripColumn->setFixedWidth(v.toInt());
    });
    connect(animation, &QVariantAnimation::finished, this, finished);
    m_stripAnimation = animation;
    animation->start();
}

void MainPage::placeTabArea()
{
    const QRect area = m_tabArea->rect();
    m_stack->setGeometry(area);
    const int window = windowWidth();
    // Decided by the window and not by the area, with the same threshold as geometryFor, so the
    // bar's rounded form and its margins change together.
    m_tabBar->setWideLayout(window >= kWideWindow);
    m_tabBar->setGeometry(MainTabBar::geometryFor(area.width(), window));
    // The stack fills the same area and would cover the bar if it came to lie above it.
    m_tabBar->raise();
}

void MainPage::updateTabBar()
{
    auto& wheel = AstrogramController::instance();
    m_tabBar->setTexts(0, Texts::pick(QStringLiteral("Ábra"), QStringLiteral("Chart")), wheel.title());
    m_tabBar->setTexts(1, Texts::pick(QStringLiteral("Táblázat"), QStringLiteral("Table")),
                       m_controller->currentTableTitle());
    // The chart menu offers the radix and the decades; a wheel of another type has no choice there
    // and its tab shows no button.
    const bool diagrams = wheel.type() == AstrogramType::radix || wheel.type() == AstrogramType::decades;
    m_tabBar->chartMenuButton()->setVisible(diagrams);
    m_tabBar->chartMenuButton()->setToolTip(Texts::pick(QStringLiteral("További ábrák"), QStringLiteral("More charts")));
    m_tabBar->tableMenuButton()->setToolTip(
        Texts::pick(QStringLiteral("További táblázatok"), QStringLiteral("More tables")));
    m_tabBar->setCurrent(m_stack->currentIndex());
    for (QAction* a : m_chartMenu->actions())
        if (a->isCheckable())
            a->setChecked(a->data().toInt() == m_controller->currentDiagramIndex());
    for (QAction* a : m_tableMenu->actions())
        if (a->isCheckable())
            a->setChecked(a->data().toInt() == m_controller->currentTableIndex());
    placeTabArea();
    m_tabBar->update();
}

void MainPage::rebuildMenus()
{
    // Clearing also deletes the menu's old actions and their connections, so the menus can be
    // refilled any number of times without piling up.
    m_chartMenu->clear();
    const int diagram = m_controller ? m_controller->currentDiagramIndex() : 0;
    const QList<std::pair<int, QString>> diagrams = {
        {0, QStringLiteral("Radix")}, {1, Texts::pick(QStringLiteral("Dekádok"), QStringLiteral("Decades"))}};
    for (const auto& [value, label] : diagrams) {
        QAction* a = m_chartMenu->addAction(label);
        a->setCheckable(true);
        a->setChecked(value == diagram);
        a->setData(value);
        connect(a, &QAction::triggered, this, [this, v = value] { guarded(this, [&] { chooseDiagram(v); }); });
    }

    m_tableMenu->clear();
    const int table = m_controller ? m_controller->currentTableIndex() : 0;
    for (const TableEntry& entry : tableEntries()) {
        if (entry.value < 0) {
            m_tableMenu->addSeparator();
            continue;
        }
        QAction* a = m_tableMenu->addAction(Texts::pick(entry.hu, entry.en));
        a->setCheckable(true);
        a->setChecked(entry.value == table);
        // A table without a registered maker stays in the list but cannot be chosen.
        a->setEnabled(TableContainer::isRegistered(entry.value));
        a->setData(entry.value);
        connect(a, &QAction::triggered, this, [this, v = entry.value] { guarded(this, [&] { chooseTable(v); }); });
    }
}

// The wheel gets its new type before the index is stored, so a rebuild set off by the index finds
// the new title and type. Needs the main controller, unlike rebuildMenus.
void MainPage::chooseDiagram(int value)
{
    auto& wheel = AstrogramController::instance();
    if (value == 0)
        wheel.reset(AstrogramType::radix, wheel.synastryPaintMode(), std::nullopt);
    else
        wheel.reset(AstrogramType::decades, wheel.synastryPaintMode(),
                    Texts::pick(QStringLiteral("Dekádok"), QStringLiteral("Decades")).toUpper());
    m_controller->setCurrentDiagramIndex(value);
    selectTab(0);
}

// The title goes first, so that a rebuild set off by the index already has the tab's new text.
// Value 3, for instance, gives the title for positions in the present language.
void MainPage::chooseTable(int value)
{
    for (const TableEntry& entry : tableEntries())
        if (entry.value == value) {
            m_controller->setCurrentTableTitle(Texts::pick(entry.hu, entry.en));
            break;
        }
    m_controller->setCurrentTableIndex(value);
    selectTab(1);
}

void MainPage::selectTab(int index)
{
    // Makes up for what rebuildTable put off while the table was hidden, before the switch, so the
    // old contents do not appear first.
    if (index == 1 && m_tableStale && m_tableContainer) {
        m_tableStale = false;
        m_tableContainer->refresh();
    }
    m_stack->setCurrentIndex(index);
    m_tabBar->setCurrent(index);
    // Another page now lies under the bar, so the picture behind it is out of date although
    // nothing on either page changed.
    m_tabBar->invalidateBackdrop();
}

void MainPage::rebuildTable(bool stale)
{
    const int index = m_controller->currentTableIndex();
    if (index == m_builtTable) {
        // Staleness adds up: a change that came while the wheel's tab was in front stays noted
        // over later rebuilds that bring nothing new.
        m_tableStale = m_tableStale || stale;
        // Behind the wheel's tab the table is brought up to date when its tab is chosen.
        if (m_tableStale && m_stack->currentIndex() == 1) {
            m_tableStale = false;
            m_tableContainer->refresh();
        }
        return;
    }
    // Another table replaces the whole content. The new container starts from the present state,
    // so what was noted for the old one is dropped.
    m_builtTable = index;
    m_tableStale = false;
    // Taken out and hidden now, deleted when control is back in the event loop, since the choice
    // may have come from a call running inside it.
    if (m_tableContent) {
        m_tableLayout->removeWidget(m_tableContent);
        m_tableContent->hide();
        m_tableContent->deleteLater();
    }
    m_tableContainer = new TableContainer(index);
    // The aspect grid takes the whole area; the other tables sit in the responsive box.
    m_tableContent = index == 0 ? static_cast<QWidget*>(m_tableContainer) : new ResponsiveContainer(m_tableContainer, 10);
    m_tableContent->setParent(m_tablePage);
    m_tableLayout->addWidget(m_tableContent);
    m_tableContent->show();
    m_tabBar->raise();
}

void MainPage::rebuildFramePanel()
{
    // A closed frame takes its panel down, and a panel prepared for a page that never went up goes
    // too.
    if (!m_frameController->frame()) {
        setPanel(nullptr);
        delete m_nextContainer.data();
        return;
    }
    // A panel belongs to one frame id. For a new id the panel that framePageParent prepared is
    // used, and it gets the controller only now that its page stands; one prepared for another id
    // is deleted and a panel made in its place.
    if (!m_container || m_container->frameId() != m_currentFrameId) {
        FrameContainer* container = m_nextContainer;
        m_nextContainer = nullptr;
        if (container && container->frameId() == m_currentFrameId) {
            container->setController(m_frameController);
        } else {
            delete container;
            container = makeFrameContainer(m_currentFrameId, m_frameController);
        }
        setPanel(container);
        return;
    }
    // The same frame is still open: the panel and its page stay, and at most its maximize state is
    // brought in line.
    if (m_container->isMaximized() != m_frameMaximized)
        m_container->setMaximized(m_frameMaximized);
}

void MainPage::setPanel(FrameContainer* panel)
{
    FrameContainer* old = m_container;
    // Noted even if the split already holds this panel, so the member and the split cannot drift
    // apart.
    m_container = panel;
    if (m_split->controller()->right() == panel)
        return;
    m_split->setRight(panel, true);
    if (!old || old == panel)
        return;
    // A hidden panel follows no page; the spare before it goes.
    old->setController(nullptr);
    // At most one spare is kept: the panel just replaced takes the place of an older one, ready
    // for the next makeFrameContainer.
    if (m_sparePanel && m_sparePanel != old)
        m_sparePanel->deleteLater();
    m_sparePanel = old;
}

void MainPage::prepareSparePanel()
{
    // Nothing to prepare once a panel of whatever kind exists, for that one becomes the spare when
    // it is replaced.
    if (m_sparePanel || m_container || m_nextContainer)
        return;
    // Hidden until a frame takes it, styled now: the first frame's opening turn built and styled
    // its panel (about 1.5 ms).
    m_sparePanel = makeFrameContainer(std::nullopt, nullptr);
    m_sparePanel->ensurePolished();
}

// Uses the spare if there is one, reset to the new id, and makes a panel otherwise. A null
// controller gives a panel that does not yet follow a page; the caller sets it later.
FrameContainer* MainPage::makeFrameContainer(const std::optional<QString>& id, FrameController* controller)
{
    if (FrameContainer* spare = m_sparePanel) {
        // Given up before use, so the same panel cannot be handed out twice.
        m_sparePanel = nullptr;
        spare->reset(id, m_frameMaximized);
        if (controller)
            spare->setController(controller);
        return spare;
    }
    QPointer<MainPage> self(this);
    return new FrameContainer(
        id, m_frameMaximized,
        [self] {
            if (self)
                self->showFrame();
        },
        [self] {
            if (self)
                self->maximizeFrame();
        },
        [self] {
            if (self)
                self->restoreFrame();
        },
        // Built inside the split, so the page enters a styled window once rather than being
        // restyled again with the whole panel.
        controller, m_split);
}

QWidget* MainPage::framePageParent(const std::optional<QString>& id)
{
    // No parent for a close, an unknown id or a frame that is not available: the open panel then
    // keeps its controller and nothing is prepared.
    if (!id || !FrameController::frameIds().contains(*id) || !FrameController::isAvailable(*id))
        return nullptr;
    // Showing the open frame again builds its page in the panel already up.
    if (m_container && m_container->frameId() == id)
        return m_container->body();
    // The panel that will show the page comes first, without the controller until the page
    // stands; the panel going away lets go of its page now, so it does not take the new one.
    if (m_container)
        m_container->setController(nullptr);
    // A panel left prepared for the same id is used again; one for another id is deleted first, so
    // at most one is waiting.
    if (!m_nextContainer || m_nextContainer->frameId() != id) {
        delete m_nextContainer.data();
        m_nextContainer = makeFrameContainer(id, nullptr);
    }
    return m_nextContainer->body();
}

void MainPage::showFrame(const std::optional<QString>& id, const std::optional<QString>& title, const std::any& payload)
{
    // An opening still waiting to go up goes up first, so requests keep their order.
    putWaitingFrameUp();
    // The page is built inside the panel that shows it: a tree built outside the window is
    // restyled widget by widget when it enters it.
    m_frameController->setPageParent(framePageParent(id));
    // Counted, not a flag, as a frame can ask for another while it is being built: the wheel is
    // released when the outermost call ends. The guard also runs after the early return below and
    // after a throw.
    ++m_wheelHeld;
    const auto release = qScopeGuard([this] {
        if (--m_wheelHeld == 0 && m_wheelPending && m_controller)
            guarded(this, [&] { rebuildContent(); });
    });
    try {
        m_frameController->show(id, payload);
    } catch (...) {
        // The open panel keeps its page; the one made for the failed page goes.
        m_frameController->setPageParent(nullptr);
        delete m_nextContainer.data();
        // framePageParent had taken the controller from the open panel to make room. It is given
        // back, so the frame open before goes on working, and the caller still gets the error.
        if (m_container && !m_container->controller())
            m_container->setController(m_frameController);
        throw;
    }
    m_frameController->setPageParent(nullptr);
    // Read before the new panel goes up, since afterwards the split has a right side in any case.
    // It is handed to putFrameUp, which may run a turn later.
    const bool hadNone = m_splitController->right() == nullptr;
    // Sent while the old id and title are still in place. Opening a frame where none was open
    // sends it too, with a null id; showing the same frame again does not.
    if (m_currentFrameId != id)
        Events::trigger(QStringLiteral("frame.closed"), frameEvent(m_currentFrameId, m_frameController->title()));
    m_frameController->setTitle(title.value_or(QString()));
    m_currentFrameId = id;
    // With animations on, a page built in this turn is styled here and goes up with its panel in
    // the next: building, styling, laying out and painting it at once made the longest turn of
    // an opening. The panel slides in over many frames, so one turn later is not seen.
    FrameContainer* next = m_nextContainer;
    FrameWidget* built = m_frameController->frame();
    if (next && next->frameId() == id && built && next->isAncestorOf(built) &&
        App::animationDuration(std::chrono::milliseconds(kSplitMs)).count() > 0) {
        // The page itself: a panel styled before does not style children it got since.
        built->ensurePolished();
        // The id is copied into the call, because the arguments of this one are gone when the
        // timer fires. Until then the id and the title are already the new frame's and only the
        // panel is missing.
        m_panelUp = [this, id, hadNone] { putFrameUp(id, hadNone); };
        m_panelTimer->start();
        return;
    }
    putFrameUp(id, hadNone);
}

void MainPage::putWaitingFrameUp()
{
    // Either the timer or the next showFrame gets here first; stopping it keeps the other from
    // coming a second time.
    m_panelTimer->stop();
    // Emptied before the call, so a request made while the frame goes up finds nothing waiting and
    // does not put it up twice. With nothing waiting this does nothing.
    if (const auto up = std::exchange(m_panelUp, nullptr))
        up();
}

void MainPage::putFrameUp(const std::optional<QString>& id, bool hadNone)
{
    requestRebuild();
    // A first panel narrows the wheel, which is fitted a turn later, when the split has its new
    // sizes. Going from one frame to another keeps the split and needs no fit.
    if (hadNone) {
        QPointer<MainPage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            guarded(self, [&] {
                AstrogramController::instance().fitScreen(tabBarInsets());
                // The frame may have been closed again within that turn. In a narrow window ratio
                // 0 leaves the wheel no room and the frame takes the page, which trackMaximized
                // then notes as maximized.
                if (self->m_frameController->frame() && self->windowWidth() <= kNarrowFrameWidth) {
                    self->m_splitController->setRatio(0);
                    self->m_split->relayout();
                }
            });
        });
    }
    // Null after a close: no frame.opened is sent then and the host is not told of a frame.
    if (FrameWidget* page = m_frameController->frame()) {
        page->show();
        Events::trigger(QStringLiteral("frame.opened"), frameEvent(id, m_frameController->title()));
        if (m_context.onFrameShown)
            m_context.onFrameShown();
    }
    // The page goes up with the panel in this turn, once for everything asked above; a later
    // turn would start the wheel's own work (the directions ribbon) later.
    if (m_context.flushRebuild)
        m_context.flushRebuild();
}

void MainPage::maximizeFrame()
{
    // Kept for restoreFrame, and so read before the ratio is set to 0.
    m_savedRatio = m_splitController->ratio();
    m_splitController->setRatio(0);
    m_frameMaximized = true;
    requestRebuild();
}

void MainPage::restoreFrame()
{
    // A saved 0 would bring the frame back just as large: it comes from maximizing when the wheel
    // already had no room. The fixed ratio stands in for it, while a saved 0.6 is simply set
    // again.
    m_splitController->setRatio(m_savedRatio > 0 ? m_savedRatio : kRestoreRatio);
    m_frameMaximized = false;
    requestRebuild();
}

// Follows ratios set by other ways than the panel's button, such as a moved divider: exactly 0
// counts as maximized, anything above it does not. Both ways are checked, so repeated signals with
// the same outcome change nothing.
void MainPage::trackMaximized()
{
    const double ratio = m_splitController->ratio();
    bool changed = false;
    if (m_frameMaximized && ratio > 0) {
        m_frameMaximized = false;
        changed = true;
    } else if (!m_frameMaximized && ratio == 0) {
        m_frameMaximized = true;
        changed = true;
    }
    // Only the panel's button follows here: the tracker runs inside the split's own layout.
    if (changed && m_container)
        m_container->setMaximized(m_frameMaximized);
}

// Waits one turn, so the wheel is fitted to the size it has after the split's change and not to
// the one before.
void MainPage::fitWheelLater()
{
    QPointer<MainPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            guarded(self, [&] { AstrogramController::instance().fitScreen(tabBarInsets()); });
    });
}

} // namespace orvelle
