// The life-event choosers: the drop-down's stepping over inactive events, its position when the
// host rebuilds it, the status marks of the events' correction results; the toolbar button's
// correction of the current chart's events off the window's thread, its menu and its hosts' rule.
#include "ui_support.h"
#include "chart_places.h"

#include "calc/calc.h"
#include "calc/primary_correction.h"
#include "core/time/date_time_extension.h"
#include "storage/horoscope_manager.h"
#include "ui/frames/life_event_corrections.h"
#include "ui/frames/life_events_dropdown.h"
#include "ui/frames/frame_container.h"
#include "ui/frames/frame_controller.h"
#include "ui/editing/life_events_dialog.h"
#include "ui/widgets/glyphs/correction_marks.h"
#include "wheel/astrogram_controller.h"

#include <QComboBox>
#include <QFrame>
#include <QListView>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvelle;
using namespace orvelle::test;

namespace {

using Verdict = PrimaryDirectionMatchingType;

// The events differ in name, activity and year and share the rest: 10 May at noon, the same place,
// houses and planets. An event made with 1990 therefore reads "1990. 05. 10." in the menus checked
// below.
LifeEventPtr lifeEvent(const QString& name, bool active = true, int year = 2000)
{
    LifeEvent::Options o;
    o.name = name;
    o.isActive = active;
    o.analogies = {1, 4, 7, 10};
    o.determines = {Planet::SUN, Planet::MOON};
    return std::make_shared<LifeEvent>(ChartDateTime(year, 5, 10, 12), kCorrectionBudapest, o);
}

// A result whose details have these verdicts, in order.
std::shared_ptr<PrimaryCorrectionResult> resultOf(QList<Verdict> verdicts)
{
    // Only the verdict varies between the details; planet, prefix and aspect are filler. An empty
    // list still gives a result, one without details, which is a different case from an event that
    // has no result at all.
    auto r = std::make_shared<PrimaryCorrectionResult>();
    for (Verdict v : verdicts) {
        PrimaryCorrectionDirectionDetail d;
        d.planet = Planet::SUN;
        d.prefix = QStringLiteral("uo");
        d.aspect = Aspect::SQUARE;
        d.ownMatchingType = v;
        r->details << d;
    }
    return r;
}

// Names the events E0, E1 and so on in the order of the flags, so the number in a name equals the
// event's index in the list.
QList<LifeEventPtr> withFlags(std::initializer_list<bool> active)
{
    QList<LifeEventPtr> list;
    int i = 0;
    for (bool a : active)
        list << lifeEvent(QStringLiteral("E%1").arg(i++), a);
    return list;
}

// Records the calls a drop-down makes to its host, in order. The callback keeps a pointer to this
// object, so it may be called only while the object lives and has not been moved.
struct Changes {
    QList<std::pair<LifeEventPtr, int>> calls;
    LifeEventsDropdown::OnChanged callback()
    {
        return [this](const LifeEventPtr& e, int i) { calls.append({e, i}); };
    }
};

class LifeEventsChoosers : public ::testing::Test {
protected:
    // The texts are compared in English, and the paint mode lives in an instance shared by the
    // whole process. Both are set before each test so that none depends on what ran earlier.
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("en"));
        AstrogramController::instance().setSynastryPaintMode(SynastryPaintMode::innerOuter);
    }
    // Some tests switch to Hungarian, turn the pair's paint mode round or leave charts open. All
    // three outlast the fixture, so they are put back here, also when a test has stopped at a
    // failed ASSERT.
    void TearDown() override
    {
        AstrogramController::instance().setSynastryPaintMode(SynastryPaintMode::innerOuter);
        HoroscopeManager::reset();
        useLanguage(QStringLiteral("en"));
    }

    // A shown host holding the control, as a frame's page would.
    template <class W>
    W* host(W* control)
    {
        // Assigning the new window destroys the one before, together with the control inside it. A
        // pointer returned by an earlier call to host() must not be used after the next call.
        m_window = hostWindow(600, 200);
        auto* column = new QVBoxLayout(m_window.get());
        column->addWidget(control);
        column->addStretch(1);
        control->show();
        settle();
        return control;
    }

    // Builds a chart that already carries its computed result, which the corrections need. The
    // events are shared pointers, so a test that keeps its own list sees the corrections written
    // into the chart's events.
    static RadixHoroscopePtr computedChart(QList<LifeEventPtr> events, const QString& name = QStringLiteral("Anna"))
    {
        RadixHoroscope::Options o;
        o.name = name;
        o.location = kCorrectionBudapest;
        o.timeZoneType = TimeZoneType::MANUAL;
        o.location->timezoneOffset = 3600;
        o.lifeEvents = std::move(events);
        auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1968, 3, 21, 6, 30), o);
        // The calculation reads its input from the finished chart, so the chart has to exist first
        // and gets its result afterwards.
        chart->result = Calc::radixFromHoroscope(chart->chartFields());
        return chart;
    }

    std::unique_ptr<QWidget> m_window;
};

