/*
 * Checks what saving a chart writes to the chart database and what opening it gives back. The
 * usual path is to build a chart, put a computed result on it, save it with save or saveAll, look
 * at the rows through a connection of the test's own, and open the chart again by its id to
 * compare. Other tests cover what surrounds a save: rollback after a failing statement, the event
 * raised afterwards, the log lines, the row's link to the service, and waiting while a merge holds
 * the file.
 */
#include "calc/aspect_patterns.h"
#include "calc/calc.h"
#include "core/app.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/settings/settings.h"
#include "storage/events.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "storage/horoscopes.h"
#include "storage_support.h"
#include "support/chart_database.h"
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSet>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <thread>

using namespace orvelle;
using orvelle::test::drain;

namespace {

// Opens a connection of its own for each query and closes it on return, so it counts what has been
// committed and not what a save is still writing.
int countInChartDb(const char* sql)
{
    SQLite::Database db = DB::open(DB::horoscopesFile);
    return db.execAndGet(sql).getInt();
}

// Quito lies 0.18° south: the whole degrees are 0, so the sign must survive in the smaller parts.
// The planets and the receding direction are set so that the test can see them come back.
LifeEventPtr event(const char* name, ChartDateTime at, QList<int> analogies, int priority)
{
    LifeEvent::Options o;
    o.name = QString::fromUtf8(name);
    o.analogies = std::move(analogies);
    o.priority = priority;
    o.determines = {Planet::SATURN, Planet::PLUTO};
    o.aspectDirection = LifeEventAspectDirection::RECEDING;
    return std::make_shared<LifeEvent>(at, GeoLocation(QStringLiteral("Quito"), GeoPosition(-78.5, -0.18), QStringLiteral("EC")), o);
}

// London, just west of Greenwich: the sign of the longitude lives on the minutes.
RadixHoroscopePtr london()
{
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Anna");
    o.description = QStringLiteral("leírás");
    o.note = QStringLiteral("<p>note</p>");
    o.genderId = 2;
    o.houseSystem = 75;
    o.location = GeoLocation(QStringLiteral("London"), GeoPosition(-0.13, 51.5), QStringLiteral("GB"),
                             QStringLiteral("Europe/London"));
    // The apostrophe checks that a tag is stored as data and does not end an SQL string.
    o.tags = {QStringLiteral("family"), QStringLiteral("O'Brien")};
    // Listed in neither priority nor date order, so the order seen after loading cannot simply be
    // the order of saving.
    o.lifeEvents = {event("Házasság", ChartDateTime(2015, 6, 1, 10, 0, 0), {7, 9}, 2),
                    event("Költözés", ChartDateTime(2010, 3, 1, 8, 0, 0), {3, 4}, 2),
                    event("Diploma", ChartDateTime(2012, 7, 1), {}, 1)};
    return std::make_shared<RadixHoroscope>(ChartDateTime(1990, 5, 17, 14, 30, 0), o);
}

// The tests compute the result themselves and put it on the chart before saving; the rows for
// houses, planets and aspects come from it.
CalculationResult computed(const RadixHoroscope& h)
{
    return Calc::radixFromHoroscope(h.chartFields());
}

class ChartStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        test::freshChartDatabase();
    }
};

} // namespace

