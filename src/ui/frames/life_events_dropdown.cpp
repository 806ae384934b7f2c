/*
 * Lets the user pick one of a chart's life events, either from a combo box with previous and next
 * buttons or from a tool button with a popup list, which also has a submenu form for the overflow
 * menu. The combo box and the popup share eventItem, which stores an event's list position in the
 * item and disables inactive events. In LifeEventsDropdown the event list and m_lifeEventIndex are
 * the truth, and refresh copies them into the combo box after a change. LifeEventsDropdownButton
 * reads the chart in use at each opening and keeps the listed events in m_menuEvents until the
 * next one. In both, a pick goes through choose, which checks it before calling the host.
 */
#include "ui/frames/life_events_dropdown.h"

#include "calc/primary_correction.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/horoscope_manager.h"
#include "ui/widgets/style/icons.h"
#include "ui/frames/life_event_corrections.h"
#include "ui/widgets/glyphs/correction_marks.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/astrogram_controller.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QVBoxLayout>

namespace orvelle {

namespace {

constexpr int kStatusIconSize = 16;
constexpr int kStatusGap = 4; // between the label and its mark
constexpr int kItemEndGap = 5;
constexpr int kMenuItemHeight = 48;
constexpr int kMenuWidth = 280;
constexpr int kMenuMaxRows = 8;

QString unnamed()
{
    return Texts::pick(QStringLiteral("Névtelen esemény"), QStringLiteral("Unnamed life event"));
}

// A null entry counts as inactive, so it can stand in a list but can't be chosen.
bool isActive(const LifeEventPtr& event)
{
    return event && event->isActive;
}

// One item per event: its name (italic when unnamed or inactive), chosen only while active.
QStandardItem* eventItem(const LifeEventPtr& event, int position, const QFont& base)
{
    const QString name = event ? event->name : QString();
    auto* item = new QStandardItem(name.isEmpty() ? unnamed() : name);
    // The position in the list the items were made from; LifeEventsDropdownButton::choose uses it
    // to get from a row back to its event.
    item->setData(position, Qt::UserRole);
    // A font is stored only for these rows; for the others itemFont falls back to the font of the
    // view.
    if (name.isEmpty() || !isActive(event)) {
        QFont italic = base;
        italic.setItalic(true);
        item->setData(italic, Qt::FontRole);
    }
    // The missing enabled flag is what the rest of the file goes by: itemTextColor greys the row,
    // and the click and key handlers refuse it.
    item->setFlags(isActive(event) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
    item->setEditable(false);
    return item;
}

// The theme's disabled text colour: the lists' style sheet gives their own palettes one text
// colour for every state.
QColor disabledText()
{
    return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

// A disabled row keeps the disabled colour even when it is selected.
QColor itemTextColor(const QPalette& palette, const QModelIndex& index, bool selected)
{
    if (!(index.flags() & Qt::ItemIsEnabled))
        return disabledText();
    return palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
}

QFont itemFont(const QModelIndex& index, const QFont& base)
{
    const QVariant f = index.data(Qt::FontRole);
    return f.isValid() ? f.value<QFont>() : base;
}

// The label of an event cut to the room, its status mark right after it, and a gap at the end.
void paintEventLabel(QPainter* painter, const QRect& rect, const QModelIndex& index, const QPalette& palette,
                     const QFont& base, bool selected)
{
    const QVariant status = index.data(LifeEventsDropdown::StatusRole);
    // The mark's room is taken off before the text is cut, so a long name can't push the mark out.
    // In a rect 200 wide with a mark the text gets 200 - 20 - 5 = 175.
    const int markRoom = status.isValid() ? kStatusGap + kStatusIconSize : 0;
    const QFont font = itemFont(index, base);
    const QFontMetrics metrics(font);
    const int room = std::max(0, rect.width() - markRoom - kItemEndGap);
    const QString text = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, room);
    painter->save();
    painter->setFont(font);
    painter->setPen(itemTextColor(palette, index, selected));
    const QRect textRect(rect.left(), rect.top(), room, rect.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (status.isValid()) {
        // Measured from the text as cut, not from the room, so the mark follows a short name
        // directly instead of standing at the right edge.
        const int x = rect.left() + metrics.horizontalAdvance(text) + kStatusGap;
        const QRect mark(x, rect.center().y() - kStatusIconSize / 2, kStatusIconSize, kStatusIconSize);
        CorrectionMarks::icon(status.value<CorrectionMarks::EventStatus>()).paint(painter, mark);
    }
    painter->restore();
}

// The row's ground as the style draws it (selection, hover), without its text and icon.
void paintItemGround(QPainter* painter, QStyleOptionViewItem background, bool showFocus)
{
    // The option is a copy, so emptying it leaves the caller's untouched. With the text left in,
    // the style would draw the name a second time under the delegate's own.
    background.text.clear();
    background.icon = QIcon();
    if (!showFocus)
        background.state &= ~QStyle::State_HasFocus;
    // The view's own style is asked first, so that a style sheet set on the view applies; the
    // application's serves an option without a widget.
    const QWidget* widget = background.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
}

// Rows of the combo box's list. The style paints only the ground and paintEventLabel the rest, so
// the list and the closed EventCombo show an event alike.
class EventItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        // Only the copy is filled from the model. option.font stays the view's font, which
        // itemFont needs as its fallback.
        initStyleOption(&background, index);
        paintItemGround(painter, background, true);
        paintEventLabel(painter, option.rect.adjusted(8, 0, 0, 0), index, option.palette, option.font,
                        option.state & QStyle::State_Selected);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics metrics(itemFont(index, option.font));
        const int mark = index.data(LifeEventsDropdown::StatusRole).isValid() ? kStatusGap + kStatusIconSize : 0;
        // Adds up the same parts that paint takes away, so the two must change together. A name
        // 100 wide with a mark asks for 8 + 100 + 20 + 5 = 133; paint then leaves 133 - 8 - 20 - 5
        // = 100, and nothing is cut.
        return {8 + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + mark + kItemEndGap,
                std::max(32, metrics.height() + 12)};
    }
};

// Draws the shown event as the list does: its own font, colour and mark.
class EventCombo : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The frame and arrow are drawn without a label, because the style would use the combo
        // box's font and know nothing of the status mark.
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QModelIndex index = model()->index(currentIndex(), 0, rootModelIndex());
        // With no current event, as in an empty list, only the empty frame is shown.
        if (!index.isValid())
            return;
        // The edit field's rect leaves out the frame and the arrow, so the label can't run under
        // them.
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        QPalette shown = palette();
        if (!isEnabled())
            shown.setCurrentColorGroup(QPalette::Disabled);
        paintEventLabel(&painter, field, index, shown, font(), false);
    }
};

