/*
 * Draws the settings start page, with an account header and a grid of tiles, and hosts the pages
 * that the tiles open. A tile's click passes its route from SettingsRoot to the SettingsNavigator
 * of SettingsHomePage, which builds the page through buildPage() and the route table. SettingsPage
 * wraps this for the router and turns Escape into one step back, or into closing at the root.
 * Signing out runs in stages: a check for unsaved charts, a synchronisation, a question, then
 * finishSignOut(). Callbacks that can arrive late test a QPointer first.
 */
#include "ui/settings/settings_home_page.h"

#include "core/log.h"
#include "core/text/texts.h"
#include "online/sync.h"
#include "online/user.h"
#include "storage/horoscope_manager.h"
#include "ui/widgets/overlays/alert_dialogs.h"
#include "ui/widgets/overlays/toast.h"
#include "ui/dialogs/drop_notebook_dialog.h"
#include "ui/dialogs/sign_out_dialog.h"
#include "ui/dialogs/sync_dialog.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/navigator.h"

#include "core/app.h"
#include "ui/settings/colors_settings_page.h"
#include "ui/settings/dignities_settings_page.h"
#include "ui/settings/display_settings_page.h"
#include "ui/settings/general_settings_page.h"
#include "ui/settings/orbis_settings_page.h"
#include "ui/settings/cities_page.h"
#include "ui/settings/fixed_stars_settings_page.h"
#include "ui/settings/life_event_schemes_page.h"
#include "ui/settings/rules_settings_page.h"
#include "ui/settings/scores_settings_page.h"
#include "ui/settings/settings_navigator.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/themes.h"

#include <QFileInfo>
#include <QPointer>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle {

namespace {

constexpr int kTileSpacing = 8;

// The theme's own text colour wins when it has one; otherwise the colour scheme's onSurface is
// used.
QColor themeTextColor()
{
    const ThemeData& t = ThemeData::current();
    return t.textColor.value_or(t.colorScheme.onSurface);
}

struct TileSpec {
    Tr label;
    Icon icon;
    const char* route;
};

// The order here is the order of the tiles on screen. SettingsRoot::retranslate() pairs tiles with
// these entries by index, so buildTiles() must keep making one tile per entry in the same order.
// The list is built once, but label.text() is asked anew at each use, which lets the labels follow
// the language.
const QList<TileSpec>& tileSpecs()
{
    static const QList<TileSpec> specs = {
        {{QStringLiteral("Általános"), QStringLiteral("General")}, Icon::sliders, "/general"},
        {{QStringLiteral("Megjelenés"), QStringLiteral("Display")}, Icon::monitor, "/display"},
        {{QStringLiteral("Orbiszok"), QStringLiteral("Orbises")}, Icon::dots, "/orbis"},
        {{QStringLiteral("Pontszámok"), QStringLiteral("Scores")}, Icon::barChart, "/scores"},
        {{QStringLiteral("Színek"), QStringLiteral("Colors")}, Icon::palette, "/colors"},
        {{QStringLiteral("Állócsillagok"), QStringLiteral("Fixed stars")}, Icon::star, "/fixed_stars"},
        {{QStringLiteral("Települések"), QStringLiteral("Cities")}, Icon::pin, "/cities"},
        {{QStringLiteral("Életesemények"), QStringLiteral("Life events")}, Icon::calendar, "/life_events"},
        {{QStringLiteral("Szabályok"), QStringLiteral("Rules")}, Icon::gavel, "/rules"},
        {{QStringLiteral("Méltóságok"), QStringLiteral("Dignities")}, Icon::crown, "/dignities"},
    };
    return specs;
}

// The page of each nested route; a tile whose route has no page here stays disabled.
using NestedBuilder = std::function<QWidget*()>;
// The keys must match the routes in tileSpecs() exactly, since both hasPage() and buildPage() look
// them up here. Each call of a builder makes a new page without a parent, so whoever receives it
// has to take it over.
const QHash<QString, NestedBuilder>& nestedPages()
{
    static const QHash<QString, NestedBuilder> pages = {
        {QStringLiteral("/general"), [] { return new GeneralSettingsPage(); }},
        {QStringLiteral("/display"), [] { return new DisplaySettingsPage(); }},
        {QStringLiteral("/colors"), [] { return new ColorsSettingsPage(); }},
        {QStringLiteral("/dignities"), [] { return new DignitiesSettingsPage(); }},
        {QStringLiteral("/rules"), [] { return new RulesSettingsPage(); }},
        {QStringLiteral("/scores"), [] { return new ScoresSettingsPage(); }},
        {QStringLiteral("/orbis"), [] { return new OrbisSettingsPage(); }},
        {QStringLiteral("/cities"), [] { return new CitiesPage(); }},
        {QStringLiteral("/fixed_stars"), [] { return new FixedStarsSettingsPage(); }},
        {QStringLiteral("/life_events"), [] { return new LifeEventSchemesPage(); }},
    };
    return pages;
}

QFrame* styledDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("role", "divider");
    return line;
}

} // namespace

