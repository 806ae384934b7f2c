#include "calc/house_systems.h"
#include "core/app.h"
#include "core/chart/calculation_result.h"
#include "core/db.h"
#include "core/json.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "online/orvel_api_provider.h"
#include "online/sync.h"
#include "support/merge_gate.h"
#include "online/user.h"
#include "storage/chart_list_query.h"
#include "storage/chart_export.h"
#include "storage/chart_list_reader.h"
#include "storage/derived_rows.h"
#include "storage/events.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "storage/horoscopes.h"
#include "storage/horoscope_store.h"
#include "support/chart_database.h"
#include "support/fake_chart_service.h"
#include "support/fake_http_server.h"
#include "support/key_storage.h"
#include "support/manual_reply_timers.h"
#include "support/zip_archive.h"

#include <QDir>
#include <QMap>
#include <atomic>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>

using namespace orvelle;
using orvelle::test::FakeHttpServer;
using orvelle::test::ensureKeyStorage;
using orvelle::test::zipOf;

namespace {

Json place()
{
    return Json::parse(R"({"city":"Budapest","country":"HU","longitude":{"degree":19,"minute":2,"second":0},
                           "latitude":{"degree":47,"minute":30,"second":0}})");
}

Json chart(qint64 remoteId, const QString& name = QStringLiteral("Anna"))
{
    Json c = Json::object();
    c["id"] = remoteId;
    c["name"] = toStd(name);
    c["genderId"] = 2;
    c["location"] = place();
    c["calendar"] = "g";
    c["dateTime"] = 2450000.5;
    c["DST"] = 0;
    c["timezoneType"] = 0;
    c["timezone"] = 3600;
    c["modifiedOn"] = 1700000000;
    c["lastOpenedOn"] = 1700000001;
    c["description"] = "";
    c["note"] = "";
    c["tags"] = Json::array({"család"});
    Json event = Json::object();
    event["event"] = "Házasság";
    event["analogies"] = Json::array({1, 4});
    event["priority"] = 1;
    event["determining"] = "ab";
    event["approaching"] = 0;
    event["dateTime"] = 2451000;
    event["location"] = place();
    c["lifeEvents"] = Json::array({event});
    return c;
}

QByteArray bytes(const Json& j) { return QByteArray::fromStdString(j.dump()); }

class SyncMergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The merge computes each chart's search rows as a save does, with the default settings.
        App::setSettings(Settings());
        test::freshChartDatabase();
    }

    SQLite::Database db() { return DB::open(DB::horoscopesFile); }
    qint64 insertRow(std::optional<qint64> remote = std::nullopt)
    {
        SQLite::Database d = db();
        SQLite::Statement st(d, "INSERT INTO horoscopes (name, date_time, created_on, house_system, remote_id)"
                                " VALUES ('local', 1.0, 111, 79, ?)");
        if (remote)
            st.bind(1, int64_t(*remote));
        st.exec();
        return d.getLastInsertRowid();
    }
    int scalar(const QString& sql)
    {
        SQLite::Database d = db();
        return d.execAndGet(sql.toStdString()).getInt();
    }
    bool merge(const QList<std::pair<QString, QByteArray>>& entries)
    {
        SQLite::Database d = db();
        return Sync::merge(d, zipOf(entries));
    }
};

TEST_F(SyncMergeTest, OnlyFilesNamedDotHorAreCharts)
{
    EXPECT_TRUE(merge({{QStringLiteral("a/x.hor"), bytes(chart(900))},
                       {QStringLiteral("x.txt"), bytes(chart(901))},
                       {QStringLiteral("folder.hor/"), {}},
                       {QStringLiteral("X.HOR"), bytes(chart(902))}}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM horoscopes")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT remote_id FROM horoscopes")), 900);
    EXPECT_EQ(scalar(QStringLiteral("SELECT house_system FROM horoscopes")), 80) << "no letter: Placidus";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tags")), 1);
    SQLite::Database d = db();
    EXPECT_EQ(d.execAndGet("SELECT analogies FROM life_events").getString(), "1,4");
    EXPECT_EQ(d.execAndGet("SELECT time_zone_name FROM horoscopes").getString(), "");
}

TEST_F(SyncMergeTest, ALinkedEntryUpdatesItsLocalRowInPlace)
{
    const qint64 local = insertRow();
    const qint64 other = insertRow(55);
    RadixHoroscope::Options o;
    o.id = local;
    o.name = QStringLiteral("local");
    const auto open = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 3, 1, 12), std::move(o));
    HoroscopeManager::add(open, std::nullopt, true);
    Json c = chart(900, QStringLiteral("Frissített"));
    c["localId"] = local;
    ASSERT_TRUE(merge({{QStringLiteral("1.hor"), bytes(c)}}));
    EXPECT_EQ(open->remoteId, std::optional<qint64>(900)) << "the open chart carries the link";
    HoroscopeManager::closeAll();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM horoscopes")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT remote_id FROM horoscopes WHERE id = %1").arg(local)), 900);
    SQLite::Database d = db();
    EXPECT_EQ(d.execAndGet(QStringLiteral("SELECT name FROM horoscopes WHERE id = %1").arg(local).toStdString())
                  .getString(),
              "Frissített");
    EXPECT_EQ(scalar(QStringLiteral("SELECT created_on FROM horoscopes WHERE id = %1").arg(local)), 111)
        << "a stored row keeps its creation time";

    // A row linked already keeps its link; the entry then lands on a row of its own.
    Json again = chart(901);
    again["localId"] = other;
    ASSERT_TRUE(merge({{QStringLiteral("2.hor"), bytes(again)}}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT remote_id FROM horoscopes WHERE id = %1").arg(other)), 55);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM horoscopes")), 3);
}

TEST_F(SyncMergeTest, HouseSystemLetters)
{
    // A letter is matched upper-cased, but for "i", which our upload sends for Makransky's system;
    // without a letter a stored row keeps its system (the upload sends none for the Sun-based
    // ones) and a new row takes Placidus.
    struct Case {
        std::optional<int> stored; // none: no row yet
        Json letter;
        bool ok;
        int code;
    };
    const QList<Case> cases = {
        {79, Json("k"), true, 'K'},     {79, Json("i"), true, 'i'},  {79, Json("I"), true, 'I'},
        {79, Json("\u0131"), true, 'I'}, {'i', Json(nullptr), true, 'i'}, {1, Json(nullptr), true, 1},
        {std::nullopt, Json(nullptr), true, 'P'}, {79, Json("Z"), false, 79}, {79, Json("PP"), false, 79},
    };
    qint64 remote = 900;
    for (const Case& c : cases) {
        ++remote;
        if (c.stored) {
            const qint64 row = insertRow(remote);
            SQLite::Database d = db();
            d.exec(QStringLiteral("UPDATE horoscopes SET house_system = %1 WHERE id = %2").arg(*c.stored).arg(row)
                       .toStdString());
        }
        Json entry = chart(remote);
        entry["houseSystem"] = c.letter;
        SQLite::Database d = db();
        Sync::Refused refused;
        EXPECT_TRUE(Sync::merge(d, zipOf({{QStringLiteral("1.hor"), bytes(entry)}}), nullptr, &refused));
        EXPECT_EQ(refused.count, c.ok ? 0 : 1) << c.letter.dump();
        if (c.ok || c.stored) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT house_system FROM horoscopes WHERE remote_id = %1").arg(remote)),
                      c.code)
                << c.letter.dump();
        }
    }
}