// ---- LifeEventsDropdown ----

TEST_F(LifeEventsChoosers, PreviousAndNextPassOverInactiveEvents)
{
    // The two enabled flags follow the position in the list alone, not the activity of the
    // neighbours. In {false, true, false} at index 1 both buttons are enabled, yet neither finds
    // an active event, so pressing one changes nothing.
    struct Case {
        const char* name;
        QList<bool> active;
        int index;
        bool previousEnabled, nextEnabled;
        bool pressNext;    // else previous
        int expectedIndex; // -1: nothing happens
    };
    // For example, {true, false, false, true} at index 1 stands on an inactive event because the
    // host asked for it. Next passes over 2, which is inactive, and stops at 3. The last three
    // rows press a button that is disabled, where the click must have no effect.
    const Case cases[] = {
        {"no active event before 1", {false, true, false}, 1, true, true, false, -1},
        {"no active event after 1", {false, true, false}, 1, true, true, true, -1},
        {"next skips the inactive second", {true, false, true}, 0, false, true, true, 2},
        {"previous skips the inactive second", {true, false, true}, 2, true, false, false, 0},
        {"from an inactive event the host set", {true, false, false, true}, 1, true, true, true, 3},
        {"next is disabled at the last event", {true, true}, 1, true, false, true, -1},
        {"previous is disabled at the first event", {true, true}, 0, false, true, false, -1},
        {"an empty list", {}, 0, false, false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<LifeEventPtr> events;
        for (int i = 0; i < c.active.size(); ++i)
            events << lifeEvent(QStringLiteral("E%1").arg(i), c.active[i]);
        Changes changes;
        auto* dd = host(new LifeEventsDropdown(events, c.index, changes.callback()));
        // An empty list has no position to show, so the index is -1 although the host passed 0.
        const int shown = events.isEmpty() ? -1 : c.index;
        EXPECT_EQ(dd->lifeEventIndex(), shown);
        EXPECT_EQ(dd->comboBox()->currentIndex(), shown);
        EXPECT_EQ(dd->previousButton()->isEnabled(), c.previousEnabled);
        EXPECT_EQ(dd->nextButton()->isEnabled(), c.nextEnabled);

        QTest::mouseClick(c.pressNext ? dd->nextButton() : dd->previousButton(), Qt::LeftButton);
        settle();
        // A press that finds no target must leave the position as it was and stay silent towards
        // the host. A call with the unchanged event would make the host do its work again for
        // nothing.
        if (c.expectedIndex < 0) {
            EXPECT_EQ(dd->lifeEventIndex(), shown);
            EXPECT_TRUE(changes.calls.isEmpty());
            continue;
        }
        EXPECT_EQ(dd->lifeEventIndex(), c.expectedIndex);
        EXPECT_EQ(dd->comboBox()->currentIndex(), c.expectedIndex);
        ASSERT_EQ(changes.calls.size(), 1);
        // The host gets the event itself and its index in the full list, inactive events counted.
        // In {true, false, true} the step from the first event reports 2, not 1.
        EXPECT_EQ(changes.calls[0].first, events[c.expectedIndex]);
        EXPECT_EQ(changes.calls[0].second, c.expectedIndex);
        EXPECT_EQ(dd->previousButton()->isEnabled(), c.expectedIndex >= 1);
        EXPECT_EQ(dd->nextButton()->isEnabled(), c.expectedIndex < events.size() - 1);
    }
}

TEST_F(LifeEventsChoosers, OnlyActiveEventsCanBeChosenFromTheList)
{
    const QList<LifeEventPtr> events = withFlags({true, false, true});
    Changes changes;
    auto* dd = host(new LifeEventsDropdown(events, 0, changes.callback()));
    QComboBox* combo = dd->comboBox();
    // The rest of the test relies on the inactive row being disabled in the model, as the combo
    // box decides from that flag which rows the keys and the mouse may choose.
    ASSERT_FALSE(combo->model()->index(1, 0).flags() & Qt::ItemIsEnabled);

    // The keys of the closed drop-down pass over the inactive event.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    settle();
    ASSERT_EQ(changes.calls.size(), 1);
    EXPECT_EQ(changes.calls[0].first, events[2]);
    EXPECT_EQ(changes.calls[0].second, 2);
    EXPECT_EQ(dd->lifeEventIndex(), 2);

    // In the open list a click on the inactive event chooses nothing; one on an active event does.
    // The open list ignores releases for a double-click interval after it shows; a zero
    // interval ends that guard at the next turn of the loop instead of after a real wait.
    const auto restore = qScopeGuard([interval = QApplication::doubleClickInterval()] {
        QApplication::setDoubleClickInterval(interval);
    });
    QApplication::setDoubleClickInterval(0);
    QTest::mouseClick(combo, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return combo->view()->isVisible(); }));
    settle();
    QAbstractItemView* view = combo->view();
    // The point is the middle of the row in the viewport's coordinates, so the click goes to the
    // viewport and not to the view around it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(combo->model()->index(1, 0)).center());
    settle();
    EXPECT_EQ(changes.calls.size(), 1);
    EXPECT_EQ(dd->lifeEventIndex(), 2);
    EXPECT_TRUE(view->isVisible()) << "the list stays open";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(combo->model()->index(0, 0)).center());
    settle();
    ASSERT_EQ(changes.calls.size(), 2);
    EXPECT_EQ(changes.calls[1].first, events[0]);
    EXPECT_EQ(changes.calls[1].second, 0);
    EXPECT_EQ(dd->lifeEventIndex(), 0);
    EXPECT_FALSE(dd->previousButton()->isEnabled());
}

TEST_F(LifeEventsChoosers, EachEventShowsItsNameAndTheStatusOfItsCorrection)
{
    using Status = CorrectionMarks::EventStatus;
    struct Case {
        QString name;
        bool active;
        // Two kinds of absence are kept apart here: no value means the event was not corrected,
        // and an empty list means it was corrected without any finding. Neither may show a mark.
        std::optional<QList<Verdict>> verdicts; // none: no result
        std::optional<Status> status;
    };
    const Status filledGreen{true, CorrectionMarks::valid};
    const Status outlinedGreen{false, CorrectionMarks::valid};
    const Status outlinedAmber{false, CorrectionMarks::onlyDeterminer};
    // The strongest verdict decides, wherever it stands in the list: VALID gives a filled green
    // mark, otherwise WITH_CONJUNCTION an outlined green one, otherwise ONLY_DETERMINER an
    // outlined amber one. "Move" holds the last two, weaker one first, and is outlined green. An
    // inactive event keeps its mark.
    const QList<Case> cases = {
        {QStringLiteral("Wedding"), true, QList<Verdict>{Verdict::NONE, Verdict::VALID}, filledGreen},
        {QString(), true, QList<Verdict>{Verdict::WITH_CONJUNCTION}, outlinedGreen},
        {QStringLiteral("Move"), true, QList<Verdict>{Verdict::ONLY_DETERMINER, Verdict::WITH_CONJUNCTION}, outlinedGreen},
        {QStringLiteral("Accident"), true, QList<Verdict>{Verdict::ONLY_DETERMINER}, outlinedAmber},
        {QStringLiteral("Job"), true, QList<Verdict>{Verdict::NONE, Verdict::NONE}, std::nullopt},
        {QStringLiteral("Exam"), true, QList<Verdict>{}, std::nullopt},
        {QStringLiteral("Trip"), true, std::nullopt, std::nullopt},
        {QStringLiteral("Old move"), false, QList<Verdict>{Verdict::VALID}, filledGreen},
    };
    QList<LifeEventPtr> events;
    for (const Case& c : cases) {
        events << lifeEvent(c.name, c.active);
        if (c.verdicts)
            events.last()->primaryCorrection = resultOf(*c.verdicts);
    }
    auto* dd = host(new LifeEventsDropdown(events, 0, {}));
    const QAbstractItemModel* model = dd->comboBox()->model();
    ASSERT_EQ(model->rowCount(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const QModelIndex index = model->index(i, 0);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), c.name.isEmpty() ? QStringLiteral("Unnamed life event") : c.name);
        EXPECT_EQ(index.data(Qt::UserRole).toInt(), i);
        const QVariant font = index.data(Qt::FontRole);
        // Italics stand for two things, a missing name and an inactive event. A row without a font
        // of its own counts as upright, so the validity is tested before the font is read.
        EXPECT_EQ(font.isValid() && font.value<QFont>().italic(), c.name.isEmpty() || !c.active);
        EXPECT_EQ(bool(index.flags() & Qt::ItemIsEnabled), c.active);
        const QVariant status = index.data(LifeEventsDropdown::StatusRole);
        ASSERT_EQ(status.isValid(), c.status.has_value());
        if (c.status) {
            EXPECT_EQ(status.value<Status>(), *c.status);
        }
    }

    // The shown event carries its mark in the closed drop-down too.
    const QImage shown = dd->comboBox()->grab().toImage();
    // Counts the pixels close to the green of the mark, whose red, green and blue are 76, 175 and
    // 80. Each channel may differ by up to 23, so red passes from 53 to 99; this lets in edge
    // pixels blended with the background. Row 0 is shown, and its mark is the filled green one.
    int green = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor p = shown.pixelColor(x, y);
            green += std::abs(p.red() - 0x4C) < 24 && std::abs(p.green() - 0xAF) < 24 && std::abs(p.blue() - 0x50) < 24;
        }
    EXPECT_GT(green, 10);

    useLanguage(QStringLiteral("hu"));
    QEvent languageChange(QEvent::LanguageChange);
    // The event is delivered to the drop-down directly, so the labels are renewed before the next
    // line reads them. The model pointer was taken earlier, so the new text has to appear in that
    // same model.
    QCoreApplication::sendEvent(dd, &languageChange);
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("Névtelen esemény"));
}

TEST_F(LifeEventsChoosers, TheHostsRebuildMovesThePositionOnlyForAnotherIndexOrList)
{
    const QList<LifeEventPtr> three = withFlags({true, true, true});
    // The shorter list shares its two events with the longer one. Setting one of them inactive
    // further down therefore changes it in both lists.
    const QList<LifeEventPtr> two = three.mid(0, 2);
    Changes changes;
    auto* dd = host(new LifeEventsDropdown(three, 7, changes.callback()));
    EXPECT_EQ(dd->lifeEventIndex(), 2) << "an index beyond the list shows the last event";

    dd->rebuild(three, 0);
    EXPECT_EQ(dd->lifeEventIndex(), 0);
    QTest::mouseClick(dd->nextButton(), Qt::LeftButton);
    // What counts is the index the host asked for last, not the one now shown. The host asked for
    // 0 before and asks for 0 again, so the user's step to 1 stays. A host may thus rebuild freely
    // without undoing a choice.
    dd->rebuild(three, 0);
    EXPECT_EQ(dd->lifeEventIndex(), 1) << "the same list and index keep the user's choice";

    // Index 5 lies beyond the two events and is brought back to the last, 1. Next is then
    // disabled, as no event follows.
    dd->rebuild(two, 5);
    EXPECT_EQ(dd->lifeEventIndex(), 1) << "a shrunk list shows its last event";
    EXPECT_EQ(dd->comboBox()->count(), 2);
    EXPECT_FALSE(dd->nextButton()->isEnabled());

    // The copy holds the same events in another QList object. The position moves because the index
    // changed from 5 to 0.
    dd->rebuild(QList<LifeEventPtr>(two), 0);
    EXPECT_EQ(dd->lifeEventIndex(), 0) << "another index";

    // An inactive event may still be shown when the host asks for it.
    two[1]->isActive = false;
    dd->rebuild(two, 1);
    EXPECT_EQ(dd->comboBox()->currentIndex(), 1);
    EXPECT_FALSE(dd->comboBox()->model()->index(1, 0).flags() & Qt::ItemIsEnabled);

    // An index given along with an empty list is dropped, not kept for later: the position becomes
    // -1 and both buttons are disabled. The click and the key that follow must cope with a list
    // that has no rows.
    dd->rebuild({}, 1);
    EXPECT_EQ(dd->lifeEventIndex(), -1);
    EXPECT_EQ(dd->comboBox()->currentIndex(), -1);
    EXPECT_EQ(dd->comboBox()->count(), 0);
    EXPECT_FALSE(dd->previousButton()->isEnabled());
    EXPECT_FALSE(dd->nextButton()->isEnabled());
    QTest::mouseClick(dd->comboBox(), Qt::LeftButton);
    QTest::keyClick(dd->comboBox(), Qt::Key_Escape);
    dd->comboBox()->grab(); // an empty drop-down draws without a label

    dd->rebuild(three, 1);
    EXPECT_EQ(dd->lifeEventIndex(), 1);
    // The one recorded call is the click on next near the start. Clamping, emptying and refilling
    // the list all moved the position without calling the host, which caused those changes itself.
    EXPECT_EQ(changes.calls.size(), 1) << "rebuilds call no one";
}

// ---- LifeEventsDropdownButton ----

TEST_F(LifeEventsChoosers, TheButtonCorrectsEveryEventOncePerChartResult)
{
    // The three events cover the ordinary, the unnamed and the inactive case. The first also gets
    // a result made by hand, to see whether something already in place is wrongly taken as
    // current.
    const QList<LifeEventPtr> events = {lifeEvent(QStringLiteral("Wedding"), true, 1990), lifeEvent(QString(), true, 1996),
                                        lifeEvent(QStringLiteral("Move"), false, 2004)};
    const auto earlier = resultOf({Verdict::VALID});
    events[0]->primaryCorrection = earlier;
    RadixHoroscopePtr chart = computedChart(events);
    HoroscopeManager::add(chart);
    settle();

    auto button = std::make_unique<LifeEventsDropdownButton>(LifeEventsDropdownButton::OnSelected{});
    // Nothing runs between the making of the button and this check, so the results must be in
    // place as soon as the constructor returns.
    EXPECT_TRUE(LifeEventCorrections::isCurrent(chart));
    const CalculationResult& r = *chart->result;
    for (int i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(events[i]->primaryCorrection) << "inactive events too";
        // The expected values come from the same calculation called directly with the chart's
        // result. The test thus checks that the button passes on the right inputs for each event,
        // not that the astrology is right.
        const PrimaryCorrectionResult expected = PrimaryCorrection::calcLifeEvent(
            chart->location.position, r.planets, r.aspects, r.houses, events[i]->toCorrectionEvent(), r.julianDay);
        const PrimaryCorrectionResult& got = *events[i]->primaryCorrection;
        EXPECT_EQ(got.details.size(), expected.details.size());
        EXPECT_EQ(got.matchingType(), expected.matchingType());
        EXPECT_EQ(got.revolution.house, expected.revolution.house);
        EXPECT_EQ(PrimaryCorrection::signature(got.directions), PrimaryCorrection::signature(expected.directions));
    }
    EXPECT_NE(events[0]->primaryCorrection, earlier) << "a result of no known chart result is replaced";

    // A toolbar rebuild makes a new button: it finds the results in place and computes nothing.
    QList<std::shared_ptr<PrimaryCorrectionResult>> first;
    for (const LifeEventPtr& e : events)
        first << e->primaryCorrection;
    button = std::make_unique<LifeEventsDropdownButton>(LifeEventsDropdownButton::OnSelected{});
    // ensure() returns how many events it corrected. With every result current it returns 0, and
    // the loop below confirms by pointer that the result objects are the same ones and not equal
    // copies.
    EXPECT_EQ(LifeEventCorrections::ensure(chart), 0);
    for (int i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i]->primaryCorrection, first[i]) << i;

    // A new event, then a recomputed chart: only what is out of date is corrected again.
    chart->lifeEvents << lifeEvent(QStringLiteral("Child"), true, 2008);
    EXPECT_FALSE(LifeEventCorrections::isCurrent(chart));
    // Only the added event lacks a result for this chart, so the count is 1 and the other three
    // are left alone.
    EXPECT_EQ(LifeEventCorrections::ensure(chart), 1);
    chart->result = Calc::radixFromHoroscope(chart->chartFields());
    // The chart now has a new result object, which puts all earlier corrections out of date, those
    // of the three first events and of the added one: 3 + 1 = 4.
    EXPECT_EQ(LifeEventCorrections::ensure(chart), 4);
    EXPECT_NE(events[1]->primaryCorrection, first[1]);
}

