// Damaged rows in the chart database: a row that makes no chart costs that chart alone. The
// list, the recent list and the start still serve every other chart.
#include "core/app.h"
#include "core/db.h"
#include "core/json.h"
#include "core/places/dms.h"
#include "core/errors.h"
#include "core/log.h"
#include "support/log_capture.h"
#include "core/settings/settings.h"
#include "storage/chart_list_query.h"
#include "storage/cities.h"
#include "storage/city_dto.h"
#include "storage/horoscope_manager.h"
#include "storage/life_event.h"
#include "storage/life_event_dto.h"
#include "storage/horoscopes.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>
#include <optional>

#include "support/chart_database.h"

using namespace orvelle;

namespace {

// Each row is a stored chart with one damaged column; the SET clause is a constant of the test.
struct BadRow {
    qint64 id;
    const char* set;
};
// The recent list takes the five opened last (109 to 113), reading them as the list does.
const BadRow kBadRows[] = {
    {101, "time_zone_type = 99"},                        // no such time-zone rule
    {102, "time_zone_type = 4294967296"},                // would read as 0 through a 32-bit read
    {103, "time_zone_offset = -2147483648"},             // the smallest integer as a manual offset
    {104, "lat_deg = 475"},                              // off the globe, with a zone name
    {105, "lat_deg = 475, time_zone_name = NULL"},       // the same without one
    {106, "date_time = 9.3e15"},                         // beyond the years a date holds
    {107, "date_time = 9.3e18"},                         // was listed at 1970-01-01
    {108, "date_time = 9e999"},                          // infinity
    {109, "lat_deg = 4294967343"},                       // 2^32 + 47: would read as 47
    {110, "long_deg = 1e300"},                           // no whole number at all
    {111, "time_zone_offset = 4294970896"},              // 2^32 + 3600: would read as 3600
    {112, "house_system = 4294967376"},                  // 2^32 + 80: would read as Placidus
    {113, "date_time = 'tegnap'"},                       // a text: would read as 1970-01-01
    {114, "gender_id = -4294967296"},                    // would read as 0
    {115, "calendar_type = 4294967296"},                 // would read as Julian
};

// Two sound charts, then the damaged rows as copies of the first with one column changed, all
// opened more recently than the sound ones.
void storeChartsWithBadRows()
{
    test::freshChartDatabase();
    QList<RadixHoroscopePtr> good;
    for (const char* name : {"Anna", "Béla"}) {
        RadixHoroscope::Options o;
        o.name = QString::fromUtf8(name);
        o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                                 QStringLiteral("Europe/Budapest"));
        o.tags = {QStringLiteral("family")};
        good << std::make_shared<RadixHoroscope>(ChartDateTime(1980, 3, 1, 12), std::move(o));
    }
    RadixHoroscope::saveAll(good);
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Transaction tx(db);
    db.exec("UPDATE horoscopes SET last_opened_on = 1000");
    for (const BadRow& row : kBadRows) {
        SQLite::Statement copy(db, "INSERT INTO horoscopes (id, name, date_time, calendar_type, time_zone_type, "
                                   "time_zone_name, time_zone_offset, city, country, long_deg, long_min, long_sec, "
                                   "lat_deg, lat_min, lat_sec, last_opened_on) SELECT ?, 'Bad ' || ?, date_time, "
                                   "calendar_type, time_zone_type, time_zone_name, time_zone_offset, city, country, "
                                   "long_deg, long_min, long_sec, lat_deg, lat_min, lat_sec, 2000 + ? FROM horoscopes "
                                   "WHERE name = 'Anna'");
        copy.bind(1, static_cast<int64_t>(row.id));
        copy.bind(2, static_cast<int64_t>(row.id));
        copy.bind(3, static_cast<int64_t>(row.id));
        copy.exec();
        db.exec(std::string("UPDATE horoscopes SET ") + row.set + " WHERE id = " + std::to_string(row.id));
        db.exec("INSERT INTO tags VALUES (" + std::to_string(row.id) + ", 'family')");
    }
    tx.commit();
}