// A chart whose field the tables or the program's reading refuse (a null, a value of the wrong
// kind, a key twice, in the chart, its events or the rows it carries) is refused alone and named,
// by its name or, when it has none that can be read, by its file; the charts beside it are
// stored, and a stored chart it would have changed stays as it was.
TEST_F(SyncMergeTest, AChartWithAFieldItsTablesRefuseIsRefusedAloneAndNamed)
{
    const Json planetRow = Json::parse(R"({"planet":"A","position":2.5,"zodiac":"x","decade":"y","house":1})");
    const Json aspectRow = Json::parse(R"({"planet1":"Q","planet2":"R","aspect":"M","angle":1.0,"ratio":0.5,
                                           "lowerPlanet":"Q","approaching":1,"parallel":null})");
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        QString named = QStringLiteral("Rossz");
    };
    const QList<Case> cases = {
        {"event's date null", [](Json& c) { c["lifeEvents"][0]["dateTime"] = nullptr; }},
        {"event's name null", [](Json& c) { c["lifeEvents"][0]["event"] = nullptr; }},
        {"event's priority null", [](Json& c) { c["lifeEvents"][0]["priority"] = nullptr; }},
        {"event's analogies no list", [](Json& c) { c["lifeEvents"][0]["analogies"] = 4; }},
        {"two events of one key", [](Json& c) { c["lifeEvents"].push_back(c["lifeEvents"][0]); }},
        {"events null", [](Json& c) { c["lifeEvents"] = nullptr; }},
        {"chart's date null", [](Json& c) { c["dateTime"] = nullptr; }},
        {"gender null", [](Json& c) { c["genderId"] = nullptr; }},
        {"latitude's degree null", [](Json& c) { c["location"]["latitude"]["degree"] = nullptr; }},
        {"no location", [](Json& c) { c.erase("location"); }},
        {"note an object", [](Json& c) { c["note"] = Json::object(); }},
        {"house system a number", [](Json& c) { c["houseSystem"] = 80; }},
        {"house system unknown", [](Json& c) { c["houseSystem"] = "Z"; }},
        {"tag null", [](Json& c) { c["tags"] = Json::array({nullptr}); }},
        {"tag twice", [](Json& c) { c["tags"] = Json::array({"a", "a"}); }},
        {"planet row's house null",
         [&](Json& c) {
             Json row = planetRow;
             row["house"] = nullptr;
             c["planetPositions"] = Json::array({row});
         }},
        {"house row's position null",
         [](Json& c) { c["housePositions"] = Json::parse(R"([{"house":1,"position":null}])"); }},
        {"house rows no list", [](Json& c) { c["housePositions"] = Json::parse(R"({"house":1,"position":1.0})"); }},
        {"aspect row an array", [](Json& c) { c["aspects"] = Json::array({Json::array({1})}); }},
        {"aspect row's angle a list",
         [&](Json& c) {
             Json row = aspectRow;
             row["angle"] = Json::array({1.0});
             c["aspects"] = Json::array({row});
         }},
        {"two aspects of one pair", [&](Json& c) { c["aspects"] = Json::array({aspectRow, aspectRow}); }},
        {"house lord row's house null",
         [](Json& c) { c["houseLordPositions"] = Json::parse(R"([{"lordType":"T","house":null,"inHouse":5}])"); }},
        {"no remote id", [](Json& c) { c.erase("id"); }, QStringLiteral("2.hor")},
    };
    const auto storedName = [&](qint64 remote) {
        SQLite::Database d = db();
        SQLite::Statement q(d, "SELECT name FROM horoscopes WHERE remote_id = ?");
        q.bind(1, int64_t(remote));
        return q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::freshChartDatabase();
        // The chart as an earlier sync stored it, with a planet row of the service's.
        Json before = chart(901, QStringLiteral("Régi"));
        before["planetPositions"] = Json::array({planetRow});
        ASSERT_TRUE(merge({{QStringLiteral("1.hor"), bytes(before)}}));
        const int rowsBefore = scalar(QStringLiteral("SELECT COUNT(*) FROM planet_positions"));

        Json bad = chart(901, QStringLiteral("Rossz"));
        c.spoil(bad);
        SQLite::Database d = db();
        QString reason;
        Sync::Refused refused;
        ASSERT_TRUE(Sync::merge(d,
                                zipOf({{QStringLiteral("1.hor"), bytes(chart(900, QStringLiteral("Anna")))},
                                       {QStringLiteral("2.hor"), bytes(bad)},
                                       {QStringLiteral("3.hor"), bytes(chart(902, QStringLiteral("Béla")))}}),
                                &reason, &refused))
            << reason.toStdString();
        EXPECT_EQ(refused.count, 1);
        EXPECT_EQ(refused.names, QStringList{c.named});
        EXPECT_EQ(storedName(900), QStringLiteral("Anna"));
        EXPECT_EQ(storedName(902), QStringLiteral("Béla"));
        EXPECT_EQ(storedName(901), QStringLiteral("Régi")) << "the stored chart stays as it was";
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM horoscopes")), 3);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tags")), 3);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM life_events")), 3);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM planet_positions h JOIN horoscopes c ON c.id = "
                                        "h.horoscope_id WHERE c.remote_id = 901")),
                  rowsBefore)
            << "nor its rows";
        for (const qint64 remote : {900, 901, 902})
            EXPECT_EQ(RadixHoroscope::open(scalar(QStringLiteral("SELECT id FROM horoscopes WHERE remote_id = %1")
                                                      .arg(remote)))
                          ->lifeEvents.size(),
                      1);
    }
}

// A chart file that is no chart is refused by its name in the archive; the rest are stored.
TEST_F(SyncMergeTest, AFileThatIsNoChartIsRefusedByItsName)
{
    for (const QByteArray& bad : {QByteArray("[1]"), QByteArray("{\"id\":9,\xff}"), QByteArray("{\"id\":")}) {
        SCOPED_TRACE(bad.constData());
        test::freshChartDatabase();
        SQLite::Database d = db();
        Sync::Refused refused;
        ASSERT_TRUE(Sync::merge(d, zipOf({{QStringLiteral("1.hor"), bytes(chart(900))}, {QStringLiteral("a/b.hor"), bad}}),
                                nullptr, &refused));
        EXPECT_EQ(refused.names, QStringList{QStringLiteral("a/b.hor")});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM horoscopes")), 1);
    }
}

// The names of the stored charts the detailed search finds with the Sun in the sign of this index.
QStringList sunIn(int signIndex)
{
    Json condition = Json::object();
    condition["type"] = "planetInZodiac";
    condition["planet"] = "A";
    condition["zodiac"] = toStd(Zodiac::fromIndex(signIndex).value());
    Json filter = Json::object();
    filter["logicGroups"] = Json::array({Json::object({{"conditions", Json::array({condition})}})});
    QStringList names;
    for (const RadixHoroscopePtr& h : ChartListReader::read(ChartListQuery::select(filter)))
        names << h->name();
    return names;
}

