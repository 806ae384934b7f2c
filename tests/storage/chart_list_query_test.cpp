/*
 * Checks how a JSON chart filter turns into SQL and which charts it then lists, in which order.
 * The ChartListQuerySql tests need no database: they look at the clause text and bound parameters
 * that ChartListQuery gives, or at its errors. The ChartList tests run filters through
 * HoroscopeManager against a small seeded database, partly comparing the result with a single
 * statement read by ChartListReader. The ChartListLarge tests seed thousands of rows and recompute
 * the expected charts, tags and order from the same arithmetic that made the rows.
 */
#include "core/db.h"
#include "core/errors.h"
#include "core/json.h"
#include "storage/chart_list_query.h"
#include "storage/chart_list_reader.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscopes.h"

#include <QHash>
#include <functional>
#include <QSet>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>

#include "support/chart_database.h"
#include "support/qt_print.h"

using namespace orvelle;

namespace {

Json parse(const char* text) { return Json::parse(text); }

// A small chart database: five charts with the derived rows the conditions read.
class ChartList : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::freshChartDatabase();
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // The names differ by letter case, accent, leading spaces and NULL to exercise the sort.
        // Charts 3 and 5 have no planet rows, which shows whether a negated condition asks for a
        // row that differs or merely for the absence of a match. Positions sit on or near limits
        // used below, such as 135.0 and 135.5 around 15 degrees of e.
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

    // Runs the whole path from filter to records and keeps the listed order. Names come back as
    // stored, so the leading spaces of Cecil remain, and the NULL name reads as an empty text.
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
    // The tag filter and a logic group together show the joining AND, the parentheses of the group
    // list and those of the group itself.
    const SqlText w = ChartListQuery::where(parse(
        R"~({"tags": ["x"], "logicGroups": [{"conditions": [{"type": "planetInHouse", "planet": "A", "house": 10}]}]})~"));
    EXPECT_EQ(w.sql.toStdString(),
              "h.id IN (SELECT horoscope_id FROM tags WHERE TRIM(IFNULL(tag, '')) COLLATE LOCALIZED IN (?)) AND ((h.id IN (SELECT horoscope_id FROM "
              "planet_positions WHERE planet = ? AND house = ?)))");
    // Parameters must stand in the order of the question marks, as they are bound by position. The
    // size is asserted before the elements are read.
    ASSERT_EQ(w.params.size(), 3);
    EXPECT_EQ(std::get<QString>(w.params[0]), QStringLiteral("x"));
    EXPECT_EQ(std::get<QString>(w.params[1]), QStringLiteral("A"));
    // The house is held as an integer, not as text; std::get throws if the parameter holds another
    // type.
    EXPECT_EQ(std::get<qint64>(w.params[2]), 10);
}

TEST(ChartListQuerySql, ValuesNeverReachTheSqlText)
{
    // The quote and bracket would end a text literal and its list if the value were pasted into
    // the statement.
    const char* hostile = "x') OR 1=1; DROP TABLE horoscopes; --";
    Json filter = Json::object();
    filter["tags"] = Json::array({hostile});
    Json conditions = Json::array();
    // Both keys are set on each condition, so one object serves for either type.
    for (const char* type : {"tag", "aspectPattern"})
        conditions.push_back({{"type", type}, {"tag", hostile}, {"pattern", hostile}});
    conditions.push_back({{"type", "planetInZodiac"}, {"planet", hostile}, {"zodiac", hostile}});
    // The degree stays a readable number, since an unreadable one is an error and would end the
    // test before the SQL is looked at.
    conditions.push_back({{"type", "planetRange"}, {"mode", "gt"}, {"planet", hostile}, {"fromZodiac", hostile},
                          {"fromDeg", "1"}});
    conditions.push_back({{"type", "planetAspect"}, {"planet1", hostile}, {"aspect", hostile}});
    filter["logicGroups"] = Json::array({{{"conditions", conditions}}});
    const SqlText w = ChartListQuery::where(filter);
    EXPECT_FALSE(w.sql.contains(QStringLiteral("DROP"))) << w.sql.toStdString();
    // As many marks as parameters means that no value was dropped or written in place of its mark.
    EXPECT_EQ(w.sql.count(QLatin1Char('?')), w.params.size());
}