TEST_F(LifeEventsChoosers, TheMenuListsTheChartsEventsAndHandsTheChosenOneToTheHost)
{
    const QList<LifeEventPtr> events = {lifeEvent(QStringLiteral("Wedding"), true, 1990), lifeEvent(QString(), true, 1996),
                                        lifeEvent(QStringLiteral("Move"), false, 2004)};
    RadixHoroscopePtr chart = computedChart(events);
    HoroscopeManager::add(chart);
    settle();
    QList<LifeEventPtr> chosen;
    auto* button = host(new LifeEventsDropdownButton([&](const LifeEventPtr& e) { chosen << e; }));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Life events"));
    EXPECT_EQ(button->width(), 24);
    EXPECT_EQ(button->iconSize(), QSize(14, 14));

    QTest::mouseClick(button, Qt::LeftButton);
    // The menu does not exist until the first click with events to list, so the pointer is tested
    // before its visibility.
    ASSERT_TRUE(button->menu() && button->menu()->isVisible());
    QListView* list = button->menuList();
    const QAbstractItemModel* model = list->model();
    ASSERT_EQ(model->rowCount(), 3);
    const QStringList titles = {QStringLiteral("Wedding"), QStringLiteral("Unnamed life event"), QStringLiteral("Move")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QModelIndex index = model->index(i, 0);
        EXPECT_EQ(index.data().toString(), titles[i]);
        EXPECT_EQ(index.data(LifeEventsDropdownButton::SubtitleRole).toString(),
                  DateTimeExtension::YYMMDD(events[i]->dateTime));
        EXPECT_EQ(list->visualRect(index).height(), 48);
        // The third event is the inactive one. It stays in the list with its date but is disabled.
        EXPECT_EQ(bool(index.flags() & Qt::ItemIsEnabled), i != 2);
    }
    EXPECT_EQ(model->index(0, 0).data(LifeEventsDropdownButton::SubtitleRole).toString(), QStringLiteral("1990. 05. 10."));
    EXPECT_TRUE(model->index(1, 0).data(Qt::FontRole).value<QFont>().italic());

    // The inactive event cannot be chosen; an active one goes to the host and closes the menu.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(2, 0)).center());
    settle();
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(button->menu()->isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(1, 0)).center());
    settle();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0], events[1]);
    EXPECT_FALSE(button->menu()->isVisible());

    // The menu follows the chart's events; the keys choose too.
    chart->lifeEvents.prepend(lifeEvent(QStringLiteral("Birth of a child"), true, 1985));
    QTest::mouseClick(button, Qt::LeftButton);
    // The list is fetched again after the menu has been reopened. A pointer kept from the first
    // opening would not show whether the menu follows the event added in between.
    list = button->menuList();
    ASSERT_EQ(list->model()->rowCount(), 4);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[1], chart->lifeEvents[0]) << "the first key down reaches the first event";
    EXPECT_FALSE(button->menu()->isVisible());

    useLanguage(QStringLiteral("hu"));
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(button, &languageChange);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Életesemények"));
}