// Every chart the merge writes, new or changed, with or without the service's lists, is found by
// the detailed search by its own sky, as a saved chart is; house-lord rows of the service's other
// lord types stay as they came.
TEST_F(SyncMergeTest, EveryChartTheMergeWritesIsSearchedByItsOwnSky)
{
    const int capricorn = 9, cancer = 3;
    Json c = chart(900, QStringLiteral("Anna"));
    c["dateTime"] = 129600; // 1970-01-02 12:00
    ASSERT_TRUE(merge({{QStringLiteral("1.hor"), bytes(c)}}));
    EXPECT_EQ(sunIn(capricorn), QStringList{QStringLiteral("Anna")}) << "a chart that came without lists";
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM house_positions")), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM house_lord_positions WHERE lord_type = 'H'")), 0);

    // Another device moved the chart; the service sends no positions, but a lord row of its own type.
    c["dateTime"] = 489067200; // 1985-07-01 12:00
    c["houseLordPositions"] = Json::parse(R"([{"lordType":"T","house":1,"inHouse":5}])");
    ASSERT_TRUE(merge({{QStringLiteral("1.hor"), bytes(c)}}));
    EXPECT_EQ(sunIn(capricorn), QStringList()) << "not by its old sky";
    EXPECT_EQ(sunIn(cancer), QStringList{QStringLiteral("Anna")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT in_house FROM house_lord_positions WHERE lord_type = 'T' AND house = 1")), 5);

    // The rows are those a save of the chart writes.
    const RadixHoroscopePtr stored = RadixHoroscope::open(scalar(QStringLiteral("SELECT id FROM horoscopes")));
    const CalculationResult result = DerivedRows::compute(*stored);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM aspects")), result.aspects.size());
}

// The rows the service sends for a chart stay where no computed row takes their key (a house or
// planet the program does not compute, a lord of another type); every other row of the detailed
// search is the computed one, from the chart as stored (here the house system it kept when the
// service sent none).
TEST_F(SyncMergeTest, TheServicesRowsStayWhereNoComputedRowTakesTheirPlace)
{
    Json c = chart(900, QStringLiteral("Anna"));
    c["houseSystem"] = "K";
    ASSERT_TRUE(merge({{QStringLiteral("1.hor"), bytes(c)}}));
    c.erase("houseSystem");
    c["housePositions"] = Json::parse(R"([{"house":1,"position":1.5,"zodiac":"x","decade":"y"},
                                          {"house":0,"position":7.5,"zodiac":"x","decade":"y"}])");
    c["planetPositions"] = Json::parse(R"([{"planet":"A","position":2.5,"zodiac":"x","decade":"y","house":99},
                                           {"planet":"Z","position":3.5,"zodiac":"x","decade":"y","house":98}])");
    c["houseLordPositions"] = Json::parse(R"([{"lordType":"H","house":1,"inHouse":99},
                                              {"lordType":"T","house":1,"inHouse":5}])");
    c["aspects"] = Json::parse(R"([{"planet1":"Q","planet2":"R","aspect":"M","angle":1.0,"ratio":0.5,
                                    "lowerPlanet":"Q","approaching":1,"parallel":null}])");
    c["aspectPatterns"] = Json::parse(R"([{"pattern":"service","planets":"QR"}])");
    ASSERT_TRUE(merge({{QStringLiteral("1.hor"), bytes(c)}}));

    const qint64 id = scalar(QStringLiteral("SELECT id FROM horoscopes"));
    const RadixHoroscopePtr stored = RadixHoroscope::open(id);
    ASSERT_EQ(stored->houseSystem, HouseSystems::byLetter('K')->code);
    const CalculationResult result = DerivedRows::compute(*stored);
    SQLite::Database d = db();
    SQLite::Statement houses(d, "SELECT house, position FROM house_positions ORDER BY house");
    QList<std::pair<int, double>> expectedHouses{{0, 7.5}};
    for (const HouseCuspInfoPtr& cusp : result.houses)
        expectedHouses.append({cusp->house, cusp->longitude});
    QList<std::pair<int, double>> housesStored;
    while (houses.executeStep())
        housesStored.append({houses.getColumn(0).getInt(), houses.getColumn(1).getDouble()});
    EXPECT_EQ(housesStored, expectedHouses);

    SQLite::Statement planets(d, "SELECT planet, position FROM planet_positions ORDER BY planet");
    QMap<QString, double> expectedPlanets{{QStringLiteral("Z"), 3.5}};
    for (const PlanetInfoPtr& p : result.planets)
        expectedPlanets.insert(p->planet.value(), p->longitude);
    QMap<QString, double> planetsStored;
    while (planets.executeStep())
        planetsStored.insert(QString::fromStdString(planets.getColumn(0).getString()),
                             planets.getColumn(1).getDouble());
    EXPECT_EQ(planetsStored, expectedPlanets);

    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM house_lord_positions WHERE in_house = 99")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT in_house FROM house_lord_positions WHERE lord_type = 'T'")), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM aspects")), result.aspects.size());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM aspects WHERE planet1 = 'Q'")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM aspect_patterns WHERE pattern = 'service'")), 0);
}

// A chart the program could not open is never stored: one it cannot read (a year 0, as a client
// counting years astronomically writes 1 B.C.), one whose zone this machine's zone data lacks, one
// with a life event open would leave out (and the chart's next save delete). The rest of the reply
// is stored and opens with all its events; the refused one is named.
TEST_F(SyncMergeTest, AChartThatCannotOpenHereIsNotStoredAndIsNamed)
{
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
    };
    const QList<Case> cases = {
        {"year 0", [](Json& c) { c["dateTime"] = -62154043200.0; }}, // 0-06-01 12:00, proleptic Gregorian
        {"unknown zone", [](Json& c) { c["timezoneName"] = "Nowhere/Zone"; }},
        {"event's date no number", [](Json& c) { c["lifeEvents"][0]["dateTime"] = "x"; }},
        {"event's priority", [](Json& c) { c["lifeEvents"][0]["priority"] = 9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::freshChartDatabase();
        Json bad = chart(901, QStringLiteral("Nulla"));
        c.spoil(bad);
        Json good = chart(902, QStringLiteral("Béla"));
        SQLite::Database d = db();
        QString reason;
        Sync::Refused refused;
        ASSERT_TRUE(Sync::merge(d, zipOf({{QStringLiteral("1.hor"), bytes(bad)}, {QStringLiteral("2.hor"), bytes(good)}}),
                                &reason, &refused))
            << reason.toStdString();
        EXPECT_EQ(refused.count, 1);
        EXPECT_EQ(refused.names, QStringList{QStringLiteral("Nulla")});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM horoscopes")), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT remote_id FROM horoscopes")), 902);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tags")), 1) << "nothing of the refused chart stays";
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM life_events")), 1);
        EXPECT_EQ(ChartListReader::read(ChartListQuery::select(Json::object())).size(), 1);
        const RadixHoroscopePtr opened =
            RadixHoroscope::open(scalar(QStringLiteral("SELECT id FROM horoscopes WHERE remote_id = 902")));
        EXPECT_EQ(opened->lifeEvents.size(), 1);
    }
}

TEST_F(SyncMergeTest, ABrokenArchiveFailsBeforeAnyChange)
{
    SQLite::Database d = db();
    EXPECT_THROW(Sync::merge(d, QByteArray("not a zip")), std::exception);
}

TEST_F(SyncMergeTest, AChartLargerThanAnyChartIsRefusedBeforeAnyChange)
{
    // A few kilobytes of reply that would unpack to more than a chart file can hold.
    const QByteArray zip = zipOf({{QStringLiteral("1.hor"), bytes(chart(900))},
                                  {QStringLiteral("2.hor"), QByteArray(Sync::maxChartBytes + 1, '\0')}});
    ASSERT_LT(zip.size(), 100 * 1024);
    SQLite::Database d = db();
    EXPECT_THROW(Sync::merge(d, zip), std::exception);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM horoscopes")), 0);
}

// An entry of a few megabytes nested level upon level is refused as it is read, before its levels
// are built (8 MiB of "[" once held 660 MB); a chart's few levels read as ever.
TEST_F(SyncMergeTest, AnEntryNestedDeeperThanAChartIsRefusedWhileItIsRead)
{
    const qsizetype size = qsizetype(Sync::maxChartBytes);
    QByteArray objects;
    while (objects.size() < size)
        objects += "{\"a\":";
    objects.truncate(size);
    for (const QByteArray& deep : {QByteArray(size, '['), objects}) {
        SCOPED_TRACE(deep.left(8).constData());
        test::freshChartDatabase();
        SQLite::Database d = db();
        Sync::Refused refused;
        EXPECT_TRUE(Sync::merge(d, zipOf({{QStringLiteral("1.hor"), bytes(chart(900))}, {QStringLiteral("2.hor"), deep}}),
                                nullptr, &refused));
        EXPECT_EQ(refused.names, QStringList{QStringLiteral("2.hor")});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM horoscopes")), 1);
    }
}