// --- SettingsItem ---

SettingsItem::SettingsItem(const QString& label, Icon icon, const QString& route, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_route(route)
{
    setText(label);
    setObjectName(QStringLiteral("settingsItem"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

// Stores the icon's edge length and repaints; an unchanged size returns early, so repeated calls
// cost no repaint.
void SettingsItem::setIconExtent(int size)
{
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    update();
}

void SettingsItem::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsItem::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SettingsItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = ThemeData::current();
    const bool dark = t.brightness() == Brightness::dark;
    QColor fill = dark ? QColor(255, 255, 255, 10) : QColor(0, 0, 0, 8);
    // A disabled tile keeps the resting fill. On an enabled one a press is stronger than a hover:
    // alpha 40 against 24 in a dark theme, 30 against 18 in a light one.
    if (isEnabled() && (m_hover || isDown()))
        fill = dark ? QColor(255, 255, 255, isDown() ? 40 : 24) : QColor(0, 0, 0, isDown() ? 30 : 18);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    if (hasFocus()) {
        QColor ring = t.primaryColor;
        ring.setAlpha(150);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so an inset of 1 keeps the whole ring inside
        // the tile.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    }

    QColor ink = isEnabled() ? themeTextColor() : t.disabledColor;
    if (!isEnabled())
        ink.setAlpha(dark ? 120 : 150);
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Light);
    p.setFont(f);
    const QFontMetrics fm(f);
    // The 12 is the margin of 6 on either side that drawText() uses below. The floor of 10 keeps
    // the width positive on a very narrow tile.
    const int textWidth = std::max(10, width() - 12);
    // At most two lines, the second cut with an ellipsis.
    QStringList lines;
    QString rest = text();
    while (!rest.isEmpty() && lines.size() < 2) {
        if (lines.size() == 1 || fm.horizontalAdvance(rest) <= textWidth) {
            lines << fm.elidedText(rest, Qt::ElideRight, textWidth);
            break;
        }
        // Steps back from one space to the one before until the left part fits. With "Fixed stars"
        // and room for the first word only, cut goes from 11 to 5, the first line is "Fixed" and
        // the rest, taken from index 6, is "stars". The test cut > 0 also ends the search when
        // lastIndexOf() finds no space and returns -1.
        int cut = rest.size();
        while (cut > 0 && fm.horizontalAdvance(rest.left(cut)) > textWidth)
            cut = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
        // No space gives a part that fits, so the first word alone is too wide: the text is cut
        // with an ellipsis on a single line.
        if (cut <= 0) {
            lines << fm.elidedText(rest, Qt::ElideRight, textWidth);
            break;
        }
        lines << rest.left(cut);
        rest = rest.mid(cut + 1);
    }
    const int textHeight = int(lines.size()) * fm.lineSpacing();
    const int total = m_iconSize + kTileSpacing + textHeight;
    // Icon, gap and text are centred as one block. In a tile 100 high, a 36 icon, the gap of 8 and
    // one line of 14 make 58, so the icon starts at 21.
    int y = (height() - total) / 2;
    p.drawPixmap((width() - m_iconSize) / 2, y, Icons::pixmap(m_icon, m_iconSize, ink, devicePixelRatioF()));
    y += m_iconSize + kTileSpacing;
    p.setPen(ink);
    for (const QString& line : lines) {
        p.drawText(QRect(6, y, width() - 12, fm.lineSpacing()), Qt::AlignHCenter | Qt::AlignTop, line);
        y += fm.lineSpacing();
    }
}

// --- SettingsGrid ---

SettingsGrid::SettingsGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the parent layout to ask heightForWidth(); the tiles are square, so the height depends
    // on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Each bound belongs to the wider class: 700 gives 6 columns and 699 gives 4. The width is that of
// the grid, whereas iconSizeFor() expects the width of the window.
int SettingsGrid::columnsFor(int gridWidth)
{
    if (gridWidth >= 900)
        return 7;
    if (gridWidth >= 700)
        return 6;
    if (gridWidth >= 400)
        return 4;
    return 3;
}

int SettingsGrid::iconSizeFor(int windowWidth)
{
    if (windowWidth >= 900)
        return 64;
    if (windowWidth >= 600)
        return 52;
    if (windowWidth >= 400)
        return 44;
    return 36;
}

// Takes ownership of the items and deletes the previous ones, so an item already in the grid must
// not be passed in again. The new tiles get the current icon size at once, because followWindow()
// updates them only when that size changes.
void SettingsGrid::setItems(const QList<SettingsItem*>& items)
{
    qDeleteAll(m_items);
    m_items = items;
    for (SettingsItem* item : m_items) {
        item->setParent(this);
        item->setIconExtent(m_iconSize);
        // setParent() leaves a widget hidden, so a tile added to a grid already on screen would
        // not appear without this.
        item->show();
    }
    // The number of rows may have changed, and with it the height the layout should give.
    updateGeometry();
    place();
}

// Adds up the rows of square tiles and the gaps between them. For ten tiles in a width of 700
// there are 6 columns, a tile is (700 - 40) / 6 = 110, two rows are needed, and the height is 2 *
// 110 + 8 = 228. No tiles give a height of 0.
int SettingsGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    const int tile = std::max(1, (width - (columns - 1) * kTileSpacing) / columns);
    const int rows = int((m_items.size() + columns - 1) / columns);
    return rows * tile + std::max(0, rows - 1) * kTileSpacing;
}

QSize SettingsGrid::sizeHint() const
{
    return {700, heightForWidth(700)};
}

void SettingsGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SettingsGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The grid may have been moved into another window since it was built, so the window is looked
    // up again on each show.
    followWindow();
}

// Watches only the resizes of the followed window and leaves every event to go on its way.
bool SettingsGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        followWindow();
    return QWidget::eventFilter(watched, event);
}