// Two lines in a row of 48: the event's name, then its date in a smaller, quieter font.
class MenuItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        paintItemGround(painter, background, false); // the selection shows the keys' place

        const QRect area = option.rect.adjusted(16, 4, -16, -4);
        const bool enabled = index.flags() & Qt::ItemIsEnabled;
        const QFont titleFont = itemFont(index, option.font);
        QFont subtitleFont = option.font;
        // A font is sized either in pixels or in points, and the unit not in use reads as -1, so
        // the one that is set gets scaled. 13 pixels become 11 (11.05 rounded), 10 points become
        // 8.5; the lower limits keep a small font readable.
        if (option.font.pixelSize() > 0)
            subtitleFont.setPixelSize(std::max(8, qRound(option.font.pixelSize() * 0.85)));
        else
            subtitleFont.setPointSizeF(std::max(6.0, option.font.pointSizeF() * 0.85));
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics subtitleMetrics(subtitleFont);
        const int total = titleMetrics.height() + subtitleMetrics.height();
        // Centres the two lines as one block. A row of 48 leaves 40 after the margins; lines of 17
        // and 14 make 31, so the block starts (40 - 31) / 2 = 4 below the area's top. Lines too
        // tall for the row start at its top.
        const int top = area.top() + std::max(0, (area.height() - total) / 2);
        painter->save();
        painter->setFont(titleFont);
        painter->setPen(itemTextColor(option.palette, index, option.state & QStyle::State_Selected));
        painter->drawText(QRect(area.left(), top, area.width(), titleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                  area.width()));
        painter->setFont(subtitleFont);
        QColor quiet = enabled ? option.palette.color(QPalette::Active, QPalette::Text) : disabledText();
        // Only an enabled row's date is faded; the disabled colour is already quiet.
        if (enabled)
            quiet.setAlphaF(quiet.alphaF() * 0.7);
        painter->setPen(quiet);
        painter->drawText(QRect(area.left(), top + titleMetrics.height(), area.width(), subtitleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          subtitleMetrics.elidedText(index.data(LifeEventsDropdownButton::SubtitleRole).toString(),
                                                     Qt::ElideRight, area.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The same size for each row, which the list's uniform item sizes and the height worked
        // out in openMenu both depend on.
        return {kMenuWidth, kMenuItemHeight};
    }
};

// The menu's list starts without a current row, so that the first key down reaches the first
// event (a list given the focus would make its first row current, unmarked).
class MenuList : public QListView {
public:
    using QListView::QListView;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        // Read before the base call, which may set a current row itself. A row that was current
        // already is kept when the focus comes back.
        const bool hadCurrent = currentIndex().isValid();
        QListView::focusInEvent(event);
        if (!hadCurrent)
            setCurrentIndex(QModelIndex());
    }
};

} // namespace

// ---- LifeEventsDropdown ----

LifeEventsDropdown::LifeEventsDropdown(QList<LifeEventPtr> lifeEvents, int index, OnChanged onChanged,
                                       QWidget* parent)
    : QWidget(parent), m_lifeEvents(std::move(lifeEvents)), m_index(index), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("lifeEventsDropdown"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("previousLifeEvent"));
    m_previous->setIconSize(QSize(20, 20));
    m_previous->setAutoRaise(true);
    m_combo = new EventCombo(this);
    m_combo->setObjectName(QStringLiteral("lifeEventCombo"));
    // refresh casts the combo box's model back to QStandardItemModel, so the model must stay of
    // this type.
    m_combo->setModel(new QStandardItemModel(m_combo));
    m_combo->setItemDelegate(new EventItemDelegate(m_combo));
    // The width asked for comes from the eight characters below and not from the longest name, so
    // one long name can't widen the page.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("nextLifeEvent"));
    m_next->setIconSize(QSize(20, 20));
    m_next->setAutoRaise(true);
    row->addWidget(m_previous, 0, Qt::AlignVCenter);
    row->addWidget(m_combo, 1, Qt::AlignVCenter);
    row->addWidget(m_next, 0, Qt::AlignVCenter);

    connect(m_previous, &QToolButton::clicked, this, [this] { guarded(this, [this] { step(-1); }); });
    connect(m_next, &QToolButton::clicked, this, [this] { guarded(this, [this] { step(1); }); });
    // activated comes only from the user's picks, not from the setCurrentIndex in refresh, so
    // showing a position never reports a choice.
    connect(m_combo, &QComboBox::activated, this, [this](int i) { guarded(this, [&] { choose(i); }); });
    // The list would take a click on an inactive event for the shown one; such clicks stop here,
    // before the list's own handling (filters installed later run first).
    m_combo->view()->viewport()->installEventFilter(this);

    retheme();
    // Must come before refresh, which shows the position set here.
    setShown(index);
    refresh();
}

void LifeEventsDropdown::retheme()
{
    m_previous->setIcon(Icons::icon(Icon::previous));
    m_next->setIcon(Icons::icon(Icon::next));
}

void LifeEventsDropdown::changeEvent(QEvent* event)
{
    // A new language needs the rows refilled, because the text for an unnamed event is stored in
    // the items.
    if (event->type() == QEvent::PaletteChange)
        retheme(); // the icons take the theme's text colour
    else if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

void LifeEventsDropdown::rebuild(QList<LifeEventPtr> lifeEvents, int index)
{
    // Compared with the index the host gave last, not with the shown one, so the user's own choice
    // survives a rebuild with the same arguments. If the host gave 0 and the user stepped to 2,
    // rebuild with 0 and the same list keeps 2.
    if (index != m_index || lifeEvents != m_lifeEvents) {
        m_index = index;
        m_lifeEvents = std::move(lifeEvents);
        setShown(index);
    }
    // Done even when nothing differs: the pointers may be the same while a name, an active flag or
    // a correction behind them has changed.
    refresh();
}

// Turns the host's index into one inside the list, or -1 for an empty list. With three events 5
// becomes 2 and -1 becomes 0.
void LifeEventsDropdown::setShown(int index)
{
    // A host that shrinks the list below the shown position shows the last event.
    m_lifeEventIndex = std::min(index, int(m_lifeEvents.size()) - 1);
    if (m_lifeEventIndex < 0)
        m_lifeEventIndex = m_lifeEvents.isEmpty() ? -1 : 0;
}

bool LifeEventsDropdown::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The release has to be stopped as well as the press, since the combo box's list picks on
    // release.
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (watched == m_combo->view()->viewport()) {
            const QModelIndex index = m_combo->view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            // Returning true swallows the click, so the list stays open. Clicks on active events
            // and beside the rows go on as usual.
            if (index.isValid() && !(index.flags() & Qt::ItemIsEnabled))
                return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Picks from the list and from the step buttons both end here. The host is told last, once the
// combo box and buttons show the new position; a refused index tells it nothing, while picking the
// shown event again does.
void LifeEventsDropdown::choose(int index)
{
    if (index < 0 || index >= m_lifeEvents.size() || !isActive(m_lifeEvents[index])) {
        refresh(); // the drop-down shows the kept position again
        return;
    }
    m_lifeEventIndex = index;
    refresh();
    if (m_onChanged)
        m_onChanged(m_lifeEvents[index], index);
}

// Skips inactive events and doesn't wrap round. If only events 0 and 3 are active, step(1) from 0
// passes 1 and 2 and chooses 3; with no active event in that direction nothing happens.
void LifeEventsDropdown::step(int direction)
{
    for (int i = m_lifeEventIndex + direction; i >= 0 && i < m_lifeEvents.size(); i += direction)
        if (isActive(m_lifeEvents[i])) {
            choose(i);
            return;
        }
}

void LifeEventsDropdown::refresh()
{
    auto* model = static_cast<QStandardItemModel*>(m_combo->model());
    // Emptying and refilling the model moves the combo box's current index, and listeners should
    // not take that for a change. The model's own signals still reach the combo box.
    const QSignalBlocker block(m_combo);
    model->clear();
    for (int i = 0; i < m_lifeEvents.size(); ++i) {
        const LifeEventPtr& event = m_lifeEvents[i];
        QStandardItem* item = eventItem(event, i, m_combo->font());
        // Without a correction, or with one that yields no status, the role stays unset and
        // paintEventLabel leaves out the mark and its room.
        if (event && event->primaryCorrection)
            if (const auto status = CorrectionMarks::eventStatus(*event->primaryCorrection))
                item->setData(QVariant::fromValue(*status), StatusRole);
        model->appendRow(item);
    }
    // Set after the filling, because clearing the model loses the current row and adding rows may
    // select the first one.
    m_combo->setCurrentIndex(m_lifeEventIndex);
    // With a single event (index 0) or none (index -1) both buttons are off.
    m_previous->setEnabled(m_lifeEventIndex >= 1);
    m_next->setEnabled(m_lifeEventIndex < int(m_lifeEvents.size()) - 1);
    // The position may be unchanged while the event's name, font or mark is new, so a repaint is
    // asked for.
    m_combo->update();
}

// ---- LifeEventsDropdownButton ----

LifeEventsDropdownButton::LifeEventsDropdownButton(OnSelected onSelected, QWidget* parent)
    : QToolButton(parent), m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("lifeEventsButton"));
    setIconSize(QSize(14, 14));
    setFixedWidth(24);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    retheme();
    connect(this, &QToolButton::clicked, this, [this] { guarded(this, [this] { openMenu(); }); });
    // Once per computed result of the chart: a rebuilt toolbar makes a new button and finds the
    // results in place.
    LifeEventCorrections::ensure(currentChart());
}

// The tooltip is set here too, so a change of language renews it together with the icon.
void LifeEventsDropdownButton::retheme()
{
    setIcon(Icons::icon(Icon::lifeEvents));
    setToolTip(Texts::pick(QStringLiteral("Életesemények"), QStringLiteral("Life events")));
}

void LifeEventsDropdownButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        retheme(); // the icon takes the theme's text colour
    QToolButton::changeEvent(event);
}

// Asked anew at each use and not stored, so a button that stays in the toolbar lists the events of
// the chart now in use.
RadixHoroscopePtr LifeEventsDropdownButton::currentChart()
{
    return RadixHoroscope::inUse(HoroscopeManager::current(), AstrogramController::instance().synastryPaintMode());
}

bool LifeEventsDropdownButton::isOffered()
{
    const RadixHoroscopePtr chart = currentChart();
    return chart && !chart->lifeEvents.isEmpty();
}

std::optional<FrameToolbarItem> LifeEventsDropdownButton::toolbarItem(OnSelected onSelected)
{
    // Decided when the toolbar is built: a chart without events gets no control, so the toolbar
    // has to be rebuilt when the first event is added.
    if (!isOffered())
        return std::nullopt;
    // The button is made without a parent, so whoever calls makeWidget has to place it in a widget
    // that will own it. Both closures hold their own copy of onSelected, as they run after this
    // function has returned.
    FrameToolbarItem item = FrameToolbarItem::widget([onSelected]() -> QWidget* {
        return new LifeEventsDropdownButton(onSelected);
    });
    item.addToMenu = [onSelected](QMenu* menu) { addMenuForm(menu, onSelected); };
    return item;
}

void LifeEventsDropdownButton::addMenuForm(QMenu* menu, const OnSelected& onSelected)
{
    QMenu* events = menu->addMenu(Icons::icon(Icon::lifeEvents),
                                  Texts::pick(QStringLiteral("Életesemények"), QStringLiteral("Life events")));
    events->setObjectName(QStringLiteral("lifeEventsOverflowMenu"));
    // Filled when opened, so that it lists the chart's events as they are then.
    QObject::connect(events, &QMenu::aboutToShow, events, [events, onSelected] {
        // Removes the entries of the opening before; without it they would pile up.
        events->clear();
        const RadixHoroscopePtr chart = currentChart();
        if (!chart)
            return;
        for (const LifeEventPtr& event : chart->lifeEvents) {
            if (!event)
                continue;
            const QString name = event->name.isEmpty() ? unnamed() : event->name;
            // The date stands in the menu's right-hand column.
            QAction* action = events->addAction(name + QLatin1Char('\t') + DateTimeExtension::YYMMDD(event->dateTime));
            // The same rule as in eventItem, so the submenu and the popup mark the same events.
            if (event->name.isEmpty() || !event->isActive) {
                QFont italic = events->font();
                italic.setItalic(true);
                action->setFont(italic);
            }
            action->setEnabled(event->isActive);
            // The event pointer is copied into the handler and keeps the event alive as long as
            // the entry, even if the chart drops it meanwhile.
            QObject::connect(action, &QAction::triggered, events, [events, event, onSelected] {
                guarded(events, [&] {
                    if (onSelected)
                        onSelected(event);
                });
            });
        }
    });
}

// Looked up in the popup at each call, so no second pointer has to be kept in step when the popup
// is replaced; null while there is none.
QListView* LifeEventsDropdownButton::menuList() const
{
    return m_menu ? m_menu->findChild<QListView*>() : nullptr;
}

