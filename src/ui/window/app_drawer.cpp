#include "ui/window/app_drawer.h"

#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "ui/dialogs/sync_dialog.h"
#include "ui/navigation/chart_actions.h"
#include "ui/window/chart_sync.h"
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
    rebuild();
}

void AppDrawer::update(AppDrawerCallbacks callbacks, bool isFullScreen)
{
    m_callbacks = std::move(callbacks);
    m_isFullScreen = isFullScreen;
    rebuild();
}

void AppDrawer::addDivider()
{
    auto* line = new QFrame(m_content);
    line->setObjectName(QStringLiteral("drawerDivider"));
    line->setProperty("entry", QStringLiteral("divider"));
    line->setFixedHeight(1);
    m_list->addSpacing(4);
    m_list->addWidget(line);
    m_list->addSpacing(4);
}

QPushButton* AppDrawer::addEntry(const QString& key, const QString& text, int icon, std::function<void()> action,
                                 bool enabled, bool closes, int indent)
{
    auto* b = new QPushButton(text, m_content);
    b->setObjectName(QStringLiteral("drawerEntry"));
    b->setProperty("entry", key);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(Icons::icon(Icon(icon), palette().color(QPalette::WindowText), 22));
    b->setIconSize(QSize(22, 22));
    b->setMinimumHeight(44);
    b->setEnabled(enabled);
    b->setStyleSheet(QStringLiteral("margin-left: %1px;").arg(indent));
    QPointer<AppDrawer> self(this);
    connect(b, &QPushButton::clicked, this, [self, action, closes] {
        if (!self)
            return;
        if (closes)
            emit self->closeRequested();
        if (action)
            guarded(self, action);
    });
    m_list->addWidget(b);
    return b;
}

