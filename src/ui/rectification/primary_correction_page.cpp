/*
 * Shows the life events of the current chart in four tabs: the events, their directions, the
 * analysis of a chosen event and a search. takeChart() picks up the chart and sorts its events in
 * place; rebuild() then brings the widgets into line with the events, the selection mode, the
 * chosen index and the current tab. A change to any of these has to be followed by rebuild(),
 * which creates the tabs once there are events and deletes them when none are left. The search
 * works with a worker that the page owns, so the tabs must go before the worker is released.
 */
#include "ui/rectification/primary_correction_page.h"

#include "calc/threads.h"
#include "core/text/string_extension.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/life_event_corrections.h"
#include "ui/rectification/correction_support.h"
#include "ui/rectification/direction_details.h"
#include "ui/rectification/direction_list.h"
#include "ui/rectification/life_event_list.h"
#include "ui/rectification/search_tab.h"
#include "ui/frames/frame_controller.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle {

using namespace correction_ui;

namespace {

// lifeEvents() returns a reference, so without a chart it needs a list that outlives the call.
const QList<LifeEventPtr>& noEvents()
{
    static const QList<LifeEventPtr> none;
    return none;
}

QFont headingFont(QFont font)
{
    font.setPointSize(16);
    font.setWeight(QFont::DemiBold);
    return font;
}

// A child never hidden shows with its page. Showing it while the page is not yet shown would
// style it and lay it out at a size it never has, all done again once the page has its own.
void setShown(QWidget* widget, bool shown)
{
    // The widget must have a parent. Only a first show under an invisible parent is skipped; a
    // hide goes through and sets the attribute, so later shows go through too.
    if (shown && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && !widget->parentWidget()->isVisible())
        return;
    widget->setVisible(shown);
}

} // namespace

PrimaryCorrectionPage::PrimaryCorrectionPage(QWidget* parent) : FrameWidget(parent)
{
    setObjectName(QStringLiteral("primaryCorrectionPage"));
    m_worker = new WorkerThread(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_header = new QWidget(this);
    auto* hl = new QHBoxLayout(m_header);
    hl->setContentsMargins(0, 0, 0, 0);
    m_tabBar = new QTabBar(m_header);
    m_tabBar->setObjectName(QStringLiteral("correctionTabs"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    styleTabs();
    for (int i = 0; i < 4; ++i)
        m_tabBar->addTab(QString());
    hl->addStretch(1);
    hl->addWidget(m_tabBar);
    hl->addStretch(1);
    m_selectionHeader = new QWidget(m_header);
    auto* sl = new QHBoxLayout(m_selectionHeader);
    sl->setContentsMargins(0, 0, 0, 0);
    m_endSelection = new QToolButton(m_selectionHeader);
    m_endSelection->setObjectName(QStringLiteral("endSelectionButton"));
    m_endSelection->setAutoRaise(true);
    m_endSelection->setIcon(Icons::icon(Icon::close));
    m_activeCount = new QLabel(m_selectionHeader);
    m_activeCount->setObjectName(QStringLiteral("activeEventCount"));
    QFont big = m_activeCount->font();
    big.setPointSize(20);
    m_activeCount->setFont(big);
    sl->addWidget(m_endSelection);
    sl->addWidget(m_activeCount);
    sl->addStretch(1);
    hl->addWidget(m_selectionHeader, 1);
    column->addWidget(m_header);

    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack, 1);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("noLifeEvents"));
    auto* el = new QVBoxLayout(m_empty);
    // Centred by stretches, not by the layout's alignment: an aligned label gets its own width
    // and the height of that width, and a narrow frame then cuts its wrapped lines.
    el->addStretch(1);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyText = new QLabel(m_empty);
    for (QLabel* l : {m_emptyTitle, m_emptyText}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        setTextColor(l, hintColor());
    }
    m_emptyTitle->setFont(headingFont(m_emptyTitle->font()));
    QFont light = m_emptyText->font();
    light.setWeight(QFont::Light);
    m_emptyText->setFont(light);
    m_emptyNewEvent = new QPushButton(m_empty);
    m_emptyNewEvent->setObjectName(QStringLiteral("emptyNewEventButton"));
    m_emptyNewEvent->setProperty("variant", "raised");
    el->addWidget(m_emptyTitle);
    el->addSpacing(m_emptyTitle->fontMetrics().height());
    el->addWidget(m_emptyText);
    el->addSpacing(25);
    el->addWidget(m_emptyNewEvent, 0, Qt::AlignHCenter);
    el->addStretch(1);
    column->addWidget(m_empty, 1);

    m_newEvent = new QPushButton(this);
    m_newEvent->setObjectName(QStringLiteral("newEventButton"));
    m_newEvent->setProperty("variant", "raised");
    m_newEvent->setIcon(Icons::icon(Icon::add));
    m_newEvent->setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; padding: 6px 18px; }"));

    // Connected after the tabs are added, because the first addTab() already emits currentChanged
    // and m_stack did not exist then. The rebuild is needed because the new-event button depends
    // on the current tab.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        guarded(this, [&] {
            m_stack->setCurrentIndex(index);
            rebuild();
        });
    });
    connect(m_endSelection, &QToolButton::clicked, this, [this] { guarded(this, [this] { setSelectionMode(false); }); });
    // The navigator is looked up at the click, and without one the click does nothing. The route
    // is captured as a bare pointer, so pass string literals.
    auto open = [this](const char* route) {
        return [this, route] {
            guarded(this, [&] {
                if (Navigator* nav = Navigator::of(this))
                    nav->pushNamed(QString::fromLatin1(route), {});
            });
        };
    };
    connect(m_emptyNewEvent, &QPushButton::clicked, this, open("/lifeevents"));
    connect(m_newEvent, &QPushButton::clicked, this, open("/lifeevents/new"));

    takeChart();
    m_onSwitch = HoroscopeManager::onSwitch().listen([this](const SwitchEvent&) {
        guarded(this, [this] {
            // The index counts into the previous chart's events and could lie past the end of the
            // new list.
            m_selectedIndex = 0;
            takeChart();
            rebuild();
        });
    });
    m_onChange = HoroscopeManager::onChange().listen([this](const HoroscopePtr&) {
        guarded(this, [this] {
            calculate();
            rebuild();
        });
    });
    calculate();
    // The texts must be set before rebuild(), which measures the new-event button to place it.
    retranslate();
    rebuild();
}

