/*
 * Fills the side panel with its commands and shows it in an overlay above the window. build()
 * makes the widgets once and files the buttons by key; rebuild() then sets their text, icon, state
 * and visibility from the current chart, the callbacks and the sync state. A click on a closing
 * entry emits closeRequested(), which DrawerHost answers by hiding, and then runs the action.
 * Actions open a route, call back to the home screen, act on the chart or start a synchronisation,
 * whose result may arrive after its dialog is gone.
 */
#include "ui/window/app_drawer.h"

#include "core/text/texts.h"
#include "online/user.h"
#include "storage/horoscope_manager.h"
#include "ui/dialogs/sync_dialog.h"
#include "ui/navigation/chart_actions.h"
#include "ui/window/chart_sync.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <memory>
#include <QVBoxLayout>

namespace orvelle {

AppDrawer::AppDrawer(AppDrawerCallbacks callbacks, bool isFullScreen, std::shared_ptr<ChartSync> sync,
                     QWidget* parent)
    : QWidget(parent), m_sync(std::move(sync)), m_callbacks(std::move(callbacks)), m_isFullScreen(isFullScreen)
{
    setObjectName(QStringLiteral("appDrawer"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(kWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The order matters: build() adds its content to the layout set above, and rebuild() looks up
    // the entries that build() registered.
    build();
    rebuild();
}

// Click handlers read m_callbacks when they run, so replacing it here reaches the existing buttons
// without connecting them again.
void AppDrawer::update(AppDrawerCallbacks callbacks, bool isFullScreen)
{
    m_callbacks = std::move(callbacks);
    m_isFullScreen = isFullScreen;
    rebuild();
}

QWidget* AppDrawer::context()
{
    // After DrawerHost::setDrawer() this is the host; a drawer without a parent stands in for
    // itself.
    return parentWidget() ? parentWidget() : this;
}

QWidget* AppDrawer::addDivider()
{
    // The line with its spacing, as one widget that is shown or hidden with the entries it parts.
    auto* divider = new QWidget(m_content);
    // entryKeys() reports this property, so dividers appear in its list although m_entries does
    // not hold them.
    divider->setProperty("entry", QStringLiteral("divider"));
    auto* around = new QVBoxLayout(divider);
    around->setContentsMargins(0, 4, 0, 4);
    auto* line = new QFrame(divider);
    line->setObjectName(QStringLiteral("drawerDivider"));
    line->setFixedHeight(1);
    around->addWidget(line);
    m_list->addWidget(divider);
    return divider;
}

// Makes a button, appends it to m_list and registers it under its key, by which rebuild() finds it
// again. Keys must be unique, or the later button takes the earlier one's place in m_entries. The
// button is returned so that build() can move it or add it to the chart-only group.
QPushButton* AppDrawer::addEntry(const QString& key, int icon, std::function<void()> action, bool closes, int indent)
{
    auto* b = new QPushButton(m_content);
    b->setObjectName(QStringLiteral("drawerEntry"));
    b->setProperty("entry", key);
    // Kept as a number on the button; rebuild() reads it back to draw the icon in the present text
    // colour.
    b->setProperty("drawerIcon", icon);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIconSize(QSize(22, 22));
    b->setMinimumHeight(44);
    // A sheet of its own only where it is needed: each one styles its button apart.
    if (indent > 0)
        b->setStyleSheet(QStringLiteral("margin-left: %1px;").arg(indent));
    QPointer<AppDrawer> self(this);
    connect(b, &QPushButton::clicked, this, [self, action = std::move(action), closes] {
        if (!self)
            return;
        // The drawer closes before the action runs, so a page or dialog it opens does not come up
        // under the overlay.
        if (closes)
            emit self->closeRequested();
        if (action)
            guarded(self, action);
    });
    m_list->addWidget(b);
    m_entries.insert(key, b);
    return b;
}

void AppDrawer::build()
{
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    m_list = new QVBoxLayout(m_content);
    m_list->setContentsMargins(0, 10, 0, 10);
    m_list->setSpacing(0);
    // The context is looked up at the click, because the drawer may not yet have its host while
    // the entries are built.
    const auto push = [this](const char* route, bool asPage = true) {
        return [this, route = QString::fromLatin1(route), asPage] { ChartActions::push(context(), route, asPage); };
    };
    // The callback the home screen last handed on, run from a copy: the run may hand on new ones.
    const auto callback = [this](std::function<void()> AppDrawerCallbacks::*which, bool radixOnly = false) {
        // An empty callback does nothing. With radixOnly the current chart is tested at the click;
        // no chart, or one of another type, fails the cast and the callback is not run.
        return [this, which, radixOnly] {
            const std::function<void()> run = m_callbacks.*which;
            if (run && (!radixOnly || std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current())))
                run();
        };
    };

    // 1: the logo and the settings button.
    auto* header = new QWidget(m_content);
    // The key on the row makes entryKeys() report "header" as one entry and not look at the logo
    // and gear inside.
    header->setProperty("entry", QStringLiteral("header"));
    auto* hr = new QHBoxLayout(header);
    hr->setContentsMargins(16, 0, 8, 0);
    m_logo = new QLabel(header);
    hr->addWidget(m_logo);
    hr->addStretch();
    m_gear = new QToolButton(header);
    m_gear->setObjectName(QStringLiteral("drawerHeaderSettings"));
    m_gear->setAutoRaise(true);
    m_gear->setIconSize(QSize(22, 22));
    // The gear does not come from addEntry(), so it closes the drawer and guards its action
    // itself, and rebuild() updates it apart from the keyed entries.
    connect(m_gear, &QToolButton::clicked, this, [this] {
        emit closeRequested();
        guarded(this, [&] { ChartActions::push(context(), QStringLiteral("/settings")); });
    });
    hr->addWidget(m_gear);
    m_list->addWidget(header);

    // 2: the signed-in account (empty while none is).
    auto* account = new QWidget(m_content);
    account->setProperty("entry", QStringLiteral("account"));
    auto* al = new QVBoxLayout(account);
    al->setContentsMargins(16, 8, 16, 8);
    m_accountName = new ElidedLabel(account);
    m_accountName->setObjectName(QStringLiteral("drawerAccountName"));
    m_accountMail = new ElidedLabel(account);
    m_accountMail->setObjectName(QStringLiteral("drawerAccountMail"));
    al->addWidget(m_accountName);
    al->addWidget(m_accountMail);
    m_list->addWidget(account);
    addDivider();

    // 4 with its expansion.
    auto* newRow = new QWidget(m_content);
    // This row carries no key, so entryKeys() goes into its layout and finds "new" there.
    auto* nr = new QHBoxLayout(newRow);
    nr->setContentsMargins(0, 0, 8, 0);
    nr->setSpacing(0);
    QPushButton* newEntry =
        addEntry(QStringLiteral("new"), int(Icon::add), callback(&AppDrawerCallbacks::onNewHoroscope));
    // addEntry() has put the button straight into the list. It moves into the row to stand beside
    // the expander, and keeps its click handler and its place in m_entries.
    m_list->removeWidget(newEntry);
    newEntry->setParent(newRow);
    nr->addWidget(newEntry, 1);
    m_expand = new QPushButton(newRow);
    m_expand->setObjectName(QStringLiteral("drawerExpand"));
    m_expand->setFlat(true);
    m_expand->setFixedSize(36, 36);
    // Expanding only changes which entries show, so the drawer stays open. The state lasts until
    // the next click, as rebuild() reads it but does not reset it.
    connect(m_expand, &QPushButton::clicked, this, [this] {
        m_expanded = !m_expanded;
        rebuild();
    });
    nr->addWidget(m_expand);
    m_list->addWidget(newRow);
    addEntry(QStringLiteral("transit"), int(Icon::transit), callback(&AppDrawerCallbacks::onNewTransit), true, 35);
    addEntry(QStringLiteral("quarter"), int(Icon::quarter), callback(&AppDrawerCallbacks::onNewQuartal), true, 35);
    addEntry(QStringLiteral("open"), int(Icon::open), push("/open"));
    addEntry(QStringLiteral("import"), int(Icon::import), push("/import", false));

    // With a chart only.
    m_chartOnly.append(addDivider());
    m_chartOnly.append(
        addEntry(QStringLiteral("edit"), int(Icon::edit), [this] { ChartActions::editCurrent(context()); }));
    // Drawn enabled for any chart; only a radix chart is saved.
    m_chartOnly.append(addEntry(QStringLiteral("save"), int(Icon::save), callback(&AppDrawerCallbacks::onSave, true)));
    m_chartOnly.append(addEntry(QStringLiteral("close"), int(Icon::close), [] { HoroscopeManager::close(); }));
    m_chartOnly.append(addDivider());
    m_chartOnly.append(addEntry(QStringLiteral("print"), int(Icon::print), push("/print")));
    m_chartOnly.append(addEntry(QStringLiteral("notes"), int(Icon::note), push("/notes")));
    m_chartOnly.append(addDivider());
    m_chartOnly.append(
        addEntry(QStringLiteral("stepper"), int(Icon::stepper), callback(&AppDrawerCallbacks::onRadixStepper, true)));

    // Not part of the chart-only group: without a chart this divider alone parts "import" from
    // "sync".
    addDivider();
    addEntry(QStringLiteral("sync"), int(Icon::sync), [this] { runSync(); });
    addEntry(QStringLiteral("ephemeris"), int(Icon::table), push("/ephemeris", false));
    addDivider();
    // The drawer stays open on this one, and its label and icon change when update() brings the
    // new state.
    addEntry(QStringLiteral("fullScreen"), int(Icon::fullScreen), callback(&AppDrawerCallbacks::onToggleFullScreen),
             false);
    addEntry(QStringLiteral("settings"), int(Icon::settings), push("/settings"));
    // Takes up the spare height, so the entries stay together at the top of a tall window.
    m_list->addStretch(1);
}

void AppDrawer::rebuild()
{
    // The entries stand from the start; what they say and allow is set again from the present
    // state, so that an opening makes no widget and styles none anew.
    const QColor text = palette().color(QPalette::WindowText);
    const qreal dpr = devicePixelRatioF();
    // The logo is drawn again only when the text colour or pixel density changes. Opaque black at
    // density 1 gives "4278190080/1"; moving to a screen of density 2 gives "4278190080/2" and a
    // new drawing.
    const QString logoKey = QStringLiteral("%1/%2").arg(text.rgba()).arg(dpr);
    if (m_logoKey != logoKey) {
        // Stored before loading, so a picture the bundle lacks is not looked for again at each
        // rebuild.
        m_logoKey = logoKey;
        QPixmap pm = Icons::asset(QStringLiteral("assets/img/logo.svg"), 125, dpr);
        if (!pm.isNull()) {
            QPainter p(&pm);
            // Keeps the logo's opacity and replaces its colours with the text colour, so one
            // picture serves light and dark themes.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(pm.rect(), text);
        }
        m_logo->setPixmap(pm);
    }
    m_gear->setToolTip(Texts::pick("Beállítások", "Settings"));
    Icons::setIcon(m_gear, Icon::settings, text, 22);
    m_gear->setEnabled(ChartActions::canOpen(QStringLiteral("/settings")));
    Icons::setIcon(m_expand, m_expanded ? Icon::collapse : Icon::expand, text, 20);
    // Plain text cut to the panel: the name comes from the service.
    m_accountName->setFullText(User::name);
    m_accountMail->setFullText(User::email);

    const bool chart = HoroscopeManager::current() != nullptr;
    // The key must be one that build() gave to addEntry(), since the button is used without a null
    // check.
    const auto set = [&](const char* key, const QString& label, bool enabled, bool shown = true) {
        QPushButton* b = m_entries.value(QString::fromLatin1(key));
        b->setText(label);
        Icons::setIcon(b, Icon(b->property("drawerIcon").toInt()), text, 22);
        b->setEnabled(enabled);
        b->setVisible(shown);
    };
    set("new", Texts::pick("Új képlet", "New horoscope"), ChartActions::canOpen(QStringLiteral("/new")));
    set("transit", Texts::pick("Tranzit", "Transit"), ChartActions::canOpen(QStringLiteral("/transit")), m_expanded);
    set("quarter", Texts::pick("Kvartál képlet", "Quarter horoscope"), ChartActions::canOpen(QStringLiteral("/quartals")),
        m_expanded);
    set("open", Texts::pick("Megnyitás", "Open"), ChartActions::canOpen(QStringLiteral("/open")));
    set("import", Texts::pick("Importálás", "Import"), ChartActions::canOpen(QStringLiteral("/import")));
    for (QWidget* w : std::as_const(m_chartOnly))
        w->setVisible(chart);
    // set() shows its entry unless told otherwise, so without a chart these calls would undo the
    // hiding just done.
    if (chart) {
        set("edit", Texts::pick("Adatok szerkesztése", "Edit data"), ChartActions::canEditCurrent());
        set("save", Texts::pick("Mentés", "Save"), true);
        set("close", Texts::pick("Képlet bezárása", "Close horoscope"), true);
        set("print", Texts::pick("Nyomtatás", "Print"), ChartActions::canOpen(QStringLiteral("/print")));
        set("notes", Texts::pick("Jegyzet írása", "Add notes"), ChartActions::canOpen(QStringLiteral("/notes")));
        set("stepper", Texts::pick("Radix léptető", "Radix stepper"), bool(m_callbacks.onRadixStepper));
    }
    set("sync", Texts::pick("Szinkronizálás", "Synchronize"), m_sync->available() && m_sync->signedIn());
    // Without an account there is nothing to synchronise; the entry says why it is off.
    m_entries.value(QStringLiteral("sync"))
        ->setToolTip(m_sync->available() && !m_sync->signedIn() ? ChartSync::signedOutReason() : QString());
    set("ephemeris", Texts::pick("Efemerida táblázat", "Ephemeris table"),
        ChartActions::canOpen(QStringLiteral("/ephemeris")));
    QPushButton* fullScreen = m_entries.value(QStringLiteral("fullScreen"));
    // Changed before set() runs, because set() takes the icon from this property.
    fullScreen->setProperty("drawerIcon", int(m_isFullScreen ? Icon::exitFullScreen : Icon::fullScreen));
    set("fullScreen",
        m_isFullScreen ? Texts::pick("Kilépés a teljes képernyőből", "Exit fullscreen")
                       : Texts::pick("Teljes képernyő", "Fullscreen"),
        bool(m_callbacks.onToggleFullScreen));
    set("settings", Texts::pick("Beállítások", "Settings"), ChartActions::canOpen(QStringLiteral("/settings")));
}

// Opens the sync dialog and starts the run once it is shown. The handlers hold the sync object and
// the outcome by shared pointer and not the drawer, so the run can outlast both panel and box.
void AppDrawer::runSync()
{
    QWidget* context = parentWidget() ? parentWidget() : this;
    auto* dialog = new SyncDialog();
    struct Outcome {
        bool ended = false;
        bool cancelled = false;
    };
    auto outcome = std::make_shared<Outcome>();
    // Only Cancel ends the synchronisation; Escape or a click beside the box closes the box alone,
    // and the run goes on as one behind a save does.
    auto cancel = [sync = m_sync, outcome] {
        // A second click, or one after the run has ended, must not cancel anything.
        if (outcome->ended || outcome->cancelled)
            return;
        outcome->cancelled = true;
        sync->cancel();
    };
    for (QPushButton* button : dialog->buttons())
        connect(button, &QPushButton::clicked, dialog, cancel);
    // The outcome is told over the window: a toast over the dialog would close with it.
    dialog->onShown = [sync = m_sync, outcome, window = QPointer<QWidget>(context->window())](QWidget* shown) {
        QPointer<QWidget> mounted(shown);
        // Window and box are held by QPointer, as either may be gone when the result comes.
        sync->run([sync, mounted, window, outcome](const std::optional<QString>& error) {
            // Set first, so that a Cancel clicked from here on has no effect.
            outcome->ended = true;
            if (!window)
                return;
            // Decides how much is said about a failure. An error without a reason reads as
            // cancelled after Cancel, stays silent if the box was closed otherwise, and is told
            // with failureNotice() while the box is open.
            const bool reasoned = error && !sync->failureReason().isEmpty();
            if (outcome->cancelled) {
                // What the cancel did: a run that ended before it is told as it ended.
                if (!error)
                    toast(window, Texts::pick("Szinkronizáció befejezve", "Sync ready"));
                else if (reasoned)
                    ChartSync::tell(window, sync->failureNotice());
                else
                    toast(window, ChartSync::cancelledText());
                return;
            }
            // A box already closing still exists, so its state is asked as well as its pointer. A
            // successful run is silent here.
            if (!mounted || (AppDialog::of(mounted) && AppDialog::of(mounted)->isClosing())) {
                // The box was closed beside its Cancel: only what the user can act on is told.
                if (reasoned)
                    ChartSync::tell(window, sync->failureNotice());
                return;
            }
            if (!error)
                toast(window, Texts::pick("Szinkronizáció befejezve", "Sync ready"));
            else
                ChartSync::tell(window, sync->failureNotice());
            if (AppDialog* d = AppDialog::of(mounted))
                d->closeWith();
        });
    };
    // Comes last: the Cancel handler and onShown have to be in place before the dialog appears.
    dialog->show(context);
}

QStringList AppDrawer::entryKeys() const
{
    QStringList keys;
    if (!m_content)
        return keys;
    // Layout order, dividers included; what the present state hides is not there.
    std::function<void(QLayout*)> walk = [&](QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QWidget* w = item->widget()) {
                // isHidden() looks at the widget's own flag, so the list is right even while the
                // whole drawer is not on screen.
                if (w->isHidden())
                    continue;
                const QString key = w->property("entry").toString();
                if (!key.isEmpty()) {
                    // A widget with a key is one entry and is not searched further; one without is
                    // searched through its layout.
                    keys.append(key);
                } else if (w->layout()) {
                    walk(w->layout());
                }
            } else if (item->layout()) {
                walk(item->layout());
            }
        }
    };
    walk(m_list);
    return keys;
}

QPushButton* AppDrawer::entry(const QString& key) const
{
    QPushButton* b = m_entries.value(key);
    // An unknown key and a hidden entry both give null: "transit" is null until the row is
    // expanded.
    return b && !b->isHidden() ? b : nullptr;
}

void AppDrawer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts are picked in rebuild(), so a language change needs it; the check skips events that
    // come before build().
    if (event->type() == QEvent::LanguageChange && m_content)
        rebuild();
}

DrawerHost::DrawerHost(QWidget* host) : BackdropOverlay(host), m_host(host)
{
    setObjectName(QStringLiteral("drawerHost"));
    hide();
}

// Makes the host the drawer's parent, which is also what context() returns from then on.
void DrawerHost::setDrawer(AppDrawer* drawer)
{
    m_drawer = drawer;
    drawer->setParent(this);
    connect(drawer, &AppDrawer::closeRequested, this, &DrawerHost::close);
    // Places the drawer at once instead of at the next resize; the handler does not use its event,
    // so null will do.
    resizeEvent(nullptr);
}

void DrawerHost::open()
{
    setGeometry(m_host->rect());
    // Hidden first, so that capture() runs with the overlay off the window even if open() is
    // called while it is showing.
    hide();
    capture();
    show();
    raise();
}

void DrawerHost::close()
{
    hide();
    release();
}

void DrawerHost::mousePressEvent(QMouseEvent* event)
{
    // Presses on empty parts of the panel can reach the host too, hence the test against its
    // geometry. The panel covers x from 0 to kWidth - 1, so a press at kWidth closes it. With no
    // drawer set, any press closes.
    if (!m_drawer || !m_drawer->geometry().contains(event->position().toPoint()))
        close();
}

void DrawerHost::resizeEvent(QResizeEvent*)
{
    // The width is fixed and the panel stays at the left edge; only its height follows the host.
    if (m_drawer)
        m_drawer->setGeometry(0, 0, AppDrawer::kWidth, height());
}

} // namespace orvelle