void AppDrawer::rebuild()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    m_list = new QVBoxLayout(m_content);
    m_list->setContentsMargins(0, 10, 0, 10);
    m_list->setSpacing(0);
    QWidget* context = parentWidget() ? parentWidget() : this;
    const QColor text = palette().color(QPalette::WindowText);

    // 1: the logo and the settings button.
    auto* header = new QWidget(m_content);
    header->setProperty("entry", QStringLiteral("header"));
    auto* hr = new QHBoxLayout(header);
    hr->setContentsMargins(16, 0, 8, 0);
    auto* logo = new QLabel(header);
    QPixmap pm = Icons::asset(QStringLiteral("assets/img/logo.svg"), 125, devicePixelRatioF());
    if (!pm.isNull()) {
        QPainter p(&pm);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pm.rect(), text);
    }
    logo->setPixmap(pm);
    hr->addWidget(logo);
    hr->addStretch();
    auto* gear = new QToolButton(header);
    gear->setObjectName(QStringLiteral("drawerHeaderSettings"));
    gear->setAutoRaise(true);
    gear->setToolTip(Texts::pick("Beállítások", "Settings"));
    gear->setIcon(Icons::icon(Icon::settings, text, 22));
    gear->setIconSize(QSize(22, 22));
    gear->setEnabled(ChartActions::canOpen(QStringLiteral("/settings")));
    connect(gear, &QToolButton::clicked, this, [this, context] {
        emit closeRequested();
        guarded(this, [&] { ChartActions::push(context, QStringLiteral("/settings")); });
    });
    hr->addWidget(gear);
    m_list->addWidget(header);

    // 2: the signed-in account (empty while none is).
    auto* account = new QWidget(m_content);
    account->setProperty("entry", QStringLiteral("account"));
    auto* al = new QVBoxLayout(account);
    al->setContentsMargins(16, 8, 16, 8);
    auto* name = new QLabel(account);
    name->setObjectName(QStringLiteral("drawerAccountName"));
    auto* mail = new QLabel(account);
    mail->setObjectName(QStringLiteral("drawerAccountMail"));
    al->addWidget(name);
    al->addWidget(mail);
    m_list->addWidget(account);
    addDivider();

    // 4 with its expansion.
    auto* newRow = new QWidget(m_content);
    auto* nr = new QHBoxLayout(newRow);
    nr->setContentsMargins(0, 0, 8, 0);
    nr->setSpacing(0);
    QPushButton* newEntry = addEntry(QStringLiteral("new"), Texts::pick("Új képlet", "New horoscope"), int(Icon::add),
                                     m_callbacks.onNewHoroscope, ChartActions::canOpen(QStringLiteral("/new")));
    m_list->removeWidget(newEntry);
    newEntry->setParent(newRow);
    nr->addWidget(newEntry, 1);
    m_expand = new QPushButton(newRow);
    m_expand->setObjectName(QStringLiteral("drawerExpand"));
    m_expand->setFlat(true);
    m_expand->setFixedSize(36, 36);
    m_expand->setIcon(Icons::icon(m_expanded ? Icon::collapse : Icon::expand, text, 20));
    connect(m_expand, &QPushButton::clicked, this, [this] {
        m_expanded = !m_expanded;
        rebuild();
    });
    nr->addWidget(m_expand);
    m_list->addWidget(newRow);
    if (m_expanded) {
        addEntry(QStringLiteral("transit"), Texts::pick("Tranzit", "Transit"), int(Icon::transit), m_callbacks.onNewTransit,
                 ChartActions::canOpen(QStringLiteral("/transit")), true, 35);
        addEntry(QStringLiteral("quarter"), Texts::pick("Kvartál képlet", "Quarter horoscope"), int(Icon::quarter),
                 m_callbacks.onNewQuartal, ChartActions::canOpen(QStringLiteral("/quartals")), true, 35);
    }
    addEntry(QStringLiteral("open"), Texts::pick("Megnyitás", "Open"), int(Icon::open),
             [context] { ChartActions::push(context, QStringLiteral("/open")); }, ChartActions::canOpen(QStringLiteral("/open")));
    addEntry(QStringLiteral("import"), Texts::pick("Importálás", "Import"), int(Icon::import),
             [context] { ChartActions::push(context, QStringLiteral("/import"), false); },
             ChartActions::canOpen(QStringLiteral("/import")));

    const HoroscopePtr current = HoroscopeManager::current();
    if (current) {
        const bool radix = bool(std::dynamic_pointer_cast<RadixHoroscope>(current));
        addDivider();
        addEntry(QStringLiteral("edit"), Texts::pick("Adatok szerkesztése", "Edit data"), int(Icon::edit),
                 [context] { ChartActions::editCurrent(context); }, ChartActions::canEditCurrent());
        // Drawn enabled for any chart; only a radix chart is saved.
        addEntry(QStringLiteral("save"), Texts::pick("Mentés", "Save"), int(Icon::save), [this, radix] {
            if (radix && m_callbacks.onSave)
                m_callbacks.onSave();
        });
        addEntry(QStringLiteral("close"), Texts::pick("Képlet bezárása", "Close horoscope"), int(Icon::close),
                 [] { HoroscopeManager::close(); });
        addDivider();
        addEntry(QStringLiteral("print"), Texts::pick("Nyomtatás", "Print"), int(Icon::print),
                 [context] { ChartActions::push(context, QStringLiteral("/print")); },
                 ChartActions::canOpen(QStringLiteral("/print")));
        addEntry(QStringLiteral("notes"), Texts::pick("Jegyzet írása", "Add notes"), int(Icon::note),
                 [context] { ChartActions::push(context, QStringLiteral("/notes")); },
                 ChartActions::canOpen(QStringLiteral("/notes")));
        addDivider();
        addEntry(QStringLiteral("stepper"), Texts::pick("Radix léptető", "Radix stepper"), int(Icon::stepper),
                 [this, radix] {
                     if (radix && m_callbacks.onRadixStepper)
                         m_callbacks.onRadixStepper();
                 },
                 bool(m_callbacks.onRadixStepper));
    }
    addDivider();
    QPushButton* sync = addEntry(QStringLiteral("sync"), Texts::pick("Szinkronizálás", "Synchronize"), int(Icon::sync),
                                 [this] { runSync(); }, m_sync->available() && m_sync->signedIn());
    // Without an account there is nothing to synchronise; the entry says why it is off.
    if (m_sync->available() && !m_sync->signedIn())
        sync->setToolTip(ChartSync::signedOutReason());
    addEntry(QStringLiteral("ephemeris"), Texts::pick("Efemerida táblázat", "Ephemeris table"), int(Icon::table),
             [context] { ChartActions::push(context, QStringLiteral("/ephemeris"), false); },
             ChartActions::canOpen(QStringLiteral("/ephemeris")));
    addDivider();
    addEntry(QStringLiteral("fullScreen"),
             m_isFullScreen ? Texts::pick("Kilépés a teljes képernyőből", "Exit fullscreen") : Texts::pick("Teljes képernyő", "Fullscreen"),
             int(m_isFullScreen ? Icon::exitFullScreen : Icon::fullScreen), m_callbacks.onToggleFullScreen,
             bool(m_callbacks.onToggleFullScreen), false);
    addEntry(QStringLiteral("settings"), Texts::pick("Beállítások", "Settings"), int(Icon::settings),
             [context] { ChartActions::push(context, QStringLiteral("/settings")); },
             ChartActions::canOpen(QStringLiteral("/settings")));
    m_list->addStretch(1);
}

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
        sync->run([sync, mounted, window, outcome](const std::optional<QString>& error) {
            outcome->ended = true;
            if (!window)
                return;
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
    dialog->show(context);
}

QStringList AppDrawer::entryKeys() const
{
    QStringList keys;
    if (!m_content)
        return keys;
    // Layout order, dividers included.
    std::function<void(QLayout*)> walk = [&](QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QWidget* w = item->widget()) {
                const QString key = w->property("entry").toString();
                if (!key.isEmpty()) {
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
    if (!m_content)
        return nullptr;
    for (QPushButton* b : m_content->findChildren<QPushButton*>(QStringLiteral("drawerEntry")))
        if (b->property("entry").toString() == key)
            return b;
    return nullptr;
}

void AppDrawer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_content)
        rebuild();
}

DrawerHost::DrawerHost(QWidget* host) : BackdropOverlay(host), m_host(host)
{
    setObjectName(QStringLiteral("drawerHost"));
    hide();
}

void DrawerHost::setDrawer(AppDrawer* drawer)
{
    m_drawer = drawer;
    drawer->setParent(this);
    connect(drawer, &AppDrawer::closeRequested, this, &DrawerHost::close);
    resizeEvent(nullptr);
}

void DrawerHost::open()
{
    setGeometry(m_host->rect());
    hide();
    capture();
    if (m_drawer)
        m_drawer->rebuild();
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
    if (!m_drawer || !m_drawer->geometry().contains(event->position().toPoint()))
        close();
}

void DrawerHost::resizeEvent(QResizeEvent*)
{
    if (m_drawer)
        m_drawer->setGeometry(0, 0, AppDrawer::kWidth, height());
}

} // namespace orvelle
