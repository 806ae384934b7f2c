/*
 * Shows the start page: logo, optional quick search, three command buttons, the recently opened
 * charts and a footer with version and last synchronisation. Everything that depends on language,
 * theme, settings or data goes through rebuild, which refreshes the fixed widgets in place and
 * makes the recent block anew. Refreshed lists, a sign-out, style changes and a finished
 * synchronisation all lead there. Until the logo's first paint the tiles are held back, then added
 * one per event-loop turn; later rebuilds add them at once. Pulling down at the top of the page,
 * by wheel or drag, starts a synchronisation.
 */
#include "ui/window/home_page.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/navigation/app_router.h"
#include "ui/window/chart_sync.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/controls/two_line.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#ifndef ORVELLE_VERSION
// Stands in when the build defines no version, so the footer label still compiles and reads
// v0.0.0.
#define ORVELLE_VERSION "0.0.0"
#endif

namespace orvelle {

namespace {

QFrame* listDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("listDivider"));
    line->setFixedHeight(1);
    return line;
}

} // namespace

// quickSearch may be empty or return null. now is kept and handed to newTransit on each click of
// the transit button. The closing rebuild needs every widget made before it, as it fills in texts,
// icons and the recent block.
HomePage::HomePage(std::shared_ptr<ChartSync> sync, std::function<QWidget*(QWidget* parent)> quickSearch, QWidget* parent,
                   InstantClock now)
    : QWidget(parent), m_sync(std::move(sync)), m_now(std::move(now))
{
    setObjectName(QStringLiteral("homePage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("homeScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content grows to at least the viewport's height, so the stretch below the main part
    // pushes the footer to the bottom on a short page.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("homeContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_main = new QWidget(content);
    m_mainLayout = new QVBoxLayout(m_main);
    m_mainLayout->setContentsMargins(15, 55, 15, 15);
    m_mainLayout->setSpacing(40);
    m_mainLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_logo = new QLabel(m_main);
    m_logo->setObjectName(QStringLiteral("homeLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setContentsMargins(0, 0, 0, 10);
    m_mainLayout->addWidget(m_logo, 0, Qt::AlignHCenter);

    m_searchSlot = new QWidget(m_main);
    m_searchSlot->setObjectName(QStringLiteral("quickSearchSlot"));
    auto* searchLayout = new QVBoxLayout(m_searchSlot);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    if (quickSearch)
        guarded(this, [&] {
            if (QWidget* search = quickSearch(m_searchSlot))
                searchLayout->addWidget(search);
        });
    // An empty slot is hidden rather than left in place, since a visible one would still add the
    // layout's 40 pixel spacing between logo and buttons.
    m_searchSlot->setVisible(searchLayout->count() > 0);
    m_searchSlot->setMaximumWidth(kRecentMaxWidth);
    m_mainLayout->addWidget(m_searchSlot, 0, Qt::AlignHCenter);

    auto* buttons = new QWidget(m_main);
    auto* wrap = new QHBoxLayout(buttons);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->setSpacing(10);
    wrap->addStretch();
    m_new = new QPushButton(buttons);
    m_new->setObjectName(QStringLiteral("homeNew"));
    m_open = new QPushButton(buttons);
    m_open->setObjectName(QStringLiteral("homeOpen"));
    m_open->setProperty("variant", QStringLiteral("quiet"));
    m_transit = new QPushButton(buttons);
    m_transit->setObjectName(QStringLiteral("homeTransit"));
    m_transit->setProperty("variant", QStringLiteral("quiet"));
    for (QPushButton* b : {m_new, m_open, m_transit}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(40);
        wrap->addWidget(b);
    }
    wrap->addStretch();
    m_mainLayout->addWidget(buttons);

    // The page travels as a QPointer, which turns null if the page is destroyed while the opened
    // route still holds it.
    connect(m_new, &QPushButton::clicked, this, [this] {
        guarded(this, [&] {
            if (Navigator* nav = Navigator::of(this))
                nav->pushNamed(QStringLiteral("/new"), {{QStringLiteral("context"), QPointer<QWidget>(this)}});
        });
    });
    connect(m_open, &QPushButton::clicked, this, [this] {
        guarded(this, [&] {
            if (Navigator* nav = Navigator::of(this))
                nav->pushNamed(QStringLiteral("/open"), {{QStringLiteral("context"), QPointer<QWidget>(this)}});
        });
    });
    connect(m_transit, &QPushButton::clicked, this, [this] { guarded(this, [this] { HoroscopeManager::newTransit(std::nullopt, std::nullopt, m_now); }); });

    m_recentHolder = new QWidget(m_main);
    auto* holderLayout = new QVBoxLayout(m_recentHolder);
    holderLayout->setContentsMargins(0, 10, 0, 0);
    m_recentHolder->setMaximumWidth(kRecentMaxWidth);
    m_mainLayout->addWidget(m_recentHolder, 0, Qt::AlignHCenter);

    column->addWidget(m_main);
    column->addStretch(1);

    auto* footer = new QWidget(content);
    footer->setObjectName(QStringLiteral("homeFooter"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(8, 0, 8, 8);
    m_version = new QLabel(QStringLiteral("v") + QStringLiteral(ORVELLE_VERSION), footer);
    m_version->setObjectName(QStringLiteral("homeVersion"));
    m_lastSync = new QLabel(footer);
    m_lastSync->setObjectName(QStringLiteral("homeLastSync"));
    footerRow->addWidget(m_version);
    footerRow->addStretch();
    footerRow->addWidget(m_lastSync);
    column->addWidget(footer);

    m_scroll->setWidget(content);
    // Wheel and mouse events of a scroll area arrive at its viewport, not at the area itself, so
    // the pull gesture is watched there.
    m_scroll->viewport()->installEventFilter(this);
    // The logo is the first thing the page paints: the window's first frame has been drawn.
    m_logo->installEventFilter(this);

    // Both listeners below capture this guarded pointer instead of the bare page, so a call after
    // the page has gone does nothing.
    QPointer<HomePage> self(this);
    m_onRecentListRefreshed = HoroscopeManager::onRecentListRefreshed().listen([self](const bool&) {
        if (!self)
            return;
        // Opening a chart refreshes the list as the chart covers this page (a current chart
        // always does, in the same turn or the next): its tiles are made when the page is seen
        // again, not in the frames that show the chart.
        const QWidget* w = self->window();
        // A deferred rebuild is made up for in showEvent. While the window itself is not visible,
        // nothing is put off and the list is rebuilt straight away.
        if ((!self->isVisible() || HoroscopeManager::current()) && w && w->isVisible()) {
            self->m_recentStale = true;
            return;
        }
        guarded(self, [&] { self->rebuild(); });
    });
    // Signing out changes no chart here, but lastSync has no value without an account, so the
    // footer's moment must go.
    m_onEvent = Events::on([self](const Event& e) {
        if (self && e.name == QStringLiteral("user.signed_out"))
            guarded(self, [&] { self->rebuild(); });
    });
    rebuild();
}

HomePage::~HomePage() = default;

// Two fifths of the window's width, at most 250: a window 500 wide gives 200, one 1000 wide would
// give 400 and is held to 250.
int HomePage::logoWidth() const
{
    const QWidget* w = window();
    const int screen = w ? w->width() : width();
    return std::min(250, int(screen * 0.4));
}

// Picks the drawing by the theme's brightness and renders it at the current width and pixel ratio.
// It therefore has to run again after a resize as well as after a theme change.
void HomePage::updateLogo()
{
    const bool light = ThemeData::current().brightness() == Brightness::light;
    const QString key = QStringLiteral("assets/img/logo_") + (light ? QStringLiteral("light") : QStringLiteral("dark"))
                        + QStringLiteral(".svg");
    m_logo->setPixmap(Icons::asset(key, logoWidth(), devicePixelRatioF()));
    m_logo->setFixedWidth(logoWidth());
}

// Sets more than texts: icons are drawn in theme colours, so they are made again here, and the new
// and open buttons are enabled only if their route can be opened. m_sync is used without a check
// and must not be null.
void HomePage::retranslate()
{
    m_new->setText(Texts::pick(QStringLiteral("Új képlet"), QStringLiteral("New horoscope")));
    m_open->setText(Texts::pick(QStringLiteral("Megnyitás"), QStringLiteral("Open")));
    m_transit->setText(Texts::pick(QStringLiteral("Mai tranzit"), QStringLiteral("Current transit")));
    const ThemeData& t = ThemeData::current();
    m_new->setIcon(Icons::icon(Icon::add, t.colorScheme.onPrimary, 18));
    m_open->setIcon(Icons::icon(Icon::open, t.colorScheme.onSurfaceVariant, 18));
    m_transit->setIcon(Icons::icon(Icon::transit, t.colorScheme.onSurfaceVariant, 18));
    m_new->setEnabled(AppRouter::canOpen(QStringLiteral("/new")));
    m_open->setEnabled(AppRouter::canOpen(QStringLiteral("/open")));
    const std::optional<QDateTime> last = m_sync->lastSync();
    // Until a first exchange there is no moment to show, and the bare label read as a fault.
    m_lastSync->setVisible(last.has_value());
    m_lastSync->setText(last ? Texts::pick(QStringLiteral("Utoljára szinkronizálva: "), QStringLiteral("Last synchronized: "))
                                   + DateTimeExtension::YYMMDDHHmmss(ChartDateTime::fromQDateTime(*last))
                             : QString());
}

// Must not run before the constructor has made the logo, the buttons, the footer label and the
// recent holder, as the three steps use them unchecked.
void HomePage::rebuild()
{
    updateLogo();
    retranslate();
    buildRecent();
}

// Throws the old block away and makes a new one from the manager's list. With no recent charts the
// holder is hidden and m_recent stays null, which addTile and recentTiles check for.
void HomePage::buildRecent()
{
    if (m_recent) {
        // deleteLater leaves the old block alive until the event loop runs again; hiding it keeps
        // it from showing together with the new one.
        m_recent->hide();
        m_recent->deleteLater();
    }
    m_recent = nullptr;
    // Clearing the flag also stops a chain of addTilesInTurns that was still filling the old
    // block.
    m_tilesPending = false;
    m_toggle = nullptr;
    m_hidden = nullptr;
    const QList<RadixHoroscopePtr>& recent = HoroscopeManager::recent();
    m_recentHolder->setVisible(!recent.isEmpty());
    if (recent.isEmpty())
        return;
    m_recent = new QWidget(m_recentHolder);
    m_recent->setObjectName(QStringLiteral("recentBlock"));
    m_recentHolder->layout()->addWidget(m_recent);
    auto* column = new QVBoxLayout(m_recent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(m_recent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 0, 0);
    row->setSpacing(5);
    auto* icon = new QLabel(header);
    icon->setPixmap(Icons::pixmap(Icon::history, 22, palette().color(QPalette::WindowText), devicePixelRatioF()));
    row->addWidget(icon);
    auto* title = new QLabel(Texts::pick(QStringLiteral("Előzmények"), QStringLiteral("Recently opened")), header);
    title->setObjectName(QStringLiteral("recentTitle"));
    row->addWidget(title, 1);
    const bool visible = App::settings().isRecentListVisible;
    m_toggle = new QPushButton(
        (visible ? Texts::pick(QStringLiteral("Elrejt"), QStringLiteral("Hide")) : Texts::pick(QStringLiteral("Mutat"), QStringLiteral("Show")))
            .toLower(),
        header);
    m_toggle->setObjectName(QStringLiteral("recentToggle"));
    m_toggle->setProperty("variant", QStringLiteral("text"));
    m_toggle->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_toggle);
    column->addWidget(header);
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        guarded(this, [&] {
            App::settings().isRecentListVisible = !App::settings().isRecentListVisible;
            App::applySettings();
            // Queued because rebuild discards the block holding this very button: the click is
            // finished before its sender is replaced.
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        });
    });

    if (visible) {
        // The window's first frame shows the page without the tiles, which follow in the next
        // turns, so that frame stays short.
        m_tilesPending = !m_framePainted;
        // After the first frame the tiles are added here and now; before it they stay pending
        // until eventFilter sees the logo's paint.
        if (!m_tilesPending)
            addTiles();
    } else {
        m_hidden = new QLabel(Texts::pick(QStringLiteral("Lista elrejtve"), QStringLiteral("List hidden")), m_recent);
        m_hidden->setObjectName(QStringLiteral("recentHidden"));
        m_hidden->setContentsMargins(44, 8, 0, 8);
        column->addWidget(m_hidden);
    }
}

// Fills the block in one go. The pending flag is cleared first, so no turn-by-turn chain can add
// the same tiles a second time.
void HomePage::addTiles()
{
    m_tilesPending = false;
    const qsizetype count = HoroscopeManager::recent().size();
    for (qsizetype i = 0; i < count; ++i)
        addTile(i);
}

// The list is read again on each call because turns may pass between two tiles; an index beyond a
// list that has become shorter is ignored. The divider goes before each tile but the first, so
// three charts get two dividers.
void HomePage::addTile(qsizetype i)
{
    const QList<RadixHoroscopePtr>& recent = HoroscopeManager::recent();
    if (!m_recent || i >= recent.size())
        return;
    auto* column = static_cast<QVBoxLayout*>(m_recent->layout());
    if (i > 0)
        column->addWidget(listDivider(m_recent));
    // Held by value, so a click opens the chart the tile was made for, even if the list has
    // changed order since.
    const RadixHoroscopePtr chart = recent[i];
    auto* tile = new HoroscopeTile(chart, QMargins(), Icons::icon(Icon::open, palette().color(QPalette::WindowText), 22),
                                   [this, chart] {
                                       guarded(this, [&] {
                                           // A chart without an id has nothing stored to open, so
                                           // the click does nothing.
                                           if (!chart->id)
                                               return;
                                           HoroscopeManager::openStored(*chart->id);
                                       });
                                   });
    column->addWidget(tile);
}

// After the first frame the tiles come one a turn: each brings its own first layout, style and
// glyphs, which together would make one long turn.
void HomePage::addTilesInTurns(qsizetype i)
{
    if (!m_tilesPending)
        return;
    addTile(i);
    // With three charts, i runs 0, 1, 2: after the tile at 2 the test 3 >= 3 holds, the flag is
    // cleared and no further turn is asked for.
    if (i + 1 >= HoroscopeManager::recent().size()) {
        m_tilesPending = false;
        return;
    }
    // Between two turns a rebuild may have replaced the block. The chain goes on only if its own
    // block still exists and is the current one; otherwise it would add tiles to a block already
    // filled.
    QTimer::singleShot(0, this, [this, i, block = QPointer<QWidget>(m_recent)] {
        if (block && block == m_recent)
            guarded(this, [&] { addTilesInTurns(i + 1); });
    });
}

// Looks only inside the current block, so tiles of a discarded block still waiting for deletion
// are not returned. The result is empty while the list is hidden or its tiles are pending.
QList<QWidget*> HomePage::recentTiles() const
{
    QList<QWidget*> out;
    if (m_recent)
        for (HoroscopeTile* t : m_recent->findChildren<HoroscopeTile*>())
            out.append(t);
    return out;
}

// Rebuilds twice: at once, and again when the synchronisation ends, well or not, to show the new
// moment and list. Without a runner or a signed-in account start does nothing, and only the
// immediate rebuild happens.
void HomePage::refresh()
{
    QPointer<HomePage> self(this);
    m_sync->start([self](bool) {
        if (self)
            guarded(self, [&] { self->rebuild(); });
    });
    rebuild();
}

// The logo's width follows the window's, so it is the one part that is computed again on a resize;
// the layouts handle the rest.
void HomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLogo();
}

void HomePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag is cleared before rebuilding, so a refresh put off later marks the page stale anew
    // and isn't lost.
    if (m_recentStale) {
        m_recentStale = false;
        guarded(this, [&] { rebuild(); });
    }
}

// Texts, icons and pixmaps are set with the language and colours of the moment, so a change of
// either needs a full rebuild. The check of m_new skips change events that arrive while the
// constructor has not yet made the buttons.
void HomePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::PaletteChange)
        if (m_new)
            rebuild();
}