void LifeEventsDropdownButton::openMenu()
{
    // Closing only hides the popup, so the one from the last opening is removed here before a new
    // one is built.
    delete m_menu;
    const RadixHoroscopePtr chart = currentChart();
    // Null entries are left out, so the positions stored in the rows count in m_menuEvents and not
    // in the chart's list. From A, null, B the list becomes A, B, and B has position 1.
    m_menuEvents.clear();
    if (chart)
        for (const LifeEventPtr& event : chart->lifeEvents)
            if (event)
                m_menuEvents << event;
    if (m_menuEvents.isEmpty())
        return;

    // As a Qt::Popup the frame closes by itself on a click outside it.
    m_menu = new QFrame(this, Qt::Popup);
    m_menu->setObjectName(QStringLiteral("lifeEventsMenu"));
    m_menu->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(m_menu);
    column->setContentsMargins(1, 4, 1, 4);
    auto* list = new MenuList(m_menu);
    list->setFrameShape(QFrame::NoFrame);
    // Needed for the hover ground, since the view otherwise hears of mouse moves only while a
    // button is pressed.
    list->setMouseTracking(true);
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setItemDelegate(new MenuItemDelegate(list));
    auto* model = new QStandardItemModel(list);
    for (int i = 0; i < m_menuEvents.size(); ++i) {
        QStandardItem* item = eventItem(m_menuEvents[i], i, list->font());
        item->setData(DateTimeExtension::YYMMDD(m_menuEvents[i]->dateTime), SubtitleRole);
        model->appendRow(item);
    }
    list->setModel(model);
    column->addWidget(list);
    connect(list, &QListView::clicked, this, [this](const QModelIndex& index) { guarded(this, [&] { choose(index); }); });
    // Sends the list's keys through eventFilter below, where Return and Escape are handled.
    list->installEventFilter(this);

    const int rows = std::min<int>(int(m_menuEvents.size()), kMenuMaxRows);
    // The 8 is the column's margins, 4 above and 4 below. Three events give 3 * 48 + 8 + 2 = 154;
    // twelve are held to 8 rows, 394, and the list scrolls.
    QSize size(kMenuWidth, rows * kMenuItemHeight + 8 + 2);
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        size.setHeight(std::min(size.height(), room.height()));
        // Without room below, the popup goes above the button, but no higher than the screen's
        // top. With the room ending at 1079, a button from 1000 to 1024 and a height of 154, 1024
        // + 154 = 1178 is too low, so it moves to 1000 - 154 = 846.
        if (at.y() + size.height() > room.bottom())
            at.setY(std::max(room.top(), mapToGlobal(QPoint(0, 0)).y() - size.height()));
        // The inner max keeps the upper bound from falling below the lower one on a screen
        // narrower than the popup, which std::clamp does not allow.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
    }
    m_menu->resize(size);
    m_menu->move(at);
    m_menu->show();
    // The list needs the focus for the keys to arrive there; MenuList then leaves it without a
    // current row.
    list->setFocus(Qt::PopupFocusReason);
}

bool LifeEventsDropdownButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_menu && watched == menuList()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Before an arrow key has been pressed there may be no current row. choose ignores the
            // invalid index, and the popup stays open.
            const QModelIndex index = menuList()->currentIndex();
            guarded(this, [&] { choose(index); });
            // The key is used up here, so the list doesn't act on it a second time.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            m_menu->close();
            return true;
        }
    }
    return QToolButton::eventFilter(watched, event);
}

// Mouse clicks and the Return key both end here; a disabled row does nothing and leaves the popup
// open.
void LifeEventsDropdownButton::choose(const QModelIndex& index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return;
    const int position = index.data(Qt::UserRole).toInt();
    if (position < 0 || position >= m_menuEvents.size())
        return;
    // A copy, because a callback that leads to openMenu would clear m_menuEvents while the event
    // is still in use.
    const LifeEventPtr event = m_menuEvents[position];
    // Closed before the host is told, so the popup no longer holds the mouse and keys while the
    // callback runs.
    if (m_menu)
        m_menu->close();
    if (m_onSelected)
        m_onSelected(event);
}

} // namespace orvelle