QStringList namesOf(const QList<RadixHoroscopePtr>& charts)
{
    QStringList out;
    for (const RadixHoroscopePtr& h : charts)
        out << h->name();
    return out;
}

int linesWith(const QStringList& lines, const QString& words)
{
    int n = 0;
    for (const QString& l : lines)
        n += l.contains(words);
    return n;
}

class DamagedRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::setSettings(Settings());
        storeChartsWithBadRows();
        capture.emplace(lines);
    }
    void TearDown() override { capture.reset(); }
    QStringList lines;
    std::optional<test::LogCapture> capture;
};

} // namespace

TEST_F(DamagedRows, TheChartListLeavesOutEachBadRowWithOneLineAndKeepsTheRest)
{
    const QList<RadixHoroscopePtr> list = HoroscopeManager::all();
    EXPECT_EQ(namesOf(list), (QStringList{QStringLiteral("Anna"), QStringLiteral("Béla")}));
    for (const RadixHoroscopePtr& h : list) {
        EXPECT_EQ(h->dateTime, ChartDateTime(1980, 3, 1, 12));
        EXPECT_EQ(h->tags, QStringList{QStringLiteral("family")});
    }
    for (const BadRow& row : kBadRows) {
        SCOPED_TRACE(row.set);
        EXPECT_EQ(linesWith(lines, QStringLiteral("Chart list: chart %1 left out: ").arg(row.id)), 1);
        // Opening it is an error the page can show, not a crash or a chart of 1970.
        EXPECT_THROW(RadixHoroscope::open(row.id), Error);
    }
    // A filtered list too.
    EXPECT_EQ(HoroscopeManager::all(Json::parse(R"({"tags": ["family"]})")).size(), 2);
    // The sound charts open as before.
    EXPECT_EQ(RadixHoroscope::open(*list[0]->id)->name(), QStringLiteral("Anna"));
}

TEST_F(DamagedRows, ThreadedListSkipsBadRowsToo)
{
    // Enough rows for the list to be made on worker threads.
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Transaction tx(db);
        SQLite::Statement copy(db, "INSERT INTO horoscopes (id, name, date_time, time_zone_name, long_deg, lat_deg) "
                                   "VALUES (?, ?, 0, 'UTC', 19, 47)");
        for (int id = 1000; id < 6000; ++id) {
            copy.bind(1, id);
            copy.bind(2, "Bulk " + std::to_string(id));
            copy.exec();
            copy.reset();
        }
        db.exec("UPDATE horoscopes SET lat_deg = 475 WHERE id IN (1000, 3000, 5999)");
        tx.commit();
    }
    const QList<RadixHoroscopePtr> list = HoroscopeManager::all();
    EXPECT_EQ(list.size(), 2 + 5000 - 3);
    EXPECT_EQ(linesWith(lines, QStringLiteral("left out")), int(std::size(kBadRows)) + 3);
    for (const RadixHoroscopePtr& h : list)
        ASSERT_NE(*h->id, 3000);

    // A filter that keeps every chart reads them in one statement and makes the records on the
    // threads: the same list, tags and left-out rows.
    lines.clear();
    const QList<RadixHoroscopePtr> filtered =
        HoroscopeManager::all(Json::parse(R"({"logicGroups": [{"conditions": [{"type": "tag", "tag": "none", "negate": true}]}]})"));
    EXPECT_EQ(namesOf(filtered), namesOf(list));
    EXPECT_EQ(filtered.first()->tags, QStringList{QStringLiteral("family")});
    EXPECT_EQ(linesWith(lines, QStringLiteral("left out")), int(std::size(kBadRows)) + 3);
}

TEST_F(DamagedRows, TheRecentListSkipsThemAndStartUpComesUp)
{
    // Only damaged rows are among the five most recent.
    const QList<RadixHoroscopePtr> recent = HoroscopeManager::getRecentList();
    EXPECT_TRUE(recent.isEmpty()) << namesOf(recent).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(linesWith(lines, QStringLiteral("Recent list: chart")), 5);

    // Settings saved with a default place at latitude 475, and a chart stored there: the start
    // comes up, on the default settings.
    Json stored = Settings().toMap();
    stored["defaultLocation"]["position"]["latitude"] = 475.0;
    QSettings().setValue(QStringLiteral("settings"), jsonText(stored));
    App::setSupportPath(DB::folder());
    lines.clear();
    EXPECT_NO_THROW({
        App::loadSettings();
        HoroscopeManager::init();
    });
    EXPECT_EQ(App::settings().defaultLocation, Settings().defaultLocation);
    EXPECT_EQ(linesWith(lines, QStringLiteral("Settings could not be read")), 1);
    EXPECT_EQ(linesWith(lines, QStringLiteral("Recent list: chart")), 5);
    QSettings().remove(QStringLiteral("settings"));
    HoroscopeManager::reset();
}

TEST(BadLifeEvents, NumbersBeyondTheirFieldAreRefusedByName)
{
    const Json where = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QString(),
                                   QStringLiteral("Europe/Budapest"))
                           .toMap();
    const Json day = Json{{"year", 2001}, {"month", 9}, {"day", 11}, {"location", where}};
    auto with = [&](const char* key, const Json& value) {
        Json map = day;
        map[key] = value;
        return map;
    };
    Json farPlace = where;
    farPlace["timezoneOffset"] = std::numeric_limits<int>::min();
    const struct {
        Json map;
        const char* named;
    } cases[] = {
        {with("year", 4294969296LL), "year"}, // 2^32 + 2000 once read as 2000
        {with("month", 4294967297LL), "month"},
        {with("second", -4294967296LL), "second"},
        {with("analogies", Json::array({1, 0})), "analogies"},
        {with("analogies", Json::array({99})), "analogies"},
        {with("analogies", Json::array({-5})), "analogies"},
        {with("analogies", Json::array({4294967297LL})), "analogies"},
        {with("analogies", Json::parse("[18446744073709551615]")), "analogies"},
        {with("priority", 42), "priority"},
        {with("priority", 0), "priority"},
        {with("priority", 4294967297LL), "priority"},
        {with("aspectDirection", 4294967296LL), "aspectDirection"},
        {with("location", farPlace), "timezoneOffset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map.dump());
        try {
            LifeEvent::fromMap(c.map);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.named))) << e.what();
        }
    }
    EXPECT_EQ(LifeEvent::fromMap(with("analogies", Json::array({1, 12}))).analogies, (QList<int>{1, 12}));
    EXPECT_THROW(LifeEvent(ChartDateTime(2001, 9, 11), RadixHoroscope::defaultLocation(), {.priority = 4}), Error);
}

TEST(BadLifeEvents, AStoredOneIsLeftOutByNameAndTheChartOpensWithTheOthers)
{
    App::setSettings(Settings());
    storeChartsWithBadRows();
    const struct {
        const char* values; // analogies, priority, approaching, datetime
        const char* named;
    } cases[] = {
        {"'1,99', 1, 0, 0", "analogies"},
        {"'0', 1, 0, 0", "analogies"},
        {"'1', 42, 0, 0", "priority"},
        {"'1', 4294967297, 0, 0", "priority"},
        {"'1', 1, 4294967296, 0", "approaching"},
        {"'1', 1, 0, 'tegnap'", "datetime"},
    };
    SQLite::Database db = DB::open(DB::horoscopesFile);
    const qint64 anna = db.execAndGet("SELECT id FROM horoscopes WHERE name = 'Anna'").getInt64();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        db.exec("DELETE FROM life_events");
        db.exec("INSERT INTO life_events (horoscope_id, event, analogies, priority, approaching, datetime) VALUES (" +
                std::to_string(anna) + ", 'Wedding', '7', 2, 0, 1000000000)");
        db.exec(std::string("INSERT INTO life_events (horoscope_id, event, analogies, priority, approaching, datetime) "
                            "VALUES (") + std::to_string(anna) + ", 'Move', " + c.values + ")");
        QStringList lines;
        std::optional<test::LogCapture> capture(std::in_place, lines);
        const RadixHoroscopePtr chart = RadixHoroscope::open(anna);
        capture.reset();
        ASSERT_EQ(chart->lifeEvents.size(), 1);
        EXPECT_EQ(chart->lifeEvents[0]->name, QStringLiteral("Wedding"));
        ASSERT_EQ(linesWith(lines, QStringLiteral("left out")), 1);
        const QString line = lines.filter(QStringLiteral("left out")).first();
        EXPECT_TRUE(line.contains(QStringLiteral("Chart %1").arg(anna)) && line.contains(QLatin1String("\"Move\""))
                    && line.contains(QLatin1String(c.named)))
            << line.toStdString();
    }

    // A stored scheme is refused by name.
    for (const char* set : {"analogies = '5,13'", "priority = 42", "aspect_direction = 4294967296"}) {
        SCOPED_TRACE(set);
        db.exec("DELETE FROM life_event_schemes WHERE name = 'Broken'");
        db.exec("INSERT INTO life_event_schemes (name, analogies, determines, aspect_direction, priority) "
                "VALUES ('Broken', '5', 'A', 0, 1)");
        db.exec(std::string("UPDATE life_event_schemes SET ") + set + " WHERE name = 'Broken'");
        EXPECT_THROW(LifeEventDTO::all(db), Error);
    }
}

namespace {

// Four charts: 1 and 2 have the Sun in Aries, 3 and 4 in Taurus; no planet lies at 359.5 to 359.9.
void storeFourSuns()
{
    test::freshChartDatabase();
    SQLite::Database db = DB::open(DB::horoscopesFile);
    for (int id = 1; id <= 4; ++id) {
        db.exec("INSERT INTO horoscopes (id, name, date_time, time_zone_name, long_deg, lat_deg) VALUES (" +
                std::to_string(id) + ", 'C" + std::to_string(id) + "', 0, 'UTC', 19, 47)");
        const char* sign = id <= 2 ? "a" : "b";
        db.exec("INSERT INTO planet_positions VALUES (" + std::to_string(id) + ", 'A', " +
                (id <= 2 ? "10.0" : "40.0") + ", '" + sign + "', '" + sign + "', 1)");
    }
}

// A chain of groups, each negated and holding a costly condition that does not change the
// outcome before its subgroup; the innermost holds "the Sun in Aries". Built by moves: a copy of
// a deep tree recurses once per level.
Json chainOf(int groups)
{
    auto group = [](const char* op, Json first, Json second) {
        Json conditions = Json::array();
        conditions.push_back(std::move(first));
        if (!second.is_null())
            conditions.push_back(std::move(second));
        Json g = Json::object();
        g["type"] = "group";
        g["operator"] = op;
        g["negate"] = true;
        g["conditions"] = std::move(conditions);
        return g;
    };
    Json inner = group("AND", Json{{"type", "planetInZodiac"}, {"planet", "A"}, {"zodiac", "a"}}, Json());
    for (int level = 1; level < groups; ++level) {
        // No planet lies in the span: a condition always false, or negated always true.
        Json neutral = {{"type", "planetRange"}, {"mode", "between"}, {"fromZodiac", "l"}, {"fromDeg", 29.5},
                        {"toZodiac", "l"}, {"toDeg", 29.9}};
        const bool useOr = level % 2 == 1;
        if (!useOr)
            neutral["negate"] = true;
        inner = group(useOr ? "OR" : "AND", std::move(neutral), std::move(inner));
    }
    Json roots = Json::array();
    roots.push_back(Json{{"conditions", Json::array()}});
    roots.push_back(std::move(inner));
    Json filter = Json::object();
    filter["logicGroups"] = std::move(roots);
    return filter;
}

QList<qint64> idsOf(const Json& filter)
{
    QList<qint64> ids;
    for (const RadixHoroscopePtr& h : HoroscopeManager::all(filter))
        ids << *h->id;
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

TEST(DeepFilters, UpToThirtyTwoLevelsRunAndDeeperTreesAreRefusedBeforeAnySql)
{
    App::setSettings(Settings());
    storeFourSuns();
    const test::LogCapture quiet;
    // 33 groups: depths 0 to 32. An odd number of negations leaves the charts outside Aries.
    for (const int groups : {2, 3, 4, 5, 30, 32, 33}) {
        SCOPED_TRACE(groups);
        EXPECT_EQ(idsOf(chainOf(groups)), groups % 2 ? (QList<qint64>{3, 4}) : (QList<qint64>{1, 2}));
    }
    // With a tag clause before the groups too.
    Json tagged = chainOf(33);
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec("INSERT INTO tags VALUES (3, 'x'), (1, 'x')");
    }
    tagged["tags"] = Json::array({"x"});
    EXPECT_EQ(idsOf(tagged), QList<qint64>{3});

    for (const int groups : {34, 200000}) {
        SCOPED_TRACE(groups);
        try {
            ChartListQuery::where(chainOf(groups));
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("deeper than 32 levels"))) << e.what();
        }
    }
}

TEST(DamagedGazetteer, ALookupWithoutOneCreatesNothingAndStartUpInstallsItOverAnEmptyFile)
{
    DB::initPath();
    const QString file = DB::path(DB::citiesFile);
    QTemporaryDir assets;
    const QString asset = assets.filePath(QStringLiteral("cities.db"));
    {
        SQLite::Database db(asset.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, time_zone_name TEXT, "
                "latitude REAL, longitude REAL)");
        db.exec("INSERT INTO cities (name, country, time_zone_name, latitude, longitude) "
                "VALUES ('Győr', 'Hungary', 'Europe/Budapest', 47.68, 17.63)");
    }
    const test::LogCapture quiet;

    QFile::remove(file);
    EXPECT_THROW(Cities::nearest(47.68, 17.63), std::exception);
    EXPECT_FALSE(QFile::exists(file)) << "the lookup left a file behind";
    EXPECT_THROW(Cities::nearest(475.0, 17.63), Error);

    // What such a lookup used to leave (an empty file), and an empty database: both installed over.
    for (const bool sqliteHeader : {false, true}) {
        SCOPED_TRACE(sqliteHeader);
        QFile::remove(file);
        if (sqliteHeader) {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("PRAGMA user_version = 1");
        } else {
            QFile empty(file);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        Cities::init(asset);
        const auto place = Cities::nearest(47.68, 17.63);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->city, QStringLiteral("Győr"));
    }
    QFile::remove(file);
}

TEST(BadCoordinatesStored, APlaceOffTheGlobeIsNeverWritten)
{
    App::setSettings(Settings());
    test::freshChartDatabase();
    const test::LogCapture quiet;
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Moved");
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 3, 1, 12), std::move(o));
    chart->location.position.latitude = 475.0; // changed field by field after it was made
    EXPECT_THROW(RadixHoroscope::saveAll({chart}), Error);
    EXPECT_FALSE(chart->id);

    chart->location.position.latitude = 47.5;
    chart->lifeEvents << std::make_shared<LifeEvent>(ChartDateTime(2000, 1, 1), RadixHoroscope::defaultLocation());
    chart->lifeEvents.last()->location.position.longitude = -200.0;
    EXPECT_THROW(RadixHoroscope::saveAll({chart}), Error);
    SQLite::Database db = DB::open(DB::horoscopesFile);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 0);

    CityDTO city;
    city.name = QStringLiteral("Nowhere");
    city.latitude = DMS(475, 0, 0);
    SQLite::Database cities(":memory:", SQLite::OPEN_READWRITE);
    cities.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, time_zone_name TEXT, "
                "latitude REAL, longitude REAL)");
    EXPECT_THROW(city.save(cities), Error);
    EXPECT_EQ(cities.execAndGet("SELECT COUNT(*) FROM cities").getInt(), 0);
}
