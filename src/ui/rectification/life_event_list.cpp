/*
 * Shows life events as table rows and lets the user mark them active or open one for editing. The
 * cells keep no state of their own: a tap, a hold, the heading box or the host's rebuild changes
 * the events or the list, and fill() then makes the rows again from m_lifeEvents. A left press
 * starts a timer in viewportEvent(); if it runs out, longPress() acts and the click that follows
 * is dropped, else the click goes to tapped(). fill() also measures the date texts, so it has to
 * run before layoutColumns() and neededWidth() can give the right widths.
 */
#include "ui/rectification/life_event_list.h"

#include "calc/primary_correction.h"
#include "core/num_extension.h"
#include "core/time/date_time_extension.h"
#include "core/time/duration_extension.h"
#include "ui/rectification/correction_support.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/glyphs/correction_marks.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/overlays/guarded.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

namespace orvelle {

using namespace correction_ui;

namespace {

constexpr int kEventRowHeight = 80;
constexpr int kEventHeaderHeight = 35;
constexpr int kEventMinWidth = 500;
// The date column is never narrower than its age lines (the day count at their end was cut);
// the table widens and scrolls sideways before the event names go below a least width.
constexpr int kLeastEventWidth = 120;
constexpr int kEventTail = 50; // room under the last row for the floating button
// A left press held this long on one row counts as a long press.
constexpr int kHoldMs = 500;
// Both lines of the event cell take this red when an active event has no analogies.
const QColor kNoAnalogiesRed(0xFF, 0x52, 0x52);

// Two lines of a cell; the styles carry the event's state.
QWidget* twoLines(const QString& first, const QString& second, const QFont& base, const QColor& firstColor,
                  const QColor& secondColor, bool italic, bool firstItalic, Qt::Alignment align)
{
    // Made without a parent; setCellWidget() hands the cell to the table.
    auto* cell = new QWidget();
    // Mouse events pass through to the viewport below, where the hold timer and cellClicked get
    // them; a cell that caught them would make its row deaf to taps.
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(6, 0, 6, 0);
    column->setSpacing(2);
    column->setAlignment(Qt::AlignVCenter);
    auto* a = new ElidedLabel(first, cell);
    a->setTextFormat(Qt::PlainText);
    a->setFont(pixelFont(base, 14, QFont::Normal, italic || firstItalic));
    setTextColor(a, firstColor);
    a->setAlignment(align);
    column->addWidget(a);
    // The test is for null, not for empty: an age left null because there is no chart gives a cell
    // of one line, while an empty string that is not null still gets its label.
    if (!second.isNull()) {
        auto* b = new ElidedLabel(second, cell);
        b->setTextFormat(Qt::PlainText);
        b->setFont(pixelFont(base, 12, QFont::Normal, italic));
        setTextColor(b, secondColor);
        b->setAlignment(align);
        column->addWidget(b);
    }
    return cell;
}

} // namespace

// Check boxes start out as the selection mode says, but a long press can turn them on later, hence
// two flags. The heading box has to exist before fill() runs at the end, since fill() shows, hides
// and sets it.
LifeEventList::LifeEventList(bool selectionMode, QList<LifeEventPtr> lifeEvents, Notices notices, QWidget* parent)
    : QTableWidget(parent), m_selectionMode(selectionMode), m_checkBoxes(selectionMode),
      m_lifeEvents(std::move(lifeEvents)), m_notices(std::move(notices))
{
    setObjectName(QStringLiteral("lifeEventList"));
    setColumnCount(columnCount);
    verticalHeader()->hide();
    horizontalHeader()->setFixedHeight(kEventHeaderHeight);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    // The box lies on the header's viewport and belongs to no section, so placeHeadingCheckBox()
    // has to move it by hand when sections change their size.
    m_heading = new QCheckBox(horizontalHeader()->viewport());
    m_heading->setObjectName(QStringLiteral("allEventsCheckBox"));
    m_heading->setTristate(true);
    // clicked comes from the user only, not from setCheckState(). The state the click gave the box
    // is not read: toggleAll() decides from the events, and fill() then sets the box to match
    // them.
    connect(m_heading, &QCheckBox::clicked, this, [this] { guarded(this, [this] { toggleAll(); }); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeHeadingCheckBox(); });
    m_hold = new QTimer(this);
    m_hold->setSingleShot(true);
    m_hold->setInterval(kHoldMs);
    // Runs out while the button is still down. The flag tells the cellClicked handler that this
    // press has been dealt with; without it the release would flip the same event back.
    connect(m_hold, &QTimer::timeout, this, [this] {
        guarded(this, [this] {
            m_holdFired = true;
            longPress(m_pressedRow);
        });
    });
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) {
        guarded(this, [&] {
            if (!m_holdFired)
                tapped(row);
        });
    });
    fill();
}