// Serves two watched objects: the logo, for its first paint only, and the scroll viewport, for the
// pull gesture. It consumes nothing itself, so painting and scrolling go on as usual.
bool HomePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_logo) {
        if (event->type() == QEvent::Paint && !m_framePainted) {
            m_framePainted = true;
            m_logo->removeEventFilter(this);
            // The filter sees the paint event before the logo handles it; the zero timer moves the
            // first tile to a later turn, after this paint. A rebuild in between adds all its
            // tiles itself, and the block check then drops this call.
            QTimer::singleShot(0, this, [this, block = QPointer<QWidget>(m_recent)] {
                if (block && block == m_recent)
                    guarded(this, [&] { addTilesInTurns(0); });
            });
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_scroll->viewport())
        return QWidget::eventFilter(watched, event);
    const bool atTop = m_scroll->verticalScrollBar()->value() == m_scroll->verticalScrollBar()->minimum();
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        // Only upward turns at the very top add to the pull. A common wheel notch reports 120,
        // which adds 15; the sum must reach kPullDisplacement, and a turn down or away from the
        // top starts it again from zero.
        if (atTop && e->angleDelta().y() > 0) {
            m_pull += e->angleDelta().y() / 8;
            if (m_pull >= kPullDisplacement) {
                m_pull = 0;
                guarded(this, [&] { refresh(); });
            }
        } else {
            m_pull = 0;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        // A drag counts only if it began at the top, so scrolling up to the top with the button
        // held does not refresh.
        m_pressed = atTop;
        m_pressAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        break;
    case QEvent::MouseButtonRelease:
        // Judged on release and by height alone: a press at y 100 let go at y 180 is a pull of 80,
        // while an upward drag is negative and never reaches the limit.
        if (m_pressed && static_cast<QMouseEvent*>(event)->position().toPoint().y() - m_pressAt.y() >= kPullDisplacement)
            guarded(this, [&] { refresh(); });
        m_pressed = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvelle
