/*
 * Drives the list of open charts through HoroscopeManager's static calls and checks three things
 * after each step: the charts that are open, the one that is current, and the announcements that
 * went out. The manager's state belongs to the whole process, so the fixture resets it and puts in
 * default settings and a fresh chart database before each test. Announcements arrive through the
 * event loop after the call has returned; a Recorder collects them, and its take() drains the loop
 * first. Most tests thus act, take, and compare the sequence. The later ones compare the recent
 * and stored lists with what the database holds.
 */
#include "calc/calc.h"
#include "core/app.h"
#include "core/json.h"
#include "core/time/date_time_extension.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "storage/close_manager.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscopes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <optional>

#include "storage_support.h"
#include "support/chart_database.h"
#include "support/qt_print.h"
#include "support/log_capture.h"
#include "support/process_zone.h"

using namespace orvelle;
using orvelle::test::drain;

namespace {

// Builds a chart in memory; nothing reaches the database until a test saves it. The hour lets
// charts of one name differ in time, which the list order test uses.
RadixHoroscopePtr chart(const QString& name, int hour = 12)
{
    RadixHoroscope::Options o;
    o.name = name;
    o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                             QStringLiteral("Europe/Budapest"));
    return std::make_shared<RadixHoroscope>(ChartDateTime(1980, 3, 1, hour, 0, 0), o);
}

// saveAll fills in the id on the same object, so callers can read *h->id at once. Unlike save it
// raises no horoscope.saved, so a Recorder that is already listening gets nothing from it.
RadixHoroscopePtr stored(const QString& name)
{
    RadixHoroscopePtr h = chart(name);
    RadixHoroscope::saveAll({h});
    return h;
}

// A null chart reads "-", so "from -" in an expected line means that no chart was current before
// the switch.
QString nameOf(const HoroscopePtr& h) { return h ? h->name() : QStringLiteral("-"); }

// Every announcement of the manager and the bus, in delivery order.
struct Recorder {
    QStringList seen;
    // The handlers capture this, so the recorder must stay at its address while they are
    // subscribed; tests keep it as a plain local and do not copy it.
    std::vector<ScopedSubscription> subs;
    // Listens to the manager's own channels and to the general bus together, so that one list
    // shows how the two interleave.
    Recorder()
    {
        subs.emplace_back(HoroscopeManager::onOpen().listen(
            [this](const HoroscopeOpenEvent& e) { seen << "onOpen " + nameOf(e.horoscope) + (e.silent ? " silent" : ""); }));
        subs.emplace_back(HoroscopeManager::onSwitch().listen([this](const SwitchEvent& e) {
            seen << "onSwitch " + nameOf(e.horoscope) + " from " + nameOf(e.previous);
        }));
        subs.emplace_back(HoroscopeManager::onChange().listen([this](const HoroscopePtr& h) { seen << "onChange " + nameOf(h); }));
        subs.emplace_back(HoroscopeManager::onClose().listen([this](const HoroscopePtr& h) { seen << "onClose " + nameOf(h); }));
        subs.emplace_back(HoroscopeManager::onRecentListRefreshed().listen([this](bool) { seen << "onRecent"; }));
        // The bus carries other names too. The tests trigger settings.changed themselves, and the
        // prefix test keeps it out of the expected lists.
        subs.emplace_back(Events::on([this](const Event& e) {
            if (e.name.startsWith(QLatin1String("horoscope.")))
                seen << e.name;
        }));
    }
    // Draining first is what makes the queued announcements arrive. The exchange then leaves the
    // list empty, so the next take() holds only what came after this one.
    QStringList take()
    {
        drain();
        return std::exchange(seen, {});
    }
};

QStringList openNames()
{
    QStringList out;
    for (const HoroscopePtr& h : HoroscopeManager::horoscopes())
        out << h->name();
    return out;
}

class Manager : public ::testing::Test {
protected:
    // Settings and database are replaced before init, so the manager starts on them and not on
    // what the last test left. The drain delivers whatever the start has queued before a test
    // attaches its Recorder, and the log capture begins last so that the log holds the test's own
    // lines.
    void SetUp() override
    {
        App::setSettings(Settings());
        test::freshChartDatabase();
        HoroscopeManager::reset();
        HoroscopeManager::init();
        drain();
        m_capture.emplace(log);
    }
    void TearDown() override
    {
        // The capture ends first, so what the reset logs is no longer collected.
        m_capture.reset();
        HoroscopeManager::reset();
    }
    QStringList log;
    // Optional, so that the capture can start at the end of SetUp and end at the top of TearDown
    // instead of living as long as the fixture.
    std::optional<test::LogCapture> m_capture;
};

} // namespace

// The chart is current, computed, stamped and at the head of the recent list before open returns.
// Listeners hear of it afterwards and so find the finished state.
TEST_F(Manager, OpenDoesItsWorkThenAnnouncesInOrder)
{
    RadixHoroscopePtr anna = stored(QStringLiteral("Anna"));
    Recorder r;
    HoroscopeManager::open(anna);

    EXPECT_TRUE(r.seen.isEmpty()) << "no listener runs inside open";
    EXPECT_EQ(HoroscopeManager::current(), anna);
    EXPECT_EQ(App::title(), QStringLiteral("Anna"));
    ASSERT_TRUE(anna->result.has_value());
    ASSERT_TRUE(anna->lastOpened.has_value());
    {
        // The inner block closes this connection before the manager writes to the file again.
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // The column holds whole seconds, rounded to the nearest: a stamp at 700 ms past a second
        // is stored as the next second, one at 300 ms as the same.
        EXPECT_EQ(db.execAndGet("SELECT last_opened_on FROM horoscopes WHERE name = 'Anna'").getInt64(),
                  anna->lastOpened->toSecsSinceEpoch() + (anna->lastOpened->time().msec() >= 500 ? 1 : 0));
    }
    // Already up to date here, though onRecent has not been delivered yet.
    ASSERT_FALSE(HoroscopeManager::recent().isEmpty());
    EXPECT_EQ(HoroscopeManager::recent().first()->name(), QStringLiteral("Anna"));

    // For each step the manager's own channel speaks before the bus: onOpen, then
    // horoscope.opened; onSwitch and onChange, then horoscope.switched. The recent list comes
    // last.
    EXPECT_EQ(r.take(), (QStringList{"onOpen Anna", "horoscope.opened", "onSwitch Anna from -", "onChange Anna",
                                     "horoscope.switched", "onRecent"}));

    RadixHoroscopePtr bela = stored(QStringLiteral("Béla"));
    HoroscopeManager::open(bela);
    EXPECT_EQ(r.take(), (QStringList{"onOpen Béla", "horoscope.opened", "onSwitch Béla from Anna", "onChange Béla",
                                     "horoscope.switched", "onRecent"}));
    EXPECT_EQ(openNames(), (QStringList{"Anna", "Béla"}));
}

TEST_F(Manager, AddSwitchReorderAndTheRecentList)
{
    Recorder r;
    const auto a = chart("A"), b = chart("B"), c = chart("C"), d = chart("D");
    HoroscopeManager::add(a);
    // The second argument is the place in the list, where nullopt appends. The third opens the
    // chart silently: it joins the list, but A stays current and no switch is announced.
    HoroscopeManager::add(b, std::nullopt, true);
    EXPECT_EQ(HoroscopeManager::current(), a);
    EXPECT_EQ(r.take(), (QStringList{"onOpen A", "horoscope.opened", "onSwitch A from -", "onChange A",
                                     "horoscope.switched", "onOpen B silent", "horoscope.opened"}));
    // Place 0 puts C in front of A and B.
    HoroscopeManager::add(c, 0, true);
    HoroscopeManager::add(d, 99, true); // past the end: appended
    EXPECT_EQ(openNames(), (QStringList{"C", "A", "B", "D"}));

    HoroscopeManager::reorder(1, 2);
    EXPECT_EQ(openNames(), (QStringList{"C", "B", "A", "D"}));
    // The target is a place in the list after the chart has been taken out: without C, the list C,
    // B, A, D is B, A, D, and C goes in at place 2, giving B, A, C, D.
    HoroscopeManager::reorder(0, 2);
    EXPECT_EQ(openNames(), (QStringList{"B", "A", "C", "D"}));
    // Four charts are open, so 7 becomes 3, which is D, and D moves to the front.
    HoroscopeManager::reorder(7, 0); // clamped to the last chart
    EXPECT_EQ(openNames(), (QStringList{"D", "B", "A", "C"}));
    // Discards what the silent adds announced, so that the next comparison starts clean.
    r.take();

    // Announces the current chart, A, as changed without a switch; it must come before the switch
    // to B for the names below to match.
    HoroscopeManager::triggerChanged();
    HoroscopeManager::switchTo(b);
    EXPECT_EQ(App::title(), QStringLiteral("B"));
    EXPECT_EQ(r.take(), (QStringList{"onChange A", "horoscope.changed", "onSwitch B from A", "onChange B",
                                     "horoscope.switched"}));

    // Fewer than five ever opened: filled with charts never opened; a NULL name reads empty.
    for (const char* n : {"r1", "r2", "r3", "r4", "r5", "r6"})
        stored(QString::fromLatin1(n));
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // Puts all rows on the same footing, so that the two stamps set next decide the order.
        db.exec("UPDATE horoscopes SET last_opened_on = NULL");
        // Stamps 200 and 100 put r4 before r2, newest first. That leaves three of the five places
        // for the four charts without a stamp.
        db.exec("UPDATE horoscopes SET last_opened_on = 100, name = NULL WHERE name = 'r2'");
        db.exec("UPDATE horoscopes SET last_opened_on = 200 WHERE name = 'r4'");
        // The recent charts read their own tags, and no other chart's.
        db.exec("INSERT INTO tags (horoscope_id, tag) SELECT id, 'work' FROM horoscopes WHERE name = 'r4'");
        // Two tags on one chart must still give one entry in the list, with both tags on it.
        db.exec("INSERT INTO tags (horoscope_id, tag) SELECT id, 'family' FROM horoscopes WHERE name = 'r4'");
        db.exec("INSERT INTO tags (horoscope_id, tag) SELECT id, 'elsewhere' FROM horoscopes WHERE name = 'r6'");
    }
    const QList<RadixHoroscopePtr> recent = HoroscopeManager::getRecentList();
    ASSERT_EQ(recent.size(), 5);
    EXPECT_EQ(recent[0]->name(), QStringLiteral("r4"));
    EXPECT_EQ(recent[1]->name(), QString());
    EXPECT_EQ(recent[0]->location.city, QStringLiteral("Budapest"));
    EXPECT_NEAR(recent[0]->location.position.longitude, 19.04, 1e-9);
    EXPECT_EQ(recent[0]->dateTime, ChartDateTime(1980, 3, 1, 12, 0, 0));
    QStringList tags = recent[0]->tags;
    // Sorted because the order in which tags are read is not what is being tested.
    tags.sort();
    EXPECT_EQ(tags, (QStringList{"family", "work"}));
    // r6 may or may not be among the charts that fill the list, so the check allows its tag there
    // and rejects a tag on any other chart.
    for (qsizetype i = 1; i < recent.size(); ++i)
        EXPECT_TRUE(recent[i]->tags.isEmpty() || recent[i]->name() == QStringLiteral("r6")) << i;

    // A save elsewhere reloads the list.
    Events::trigger(QStringLiteral("horoscope.saved"));
    // The event carries no charts here, and it still leads to a refreshed list.
    EXPECT_EQ(r.take(), (QStringList{"horoscope.saved", "onRecent"}));
}

TEST_F(Manager, NewTransitOpensAnUnsavedChartOfNow)
{
    Recorder r;
    // Without arguments the chart takes the present moment and the default place from the
    // settings.
    HoroscopeManager::newTransit();
    auto h = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    ASSERT_TRUE(h);
    // Modified and without an id: the chart is open but has no row in the database.
    EXPECT_TRUE(h->isModified);
    EXPECT_FALSE(h->id.has_value());
    // The prefix follows the language in force, so the test asks pick for it too instead of fixing
    // one spelling.
    EXPECT_TRUE(h->name().startsWith(Texts::pick(QStringLiteral("Tranzit - "), QStringLiteral("Transit - "))));
    EXPECT_EQ(h->location, App::settings().defaultLocation);
    EXPECT_TRUE(r.take().endsWith(QStringLiteral("onRecent")));
}

// The present is an instant: at the default place (Budapest) 23:30:21 UTC on 5 March is 00:30:21
// on the 6th, whatever zone the computer is set to, and the chart computes back to that instant.
TEST_F(Manager, NewTransitOfNowIsThePresentInstantAtThePlaceWhateverTheComputerZone)
{
    const ChartDateTime instant(2024, 3, 5, 23, 30, 21);
    for (const char* zone : test::kProcessZones) {
        SCOPED_TRACE(zone);
        // Lives for one round of the loop, so each zone is in force only while its own chart is
        // made and checked.
        const test::ProcessZone processZone(zone);
        // The third argument supplies the present, which frees the test from the real clock. The
        // two empty ones leave the other choices at their defaults.
        HoroscopeManager::newTransit(std::nullopt, std::nullopt, [&] { return instant; });
        auto h = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
        ASSERT_TRUE(h && h->result);
        EXPECT_EQ(h->dateTime, ChartDateTime(2024, 3, 6, 0, 30, 21));
        EXPECT_EQ(h->result->gmt.time, instant);
        // The name carries the date at the place, the 6th, and not the UTC date, which is still
        // the 5th.
        EXPECT_EQ(h->name(), Texts::pick(QStringLiteral("Tranzit - "), QStringLiteral("Transit - ")) +
                                 DateTimeExtension::YYMMDD(ChartDateTime(2024, 3, 6)));
        // Each zone starts with no open chart, so current() cannot return one left from the round
        // before.
        HoroscopeManager::reset();
    }
}

// 01:30 UTC on 25 October 2026 is Budapest's second 02:30, after the clocks went back: the chart
// of now, saved and read again, stands for that instant and not the hour before.
TEST_F(Manager, NowInTheRepeatedHourStaysThatInstantThroughASave)
{
    // 01:30 UTC at an offset of one hour and 00:30 UTC at two hours both read 02:30 in Budapest.
    // The wall time alone cannot tell them apart, so both are run.
    for (const ChartDateTime instant : {ChartDateTime(2026, 10, 25, 1, 30, 0), ChartDateTime(2026, 10, 25, 0, 30, 0)}) {
        SCOPED_TRACE(instant.toIsoString().toStdString());
        HoroscopeManager::newTransit(std::nullopt, std::nullopt, [&] { return instant; });
        auto h = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
        ASSERT_TRUE(h && h->result);
        // withFold(false) drops the mark that says which of the two passes is meant, so one
        // expected value serves both instants.
        EXPECT_EQ(h->dateTime.withFold(false), ChartDateTime(2026, 10, 25, 2, 30, 0));
        EXPECT_EQ(h->result->gmt.time, instant);
        RadixHoroscope::save(h);
        // Opening gives a chart without a result, so the next line computes the instant from the
        // stored fields alone. It comes out right only if the mark of the pass was saved too.
        const RadixHoroscopePtr again = RadixHoroscope::open(*h->id);
        EXPECT_EQ(Calc::radixFromHoroscope(again->chartFields(), false, false).gmt.time, instant);
        HoroscopeManager::reset();
    }
}

// The editor hands its form over a copy of the chart; the chart changes only once it computes.
TEST_F(Manager, AnEditIsComputedOnACopyAndWrittenWithTheOffsetItsComputationFound)
{
    RadixHoroscopePtr h = chart(QStringLiteral("Anna"));
    HoroscopeManager::open(h);
    // A copy, since the calls below may replace the result inside h.
    const CalculationResult before = *h->result;

    RadixHoroscope far = *h;
    far.setName(QStringLiteral("Far"));
    // The year 99999 is beyond what can be computed, so the calculation throws.
    far.dateTime = ChartDateTime(99999, 1, 1, 12, 0, 0);
    // The exception has to leave h as it was: name, date and result are checked one by one below,
    // because a half-applied edit would mix new fields with an old result.
    EXPECT_THROW(HoroscopeManager::calculate(far, h), std::exception);
    EXPECT_EQ(h->name(), QStringLiteral("Anna"));
    EXPECT_EQ(h->dateTime, ChartDateTime(1980, 3, 1, 12, 0, 0));
    EXPECT_EQ(h->result->planets.first(), before.planets.first()) << "the result is the one from before";

    // One edit of the same chart under a given time zone rule, with the offset in seconds that the
    // calculation should write back.
    struct Case {
        ChartDateTime at;
        TimeZoneType type;
        int offset; // the form's offset, stale for every rule but the manual one
        int expected;
    };
    // January gives Budapest's one hour and July two, with summer time. Local mean time takes 240
    // seconds for a degree: 19.04 × 240 = 4569.6, cut to 4569. The manual rule keeps the form's
    // own -1800.
    const Case cases[] = {
        {ChartDateTime(1980, 1, 10, 12, 0, 0), TimeZoneType::ZONE, 0, 3600},
        {ChartDateTime(1980, 7, 10, 12, 0, 0), TimeZoneType::ZONE, 0, 7200},
        {ChartDateTime(1980, 7, 10, 12, 0, 0), TimeZoneType::LMT, 0, 4569}, // 19.04° east, in whole seconds
        {ChartDateTime(1980, 7, 10, 12, 0, 0), TimeZoneType::MANUAL, -1800, -1800},
    };
    for (const Case& c : cases) {
        // Starts from h as the case before left it; date, rule and offset are then all set again,
        // so no case depends on an earlier one.
        RadixHoroscope edited = *h;
        edited.dateTime = c.at;
        edited.timeZoneType = c.type;
        edited.location.timezoneOffset = c.offset;
        const RadixHoroscopePtr same = HoroscopeManager::calculate(edited, h);
        EXPECT_EQ(same.get(), h.get()) << "changed in place";
        EXPECT_EQ(h->dateTime, c.at);
        EXPECT_EQ(h->location.timezoneOffset, c.expected) << int(c.type);
        // Checks the offset against the result itself: the wall time minus the computed UT must
        // give it, for instance 12:00 - 10:00 = 7200 seconds in July.
        EXPECT_EQ((h->dateTime.toMSecsSinceEpoch() - h->result->gmt.time.toMSecsSinceEpoch()) / 1000, c.expected);
    }

    RadixHoroscope fresh = *chart(QStringLiteral("Béla"));
    // Without a chart to change, calculate makes a new one and returns it already computed.
    const RadixHoroscopePtr made = HoroscopeManager::calculate(fresh);
    ASSERT_TRUE(made);
    EXPECT_NE(made.get(), h.get());
    EXPECT_TRUE(made->result.has_value());
    // 1 March 1980 is winter time in Budapest, hence one hour.
    EXPECT_EQ(made->location.timezoneOffset, 3600);
}

TEST_F(Manager, ClosingMovesTheCurrentChartAndAnnouncesAfterTheSwitch)
{
    const auto a = chart("A"), b = chart("B"), c = chart("C");
    for (const auto& h : {a, b, c})
        HoroscopeManager::add(h);
    // Makes the middle chart current, so that there is a neighbour on either side when it closes.
    HoroscopeManager::switchTo(b);
    Recorder r;

    // The second argument closes at once, without asking the listeners of the close manager.
    HoroscopeManager::close(b, true);
    // The chart that moves into the closed one's place becomes current: C follows B. When the
    // closed chart was the last, the one before it is taken, as with C and A below.
    EXPECT_EQ(HoroscopeManager::current(), c);
    // The switch is announced before the close, so a listener that hears of the close has already
    // been told of the new current chart.
    EXPECT_EQ(r.take(), (QStringList{"onSwitch C from B", "onChange C", "horoscope.switched", "onClose B",
                                     "horoscope.closed"}));

    HoroscopeManager::close(b, true); // no longer open: nothing happens
    EXPECT_TRUE(r.take().isEmpty());

    // A null chart stands for the current one.
    HoroscopeManager::close(nullptr, true); // the current chart C, last of A, C
    EXPECT_EQ(HoroscopeManager::current(), a);
    EXPECT_EQ(r.take(), (QStringList{"onSwitch A from C", "onChange A", "horoscope.switched", "onClose C",
                                     "horoscope.closed"}));

    HoroscopeManager::add(b, std::nullopt, true);
    HoroscopeManager::close(b, true); // not current: no switch
    EXPECT_EQ(r.take(), (QStringList{"onOpen B silent", "horoscope.opened", "onClose B", "horoscope.closed"}));

    // With the last chart gone there is nothing to switch to, so no onSwitch is announced and the
    // title falls back to the program's name.
    HoroscopeManager::close(a, true);
    EXPECT_EQ(HoroscopeManager::current(), nullptr);
    EXPECT_EQ(App::title(), QStringLiteral("Orvelle"));
    EXPECT_EQ(App::windowTitle(), QStringLiteral("Orvelle :: Orvelle"));
    EXPECT_EQ(r.take(), (QStringList{"onClose A", "horoscope.closed"}));

    HoroscopeManager::close(); // nothing open
    EXPECT_TRUE(r.take().isEmpty());

    for (const auto& h : {a, b, c})
        HoroscopeManager::add(h);
    r.take();
    // Closing everything announces each chart once in list order. No chart becomes current in
    // between, and the bus event horoscope.closed is not raised.
    HoroscopeManager::closeAll();
    EXPECT_TRUE(HoroscopeManager::isEmpty());
    EXPECT_EQ(HoroscopeManager::current(), nullptr);
    EXPECT_EQ(App::title(), QStringLiteral("Orvelle"));
    EXPECT_EQ(r.take(), (QStringList{"onClose A", "onClose B", "onClose C"}));
}

// A close that is not forced only asks. The listener must answer, either by setting cancel or by
// closing the chart itself with the forced call; with no answer the chart stays open.
TEST_F(Manager, BeforeCloseHandshake)
{
    const auto saved = chart("saved"), edited = chart("edited"), pair1 = chart("p1"), pair2 = chart("p2");
    edited->isModified = true;
    const auto pair = std::make_shared<SynastryHoroscope>(*pair1, *pair2);
    for (const HoroscopePtr& h : {HoroscopePtr(saved), HoroscopePtr(edited), HoroscopePtr(pair)})
        HoroscopeManager::add(h);

    int notices = 0;
    // Plays the part of the interface: it refuses a modified chart and closes an unmodified one.
    // The forced close inside raises no further notice, which the count at the end confirms.
    ScopedSubscription listener = CloseManager::onBeforeClose().listen([&](const BeforeCloseEventPtr& e) {
        ++notices;
        if (e->horoscope->isModified)
            e->cancel = true;
        else
            HoroscopeManager::close(e->horoscope, true);
    });

    // The pair is gone as soon as the call returns, with no events delivered in between.
    HoroscopeManager::close(pair); // a pair skips the notice
    EXPECT_EQ(openNames(), (QStringList{"saved", "edited"}));

    HoroscopeManager::close(saved);
    EXPECT_EQ(openNames().size(), 2) << "the close manager never closes the chart itself";
    QCoreApplication::sendPostedEvents(); // the notice and the reading of its answer
    EXPECT_EQ(openNames(), QStringList{"edited"});
    EXPECT_FALSE(log.contains(QStringLiteral("Close cancelled by a listener.")));

    HoroscopeManager::close(edited);
    QCoreApplication::sendPostedEvents(); // the notice and the reading of its answer
    EXPECT_EQ(openNames(), QStringList{"edited"});
    // A refused close leaves a line in the log; the accepted one above left none.
    EXPECT_TRUE(log.contains(QStringLiteral("Close cancelled by a listener.")));
    // One notice each for saved and edited.
    EXPECT_EQ(notices, 2);

    // Takes the only listener away, so that the next close gets no answer.
    listener.cancel();
    HoroscopeManager::close(edited); // nobody listens: the chart stays open
    QCoreApplication::sendPostedEvents(); // the notice and the reading of its answer
    EXPECT_EQ(openNames(), QStringList{"edited"});
}

TEST_F(Manager, SettingsChangeRecomputesTheCurrentChartAndEveryOtherOneWhenSwitchedTo)
{
    const auto a = stored("A"), b = stored("B");
    HoroscopeManager::open(a);
    HoroscopeManager::open(b);
    // The lunar node is the value to watch, because its longitude depends on the moonNodeType
    // setting changed below.
    const auto node = [](const RadixHoroscopePtr& h) { return h->result->planets[Planet::MOON_ASC_NODE]->longitude; };
    const double meanA = node(a), meanB = node(b);

    Recorder r;
    // Changing the setting does nothing by itself; the event that follows is what makes the
    // manager recompute.
    App::settings().moonNodeType = MoonNodeType::TRUE;
    Events::trigger(QStringLiteral("settings.changed"));
    // A recomputation in place: the current chart is announced as changed, with no switch, and the
    // chart in the background is not mentioned.
    EXPECT_EQ(r.take(), (QStringList{"onChange B", "horoscope.changed"}));
    EXPECT_NE(node(b), meanB);
    EXPECT_EQ(node(a), meanA) << "a background chart is recomputed only when it is shown";

    HoroscopeManager::switchTo(a);
    // Computed afresh under the new setting. The values may be compared exactly, since the same
    // calculation on the same fields gives the same number.
    const CalculationResult fresh = Calc::radixFromHoroscope(a->chartFields());
    EXPECT_EQ(node(a), fresh.planets[Planet::MOON_ASC_NODE]->longitude);
    EXPECT_NE(node(a), meanA);
}

TEST_F(Manager, SettingsChangeRecomputesAPairOnScreen)
{
    const auto a = stored("A"), b = stored("B");
    HoroscopeManager::open(a);
    HoroscopeManager::open(b);
    const auto pair = std::make_shared<SynastryHoroscope>(*a, *b);
    HoroscopeManager::add(pair);
    const auto node = [](const RadixHoroscopePtr& h) { return h->result->planets[Planet::MOON_ASC_NODE]->longitude; };
    // Both halves are read beforehand, since a recomputation that reached just one of them would
    // otherwise go unseen.
    const double meanInner = node(pair->inner), meanOuter = node(pair->outer);

    Recorder r;
    App::settings().moonNodeType = MoonNodeType::TRUE;
    Events::trigger(QStringLiteral("settings.changed"));
    // The pair is announced once, under its joint name, although two results changed.
    EXPECT_EQ(r.take(), (QStringList{"onChange A - B", "horoscope.changed"}));
    EXPECT_NE(node(pair->inner), meanInner);
    EXPECT_NE(node(pair->outer), meanOuter);
}

// A chart opened twice, and once in a pair: a save of one copy reaches the copies that hold no unsaved
// change, each announced once; a copy with unsaved changes keeps them.
TEST_F(Manager, ASavedChartReplacesItsOtherOpenCopiesThatHoldNoUnsavedChange)
{
    const RadixHoroscopePtr anna = stored(QStringLiteral("Anna"));
    // Three separate objects of one row, so a change to one does not show in the others until the
    // manager carries it over.
    const RadixHoroscopePtr first = RadixHoroscope::open(*anna->id);
    const RadixHoroscopePtr second = RadixHoroscope::open(*anna->id);
    const RadixHoroscopePtr third = RadixHoroscope::open(*anna->id);
    for (const RadixHoroscopePtr& copy : {first, second, third})
        HoroscopeManager::open(copy);
    const auto pair = std::make_shared<SynastryHoroscope>(*first, *stored(QStringLiteral("Béla")));
    // Added silently, so that third stays the current chart.
    HoroscopeManager::add(pair, std::nullopt, true);
    third->note = QStringLiteral("typed, not saved");
    third->isModified = true;
    // Delivers the announcements of the openings before the Recorder starts listening.
    drain();
    EXPECT_EQ(HoroscopeManager::openCopyOf(anna->id), third) << "the current copy first";
    // Without an id nothing matches, so a chart that has not been saved is not taken for another's
    // copy.
    EXPECT_EQ(HoroscopeManager::openCopyOf(std::nullopt), nullptr);

    Recorder r;
    first->setName(QStringLiteral("Anna Kiss"));
    first->tags = {QStringLiteral("work")};
    RadixHoroscope::save(first);
    // One round for the single copy and one for the pair, whose name is built from its halves and
    // follows the new one. The copy with unsaved changes gets no announcement.
    EXPECT_EQ(r.take(), (QStringList{"horoscope.saved", "onChange Anna Kiss", "horoscope.changed",
                                     "onChange Anna Kiss - Béla", "horoscope.changed", "onRecent"}));
    for (const RadixHoroscopePtr& copy : {second, pair->inner}) {
        EXPECT_EQ(copy->name(), QStringLiteral("Anna Kiss"));
        EXPECT_EQ(copy->tags, QStringList{"work"});
        EXPECT_FALSE(copy->isModified);
    }
    EXPECT_EQ(third->name(), QStringLiteral("Anna"));
    EXPECT_EQ(third->note, QStringLiteral("typed, not saved"));
    EXPECT_TRUE(third->isModified);

    // Stored among many and announced with them at once (an import), it reaches its copies the
    // same way, and the list is read once.
    first->setName(QStringLiteral("Anna K."));
    // saveAll stores without an event, so the event on the next line is the one that reaches the
    // manager.
    RadixHoroscope::saveAll({first});
    // The event carries the stored charts. Cili is not open and so brings no onChange, and two
    // charts still give a single onRecent.
    Events::trigger(QStringLiteral("horoscope.saved"), SavedCharts{stored(QStringLiteral("Cili")), first});
    EXPECT_EQ(r.take(), (QStringList{"horoscope.saved", "onChange Anna K.", "horoscope.changed",
                                     "onChange Anna K. - Béla", "horoscope.changed", "onRecent"}));
    EXPECT_EQ(second->name(), QStringLiteral("Anna K."));
    EXPECT_EQ(third->name(), QStringLiteral("Anna"));
}

// What a save leaves in the recent list is what reading the list gives then: names, order,
// and the charts a save brings into it or takes out of it.
TEST_F(Manager, AfterASaveTheRecentListIsWhatTheDatabaseGives)
{
    // What the manager holds at the moment. Id, name and city go into each line, so a stale value
    // in any of them makes the lists differ.
    const auto shown = [] {
        QStringList out;
        for (const RadixHoroscopePtr& h : HoroscopeManager::recent())
            out << QStringLiteral("%1 %2 %3").arg(*h->id).arg(h->name(), h->location.city);
        return out;
    };
    // The same lines from a new reading of the database, the standard that shown() is measured
    // against.
    const auto read = [] {
        QStringList out;
        for (const RadixHoroscopePtr& h : HoroscopeManager::getRecentList())
            out << QStringLiteral("%1 %2 %3").arg(*h->id).arg(h->name(), h->location.city);
        return out;
    };
    QList<qint64> ids;
    for (const char* n : {"Anna", "Béla", "Cili", "Dóra", "Ede", "Feri"})
        ids << *stored(QString::fromUtf8(n))->id;
    // Opened one after the other, a second apart: Feri's stamp is the newest.
    const QDateTime at = QDateTime::currentDateTime().addSecs(-100);
    // Stamps run from at for Anna to at + 5 s for Feri. With six charts and five places, Anna is
    // the one left out at the start.
    for (int i = 0; i < ids.size(); ++i) {
        // The two steps of an opening taken apart: the row is stamped here with a chosen time, and
        // openCalculated then takes the chart with that stamp and the result the test computed.
        HoroscopeManager::OpenStamp stamp = HoroscopeManager::stampOpened(ids[i], at.addSecs(i));
        const RadixHoroscopePtr chart = RadixHoroscope::open(ids[i]);
        chart->result = Calc::radixFromHoroscope(chart->chartFields());
        HoroscopeManager::openCalculated(chart, stamp);
    }
    drain();
    ASSERT_EQ(HoroscopeManager::recent().size(), 5);
    // Finds the open object of a row, so the cases save the very chart the manager holds.
    const auto openChart = [](qint64 id) { return HoroscopeManager::openCopyOf(id); };

    struct Case {
        const char* what;
        std::function<void()> save;
    };
    // The cases run in this order on one database, each starting from what the one before left
    // behind.
    const QList<Case> cases{
        {"renamed and moved", [&] {
             const RadixHoroscopePtr cili = openChart(ids[2]);
             cili->setName(QStringLiteral("Cili Nagy"));
             cili->location.city = QStringLiteral("Szeged");
             RadixHoroscope::save(cili);
         }},
        {"saved with an older opened stamp than its row's", [&] {
             // Feri's row has at + 5 s, the object now at - 50 s. The manager's list has to give
             // Feri the place that the database gives after the save.
             const RadixHoroscopePtr feri = openChart(ids[5]);
             feri->lastOpened = at.addSecs(-50);
             RadixHoroscope::save(feri);
         }},
        {"saved with a newer one, from below the list", [&] {
             // Anna's at + 50 s is later than Feri's at + 5 s, so the save has to bring in a chart
             // that was not in the list.
             const RadixHoroscopePtr anna = openChart(ids[0]);
             anna->lastOpened = at.addSecs(50);
             RadixHoroscope::save(anna);
         }},
        {"a new chart", [&] {
             // A chart that was not open and had no row: the save alone has to make it known to
             // the list.
             const RadixHoroscopePtr gizi = chart(QStringLiteral("Gizi"));
             gizi->lastOpened = at.addSecs(60);
             RadixHoroscope::save(gizi);
         }},
        {"saved again as its row stands", [&] { RadixHoroscope::save(openChart(ids[3])); }},
    };
    for (const Case& c : cases) {
        c.save();
        drain();
        EXPECT_EQ(shown(), read()) << c.what;
    }
    // Two lists could agree and both be wrong, so one entry is also checked by its contents.
    EXPECT_TRUE(shown().contains(QStringLiteral("%1 Cili Nagy Szeged").arg(ids[2])));
}