TEST_F(LifeEventsChoosers, FramesOfferTheButtonOnlyWhileTheCurrentRadixChartHasEvents)
{
    EXPECT_FALSE(LifeEventsDropdownButton::isOffered()) << "nothing open";
    EXPECT_FALSE(LifeEventsDropdownButton::toolbarItem({}));
    {
        // The button can be built and clicked with no chart open. No menu may be made then, since
        // it would open with nothing in it.
        LifeEventsDropdownButton idle({});
        QTest::mouseClick(&idle, Qt::LeftButton);
        EXPECT_FALSE(idle.menu()) << "no menu over no events";
    }

    RadixHoroscopePtr without = computedChart({}, QStringLiteral("Anna"));
    RadixHoroscopePtr with = computedChart({lifeEvent(QStringLiteral("Wedding"))}, QStringLiteral("Béla"));
    HoroscopeManager::add(without);
    settle();
    EXPECT_FALSE(LifeEventsDropdownButton::isOffered());
    HoroscopeManager::add(with);
    settle();
    EXPECT_TRUE(LifeEventsDropdownButton::isOffered());
    const std::optional<FrameToolbarItem> item = LifeEventsDropdownButton::toolbarItem({});
    // The optional is empty while the button is not offered, so it has to be checked before its
    // fields are read. The widget made from it has no parent here, which is why the test takes
    // ownership of it.
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind, FrameToolbarItem::Kind::widget);
    std::unique_ptr<QWidget> made(item->makeWidget());
    EXPECT_TRUE(qobject_cast<LifeEventsDropdownButton*>(made.get()));

    // A pair: the half the wheel leads with.
    auto pair = std::make_shared<SynastryHoroscope>(*without, *with);
    HoroscopeManager::add(pair);
    settle();
    // In the inner-outer mode the pair leads with its inner half, made from the chart without
    // events, so the button is not offered. Turning the mode round brings the outer half to the
    // front, and the same pair then offers it.
    EXPECT_EQ(LifeEventsDropdownButton::currentChart(), pair->inner);
    EXPECT_FALSE(LifeEventsDropdownButton::isOffered());
    AstrogramController::instance().setSynastryPaintMode(SynastryPaintMode::outerInner);
    EXPECT_EQ(LifeEventsDropdownButton::currentChart(), pair->outer);
    EXPECT_TRUE(LifeEventsDropdownButton::isOffered());

    // A chart without a computed result gets no results, and no crash.
    with->result.reset();
    HoroscopeManager::switchTo(with);
    // The result is cleared once more after the switch, so that it is missing when the button is
    // built, whatever happened when the chart became the current one. The event's own correction
    // is cleared too, or an earlier one would hide the outcome.
    with->result.reset();
    with->lifeEvents[0]->primaryCorrection.reset();
    LifeEventsDropdownButton uncomputed({});
    EXPECT_FALSE(with->lifeEvents[0]->primaryCorrection);
}

TEST_F(LifeEventsChoosers, AFramesToolbarCarriesTheButtonAndItsChoiceReachesThePage)
{
    struct Page : FrameWidget {
        QList<LifeEventPtr> chosen;
        QList<FrameToolbarItem> buildToolbar() override
        {
            QList<FrameToolbarItem> items;
            if (auto item = LifeEventsDropdownButton::toolbarItem([this](const LifeEventPtr& e) { chosen << e; }))
                items << *item;
            return items;
        }
    };
    const QString id = QStringLiteral("tertiary-directions");
    Page* page = nullptr;
    // The factory stores the page it makes in the local variable, which is how the test reaches a
    // page created by the frame. It holds that variable by reference, so the registration must end
    // before the test does.
    FrameController::registerPage(id, [&](const FramePageContext&) { return page = new Page; });
    // The registration is static and would otherwise outlast the test with a reference to a dead
    // variable. The destructor also runs when an ASSERT returns early. Being declared before the
    // controller and the panel, this object is destroyed after both.
    struct Unregister {
        QString id;
        ~Unregister() { FrameController::unregisterPage(id); }
    } unregister{id};

    RadixHoroscopePtr chart = computedChart({lifeEvent(QStringLiteral("Wedding"))});
    // The chart is opened before the frame is shown, because a toolbar built with no events to
    // offer would leave the button out.
    HoroscopeManager::add(chart);
    settle();
    AstrogramController wheel;
    FrameController frames(&wheel);
    frames.show(id);
    // The panel keeps a pointer to the controller, so it is declared after it and destroyed before
    // it. The controller in turn was given the wheel, which is declared earlier still.
    FrameContainer panel(id, false, [] {}, [] {}, [] {}, &frames);
    panel.resize(600, 400);
    panel.show();
    settle();
    auto* button = panel.toolbarArea()->findChild<LifeEventsDropdownButton*>();
    ASSERT_TRUE(button);
    EXPECT_TRUE(chart->lifeEvents[0]->primaryCorrection);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->menuList());
    QListView* list = button->menuList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->chosen.size(), 1);
    EXPECT_EQ(page->chosen[0], chart->lifeEvents[0]);
}

