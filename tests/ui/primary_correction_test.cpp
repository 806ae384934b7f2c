// The primary-correction frame on a stored chart with its life events (real database, real
// ephemeris): the events' order and results, the four tabs, selection mode, the floating
// button; the birth-time search's messages, stop and failure; adopting and restoring a time;
// the result chart's bars.
#include "ui_support.h"
#include "chart_places.h"

#include "calc/calc.h"
#include "calc/primary_correction.h"
#include "calc/threads.h"
#include "core/num_extension.h"
#include "core/time/date_time_extension.h"
#include "storage/horoscope_manager.h"
#include "support/chart_database.h"
#include "ui/frames/life_event_corrections.h"
#include "ui/frames/life_events_dropdown.h"
#include "ui/rectification/birth_time_search.h"
#include "ui/rectification/direction_details.h"
#include "ui/rectification/direction_list.h"
#include "ui/rectification/life_event_list.h"
#include "ui/rectification/primary_correction_chart.h"
#include "ui/rectification/primary_correction_page.h"
#include "ui/rectification/search_tab.h"
#include "ui/widgets/style/app_style.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/input/keyboard_focus_mark.h"
#include "ui/frames/frame_controller.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace orvelle;
using namespace orvelle::test;

namespace {

using MT = PrimaryDirectionMatchingType;
// Used by the waits that depend on a scan reaching its first progress or its end. Waits for a tab
// change, a stop or a failing job keep waitFor's default limit.
constexpr int kSearchTimeout = 180000; // a real scan on a shared machine

// One life event as plain literals, so that a test can write it as a brace list. The
// initialisation is by position, so a reordered or inserted member changes the meaning of each
// list below, from kLife to the single events built inside the tests.
struct EventSpec {
    const char* name;
    int year, month, day, hour;
    int priority;
    QList<int> analogies;
};

// Turns a row of literals into a new event at kCorrectionBudapest. Each call makes its own object,
// so tests that start from the same kLife row never share an active flag or a result. Only the
// hour is given; minutes and seconds stay at the constructor's defaults.
LifeEventPtr makeEvent(const EventSpec& s)
{
    LifeEvent::Options o;
    // The names are UTF-8 literals with accented letters. Read as Latin-1, "Költözés" would no
    // longer equal the QStringLiteral the tests look for, and the lookups by name would find
    // nothing.
    o.name = QString::fromUtf8(s.name);
    o.priority = s.priority;
    o.analogies = s.analogies;
    return std::make_shared<LifeEvent>(ChartDateTime(s.year, s.month, s.day, s.hour), kCorrectionBudapest, o);
}

// Five events of a life, stored out of order.
const EventSpec kLife[] = {
    {"Költözés", 2001, 9, 1, 12, 3, {4}},
    {"Házasság", 1992, 8, 22, 15, 1, {7}},
    {"Érettségi", 1986, 6, 15, 10, 2, {3, 9}},
    {"Apa halála", 2005, 11, 30, 20, 1, {8, 9}},
    {"Első gyermek", 1995, 3, 10, 8, 1, {5}},
};

// Fixture of the correction tests. The usual order is openStored, which puts a chart and its
// events into a fresh database and makes it current, then showPage, which builds the page on that
// current chart. Tests then read the page against the chart object openStored returned, because
// the page works on that chart's own event list.
class Correction : public ::testing::Test {
protected:
    // Sets up the state that outlives a single test: the language, the key storage, the database
    // and the wheel. A test that checks Hungarian texts switches the language itself, before it
    // builds its page.
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("en"));
        ensureKeyStorage();
        freshChartDatabase();
        // The wheel's controller is one shared instance, so a paint mode left by an earlier test
        // would still hold here.
        AstrogramController::instance().setSynastryPaintMode(SynastryPaintMode::innerOuter);
    }
    void TearDown() override
    {
        // The window goes first: it owns the page, so the page is destroyed while the charts it
        // displays are still open. Resetting the manager first would send a living page through
        // the change to no chart.
        m_window.reset();
        HoroscopeManager::reset();
        settle();
    }

    // Stored with its events, read back from the database and opened (computed, current).
    static RadixHoroscopePtr openStored(const QString& name, QList<EventSpec> events, TimeZoneType type = TimeZoneType::ZONE)
    {
        // The type argument goes into the options before the chart is built, so the reading of
        // 06:30 below is taken by that rule from the first computation on.
        RadixHoroscope::Options o;
        o.name = name;
        o.location = kCorrectionBudapest;
        o.timeZoneType = type;
        for (const EventSpec& e : events)
            o.lifeEvents << makeEvent(e);
        // Many expected values rest on this birth time of 21 March 1968, 06:30: the original time
        // shown in the search tab, the day counts in the events tab and the ages in the
        // plural-form test. Changing it means working all of those out again.
        auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1968, 3, 21, 6, 30), o);
        // The options set no id, and the next line dereferences it, so the save has to come before
        // the read.
        RadixHoroscope::save(chart);
        // The object read back is the one opened and returned, not the one built above. Tests must
        // change and compare this one; the first is dropped when the function ends.
        RadixHoroscopePtr stored = RadixHoroscope::open(*chart->id);
        HoroscopeManager::open(stored);
        settle();
        return stored;
    }

    // Builds the page in a new window of the given size. The chart has to be open beforehand. A
    // second call replaces m_window and so destroys the former window with its page: pointers
    // taken from an earlier page must not be used after it.
    PrimaryCorrectionPage* showPage(int width = 700, int height = 800)
    {
        m_window = hostWindow(width, height);
        auto* column = new QVBoxLayout(m_window.get());
        // Without margins the page is exactly as wide as the window, so a test that asks for 262
        // or 240 pixels measures the page at that width.
        column->setContentsMargins(0, 0, 0, 0);
        auto* page = new PrimaryCorrectionPage(m_window.get());
        column->addWidget(page);
        page->show();
        settle();
        return page;
    }

    // A result of the mode on the chart, `count` candidates `apart` seconds from the chart's
    // time on, shown as the tab shows the result of a search that has ended. The candidates
    // take turns: every event valid and all houses and an axis agreeing; the first-priority
    // events valid and the houses agreeing; nothing accepted.
    static void showResult(const RadixHoroscopePtr& chart, PrimaryCorrectionSearchMode mode, int count, int apart)
    {
        // The result is put on the chart by hand, with no worker involved, so a test gets exactly
        // the candidates it wants without waiting for a scan.
        auto result = std::make_shared<PrimaryCorrectionSearchResult>();
        result->mode = mode;
        // The centre of the search is the chart's present time. The candidates are laid out from
        // it, all later than it.
        result->julianDay = chart->result->julianDay;
        for (int k = 0; k < count; ++k) {
            PrimaryCorrectionSearchResultItem i;
            // The factor k + 1 keeps each candidate off the chart's own time. With apart = 20 the
            // first three stand at +20, +40 and +60 seconds; kSecond turns the seconds into a part
            // of a Julian day.
            i.julianDay = chart->result->julianDay + (k + 1) * apart * PrimaryCorrection::kSecond;
            // Three, one and one are the numbers of first-, second- and third-priority events in
            // kLife, so the shares shown come out of five.
            i.directedCount1 = 3, i.directedCount2 = 1, i.directedCount3 = 1;
            // The turns give valid counts of 3 / 1 / 1 for k = 0, 3 / 0 / 1 for k = 1 and 1 / 0 /
            // 0 for k = 2, that is five, four and one of five; k = 3 starts again. The
            // painted-rows test spells out these same three cases.
            i.validCount1 = k % 3 == 2 ? 1 : 3;
            i.validCount2 = k % 3 == 0 ? 1 : 0;
            i.validCount3 = k % 3 == 2 ? 0 : 1;
            i.allFirstPriorityValid = k % 3 != 2;
            i.allHousesMatch = k % 3 != 2;
            // The axis flag is false on the second turn and true on the third, where the houses
            // disagree. So the third candidate shows what an agreeing axis is worth without the
            // houses: the painted-rows test expects no house mark for it.
            i.anyAxisMatches = k % 3 != 1;
            result->items << i;
        }
        chart->primaryCorrectionSearch = result;
        // Assigning the result announces nothing by itself; the recalculation makes an open page
        // take it up. It works on the current chart, so a result put on another chart comes into
        // view only after a switch to that one.
        HoroscopeManager::reCalculate();
        settle();
    }

    // Keeps the list's order, so comparing two results checks the sorting as well as the contents.
    static QStringList names(const QList<LifeEventPtr>& events)
    {
        QStringList out;
        for (const LifeEventPtr& e : events)
            out << e->name;
        return out;
    }

    // Owns the page shown last, through the window. Empty until a test calls showPage or makes a
    // window of its own.
    std::unique_ptr<QWidget> m_window;
};

// ---- the frame ----

TEST_F(Correction, TheFrameRegistersAndSortsTheChartsOwnEventsAndCorrectsEachOne)
{
    // The registry of frames is static and outlives the test, so the page is taken out again once
    // its availability has been checked.
    PrimaryCorrectionPage::registerFrame();
    EXPECT_TRUE(FrameController::isAvailable(QStringLiteral("primary-correction")));
    FrameController::unregisterPage(QStringLiteral("primary-correction"));

    // kLife is constant and shared by the tests, so the two extra events are added to a copy.
    QList<EventSpec> life(std::begin(kLife), std::end(kLife));
    // Equal activity, priority and date: the accent-folded name decides.
    life << EventSpec{"Állás", 1992, 8, 22, 15, 1, {10}} << EventSpec{"Alapítás", 1992, 8, 22, 15, 1, {11}};
    RadixHoroscopePtr chart = openStored(QStringLiteral("Anna"), life);
    // Five events from kLife and the two added ones. The event list is compared name by name
    // further down, so a lost event should stop the test here.
    ASSERT_EQ(chart->lifeEvents.size(), 7);
    for (const LifeEventPtr& e : chart->lifeEvents)
        EXPECT_TRUE(e->isActive) << "events read from the database are active";
    // Done before the page is built, because the page sorts the list when it takes it over. This
    // event would stand last by its priority as well, so the order expected below does not depend
    // on the flag; the flag lets the loop over the results cover an inactive event.
    for (const LifeEventPtr& e : chart->lifeEvents)
        if (e->name == QStringLiteral("Költözés"))
            e->isActive = false; // the only third-priority one

    PrimaryCorrectionPage* page = showPage();
    // Compares addresses: the page sorts the chart's list in place rather than a copy, which is
    // why the order can be read from the chart in the next check.
    EXPECT_EQ(&page->lifeEvents(), &chart->lifeEvents) << "the chart's own list";
    // First come the first-priority events by date. Three of them share 22 August 1992, 15:00, and
    // there the folded names decide: "alapitas" before "allas" before "hazassag". By plain
    // character codes the accented capital of "Állás" would fall behind "Házasság". Then follow
    // 1995 and 2005, the second priority of 1986, and the inactive event.
    EXPECT_EQ(names(chart->lifeEvents),
              QStringList({QStringLiteral("Alapítás"), QStringLiteral("Állás"), QStringLiteral("Házasság"),
                           QStringLiteral("Első gyermek"), QStringLiteral("Apa halála"), QStringLiteral("Érettségi"),
                           QStringLiteral("Költözés")}));

    // The reference looks into the chart's present result, so it may be used only up to the
    // recalculation at the end of the test.
    const CalculationResult& r = *chart->result;
    for (const LifeEventPtr& e : chart->lifeEvents) {
        SCOPED_TRACE(e->name.toStdString());
        ASSERT_TRUE(e->primaryCorrection) << "inactive ones too";
        // The expected value comes from a direct call of the calculation on the chart's own
        // planets, aspects, houses and Julian day. The loop thus checks that the page feeds these
        // same inputs in, not that the figures themselves are right.
        const PrimaryCorrectionResult expected = PrimaryCorrection::calcLifeEvent(
            chart->location.position, r.planets, r.aspects, r.houses, e->toCorrectionEvent(), r.julianDay);
        EXPECT_EQ(e->primaryCorrection->revolution.house, expected.revolution.house);
        EXPECT_EQ(PrimaryCorrection::signature(e->primaryCorrection->directions),
                  PrimaryCorrection::signature(expected.directions));
        EXPECT_EQ(e->primaryCorrection->details.size(), expected.details.size());
    }

    // Tabs, in capitals; the floating button on the first two only.
    QTabBar* tabs = page->tabBar();
    // The loop and the text checks below index the tabs up to 3, so a different count has to stop
    // the test.
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("EVENTS"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("SEARCH"));
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        settle();
        EXPECT_EQ(page->currentTab(), i);
        EXPECT_EQ(page->newEventButton()->isVisible(), i < 2) << i;
    }
    // Back to the events tab first: on the last tab the button is hidden whatever the width, and
    // the check at 240 pixels would prove nothing.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    m_window->resize(240, 800);
    settle();
    EXPECT_FALSE(page->newEventButton()->isVisible()) << "narrower than 250";
    m_window->resize(700, 800);
    settle();
    EXPECT_TRUE(page->newEventButton()->isVisible());
    EXPECT_EQ(page->newEventButton()->text(), QStringLiteral("New event"));

    // A recomputation corrects again; the same result does not.
    const auto before = chart->lifeEvents[0]->primaryCorrection;
    // Announces the chart again without computing it. The page must notice that the result is the
    // one it has already worked from.
    HoroscopeManager::triggerChanged(chart);
    settle();
    EXPECT_EQ(chart->lifeEvents[0]->primaryCorrection, before);
    HoroscopeManager::reCalculate();
    settle();
    // The inputs are unchanged, so the new correction holds the same figures as the old one. What
    // differs is the object, and that shows that the page did the work again.
    EXPECT_NE(chart->lifeEvents[0]->primaryCorrection, before);
}

// Follows the events list from plain display into selection mode and back, with a sixth event that
// has neither name nor analogies. The counts expected on the way build on one another: 6 active, 5
// after the press, 4 after the tap, 5, 4 and 5 again.
TEST_F(Correction, EventsTabRowsMarksAndSelectionMode)
{
    QList<EventSpec> life(std::begin(kLife), std::end(kLife));
    life << EventSpec{"", 2010, 1, 5, 12, 2, {}};
    RadixHoroscopePtr chart = openStored(QStringLiteral("Anna"), life);
    PrimaryCorrectionPage* page = showPage();
    LifeEventList* list = page->eventsTab();
    ASSERT_TRUE(list);
    // The check boxes belong to selection mode. The same column is expected to be visible after
    // the press below and hidden again at the end.
    EXPECT_TRUE(list->isColumnHidden(LifeEventList::checkColumn));
    EXPECT_EQ(list->horizontalHeaderItem(LifeEventList::solarColumn)->text(), QStringLiteral("SOLAR"));
    EXPECT_EQ(list->horizontalHeaderItem(LifeEventList::eventColumn)->text(), QStringLiteral("EVENT"));
    EXPECT_EQ(list->rowHeight(0), 80);

    // Házasság, 1992. 08. 22.: its age and the days since birth with grouped thousands.
    const int row = int(chart->lifeEvents.indexOf(*std::find_if(chart->lifeEvents.begin(), chart->lifeEvents.end(),
                                                                [](const LifeEventPtr& e) { return e->name == QStringLiteral("Házasság"); })));
    // "#" counts the rows; each event's priority stands under its number.
    for (int i = 0; i < chart->lifeEvents.size(); ++i)
        EXPECT_EQ(list->cellTexts(i, LifeEventList::priorityColumn),
                  QStringList({QStringLiteral("%1.").arg(i + 1), QStringLiteral("prio %1").arg(chart->lifeEvents[i]->priority)}));
    // The analogy 7 reads as the Roman house number under the event's name.
    EXPECT_EQ(list->cellTexts(row, LifeEventList::eventColumn), QStringList({QStringLiteral("Házasság"), QStringLiteral("VII")}));
    const QStringList date = list->cellTexts(row, LifeEventList::dateColumn);
    // Both lines are indexed below, so a cell with fewer texts must end the test here.
    ASSERT_EQ(date.size(), 2);
    EXPECT_EQ(date[0], QStringLiteral("1992. 08. 22."));
    // From 21 March 1968 to 21 March 1992 are 24 × 365 + 6 = 8766 days, the six being the leap
    // days of 1972 to 1992. Another 154 days lead to 22 August, which makes 8920.
    EXPECT_TRUE(date[1].endsWith(QStringLiteral(" (8 920 days)"))) << date[1].toStdString();
    // At the frame's width every age line is seen whole, the day count at its end too.
    for (int r = 0; r < chart->lifeEvents.size(); ++r)
        for (const ElidedLabel* line : list->cellWidget(r, LifeEventList::dateColumn)->findChildren<ElidedLabel*>())
            EXPECT_EQ(line->shownText(), line->text()) << r;
    const QStringList solar = list->cellTexts(row, LifeEventList::solarColumn);
    // value() gives an empty string for a missing entry, so a cell with too few lines fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(solar.value(1), QStringLiteral("Budapest"));
    EXPECT_TRUE(solar.value(0).endsWith(QStringLiteral(". house")));
    const int unnamedRow = int(std::find_if(chart->lifeEvents.begin(), chart->lifeEvents.end(),
                                            [](const LifeEventPtr& e) { return e->name.isEmpty(); }) -
                               chart->lifeEvents.begin());
    EXPECT_EQ(list->cellTexts(unnamedRow, LifeEventList::eventColumn),
              QStringList({QStringLiteral("Unnamed life event"), QStringLiteral("no analogies given")}));

    // The status mark follows the result: only for an active event with a valid direction.
    for (int i = 0; i < chart->lifeEvents.size(); ++i) {
        // No event has been switched off yet, so the validity of the result alone decides whether
        // a mark is expected.
        const auto& result = chart->lifeEvents[i]->primaryCorrection;
        auto* mark = list->cellWidget(i, LifeEventList::statusColumn)->findChild<QLabel*>(QStringLiteral("statusMark"));
        // The mark's presence and its filling are two separate statements: a valid result has a
        // mark at all, and only the type VALID fills it. The other accepted types are expected to
        // show it unfilled.
        EXPECT_EQ(bool(mark), result->isValid()) << i;
        if (mark) {
            EXPECT_EQ(mark->property("filled").toBool(), result->matchingType() == MT::VALID) << i;
        }
    }

    // A right click (the desktop's long press) starts marking: the event flips, the header counts.
    const QString first = chart->lifeEvents[0]->name;
    // The row's rectangle is in the viewport's coordinates, so both the press here and the later
    // clicks go to the viewport and not to the table around it.
    const QRect firstRow = list->visualRect(list->model()->index(0, LifeEventList::eventColumn));
    QContextMenuEvent press(QContextMenuEvent::Mouse, firstRow.center(), list->viewport()->mapToGlobal(firstRow.center()));
    // sendEvent delivers the event before it returns; settle then lets the layout changes of
    // selection mode take place.
    QCoreApplication::sendEvent(list->viewport(), &press);
    settle();
    EXPECT_TRUE(page->selectionMode());
    // The press does two things at once: it opens selection mode and flips the event it landed on.
    EXPECT_FALSE(chart->lifeEvents[0]->isActive);
    EXPECT_FALSE(page->tabBar()->isVisible());
    EXPECT_TRUE(page->selectionHeader()->isVisible());
    // Six events, one of them just switched off.
    EXPECT_EQ(page->activeCountLabel()->text(), QStringLiteral("5"));
    EXPECT_FALSE(page->newEventButton()->isVisible());
    EXPECT_FALSE(list->isColumnHidden(LifeEventList::checkColumn));
    // Switching events on and off must not make the user save the chart. It fits the check in the
    // first test that events come back from the database active.
    EXPECT_FALSE(chart->isModified) << "the active flag is a working setting";

    // Taps toggle now; the rows stay in place.
    const QRect second = list->visualRect(list->model()->index(1, LifeEventList::eventColumn));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    settle();
    EXPECT_FALSE(chart->lifeEvents[1]->isActive);
    // The event switched off would sort to the end now. If the rows moved while marking, the next
    // tap would hit a different event from the one the user sees.
    EXPECT_EQ(chart->lifeEvents[0]->name, first) << "not re-sorted while marking";
    EXPECT_EQ(page->activeCountLabel()->text(), QStringLiteral("4"));
    // Row 0 is tapped a second time, which switches its event on again. From here on only row 1 is
    // inactive, so the count is five before the check box is tried.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow.center());
    settle();
    EXPECT_TRUE(chart->lifeEvents[0]->isActive);
    // The row's own check box does the same.
    auto* box = list->cellWidget(2, LifeEventList::checkColumn)->findChild<QCheckBox*>();
    ASSERT_TRUE(box);
    QTest::mouseClick(box, Qt::LeftButton);
    settle();
    EXPECT_FALSE(chart->lifeEvents[2]->isActive);
    EXPECT_EQ(page->activeCountLabel()->text(), QStringLiteral("4"));
    // The check box is looked up anew rather than taken from the pointer above, since the toggle
    // in between may have rebuilt the row's cells.
    list->cellWidget(2, LifeEventList::checkColumn)->findChild<QCheckBox*>()->click();
    settle();
    EXPECT_TRUE(chart->lifeEvents[2]->isActive);

    // Ending selection mode re-sorts: the inactive one moves down.
    QTest::mouseClick(page->endSelectionButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(page->selectionMode());
    // Row 1 is the one event left inactive, and the sorting on leaving the mode puts it behind all
    // the active ones.
    EXPECT_FALSE(chart->lifeEvents.last()->isActive);
    EXPECT_TRUE(list->isColumnHidden(LifeEventList::checkColumn));
    EXPECT_FALSE(list->cellWidget(int(chart->lifeEvents.size()) - 1, LifeEventList::statusColumn)
                     ->findChild<QLabel*>(QStringLiteral("statusMark")))
        << "an inactive event shows no mark";
}

// A Julian 29 February of a B.C. leap year, stored and read back with its chart, is listed on its
// own day and counted from the birth in the chart's calendar.
TEST_F(Correction, AJulianLeapDayEventIsListedOnItsDayAndCountedInTheChartsCalendar)
{
    // Chart and event are both given in the Julian calendar and both pass through the database, so
    // the test covers storing and reading this date as well as showing it.
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Caesar");
    o.location = kCorrectionBudapest;
    o.calendarType = CalendarType::Julian;
    o.timeZoneType = TimeZoneType::LMT;
    LifeEvent::Options e;
    e.name = QStringLiteral("Szökőnap");
    e.analogies = {1};
    // The year -41 stands for B.C. 41, as the list's text below shows. That is the astronomical
    // year -40, which four divides, so it has a 29 February in the Julian calendar.
    o.lifeEvents << std::make_shared<LifeEvent>(ChartDateTime(-41, 2, 29, 12, 0, 0, 0, CalendarType::Julian),
                                                kCorrectionBudapest, e);
    // Both moments are at noon, so the distance is a whole number of days: three years of 365 days
    // and one leap day make 1096, less the fifteen days from 29 February to 15 March, which leaves
    // 1081.
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(-44, 3, 15, 12, 0, 0, 0, CalendarType::Julian), o);
    RadixHoroscope::save(chart);
    HoroscopeManager::open(RadixHoroscope::open(*chart->id));
    settle();
    LifeEventList* list = showPage()->eventsTab();
    ASSERT_TRUE(list);
    const QStringList date = list->cellTexts(0, LifeEventList::dateColumn);
    ASSERT_EQ(date.size(), 2);
    EXPECT_EQ(date[0], QStringLiteral("B.C. 41. 02. 29."));
    // B.C. 44-03-15 to B.C. 41-03-15 holds one 29 February; the 29th is fifteen days before.
    EXPECT_TRUE(date[1].endsWith(QStringLiteral(" (1 081 days)"))) << date[1].toStdString();
}

// Works through the directions tab: its painted heading, the verdict behind each direction's
// tooltip, the tap that opens the analysis, and the scrolling it shares with the events tab. The
// events are first adapted so that there are matching directions to look at.
TEST_F(Correction, DirectionsTabMarksAndChoosingAnEventOpensItsAnalysis)
{
    RadixHoroscopePtr chart = openStored(QStringLiteral("Anna"), QList<EventSpec>(std::begin(kLife), std::end(kLife)));
    // Each event gets the first house that makes some direction match, as new objects (as the
    // life-events dialog hands them over).
    const CalculationResult& r0 = *chart->result;
    // The loop variable is a reference to the list's own pointer, so assigning to it below
    // replaces the event in the chart. An event for which none of the twelve houses gives a valid
    // result keeps its own analogies.
    for (LifeEventPtr& e : chart->lifeEvents)
        for (int house = 1; house <= 12; ++house) {
            // Tries each house on a copy. Changing the event itself would leave it with house 12
            // whenever no house fits.
            auto edited = std::make_shared<LifeEvent>(*e);
            edited->analogies = {house};
            if (PrimaryCorrection::calcLifeEvent(chart->location.position, r0.planets, r0.aspects, r0.houses,
                                                 edited->toCorrectionEvent(), r0.julianDay)
                    .isValid()) {
                // Takes the first house that fits, so the choice is the same in each run.
                e = edited;
                break;
            }
        }
    PrimaryCorrectionPage* page = showPage();
    DirectionList* directions = page->directionsTab();
    ASSERT_TRUE(directions);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(directions->horizontalHeaderItem(c)->data(Qt::UserRole).toString(), DirectionList::prefixes()[c]);

    // The heading draws the prefixes: ink in the middle of each of the four sections.
    AppStyle::apply(LightTheme().themeData);
    page->setCurrentTab(1);
    settle();
    // The text is kept in the header's data, as checked above, but that alone does not show that
    // it is drawn; hence the picture.
    const QImage heading = directions->horizontalHeader()->grab().toImage();
    for (int c = 0; c < 4; ++c) {
        const int x0 = directions->horizontalHeader()->sectionViewportPosition(c);
        const int w = directions->horizontalHeader()->sectionSize(c);
        // A pixel near the section's corner, away from the text, serves as the background, so the
        // check does not depend on the theme's actual colour.
        const QColor background = heading.pixelColor(x0 + 2, 2);
        int ink = 0;
        // Only the middle half of the width is searched, and four pixels are left out at the top
        // and bottom, so that section borders do not count as ink.
        for (int x = x0 + w / 4; x < x0 + 3 * w / 4; ++x)
            for (int y = 4; y < heading.height() - 4; ++y)
                ink += heading.pixelColor(x, y) != background ? 1 : 0;
        // More than ten differing pixels are asked for, so a stray dot does not pass for a prefix.
        EXPECT_GT(ink, 10) << c;
    }

    // Every direction of each list, with the tooltip of its verdict.
    const QHash<int, QString> tips = {{MT::NONE, QString()},
                                      {MT::VALID, QStringLiteral("Event accepted")},
                                      {MT::WITH_CONJUNCTION, QStringLiteral("Solar connection requires inspection.")},
                                      {MT::ONLY_DETERMINER, QStringLiteral("Accepted only with determining")}};
    // Counts the directions with a verdict other than NONE over the whole table.
    int marked = 0;
    for (int row = 0; row < chart->lifeEvents.size(); ++row) {
        const PrimaryCorrectionResult& r = *chart->lifeEvents[row]->primaryCorrection;
        // The order of these four lists has to be that of DirectionList::prefixes(), because the
        // same index c picks the list, the column and the prefix.
        const QList<QList<PrimaryDirectionListItem>> lists = {r.directions.directions.directASC, r.directions.directions.directMC,
                                                              r.directions.directions.converseASC, r.directions.directions.converseMC};
        for (int c = 0; c < 4; ++c) {
            const auto shown = directions->directionsIn(row, c);
            // The inner loop runs over the shown directions and indexes the calculated ones with
            // the same k, so the sizes must agree first.
            ASSERT_EQ(shown.size(), lists[c].size()) << row << " " << c;
            for (int k = 0; k < shown.size(); ++k) {
                // The verdict is asked from the result for this very prefix, planet and aspect;
                // the tooltip on screen must then be the text that belongs to it.
                const MT type = r.getMatchingType(DirectionList::prefixes()[c], lists[c][k].planet, lists[c][k].aspect);
                EXPECT_EQ(shown[k].second, tips.value(type.index()));
                marked += type == MT::NONE ? 0 : 1;
            }
            EXPECT_FALSE(directions->positionIn(row, c).isEmpty());
        }
    }
    // Without a single match, each tooltip comparison above would only compare empty strings, and
    // the test would pass without having checked a verdict.
    EXPECT_GT(marked, 0) << "the fixture should hold some matching direction";

    // A tap on the third event's row: the analysis tab shows it.
    QTest::mouseClick(page->tabBar(), Qt::LeftButton, {}, page->tabBar()->tabRect(1).center());
    settle();
    // Each angle line keeps the room of its line height from the next row's event name.
    for (int row = 0; row < chart->lifeEvents.size(); ++row) {
        QWidget* cell = directions->cellWidget(row, 0);
        const QWidget* angle = cell->findChild<QWidget*>(QStringLiteral("anglePosition"));
        ASSERT_NE(angle, nullptr);
        // Measured from the lower edge of the angle line to that of its cell: at least eight
        // pixels have to stay free.
        EXPECT_GE(cell->height() - angle->geometry().bottom(), 8) << row;
    }
    // Column 4 lies beyond the four direction columns, so the tap is on the row as such and not on
    // one of its directions.
    const QRect third = directions->visualRect(directions->model()->index(2, 4));
    QTest::mouseClick(directions->viewport(), Qt::LeftButton, {}, third.center());
    // Waits on the tab index, so that the test does not depend on the change happening within the
    // click itself.
    ASSERT_TRUE(waitFor([&] { return page->currentTab() == 2; }));
    // The page's chosen event and the one the analysis tab displays are kept separately; a tap in
    // the table must set both.
    EXPECT_EQ(page->selectedIndex(), 2);
    EXPECT_EQ(page->detailsTab()->lifeEventIndex(), 2);

    // The tables scroll together.
    m_window->resize(700, 300);
    // At a height of 300 the five rows no longer fit, so there is something to scroll. Each tab is
    // brought up once after the resize so that it is laid out at the new size; otherwise its bar
    // could still have the old range. The events tab comes last, as it is the one scrolled below.
    for (int tab : {1, 0}) {
        page->setCurrentTab(tab);
        settle();
    }
    page->eventsTab()->verticalScrollBar()->setValue(40);
    // The hidden directions table is expected to have followed already, with no tab change in
    // between.
    EXPECT_EQ(directions->verticalScrollBar()->value(), page->eventsTab()->verticalScrollBar()->value());
}

// Checks the analysis tab against the correction results held by the chart's events, first its
// labelled values for the first event and then its grid for each event chosen in turn.
TEST_F(Correction, AnalysisTabShowsTheEventsSettingsSolarAndGrid)
{
    QList<EventSpec> life(std::begin(kLife), std::end(kLife));
    RadixHoroscopePtr chart = openStored(QStringLiteral("Anna"), life);
    PrimaryCorrectionPage* page = showPage(900, 900);
    page->setCurrentTab(2);
    settle();
    Details* details = page->detailsTab();
    EXPECT_EQ(details->lifeEventIndex(), 0);
    // After sorting, the first event is the earliest of the first priority, the one of 1992 with
    // the single analogy 7.
    const LifeEventPtr shown = chart->lifeEvents[0];
    EXPECT_EQ(details->valueOf(QStringLiteral("Analogies:")), NumExtension::toHouseString(shown->analogies[0]));
    // makeEvent sets no determining house and no aspect direction, so this line and the next show
    // how unset values read.
    EXPECT_EQ(details->valueOf(QStringLiteral("Determining:")), QStringLiteral("-"));
    EXPECT_EQ(details->valueOf(QStringLiteral("Aspect direction:")), QStringLiteral("Any"));
    EXPECT_EQ(details->valueOf(QStringLiteral("Priority:")), QStringLiteral("1. priority"));
    EXPECT_EQ(details->valueOf(QStringLiteral("Solar House:")),
              NumExtension::toHouseString(shown->primaryCorrection->revolution.house) + QStringLiteral(". house"));

    // The grid: one column per detail, as deep as the longest one.
    for (int i = 0; i < chart->lifeEvents.size(); ++i) {
        SCOPED_TRACE(i);
        // The combo box emits activated for a user's choice, and not when the index is set from
        // code. Emitting it here takes the same path as a choice in the list.
        emit details->chooser()->comboBox()->activated(i);
        settle();
        const PrimaryCorrectionResult& r = *chart->lifeEvents[i]->primaryCorrection;
        // An event may have no direction at all; then there is a label in place of the grid, and
        // the grid checks below do not apply.
        if (r.details.isEmpty()) {
            ASSERT_TRUE(details->noDirectionsLabel());
            EXPECT_EQ(details->noDirectionsLabel()->text(), QStringLiteral("No directions found."));
            continue;
        }
        // The columns can differ in length. With details of 2, 5 and 3 aspects the grid has to be
        // 5 deep, and the shorter columns leave cells empty.
        int depth = 0;
        for (const auto& d : r.details)
            depth = std::max(depth, int(d.aspects.size()));
        EXPECT_EQ(details->gridColumns(), r.details.size());
        // One row more than the depth, for the heads of the columns. That is also why aspect k is
        // read from row k + 1 below.
        EXPECT_EQ(details->gridRows(), depth + 1);
        const QStringList head = details->cellTexts(0, 0);
        ASSERT_FALSE(head.isEmpty());
        EXPECT_TRUE(head[0].startsWith(r.details[0].prefix));
        for (int c = 0; c < r.details.size(); ++c)
            for (int k = 0; k < r.details[c].aspects.size(); ++k) {
                const QStringList cell = details->cellTexts(k + 1, c);
                // The second and third texts are read next, so a cell with fewer must stop the
                // test here.
                ASSERT_GE(cell.size(), 3);
                EXPECT_EQ(cell[1], cell[1].toLower()) << "the direction reads in lower case";
                EXPECT_TRUE(cell[2] == QStringLiteral("upper") || cell[2] == QStringLiteral("lower"));
            }
    }
    // The loop has chosen each event in turn, yet the event the page has selected is still the
    // first.
    EXPECT_EQ(page->selectedIndex(), 0) << "the chooser changes only the tab's own index";
}

// After a theme change the selected tab's box takes the new theme's colour, as in a frame
// opened in it.
TEST_F(Correction, TheTabsFollowAThemeChange)
{
    // The page is built under the light theme so that the switch to the dark one is a real change
    // for it.
    AppStyle::apply(LightTheme().themeData);
    openStored(QStringLiteral("Anna"), QList<EventSpec>(std::begin(kLife), std::end(kLife)));
    PrimaryCorrectionPage* page = showPage();
    AppStyle::apply(DarkTheme().themeData);
    settle();
    // A second page, built after the change, serves as the reference. It takes the same window and
    // geometry, so its tabs lie in the same places and one pixel position fits both.
    auto* fresh = new PrimaryCorrectionPage(m_window.get());
    fresh->setGeometry(page->geometry());
    fresh->show();
    settle();
    ASSERT_TRUE(page->tabBar()->isVisible());
    // The box's colour beside the label.
    auto box = [](QTabBar* tabs) {
        const QRect r = tabs->tabRect(tabs->currentIndex());
        // Four pixels from the left edge at half height is inside the box but beside the text, so
        // the pixel shows the box's own colour.
        return tabs->grab(r).toImage().pixelColor(4, r.height() / 2);
    };
    EXPECT_EQ(box(page->tabBar()), box(fresh->tabBar()));
    // The style sheet belongs to the application and would otherwise stay on for the tests that
    // run after this one.
    qApp->setStyleSheet(QString());
}

// A chart without events shows the hint and its button in place of the tabs. The floating button
// stays away too, so there is one way to add an event and not two.
TEST_F(Correction, WithoutEventsTheFrameShowsTheHint)
{
    useLanguage(QStringLiteral("hu"));
    openStored(QStringLiteral("Üres"), {});
    PrimaryCorrectionPage* page = showPage();
    EXPECT_TRUE(page->emptyHint()->isVisible());
    EXPECT_FALSE(page->tabBar()->isVisible());
    EXPECT_FALSE(page->newEventButton()->isVisible());
    // The search tab is not merely hidden here: searchTab() gives null, so code that asks for it
    // has to allow for that.
    EXPECT_FALSE(page->searchTab());
    EXPECT_EQ(page->emptyNewEventButton()->text(), QStringLiteral("Új esemény"));
    const QStringList texts = [&] {
        QStringList out;
        for (QLabel* l : page->emptyHint()->findChildren<QLabel*>())
            out << l->text();
        return out;
    }();
    // Looks for the sentence among the hint's labels, so a further label there would not break the
    // test.
    EXPECT_TRUE(texts.contains(QStringLiteral("Nincsenek életesemények.")));
}

TEST_F(Correction, TheHintWrapsWithinANarrowFrameInBothLanguages)
{
    // The chart is opened once and stays current; the four combinations below differ only in the
    // language and the width of the page built on it.
    openStored(QStringLiteral("Üres"), {});
    // 262: the frame of a 700 px window.
    for (const QString language : {QStringLiteral("hu"), QStringLiteral("en")})
        for (const int width : {262, 200}) {
            SCOPED_TRACE(language.toStdString() + " " + std::to_string(width));
            // Set before the page is built, so that its labels take their texts in this language
            // from the start.
            useLanguage(language);
            PrimaryCorrectionPage* page = showPage(width, 700);
            const QRect hint = page->emptyHint()->rect();
            for (QLabel* l : page->emptyHint()->findChildren<QLabel*>()) {
                SCOPED_TRACE(l->text().toStdString());
                // heightForWidth tells how tall the wrapped text is at the width the label was
                // given. A smaller label would cut a line.
                EXPECT_GE(l->height(), l->heightForWidth(l->width())) << "no line cut at the top or bottom";
                EXPECT_TRUE(hint.contains(l->geometry())) << "inside the frame";
            }
        }
    useLanguage(QStringLiteral("hu"));
}

// ---- the search ----

TEST_F(Correction, SearchProtocolRequestProgressOneReadyAndStop)
{
    RadixHoroscopePtr chart = openStored(QStringLiteral("Anna"), QList<EventSpec>(std::begin(kLife), std::end(kLife)));
    // No page has sorted the list yet, so index 1 counts in the order in which the chart came from
    // the database. The later check collects the active names from the same list and does not
    // depend on which event this is.
    chart->lifeEvents[1]->isActive = false;
    const QVariantMap request =
        BirthTimeSearch::request(*chart, chart->lifeEvents, PrimaryCorrectionSearchMode::all, chart->dateTime);
    // A QVariantMap keeps its keys sorted, so the expected names stand in alphabetical order.
    EXPECT_EQ(QStringList(request.keys()), QStringList({QStringLiteral("horoscope"), QStringLiteral("julianDay"),
                                                        QStringLiteral("lifeEvents"), QStringLiteral("mode")}));
    EXPECT_NEAR(request.value(QStringLiteral("julianDay")).toDouble(), chart->result->julianDay, 1e-9);
    const auto copy = request.value(QStringLiteral("horoscope")).value<RadixHoroscopePtr>();
    ASSERT_TRUE(copy && copy->result);
    // The worker computes while the user can go on editing. With a chart of its own, no change
    // made in the window reaches a running search; the same is asked of each event below.
    EXPECT_NE(copy, chart);
    EXPECT_EQ(copy->dateTime, chart->dateTime);
    EXPECT_EQ(copy->timeZoneType, chart->timeZoneType);
    EXPECT_EQ(copy->result->julianDay, chart->result->julianDay);
    ASSERT_EQ(copy->lifeEvents.size(), chart->lifeEvents.size());
    for (int i = 0; i < copy->lifeEvents.size(); ++i)
        EXPECT_NE(copy->lifeEvents[i], chart->lifeEvents[i]) << "the worker gets its own events";
    const auto active = request.value(QStringLiteral("lifeEvents")).value<QList<LifeEventPtr>>();
    // Five events, one switched off. The copied chart above still carries all five; only this list
    // is filtered.
    ASSERT_EQ(active.size(), 4) << "the active ones only";
    QStringList expected;
    for (const LifeEventPtr& e : chart->lifeEvents)
        if (e->isActive)
            expected << e->name;
    EXPECT_EQ(names(active), expected) << "in the frame's order";
    EXPECT_EQ(request.value(QStringLiteral("mode")).value<PrimaryCorrectionSearchMode>(), PrimaryCorrectionSearchMode::all);

    // Declared before the search, so it is destroyed after it: the search holds a pointer to the
    // worker.
    WorkerThread worker;
    BirthTimeSearch search(&worker);
    QList<double> progress;
    QList<PrimaryCorrectionSearchResult> ready;
    QObject::connect(&search, &BirthTimeSearch::progressed, [&](double v) { progress << v; });
    QObject::connect(&search, &BirthTimeSearch::ready, [&](const PrimaryCorrectionSearchResult& r) { ready << r; });
    search.start(request);
    // Checked right after the call: the search counts as running from start() on, not from the
    // worker's first message.
    EXPECT_TRUE(search.isSearching());
    ASSERT_TRUE(waitFor([&] { return !ready.isEmpty(); }, kSearchTimeout));
    EXPECT_FALSE(search.isSearching());
    ASSERT_FALSE(progress.isEmpty());
    // The progress has to rise strictly, within the range above 0 and up to 1. A value sent twice
    // would fail, and so would a last step that stops short of the end.
    for (int i = 0; i < progress.size(); ++i) {
        EXPECT_GT(progress[i], 0.0);
        EXPECT_LE(progress[i], 1.0);
        if (i > 0) {
            EXPECT_GT(progress[i], progress[i - 1]);
        }
    }
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    EXPECT_NEAR(ready[0].julianDay, chart->result->julianDay, 1e-9);
    EXPECT_EQ(ready[0].mode, PrimaryCorrectionSearchMode::all);

    // Jobs run in order: once a later job has spoken, the search's job has ended.
    auto drain = [&] {
        // Waits until the worker has finished all that was posted before. The job added here sends
        // a message of its own, and whatever an earlier job sent has arrived by the time that one
        // does.
        bool done = false;
        auto c = QObject::connect(&worker, &WorkerThread::message, [&](const WorkerMessage& m) {
            if (m.id == QLatin1String("drained"))
                done = true;
        });
        worker.post([](const WorkerThread::Job& job) { job.send({QStringLiteral("drained"), {}, -1}); });
        const bool ok = waitFor([&] { return done; }, kSearchTimeout);
        // The handler refers to the local flag above, so it must be disconnected before this
        // function returns.
        QObject::disconnect(c);
        return ok;
    };
    ASSERT_TRUE(drain());
    // Counted only after the worker has run dry; counted at once, a second ready still on its way
    // would be missed.
    EXPECT_EQ(ready.size(), 1) << "exactly one ready";

    // A stopped whole-day search: nothing of it is handled afterwards.
    progress.clear();
    const QVariantMap day =
        BirthTimeSearch::request(*chart, chart->lifeEvents, PrimaryCorrectionSearchMode::fullDay, chart->dateTime);
    search.start(day);
    // Waits for the first progress, so that the stop hits a search already at work and not one
    // still in the queue.
    ASSERT_TRUE(waitFor([&] { return !progress.isEmpty(); }, kSearchTimeout));
    search.stop();
    // Taken directly after the stop, with no event handled in between. Messages the worker had
    // already sent but nobody had received would raise the number later, and exactly these must be
    // ignored.
    const int seen = int(progress.size());
    EXPECT_FALSE(search.isSearching());
    ASSERT_TRUE(drain());
    EXPECT_EQ(progress.size(), seen);
    EXPECT_EQ(ready.size(), 1);

    // A job that fails ends the search with its message.
    QStringList failures;
    QObject::connect(&search, &BirthTimeSearch::failed, [&](const QString& m) { failures << m; });
    // An empty request holds no chart, so the job has to fail. It also shows that a search can be
    // started again after a stop.
    search.start({});
    ASSERT_TRUE(waitFor([&] { return !failures.isEmpty(); }));
    EXPECT_FALSE(search.isSearching());
    EXPECT_TRUE(failures[0].contains(QStringLiteral("no computed chart")));
}

// One long session in the search tab: a real ±30-minute scan, adopting one of its times, restoring
// with and without another change, a save, and a switch to another chart during a whole-day scan.
// The steps build on each other, so their order matters.
TEST_F(Correction, SearchTabRunsAdoptsRestoresAndSurvivesASwitch)
{
    ManualToastTimer toasts;
    // Opened first, so that the second chart is the current one when the page is built. Its single
    // event tells the two charts apart after the switch.
    RadixHoroscopePtr other = openStored(QStringLiteral("Béla"), {{"Munka", 1999, 1, 4, 9, 1, {10}}});
    RadixHoroscopePtr chart = openStored(QStringLiteral("Anna"), QList<EventSpec>(std::begin(kLife), std::end(kLife)));
    PrimaryCorrectionPage* page = showPage(800, 900);
    toasts.attach(page);
    page->setCurrentTab(3);
    settle();
    Search* tab = page->searchTab();
    ASSERT_TRUE(tab);
    // The active events by priority: three of the first and one each of the second and third.
    EXPECT_EQ(tab->activeCountLabel()->text(), QStringLiteral("3 / 1 / 1"));
    EXPECT_EQ(tab->intervalLabel()->text(), QStringLiteral("±30 min"));
    EXPECT_EQ(tab->originalLabel()->text(), QStringLiteral("1968. 03. 21. 06:30:00"));
    EXPECT_FALSE(tab->searchingBox()->isVisible());
    EXPECT_FALSE(tab->resultTable()->isVisible());

    QTest::mouseClick(tab->startButton(), Qt::LeftButton);
    // Checked without letting events run, so the tab must enter the searching state within the
    // click. Otherwise a fast second click could start another scan.
    EXPECT_TRUE(tab->isSearching());
    EXPECT_FALSE(tab->startButton()->isEnabled());
    EXPECT_TRUE(tab->searchingBox()->isVisible());
    ASSERT_TRUE(waitFor([&] { return !tab->isSearching(); }, kSearchTimeout));
    ASSERT_TRUE(chart->primaryCorrectionSearch);
    // A copy, because the chart drops its own result as soon as another search starts.
    const PrimaryCorrectionSearchResult result = *chart->primaryCorrectionSearch;
    ASSERT_FALSE(result.items.isEmpty()) << "the fixture's chart should keep some times";
    EXPECT_TRUE(tab->resultTable()->isVisible());
    EXPECT_EQ(tab->itemRows().size(), result.items.size());
    EXPECT_TRUE(tab->chart()->isVisible());
    EXPECT_EQ(tab->chart()->groups().size(), result.items.size());
    // The scale of the bars reaches up to all five active events.
    EXPECT_EQ(tab->chart()->maxY(), 5);

    // Adopt a time other than the present one.
    int pick = 0;
    // Passes over a candidate less than half a second from the present time. Adopting that one
    // would leave the chart as it is, and the check for a modified chart would fail.
    while (pick < result.items.size() &&
           std::abs(result.items[pick].julianDay - chart->result->julianDay) < PrimaryCorrection::kSecond / 2)
        ++pick;
    ASSERT_LT(pick, result.items.size());
    const ChartDateTime centre = tab->searchDateTime();
    // Items and table rows are not numbered alike, since hour rows can stand between the
    // candidates; itemRows() gives the row for an item. The rectangle is used again for the two
    // later taps.
    const QRect row = tab->resultTable()->visualRect(tab->resultTable()->model()->index(tab->itemRows()[pick], 0));
    QTest::mouseClick(tab->resultTable()->viewport(), Qt::LeftButton, {}, row.center());
    settle();
    EXPECT_TRUE(chart->isModified);
    EXPECT_NEAR(chart->result->julianDay, result.items[pick].julianDay, PrimaryCorrection::kSecond);
    // The search time is the centre of the candidates shown. If it moved to the adopted time, the
    // next search would cover a different half hour on either side.
    EXPECT_EQ(tab->searchDateTime(), centre) << "the search time stays at the centre";
    ASSERT_TRUE(waitFor([&] { return tab->resultTable()->selectionModel()->isRowSelected(tab->itemRows()[pick]); }));
    // The bar of the present time has a colour of its own, so after the adoption the picked bar
    // must have taken it over.
    EXPECT_EQ(tab->chart()->groups()[pick].bar, QColor(0xEF, 0x9A, 0x9A)) << "the present time's bar";
    EXPECT_EQ(tab->chart()->groups()[pick].segments[0], QColor(0xFF, 0x52, 0x52));

    // Restore takes the original back; the chart is then as stored, so not modified. With another
    // change beside the adopted time, Restore leaves the flag. A save shows the new original.
    QTest::mouseClick(tab->restoreButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(chart->dateTime, chart->originalDateTime);
    EXPECT_FALSE(chart->isModified) << "back as stored";
    QTest::mouseClick(tab->resultTable()->viewport(), Qt::LeftButton, {}, row.center());
    settle();
    ASSERT_TRUE(chart->isModified);
    // A second unsaved change beside the adopted time. Restoring the time must not declare the
    // chart as stored while this one is open.
    chart->note = QStringLiteral("a note typed after the adoption");
    QTest::mouseClick(tab->restoreButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(chart->dateTime, chart->originalDateTime);
    EXPECT_TRUE(chart->isModified) << "the note is still to be saved";
    QTest::mouseClick(tab->resultTable()->viewport(), Qt::LeftButton, {}, row.center());
    settle();
    // Saved with the adopted time, which thereby becomes the original that a later Restore goes
    // back to.
    RadixHoroscope::save(chart);
    ASSERT_TRUE(waitFor([&] { return tab->originalLabel()->text() == DateTimeExtension::YYMMDDHHmmss(chart->dateTime); }));

    // Whole-day mode keeps across a switch; a running search stops without a result.
    other->primaryCorrectionSearch = std::make_shared<PrimaryCorrectionSearchResult>();
    // A centre ten minutes after the other chart's own time, so that the tab can be seen to take
    // it from the stored result and not from the chart.
    other->primaryCorrectionSearch->julianDay = other->result->julianDay + 600 * PrimaryCorrection::kSecond;
    QTest::mouseClick(tab->fullDaySwitch(), Qt::LeftButton);
    QTest::mouseClick(tab->startButton(), Qt::LeftButton);
    ASSERT_TRUE(tab->isSearching());
    EXPECT_FALSE(chart->primaryCorrectionSearch) << "cleared when a search starts";
    // The switch comes while the whole-day scan is running; the tab has to stop it without any
    // click on the user's part.
    HoroscopeManager::switchTo(other);
    ASSERT_TRUE(waitFor([&] { return !tab->isSearching(); }));
    ASSERT_TRUE(waitFor([&] { return page->searchTab() && page->lifeEvents().size() == 1; }));
    // Asked for again after the switch, since the page may have built new tabs for the other
    // chart's events.
    tab = page->searchTab();
    EXPECT_EQ(tab->searchDateTime(), other->dateTime.addSecs(600)) << "the new chart's stored centre";
    EXPECT_FALSE(chart->primaryCorrectionSearch) << "no result of a stopped search";
    EXPECT_EQ(tab->mode(), PrimaryCorrectionSearchMode::fullDay) << "a switch keeps the mode";
    HoroscopeManager::switchTo(chart);
    settle();
    EXPECT_FALSE(chart->primaryCorrectionSearch);
    // This chart's search was stopped and left no result, so there is no stored centre and the
    // search time falls back to the chart's own.
    EXPECT_EQ(tab->searchDateTime(), chart->dateTime);
}

// Restore's own rule outweighs the program's: it marks the pointer over it and the focus that Tab
// brought as its neighbours do, and a plain Restore looks as before.
TEST_F(Correction, SearchTabRestoreShowsHoverAndTheTabFocus)
{
    KeyboardFocusMark::install();
    AppStyle::apply(LightTheme().themeData);
    // A failed ASSERT leaves the test early; the guard clears the application's style sheet on
    // that way out too.
    const auto restyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    openStored(QStringLiteral("Anna"), QList<EventSpec>(std::begin(kLife), std::end(kLife)));
    PrimaryCorrectionPage* page = showPage(800, 900);
    QApplication::setActiveWindow(page->window());
    // Without an active window no widget has the keyboard focus, and the key presses below would
    // have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page->window()));
    page->setCurrentTab(3);
    settle();
    Search* tab = page->searchTab();
    ASSERT_TRUE(tab);
    QPushButton* restore = tab->restoreButton();
    // The reference picture, taken before the focus or the pointer has come to the button.
    const QImage plain = restore->grab().toImage();

    // Focus given with the mouse reason, so the walk starts from a neighbour without the mark that
    // Tab brings.
    tab->startButton()->setFocus(Qt::MouseFocusReason);
    // Goes backwards with Shift+Tab from one focused widget to the next. The limit of 30 steps
    // ends the loop when the button cannot be reached, and the check after it then fails.
    for (int i = 0; i < 30 && QApplication::focusWidget() != restore; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), restore);
    EXPECT_NE(restore->grab().toImage(), plain);
    // One Tab moves the focus on, and the button must look exactly as at first, with nothing left
    // of the mark.
    QTest::keyClick(restore, Qt::Key_Tab);
    EXPECT_EQ(restore->grab().toImage(), plain);

    QTest::mouseMove(restore);
    settle();
    ASSERT_TRUE(restore->underMouse());
    EXPECT_NE(restore->grab().toImage(), plain);
}

// The whole-day search depends on the events' settings, so the test goes back and forth between
// two tabs: what is switched on in the events tab has to reach the search tab. The second half
// steps the time boxes over the ends of their ranges.
TEST_F(Correction, WholeDayNeedsAnActiveFirstPriorityEventAndTheBoxesCarry)
{
    useLanguage(QStringLiteral("hu"));
    RadixHoroscopePtr chart = openStored(QStringLiteral("Anna"), QList<EventSpec>(std::begin(kLife), std::end(kLife)));
    // Leaves the second- and third-priority events active. There are events to search with, and
    // just the condition for a whole day is missing.
    for (const LifeEventPtr& e : chart->lifeEvents)
        e->isActive = e->priority != 1;
    PrimaryCorrectionPage* page = showPage(800, 900);
    page->setCurrentTab(3);
    settle();
    Search* tab = page->searchTab();
    EXPECT_TRUE(tab->startButton()->isEnabled()) << "a ±30-minute search needs no first-priority event";
    QTest::mouseClick(tab->fullDaySwitch(), Qt::LeftButton);
    settle();
    EXPECT_EQ(tab->mode(), PrimaryCorrectionSearchMode::fullDay);
    EXPECT_EQ(tab->intervalLabel()->text(), QStringLiteral("Egész nap"));
    EXPECT_FALSE(tab->startButton()->isEnabled());
    EXPECT_TRUE(tab->fullDayHint()->isVisible());
    EXPECT_EQ(tab->fullDayHint()->text(),
              QStringLiteral("24 órás kereséshez legalább egy első körös eseményt meg kell adni."));
    EXPECT_TRUE(tab->fullDayHint()->styleSheet().contains(QStringLiteral("rgba(244, 67, 54, 255)"))) << "red";
    // The time boxes set the centre of the ±30-minute search; a whole day has no use for one.
    EXPECT_FALSE(tab->hourBox()->isVisible());

    // Activating one in the events tab enables the start.
    page->setCurrentTab(0);
    settle();
    LifeEventList* list = page->eventsTab();
    // The index is taken after the page has sorted. The first-priority events are inactive now and
    // so stand behind the two active ones, not at the top.
    const int firstPriority = int(std::find_if(chart->lifeEvents.begin(), chart->lifeEvents.end(),
                                               [](const LifeEventPtr& e) { return e->priority == 1; }) -
                                  chart->lifeEvents.begin());
    // The same gesture as a right click: it opens selection mode and switches this event on.
    list->longPress(firstPriority);
    settle();
    EXPECT_TRUE(chart->lifeEvents[firstPriority]->isActive);
    EXPECT_TRUE(tab->startButton()->isEnabled());
    // isHidden asks for the label's own state. The search tab is not in front here, so isVisible
    // would be false for anything on it and would prove nothing.
    EXPECT_TRUE(tab->fullDayHint()->isHidden());
    QTest::mouseClick(page->endSelectionButton(), Qt::LeftButton);
    settle();

    // The number boxes carry past either end of their field.
    QTest::mouseClick(tab->fullDaySwitch(), Qt::LeftButton);
    // The whole-day switch was turned off just before, since the boxes are shown only for the
    // ±30-minute search, and they must be visible to take key presses.
    page->setCurrentTab(3);
    settle();
    ASSERT_TRUE(tab->hourBox()->isVisible());
    // A start time, the box that gets one key press, the key, and the complete time expected
    // afterwards. The whole date is compared, because a carry can run into the day, the month and
    // the year.
    struct Case {
        ChartDateTime from;
        QSpinBox* box;
        int key;
        ChartDateTime expected;
    };
    // For example 23:10:05 with the hour stepped up gives 0:10:05 on the next day, and 31
    // December, 23:59:10 with the minute stepped up gives 1 January 1969, 0:00:10. A box that
    // merely wrapped would keep the date.
    const Case cases[] = {
        {ChartDateTime(1968, 3, 21, 23, 10, 5), tab->hourBox(), Qt::Key_Up, ChartDateTime(1968, 3, 22, 0, 10, 5)},
        {ChartDateTime(1968, 3, 21, 6, 30, 0), tab->secondBox(), Qt::Key_Down, ChartDateTime(1968, 3, 21, 6, 29, 59)},
        {ChartDateTime(1968, 3, 21, 0, 0, 0), tab->hourBox(), Qt::Key_Down, ChartDateTime(1968, 3, 20, 23, 0, 0)},
        {ChartDateTime(1968, 12, 31, 23, 59, 10), tab->minuteBox(), Qt::Key_Up, ChartDateTime(1969, 1, 1, 0, 0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toIsoString().toStdString());
        // Sets the chart's time directly; the recalculation then brings the tab's search time to
        // it, as the check before the key press confirms.
        chart->dateTime = c.from;
        HoroscopeManager::reCalculate();
        settle();
        ASSERT_EQ(tab->searchDateTime(), c.from);
        QTest::keyClick(c.box, c.key);
        settle();
        EXPECT_EQ(tab->searchDateTime(), c.expected);
        // The boxes themselves have to follow a carry too: a step of the minute box can change
        // what the hour box shows.
        EXPECT_EQ(tab->hourBox()->value(), c.expected.hour());
        EXPECT_EQ(tab->minuteBox()->value(), c.expected.minute());
        EXPECT_EQ(tab->secondBox()->value(), c.expected.second());
    }
}

// In a frame narrower than the tab's controls and the result's columns, the tab scrolls sideways
// to them, by Shift with the wheel and by the arrow keys after a click, and no heading is cut.
TEST_F(Correction, ANarrowSearchTabScrollsSidewaysToEveryControlAndColumn)
{
    useLanguage(QStringLiteral("hu")); // the longer Restore
    AppStyle::apply(LightTheme().themeData); // the program's fonts and paddings
    const auto restyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    RadixHoroscopePtr chart = openStored(QStringLiteral("Anna"), QList<EventSpec>(std::begin(kLife), std::end(kLife)));
    PrimaryCorrectionPage* page = showPage(280, 900);
    page->setCurrentTab(3);
    settle();
    Search* tab = page->searchTab();
    QLabel* original = tab->originalLabel();
    EXPECT_TRUE(waitFor([&] { return original->width() >= original->fontMetrics().horizontalAdvance(original->text()); }))
        << "the time Restore brings back, whole";
    showResult(chart, PrimaryCorrectionSearchMode::all, 3, 20);
    ASSERT_TRUE(tab->resultTable()->isVisible());
    QScrollArea* area = tab->scrollArea();
    QScrollBar* bar = area->horizontalScrollBar();
    ASSERT_TRUE(waitFor([&] { return bar->isVisible() && bar->maximum() > 0; })) << "the tab scrolls sideways";

    QHeaderView* header = tab->resultTable()->horizontalHeader();
    // Compares each column's width with the size its heading asks for, in a frame far too narrow
    // for all four.
    for (int c = 0; c < 4; ++c)
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << "heading " << c << " whole";
    // Tells whether a widget, or the given part of it, lies wholly inside the visible part of the
    // scroll area. A null rectangle stands for the whole widget. A partly visible control counts
    // as not shown.
    const auto shown = [&](QWidget* w, QRect part = {}) {
        if (part.isNull())
            part = w->rect();
        const QRect at(w->mapTo(area->viewport(), part.topLeft()), part.size());
        return area->viewport()->rect().contains(at);
    };
    const int last = header->sectionViewportPosition(3);
    const QRect lastColumn(last, 0, header->sectionSize(3), header->height());
    QList<QWidget*> right = {tab->restoreButton(), tab->activeCountLabel(), tab->intervalLabel(), tab->fullDaySwitch()};
    // The starting point has to be a last column that is out of sight; otherwise the scrolling
    // below would prove nothing.
    EXPECT_FALSE(shown(header, lastColumn));

    const QPoint at = area->viewport()->rect().center();
    for (int i = 0; i < 40 && bar->value() < bar->maximum(); ++i) {
        // One notch of an ordinary vertical wheel, with Shift held; it has to move the tab
        // sideways. The loop ends at the right edge or after 40 notches.
        QWheelEvent turn(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area->viewport(), &turn);
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    for (QWidget* w : right)
        EXPECT_TRUE(shown(w)) << w->objectName().toStdString();
    EXPECT_TRUE(shown(header, lastColumn));

    bar->setValue(0);
    // The click goes to a corner of the panel behind the label, clear of any control, and must
    // give the scroll area the focus. Only then do the arrow keys reach it.
    QTest::mouseClick(tab->intervalLabel()->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(QApplication::focusWidget(), area);
    for (int i = 0; i < 200 && bar->value() < bar->maximum(); ++i)
        QTest::keyClick(area, Qt::Key_Right);
    EXPECT_TRUE(shown(tab->restoreButton()));
}

// A whole day's many candidates show as soon as the search ends: the rows are painted, not built
// of widgets, which kept the window at the last progress it had drawn for seconds. What a row
// shows is read from the table and its picture.
TEST_F(Correction, ResultRowsArePaintedWithTheirMarksAndCounts)
{
    RadixHoroscopePtr chart = openStored(QStringLiteral("Anna"), QList<EventSpec>(std::begin(kLife), std::end(kLife)));
    PrimaryCorrectionPage* page = showPage(800, 900);
    page->setCurrentTab(3);
    settle();
    Search* tab = page->searchTab();
    QTableWidget* table = tab->resultTable();
    // The mode is set to a whole day first, because the tab puts the result of the other mode out
    // of sight.
    QTest::mouseClick(tab->fullDaySwitch(), Qt::LeftButton);
    showResult(chart, PrimaryCorrectionSearchMode::fullDay, 3, 20);
    ASSERT_TRUE(table->isVisible());
    // The number of widgets with three rows is the measure for the thousand that follow.
    const qsizetype fewWidgets = table->findChildren<QWidget*>().size();
    showResult(chart, PrimaryCorrectionSearchMode::fullDay, 1000, 80);
    ASSERT_EQ(tab->itemRows().size(), 1000);
    EXPECT_EQ(table->findChildren<QWidget*>().size(), fewWidgets) << "no widget per row";
    EXPECT_FALSE(tab->chart()->isVisible()) << "no bars for a whole day";

    // An hour row before each hour's first candidate, which cannot be chosen.
    EXPECT_EQ(tab->itemRows()[0], 1);
    // Item 0 stands at +80 seconds, that is 06:31:20, so the hour row above it reads 06:00.
    const ChartDateTime first = chart->dateTime.addSecs(80);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("%1:00").arg(first.hour(), 2, 10, QLatin1Char('0')));
    // An hour row stands for no candidate, so there would be no time to adopt from it.
    EXPECT_FALSE(table->item(0, 0)->flags() & Qt::ItemIsSelectable);
    int hours = 0;
    // Counts the changes of hour along the candidates. They run from 06:31:20 to 04:43:20 on the
    // next day, which touches 23 hours, so the table has 1023 rows. The span is shorter than a
    // day, so no hour comes twice.
    for (int k = 0, last = -1; k < 1000; ++k)
        if (const int hour = first.addSecs(80 * k).hour(); hour != last) {
            last = hour;
            ++hours;
        }
    EXPECT_EQ(table->rowCount(), 1000 + hours);

    // Every event valid: the filled mark; the first priority valid: the outlined one; else none.
    const QColor green(0x4C, 0xAF, 0x50);
    // Looks for a colour in the picture of one cell. The differences of the three channels are
    // added and must stay under 30, which allows for smoothed edges. The cell has to be scrolled
    // into view before, as the picture is taken from the viewport.
    const auto hasColour = [&](int row, int column, const QColor& colour) {
        const QImage cell = table->viewport()->grab(table->visualRect(table->model()->index(row, column))).toImage();
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x) {
                const QColor c = cell.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) < 30)
                    return true;
            }
        return false;
    };
    // The theme may leave its text colour unset; then the table's palette supplies it.
    const QColor text = ThemeData::current().textColor.value_or(table->palette().color(QPalette::WindowText));
    // What one candidate's row must hold. The two numbers are the mark's strength: 2 for the
    // filled mark, 1 for the outlined one and 0 for none.
    struct Case {
        int item;
        QString time, share, distribution, valid;
        int accepted, houses;
    };
    // The three turns of showResult at 06:31:20, 06:32:40 and 06:34:00. The share adds up the
    // valid and the directed events, so 3 / 0 / 1 of 3 / 1 / 1 reads 4 / 5. In the third row the
    // axis agrees but the houses do not, and the house mark stays away.
    const Case cases[] = {
        {0, DateTimeExtension::HHmmss(first), QStringLiteral("5 / 5"), QStringLiteral("3 / 1 / 1"),
         QStringLiteral("3 / 1 / 1"), 2, 2},
        {1, DateTimeExtension::HHmmss(first.addSecs(80)), QStringLiteral("4 / 5"), QStringLiteral("3 / 1 / 1"),
         QStringLiteral("3 / 0 / 1"), 1, 1},
        {2, DateTimeExtension::HHmmss(first.addSecs(160)), QStringLiteral("1 / 5"), QStringLiteral("3 / 1 / 1"),
         QStringLiteral("1 / 0 / 0"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const int row = tab->itemRows()[c.item];
        // Needed before the cells are pictured: for a row outside the viewport the grab would not
        // show the row.
        table->scrollToItem(table->item(row, 0));
        EXPECT_EQ(table->item(row, 0)->text(), c.time);
        EXPECT_EQ(table->item(row, 0)->data(Search::SecondLineRole).toString(), DateTimeExtension::YYMMDD(first));
        EXPECT_EQ(table->item(row, 1)->text(), c.share);
        EXPECT_EQ(table->item(row, 1)->data(Search::MarkRole).toInt(), c.accepted);
        EXPECT_EQ(table->item(row, 2)->data(Search::MarkRole).toInt(), c.houses);
        EXPECT_EQ(table->item(row, 3)->text(), c.distribution);
        EXPECT_EQ(table->item(row, 3)->data(Search::SecondLineRole).toString(), c.valid);
        EXPECT_EQ(hasColour(row, 1, green), c.accepted > 0) << "the accepted mark";
        // The green of the valid counts is expected in each row, even where the row has no
        // accepted mark.
        EXPECT_TRUE(hasColour(row, 3, green)) << "the valid counts";
        EXPECT_EQ(hasColour(row, 2, text), c.houses > 0) << "the house marks";
        EXPECT_TRUE(hasColour(row, 0, text)) << "the time";
    }
}

// Ticking the 24-hour switch leaves Start where the pointer found it, and the other mode's bars
// and rows go out of sight, so that no click meant for a control lands on a bar; switching
// back shows them again, and another chart's own result shows whatever the switch says.
TEST_F(Correction, TheModeSwitchKeepsStartInPlaceAndSetsTheOtherModesResultAside)
{
    RadixHoroscopePtr other = openStored(QStringLiteral("Béla"), {{"Munka", 1999, 1, 4, 9, 1, {10}}});
    RadixHoroscopePtr chart = openStored(QStringLiteral("Anna"), QList<EventSpec>(std::begin(kLife), std::end(kLife)));
    PrimaryCorrectionPage* page = showPage(800, 900);
    page->setCurrentTab(3);
    settle();
    Search* tab = page->searchTab();
    showResult(chart, PrimaryCorrectionSearchMode::all, 40, 20);
    ASSERT_TRUE(tab->chart()->isVisible());
    QWidget* window = m_window.get();
    // Start's place in the window's coordinates, so that a shift of anything above it in the tab
    // shows up as well.
    const QRect start(tab->startButton()->mapTo(window, QPoint(0, 0)), tab->startButton()->size());
    const ChartDateTime time = chart->dateTime;

    QTest::mouseClick(tab->fullDaySwitch(), Qt::LeftButton);
    settle();
    ASSERT_EQ(tab->mode(), PrimaryCorrectionSearchMode::fullDay);
    EXPECT_EQ(QRect(tab->startButton()->mapTo(window, QPoint(0, 0)), tab->startButton()->size()), start);
    EXPECT_FALSE(tab->chart()->isVisible());
    EXPECT_FALSE(tab->resultTable()->isVisible());
    // Just below Start, where the bars were, nothing takes a click.
    const QPoint below = start.center() + QPoint(0, start.height() + 40);
    QWidget* under = window->childAt(below);
    // Nothing at all under the point is fine, and so is any widget outside the chart and the
    // table.
    EXPECT_TRUE(under == nullptr || !(under == tab->chart() || tab->chart()->isAncestorOf(under) ||
                                      tab->resultTable()->isAncestorOf(under)));
    QTest::mouseClick(window, Qt::LeftButton, {}, below);
    settle();
    EXPECT_EQ(chart->dateTime, time);
    EXPECT_FALSE(chart->isModified);
    // The result stays on the chart while the other mode is chosen; dropping it would force a new
    // scan when the user switches back.
    ASSERT_TRUE(chart->primaryCorrectionSearch) << "set aside, not dropped";

    QTest::mouseClick(tab->fullDaySwitch(), Qt::LeftButton);
    settle();
    EXPECT_EQ(QRect(tab->startButton()->mapTo(window, QPoint(0, 0)), tab->startButton()->size()), start);
    EXPECT_TRUE(tab->chart()->isVisible());
    EXPECT_EQ(tab->itemRows().size(), 40);

    // A 24-hour search keeps the ±30 result aside: each mode shows its own last result.
    QTest::mouseClick(tab->fullDaySwitch(), Qt::LeftButton);
    settle();
    ASSERT_EQ(tab->mode(), PrimaryCorrectionSearchMode::fullDay);
    ASSERT_TRUE(tab->startButton()->isEnabled());
    QTest::mouseClick(tab->startButton(), Qt::LeftButton);
    ASSERT_TRUE(tab->isSearching());
    // Starting a search is what takes the former result off the chart. The scan itself is not
    // needed, so it is stopped and its outcome put in by hand below, which saves the wait for a
    // whole day.
    tab->stopSearching();
    showResult(chart, PrimaryCorrectionSearchMode::fullDay, 3, 600); // what the search found
    EXPECT_TRUE(tab->resultTable()->isVisible());
    EXPECT_EQ(tab->itemRows().size(), 3);
    QTest::mouseClick(tab->fullDaySwitch(), Qt::LeftButton);
    settle();
    ASSERT_EQ(tab->mode(), PrimaryCorrectionSearchMode::all);
    EXPECT_TRUE(tab->chart()->isVisible()) << "the ±30 result is back";
    // Forty rows can only be the ±30-minute result from the beginning, as the chart itself now
    // carries the whole-day one with three.
    EXPECT_EQ(tab->itemRows().size(), 40);
    QTest::mouseClick(tab->fullDaySwitch(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(tab->resultTable()->isVisible());
    EXPECT_EQ(tab->itemRows().size(), 3) << "and the 24-hour one again";

    // The other chart's own result shows after a switch, with the mode kept.
    showResult(other, PrimaryCorrectionSearchMode::all, 2, 20);
    HoroscopeManager::switchTo(other);
    ASSERT_TRUE(waitFor([&] { return page->searchTab() && page->lifeEvents().size() == 1; }));
    tab = page->searchTab();
    EXPECT_EQ(tab->mode(), PrimaryCorrectionSearchMode::fullDay);
    // The mode is still a whole day but the result comes from a ±30-minute search. It must show
    // nevertheless: setting aside happens when the user turns the switch, not on arriving at a
    // chart.
    EXPECT_TRUE(waitFor([&] { return tab->resultTable()->isVisible() && tab->itemRows().size() == 2; }));
}

// Adopting a time means turning a Julian day back into a clock reading. The cases cover the ways a
// chart can define its clock, and a date before Christ, where a conversion by another rule or
// calendar would give a different reading.
TEST_F(Correction, AdoptingKeepsTheChartsOwnClockRuleAndCalendar)
{
    struct Case {
        const char* name;
        TimeZoneType type;
        int offset;
        ChartDateTime when;
        CalendarType calendar;
    };
    const Case cases[] = {
        {"zone", TimeZoneType::ZONE, 0, ChartDateTime(1968, 3, 21, 6, 30), CalendarType::Gregorian},
        {"GMT", TimeZoneType::GMT, 0, ChartDateTime(1968, 3, 21, 6, 30), CalendarType::Gregorian},
        {"local mean time", TimeZoneType::LMT, 0, ChartDateTime(1850, 7, 2, 22, 15), CalendarType::Gregorian},
        {"manual offset", TimeZoneType::MANUAL, -5 * 3600 - 1800, ChartDateTime(1990, 1, 1, 0, 10), CalendarType::Gregorian},
        {"B.C., Julian", TimeZoneType::LMT, 0,
         ChartDateTime(-44, 3, 15, 11, 0, 0, 0, CalendarType::Julian), CalendarType::Julian},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadixHoroscope::Options o;
        o.name = QString::fromLatin1(c.name);
        o.location = kCorrectionBudapest;
        // The offset is in seconds: -5 × 3600 - 1800 is five and a half hours west. It is set for
        // the manual case and zero in the others.
        o.location->timezoneOffset = c.offset;
        o.timeZoneType = c.type;
        o.calendarType = c.calendar;
        o.lifeEvents << makeEvent(kLife[1]);
        auto chart = std::make_shared<RadixHoroscope>(c.when, o);
        // Opened without having been saved; these cases are about the clock and need no database.
        HoroscopeManager::open(chart);
        settle();
        ASSERT_TRUE(chart->result);
        // Declared before the tab, which keeps a pointer to it, and so destroyed after it.
        WorkerThread worker;
        Search tab(chart->lifeEvents, &worker);
        PrimaryCorrectionSearchResultItem item;
        // Ninety seconds are enough to carry into the minutes: 22:15 has to become 22:16:30.
        item.julianDay = chart->result->julianDay + 90 * PrimaryCorrection::kSecond;
        // Adopts the candidate without a table row or a click, so the case needs neither a page
        // nor a search.
        tab.selectResult(item);
        settle();
        EXPECT_EQ(chart->dateTime, c.when.addSecs(90));
        EXPECT_EQ(chart->dateTime.year(), c.when.year());
        // A tolerance of about a hundredth of a second: the recomputed chart has to land on the
        // candidate's own instant, not just on a matching reading.
        EXPECT_NEAR(chart->result->julianDay, item.julianDay, 1e-7);
        EXPECT_TRUE(chart->isModified);
        HoroscopeManager::reset();
        settle();
    }
}

// Sends a request that cannot be run through the tab's own controller and checks that the failure
// frees the tab and reaches the user.
TEST_F(Correction, AFailingSearchEndsWithAnErrorToast)
{
    ManualToastTimer toasts;
    openStored(QStringLiteral("Anna"), QList<EventSpec>(std::begin(kLife), std::end(kLife)));
    PrimaryCorrectionPage* page = showPage(800, 900);
    toasts.attach(page);
    page->setCurrentTab(3);
    settle();
    Search* tab = page->searchTab();
    tab->controller()->start({}); // a job that cannot run
    EXPECT_TRUE(tab->isSearching());
    ASSERT_TRUE(waitFor([&] { return !tab->isSearching(); }));
    EXPECT_TRUE(tab->startButton()->isEnabled()) << "the tab does not stay searching";
    EXPECT_FALSE(tab->searchingBox()->isVisible());
    bool shown = false;
    // There may be several toasts in the window, so one error toast with the right beginning is
    // enough. The rest of the title is left open, as it may carry the reason.
    for (Toast* toast : m_window->findChildren<Toast*>())
        shown = shown || (toast->type() == ToastType::error && toast->title().startsWith(QStringLiteral("The search failed")));
    EXPECT_TRUE(shown);
}

// Tests the bar chart in two parts: first the static functions that turn a result into groups and
// labels, with no widget at all, then a chart widget fed with these groups, for its geometry and
// its taps.
TEST_F(Correction, TheResultChartColoursLabelsAndTaps)
{
    RadixHoroscopePtr chart = openStored(QStringLiteral("Anna"), QList<EventSpec>(std::begin(kLife), std::end(kLife)));
    PrimaryCorrectionSearchResult result;
    result.julianDay = chart->result->julianDay;
    // Builds one candidate from its distance to the chart's time in seconds. The two lists hold
    // the directed and the valid events of the three priorities and need three entries each.
    auto item = [&](int seconds, bool accepted, QList<int> directed, QList<int> valid) {
        PrimaryCorrectionSearchResultItem i;
        i.julianDay = chart->result->julianDay + seconds * PrimaryCorrection::kSecond;
        i.allFirstPriorityValid = accepted;
        i.directedCount1 = directed[0], i.directedCount2 = directed[1], i.directedCount3 = directed[2];
        i.validCount1 = valid[0], i.validCount2 = valid[1], i.validCount3 = valid[2];
        return i;
    };
    // One candidate for each colouring: not accepted; the chart's present time; accepted with all
    // five events valid; accepted with four valid, where the fifth has no direction at all.
    result.items = {item(-60, false, {2, 1, 0}, {1, 0, 0}), item(0, true, {3, 1, 1}, {3, 1, 1}),
                    item(30, true, {3, 1, 1}, {3, 1, 1}), item(45, true, {3, 1, 0}, {3, 1, 0})};
    const QColor primary = ThemeData::current().primaryColor;
    QColor translucent = primary;
    translucent.setAlpha(170);
    const auto groups = PrimaryCorrectionChart::buildGroups(result, *chart, 600);
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].bar, translucent);
    EXPECT_EQ(groups[0].segments[0], primary) << "not accepted";
    // This candidate also has every event valid, like the next one, so it shows that the colour of
    // the present time comes before the green.
    EXPECT_EQ(groups[1].bar, QColor(0xEF, 0x9A, 0x9A)) << "the present time, whatever its counts";
    EXPECT_EQ(groups[2].segments[1], QColor(0x66, 0xBB, 0x6A)) << "every event of the chart valid";
    // Here the directed events are all valid as well, but they are four of the chart's five, so
    // the ordinary shades of green apply and not the one for a full match.
    EXPECT_EQ(groups[3].segments[0], QColor(0x4C, 0xAF, 0x50));
    EXPECT_EQ(groups[3].segments[1], QColor(0x43, 0xA0, 0x47));
    EXPECT_EQ(groups[3].segments[2], QColor(0x38, 0x8E, 0x3C));
    // Four groups share the width of 600: 600 / 1.5 / 4 makes each bar 100 wide and leaves a third
    // of the room for the gaps.
    EXPECT_DOUBLE_EQ(groups[0].width, 600 / 1.5 / 4);
    // The bar's height is the number of directed events, 3 + 1 + 1.
    EXPECT_EQ(groups[1].top, 5);
    result.mode = PrimaryCorrectionSearchMode::fullDay;
    // A whole day gives no groups at all, which is how the tab comes to show no bars in that mode.
    EXPECT_TRUE(PrimaryCorrectionChart::buildGroups(result, *chart, 600).isEmpty());

    EXPECT_EQ(PrimaryCorrectionChart::labelledPositions(1), QList<int>({0}));
    EXPECT_EQ(PrimaryCorrectionChart::labelledPositions(2), QList<int>({0, 1}));
    // The first and the last bar are labelled in each of these cases. Of seven, one between them
    // is labelled too, and it is position 2, not the middle one.
    EXPECT_EQ(PrimaryCorrectionChart::labelledPositions(7), QList<int>({0, 2, 6}));

    m_window = hostWindow(700, 300);
    auto* chartView = new PrimaryCorrectionChart(m_window.get());
    chartView->setGeometry(0, 0, 600, 130);
    chartView->show();
    QList<double> taps;
    chartView->setOnSelect([&](const PrimaryCorrectionSearchResultItem& i) { taps << i.julianDay; });
    // Back from the whole-day mode tried above; the groups in use were built before that change.
    result.mode = PrimaryCorrectionSearchMode::all;
    // Groups and items are parallel lists: a tap on bar 2 has to report item 2. The groups were
    // built for a width of 600, the same as the widget's.
    chartView->setData(groups, result.items, 5);
    EXPECT_EQ(chartView->heightForWidth(600), 130);
    EXPECT_EQ(chartView->heightForWidth(400), 100);
    EXPECT_EQ(chartView->tooltipText(1), DateTimeExtension::HHmmss(groups[1].time) + QStringLiteral("\n5 / 5"));
    const QRectF top = chartView->barRect(1);
    // Holds because the scale's maximum given above is also 5; with a larger one the bar would end
    // lower.
    EXPECT_NEAR(top.top(), chartView->plotArea().top(), 1) << "five directed of five reach the top";
    QTest::mouseClick(chartView, Qt::LeftButton, {}, chartView->barRect(2).center().toPoint());
    ASSERT_EQ(taps.size(), 1);
    EXPECT_DOUBLE_EQ(taps[0], result.items[2].julianDay);
    QTest::mouseClick(chartView, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(taps.size(), 1) << "beside every bar nothing happens";
}

} // namespace

// The age column counts in the language's plural forms: a day after the birth once read
// "0 year 0 month 1 day (1 days)".
TEST_F(Correction, TheAgesOfTheEventsCountInTheLanguagesPluralForms)
{
    // The birth is at 06:30 and the events are at noon, one and two dates later. That is 29.5 and
    // 53.5 hours, which must count as one and two whole days.
    openStored(QStringLiteral("Anna"), {EventSpec{"Keresztelő", 1968, 3, 22, 12, 3, {9}},
                                        EventSpec{"Látogatás", 1968, 3, 23, 12, 3, {11}}});
    struct Case {
        const char* language;
        const char* oneDay;
        const char* twoDays;
    };
    // English needs the plural for zero and two but the singular for one, in both places of the
    // text, while the Hungarian noun stays the same after any number.
    const Case cases[] = {
        {"en", "0 years 0 months 1 day (1 day)", "0 years 0 months 2 days (2 days)"},
        {"hu", "0 év 0 hónap 1 nap (1 nap)", "0 év 0 hónap 2 nap (2 nap)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        useLanguage(QString::fromLatin1(c.language));
        // A new page for each language, built after the language is set. The page of the round
        // before goes away with its window.
        LifeEventList* list = showPage()->eventsTab();
        ASSERT_NE(list, nullptr);
        QStringList ages;
        for (int row = 0; row < list->rowCount(); ++row)
            ages << list->cellTexts(row, LifeEventList::dateColumn).value(1);
        // QStringList::contains compares whole entries, so a text ending in "(1 days)" does not
        // pass. The position in the list is left open, since the order of the rows is tested
        // elsewhere.
        EXPECT_TRUE(ages.contains(QString::fromUtf8(c.oneDay))) << ages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(ages.contains(QString::fromUtf8(c.twoDays))) << ages.join(QLatin1Char('|')).toStdString();
    }
}