TEST(ChartListQuerySql, NegatedGroupAndNestedGroupParentheses)
{
    const SqlText w = ChartListQuery::where(parse(R"~({"logicGroups": [{"negate": true, "operator": "OR",
        "conditions": [{"type": "aspectPattern", "pattern": "p"},
                       {"type": "group", "conditions": [{"type": "tag", "tag": "t", "negate": true}]}]}]})~"));
    // In SQL, NOT NULL is again NULL, so a group that evaluates to NULL would leave a chart out of
    // the group and of its negation alike. COALESCE turns that NULL into 0, and the negation is
    // then true. The inner group keeps its own parentheses, and a negated tag becomes NOT IN,
    // which also takes charts without tags.
    EXPECT_EQ(w.sql.toStdString(),
              "((NOT COALESCE((h.id IN (SELECT horoscope_id FROM aspect_patterns WHERE pattern = ?) OR "
              "(h.id NOT IN (SELECT horoscope_id FROM tags WHERE TRIM(IFNULL(tag, '')) COLLATE LOCALIZED = ?))), 0)))");
}

TEST(ChartListQuerySql, AnOrAtTheTopIsReadAsItsTermsInAtMostTheClausesAsked)
{
    const std::string a = R"({"type": "tag", "tag": "a"})", b = R"({"type": "aspectPattern", "pattern": "b"})",
                      c = R"({"type": "planetInHouse", "house": 3})", d = R"({"type": "tag", "tag": "d"})";
    // Reads as a OR (b OR c) OR (d AND a). The inner OR dissolves into the outer one, which leaves
    // four terms: a, b, c and (d AND a).
    const std::string orOfFour = R"({"logicGroups": [{"operator": "OR", "conditions": [)" + a
        + R"(, {"operator": "OR", "conditions": [)" + b + "," + c + R"(]}, {"conditions": [)" + d + "," + a + "]}]}]}";
    // Here most is the upper limit handed to alternatives and clauses the number expected back.
    // Two groups split by default because groups are joined by OR, and joined by AND they stay one
    // clause. A negated OR stays whole, since NOT (a OR b) means that neither holds and has no OR
    // left to split. An empty tag gives no term, so only one is left. With four terms and a limit
    // of 3, some terms have to share a clause.
    struct Case {
        std::string filter;
        qsizetype most;
        qsizetype clauses;
    } cases[] = {
        {"{}", 4, 1},
        {R"({"logicGroups": [{"conditions": [)" + a + "]}, {\"conditions\": [" + b + "]}]}", 4, 2},
        {R"({"logicOperator": "AND", "logicGroups": [{"conditions": [)" + a + "]}, {\"conditions\": [" + b + "]}]}", 4, 1},
        {R"({"logicOperator": "AND", "logicGroups": [{"operator": "OR", "conditions": [)" + a + "," + b + "]}]}", 4, 2},
        {R"({"logicGroups": [{"negate": true, "operator": "OR", "conditions": [)" + a + "," + b + "]}]}", 4, 1},
        {R"({"logicGroups": [{"operator": "OR", "conditions": [{"type": "tag", "tag": ""}, )" + a + "]}]}", 4, 1},
        // Nested ORs are terms of the top one; an AND group is one term.
        {orOfFour, 4, 4},
        {orOfFour, 3, 3},
        {orOfFour, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const QList<SqlText> clauses = ChartListQuery::alternatives(Json::parse(c.filter), c.most);
        ASSERT_EQ(clauses.size(), c.clauses);
        // Where nothing is split, the clause must be the very text that where gives, so both ways
        // of reading stay one query.
        if (c.clauses == 1) {
            EXPECT_EQ(clauses.front().sql, ChartListQuery::where(Json::parse(c.filter)).sql);
        }
    }

    // The tag filter holds in each clause; values stay parameters.
    const QList<SqlText> tagged = ChartListQuery::alternatives(
        Json::parse(R"({"tags": ["x"], "logicGroups": [{"conditions": [)" + a + "]}, {\"conditions\": [" + c + "]}]}"), 4);
    ASSERT_EQ(tagged.size(), 2);
    for (const SqlText& clause : tagged) {
        // Each clause is read as a statement of its own, so one without the tag filter would let
        // in charts that the filter excludes.
        EXPECT_TRUE(clause.sql.startsWith(QStringLiteral("h.id IN (SELECT horoscope_id FROM tags"))) << clause.sql.toStdString();
        EXPECT_EQ(std::get<QString>(clause.params.front()), QStringLiteral("x"));
        EXPECT_EQ(clause.sql.count(QLatin1Char('?')), clause.params.size());
    }
}

TEST(ChartListQuerySql, UnreadableFiltersAreClearErrors)
{
    // The second field is a piece the message must contain, so that the user learns which key is
    // at fault. Numbers may come as text, but "ten" is no number and "1.5" is no house. A decade
    // is named by its symbol, so the stored letter "a" is refused.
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
            // Reached only if where accepted the filter; without this line a missing error would
            // pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.mentions))) << e.what();
        }
    }
}