// The check boxes follow the selection mode only when it changes. If a long press has turned them
// on while the mode was false, another rebuild with false leaves them on, so that the marking goes
// on; a rebuild with true and then one with false takes them away.
void LifeEventList::rebuild(bool selectionMode, QList<LifeEventPtr> lifeEvents)
{
    if (selectionMode != m_selectionMode) {
        m_selectionMode = selectionMode;
        m_checkBoxes = selectionMode;
    }
    m_lifeEvents = std::move(lifeEvents);
    fill();
}

// A cell without a widget gives an empty list, and so does the check-box cell, which holds no
// label.
QStringList LifeEventList::cellTexts(int row, Column column) const
{
    QStringList texts;
    if (QWidget* w = cellWidget(row, column))
        for (const QLabel* label : w->findChildren<QLabel*>())
            texts << label->text();
    return texts;
}

// The cells hold finished strings in the language of the last fill, so a new language needs the
// rows made again.
void LifeEventList::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        guarded(this, [this] { fill(); });
    QTableWidget::changeEvent(event);
}

// Makes all the rows anew from m_lifeEvents. The widest date text is known only after the last
// row, so the columns are laid out after the loop, and the scroll position goes back last, when
// the rows have their heights.
void LifeEventList::fill()
{
    const int scroll = verticalScrollBar()->value();
    setHorizontalHeaderLabels({QString(), QStringLiteral("#"), t("Esemény", "Event").toUpper(),
                               t("Időpont", "Date").toUpper(), QStringLiteral("SOLAR"), QString()});
    clearContents();
    // One row more than there are events: 3 events give rows 0 to 3, and row 3 is the empty tail.
    // The handlers compare a row with m_lifeEvents.size(), so the tail is not taken for an event.
    setRowCount(int(m_lifeEvents.size()) + 1);
    const RadixHoroscopePtr chart = currentChart();
    const QColor text = textColor(this);
    const QColor hint = hintColor();
    const QColor disabled = disabledColor();
    // Starts again from zero, so that the column can also shrink when the longest age line has
    // gone.
    m_dateWidth = 0;
    for (int row = 0; row < m_lifeEvents.size(); ++row) {
        setRowHeight(row, kEventRowHeight);
        const LifeEventPtr& e = m_lifeEvents[row];
        // A null entry keeps its row, so that row numbers stay indexes into m_lifeEvents, but it
        // gets no cells.
        if (!e)
            continue;
        const bool active = e->isActive;
        const QColor first = active ? text : disabled;
        const QColor second = active ? hint : disabled;

        auto* check = new QWidget();
        auto* cl = new QVBoxLayout(check);
        cl->setAlignment(Qt::AlignCenter);
        auto* box = new QCheckBox(check);
        box->setObjectName(QStringLiteral("eventCheckBox"));
        box->setChecked(active);
        // The row number may be captured because the list is replaced only together with a fill,
        // which makes new boxes. The box passes its new state on, so nothing is flipped twice.
        connect(box, &QCheckBox::clicked, this, [this, row](bool on) { guarded(this, [&] { setActive(row, on); }); });
        cl->addWidget(box);
        setCellWidget(row, checkColumn, check);

        // "#" counts the rows; the event's priority stands under the number, named as such, so
        // that neither is read for the other.
        setCellWidget(row, priorityColumn,
                      twoLines(QStringLiteral("%1.").arg(row + 1), t("%1. kör", "prio %1").arg(e->priority), font(), first,
                               second, !active, false, Qt::AlignCenter));

        const QString name = e->name.isEmpty() ? unnamedEvent() : e->name;
        const QString analogies =
            e->analogies.isEmpty() ? t("nincsenek megadva analógiák", "no analogies given") : houseList(e->analogies);
        // Only an active event warns in red; an inactive one keeps the disabled colour even
        // without analogies.
        const bool red = active && e->analogies.isEmpty();
        setCellWidget(row, eventColumn,
                      twoLines(name, analogies, font(), red ? kNoAnalogiesRed : first, red ? kNoAnalogiesRed : second, !active,
                               e->name.isEmpty(), Qt::AlignLeft | Qt::AlignVCenter));

        QString age;
        if (chart) {
            // Negative when the event lies before the chart's moment. The division by the 86400000
            // milliseconds of a day drops the fraction towards zero: 36 hours give 1 day, and 12
            // hours before the chart give 0, not -1.
            const qint64 ms = e->dateTime.toMSecsSinceEpoch() - chart->dateTime.toMSecsSinceEpoch();
            age = DurationExtension::format(std::chrono::milliseconds(ms)) + QStringLiteral(" (") +
                  Texts::get()->lblInDays(ms / 86400000) + QLatin1Char(')');
        }
        QWidget* date = twoLines(DateTimeExtension::YYMMDD(e->dateTime), age, font(), first, second, !active, false,
                                 Qt::AlignLeft | Qt::AlignVCenter);
        // Each line is measured in its own font, as the two differ in size. The 12 stands for the
        // left and right margins of 6 set in twoLines(), and 4 are to spare: a text of 100 pixels
        // asks for 116.
        for (const QLabel* line : date->findChildren<QLabel*>())
            m_dateWidth = std::max(m_dateWidth, line->fontMetrics().horizontalAdvance(line->text()) + 12 + 4);
        setCellWidget(row, dateColumn, date);

        // An event without a primary correction shows a dash for the house; its city stands below
        // in either case.
        const auto& result = e->primaryCorrection;
        setCellWidget(row, solarColumn,
                      twoLines(result ? houseLabel(result->revolution.house) : QStringLiteral("-"), e->location.city,
                               font(), first, second, !active, false, Qt::AlignLeft | Qt::AlignVCenter));

        auto* status = new QWidget();
        status->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* sl = new QVBoxLayout(status);
        sl->setAlignment(Qt::AlignCenter);
        // An inactive event, or one whose correction is absent or not valid, leaves this cell
        // empty.
        if (active && result && result->isValid()) {
            const auto type = result->matchingType();
            CorrectionMarks::EventStatus mark;
            // Three looks come out of the type: VALID is filled and green, WITH_CONJUNCTION is
            // green but not filled, and the rest have the onlyDeterminer colour and are not
            // filled.
            mark.filled = type == PrimaryDirectionMatchingType::VALID;
            const bool green =
                type == PrimaryDirectionMatchingType::VALID || type == PrimaryDirectionMatchingType::WITH_CONJUNCTION;
            mark.color = green ? CorrectionMarks::valid : CorrectionMarks::onlyDeterminer;
            auto* icon = new QLabel(status);
            icon->setObjectName(QStringLiteral("statusMark"));
            icon->setPixmap(CorrectionMarks::icon(mark).pixmap(22, 22));
            icon->setToolTip(green ? t("Esemény elfogadva", "Event accepted")
                                   : t("Csak determinálóval elfogadva", "Accepted only with determining"));
            icon->setProperty("filled", mark.filled);
            icon->setProperty("markColor", mark.color);
            // The tool tip needs the mouse to reach the icon, so a cell with a mark gives up the
            // transparency set above. Presses still get to the viewport, since neither the label
            // nor its cell handles them.
            status->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            sl->addWidget(icon);
        }
        setCellWidget(row, statusColumn, status);
    }
    setRowHeight(int(m_lifeEvents.size()), kEventTail);
    setColumnHidden(checkColumn, !m_checkBoxes);
    m_heading->setVisible(m_checkBoxes);
    int activeCount = 0;
    for (const LifeEventPtr& e : m_lifeEvents)
        activeCount += (e && e->isActive) ? 1 : 0;
    {
        // The box is brought into line with the events here, not clicked, so it sends no signals
        // meanwhile.
        const QSignalBlocker block(m_heading);
        // With 5 events, 2 active ones give the partial state and 5 the checked one. Zero is
        // tested first, so an empty list shows as unchecked although its count equals its size.
        m_heading->setCheckState(activeCount == 0                        ? Qt::Unchecked
                                 : activeCount == m_lifeEvents.size() ? Qt::Checked
                                                                      : Qt::PartiallyChecked);
    }
    layoutColumns();
    verticalScrollBar()->setValue(scroll);
}