PrimaryCorrectionPage::~PrimaryCorrectionPage()
{
    // Notices end first, so that none can make rebuild() create new tabs during destruction.
    m_onChange.cancel();
    m_onSwitch.cancel();
    // The search stops before its worker is let go.
    dropTabs();
    m_worker->release();
}

void PrimaryCorrectionPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("primary-correction"),
                                  [](const FramePageContext& c) -> FrameWidget* { return new PrimaryCorrectionPage(c.parent); });
}

void PrimaryCorrectionPage::prepare()
{
    // The height is thrown away: measuring makes Qt load the heading font into its cache, so the
    // page finds it ready. A QLabel is created, so call this on the GUI thread after the
    // application object exists.
    const QLabel probe;
    QFontMetrics(headingFont(probe.font())).height();
}

// The four tabs are created and deleted together, so m_events stands for them all. Directions and
// analysis are not asked: a tab bar of 420, events of 510 and a search of 380 give 510.
int PrimaryCorrectionPage::neededWidth() const
{
    if (lifeEvents().isEmpty() || !m_events)
        return 0;
    return std::max({m_tabBar->sizeHint().width(), m_events->neededWidth(), m_search->neededWidth()});
}

LifeEventList* PrimaryCorrectionPage::eventsTab() const
{
    return m_events;
}

DirectionList* PrimaryCorrectionPage::directionsTab() const
{
    return m_directions;
}

Details* PrimaryCorrectionPage::detailsTab() const
{
    return m_details;
}

Search* PrimaryCorrectionPage::searchTab() const
{
    return m_search;
}

// The reference is to the chart's own list, so it shows later sorting and must not be kept beyond
// the chart.
const QList<LifeEventPtr>& PrimaryCorrectionPage::lifeEvents() const
{
    return m_chart ? m_chart->lifeEvents : noEvents();
}