TEST_F(ChartList, EmptyFilterListsEveryChartByTrimmedNameDateAndId)
{
    // The NULL name sorts first as an empty text. The names adam and Adam tie because letter case
    // is ignored, so the dates 100 and 200 decide. Ádám follows them although its date is 50, so
    // the accent does count. Cecil sorts under C, its leading spaces ignored.
    EXPECT_EQ(names(Json::object()), (QStringList{"", "adam", "Adam", "Ádám", "bence", "  Cecil"}));
}

TEST_F(ChartList, ConditionsSelectTheRightCharts)
{
    // Negation differs by type. A negated planetInHouse needs a row that lies elsewhere: for
    // planet A and house 10 it gives Adam and Cecil, but not charts without a row for A. A negated
    // planetRange takes all charts without a match, those without rows included. The modes gt and
    // lt stay within the named sign: above 15 degrees of e finds bence at 135.5, but neither
    // Adam's 135.0 nor Cecil's 355.0. From l 20 to a 10 the range runs through zero, from 350 to
    // 10.
    struct Case {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {R"~({"tags": ["A", "B"]})~", {"Adam", "Ádám", "bence"}},
        // The tag filter groups tags as the choosers do: trimmed, letter case ignored, accents kept.
        {R"~({"tags": ["SPACED"]})~", {"adam"}},
        {R"~({"tags": ["a"]})~", {"Adam", "Ádám"}},
        {R"~({"tags": ["o'brien"]})~", {"bence"}},
        {R"~({"tags": ["Á"]})~", {}},
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "O'Brien"}]}]})~", {"bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "say \"hi\""}]}]})~", {"bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "spaced"}]}]})~", {"adam"}},
        // The search's tag condition compares as the tag filter does: letter case ignored, accents kept.
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "SPACED"}]}]})~", {"adam"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "o'brien"}]}]})~", {"bence"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "a"}]}]})~", {"Adam", "Ádám"}},
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "Á"}]}]})~", {}},
        {R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "b", "negate": true}]}]})~",
         {"", "adam", "Adam", "  Cecil"}},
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
    // The lists are compared in order, so each case checks the sorting along with the selection.
    // Further rules the cases hold: houseLordInHouse without inHouse finds the row with NULL
    // there, not any house; planetAspect matches its two planets in either order; planetAspect
    // without a planet filters nothing; and the tags filter is joined to the groups by AND.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(names(parse(c.filter)), c.expected);
    }
}

// An OR read as several statements lists exactly what its one statement lists: the same records
// in the same order, each with its tags in the same order, and the same order alone.
TEST_F(ChartList, AnOrReadInPartsListsWhatItsOneStatementLists)
{
    // The terms overlap on purpose. In the first filter Ádám has both tags; in the second bence
    // matches by the pattern stellium and by the tag O'Brien. A chart found by two statements must
    // still be listed once. The third holds a planetAspect without a planet, a term that gives no
    // SQL, and a tag that no chart has.
    const char* const filters[] = {
        R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "A"}]},
                             {"conditions": [{"type": "tag", "tag": "B"}]}]})~",
        R"~({"tags": ["b", "spaced"], "logicGroups": [{"operator": "OR", "conditions": [
            {"type": "aspectPattern", "pattern": "stellium"}, {"type": "planetInHouse", "house": 12},
            {"operator": "OR", "conditions": [{"type": "tag", "tag": "O'Brien"}, {"type": "tag", "tag": "spaced"}]},
            {"conditions": [{"type": "planetRange", "fromZodiac": "l", "fromDeg": 20, "toZodiac": "a", "toDeg": 10}]},
            {"type": "planetInHouse", "planet": "A", "house": 10, "negate": true}]}]})~",
        R"~({"logicGroups": [{"conditions": [{"type": "tag", "tag": "B", "negate": true}]},
                             {"conditions": [{"type": "planetAspect", "aspect": "W"}]},
                             {"conditions": [{"type": "tag", "tag": "nothing"}]}]})~",
    };
    for (const char* text : filters) {
        SCOPED_TRACE(text);
        const Json filter = parse(text);
        // Guards the comparison: a filter that is not split would only be compared with itself.
        ASSERT_GT(ChartListQuery::alternatives(filter, 4).size(), 1);
        const QList<RadixHoroscopePtr> parts = HoroscopeManager::all(filter);
        // The reference is the whole filter as one statement, handed straight to the reader.
        const QList<RadixHoroscopePtr> whole = ChartListReader::read(ChartListQuery::select(filter));
        ASSERT_EQ(parts.size(), whole.size());
        for (qsizetype i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i]->toMap(), whole[i]->toMap()) << i;
            EXPECT_EQ(parts[i]->description, whole[i]->description) << i;
        }
        const ChartListOrder order = HoroscopeManager::allOrder(filter);
        // The order has its own statement, which reads no full records, so it is checked against
        // its own single-statement form.
        const ChartListOrder wholeOrder = ChartListReader::readOrder(ChartListQuery::selectOrder(filter));
        EXPECT_EQ(order.ids, wholeOrder.ids);
        EXPECT_EQ(order.names, wholeOrder.names);
        EXPECT_EQ(order.tagged, wholeOrder.tagged);
    }
}

// A filter of OR-ed subqueries hands the charts over in no id order; each record must still get
// its own tags, and a record kept after its list is dropped stays whole.
TEST_F(ChartList, RecordsCarryTheirOwnTagsWhateverOrderTheQueryGives)
{
    // Tag A gives charts 2 and 3, stellium 1 and 2, house 1 gives 4, and spaced gives 6. Chart 2
    // comes up twice, and chart 5 not at all.
    const Json filter = parse(R"~({"logicGroups": [{"operator": "OR", "conditions": [
        {"type": "tag", "tag": "A"}, {"type": "aspectPattern", "pattern": "stellium"},
        {"type": "planetInHouse", "house": 1}, {"type": "tag", "tag": "spaced"}]}]})~");
    RadixHoroscopePtr kept;
    {
        // The list lives only within this block, so the checks on kept after it run when the other
        // records have been let go.
        QHash<QString, QStringList> tags;
        for (const RadixHoroscopePtr& h : HoroscopeManager::all(filter)) {
            // Sorted because this test asks which tags a record has, not in which order they come.
            QStringList sorted = h->tags;
            sorted.sort();
            tags.insert(h->name(), sorted);
            if (h->name() == QLatin1String("bence"))
                kept = h;
        }
        // This count also proves that Cecil was listed, since value() gives an empty list for a
        // missing name just as for a chart without tags. The keys adam and Adam stay apart because
        // QString compares letter case.
        EXPECT_EQ(tags.size(), 5);
        EXPECT_EQ(tags.value("bence"), (QStringList{"B", "O'Brien", "say \"hi\""}));
        EXPECT_EQ(tags.value("Adam"), QStringList{"A"});
        EXPECT_EQ(tags.value("Ádám"), (QStringList{"A", "B"}));
        EXPECT_EQ(tags.value("  Cecil"), QStringList{});
        // The filter trims a tag to compare it, but the record keeps its spaces as stored.
        EXPECT_EQ(tags.value("adam"), QStringList{" spaced "});
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name(), QStringLiteral("bence"));
    EXPECT_EQ(kept->tags.size(), 3);
    EXPECT_EQ(*kept->id, 1);
}