// The sum has to match the one in layoutColumns(). Without check boxes and with a date width of
// 150 it is 180 + 8 + 120 + 150 = 458, so the least width of 500 holds; with them and a date width
// of 200 it is 548. The frame and the vertical scroll bar come on top.
int LifeEventList::neededWidth() const
{
    const int fixed = (m_checkBoxes ? 40 : 0) + 50 + 80 + 50;
    const int columns = std::max(kEventMinWidth, fixed + 4 * 2 + kLeastEventWidth + m_dateWidth);
    return columns + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

// Event and date share what the fixed columns leave. At a viewport of 700 without check boxes, and
// a date width of 200, the rest is 700 - 180 - 8 = 512, and each gets 256. At a viewport of 500
// and a date width of 260, the total grows to 568, the rest is 380, the date takes its 260 and the
// event keeps 120.
void LifeEventList::layoutColumns()
{
    const int checkWidth = m_checkBoxes ? 40 : 0;
    const int fixed = checkWidth + 50 + 80 + 50;
    const int needed = fixed + 4 * 2 + kLeastEventWidth + m_dateWidth;
    const int total = std::max({kEventMinWidth, viewport()->width(), needed});
    const int rest = std::max(0, total - fixed - 4 * 2);
    const int date = std::max(rest - rest / 2, m_dateWidth);
    setColumnWidth(checkColumn, 40);
    setColumnWidth(priorityColumn, 50);
    setColumnWidth(eventColumn, rest - date);
    setColumnWidth(dateColumn, date);
    setColumnWidth(solarColumn, 80);
    setColumnWidth(statusColumn, 50);
    // Called outright as well, because sectionResized is not sent when the widths stay the same.
    placeHeadingCheckBox();
}

// Centres the box in the check column; the 40 is the width given to that column in
// layoutColumns(), and the two have to change together. A box 16 pixels wide stands 12 from the
// column's left edge.
void LifeEventList::placeHeadingCheckBox()
{
    const int x = horizontalHeader()->sectionViewportPosition(checkColumn);
    const QSize size = m_heading->sizeHint();
    m_heading->move(x + (40 - size.width()) / 2, (kEventHeaderHeight - size.height()) / 2);
}

void LifeEventList::resizeEvent(QResizeEvent* event)
{
    // The base class goes first; the columns are then shared out over the viewport's width.
    QTableWidget::resizeEvent(event);
    layoutColumns();
}

// Watches the mouse for the hold and lets the base class have the same events, so that cellClicked
// still comes.
bool LifeEventList::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Each press starts afresh, else a hold that fired earlier would swallow this press's
        // click. Another button than the left gives row -1, which starts no hold.
        m_holdFired = false;
        m_pressedRow = mouse->button() == Qt::LeftButton ? rowAt(int(mouse->position().y())) : -1;
        if (m_pressedRow >= 0 && m_pressedRow < m_lifeEvents.size())
            m_hold->start();
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // Moving within the pressed row lets the hold run on, so a slightly unsteady finger does
        // not break it; leaving the row or letting go ends it.
        if (event->type() == QEvent::MouseButtonRelease || rowAt(int(static_cast<QMouseEvent*>(event)->position().y())) != m_pressedRow)
            m_hold->stop();
        break;
    case QEvent::ContextMenu: {
        // A right click is the desktop's long press.
        const int row = rowAt(static_cast<QContextMenuEvent*>(event)->pos().y());
        guarded(this, [&] { longPress(row); });
        return true;
    }
    default:
        break;
    }
    return QTableWidget::viewportEvent(event);
}