TEST_F(ChartStore, SaveLoadAndSaveAgainKeepOneRowWithTheSameValues)
{
    RadixHoroscopePtr h = london();
    h->result = computed(*h);
    RadixHoroscope::saveAll({h});
    ASSERT_TRUE(h->id.has_value());

    {
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Statement row(db, "SELECT date_time, long_deg, long_min, long_sec, dst, time_zone_offset, created_on "
                              "FROM horoscopes WHERE id = ?");
    row.bind(1, static_cast<int64_t>(*h->id));
    ASSERT_TRUE(row.executeStep());
    EXPECT_EQ(row.getColumn(0).getDouble(), 642954600.0); // 1990-05-17 14:30 read as UTC
    EXPECT_EQ(row.getColumn(1).getInt(), 0);
    // 0.13° west is 0° 7' 48". A zero in the degrees cannot carry the minus, so the minutes do,
    // and the seconds stay positive.
    EXPECT_EQ(row.getColumn(2).getInt(), -7);
    EXPECT_DOUBLE_EQ(row.getColumn(3).getDouble(), 48.0);
    EXPECT_EQ(row.getColumn(4).getInt(), 1);  // British Summer Time
    EXPECT_EQ(row.getColumn(5).getInt(), 0);  // the zone's standard offset
    EXPECT_FALSE(row.getColumn(6).isNull()); // stamped by the database
    }

    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM house_positions"), 12);
    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM planet_positions"), h->result->planets.size());
    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM aspects"), h->result->aspects.size());
    // The patterns are not a field of the result, so the expected number is worked out from its
    // aspects and planets.
    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM aspect_patterns"),
              getAspectPatterns(h->result->aspects, h->result->planets).size());

    RadixHoroscopePtr loaded = RadixHoroscope::open(*h->id);
    EXPECT_EQ(loaded->name(), QStringLiteral("Anna"));
    EXPECT_EQ(loaded->description, h->description);
    EXPECT_EQ(loaded->note, h->note);
    EXPECT_EQ(loaded->genderId, 2);
    EXPECT_EQ(loaded->houseSystem, 75);
    EXPECT_EQ(loaded->dateTime, h->dateTime);
    EXPECT_EQ(loaded->location.position, h->location.position);
    EXPECT_EQ(loaded->location.timezone, QStringLiteral("Europe/London"));
    EXPECT_EQ(loaded->location.city, QStringLiteral("London"));
    // Compared as sets, because the order of the tags is not part of what is kept.
    EXPECT_EQ(QSet<QString>(loaded->tags.begin(), loaded->tags.end()),
              QSet<QString>(h->tags.begin(), h->tags.end()));
    // Opening does not rebuild the result from the stored positions; whoever needs one computes
    // it.
    EXPECT_FALSE(loaded->result.has_value());
    EXPECT_FALSE(loaded->isModified);
    ASSERT_TRUE(loaded->created.has_value());

    // Ordered by priority, then date-time; every event active, Quito still south of the equator.
    ASSERT_EQ(loaded->lifeEvents.size(), 3);
    EXPECT_EQ(loaded->lifeEvents[0]->name, QStringLiteral("Diploma"));
    EXPECT_EQ(loaded->lifeEvents[1]->name, QStringLiteral("Költözés"));
    EXPECT_EQ(loaded->lifeEvents[2]->name, QStringLiteral("Házasság"));
    EXPECT_TRUE(loaded->lifeEvents[0]->analogies.isEmpty());
    EXPECT_EQ(loaded->lifeEvents[2]->analogies, (QList<int>{7, 9}));
    EXPECT_EQ(loaded->lifeEvents[2]->determines, (QList<Planet>{Planet::SATURN, Planet::PLUTO}));
    EXPECT_EQ(loaded->lifeEvents[2]->aspectDirection, LifeEventAspectDirection::RECEDING);
    EXPECT_EQ(loaded->lifeEvents[2]->dateTime, ChartDateTime(2015, 6, 1, 10, 0, 0));
    EXPECT_EQ(loaded->lifeEvents[2]->location.position, GeoPosition(-78.5, -0.18));

    // Saved again without a result and without tags: one row; derived rows stay, tags go.
    loaded->tags.clear();
    // The tag rows are replaced by the chart's list, here empty. The position rows are left alone
    // because this chart has no result to replace them with.
    RadixHoroscope::saveAll({loaded});
    EXPECT_EQ(*loaded->id, *h->id);
    EXPECT_TRUE(loaded->lastModified.has_value());
    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM horoscopes"), 1);
    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM tags"), 0);
    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM house_positions"), 12);
    RadixHoroscopePtr again = RadixHoroscope::open(*h->id);
    // A second trip through the split degrees and the date column must not shift the values.
    EXPECT_EQ(again->dateTime, h->dateTime);
    EXPECT_EQ(again->location.position, h->location.position);
}

TEST_F(ChartStore, FailingStatementRollsBackEverythingAndRaisesNoSavedEvent)
{
    QStringList seen;
    ScopedSubscription sub = Events::on([&](const Event& e) { seen << e.name; });

    RadixHoroscopePtr fine = london();
    RadixHoroscopePtr clash = london();
    clash->isModified = true;
    // Same analogies and the same second: the life-event key rejects the second one.
    clash->lifeEvents = {event("a", ChartDateTime(2000, 1, 1), {1}, 1), event("b", ChartDateTime(2000, 1, 1), {1}, 2)};

    // fine comes first and could be stored on its own. The failure of clash has to undo it as
    // well, its id included, because one transaction covers both.
    EXPECT_THROW(RadixHoroscope::saveAll({fine, clash}), std::exception);
    EXPECT_FALSE(fine->id.has_value()) << "a rolled-back insert must not leave an id";
    EXPECT_FALSE(clash->id.has_value());
    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM horoscopes"), 0);
    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM tags"), 0);

    EXPECT_THROW(RadixHoroscope::save(clash), std::exception);
    // The flag stays set after a failure, so the chart still counts as unsaved.
    EXPECT_TRUE(clash->isModified);
    drain();
    EXPECT_FALSE(seen.contains(QStringLiteral("horoscope.saved")));

    // Works as a first insert, because the rollback left fine without an id.
    RadixHoroscope::save(fine);
    EXPECT_FALSE(fine->isModified);
    EXPECT_TRUE(seen.isEmpty()) << "raised after the call returns";
    drain();
    EXPECT_EQ(seen, QStringList{QStringLiteral("horoscope.saved")});
}

TEST_F(ChartStore, UpdateOfAChartThatIsNotStoredIsAnError)
{
    RadixHoroscopePtr ghost = london();
    // An id makes the save an update. No row has this one, and the save must report that instead
    // of inserting a new chart.
    ghost->id = 4242;
    EXPECT_THROW(RadixHoroscope::saveAll({ghost}), Error);
    EXPECT_EQ(*ghost->id, 4242);
    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM horoscopes"), 0);
    EXPECT_THROW(RadixHoroscope::open(4242), Error);
}

// The progress lines of a save name the person, the tags and the life events only at debug level.
// The detailed search's "House lord in house" reads what a save writes: the horizon house lords
// of the chart's result, null where the parity rule drops the ruler. Rows of another lord type
// (the sync's) stay as they came.
TEST_F(ChartStore, SavedChartsAreFoundByTheirHouseLords)
{
    // Runs the search with a single condition and returns the ids it finds. A missing house is
    // sent as an explicit null, which asks for charts whose ruler was dropped.
    auto idsWithLord = [](int house, std::optional<int> inHouse) {
        Json condition = Json::object();
        condition["type"] = "houseLordInHouse";
        condition["lordOf"] = house;
        condition["inHouse"] = inHouse ? Json(*inHouse) : Json(nullptr);
        Json group = Json::object();
        group["conditions"] = Json::array({condition});
        Json filter = Json::object();
        filter["logicGroups"] = Json::array({group});
        QSet<qint64> ids;
        for (const RadixHoroscopePtr& h : HoroscopeManager::all(filter))
            ids.insert(*h->id);
        return ids;
    };
    // Gives the expected lords from the same result that the save stores.
    auto lordsOf = [](const RadixHoroscope& h) {
        return Calc::houseLords(h.result->houses, h.result->planets, h.result->aspects);
    };

    RadixHoroscopePtr h = london();
    h->result = computed(*h);
    RadixHoroscope::saveAll({h});
    const HouseLords lords = lordsOf(*h);
    ASSERT_EQ(lords.size(), 12);
    for (const auto& [house, inHouse] : lords) {
        SCOPED_TRACE(house);
        EXPECT_TRUE(idsWithLord(house, inHouse).contains(*h->id));
        // A deliberately wrong question for each house: if the lord stands in a house, ask for
        // none; if there is none, ask for the house itself. The chart must not be found.
        const std::optional<int> other = inHouse ? std::optional<int>() : std::optional<int>(house);
        EXPECT_FALSE(idsWithLord(house, other).contains(*h->id));
    }
    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM house_lord_positions WHERE lord_type = 'H'"), 12);

    // Saved again at another time: its own rows follow the new result, the sync's row stays.
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // A row of lord type A, house 1 in house 11, which the next save has to leave in place.
        SQLite::Statement q(db, "INSERT INTO house_lord_positions VALUES (?, 'A', 1, 11)");
        q.bind(1, static_cast<int64_t>(*h->id));
        q.exec();
    }
    // Twelve hours earlier on the same day, which turns the houses and so changes the lords.
    h->dateTime = ChartDateTime(1990, 5, 17, 2, 30, 0);
    h->result = computed(*h);
    const HouseLords later = lordsOf(*h);
    ASSERT_NE(later, lords) << "the test wants a chart whose lords change";
    RadixHoroscope::saveAll({h});
    for (const auto& [house, inHouse] : later) {
        SCOPED_TRACE(house);
        EXPECT_TRUE(idsWithLord(house, inHouse).contains(*h->id));
    }
    // Still twelve: the second save replaced its own rows and did not add to them.
    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM house_lord_positions WHERE lord_type = 'H'"), 12);
    EXPECT_EQ(countInChartDb("SELECT in_house FROM house_lord_positions WHERE lord_type = 'A' AND house = 1"), 11);
}

TEST_F(ChartStore, SaveNamesThePersonOnlyInDebugLines)
{
    // One value each from the name, the tags and the life events.
    const QStringList personal{QStringLiteral("Anna"), QStringLiteral("O'Brien"), QStringLiteral("Házasság")};
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug on" : "defaults");
        test::freshChartDatabase();
        // The rule switches on the debug lines of the program's own categories; without it the
        // defaults apply.
        test::LogCapture capture(debug ? QStringLiteral("orvelle.*.debug=true") : QString());
        RadixHoroscopePtr h = london();
        h->result = computed(*h);
        RadixHoroscope::saveAll({h});

        // Expected in both rounds. It shows that the capture works, without which finding no
        // personal line would prove nothing.
        EXPECT_TRUE(capture.lines.contains(QStringLiteral("Committing transaction")));
        const bool named = std::any_of(capture.lines.begin(), capture.lines.end(), [&](const QString& line) {
            return std::any_of(personal.begin(), personal.end(), [&](const QString& p) { return line.contains(p); });
        });
        EXPECT_EQ(named, debug) << capture.lines.join('\n').toStdString();
        if (debug) {
            const QStringList expected{QStringLiteral("Inserting new horoscope: Anna"), QStringLiteral("Tag: O'Brien"),
                                       QStringLiteral("Life event: Házasság")};
            for (const QString& line : expected)
                EXPECT_TRUE(capture.lines.contains(line)) << line.toStdString();
        }
    }
}

TEST_F(ChartStore, AChartBeforeTheEraKeepsItsReadingAndItsStoredForm)
{
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Caesar");
    o.calendarType = CalendarType::Julian;
    o.timeZoneType = TimeZoneType::LMT;
    o.location = GeoLocation(QStringLiteral("Roma"), GeoPosition(12.5, 41.9), QStringLiteral("IT"));
    const ChartDateTime idesOfMarch(-44, 3, 15, 12, 0, 0, 0, CalendarType::Julian);
    auto h = std::make_shared<RadixHoroscope>(idesOfMarch, o);
    RadixHoroscope::saveAll({h});
    ASSERT_TRUE(h->id.has_value());

    // Stored as it always was: the fields as a Gregorian date whose year is the reading's -44 as it stands.
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Statement row(db, "SELECT date_time FROM horoscopes WHERE id = ?");
    row.bind(1, static_cast<int64_t>(*h->id));
    ASSERT_TRUE(row.executeStep());
    // 2440588 is the Julian day number of 1 January 1970. The days since then times 86400, plus
    // 43200 for noon, give the stored seconds, which are negative here.
    EXPECT_EQ(row.getColumn(0).getDouble(),
              double((julianDayNumber(-44, 3, 15, CalendarType::Gregorian) - 2440588) * 86400 + 12 * 3600));

    // The row holds the fields as if they were Gregorian, and the reading has to come back as
    // Julian with the same fields.
    EXPECT_EQ(RadixHoroscope::open(*h->id)->dateTime, idesOfMarch);
}

TEST_F(ChartStore, SavingOneHalfOfAPairKeepsTheStoredDescriptionAndNote)
{
    RadixHoroscopePtr first = london();
    first->description = QStringLiteral("leírás");
    first->note = QStringLiteral("<p>jegyzet</p>");
    first->result = computed(*first);
    RadixHoroscope::save(first);
    RadixHoroscopePtr second = london();
    second->result = computed(*second);

    // The pair is built from a chart opened from the database, so its inner half has the id of the
    // stored row and saving it updates that row.
    SynastryHoroscope pair(*RadixHoroscope::open(*first->id), *second);
    pair.inner->result = computed(*pair.inner);
    RadixHoroscope::save(pair.inner);

    RadixHoroscopePtr stored = RadixHoroscope::open(*first->id);
    EXPECT_EQ(stored->description, QStringLiteral("leírás"));
    EXPECT_EQ(stored->note, QStringLiteral("<p>jegyzet</p>"));
}

// The row's link to the service is the sync's: a save neither wipes it nor writes the stale one
// the chart may hold in memory, and the chart carries the row's link after it.
TEST_F(ChartStore, ASaveKeepsTheRowsLinkToTheServiceAndTakesItUp)
{
    // One round with no link in memory and one with a stale link, 5; neither may reach the row.
    for (const std::optional<qint64> inMemory : {std::optional<qint64>(), std::optional<qint64>(5)}) {
        SCOPED_TRACE(inMemory.value_or(0));
        const RadixHoroscopePtr h = london();
        RadixHoroscope::save(h);
        {
            SQLite::Database db = DB::open(DB::horoscopesFile);
            // Stands in for the sync, which writes the link while the chart in memory knows
            // nothing of it.
            db.exec("UPDATE horoscopes SET remote_id = 900 WHERE id = " + std::to_string(*h->id));
        }
        h->remoteId = inMemory;
        h->setName(QStringLiteral("Anna K."));
        RadixHoroscope::save(h);
        // The save also brings the chart in memory up to date with the row.
        EXPECT_EQ(h->remoteId, 900);
        const RadixHoroscopePtr stored = RadixHoroscope::open(*h->id);
        EXPECT_EQ(stored->remoteId, 900);
        EXPECT_EQ(stored->name(), QStringLiteral("Anna K."));
        test::freshChartDatabase();
    }
}

// While a merge holds the chart database, a save on the window's thread is refused at once and
// changes nothing, one on another thread waits for the merge to let go, and what was asked to
// follow the merge runs on the window's thread after it.
TEST_F(ChartStore, AMergeHoldingTheFileRefusesTheWindowsSaveAndHoldsAnothersUntilItLetsGo)
{
    const RadixHoroscopePtr h = london();
    RadixHoroscope::save(h);
    h->setName(QStringLiteral("Anna K."));
    h->isModified = true;
    // Held through a pointer, so that the test can end the merge at a chosen point and not at the
    // end of the scope.
    auto merge = std::make_unique<HoroscopeStore::MergeTurn>();
    ASSERT_TRUE(merge->held());
    // This thread is refused instead of made to wait, and the chart keeps its unsaved change.
    EXPECT_THROW(RadixHoroscope::save(h), SaveDuringMerge);
    EXPECT_TRUE(h->isModified);
    // Reading still works while the merge holds the file, and it gives the name from before the
    // refused save.
    EXPECT_EQ(RadixHoroscope::open(*h->id)->name(), QStringLiteral("Anna"));

    bool followed = false;
    HoroscopeStore::afterMerge([&] { followed = true; });
    // Atomic because the importer thread writes it while the test's thread may run.
    std::atomic<bool> imported = false;
    std::thread importer([&] {
        const RadixHoroscopePtr other = london();
        RadixHoroscope::saveAll({other});
        imported = true;
    });
    // Gives the follow-up a chance to run too early; it must still be held back, because the merge
    // has not ended.
    QCoreApplication::processEvents();
    EXPECT_FALSE(followed);
    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM horoscopes"), 1) << "the other thread's save waits";
    // Must come before the join: the importer waits for the merge, so joining first would block
    // both threads for good.
    merge.reset();
    importer.join();
    EXPECT_TRUE(imported);
    EXPECT_EQ(countInChartDb("SELECT COUNT(*) FROM horoscopes"), 2);
    // The follow-up comes through the event loop, so it runs once the loop is drained and not
    // inside the release.
    drain();
    EXPECT_TRUE(followed);
    // The save refused before now goes through, with the same chart and the same change.
    RadixHoroscope::save(h);
    EXPECT_FALSE(h->isModified);
}
