/*
 * Shows the open charts in a full-window dialog with a bar of actions, and closes them all after
 * one question when something would be lost. showFor wraps the routes for a new and a stored chart
 * in callbacks, and the bar turns these into buttons or menu entries depending on the host's
 * width. Every way out goes through closeWith with an empty value, and the chosen action then runs
 * on its own, so the dialog returns no result. Callbacks hold the dialog and the context through
 * QPointer, because either may be gone by the time they run. The bar is first built on show and
 * again when a resize crosses the narrow limit.
 */
#include "ui/open_charts/open_charts_preview_dialog.h"

#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "ui/dialogs/drop_notebook_dialog.h"
#include "ui/dialogs/unsaved_horoscope_dialog.h"
#include "ui/navigation/chart_actions.h"
#include "ui/open_charts/open_charts_strip.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// The bar: black at 12 % behind the actions, rounded on wide windows.
class PreviewBar : public QWidget {
public:
    // The corners follow the flag that buildBar sets: a radius of 10 in the wide layout, 0
    // (square) when the bar runs edge to edge.
    explicit PreviewBar(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("previewBar")); }
    bool rounded = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // An alpha of 31 out of 255 is the 12 %.
        p.setBrush(QColor(0, 0, 0, 31));
        p.drawRoundedRect(QRectF(rect()), rounded ? 10 : 0, rounded ? 10 : 0);
    }
};

// Makes one white-on-transparent action button. The parent owns it, and the caller still has to
// connect it and add it to the layout. The style gives a button whose keyFocus property is true
// the same lighter background as a hovered one, so keyboard and mouse look alike.
QPushButton* barButton(QWidget* parent, Icon icon, const QString& text, const char* name)
{
    auto* b = new QPushButton(Icons::icon(icon, Qt::white), text, parent);
    b->setObjectName(QLatin1String(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setIconSize(QSize(18, 18));
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: white; padding: 6px 10px; }"
                                    "QPushButton:hover, QPushButton[keyFocus=\"true\"] { background: rgba(255, 255, 255, 30); }"));
    return b;
}

} // namespace

CloseAllDialog::CloseAllDialog(bool modified, const QStringList& notebooks, QWidget* parent) : AbstractDialog(parent)
{
    setObjectName(QStringLiteral("closeAllDialog"));
    setTitle(Texts::pick(QStringLiteral("Mind bezárása"), QStringLiteral("Close all")));
    QString text;
    // The wording depends on what would be lost: changes only, changes and notebook entries, or
    // entries only. The first branch doesn't look at the modified flag, since closeAllHoroscopes
    // asks without notebooks only when a chart is modified.
    if (notebooks.isEmpty())
        text = Texts::pick(QStringLiteral("Egy vagy több nyitott képlet nem mentett változásokat tartalmaz. Bezárod "
                                          "mindet mentés nélkül?"),
                           QStringLiteral("One or more open horoscopes have unsaved changes. Close them all without "
                                          "saving?"));
    else if (modified)
        text = Texts::pick(QStringLiteral("Egy vagy több nyitott képlet nem mentett változásokat tartalmaz, és ezek a "
                                          "jegyzetfüzet-bejegyzések is elvesznek. Bezárod mindet mentés nélkül?"),
                           QStringLiteral("One or more open horoscopes have unsaved changes, and these notebook "
                                          "entries are lost too. Close them all without saving?"));
    else
        text = Texts::pick(QStringLiteral("Ezek a jegyzetfüzet-bejegyzések a képletekkel együtt elvesznek. Bezárod "
                                          "mindet?"),
                           QStringLiteral("These notebook entries are lost with the horoscopes. Close them all?"));
    // The chart names are the user's text, one notebook a line.
    if (!notebooks.isEmpty())
        text += QStringLiteral("\n\n") + notebooks.join(QLatin1Char('\n'));
    setContent(questionContent(text));
    // Cancel carries an invalid QVariant and Yes carries true. The caller tests for both, so
    // anything but Yes counts as a refusal.
    addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
    addButton(Texts::pick(QStringLiteral("Igen"), QStringLiteral("Yes")), true, DialogButtonKind::raised);
}