// Turns the check boxes on and flips the event, also when they are shown already. The host hears
// of it through markingStarted, not activeChanged. A row of -1, the tail row and a null entry do
// nothing.
void LifeEventList::longPress(int row)
{
    if (row < 0 || row >= m_lifeEvents.size() || !m_lifeEvents[row])
        return;
    m_checkBoxes = true;
    m_lifeEvents[row]->isActive = !m_lifeEvents[row]->isActive;
    fill();
    if (m_notices.markingStarted)
        m_notices.markingStarted();
}

// While the check boxes are shown, a tap anywhere on the row marks the event; otherwise it opens
// the editing page, and nothing happens if no navigator is found for the table.
void LifeEventList::tapped(int row)
{
    if (row < 0 || row >= m_lifeEvents.size() || !m_lifeEvents[row])
        return;
    if (m_checkBoxes) {
        setActive(row, !m_lifeEvents[row]->isActive);
        return;
    }
    if (Navigator* nav = Navigator::of(this)) {
        RouteArguments arguments;
        arguments[QStringLiteral("lifeEvent")] = m_lifeEvents[row];
        nav->pushNamed(QStringLiteral("/lifeevents/edit"), arguments);
    }
}

// The table is filled before the host is told, so a host that reads it in the notice finds the new
// state.
void LifeEventList::setActive(int row, bool active)
{
    if (row < 0 || row >= m_lifeEvents.size() || !m_lifeEvents[row])
        return;
    m_lifeEvents[row]->isActive = active;
    fill();
    if (m_notices.activeChanged)
        m_notices.activeChanged();
}

// Decided once, before anything is written: with 2 of 5 events active all 5 become active, and the
// next click makes all 5 inactive. The host gets one notice for the whole change, not one per
// event.
void LifeEventList::toggleAll()
{
    bool all = true;
    for (const LifeEventPtr& e : m_lifeEvents)
        all = all && e && e->isActive;
    for (int row = 0; row < m_lifeEvents.size(); ++row)
        if (m_lifeEvents[row])
            m_lifeEvents[row]->isActive = !all;
    fill();
    if (m_notices.activeChanged)
        m_notices.activeChanged();
}

} // namespace orvelle
