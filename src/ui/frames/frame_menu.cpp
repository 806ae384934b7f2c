/*
 * Builds the right-hand group of the header and the dialog that replaces its popup in the narrow
 * layout. One static list feeds both menus: shownEntries filters it by the kind of the current
 * chart, and a chosen entry reaches MainController::showFrame with its id and title, except
 * synastry, which opens a dialog of its own. rebuild reads the chart, the window width and the
 * colours again, on construction, on a language or palette change and when the window crosses
 * kWider; updateArmc renews the place and ARMC texts, also when the wheel changes. The two menus
 * of the wide layout are filled as they open, so they need no refresh in between.
 */
#include "ui/frames/frame_menu.h"

#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/horoscope_manager.h"
#include "ui/dialogs/open_synastry_dialog.h"
#include "ui/widgets/style/app_style.h"
#include "ui/navigation/chart_actions.h"
#include "ui/frames/frame_controller.h"
#include "ui/frames/main_controller.h"
#include "ui/open_charts/open_charts_preview_dialog.h"
#include "ui/widgets/controls/two_line.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/controls/menu_in_window.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/places/location_box.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// Upper limit in pixels for the measured views, so that a long place name is cut instead of
// pushing the rest of the header aside.
constexpr int kMaxPlaceWidth = 240;

// The theme's own text colour wins over the widget's palette. The widget must not be null even
// when the theme sets a colour, since value_or evaluates its argument either way.
QColor widgetTextColor(const QWidget* w)
{
    return ThemeData::current().textColor.value_or(w->palette().color(QPalette::WindowText));
}

// The labels of a two-line view are cut at their width; the row of minimal width gives them
// the room their texts take.
int textWidth(const QWidget* view)
{
    // The widest label decides, measured on its full text and not on the cut one. Labels of 80 and
    // 131 pixels give 133, one of 300 is held at 240, and a view without labels gives 0.
    int width = 0;
    for (const ElidedLabel* label : view->findChildren<ElidedLabel*>())
        width = std::max(width, label->fontMetrics().horizontalAdvance(label->fullText()) + 2);
    return std::min(width, kMaxPlaceWidth);
}

} // namespace

QString FrameMenuEntry::label() const
{
    return Texts::pick(hu, en);
}

// Only the Hungarian title has a narrow variant. For glahn-directions the option reads
// "Glahn-direkciók" while the frame is handed "Glahn direkciók"; an entry without a variant hands
// on its label.
QString FrameMenuEntry::narrowTitle() const
{
    return Texts::pick(narrowHu.isEmpty() ? hu : narrowHu, en);
}

// ---------------------------------------------------------------------------------------------
// OpenChartsCounter

OpenChartsCounter::OpenChartsCounter(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("openChartsCounter"));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The radius in the style sheet below is half of this side, so the two must change together to
    // stay round.
    setFixedSize(36, 36);
    // The tap feedback is round.
    setStyleSheet(QStringLiteral("QToolButton { border-radius: 18px; }"));
    // With this policy a right click arrives as customContextMenuRequested, which FrameMenu
    // answers with the counter menu; the default policy would not emit that signal.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void OpenChartsCounter::setCount(int count)
{
    // rebuild passes the count each time it runs, so an unchanged one must not cost a repaint.
    if (m_count == count)
        return;
    m_count = count;
    update();
}

void OpenChartsCounter::paintEvent(QPaintEvent* event)
{
    // The base class paints the button and its hover and press feedback first; painted later, it
    // could cover the box and the number.
    QToolButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = widgetTextColor(this);
    // A box of 22 by 22 around the centre: in the 36 pixel button it runs from 7 to 29 on both
    // axes.
    const QRectF box(width() / 2.0 - 11, height() / 2.0 - 11, 22, 22);
    p.setPen(QPen(color, 1.5));
    p.setBrush(Qt::NoBrush);
    // Qt centres a stroke on its outline, so half of the 1.5 pen width comes off each side to keep
    // the line inside the box.
    p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 7, 7);
    QFont f = font();
    // Set in pixels because the box is too: a larger application font must not make the number
    // outgrow it.
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(box, Qt::AlignCenter, QString::number(m_count));
}