// Closes at once when nothing would be lost, otherwise leaves the closing to the answer's
// callback. In that second case the function returns before any chart is closed, so work that
// depends on the closing belongs in afterClose, which doesn't run on a refusal.
void closeAllHoroscopes(QWidget* context, std::function<void()> afterClose)
{
    const QList<HoroscopePtr>& open = HoroscopeManager::horoscopes();
    const bool modified = std::any_of(open.begin(), open.end(), [](const HoroscopePtr& h) { return h->isModified; });
    // A notebook's entries live only with its open chart.
    const QStringList notebooks = notebooksLost(open, false);
    if (!modified && notebooks.isEmpty()) {
        HoroscopeManager::closeAll();
        if (afterClose)
            afterClose();
        return;
    }
    // Unsaved work is dropped only on an explicit Yes, asked once for all of it.
    (new CloseAllDialog(modified, notebooks))->show(context, [afterClose](const QVariant& result) {
        // An invalid result is the Cancel button's value; the charts and the caller's dialog then
        // stay as they are.
        if (!result.isValid() || !result.toBool())
            return;
        HoroscopeManager::closeAll();
        if (afterClose)
            afterClose();
    });
}

void HoroscopesPreviewDialog::showFor(QWidget* context)
{
    // The callbacks run after the dialog was asked to close, and from the menu only after a
    // further delay, so the context is held weakly and checked again before a page is pushed onto
    // it.
    QPointer<QWidget> target = context;
    std::function<void()> onNew, onOpen;
    // A route that can't be opened leaves its function empty, and buildBar reads an empty function
    // as a disabled button or menu entry.
    if (ChartActions::canOpen(QStringLiteral("/new")))
        onNew = [target] {
            if (target)
                ChartActions::push(target, QStringLiteral("/new"));
        };
    if (ChartActions::canOpen(QStringLiteral("/open")))
        onOpen = [target] {
            if (target)
                ChartActions::push(target, QStringLiteral("/open"));
        };
    (new HoroscopesPreviewDialog(onNew, onOpen))->show(context);
}

// Builds the fixed parts: the bar's holder on top and the scrolled strip below, which takes the
// remaining height. The bar stays empty here, since its contents depend on the host's width;
// showEvent fills it.
HoroscopesPreviewDialog::HoroscopesPreviewDialog(std::function<void()> onNew, std::function<void()> onOpen,
                                                 QWidget* parent)
    : AbstractDialog(parent), m_onNew(std::move(onNew)), m_onOpen(std::move(onOpen))
{
    setObjectName(QStringLiteral("horoscopesPreviewDialog"));
    // The alert frame's paddings and empty button row go: the content fills the window.
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
        column->setContentsMargins(0, 0, 0, 0);
        // Nested rows have margins of their own, so clearing only the column's would still leave a
        // border around the content.
        for (int i = 0; i < column->count(); ++i)
            if (QLayout* row = column->itemAt(i)->layout())
                row->setContentsMargins(0, 0, 0, 0);
    }

    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("previewContent"));
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_barHolder = new QWidget(content);
    auto* holder = new QVBoxLayout(m_barHolder);
    holder->setContentsMargins(20, 20, 20, 20);
    m_bar = new PreviewBar(m_barHolder);
    m_actions = new FlowLayout(m_bar, 20, 15, FlowLayout::Alignment::center);
    m_actions->setContentsMargins(10, 10, 10, 10);
    holder->addWidget(m_bar);
    column->addWidget(m_barHolder);

    auto* scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("previewScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The strip takes the viewport's width, so its cards wrap into rows and only vertical
    // scrolling is left.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    PreviewStripOptions o;
    o.axis = Qt::Horizontal;
    o.previewSize = 150;
    // This scroll area does the scrolling, so the strip makes none of its own; its doScroll and
    // edge scrolling then return without doing anything.
    o.scrollable = false;
    o.showDetails = true;
    o.textColor = QColor(Qt::white);
    QPointer<HoroscopesPreviewDialog> self(this);
    // The strip calls this after it has switched charts, and also when the current chart is chosen
    // again, so picking any card ends the dialog.
    o.onSelect = [self](const HoroscopePtr&) {
        if (self)
            self->closeWith(QVariant());
    };
    // The close callback is the same function, so it ends the dialog too.
    o.onClose = o.onSelect;
    m_strip = new PreviewStrip(o);
    m_strip->setAutoFillBackground(false);
    scroll->setWidget(m_strip);
    column->addWidget(scroll, 1);
    setContent(content);
}