// A list long enough to be made on several threads: every chart once, in order, with its own
// tags and place, also when the filter hands the rows over in no id order.
TEST(ChartListLarge, ManyChartsComeOnceInOrderWithTheirOwnTags)
{
    test::freshChartDatabase();
    constexpr int kCharts = 9000;
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // One transaction for the whole seeding; otherwise SQLite would commit after each insert,
        // which is far slower.
        SQLite::Transaction tx(db);
        SQLite::Statement chart(db, "INSERT INTO horoscopes (id, name, date_time, city, time_zone_name, long_deg) "
                                    "VALUES (?, ?, ?, ?, 'Europe/Budapest', ?)");
        SQLite::Statement tag(db, "INSERT INTO tags VALUES (?, ?)");
        SQLite::Statement pattern(db, "INSERT INTO aspect_patterns VALUES (?, 'stellium', 'ABC')");
        const char* const names[] = {"Ödön", "ádám", "Béla", "  Éva", "Zoë", "adam"};
        for (int id = 1; id <= kCharts; ++id) {
            chart.bind(1, id);
            // A name repeats every 150 ids, so 60 charts share each name and the date has to order
            // them. Charts 1 and 151 are both "ádám 1"; their dates are 37 and 32, so 151 comes
            // first.
            chart.bind(2, std::string(names[id % 6]) + " " + std::to_string(id % 50));
            chart.bind(3, double((id * 37) % 101));
            chart.bind(4, "City " + std::to_string(id % 9));
            chart.bind(5, id % 90);
            chart.exec();
            // A statement that has run must be reset before new values can be bound to it.
            chart.reset();
            // A chart gets none, one or two tags. Chart 11 gets two, since 11 % 3 is 2, and they
            // are t1-0 and t1-1, since 11 % 5 is 1. Tags handed to the wrong record would
            // therefore mostly show.
            for (int t = 0; t < id % 3; ++t) {
                tag.bind(1, id);
                tag.bind(2, "t" + std::to_string(id % 5) + "-" + std::to_string(t));
                tag.exec();
                tag.reset();
            }
            if (id % 2 == 0) {
                pattern.bind(1, id);
                pattern.exec();
                pattern.reset();
            }
        }
        // Without the commit, the transaction would roll back all rows at the end of the block.
        tx.commit();
    }

    const char* const filters[] = {
        "{}",
        // Two subqueries OR-ed: the rows arrive grouped by subquery, not by id.
        R"({"logicGroups": [{"operator": "OR", "conditions": [{"type": "aspectPattern", "pattern": "stellium"},
            {"type": "tag", "tag": "t1-0"}]}]})",
    };
    for (const char* filter : filters) {
        SCOPED_TRACE(filter);
        const QList<RadixHoroscopePtr> list = HoroscopeManager::all(Json::parse(filter));
        // Counts by the seeding rules instead of asking the database. Even ids have the pattern;
        // t1-0 needs id % 5 == 1 and at least one tag. Chart 11 comes in by its tag, 21 has no
        // tags and stays out, and 16 meets both conditions but counts once.
        int expected = 0;
        for (int id = 1; id <= kCharts; ++id)
            expected += std::string(filter) == "{}" || id % 2 == 0 || (id % 5 == 1 && id % 3 > 0);
        ASSERT_EQ(list.size(), expected);

        QSet<qint64> seen;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const RadixHoroscope& h = *list[i];
            const qint64 id = *h.id;
            // With the size already checked, the absence of repeats means that no chart has taken
            // the place of another.
            ASSERT_FALSE(seen.contains(id)) << id;
            seen.insert(id);
            QStringList tags;
            for (int t = 0; t < id % 3; ++t)
                tags << QStringLiteral("t%1-%2").arg(id % 5).arg(t);
            // The expected tags are built in ascending order, so the record's own are sorted
            // before they are compared.
            QStringList got = h.tags;
            got.sort();
            ASSERT_EQ(got, tags) << id;
            ASSERT_EQ(h.location.city, QStringLiteral("City %1").arg(id % 9)) << id;
            // Minutes and seconds were left out of the insert, so the longitude is the whole
            // degree alone.
            ASSERT_DOUBLE_EQ(h.location.position.longitude, double(id % 90)) << id;
            if (i > 0) {
                const RadixHoroscope& p = *list[i - 1];
                const int c = ChartListQuery::sortKey(p.name()).compare(ChartListQuery::sortKey(h.name()));
                const qint64 a = p.dateTime.toSecsSinceEpoch(), b = h.dateTime.toSecsSinceEpoch();
                // Neighbours must ascend by sort key, then date, then id. As ids are unique, this
                // is a strict order, and checking the neighbours proves it for the whole list.
                ASSERT_TRUE(c < 0 || (c == 0 && (a < b || (a == b && *p.id < id))))
                    << p.name().toStdString() << " / " << h.name().toStdString();
            }
        }

        // The order alone, read in runs of ids for the whole table, is the records' order.
        const ChartListOrder order = HoroscopeManager::allOrder(Json::parse(filter));
        // The three lists run in parallel and are read by index below, so their lengths are
        // asserted first.
        ASSERT_EQ(order.ids.size(), list.size());
        ASSERT_EQ(order.names.size(), list.size());
        ASSERT_EQ(order.tagged.size(), list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            ASSERT_EQ(order.ids[i], *list[i]->id) << i;
            ASSERT_EQ(order.names[i], list[i]->name()) << i;
            ASSERT_EQ(order.tagged[i], !list[i]->tags.isEmpty()) << i;
        }
    }
}

