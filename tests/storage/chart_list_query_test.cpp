#include "core/db.h"
#include "core/errors.h"
#include "core/log.h"
#include "storage/chart_list_query.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscopes.h"

#include <QFile>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "support/qt_print.h"

using namespace orvelle;

namespace {

Json parse(const char* text) { return Json::parse(text); }

// A small chart database: five charts with the derived rows the conditions read.
class ChartList : public ::testing::Test {
protected:
    void SetUp() override
    {
        DB::initPath();
        QFile::remove(DB::path(DB::horoscopesFile));
        Horoscopes::init();
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec(R"SQL(
            INSERT INTO horoscopes (id, name, date_time, time_zone_name) VALUES
                (1, 'bence', 100, 'Europe/Budapest'), (2, 'Adam', 200, 'Europe/Budapest'),
                (3, 'Ádám', 50, 'Europe/Budapest'), (4, '  Cecil', 10, 'Europe/Budapest'),
                (5, NULL, 0, 'Europe/Budapest'), (6, 'adam', 100, 'Europe/Budapest');
            INSERT INTO tags VALUES (1, 'B'), (1, 'O''Brien'), (1, 'say "hi"'), (2, 'A'), (3, 'A'), (3, 'B'),
                (6, ' spaced ');
            INSERT INTO planet_positions (horoscope_id, planet, position, zodiac, decade, house) VALUES
                (1, 'A', 135.5, 'e', 'i', 10),
                (2, 'A', 60.0, 'c', 'c', 3), (2, 'B', 100.0, 'd', 'd', 12), (2, 'C', 135.0, 'e', 'i', 4),
                (2, 'L', 280.0, 'j', 'b', 12),
                (4, 'A', 355.0, 'l', 'h', 1), (4, 'B', 5.0, 'a', 'a', 12),
                (6, 'L', 10.0, 'a', 'a', 2);
            INSERT INTO house_positions (horoscope_id, house, position, zodiac, decade) VALUES
                (1, 1, 40.5, 'b', 'f'), (2, 1, 350.5, 'l', 'h'), (4, 10, 200.0, 'g', 'g');
            INSERT INTO house_lord_positions VALUES (1, 'A', 5, NULL), (2, 'A', 5, 7);
            INSERT INTO aspects VALUES (4, 'A', 'B', 'M', 10, 0.5, 'A', -1, ''), (2, 'B', 'C', 'W', 178, 0.8, 'B', 1, '');
            INSERT INTO aspect_patterns VALUES (1, 'T''square', 'ABC'), (1, 'stellium', 'ABCD'), (2, 'stellium', 'EFG');
        )SQL");
    }

    QStringList names(const Json& filter)
    {
        QStringList out;
        for (const RadixHoroscopePtr& h : HoroscopeManager::all(filter))
            out << h->name();
        return out;
    }
};

} // namespace

TEST(ChartListQuerySql, WorkedExampleGivesItsExactClausesAndParameters)
{
    const SqlText w = ChartListQuery::where(parse(
        R"~({"tags": ["x"], "logicGroups": [{"conditions": [{"type": "planetInHouse", "planet": "A", "house": 10}]}]})~"));
    EXPECT_EQ(w.sql.toStdString(),
              "h.id IN (SELECT horoscope_id FROM tags WHERE tag IN (?)) AND ((h.id IN (SELECT horoscope_id FROM "
              "planet_positions WHERE planet = ? AND house = ?)))");
    ASSERT_EQ(w.params.size(), 3);
    EXPECT_EQ(std::get<QString>(w.params[0]), QStringLiteral("x"));
    EXPECT_EQ(std::get<QString>(w.params[1]), QStringLiteral("A"));
    EXPECT_EQ(std::get<qint64>(w.params[2]), 10);
}

TEST(ChartListQuerySql, ValuesNeverReachTheSqlText)
{
    const char* hostile = "x') OR 1=1; DROP TABLE horoscopes; --";
    Json filter = Json::object();
    filter["tags"] = Json::array({hostile});
    Json conditions = Json::array();
    for (const char* type : {"tag", "aspectPattern"})
        conditions.push_back({{"type", type}, {"tag", hostile}, {"pattern", hostile}});
    conditions.push_back({{"type", "planetInZodiac"}, {"planet", hostile}, {"zodiac", hostile}});
    conditions.push_back({{"type", "planetRange"}, {"mode", "gt"}, {"planet", hostile}, {"fromZodiac", hostile},
                          {"fromDeg", "1"}});
    conditions.push_back({{"type", "planetAspect"}, {"planet1", hostile}, {"aspect", hostile}});
    filter["logicGroups"] = Json::array({{{"conditions", conditions}}});
    const SqlText w = ChartListQuery::where(filter);
    EXPECT_FALSE(w.sql.contains(QStringLiteral("DROP"))) << w.sql.toStdString();
    EXPECT_EQ(w.sql.count(QLatin1Char('?')), w.params.size());
}

TEST(ChartListQuerySql, NegatedGroupAndNestedGroupParentheses)
{
    const SqlText w = ChartListQuery::where(parse(R"~({"logicGroups": [{"negate": true, "operator": "OR",
        "conditions": [{"type": "aspectPattern", "pattern": "p"},
                       {"type": "group", "conditions": [{"type": "tag", "tag": "t", "negate": true}]}]}]})~"));
    EXPECT_EQ(w.sql.toStdString(),
              "((NOT COALESCE((h.id IN (SELECT horoscope_id FROM aspect_patterns WHERE pattern = ?) OR "
              "(h.id NOT IN (SELECT horoscope_id FROM tags WHERE TRIM(tag) = ?))), 0)))");
}