// A service that answers with an endless body and no length, handed to the socket a piece at a
// time as it drains, so that the server itself holds next to nothing.
class EndlessReplyServer : public QObject {
public:
    EndlessReplyServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    qint64 sent() const { return m_sent; }
    // Whether a reply under way was ended by the other side; read from any thread.
    bool ended() const { return m_ended; }

private:
    void serve(QTcpSocket* socket)
    {
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { m_ended = true; });
        auto request = std::make_shared<QByteArray>();
        auto feed = [this, socket] {
            static const QByteArray piece(256 * 1024, 'x');
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < piece.size())
                m_sent += socket->write(piece);
        };
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request, feed] {
            *request += socket->readAll();
            const qsizetype headEnd = request->indexOf("\r\n\r\n");
            if (headEnd < 0 || request->isNull())
                return;
            qsizetype length = 0;
            for (const QByteArray& line : request->left(headEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (request->size() < headEnd + 4 + length)
                return;
            *request = QByteArray();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close\r\n\r\n");
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
            feed();
        });
    }

    QTcpServer m_server;
    std::atomic<qint64> m_sent = 0;
    std::atomic<bool> m_ended = false;
};

// The peak of resident memory since the last reset, in bytes.
qint64 peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

class SyncRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureKeyStorage();
        App::setSettings(Settings());
        test::freshChartDatabase();
        App::keyStorage().setValue(OrvelApiConfig::hostKey, server.url().toString());
        App::keyStorage().remove(Sync::lastKey);
        sub = Events::on([this](const Event& e) { raised << e.name; });
        User::id = 7;
        User::token = QStringLiteral("t");
    }
    void TearDown() override
    {
        User::id = 0;
        User::token.clear();
        sub.cancel();
        App::keyStorage().remove(OrvelApiConfig::hostKey);
        App::keyStorage().remove(Sync::lastKey);
    }
    std::optional<QString> runOnce(std::chrono::milliseconds timeout = OrvelApiConfig::transferTimeout)
    {
        bool ended = false;
        std::optional<QString> error;
        Sync::horoscopes(
            [&](const std::optional<QString>& e) {
                ended = true;
                error = e;
            },
            timeout);
        EXPECT_TRUE(Sync::inProgress());
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
        EXPECT_FALSE(Sync::inProgress());
        return error;
    }

    FakeHttpServer server;
    QStringList raised;
    Subscription sub;
};

TEST_F(SyncRunTest, AnEmptyReplyImportsNothingAndKeepsTheTime)
{
    App::keyStorage().setValue(Sync::lastKey, 2500);
    server.setReply({200, "", "application/zip"});
    EXPECT_FALSE(runOnce());
    EXPECT_EQ(App::keyStorage().value(Sync::lastKey).toLongLong(), 2500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return raised.contains(QStringLiteral("sync.ready")); }, 5000));
    EXPECT_TRUE(raised.contains(QStringLiteral("sync.started")));
    EXPECT_TRUE(server.requests().value(0).body.contains("name=\"after\"\r\n\r\n3\r\n"));
}

// Two seconds before the upload was taken: stamps are whole seconds, and a chart saved in the
// second the run began must still be later than it.
TEST_F(SyncRunTest, AMergedReplyStoresTheTimeTakenBeforeTheUpload)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    server.setReply({200, zipOf({{QStringLiteral("1.hor"), bytes(chart(900))}}), "application/zip"});
    EXPECT_FALSE(runOnce());
    const qint64 stored = App::keyStorage().value(Sync::lastKey).toLongLong();
    EXPECT_GE(stored, before - 2000);
    EXPECT_LE(stored, QDateTime::currentMSecsSinceEpoch() - 2000);
}

TEST_F(SyncRunTest, FailuresReachTheCaller)
{
    struct Case {
        const char* what;
        FakeHttpServer::Reply reply;
    };
    const QList<Case> cases = {
        {"status", {500, "", "text/plain"}},
        {"no zip", {200, "garbage", "application/zip"}},
    };
    for (const Case& c : cases) {
        server.setReply(c.reply);
        EXPECT_TRUE(runOnce()) << c.what;
        EXPECT_FALSE(App::keyStorage().contains(Sync::lastKey)) << c.what;
    }
}

// What the user can act on reaches the caller as the failure's text and as its reason: charts of
// the reply that cannot be read, by name, the rest merged.
TEST_F(SyncRunTest, ChartsRefusedByTheMergeAreNamedToTheCaller)
{
    Json zero = chart(901, QStringLiteral("Nulla"));
    zero["dateTime"] = -62154043200.0;
    server.setReply({200, zipOf({{QStringLiteral("1.hor"), bytes(zero)}, {QStringLiteral("2.hor"), bytes(chart(902))}}),
                     "application/zip"});
    std::optional<std::optional<QString>> outcome;
    QString reason;
    bool partly = false;
    Sync::horoscopes([&](const std::optional<QString>& e) {
        outcome = e;
        reason = Sync::failureReason();
        partly = Sync::partlyStored();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
    EXPECT_EQ(*outcome, Sync::refusedCharts(1, {1, {QStringLiteral("Nulla")}}));
    EXPECT_EQ(reason, Sync::refusedCharts(1, {1, {QStringLiteral("Nulla")}}));
    EXPECT_TRUE(partly) << "the rest was stored: a notice, not an error of the run";
    EXPECT_FALSE(Sync::partlyStored()) << "only while the callers are told";
    SQLite::Database d = DB::open(DB::horoscopesFile);
    EXPECT_EQ(d.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 1);
    EXPECT_TRUE(App::keyStorage().contains(Sync::lastKey)) << "the rest was merged";
}

// The notice of a partly refused reply says what was stored and what was not, in either language:
// how many were refused when it names fewer, and a few names, each cut to a line.
TEST(SyncNotice, APartlyRefusedReplySaysWhatWasStoredAndWhatWasNot)
{
    struct Case {
        const char* language;
        int stored;
        QStringList refused;
        QString text;
    };
    const QStringList seven = {QString(1000000, QLatin1Char('x')), QStringLiteral(" Kovács\n\tAnna "),
                               QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                               QStringLiteral("G")};
    const QString cut = QString(29, QLatin1Char('x')) + QChar(0x2026);
    const QList<Case> cases = {
        {"en", 2, seven,
         QStringLiteral("2 charts synchronised; 7 charts from the service cannot be read and were not stored; the "
                        "first 5: ")
             + cut + QStringLiteral(", Kovács Anna, C, D, E")},
        {"hu", 5000, seven,
         QStringLiteral("5\u00a0000 horoszkóp szinkronizálva; a szolgáltatástól érkezett horoszkópok közül 7 nem "
                        "olvasható, ezért nem került mentésre; az első 5: ")
             + cut + QStringLiteral(", Kovács Anna, C, D, E")},
        {"en", 3003, {QStringLiteral("Nulla")},
         QStringLiteral("3,003 charts synchronised; this chart from the service cannot be read and was not stored: "
                        "Nulla")},
        {"en", 1, {QStringLiteral("A"), QStringLiteral("B")},
         QStringLiteral("1 chart synchronised; these charts from the service cannot be read and were not stored: A, "
                        "B")},
        {"hu", 3003, {QStringLiteral("Nulla")},
         QStringLiteral("3\u00a0003 horoszkóp szinkronizálva; ez a szolgáltatástól érkezett horoszkóp nem olvasható, "
                        "ezért nem került mentésre: Nulla")},
        {"hu", 0, {QStringLiteral("A"), QStringLiteral("B")},
         QStringLiteral("0 horoszkóp szinkronizálva; ezek a szolgáltatástól érkezett horoszkópok nem olvashatók, ezért "
                        "nem kerültek mentésre: A, B")},
    };
    const QString before = App::currentLanguageCode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        App::setCurrentLanguageCode(QLatin1String(c.language));
        Texts::init();
        Sync::Refused refused;
        for (const QString& name : c.refused)
            refused.add(name);
        EXPECT_EQ(Sync::refusedCharts(c.stored, refused), c.text);
    }
    App::setCurrentLanguageCode(before);
    Texts::init();
}

// Charts left out of an upload are told as the refused ones are: how many when more than named,
// a few names, each cut to a line.
TEST(SyncNotice, ChartsLeftOutOfTheUploadAreCountedAndAFewNamed)
{
    const struct {
        const char* language;
        int count;
        QString text;
    } cases[] = {
        {"en", 1, QStringLiteral("This chart was not uploaded, since one of its life events cannot be sent as it is "
                                 "stored; it is kept here unchanged: Chart 1")},
        {"hu", 2, QStringLiteral("Ezek a horoszkópok nem kerültek feltöltésre, mert egy-egy életeseményük nem "
                                 "küldhető el úgy, ahogy tárolva van; itt változatlanul megmaradnak: Chart 1, Chart 2")},
        {"en", 7, QStringLiteral("7 charts were not uploaded, since a life event of each cannot be sent as it is "
                                 "stored; they are kept here unchanged; the first 5: Chart 1, Chart 2, Chart 3, "
                                 "Chart 4, Chart 5")},
        {"hu", 7, QStringLiteral("7 horoszkóp nem került feltöltésre, mert egy-egy életeseményük nem küldhető el úgy, "
                                 "ahogy tárolva van; ezek itt változatlanul megmaradnak; az első 5: Chart 1, Chart 2, "
                                 "Chart 3, Chart 4, Chart 5")},
    };
    const QString before = App::currentLanguageCode();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        App::setCurrentLanguageCode(QLatin1String(c.language));
        Texts::init();
        Sync::Refused leftOut;
        for (int i = 1; i <= c.count; ++i)
            leftOut.add(QStringLiteral("Chart %1").arg(i));
        EXPECT_EQ(Sync::leftOutOfUpload(leftOut), c.text);
    }
    App::setCurrentLanguageCode(before);
    Texts::init();
}

// The merge is a write of this program's own: the record of the last whole-file check follows it,
// so neither the next save nor the next start reads the whole file again. A file no check vouched
// for (the new one of a sign-in) is checked first, on the merge's thread.
TEST_F(SyncRunTest, TheMergeKeepsTheCheckRecordCurrent)
{
    QTemporaryDir preferences;
    HoroscopeStore::setCheckRecord(preferences.filePath(QStringLiteral("horoscopes.db.checked")));
    server.setReply({200, zipOf({{QStringLiteral("1.hor"), bytes(chart(900))}}), "application/zip"});
    for (const bool foundSound : {true, false}) {
        SCOPED_TRACE(foundSound ? "found sound at the start" : "never checked");
        test::freshChartDatabase();
        App::keyStorage().remove(Sync::lastKey);
        if (foundSound) {
            HoroscopeStore::checkAhead();
            ASSERT_FALSE(HoroscopeStore::needsCheckAhead());
        } else {
            ASSERT_FALSE(HoroscopeStore::vouchedNow());
        }
        EXPECT_FALSE(runOnce());
        SQLite::Database d = DB::open(DB::horoscopesFile);
        EXPECT_EQ(d.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 1);
        EXPECT_TRUE(HoroscopeStore::vouchedNow()) << "the next save checks nothing";
        EXPECT_FALSE(HoroscopeStore::needsCheckAhead()) << "the next start reads nothing";
    }
    HoroscopeStore::setCheckRecord(QString());
}

// A chart database that turns out damaged when the sync reads it goes aside as any read's does,
// and the sync says so. The last-sync stamp was the kept file's: the next run asks for everything,
// so that a service answering only what changed since then fills the new file whole.
TEST_F(SyncRunTest, ADamagedChartDatabaseIsKeptAsideToldAndTheNextRunAsksForEverything)
{
    App::keyStorage().setValue(Sync::lastKey, 2500);
    const QString file = DB::path(DB::horoscopesFile);
    {
        SQLite::Database d = DB::open(DB::horoscopesFile);
        d.exec("BEGIN");
        for (int i = 0; i < 300; ++i)
            d.exec("INSERT INTO horoscopes (name, date_time, created_on, modified_on, house_system) VALUES ('"
                   + std::string(200, 'n') + "', 1.0, 1, 1, 80)");
        d.exec("COMMIT");
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_TRUE(f.seek(size / 2));
    f.write(QByteArray(size / 2, '\x5a'));
    f.close();

    server.setReply({200, zipOf({{QStringLiteral("1.hor"), bytes(chart(900))}}), "application/zip"});
    std::optional<std::optional<QString>> outcome;
    QString reason;
    Sync::horoscopes([&](const std::optional<QString>& e) {
        outcome = e;
        reason = Sync::failureReason();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
    ASSERT_TRUE(*outcome);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(**outcome, reason);
    const QStringList aside = test::keptChartFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(reason.contains(aside.first())) << reason.toStdString();
    EXPECT_FALSE(App::keyStorage().contains(Sync::lastKey));
    QFile::remove(QDir(DB::folder()).filePath(aside.first()));

    server.setReply({200, "", "application/zip"});
    EXPECT_FALSE(runOnce());
    EXPECT_TRUE(server.requests().last().body.contains("name=\"after\"\r\n\r\n\r\n"))
        << server.requests().last().body.left(400).toStdString();
}

// A chart file replaced while a run waits for its reply (a sign-in's new file, a keep-aside) is
// not the file its stamp would describe: the reply is merged into it, and the next run asks for
// everything.
TEST_F(SyncRunTest, AFileReplacedDuringTheRunGetsNoStampFromIt)
{
    App::keyStorage().setValue(Sync::lastKey, 2500);
    server.setReply({200, zipOf({{QStringLiteral("1.hor"), bytes(chart(900))}}), "application/zip"});
    server.hold();
    std::optional<std::optional<QString>> outcome;
    Sync::horoscopes([&](const std::optional<QString>& e) { outcome = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000));
    EXPECT_TRUE(server.requests().first().body.contains("name=\"after\"\r\n\r\n3\r\n"));
    Horoscopes::setAside(QStringLiteral("replaced"));
    server.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
    EXPECT_FALSE(*outcome);
    SQLite::Database d = DB::open(DB::horoscopesFile);
    EXPECT_EQ(d.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 1);
    EXPECT_FALSE(App::keyStorage().contains(Sync::lastKey));

    server.setReply({200, "", "application/zip"});
    EXPECT_FALSE(runOnce());
    EXPECT_TRUE(server.requests().last().body.contains("name=\"after\"\r\n\r\n\r\n"));
}

TEST_F(SyncRunTest, SignedOutNothingIsSentAndNothingCountsAsASync)
{
    User::id = 0;
    server.setReply({200, zipOf({{QStringLiteral("1.hor"), bytes(chart(900))}}), "application/zip"});
    std::optional<std::optional<QString>> outcome;
    Sync::horoscopes([&](const std::optional<QString>& e) { outcome = e; });
    ASSERT_TRUE(outcome.has_value()) << "it ends at once";
    EXPECT_EQ(*outcome, Sync::signedOut);
    EXPECT_FALSE(Sync::inProgress());
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(raised.contains(QStringLiteral("sync.started")));
    EXPECT_FALSE(App::keyStorage().contains(Sync::lastKey));
}

TEST_F(SyncRunTest, ARunAgainstAPeerThatNeverAnswersFailsAndCanBeRetried)
{
    test::StallingServer stalling;
    App::keyStorage().setValue(OrvelApiConfig::hostKey, stalling.url().toString());
    const auto timeout = std::chrono::milliseconds(300);
    const std::optional<QString> error = runOnce(timeout);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, noAnswerWithin(timeout));
    EXPECT_FALSE(App::keyStorage().contains(Sync::lastKey));

    // The next run is not held behind the first.
    App::keyStorage().setValue(OrvelApiConfig::hostKey, server.url().toString());
    server.setReply({200, zipOf({{QStringLiteral("1.hor"), bytes(chart(900))}}), "application/zip"});
    EXPECT_FALSE(runOnce(timeout));
    EXPECT_TRUE(App::keyStorage().contains(Sync::lastKey));
}

// A peer that sends a byte now and then never lets the idle bound pass: the whole exchange has
// its own, and the run queued behind it goes next.
TEST_F(SyncRunTest, AnExchangeThatNeverEndsMeetsItsWholeLimitAndTheQueuedRunFollows)
{
    test::StallingServer stalling;
    App::keyStorage().setValue(OrvelApiConfig::hostKey, stalling.url().toString());
    test::ManualReplyTimers timers;
    QList<std::optional<QString>> outcomes;
    for (int i = 0; i < 2; ++i)
        Sync::horoscopes([&](const std::optional<QString>& e) { outcomes << e; }, OrvelApiConfig::transferTimeout,
                         timers.factory());
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stalling.accepted() == run; }, 10000));
        ASSERT_EQ(timers.fire(OrvelApiConfig::exchangeLimit), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == run; }, 10000));
        EXPECT_EQ(outcomes.last(), noAnswerWithin(OrvelApiConfig::exchangeLimit)) << "told as a sign-in's bound is";
    }
    EXPECT_FALSE(Sync::inProgress());
    EXPECT_FALSE(App::keyStorage().contains(Sync::lastKey));
}

TEST_F(SyncRunTest, CancelEndsTheExchangeAndTheRunQueuedBehindIt)
{
    test::StallingServer stalling;
    App::keyStorage().setValue(OrvelApiConfig::hostKey, stalling.url().toString());
    QList<std::optional<QString>> outcomes;
    for (int i = 0; i < 2; ++i)
        Sync::horoscopes([&](const std::optional<QString>& e) { outcomes << e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stalling.accepted() == 1; }, 10000));
    Sync::cancel();
    EXPECT_TRUE(outcomes.isEmpty()) << "after the call returns";
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 10000));
    EXPECT_EQ(outcomes, (QList<std::optional<QString>>{Sync::cancelled, Sync::cancelled}));
    EXPECT_FALSE(Sync::inProgress());
    QTest::qWait(0);
    EXPECT_EQ(stalling.accepted(), 1) << "the queued run never went out";

    // The next run is not held behind the cancelled one.
    App::keyStorage().setValue(OrvelApiConfig::hostKey, server.url().toString());
    server.setReply({200, zipOf({{QStringLiteral("1.hor"), bytes(chart(900))}}), "application/zip"});
    EXPECT_FALSE(runOnce());
}

// A reply of no stated length grows while it comes: it goes to disk as it arrives, so the program
// holds a piece of it at a time, not the 256 MiB that the reply may reach before it is refused.
TEST_F(SyncRunTest, AnEndlessReplyWithoutALengthIsRefusedWithoutBeingHeldInMemory)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers keep freed memory in quarantine, which the peak would count";
#endif
    EndlessReplyServer endless;
    App::keyStorage().setValue(OrvelApiConfig::hostKey, endless.url().toString());
    if (!resetPeakMemory())
        GTEST_SKIP() << "the kernel does not let the peak of resident memory be reset";
    const qint64 before = peakMemory();
    std::optional<std::optional<QString>> outcome;
    Sync::horoscopes([&](const std::optional<QString>& e) { outcome = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 120000));
    const qint64 grown = peakMemory() - before;
    const std::optional<QString> error = *outcome;
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, QStringLiteral("The reply is larger than allowed"));
    EXPECT_GT(endless.sent(), Sync::maxReplyBytes) << "the whole allowance came";
    std::cout << "peak grew by " << grown / (1024 * 1024) << " MiB during the reply\n";
    EXPECT_LT(grown, 64LL * 1024 * 1024);
    EXPECT_TRUE(QDir(QFileInfo(HoroscopeManager::exportChanges()).path())
                    .entryList({QStringLiteral("reply*")}, QDir::Files)
                    .isEmpty())
        << "the refused reply does not stay on disk";
}

// The same while the window's thread is held busy for seconds at a time as the reply comes, by a
// peer on a thread of its own: the cap holds where the reply is taken from the socket.
TEST_F(SyncRunTest, AnEndlessReplyIsCappedWhileTheWindowsThreadIsBusy)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers keep freed memory in quarantine, which the peak would count";
#endif
    QThread peer;
    QObject onPeer;
    onPeer.moveToThread(&peer);
    std::unique_ptr<EndlessReplyServer> endless;
    peer.start();
    QMetaObject::invokeMethod(
        &onPeer, [&] { endless = std::make_unique<EndlessReplyServer>(); }, Qt::BlockingQueuedConnection);
    App::keyStorage().setValue(OrvelApiConfig::hostKey, endless->url().toString());
    if (!resetPeakMemory())
        GTEST_SKIP() << "the kernel does not let the peak of resident memory be reset";
    const qint64 before = peakMemory();
    const QDir runFolder(QFileInfo(HoroscopeManager::exportChanges()).path());
    qint64 largest = 0;
    auto look = [&] {
        for (const QFileInfo& f : runFolder.entryInfoList({QStringLiteral("reply*")}, QDir::Files))
            largest = std::max(largest, f.size());
    };
    std::optional<std::optional<QString>> outcome;
    Sync::horoscopes([&](const std::optional<QString>& e) { outcome = e; });
    // Busy: no event of the window's thread is handled until the exchange has ended the reply
    // by itself (or the peer has sent far past the cap, where a cut that needs this thread fails).
    while (!endless->ended() && endless->sent() < 4 * Sync::maxReplyBytes)
        look();
    EXPECT_TRUE(endless->ended()) << "the reply was cut without the window's thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30000));
    look();
    const qint64 grown = peakMemory() - before;
    QThread* here = QThread::currentThread();
    QMetaObject::invokeMethod(
        &onPeer,
        [&] {
            endless.reset();
            onPeer.moveToThread(here);
        },
        Qt::BlockingQueuedConnection);
    peer.quit();
    peer.wait();
    ASSERT_TRUE(*outcome);
    EXPECT_EQ(**outcome, QStringLiteral("The reply is larger than allowed"));
    std::cout << "peak grew by " << grown / (1024 * 1024) << " MiB, the reply file reached "
              << largest / (1024 * 1024) << " MiB\n";
    EXPECT_LE(largest, Sync::maxReplyBytes);
    EXPECT_LT(grown, 64LL * 1024 * 1024);
}

TEST_F(SyncRunTest, ARequestDuringARunQueuesOneMore)
{
    server.setReply({200, "", "application/zip"});
    int ended = 0;
    Sync::horoscopes([&](const std::optional<QString>&) { ++ended; });
    Sync::horoscopes([&](const std::optional<QString>&) { ++ended; });
    Sync::horoscopes([&](const std::optional<QString>&) { ++ended; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 3 && !Sync::inProgress(); }, 10000));
    EXPECT_EQ(server.requests().size(), 2);
}