AppDialogOptions HoroscopesPreviewDialog::dialogOptions() const
{
    AppDialogOptions o;
    o.blurSigma = 8;
    o.boxBackground = false;
    o.fillWidth = true;
    o.fillHeight = true;
    o.padding = QMargins(0, 0, 0, 0);
    return o;
}

// Measures the host the dialog lies over rather than the dialog itself, and falls back to the
// window's width when no dialog frame or host is found.
int HoroscopesPreviewDialog::hostWidth() const
{
    if (const AppDialog* dialog = AppDialog::of(this))
        if (const QWidget* host = dialog->host())
            return host->width();
    return window()->width();
}

// Fills the bar for the current width. It can be called on every resize, because it does nothing
// unless the layout has to change: a host 600 wide is narrow and one 601 wide is not, so going
// from 700 to 650 keeps the buttons, while going on to 600 replaces them.
void HoroscopesPreviewDialog::buildBar()
{
    const bool narrow = hostWidth() <= kNarrowWidth;
    // m_narrow starts as false, which is also the answer for a wide window. Without m_built the
    // first call there would return here and leave the bar empty.
    if (m_built && narrow == m_narrow)
        return;
    m_built = true;
    m_narrow = narrow;
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // The button is hidden first because deleteLater keeps it until the event loop runs, and it
    // would otherwise show beside its replacement.
    while (QLayoutItem* item = m_actions->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old buttons are on their way out, so the accessors must not return them. Those the new
    // layout doesn't use stay null: the menu and its button when wide, New and Open when narrow.
    m_new = m_open = m_closeAll = nullptr;
    m_more = nullptr;
    m_menu = nullptr;

    // The constructor makes m_bar as a PreviewBar, which is what allows this cast.
    static_cast<PreviewBar*>(m_bar)->rounded = !narrow;
    m_barHolder->layout()->setContentsMargins(narrow ? QMargins() : QMargins(20, 20, 20, 20));
    m_actions->setAlignmentMode(narrow ? FlowLayout::Alignment::spaceBetween : FlowLayout::Alignment::center);

    QPointer<HoroscopesPreviewDialog> self(this);
    const QString newText = Texts::pick(QStringLiteral("Új képlet"), QStringLiteral("New horoscope"));
    const QString openText = Texts::pick(QStringLiteral("Megnyitás"), QStringLiteral("Open"));
    const QString closeAllText = Texts::pick(QStringLiteral("Mind bezárása"), QStringLiteral("Close all"));
    // Shared by both layouts. The dialog stays open under the question and closes only once the
    // charts have been closed, so a refusal brings the user back to the cards.
    auto closeAll = [self] {
        if (!self)
            return;
        guarded(self, [&] {
            closeAllHoroscopes(self, [self] {
                if (self)
                    self->closeWith(QVariant());
            });
        });
    };
    if (!narrow) {
        m_new = barButton(m_bar, Icon::add, newText, "previewNew");
        m_open = barButton(m_bar, Icon::open, openText, "previewOpen");
        m_closeAll = barButton(m_bar, Icon::closeAll, closeAllText, "previewCloseAll");
        connect(m_new, &QPushButton::clicked, this, [self] {
            if (self)
                self->finish(self->m_onNew);
        });
        connect(m_open, &QPushButton::clicked, this, [self] {
            if (self)
                self->finish(self->m_onOpen);
        });
        connect(m_closeAll, &QPushButton::clicked, this, closeAll);
        m_new->setEnabled(bool(m_onNew));
        m_open->setEnabled(bool(m_onOpen));
        m_actions->addWidget(m_new);
        m_actions->addWidget(m_open);
        m_actions->addWidget(m_closeAll);
    } else {
        // Only Close all keeps a button here. New and Open move into the menu, where the same
        // empty-function test disables them.
        m_closeAll = barButton(m_bar, Icon::closeAll, closeAllText, "previewCloseAll");
        connect(m_closeAll, &QPushButton::clicked, this, closeAll);
        m_more = new QToolButton(m_bar);
        m_more->setObjectName(QStringLiteral("previewMore"));
        m_more->setIcon(Icons::icon(Icon::moreActions, Qt::white));
        m_more->setIconSize(QSize(22, 22));
        m_more->setAutoRaise(true);
        m_more->setPopupMode(QToolButton::InstantPopup);
        m_more->setToolTip(Texts::pick(QStringLiteral("További műveletek"), QStringLiteral("More operations")));
        // The menu is a child of its button, so removing the button in the next buildBar removes
        // the menu with it.
        m_menu = new QMenu(m_more);
        QAction* add = m_menu->addAction(Icons::icon(Icon::add), newText);
        QAction* open = m_menu->addAction(Icons::icon(Icon::open), openText);
        add->setEnabled(bool(m_onNew));
        open->setEnabled(bool(m_onOpen));
        // Menu entries take the delayed route, unlike the buttons of the wide layout.
        connect(add, &QAction::triggered, this, [self] {
            if (self)
                self->finishLater(self->m_onNew);
        });
        connect(open, &QAction::triggered, this, [self] {
            if (self)
                self->finishLater(self->m_onOpen);
        });
        m_more->setMenu(m_menu);
        m_actions->addWidget(m_closeAll);
        m_actions->addWidget(m_more);
    }
}

// Asks the dialog to close and then runs the action in the same call. An empty function just
// closes.
void HoroscopesPreviewDialog::finish(const std::function<void()>& then)
{
    closeWith(QVariant());
    if (then)
        guarded(this, then);
}

void HoroscopesPreviewDialog::finishLater(const std::function<void()>& then)
{
    closeWith(QVariant());
    // The timer belongs to the application and holds its own copy of the function, so the action
    // still runs when the dialog, with its m_onNew and m_onOpen, has been deleted within the
    // delay.
    if (!then)
        return;
    // The menu's entries wait for the dialog to have gone.
    QTimer::singleShot(kMenuDelayMs, qApp, [then] { guarded(nullptr, then); });
}

void HoroscopesPreviewDialog::mousePressEvent(QMouseEvent* event)
{
    // A tap that no control took closes the dialog.
    event->accept();
    closeWith(QVariant());
}

// Builds the bar on the first show and picks the card that gets the keyboard. With no current
// chart, or one without a card, the first open chart's card is used; with no open charts the focus
// proxy is left alone.
void HoroscopesPreviewDialog::showEvent(QShowEvent* event)
{
    AbstractDialog::showEvent(event);
    buildBar();
    // The keys start on the current chart's card: the arrows move from there and Return
    // switches, as a switcher does.
    QWidget* card = m_strip->cardOf(HoroscopeManager::current());
    if (!card) {
        const QList<HoroscopePtr>& open = HoroscopeManager::horoscopes();
        card = open.isEmpty() ? nullptr : m_strip->cardOf(open.first());
    }
    // The test keeps a second show from connecting the same card twice.
    if (card && focusProxy() != card) {
        setFocusProxy(card);
        // A card can be deleted while the dialog lives on, for instance when its chart goes. The
        // proxy is then cleared, but only if it is still this card and not one chosen by a later
        // show.
        connect(card, &QObject::destroyed, this, [this, card] {
            if (focusProxy() == card)
                setFocusProxy(nullptr);
        });
    }
}

void HoroscopesPreviewDialog::resizeEvent(QResizeEvent* event)
{
    AbstractDialog::resizeEvent(event);
    // Resizes before the first show are skipped, as showEvent builds the first bar.
    if (m_built)
        buildBar();
}

} // namespace orvelle