// ---------------------------------------------------------------------------------------------
// FrameMenu

const QList<FrameMenuEntry>& FrameMenu::entries()
{
    // Built once, with the texts of both languages, so a language change needs no new list. An
    // entry written as {} has an empty id and is a divider; it keeps radixOnly at its default of
    // true, so it disappears together with the radix entries. Synastry alone sets it to false. The
    // ids are the keys handed to FrameController and MainController, and must match theirs.
    static const QList<FrameMenuEntry> list = {
        {QStringLiteral("synastry"), QStringLiteral("Összevetés"), QStringLiteral("Synastry"), {}, false},
        {},
        {QStringLiteral("transits"), QStringLiteral("Tranzitok"), QStringLiteral("Transits")},
        {QStringLiteral("royal-transit"), QStringLiteral("Király-tranzit"), QStringLiteral("Royal transit")},
        // The day's notes beside the transit of the chosen moment: with the transit frames.
        {QStringLiteral("notebook"), QStringLiteral("Jegyzetfüzet"), QStringLiteral("Notebook")},
        {},
        {QStringLiteral("revolutions"), QStringLiteral("Revolúciók"), QStringLiteral("Revolutions")},
        {QStringLiteral("synodic-lunations"), QStringLiteral("Holdfázis-ismétlődések"), QStringLiteral("Synodic lunations")},
        {QStringLiteral("solar-ingress"), QStringLiteral("Solar ingresszió"), QStringLiteral("Solar ingression")},
        {QStringLiteral("personars"), QStringLiteral("Perszonárok"), QStringLiteral("Personars")},
        {},
        {QStringLiteral("primary-directions"), QStringLiteral("Primer direkciók"), QStringLiteral("Primary directions")},
        {QStringLiteral("tertiary-directions"), QStringLiteral("Tercier direkciók"), QStringLiteral("Tertiary directions")},
        {QStringLiteral("glahn-directions"), QStringLiteral("Glahn-direkciók"), QStringLiteral("Glahn-directions"),
         QStringLiteral("Glahn direkciók")},
        {},
        {QStringLiteral("aspect-patterns"), QStringLiteral("Sugárzási sorozatok"), QStringLiteral("Aspect patterns")},
        {},
        {QStringLiteral("mundane-correction"), QStringLiteral("Mundánházas pontosítás"),
         QStringLiteral("Mundane correction")},
        {QStringLiteral("primary-correction"), QStringLiteral("Primer pontosítás"), QStringLiteral("Primary correction")},
    };
    return list;
}

QList<FrameMenuEntry> FrameMenu::shownEntries()
{
    // The cast gives null both for another kind of chart and for no chart at all, so the two cases
    // get the same list: synastry alone, since the dividers are radix-only too.
    const bool radix = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current()) != nullptr;
    QList<FrameMenuEntry> out;
    for (const FrameMenuEntry& e : entries())
        if (!e.radixOnly || radix)
            out.append(e);
    // A radix-only divider may not close the list.
    while (!out.isEmpty() && out.last().isDivider())
        out.removeLast();
    return out;
}

// Builds the widgets once; later changes go through rebuild. The wide flag stays as given and
// chooses between popup and dialog, whereas m_wider follows the width of the window and governs
// only the place row.
FrameMenu::FrameMenu(MainController* controller, QWidget* context, bool wide, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_context(context), m_wide(wide)
{
    setObjectName(wide ? QStringLiteral("frameMenuWide") : QStringLiteral("frameMenuNarrow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_placeRow = new QWidget(this);
    m_placeRow->setObjectName(QStringLiteral("placeArmcRow"));
    auto* place = new QHBoxLayout(m_placeRow);
    place->setContentsMargins(20, 0, 35, 0);
    place->setSpacing(0);
    m_placeIcon = new QLabel(m_placeRow);
    place->addWidget(m_placeIcon);
    place->addSpacing(5);
    m_location = new HoroscopeLocation(m_placeRow);
    place->addWidget(m_location);
    place->addSpacing(20);
    m_clockIcon = new QLabel(m_placeRow);
    place->addWidget(m_clockIcon);
    place->addSpacing(5);
    // The value starts empty and is filled by updateArmc once the place row is to be shown.
    m_armc = new TwoLine(QStringLiteral("ARMC"), QString(), std::nullopt, Qt::AlignLeft, m_placeRow);
    m_armc->setObjectName(QStringLiteral("armcLine"));
    place->addWidget(m_armc);
    row->addWidget(m_placeRow);

    m_counter = new OpenChartsCounter(this);
    m_counter->setToolTip(Texts::pick(QStringLiteral("Nyitott képletek"), QStringLiteral("Active horoscopes")));
    row->addWidget(m_counter);
    row->addSpacing(15);
    connect(m_counter, &QToolButton::clicked, this, [this] { guarded(this, [&] { showPreview(); }); });
    m_counterMenu = new QMenu(this);
    m_counterMenu->setObjectName(QStringLiteral("openChartsMenu"));
    keepMenuInWindow(m_counterMenu);
    // The position comes in the counter's own coordinates and popup wants screen ones, hence the
    // mapping. Filling right before opening takes the language and the enabled states as they are
    // now.
    connect(m_counter, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        guarded(this, [&] {
            fillCounterMenu();
            m_counterMenu->popup(m_counter->mapToGlobal(at));
        });
    });

    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("frameMenuButton"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setFocusPolicy(Qt::NoFocus);
    m_menuButton->setCursor(Qt::PointingHandCursor);
    m_menuButton->setIconSize(QSize(24, 24));
    m_menuButton->setFixedSize(40, 40);
    // The popup exists only in this branch. In the narrow layout m_popup stays null, so popupMenu
    // returns null and fillPopup must not be called.
    if (m_wide) {
        m_menuButton->setToolTip(Texts::pick(QStringLiteral("További műveletek"), QStringLiteral("More operations")));
        // In this mode a press opens the attached menu at once, so the button needs no clicked
        // connection, unlike in the narrow layout.
        m_menuButton->setPopupMode(QToolButton::InstantPopup);
        m_popup = new QMenu(m_menuButton);
        m_popup->setObjectName(QStringLiteral("frameMenuPopup"));
        keepMenuInWindow(m_popup);
        m_menuButton->setMenu(m_popup);
        // aboutToShow is emitted before the menu appears, so the entries suit the chart current at
        // that moment and nothing has to refill the popup when the chart changes.
        connect(m_popup, &QMenu::aboutToShow, this, [this] { guarded(this, [&] { fillPopup(); }); });
        row->addWidget(m_menuButton);
    } else {
        connect(m_menuButton, &QToolButton::clicked, this, [this] { guarded(this, [&] { showNarrowDialog(); }); });
        row->addWidget(m_menuButton);
    }
    // 8 around the menu button in the title bar.
    row->setContentsMargins(0, 0, m_wide ? 8 : 4, 0);

    // A change of the wheel renews only the ARMC and place texts. With this as the context object
    // the connection ends with the menu, although the controller is a shared instance.
    connect(&AstrogramController::instance(), &AstrogramController::changed, this,
            [this] { guarded(this, [&] { updateArmc(); }); });
    // Must stay last: it uses the place row, both icons, the counter and the menu button, which
    // all have to exist by then.
    rebuild();
}

FrameMenu::~FrameMenu()
{
    // The pointer is null when no window was watched or the window was destroyed first; then there
    // is no filter to remove.
    if (m_window)
        m_window->removeEventFilter(this);
}

// Moves the resize filter to the window the menu stands in now. rebuild calls this each time,
// because the menu may be built before it is placed in its window or be moved to another one.
// Without a parent, window() returns the menu itself, which is not watched.
void FrameMenu::watchWindow()
{
    QWidget* top = window();
    if (top == m_window || top == this)
        return;
    // Without this the former window would go on sending its events here.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = top;
    m_window->installEventFilter(this);
}

bool FrameMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Only crossing the limit rebuilds: from 990 to 1010 pixels does, from 1010 to 1200 does not.
    // rebuild writes m_wider, so the comparison is with the width last laid out.
    if (watched == m_window && event->type() == QEvent::Resize) {
        const bool wider = m_window->width() >= kWider;
        if (wider != m_wider)
            guarded(this, [&] { rebuild(); });
    }
    // The event is passed on whether or not it caused a rebuild, since the window still has to
    // handle its own resize.
    return QWidget::eventFilter(watched, event);
}

void FrameMenu::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The tooltips and the icon colours are fixed when they are set, so either change calls for
    // setting them again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        guarded(this, [&] { rebuild(); });
}

void FrameMenu::rebuild()
{
    watchWindow();
    m_wider = window()->width() >= kWider;
    const bool radix = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current()) != nullptr;
    // The row needs both the room and a radix chart. Its visibility is set before updateArmc
    // below, which returns at once for a hidden row and would otherwise leave old texts in a row
    // just shown.
    m_placeRow->setVisible(m_wider && radix);
    m_counter->setCount(int(HoroscopeManager::horoscopes().size()));
    m_counter->setToolTip(Texts::pick(QStringLiteral("Nyitott képletek"), QStringLiteral("Active horoscopes")));
    const QColor color = widgetTextColor(this);
    // Set again only when they would look different: each set lays out and repaints the header.
    const QPixmap place = Icons::pixmap(Icon::place, 20, color, devicePixelRatioF());
    // This compares keys, not pixels: copies of one pixmap share a key, while images drawn
    // separately differ even if they look alike. The label's initial empty pixmap has key 0, so
    // the first icon is set.
    if (place.cacheKey() != m_placeIcon->pixmap().cacheKey())
        m_placeIcon->setPixmap(place);
    const QPixmap clock = Icons::pixmap(Icon::clock, 20, color, devicePixelRatioF());
    if (clock.cacheKey() != m_clockIcon->pixmap().cacheKey())
        m_clockIcon->setPixmap(clock);
    Icons::setIcon(m_menuButton, Icon::moreActions, color);
    if (m_wide)
        m_menuButton->setToolTip(Texts::pick(QStringLiteral("További műveletek"), QStringLiteral("More operations")));
    updateArmc();
}