TEST(ChartListQuerySql, UnreadableFiltersAreClearErrors)
{
    struct Case {
        const char* filter;
        const char* mentions;
    } cases[] = {
        {R"~({"logicGroups": [{"conditions": [{"type": "planetInStar", "planet": "A"}]}]})~", "unknown condition type"},
        {R"~({"logicGroups": [{"conditions": [{"type": "planetRange", "mode": "between", "fromZodiac": "a",
            "fromDeg": "ten", "toZodiac": "b", "toDeg": 3}]}]})~", "fromDeg"},
        {R"~({"logicGroups": [{"conditions": [{"type": "planetInDecade", "planet": "A", "decade": "a"}]}]})~", "decan"},
        {R"~({"logicGroups": [{"conditions": [{"type": "houseRange", "house": "1.5", "fromZodiac": "a",
            "fromDeg": 1, "toZodiac": "b", "toDeg": 3}]}]})~", "house"},
        {R"~({"logicGroups": [{"conditions": [{"type": "houseLordInHouse", "lordOf": "x"}]}]})~", "lordOf"},
        {R"~({"tags": "A"})~", "tags"},
        {R"~({"logicGroups": {"conditions": []}})~", "logicGroups"},
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "a", "negate": "yes"}]}]})~", "negate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        try {
            ChartListQuery::where(parse(c.filter));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.mentions))) << e.what();
        }
    }
}

TEST_F(ChartList, EmptyFilterListsEveryChartByTrimmedNameDateAndId)
{
    EXPECT_EQ(names(Json::object()), (QStringList{"", "adam", "Adam", "Ádám", "bence", "  Cecil"}));
}

TEST_F(ChartList, ConditionsSelectTheRightCharts)
{
    struct Case {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {R"~({"tags": ["A", "B"]})~", {"Adam", "Ádám", "bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "O'Brien"}]}]})~", {"bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "say \"hi\""}]}]})~", {"bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "spaced"}]}]})~", {"adam"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "aspectPattern", "pattern": "T'square"}]}]})~", {"bence"}},
        // An empty tag gives no SQL; the only group drops out and nothing is filtered.
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": ""}]}]})~",
         {"", "adam", "Adam", "Ádám", "bence", "  Cecil"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "planetInHouse", "planet": "A", "house": 10}]}]})~", {"bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "planetInHouse", "planet": "A", "house": 10,
            "negate": true}]}]})~", {"Adam", "  Cecil"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "planetInHouse", "house": 12, "negate": true}]}]})~",
         {"adam", "bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "planetInHouse", "house": 12}]}]})~", {"Adam", "  Cecil"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "planetInDecade", "decade": ")", "planet": "A"}]}]})~",
         {"bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "houseInDecade", "decade": "&"}]}]})~", {"bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "housePosition", "house": 1, "zodiac": "l"}]}]})~", {"Adam"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "planetRange", "fromZodiac": "l", "fromDeg": 20,
            "toZodiac": "a", "toDeg": "10"}]}]})~", {"  Cecil"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "planetRange", "planet": "", "mode": "gt",
            "fromZodiac": "e", "fromDeg": 15}]}]})~", {"bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "planetRange", "mode": "lt", "fromZodiac": "e",
            "fromDeg": 15.2, "negate": true}]}]})~", {"", "adam", "Ádám", "bence", "  Cecil"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "houseRange", "house": "1", "fromZodiac": "b",
            "fromDeg": 0, "toZodiac": "b", "toDeg": 29}]}]})~", {"bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "houseLordInHouse", "lordOf": 5}]}]})~", {"bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "houseLordInHouse", "lordOf": 5, "inHouse": 7}]}]})~",
         {"Adam"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "planetAspect", "planet2": "A", "aspect": "M"}]}]})~",
         {"  Cecil"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "planetAspect", "planet1": "C", "planet2": "B",
            "aspect": "W"}]}]})~", {"Adam"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "planetAspect", "aspect": "W"}]}]})~",
         {"", "adam", "Adam", "Ádám", "bence", "  Cecil"}},
        // Groups: OR unless "AND" exactly; items AND unless "OR".
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "A"}]},
                             {"conditions": [{"type": "tag", "tag": "B"}]}]})~", {"Adam", "Ádám", "bence"}},
        {R"~({"logicOperator": "AND", "logicGroups": [{"conditions": [{"type": "tag", "tag": "A"}]},
                             {"conditions": [{"type": "tag", "tag": "B"}]}]})~", {"Ádám"}},
        {R"~({"logicOperator": "and", "logicGroups": [{"conditions": [{"type": "tag", "tag": "A"}]},
                             {"conditions": [{"type": "tag", "tag": "B"}]}]})~", {"Adam", "Ádám", "bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "A"}, {"type": "tag", "tag": "B"}]}]})~",
         {"Ádám"}},
        {R"~({"logicGroups": [{"operator": "OR", "conditions": [{"type": "tag", "tag": "A"},
            {"type": "tag", "tag": "B"}]}], "tags": ["B"]})~", {"Ádám", "bence"}},
        {R"~({"logicGroups": [{"negate": true, "conditions": [{"type": "tag", "tag": "A"}]}]})~",
         {"", "adam", "bence", "  Cecil"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(names(parse(c.filter)), c.expected);
    }
}