// A reply of many charts, and the merge held at its first write by a lock this test's own
// connection takes: merging() tells the window's thread saw the merge under way (the upload gone,
// the reply not yet).
class SyncMergeApartTest : public SyncRunTest {
protected:
    static constexpr int kCharts = 40;
    void SetUp() override
    {
        SyncRunTest::SetUp();
        QList<std::pair<QString, QByteArray>> entries;
        for (int i = 1; i <= kCharts; ++i)
            entries.append({QStringLiteral("%1.hor").arg(i), bytes(chart(1000 + i, QStringLiteral("Chart %1").arg(i)))});
        server.setReply({200, zipOf(entries), "application/zip"});
        lock = std::make_unique<SQLite::Database>(DB::open(DB::horoscopesFile));
        lock->exec("BEGIN IMMEDIATE");
    }
    void TearDown() override
    {
        lock.reset();
        SyncRunTest::TearDown();
    }
    static bool merging()
    {
        const QDir folder(ChartExport::temporaryFolder());
        return QFile::exists(folder.filePath(QStringLiteral("reply.zip")))
               && !QFile::exists(folder.filePath(QStringLiteral("export.zip")));
    }
    static int count(SQLite::Database& d, const char* sql) { return d.execAndGet(sql).getInt(); }

    std::unique_ptr<SQLite::Database> lock;
    std::optional<std::optional<QString>> outcome;
};

TEST_F(SyncMergeApartTest, TheWindowsThreadLetsTheMergeOnWhileItRuns)
{
    Sync::horoscopes([&](const std::optional<QString>& e) { outcome = e; });
    ASSERT_TRUE(QTest::qWaitFor([] { return merging(); }, 10000)) << "the window's thread was held by the merge";
    EXPECT_FALSE(outcome.has_value());
    // Handled by the window's thread while the merge waits for it.
    lock->exec("COMMIT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
    EXPECT_EQ(*outcome, std::nullopt);
    SQLite::Database d = DB::open(DB::horoscopesFile);
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM horoscopes"), kCharts);
    EXPECT_EQ(count(d, "SELECT COUNT(DISTINCT horoscope_id) FROM planet_positions"), kCharts);
    EXPECT_TRUE(App::keyStorage().contains(Sync::lastKey));
    QCoreApplication::processEvents();
    EXPECT_EQ(raised.count(QStringLiteral("sync.ready")), 1) << "announced once";
}

// The sign-out sets the file aside only once the merge has rolled back whole: the kept file
// holds the user's own chart and nothing half-merged, the new one nothing of the reply.
TEST_F(SyncMergeApartTest, ASignOutDuringTheMergeCancelsItAndLosesNothing)
{
    lock->exec("ROLLBACK");
    lock->exec("INSERT INTO horoscopes (name, date_time, created_on, modified_on, house_system)"
               " VALUES ('Mine', 1.0, 1, 1, 80)");
    lock->exec("BEGIN IMMEDIATE");
    Sync::horoscopes([&](const std::optional<QString>& e) { outcome = e; });
    ASSERT_TRUE(QTest::qWaitFor([] { return merging(); }, 10000)) << "the window's thread was held by the merge";
    const QString kept = User::signOut();
    lock->exec("ROLLBACK");
    lock.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
    EXPECT_EQ(*outcome, Sync::cancelled);
    ASSERT_FALSE(kept.isEmpty());
    {
        SQLite::Database aside(kept.toStdString());
        EXPECT_EQ(count(aside, "SELECT COUNT(*) FROM horoscopes"), 1);
        EXPECT_EQ(count(aside, "SELECT COUNT(*) FROM horoscopes WHERE name = 'Mine'"), 1);
    }
    SQLite::Database d = DB::open(DB::horoscopesFile);
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM horoscopes"), 0);
    EXPECT_FALSE(App::keyStorage().contains(Sync::lastKey));
    QFile::remove(kept);
}

TEST_F(SyncRunTest, ARunStartedBeforeASignOutStoresNothing)
{
    server.setReply({200, zipOf({{QStringLiteral("1.hor"), bytes(chart(900))}}), "application/zip"});
    bool ended = false;
    Sync::horoscopes([&](const std::optional<QString>&) { ended = true; });
    User::signOut();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    EXPECT_FALSE(App::keyStorage().contains(Sync::lastKey));
    SQLite::Database d = DB::open(DB::horoscopesFile);
    EXPECT_EQ(d.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 0);
}

// The user's saves and the sync against a service that keeps what it is sent: a save is never
// undone by the merge of an older reply, a chart never reaches the service twice, and a save
// during the merge neither fails on the lock nor waits for it.
class SyncAndSavesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureKeyStorage();
        App::setSettings(Settings());
        test::freshChartDatabase();
        App::keyStorage().setValue(OrvelApiConfig::hostKey, service.url().toString());
        App::keyStorage().remove(Sync::lastKey);
        User::id = 7;
        User::token = QStringLiteral("t");
    }
    void TearDown() override
    {
        gate->letGo();
        QTest::qWaitFor([] { return !Sync::inProgress(); }, 20000);
        HoroscopeManager::closeAll();
        User::id = 0;
        User::token.clear();
        App::keyStorage().remove(OrvelApiConfig::hostKey);
        App::keyStorage().remove(Sync::lastKey);
    }

    // A stored chart, open in the window's list.
    static RadixHoroscopePtr openChart(const QString& name)
    {
        RadixHoroscope::Options o;
        o.name = name;
        auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1990, 5, 17, 12, 1), std::move(o));
        RadixHoroscope::save(chart);
        HoroscopeManager::add(chart, std::nullopt, true);
        return chart;
    }
    static void stepAMinute(const RadixHoroscopePtr& chart)
    {
        chart->dateTime = chart->dateTime.addSecs(60);
        chart->isModified = true;
    }
    static std::optional<qint64> storedRemoteId(qint64 id)
    {
        SQLite::Database d = DB::open(DB::horoscopesFile);
        SQLite::Statement q(d, "SELECT remote_id FROM horoscopes WHERE id = ?");
        q.bind(1, static_cast<int64_t>(id));
        if (!q.executeStep() || q.getColumn(0).isNull())
            return std::nullopt;
        return q.getColumn(0).getInt64();
    }
    // The chart as the service's last upload carried it.
    static Json lastUploadOf(const test::FakeChartService& service, qint64 id)
    {
        for (const Json& c : service.uploads().value(service.uploads().size() - 1))
            if (c.at("id") == id)
                return c;
        return Json();
    }

    test::FakeChartService service;
    std::shared_ptr<test::MergeGate> gate = std::make_shared<test::MergeGate>();
};

// The first save's sync took its upload; the second save came before the service answered,
// whenever that is (the reply is held until the test lets it go).
TEST_F(SyncAndSavesTest, ASaveBeforeTheReplyIsWhatTheDatabaseTheOpenChartAndTheNextUploadHold)
{
    const RadixHoroscopePtr chart = openChart(QStringLiteral("Twice"));
    stepAMinute(chart);
    RadixHoroscope::save(chart);
    service.server().hold();
    std::optional<std::optional<QString>> first, second;
    Sync::horoscopes([&](const std::optional<QString>& e) { first = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.server().requests().size() == 1; }, 10000));

    stepAMinute(chart);
    RadixHoroscope::save(chart);
    const ChartDateTime saved = chart->dateTime;
    Sync::horoscopes([&](const std::optional<QString>& e) { second = e; });
    service.server().release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, 20000));
    EXPECT_EQ(*first, std::nullopt);
    EXPECT_EQ(*second, std::nullopt);

    EXPECT_EQ(RadixHoroscope::open(*chart->id)->dateTime, saved) << "the database";
    EXPECT_EQ(storedRemoteId(*chart->id), 7001) << "the reply's link is written all the same";
    EXPECT_EQ(chart->dateTime, saved) << "the open chart";
    EXPECT_EQ(chart->remoteId, 7001);
    ASSERT_EQ(service.uploads().size(), 2);
    const Json up = lastUploadOf(service, *chart->id);
    ASSERT_TRUE(up.is_object()) << "the next upload carries the second save";
    EXPECT_EQ(up.at("remoteId"), 7001);
    EXPECT_EQ(up.at("dateTime").get<double>(), HoroscopeStore::storedSeconds(saved));
    EXPECT_EQ(service.copiesOf(QStringLiteral("Twice")), 1);
    EXPECT_EQ(service.store().value(7001).at("dateTime").get<double>(), HoroscopeStore::storedSeconds(saved));
}