void FrameMenu::updateArmc()
{
    // isVisibleTo asks whether the row will show once the menu does. isVisible would be false
    // until the header is on screen, and the texts would be missing when it appears.
    if (!m_placeRow->isVisibleTo(this))
        return;
    const AstrogramController& wheel = AstrogramController::instance();
    const bool synastry = wheel.type() == AstrogramType::synastry;
    // The wheel's title takes the place of "ARMC" only for a synastry painted in a mode other than
    // innerOuter.
    const QString first = !synastry || wheel.synastryPaintMode() == SynastryPaintMode::innerOuter
                              ? QStringLiteral("ARMC")
                              : wheel.title();
    std::optional<CalculationResult> result;
    // Outside synastry the value belongs to the current radix chart; in synastry it is taken from
    // the wheel, whose result need not be that of the current chart.
    if (!synastry) {
        if (const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current()))
            result = radix->result;
    } else {
        result = wheel.currentResult();
    }
    // Without a result the value is emptied, so the ARMC of a former chart does not stay on show.
    m_armc->setTexts(first, result ? DoubleExtension::toTimeString(result->armc) : QString());
    m_location->refresh();
    // Measuring shapes every text again: the widths are taken anew only when a text or the font
    // changed.
    QList<std::pair<QString, QFont>> measured;
    // Collected after both views have their new texts, and in a fixed order, the place before the
    // ARMC, so that equal lists mean equal widths.
    for (const QWidget* view : {static_cast<QWidget*>(m_location), static_cast<QWidget*>(m_armc)})
        for (const ElidedLabel* label : view->findChildren<ElidedLabel*>())
            measured.append({label->fullText(), label->font()});
    if (measured == m_measuredTexts)
        return;
    m_measuredTexts = std::move(measured);
    m_location->setFixedWidth(textWidth(m_location));
    m_armc->setFixedWidth(textWidth(m_armc));
}