void SettingsGrid::followWindow()
{
    // The icons follow the application window, not the settings box.
    QWidget* w = window();
    // A grid inside an AppDialog looks through it to the window of the dialog's host; a dialog
    // without a host counts as the window itself.
    if (auto* dialog = qobject_cast<AppDialog*>(w); dialog && dialog->host())
        w = dialog->host()->window();
    // The filter moves along with the window: it is taken off the old one before the new one gets
    // it, so a resize of a window no longer followed has no effect here.
    if (w != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = w;
        if (m_window)
            m_window->installEventFilter(this);
    }
    const int size = iconSizeFor(m_window ? m_window->width() : width());
    if (size != m_iconSize) {
        m_iconSize = size;
        for (SettingsItem* item : m_items)
            item->setIconExtent(size);
    }
}

// Uses the same tile formula as heightForWidth(); change both together, or the last row no longer
// fits the height asked for. At a width of 700 with 6 columns, the item with index 7 lands in row
// 1, column 1, at 118, 118.
void SettingsGrid::place()
{
    const int cols = columns();
    const int tile = std::max(1, (width() - (cols - 1) * kTileSpacing) / cols);
    for (int i = 0; i < m_items.size(); ++i) {
        const int row = i / cols;
        const int col = i % cols;
        m_items[i]->setGeometry(col * (tile + kTileSpacing), row * (tile + kTileSpacing), tile, tile);
    }
}

// --- SettingsRoot ---