// Active events come first, then the lower priority number, the earlier time and the name. An
// active event of priority 2 thus precedes an inactive one of priority 1. Null entries go last and
// two nulls compare as equal, which keeps the ordering strict as std::stable_sort requires; full
// ties keep their order.
void PrimaryCorrectionPage::sortLifeEvents(QList<LifeEventPtr>& events)
{
    std::stable_sort(events.begin(), events.end(), [](const LifeEventPtr& a, const LifeEventPtr& b) {
        if (!a || !b)
            return bool(a) && !b;
        if (a->isActive != b->isActive)
            return a->isActive;
        if (a->priority != b->priority)
            return a->priority < b->priority;
        const qint64 ta = a->dateTime.toMSecsSinceEpoch(), tb = b->dateTime.toMSecsSinceEpoch();
        if (ta != tb)
            return ta < tb;
        return StringExtension::compareToLocalized(a->name, b->name) < 0;
    });
}

void PrimaryCorrectionPage::sortLifeEvents()
{
    if (m_chart)
        sortLifeEvents(m_chart->lifeEvents);
}

void PrimaryCorrectionPage::takeChart()
{
    m_chart = currentChart();
    sortLifeEvents();
}

void PrimaryCorrectionPage::calculate()
{
    LifeEventCorrections::ensure(m_chart);
}

int PrimaryCorrectionPage::currentTab() const
{
    return m_tabBar->currentIndex();
}

void PrimaryCorrectionPage::setCurrentTab(int index)
{
    m_tabBar->setCurrentIndex(index);
}

// While marking lasts, a changed event only leads to rebuild(), so the rows keep their places.
// Sorting waits until the mode ends.
void PrimaryCorrectionPage::setSelectionMode(bool on)
{
    if (m_selectionMode == on)
        return;
    m_selectionMode = on;
    if (!on)
        sortLifeEvents(); // newly activated events move up
    rebuild();
}

// The index is a position in the sorted event list. The rebuild gives it to the analysis tab
// before that tab is shown, and the timer is bound to the page, so nothing runs if the page is
// gone by then.
void PrimaryCorrectionPage::chosen(int index)
{
    m_selectedIndex = index;
    rebuild();
    // After that frame is drawn, the analysis shows the chosen event.
    QTimer::singleShot(0, this, [this] { guarded(this, [this] { setCurrentTab(2); }); });
}

void PrimaryCorrectionPage::buildTabs()
{
    const QList<LifeEventPtr>& events = lifeEvents();
    LifeEventList::Notices notices;
    notices.markingStarted = [this] { setSelectionMode(true); };
    notices.activeChanged = [this] { rebuild(); };
    m_events = new LifeEventList(m_selectionMode, events, notices);
    m_directions = new DirectionList(events, [this](const LifeEventPtr&, int index) { chosen(index); });
    m_details = new Details(events, m_selectedIndex);
    m_search = new Search(events, m_worker);
    // Bar and stack are linked by index alone, so this order must match the titles in
    // retranslate(), the 2 in chosen() and the limit in newEventButtonShown().
    m_stack->addWidget(m_events);
    m_stack->addWidget(m_directions);
    m_stack->addWidget(m_details);
    m_stack->addWidget(m_search);
    // The bar may have moved while the stack was empty and could not follow.
    m_stack->setCurrentIndex(m_tabBar->currentIndex());
    // The two tables scroll together.
    QScrollBar* a = m_events->verticalScrollBar();
    QScrollBar* b = m_directions->verticalScrollBar();
    // The comparison ends the exchange once both agree. If one bar moves to 300 and the other goes
    // from 240 to its maximum of 250, the second one's signal brings the first back to 250. Using
    // the other bar as context drops the connection when either is deleted.
    connect(a, &QScrollBar::valueChanged, b, [b](int v) {
        if (b->value() != v)
            b->setValue(v);
    });
    connect(b, &QScrollBar::valueChanged, a, [a](int v) {
        if (a->value() != v)
            a->setValue(v);
    });
}

// A deleted widget takes itself out of m_stack. Deleting a null pointer does nothing, so the
// destructor may call this when no tabs were built.
void PrimaryCorrectionPage::dropTabs()
{
    // The search tab's disposal stops a running search.
    for (QWidget* tab : {static_cast<QWidget*>(m_events), static_cast<QWidget*>(m_directions),
                         static_cast<QWidget*>(m_details), static_cast<QWidget*>(m_search)})
        delete tab;
}