TEST_F(Manager, AllListsLightRecordsAndRefusesABadFilterBeforeAnySql)
{
    RadixHoroscopePtr h = chart(QStringLiteral("Zoé"));
    // The apostrophe would break a query that pasted the tag in unescaped; the filter further down
    // looks for the same tag.
    h->tags = {QStringLiteral("it's")};
    h->description = QStringLiteral("d");
    h->remoteId = 7;
    h->location = GeoLocation(QStringLiteral("London"), GeoPosition(-0.13, 51.5), QStringLiteral("GB"),
                              QStringLiteral("Europe/London"));
    // Saved with Zoé first, while the list gives Ádám first: the order comes from the names, with
    // Á sorted near A.
    RadixHoroscope::saveAll({h, chart(QStringLiteral("Ádám"))});
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // An empty zone name makes the reading fall back on the coordinates.
        db.exec("UPDATE horoscopes SET time_zone_name = '' WHERE name = 'Ádám'");
    }

    const QList<RadixHoroscopePtr> all = HoroscopeManager::all();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0]->name(), QStringLiteral("Ádám"));
    EXPECT_EQ(all[0]->location.timezone, QStringLiteral("Europe/Budapest")) << "derived from the coordinates";
    const RadixHoroscopePtr& z = all[1];
    EXPECT_EQ(*z->id, *h->id);
    EXPECT_EQ(z->remoteId, 7);
    EXPECT_EQ(z->tags, QStringList{QStringLiteral("it's")});
    EXPECT_EQ(z->description, QStringLiteral("d"));
    EXPECT_EQ(z->dateTime, h->dateTime);
    EXPECT_EQ(z->location.position, h->location.position);
    EXPECT_EQ(z->location.timezone, QStringLiteral("Europe/London"));

    EXPECT_EQ(HoroscopeManager::all(Json::parse(R"({"tags": ["it's"]})")).size(), 1);

    // Empties the log, so that the lines checked below belong to the refused call.
    log.clear();
    EXPECT_THROW(HoroscopeManager::all(Json::parse(R"({"logicGroups": [{"conditions": [{"type": "nope"}]}]})")),
                 Error);
    for (const QString& line : log)
        EXPECT_FALSE(line.startsWith(QLatin1String("Open:"))) << line.toStdString();
}

// What a long list shows its first rows from: all()'s order, names and tag marks without the
// records, and the records of some ids read apart, each at its id's place.
TEST_F(Manager, TheListOrderAloneIsAllsOrderAndRecordsComeByTheirIds)
{
    // Names that tie once folded, blanks, accents after their plain letter, a digit, no name.
    QList<RadixHoroscopePtr> charts;
    // The name and hour Anna, 9 appear twice, at places 1 and 9. Neither can settle the order of
    // those two, so both listings must break the tie in the same way.
    for (const auto& [name, hour] : std::initializer_list<std::pair<const char*, int>>{
             {"anna", 14}, {"Anna", 9}, {" Béla", 12}, {"Bela", 12}, {"Éva", 12}, {"Eva", 13}, {"1984", 12},
             {"", 12}, {"Zoé", 12}, {"Anna", 9}})
        charts << chart(QString::fromUtf8(name), hour);
    charts[1]->tags = {QStringLiteral("work")};
    charts[8]->tags = {QStringLiteral("x"), QStringLiteral("y")};
    RadixHoroscope::saveAll(charts);
    {
        // A row the list leaves out is in the order all the same, without a record.
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // 475 is no possible latitude in degrees, so all() drops the row while allOrder() still
        // gives its id.
        db.exec("UPDATE horoscopes SET lat_deg = 475 WHERE name = 'Eva'");
    }

    for (const Json& filter : {Json::object(), Json::parse(R"({"tags": ["work", "x"]})")}) {
        SCOPED_TRACE(filter.dump());
        const QList<RadixHoroscopePtr> all = HoroscopeManager::all(filter);
        const ChartListOrder order = HoroscopeManager::allOrder(filter);
        QList<qint64> ids;
        for (const RadixHoroscopePtr& h : all)
            ids << *h->id;
        // The order also holds ids that all() leaves out; they are removed before the comparison,
        // which is then about sequence alone.
        QList<qint64> listed = order.ids;
        listed.removeIf([&](qint64 id) { return !ids.contains(id); });
        EXPECT_EQ(listed, ids);
        // ids, names and tagged run in parallel: one index means the same chart in all three, so
        // their lengths must agree.
        ASSERT_EQ(order.names.size(), order.ids.size());
        ASSERT_EQ(order.tagged.size(), order.ids.size());
        for (const RadixHoroscopePtr& h : all) {
            const qsizetype at = order.ids.indexOf(*h->id);
            EXPECT_EQ(order.names[at], h->name());
            EXPECT_EQ(order.tagged[at], !h->tags.isEmpty());
        }
    }
    // Ten charts were saved, and the row with the impossible latitude is counted.
    EXPECT_EQ(HoroscopeManager::allOrder().ids.size(), 10);

    const ChartListOrder order = HoroscopeManager::allOrder();
    const qint64 eva = order.ids[order.names.indexOf(QStringLiteral("Eva"))];
    const qint64 zoe = order.ids[order.names.indexOf(QStringLiteral("Zoé"))];
    // Asks for a good row, an id that is not stored, the row with the bad latitude and a tagged
    // one, in an order unlike the list's.
    const QList<RadixHoroscopePtr> records = HoroscopeManager::records({zoe, 999999, eva, *charts[1]->id});
    // One place per id asked for, with null where there is no record, so a caller can match
    // records to ids by index.
    ASSERT_EQ(records.size(), 4);
    ASSERT_TRUE(records[0]);
    EXPECT_EQ(records[0]->name(), QStringLiteral("Zoé"));
    EXPECT_EQ(records[0]->tags, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_FALSE(records[1]) << "not stored";
    EXPECT_FALSE(records[2]) << "left out";
    ASSERT_TRUE(records[3]);
    EXPECT_EQ(records[3]->tags, QStringList{QStringLiteral("work")});
    EXPECT_TRUE(HoroscopeManager::records({}).isEmpty());
}