// A long id range read in runs: runs left empty by a gap in the ids, damaged rows in two runs
// and a filter all still give every good chart once, in order, with its own tags.
TEST(ChartListLarge, AnIdRangeWithGapsAndDamagedRowsListsEveryGoodChartOnce)
{
    test::freshChartDatabase();
    // Two blocks of ids, 6001 charts in all, with the 36999 ids from 3001 to 39999 unused between
    // them.
    QList<qint64> ids;
    for (qint64 id = 1; id <= 3000; ++id)
        ids << id;
    for (qint64 id = 40000; id <= 43000; ++id)
        ids << id;
    // One damaged chart in each block, so the loss of a row has to be handled in two separate
    // places of the range.
    const QSet<qint64> damaged = {17, 41234};
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        SQLite::Transaction tx(db);
        SQLite::Statement chart(db, "INSERT INTO horoscopes (id, name, date_time, city, time_zone_name) "
                                    "VALUES (?, ?, ?, 'Szeged', 'Europe/Budapest')");
        SQLite::Statement tag(db, "INSERT INTO tags VALUES (?, ?)");
        for (qint64 id : ids) {
            // SQLiteCpp's overload takes int64_t, which on some platforms is long while qint64 is
            // long long; without the cast the call would be ambiguous there.
            chart.bind(1, static_cast<int64_t>(id));
            chart.bind(2, "Név " + std::to_string(id % 97));
            // A text where a number belongs: the chart cannot be read and must be left out without
            // failing the list or costing its neighbours.
            if (damaged.contains(id))
                chart.bind(3, "not a date");
            else
                chart.bind(3, double(id % 13));
            // Name and date both repeat every 97 * 13 = 1261 ids: charts 1 and 1262 are both "Név
            // 1" with date 1. Here the id has to decide the order.
            chart.exec();
            chart.reset();
            // The tag holds the chart's own id, so a tag given to the wrong record is seen at
            // once.
            if (id % 4 == 0) {
                tag.bind(1, static_cast<int64_t>(id));
                tag.bind(2, "t" + std::to_string(id));
                tag.exec();
                tag.reset();
            }
        }
        tx.commit();
    }

    // The function states in C++ what the filter should select, independent of the SQL. In the
    // last case chart 40000 meets both terms and must still be listed once, while chart 8 is the
    // one left out.
    struct Case {
        const char* filter;
        std::function<bool(qint64)> selects;
    } cases[] = {
        {"{}", [](qint64) { return true; }},
        {R"({"logicGroups": [{"conditions": [{"type": "tag", "tag": "t40000"}]}]})", [](qint64 id) { return id == 40000; }},
        // Long filtered lists, whose records are made and sorted in runs: one statement, and an OR
        // read as two.
        {R"({"logicGroups": [{"conditions": [{"type": "tag", "tag": "t40000", "negate": true}]}]})",
         [](qint64 id) { return id != 40000; }},
        {R"({"logicGroups": [{"conditions": [{"type": "tag", "tag": "t40000"}]},
                             {"conditions": [{"type": "tag", "tag": "t8", "negate": true}]}]})",
         [](qint64 id) { return id != 8; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const QList<RadixHoroscopePtr> list = HoroscopeManager::all(Json::parse(c.filter));
        // A damaged chart is not expected even where the filter selects it.
        QSet<qint64> expected;
        for (qint64 id : ids)
            if (!damaged.contains(id) && c.selects(id))
                expected.insert(id);
        QSet<qint64> seen;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const RadixHoroscope& h = *list[i];
            // Checked here because the set would swallow a repeat and the comparison at the end
            // would not see it.
            ASSERT_FALSE(seen.contains(*h.id)) << *h.id;
            seen.insert(*h.id);
            ASSERT_EQ(h.tags, *h.id % 4 == 0 ? QStringList{QStringLiteral("t%1").arg(*h.id)} : QStringList()) << *h.id;
            if (i > 0) {
                const RadixHoroscope& p = *list[i - 1];
                const int order = ChartListQuery::sortKey(p.name()).compare(ChartListQuery::sortKey(h.name()));
                const qint64 a = p.dateTime.toSecsSinceEpoch(), b = h.dateTime.toSecsSinceEpoch();
                ASSERT_TRUE(order < 0 || (order == 0 && (a < b || (a == b && *p.id < *h.id))))
                    << *p.id << " / " << *h.id;
            }
        }
        // Comparing whole sets shows both a chart that was lost and one that should not be there.
        EXPECT_EQ(seen, expected);
    }
}