TEST_F(LifeEventsChoosers, ANarrowFramesOverflowMenuListsTheEventsAndAToolbarRebuildComputesNothing)
{
    struct Page : FrameWidget {
        QList<LifeEventPtr> chosen;
        int ran = 0;
        QList<FrameToolbarItem> buildToolbar() override
        {
            QList<FrameToolbarItem> items;
            // The chooser is placed between two plain buttons, so it must come out as the middle
            // one of three entries in the overflow menu. A lost or misplaced entry shows at once.
            items << FrameToolbarItem::button(QIcon(), QStringLiteral("Export"), [this] { ++ran; });
            if (auto item = LifeEventsDropdownButton::toolbarItem([this](const LifeEventPtr& e) { chosen << e; }))
                items << *item;
            items << FrameToolbarItem::button(QIcon(), QStringLiteral("Print"), [this] { ++ran; });
            return items;
        }
    };
    const QString id = QStringLiteral("tertiary-directions");
    Page* page = nullptr;
    FrameController::registerPage(id, [&](const FramePageContext&) { return page = new Page; });
    struct Unregister {
        QString id;
        ~Unregister() { FrameController::unregisterPage(id); }
    } unregister{id};

    RadixHoroscopePtr chart = computedChart({lifeEvent(QStringLiteral("Wedding")), lifeEvent(QStringLiteral("Move"), false, 2004)});
    HoroscopeManager::add(chart);
    settle();
    AstrogramController wheel;
    FrameController frames(&wheel);
    frames.show(id);
    FrameContainer panel(id, false, [] {}, [] {}, [] {}, &frames);
    panel.resize(600, 400);
    panel.show();
    settle();
    ASSERT_TRUE(panel.toolbarArea()->findChild<LifeEventsDropdownButton*>());
    // The pointer is kept, not the values. A correction made again would give equal values in a
    // new object, and only the comparison of pointers tells the two apart.
    const auto result = chart->lifeEvents[0]->primaryCorrection;
    ASSERT_TRUE(result);

    // Narrow: everything goes into the overflow menu; the chooser as a submenu, not a divider.
    for (int w : {200, 180, 160}) {
        // Each width makes the toolbar arrange itself again, so one event loop run is given to
        // each. A single jump to 160 would test one rebuild instead of three.
        panel.resize(w, 400);
        settle();
    }
    EXPECT_EQ(chart->lifeEvents[0]->primaryCorrection, result) << "rebuilds at every width computed nothing";
    ASSERT_TRUE(panel.moreButton());
    const QList<QAction*> entries = panel.moreButton()->menu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_FALSE(entries[1]->isSeparator());
    QMenu* events = entries[1]->menu();
    ASSERT_TRUE(events);
    EXPECT_EQ(entries[1]->text(), QStringLiteral("Life events"));
    // QMenu sends this signal just before it opens. Sending it by hand lets the submenu list its
    // events without being put on the screen, so the actions are read only after it.
    emit events->aboutToShow();
    const QList<QAction*> listed = events->actions();
    ASSERT_EQ(listed.size(), 2);
    // In a menu entry the text after a tab is drawn in the column for shortcuts. The date is
    // placed there, so names and dates line up in two columns.
    EXPECT_EQ(listed[0]->text(), QStringLiteral("Wedding\t2000. 05. 10."));
    EXPECT_TRUE(listed[0]->isEnabled());
    EXPECT_FALSE(listed[1]->isEnabled()) << "an inactive event cannot be chosen";
    EXPECT_TRUE(listed[1]->font().italic());
    listed[0]->trigger();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->chosen.size(), 1);
    EXPECT_EQ(page->chosen[0], chart->lifeEvents[0]);
}

TEST_F(LifeEventsChoosers, TheLifeEventsDialogTakesTheChartTheWheelLeadsWith)
{
    RadixHoroscopePtr anna = computedChart({lifeEvent(QStringLiteral("Wedding"))}, QStringLiteral("Anna"));
    RadixHoroscopePtr bela = computedChart({lifeEvent(QStringLiteral("Move")), lifeEvent(QStringLiteral("Child"))},
                                           QStringLiteral("Béla"));
    // The two charts differ in the number of events and in name, and the pair is made from both.
    // The checks compare with the pair's own halves, since those are the charts the wheel shows.
    auto pair = std::make_shared<SynastryHoroscope>(*anna, *bela);
    HoroscopeManager::add(pair);
    settle();
    {
        LifeEventsDialog dialog(nullptr, false);
        EXPECT_EQ(dialog.chart(), pair->inner);
    }
    AstrogramController::instance().setSynastryPaintMode(SynastryPaintMode::outerInner);
    // A new dialog is made after the mode has changed; the first one was closed with its block.
    // Each check thus tells which chart a dialog takes when it is opened in that mode.
    LifeEventsDialog dialog(nullptr, false);
    EXPECT_EQ(dialog.chart(), pair->outer) << "the chart the wheel leads with, as the save action takes it";
}

} // namespace