void FrameMenu::fillPopup()
{
    // Actions made by addAction belong to the menu, so clearing deletes them along with their
    // connections; otherwise the entries would pile up with each opening.
    m_popup->clear();
    QPointer<FrameMenu> self(this);
    for (const FrameMenuEntry& entry : shownEntries()) {
        if (entry.isDivider()) {
            m_popup->addSeparator();
            continue;
        }
        QAction* action = m_popup->addAction(entry.label());
        action->setData(entry.id);
        // Synastry opens a dialog and not a registered page, so it skips the availability test
        // below and stays enabled.
        if (entry.id == QStringLiteral("synastry")) {
            connect(action, &QAction::triggered, this, [self] {
                if (self)
                    guarded(self, [&] { self->showSynastryDialog(); });
            });
            continue;
        }
        // A frame with no registered page opens nothing: its entry stays disabled.
        action->setEnabled(FrameController::isAvailable(entry.id));
        // The id and title are copied into the handler because the list looped over is gone by the
        // time the action is triggered. Both the menu and the controller are tested then, as
        // either may have been destroyed.
        connect(action, &QAction::triggered, this, [self, id = entry.id, title = entry.label()] {
            if (self && self->m_controller)
                guarded(self, [&] { self->m_controller->showFrame(id, title); });
        });
    }
}

void FrameMenu::fillCounterMenu()
{
    m_counterMenu->clear();
    QPointer<FrameMenu> self(this);
    // A guarded pointer is captured because the context may be gone when an action is triggered;
    // it serves as the parent of what opens and as the place routes are pushed from.
    QPointer<QWidget> context = m_context;
    QAction* close = m_counterMenu->addAction(Icons::icon(Icon::close),
                                              Texts::pick(QStringLiteral("Képlet bezárása"), QStringLiteral("Close horoscope")));
    connect(close, &QAction::triggered, this, [context] { guarded(context, [] { HoroscopeManager::close(); }); });
    QAction* closeAll = m_counterMenu->addAction(Icons::icon(Icon::closeAll),
                                                 Texts::pick(QStringLiteral("Mind bezárása"), QStringLiteral("Close all")));
    connect(closeAll, &QAction::triggered, this, [context] {
        if (context)
            guarded(context, [&] { closeAllHoroscopes(context); });
    });
    m_counterMenu->addSeparator();
    QAction* add = m_counterMenu->addAction(Icons::icon(Icon::add),
                                            Texts::pick(QStringLiteral("Új képlet"), QStringLiteral("New horoscope")));
    // Asked anew at each filling, so the entry is enabled only while the route can be opened.
    add->setEnabled(ChartActions::canOpen(QStringLiteral("/new")));
    connect(add, &QAction::triggered, this, [context] {
        if (context)
            guarded(context, [&] { ChartActions::push(context, QStringLiteral("/new")); });
    });
    QAction* open = m_counterMenu->addAction(Icons::icon(Icon::open),
                                             Texts::pick(QStringLiteral("Megnyitás"), QStringLiteral("Open")));
    open->setEnabled(ChartActions::canOpen(QStringLiteral("/open")));
    connect(open, &QAction::triggered, this, [context] {
        if (context)
            guarded(context, [&] { ChartActions::push(context, QStringLiteral("/open")); });
    });
    // Set on each action because this overrides the application-wide attribute that hides icons in
    // menus; separators have no icon to show.
    for (QAction* a : m_counterMenu->actions())
        if (!a->isSeparator())
            a->setIconVisibleInMenu(true);
    m_counterMenu->setStyleSheet(QStringLiteral("QMenu::icon { width: 18px; height: 18px; }"));
}

void FrameMenu::showPreview()
{
    // Without a context the preview opens over the menu itself.
    HoroscopesPreviewDialog::showFor(m_context ? m_context.data() : this);
}

void FrameMenu::showSynastryDialog()
{
    // The entry is offered for other charts too, so this can be null; the dialog is opened all the
    // same, with no chart given.
    const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    (new OpenSynastryDialog(nullptr, radix))->show(m_context ? m_context.data() : this);
}