// A new chart goes up with a run whose reply holds many charts; the user saves it again while
// the merge runs (held before a chart, or after its commit and before the window's thread
// learns it). The save neither fails nor waits: it is made once the merge has let go, keeps
// the chart's link, and the chart reaches the service once.
TEST_F(SyncAndSavesTest, ASaveDuringTheMergeIsMadeAfterItAndTheChartReachesTheServiceOnce)
{
    for (const qsizetype at : {qsizetype(0), qsizetype(1), qsizetype(6), qsizetype(-1)}) {
        SCOPED_TRACE(at);
        test::freshChartDatabase();
        App::keyStorage().remove(Sync::lastKey);
        test::FakeChartService fresh;
        App::keyStorage().setValue(OrvelApiConfig::hostKey, fresh.url().toString());
        for (int i = 1; i <= 8; ++i)
            fresh.addOther(QStringLiteral("Other %1").arg(i));
        gate = std::make_shared<test::MergeGate>(at);

        const RadixHoroscopePtr chart = openChart(QStringLiteral("New"));
        std::optional<std::optional<QString>> first, second;
        Sync::horoscopes([&](const std::optional<QString>& e) { first = e; }, OrvelApiConfig::transferTimeout, {},
                         test::MergeGate::step(gate));
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->isReached(); }, 10000));

        stepAMinute(chart);
        const ChartDateTime stepped = chart->dateTime;
        bool savedNow = false;
        bool savedLater = false;
        try {
            RadixHoroscope::save(chart);
            savedNow = true;
        } catch (const SaveDuringMerge&) {
            EXPECT_TRUE(chart->isModified) << "kept unsaved until the merge has ended";
            HoroscopeStore::afterMerge([&] {
                RadixHoroscope::save(chart);
                savedLater = true;
            });
        }
        // Once the merge holds the file no save goes in; after its commit every one does.
        EXPECT_EQ(savedNow, at == -1);
        gate->letGo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value() && (savedNow || savedLater); }, 20000));
        EXPECT_EQ(*first, std::nullopt);
        // The save's own sync.
        Sync::horoscopes([&](const std::optional<QString>& e) { second = e; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, 20000));
        EXPECT_EQ(*second, std::nullopt);

        EXPECT_FALSE(chart->isModified);
        EXPECT_EQ(chart->remoteId, 7009);
        EXPECT_EQ(storedRemoteId(*chart->id), 7009);
        EXPECT_EQ(RadixHoroscope::open(*chart->id)->dateTime, stepped);
        const Json up = lastUploadOf(fresh, *chart->id);
        ASSERT_TRUE(up.is_object());
        EXPECT_EQ(up.at("remoteId"), 7009);
        EXPECT_EQ(fresh.copiesOf(QStringLiteral("New")), 1);
        EXPECT_EQ(fresh.store().size(), 9u);
        SQLite::Database d = DB::open(DB::horoscopesFile);
        EXPECT_EQ(d.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt(), 9);
        EXPECT_EQ(d.execAndGet("SELECT COUNT(DISTINCT remote_id) FROM horoscopes").getInt(), 9);
        HoroscopeManager::closeAll();
        App::keyStorage().setValue(OrvelApiConfig::hostKey, service.url().toString());
    }
}

} // namespace

// Charts holding life events the program cannot read: one goes up with them as stored, and its
// echo from the service neither is refused nor replaces them, so it is linked and goes up once;
// one whose unread event holds bytes the chart file cannot carry stays out of the upload, named.
TEST_F(SyncAndSavesTest, EventsThatCannotBeReadGoUpAsStoredOrKeepTheirChartHereNamed)
{
    const RadixHoroscopePtr anna = openChart(QStringLiteral("Anna"));
    const RadixHoroscopePtr bytes = openChart(QStringLiteral("Bytes"));
    const auto storedEvents = [](qint64 id) {
        SQLite::Database d = DB::open(DB::horoscopesFile);
        SQLite::Statement q(d, "SELECT * FROM life_events WHERE horoscope_id = ? ORDER BY event");
        q.bind(1, static_cast<int64_t>(id));
        QList<QByteArray> rows;
        while (q.executeStep())
            rows << test::storedRowBytes(q);
        return rows;
    };
    {
        SQLite::Database d = DB::open(DB::horoscopesFile);
        SQLite::Statement insert(d, "INSERT INTO life_events (horoscope_id, event, analogies, priority, approaching, "
                                    "datetime, city) VALUES (?1, 'Move', '4', 1, 0, 'x', NULL), "
                                    "(?1, 'Promotion', '10', 9, 0, 1100000000, NULL), "
                                    "(?1, 'Illness', '6,13', 3, 0, 1200000000, NULL), "
                                    "(?2, 'Trip', '9', 1, 0, 'x', CAST(X'50E96373' AS BLOB))");
        insert.bind(1, static_cast<int64_t>(*anna->id));
        insert.bind(2, static_cast<int64_t>(*bytes->id));
        insert.exec();
        // Touched long ago: only a run that asks for everything sends it.
        d.exec("UPDATE horoscopes SET modified_on = 1000, last_opened_on = 1000 WHERE id = "
               + std::to_string(*bytes->id));
    }
    anna->getLifeEvents();
    const QList<QByteArray> annaRows = storedEvents(*anna->id);
    const QList<QByteArray> bytesRows = storedEvents(*bytes->id);

    std::optional<std::optional<QString>> outcome;
    bool partly = false;
    Sync::horoscopes([&](const std::optional<QString>& e) {
        outcome = e;
        partly = Sync::partlyStored();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
    EXPECT_EQ(*outcome, Sync::leftOutOfUpload({1, {QStringLiteral("Bytes")}}));
    EXPECT_TRUE(partly) << "a notice to read, not an error of the run";

    ASSERT_EQ(service.uploads().size(), 1);
    ASSERT_EQ(service.uploads()[0].size(), 1) << "Bytes stays here";
    const Json up = lastUploadOf(service, *anna->id);
    QMap<std::string, Json> sent;
    for (const Json& e : up.at("lifeEvents"))
        sent[e.at("name").get<std::string>()] = e;
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent["Move"].at("dateTime"), "x");
    EXPECT_EQ(sent["Promotion"].at("priority"), 9);
    EXPECT_EQ(sent["Illness"].at("analogies"), Json::array({6, 13}));
    EXPECT_EQ(storedEvents(*anna->id), annaRows) << "the echo replaced none of them";
    EXPECT_EQ(storedEvents(*bytes->id), bytesRows);
    EXPECT_EQ(storedRemoteId(*anna->id), 7001);

    // Saved again, it goes up under its link: the service holds it once.
    stepAMinute(anna);
    RadixHoroscope::save(anna);
    outcome.reset();
    Sync::horoscopes([&](const std::optional<QString>& e) { outcome = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
    EXPECT_EQ(*outcome, std::nullopt);
    EXPECT_EQ(lastUploadOf(service, *anna->id).at("remoteId"), 7001);
    EXPECT_EQ(service.copiesOf(QStringLiteral("Anna")), 1);
    EXPECT_EQ(storedEvents(*anna->id), annaRows);
}