SettingsRoot::SettingsRoot(std::function<void(const QString&)> open, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_open(std::move(open)), m_close(std::move(close))
{
    setObjectName(QStringLiteral("settingsRoot"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    // The settings' header, as the window's caption is: notices stand below it.
    ToastHost::keepToastsBelow(bar);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("settingsBack"));
    m_back->setIconSize(QSize(24, 24));
    m_back->setCursor(Qt::PointingHandCursor);
    // m_close is called without a test, here and in the sign-in and sign-out steps, so the
    // constructor must be given a callable one; the same holds for m_open.
    connect(m_back, &QToolButton::clicked, this, [this] { guarded(this, [&] { m_close(); }); });
    barRow->addWidget(m_back);
    barRow->addStretch();
    column->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(16, 0, 16, 16);
    inner->setSpacing(12);

    auto* header = new QWidget(content);
    header->setObjectName(QStringLiteral("settingsAccount"));
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(16);
    m_accountIcon = new QLabel(header);
    m_accountIcon->setFixedSize(64, 64);
    headerRow->addWidget(m_accountIcon);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    m_name = new ElidedLabel(header);
    m_name->setObjectName(QStringLiteral("settingsAccountName"));
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(16);
    nameFont.setWeight(QFont::Medium);
    m_name->setFont(nameFont);
    m_email = new ElidedLabel(header);
    m_email->setObjectName(QStringLiteral("settingsAccountEmail"));
    QFont mailFont = m_email->font();
    mailFont.setPixelSize(12);
    mailFont.setWeight(QFont::Light);
    m_email->setFont(mailFont);
    names->addStretch();
    names->addWidget(m_name);
    names->addWidget(m_email);
    names->addStretch();
    headerRow->addLayout(names, 1);
    m_account = new QPushButton(header);
    m_account->setObjectName(QStringLiteral("settingsAccountButton"));
    m_account->setProperty("variant", QStringLiteral("raised"));
    connect(m_account, &QPushButton::clicked, this, [this] {
        guarded(this, [&] {
            // The id is read at the click, not when the button is made, so one button serves both
            // states; 0 means that no one is signed in.
            if (User::id == 0)
                signIn();
            else
                signOut();
        });
    });
    headerRow->addWidget(m_account, 0, Qt::AlignVCenter);
    inner->addWidget(header);
    inner->addWidget(styledDivider(content));

    m_grid = new SettingsGrid(content);
    inner->addWidget(m_grid);
    inner->addStretch();
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    buildTiles();
    // Comes last because it writes to the back button, the account widgets and the grid, which
    // must all exist by now.
    retranslate();
}

SettingsItem* SettingsRoot::tile(const QString& route) const
{
    for (SettingsItem* item : m_grid->items())
        if (item->route() == route)
            return item;
    return nullptr;
}

// Makes one tile per entry of tileSpecs(). A disabled button emits no clicked, so m_open is called
// only with routes that have a page.
void SettingsRoot::buildTiles()
{
    QList<SettingsItem*> items;
    for (const TileSpec& spec : tileSpecs()) {
        const QString route = QString::fromLatin1(spec.route);
        auto* item = new SettingsItem(spec.label.text(), spec.icon, route);
        item->setEnabled(SettingsHomePage::hasPage(route));
        connect(item, &QAbstractButton::clicked, this, [this, route] { guarded(this, [&] { m_open(route); }); });
        items << item;
    }
    m_grid->setItems(items);
}

void SettingsRoot::signIn()
{
    // Looked up before m_close(), since closing can take this widget out of the tree in which the
    // navigator is found.
    Navigator* nav = Navigator::of(this);
    // The sign-in screen comes to the front, as after a sign-out; its way back leads home.
    m_close();
    if (nav)
        nav->pushNamed(QStringLiteral("/login"));
}

// Only starts the sign-out. With unsaved stored charts it shows an alert and stops; otherwise it
// synchronises, and the callback of that run asks the question whose answer leads to
// finishSignOut(). The method itself can return long before that, so the callbacks own or guard
// everything they use.
void SettingsRoot::signOut()
{
    // Open charts of this database with unsaved changes would be closed with it: saved or closed first.
    const QList<HoroscopePtr> unsaved = HoroscopeManager::modifiedStored();
    if (!unsaved.isEmpty()) {
        QStringList names;
        for (const HoroscopePtr& h : unsaved)
            names << h->name();
        alert(this,
              Texts::pick(QStringLiteral("Kijelentkezés előtt mentse vagy zárja be a módosított horoszkópokat: "),
                          QStringLiteral("Before signing out, save or close the charts with unsaved changes: "))
                  + names.join(QStringLiteral(", ")),
              Texts::pick(QStringLiteral("Kijelentkezés"), QStringLiteral("Sign Out")), {}, 500);
        return;
    }
    // The account takes what it can first; the question then counts what it still does not hold.
    // A run already under way (the start's, one after a save) may be held by a slow service: it
    // ends, so that this one need not wait behind it, and this one can be cancelled in its turn.
    Sync::cancel();
    // Blocks a second sign-out during the run. It also makes retranslate() leave the button's text
    // alone, so a change of language or theme does not replace the progress text.
    m_account->setEnabled(false);
    m_account->setText(Texts::pick(QStringLiteral("Szinkronizálás…"), QStringLiteral("Synchronising…")));
    QPointer<SettingsRoot> self(this);
    // Shared by the button handlers and the run's callback, because it must outlive this method
    // and either side may be the last to hold it.
    auto ended = std::make_shared<bool>(false);
    auto* progress = new SyncDialog();
    const QPointer<SyncDialog> shown(progress);
    // Cancel ends the run; Escape or a click beside the box closes the box alone. The question
    // follows the run's end all the same.
    for (QPushButton* button : progress->buttons())
        connect(button, &QPushButton::clicked, progress, [ended] {
            // Once the run has ended, a late click must not cancel some other run started since.
            if (!*ended)
                Sync::cancel();
        });
    progress->show(this);
    Sync::horoscopes([self, shown, ended](const std::optional<QString>& error) {
        *ended = true;
        // The user may have closed the box during the run, or it may be deleted by now, so both
        // are tested before closing it.
        if (shown && !shown->isClosed())
            shown->closeWith(QVariant());
        // Without the settings page there is no place for the question, and the user stays signed
        // in.
        if (!self)
            return;
        guarded(self, [&] {
            // A failed run does not stop the sign-out: the charts the account lacks are counted
            // below and put before the user.
            if (error)
                qCWarning(lcUi).noquote() << QStringLiteral("Sync before signing out failed: ") + *error;
            // Must come before retranslate(), which sets the button's text only while the button
            // is enabled.
            self->m_account->setEnabled(true);
            self->retranslate();
            // The account may have been signed out while the run was going on; then there is
            // nothing left to ask.
            if (User::id == 0)
                return;
            const QList<qint64> unheld = Sync::unheldCharts();
            // The stored charts close with the account, their notebooks' entries with them.
            QList<HoroscopePtr> stored;
            // Only radix charts with an id set are taken as stored; the other open charts stay out
            // of the list.
            for (const HoroscopePtr& h : HoroscopeManager::horoscopes())
                if (const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(h); radix && radix->id)
                    stored << h;
            const QStringList notebooks = notebooksLost(stored, false);
            SignOutDialog::show(self, int(unheld.size()), notebooks, [self, unheld](SignOutDialog::Answer answer) {
                // The question can stand open for a while, so the page and the account are tested
                // again before anything is done.
                if (answer == SignOutDialog::Answer::stay || !self || User::id == 0)
                    return;
                // Only keepAndSignOut passes on the ids of the charts the account lacks; the other
                // answer that gets this far passes an empty list.
                guarded(self, [&] { self->finishSignOut(answer == SignOutDialog::Answer::keepAndSignOut ? unheld
                                                                                                       : QList<qint64>()); });
            });
        });
    });
}

// Ends the session and moves to the sign-in screen. The navigator and the window are fetched
// first, because m_close() may take this widget out of their reach, and the window is held in a
// QPointer in case it goes too. keep lists the charts to be preserved.
void SettingsRoot::finishSignOut(const QList<qint64>& keep)
{
    Navigator* nav = Navigator::of(this);
    // The program's window, not the settings box that closes now.
    const QPointer<QWidget> window = nav ? qobject_cast<QWidget*>(nav->parent()) : this->window();
    // An empty result means that no database was set aside, and the notice at the end is left out.
    const QString aside = User::signOut(keep);
    // The sign-in screen comes to the front: the settings window closes under it.
    m_close();
    if (nav)
        nav->pushNamed(QStringLiteral("/login"));
    if (!aside.isEmpty() && window) {
        const QString name = QFileInfo(aside).fileName();
        toast(window, Texts::pick(QStringLiteral("Az előző horoszkóp-adatbázis ugyanabban a mappában megmaradt ezen a "
                                                 "néven: %1")
                                      .arg(name),
                                  QStringLiteral("The previous chart database was kept in the same folder as %1")
                                      .arg(name)));
    }
}

// Sets every text and tinted icon anew from the current language, theme and user. It can be called
// at any time after construction, and also serves to bring back the button's text after a
// synchronisation.
void SettingsRoot::retranslate()
{
    m_back->setToolTip(Texts::pick(QStringLiteral("Vissza"), QStringLiteral("Back")));
    m_back->setIcon(Icons::icon(Icon::back, themeTextColor()));
    m_accountIcon->setPixmap(Icons::pixmap(Icon::account, 64, themeTextColor(), devicePixelRatioF()));
    if (m_account->isEnabled())
        m_account->setText(User::id != 0 ? Texts::pick(QStringLiteral("Kijelentkezés"), QStringLiteral("Sign Out"))
                                         : Texts::pick(QStringLiteral("Bejelentkezés"), QStringLiteral("Sign In")));
    m_name->setFullText(User::name);
    m_email->setFullText(User::email);
    const QList<SettingsItem*>& items = m_grid->items();
    // Works by position and stops at the shorter of the two lists, so a difference in length
    // cannot read past the end.
    for (int i = 0; i < items.size() && i < tileSpecs().size(); ++i)
        items[i]->setText(tileSpecs()[i].label.text());
}

void SettingsRoot::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A style or palette change matters as well as a language change: the icons of the header are
    // pixmaps with the text colour drawn in. The tiles pick up their colours when they paint.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::PaletteChange)
        retranslate();
}

// --- SettingsHomePage ---

SettingsHomePage::SettingsHomePage(const Settings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings.copyWith())
{
    setObjectName(QStringLiteral("settingsHomePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_navigator = new SettingsNavigator(m_stack, [](const QString& route) { return buildPage(route); });
    // The handler reads m_navigator through this at the click, so it finds the navigator made
    // above. The root itself is handed over only after both exist.
    m_root = new SettingsRoot([this](const QString& route) { m_navigator->pushNamed(route); },
                              [this] { closeWindow(); });
    m_navigator->setRoot(m_root);
}

// Returns a new page at each call, or null for a route without one.
QWidget* SettingsHomePage::buildPage(const QString& route)
{
    const auto it = nestedPages().find(route);
    return it == nestedPages().end() ? nullptr : (*it)();
}

bool SettingsHomePage::hasPage(const QString& route)
{
    return nestedPages().contains(route);
}

// Leaves one nested page and returns true; returns false at the root, where the caller has to
// close instead. Both the dialog's close guard and backRequest() rely on that result.
bool SettingsHomePage::back()
{
    if (!m_navigator->canPop())
        return false;
    m_navigator->pop();
    return true;
}

// In a dialog the dialog is closed; as a full page the route is popped, but only if another one
// lies below it.
void SettingsHomePage::closeWindow()
{
    if (AppDialog* dialog = AppDialog::of(this)) {
        dialog->closeWith();
        return;
    }
    if (Navigator* nav = Navigator::of(this); nav && nav->canPop())
        nav->pop();
}

// --- SettingsPage ---

void SettingsPage::registerPage()
{
    // The router can open this page by name only after this has run.
    AppRouter::registerPage(QStringLiteral("SettingsPage"), [](const RouteSettings&) -> QWidget* { return new SettingsPage(); });
}

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsPage"));
    // The box takes all the route allows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_home = new SettingsHomePage(App::settings().copyWith(), this);
    layout->addWidget(m_home);
}

void SettingsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // In the box over the window, a click beside it and Escape go back one page first.
    if (AppDialog* dialog = AppDialog::of(this)) {
        // The guard is kept by the dialog and may be called after this page is gone; the empty
        // pointer then makes it return false, which does not hold up the closing.
        QPointer<SettingsHomePage> home(m_home);
        dialog->setCloseGuard([home] { return home && home->back(); });
    }
}

void SettingsPage::keyPressEvent(QKeyEvent* event)
{
    // As a full page there is no dialog to catch Escape: it is a back request here.
    if (event->key() == Qt::Key_Escape && !AppDialog::of(this)) {
        // Accepting keeps the key from travelling on to the parent widgets, where it could be
        // handled a second time.
        event->accept();
        guarded(this, [&] { backRequest(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

// One request does one thing: it leaves the nested page if there is one, and closes the settings
// only from the root.
void SettingsPage::backRequest()
{
    if (!m_home->back())
        m_home->closeWindow();
}

} // namespace orvelle