void FrameMenu::showNarrowDialog()
{
    // The callbacks hold a guarded pointer, so if the menu is destroyed while the dialog is open
    // they do nothing.
    QPointer<FrameMenu> self(this);
    auto* dialog = new FrameMenuDialog([self] {
        if (self)
            guarded(self, [&] { self->showSynastryDialog(); });
    });
    // Only an option with a frame closes the dialog with a map. The synastry option closes it with
    // an invalid value, which the type test turns away, so showFrame is not called with an empty
    // id.
    dialog->show(m_context ? m_context.data() : this, [self](const QVariant& result) {
        if (!self || !self->m_controller || result.typeId() != QMetaType::QVariantMap)
            return;
        // The two keys are written by FrameMenuDialog and have to be spelt the same there.
        const QVariantMap map = result.toMap();
        self->m_controller->showFrame(map.value(QStringLiteral("id")).toString(),
                                      map.value(QStringLiteral("title")).toString());
    });
}

// ---------------------------------------------------------------------------------------------
// FrameMenuDialog

FrameMenuDialog::FrameMenuDialog(std::function<void()> onSynastry, QWidget* parent) : AbstractDialog(parent)
{
    setObjectName(QStringLiteral("frameMenuDialog"));
    // The base dialog's own layout is changed in place: no side margins, so that dividers and
    // hover backgrounds reach the edges. If that layout is not a QVBoxLayout, the cast gives null
    // and its margins stay.
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
        column->setContentsMargins(0, 12, 0, 12);
        // No buttons: the empty action row takes no room.
        for (int i = 0; i < column->count(); ++i)
            if (QLayout* row = column->itemAt(i)->layout())
                row->setContentsMargins(0, 0, 0, 0);
    }
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const ThemeData& theme = ThemeData::current();
    const QColor text = theme.textColor.value_or(palette().color(QPalette::WindowText));
    QColor hover = text;
    // 20 of 255 is about 8 per cent: a light tint of the text colour, which suits dark and light
    // themes alike.
    hover.setAlpha(20);
    QColor disabled = text;
    disabled.setAlphaF(0.38);
    // The options are fixed for the chart current at construction; showNarrowDialog makes a new
    // dialog for each opening.
    for (const FrameMenuEntry& entry : FrameMenu::shownEntries()) {
        if (entry.isDivider()) {
            auto* line = new QFrame(content);
            line->setProperty("role", "divider");
            column->addWidget(line);
            continue;
        }
        auto* b = new QPushButton(entry.label(), content);
        b->setObjectName(QStringLiteral("frameMenuOption"));
        // The options share one object name, so option() tells them apart by this property.
        b->setProperty("frameId", entry.id);
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        // The disabled rule stands last because Qt lets the later of two equally specific rules
        // win, which keeps a disabled option without a hover background.
        b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; text-align: left; "
                                        "padding: 10px 24px; font-size: 16px; font-weight: 500; border-radius: 0px; }"
                                        "QPushButton:hover, QPushButton[keyFocus=\"true\"] { background: %2; }"
                                        "QPushButton:disabled { color: %3; background: transparent; }")
                             .arg(AppStyle::css(text), AppStyle::css(hover), AppStyle::css(disabled)));
        if (entry.id == QStringLiteral("synastry")) {
            connect(b, &QPushButton::clicked, this, [this, onSynastry] {
                guarded(this, [&] {
                    // The dialog is closed before the callback runs, so the pair dialog does not
                    // open on top of it.
                    closeWith(QVariant());
                    if (onSynastry)
                        onSynastry();
                });
            });
        } else {
            // A disabled button emits no clicked, so an entry without a page cannot close the
            // dialog with an id that opens nothing.
            b->setEnabled(FrameController::isAvailable(entry.id));
            QVariantMap value{{QStringLiteral("id"), entry.id}, {QStringLiteral("title"), entry.narrowTitle()}};
            connect(b, &QPushButton::clicked, this, [this, value] { guarded(this, [&] { closeWith(value); }); });
        }
        column->addWidget(b);
        // Dividers are not listed, so options() holds just the buttons, in the order shown.
        m_options.append(b);
    }
    setContent(content);
}

// Returns null for an id without a button, so callers must test the result: "transits", for
// example, is absent when the dialog was built without a radix chart.
QPushButton* FrameMenuDialog::option(const QString& id) const
{
    for (QPushButton* b : m_options)
        if (b->property("frameId").toString() == id)
            return b;
    return nullptr;
}

} // namespace orvelle