void PrimaryCorrectionPage::rebuild()
{
    const QList<LifeEventPtr>& events = lifeEvents();
    const bool empty = events.isEmpty();
    if (empty) {
        if (m_events)
            dropTabs();
    } else if (!m_events) {
        buildTabs();
    } else {
        // Existing tabs are updated, not replaced: the event list's own notices lead here, so it
        // has to survive the call.
        m_events->rebuild(m_selectionMode, events);
        m_directions->rebuild(events);
        m_details->rebuild(events, m_selectedIndex);
        m_search->setLifeEvents(events);
    }
    setShown(m_empty, empty);
    setShown(m_header, !empty);
    setShown(m_stack, !empty);
    // The tab bar and the selection header take turns in the same row, so the tabs cannot be
    // switched by hand while events are being marked.
    setShown(m_tabBar, !m_selectionMode);
    setShown(m_selectionHeader, m_selectionMode);
    int active = 0;
    for (const LifeEventPtr& e : events)
        active += (e && e->isActive) ? 1 : 0;
    m_activeCount->setText(QString::number(active));
    const bool buttonShown = newEventButtonShown();
    setShown(m_newEvent, buttonShown);
    if (buttonShown) // a hidden button is placed when it shows
        placeNewEventButton();
}

bool PrimaryCorrectionPage::newEventButtonShown() const
{
    // Tabs 0 and 1 are the events and the directions; analysis and search do not offer the button.
    return !lifeEvents().isEmpty() && width() >= kButtonMinWidth && currentTab() < 2 && !m_selectionMode;
}

// The button is in no layout, so its place has to be worked out after each resize. On an 800 by
// 600 page, a 160 by 40 button goes to x = 320, y = 600 - 40 - 5 = 555. Raising it keeps it above
// the tabs it overlaps.
void PrimaryCorrectionPage::placeNewEventButton()
{
    m_newEvent->adjustSize();
    const QSize size = m_newEvent->sizeHint();
    m_newEvent->setGeometry((width() - size.width()) / 2, height() - size.height() - 5, size.width(), size.height());
    m_newEvent->raise();
}

void PrimaryCorrectionPage::resizeEvent(QResizeEvent* event)
{
    FrameWidget::resizeEvent(event);
    // A resize can cross the minimum width in either direction, so the button is shown or hidden
    // here without rebuilding the tabs.
    const bool buttonShown = newEventButtonShown();
    setShown(m_newEvent, buttonShown);
    if (buttonShown) // a hidden button is placed when it shows
        placeNewEventButton();
}

void PrimaryCorrectionPage::retranslate()
{
    const QStringList titles = {t("Események", "Events"), t("Direkciók", "Directions"), t("Elemzés", "Analysis"),
                                t("Kereső", "Search")};
    for (int i = 0; i < 4; ++i)
        m_tabBar->setTabText(i, titles[i].toUpper());
    m_emptyTitle->setText(t("Nincsenek életesemények.", "No life events"));
    m_emptyText->setText(t("A pontosítás megkezdéséhez legalább egy életeseményt fel kell venni.",
                           "To start the correction, at least one life event must be included."));
    m_emptyNewEvent->setText(t("Új esemény", "New event"));
    m_newEvent->setText(t("Új esemény", "New event"));
    m_endSelection->setToolTip(t("Kijelölés vége", "End selection"));
}

void PrimaryCorrectionPage::styleTabs()
{
    // The whole sheet is replaced, so the common tab rule has to be given again together with the
    // rule for the selected tab.
    m_tabBar->setStyleSheet(
        QStringLiteral("QTabBar::tab { height: 30px; padding: 0 12px; border: none; background: transparent; }")
        + selectedTabRule());
}

void PrimaryCorrectionPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_tabBar)
        guarded(this, [this] { retranslate(); });
    else if (event->type() == QEvent::PaletteChange && m_tabBar) // the selected tab's box follows the theme
        guarded(this, [this] { styleTabs(); });
    FrameWidget::changeEvent(event);
}

} // namespace orvelle