namespace {

// A wide group: OR over many tags, and past SQLite's limit on bound values.
Json wideTagSearch(int count, const char* op)
{
    // The last tag is A, which two fixture charts have; the others, t0 and on, belong to none. An
    // OR therefore finds something only if the search reaches its very last term.
    Json conditions = Json::array();
    for (int i = 0; i < count; ++i)
        conditions.push_back({{"type", "tag"}, {"tag", i == count - 1 ? std::string("A") : "t" + std::to_string(i)}});
    return {{"logicGroups", Json::array({{{"type", "group"}, {"operator", op}, {"conditions", conditions}}})}};
}

} // namespace

TEST_F(ChartList, WideSearchesRunOrFailWithAClearError)
{
    // Flat, 3000 terms would pass SQLite's expression depth of 1000.
    EXPECT_EQ(names(wideTagSearch(3000, "OR")), QStringList({"Adam", "Ádám"}));
    // No chart carries all the tags, so the list is empty; what matters is that the statement runs
    // at all at this width.
    EXPECT_EQ(names(wideTagSearch(3000, "AND")), QStringList());
    try {
        // One bound value per tag makes 40000, above SQLite's usual limit of 32766. This has to
        // come back as the program's own Error with a readable message, not as a raw SQLite
        // exception, which the catch below would not take.
        names(wideTagSearch(40000, "OR"));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("too many conditions")) << e.message().toStdString();
    }
}
