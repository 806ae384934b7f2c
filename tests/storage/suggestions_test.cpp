/*
 * Checks the suggestions offered for tags, life events, countries and cities: which entries match
 * a typed text, in which spelling and in what order. Tags and life-event schemes are read from a
 * fresh chart database, cities from a gazetteer file put under DB::path, and countries from the
 * list of the current language. Rows are written through a connection that is closed before they
 * are fetched. The results are then flattened to string lists by names or cities, so that one
 * comparison covers both content and order.
 */
#include "core/app.h"
#include "core/assets.h"
#include "core/db.h"
#include "core/json.h"
#include "core/text/texts.h"
#include "storage/suggestions.h"
#include "storage_support.h"
#include "support/chart_database.h"
#include "support/qt_print.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace orvelle;
using orvelle::test::names;

namespace {

// Joins each suggestion as city/country, so namesakes in different countries stay distinct in a
// plain string list.
QStringList cities(const QList<Suggestion>& suggestions)
{
    QStringList result;
    for (const Suggestion& s : suggestions)
        result << s.city + QLatin1Char('/') + s.country;
    return result;
}

// rows is the text after VALUES, such as "(1, 'Buda', 'Hungary', 47.5, 19)", with commas between
// rows. The old file goes first because CREATE TABLE fails on a table that exists. time_zone_name
// is not filled and stays NULL.
void makeGazetteer(const std::string& rows)
{
    DB::initPath();
    QFile::remove(DB::path(DB::citiesFile));
    SQLite::Database db = DB::open(DB::citiesFile);
    db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, "
            "time_zone_name TEXT, latitude REAL, longitude REAL)");
    // An empty text leaves the table empty, as VALUES with nothing after it is a syntax error.
    if (!rows.empty())
        db.exec("INSERT INTO cities (id, name, country, latitude, longitude) VALUES " + rows);
}

// The code is set before Texts::init runs again, which lets one test switch languages midway.
void useLanguage(const char* code)
{
    App::setCurrentLanguageCode(QLatin1String(code));
    Texts::init();
}

} // namespace

TEST(TagSuggestions, PrefixMatchesFirstAccentsFoldedEachTrimmedTagOnce)
{
    test::freshChartDatabase();
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        db.exec("INSERT INTO horoscopes (id, name, date_time) VALUES (1, 'a', 0), (2, 'b', 0);"
                "INSERT INTO tags VALUES (1, 'Család'), (1, 'barát Ágnes'), (2, 'Ágnes'), (2, ' Ágnes '),"
                " (1, 'agnesfalva'), (2, 'O''Brien'), (2, 'zongora')");
    }
    // Four of the seven rows match, and trimming makes ' Ágnes ' and 'Ágnes' one entry, which
    // leaves three.
    EXPECT_EQ(names(fetchTagSuggestions(QStringLiteral("agnes"))),
              (QStringList{"agnesfalva", "Ágnes", "barát Ágnes"}))
        << "a plain letter sorts before its accented form";
    EXPECT_EQ(names(fetchTagSuggestions(QStringLiteral("ÁGNES"))), names(fetchTagSuggestions(QStringLiteral("agnes"))));
    // The apostrophe is matched as an ordinary character, though it would end a string in SQL.
    EXPECT_EQ(names(fetchTagSuggestions(QStringLiteral("o'b"))), QStringList{"O'Brien"});
    EXPECT_EQ(names(fetchTagSuggestions(QStringLiteral("%%"))),
              (QStringList{"agnesfalva", "Ágnes", "barát Ágnes", "Család", "O'Brien", "zongora"}))
        << "only percent signs fold to nothing and list every tag in LOCALIZED order";
}

TEST(AllTags, EachTrimmedTagOnceUnderTheLocalizedRuleInItsOrder)
{
    test::freshChartDatabase();
    EXPECT_EQ(fetchAllTags(), QStringList{}) << "no tags, no chips";
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // Eight rows become six entries. The three forms of "work" are one group, shown as "Work"
        // because 'W' (0x57) is below 'w' (0x77). 'Álom' and 'alom' stay apart, since accents
        // count here, and the blank tag is trimmed to an empty entry.
        db.exec("INSERT INTO horoscopes (id, name, date_time) VALUES (1, 'a', 0), (2, 'b', 0), (3, 'c', 0);"
                "INSERT INTO tags VALUES (1, 'work'), (2, 'Work'), (3, ' work '), (1, 'Álom'), (2, 'alom'),"
                " (3, 'Zene'), (1, '   '), (2, 'barát')");
    }
    // Written in any order, the rows give the same spelling: the binary least of the group.
    EXPECT_EQ(fetchAllTags(), (QStringList{"", "alom", "Álom", "barát", "Work", "Zene"}));
    EXPECT_EQ(names(fetchTagSuggestions(QStringLiteral("wor"))), QStringList{"Work"})
        << "the chooser names a group by the same spelling";
}

TEST(LifeEventSuggestions, CarryTheSchemeValuesInTheLifeEventMapForm)
{
    test::freshChartDatabase();
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // The analogies hold a space and an 'x' on purpose: the list expected below is [12,6],
        // with the space ignored and the part that is no number dropped.
        db.exec("INSERT INTO life_event_schemes (name, analogies, determines, aspect_direction, priority) "
                "VALUES ('Zárt osztály', '12, 6,x', 'BH', -1, 3)");
    }
    const QList<Json> found = fetchLifeEventSuggestions(QStringLiteral("zart"));
    ASSERT_EQ(found.size(), 1);
    // Compares the dumped text, so the order of the keys counts as well as their values.
    EXPECT_EQ(found[0].dump(),
              R"({"name":"Zárt osztály","analogies":[12,6],"determines":["B","H"],"aspectDirection":-1,"priority":3})");

    const QStringList halal = names(fetchLifeEventSuggestions(QStringLiteral("halala")));
    // Stops the test here if there are too few matches for the comparison of the first two to mean
    // anything.
    ASSERT_GE(halal.size(), 3);
    EXPECT_EQ(halal.mid(0, 2), (QStringList{"Anya halála", "Anya halála 14 év alatt"}));
    EXPECT_FALSE(halal.contains("Diploma"));
    // A lone percent sign lists every scheme. The number is read from the table because the row
    // added above comes on top of the defaults.
    EXPECT_EQ(fetchLifeEventSuggestions(QStringLiteral("%")).size(),
              DB::open(DB::horoscopesFile).execAndGet("SELECT COUNT(*) FROM life_event_schemes").getInt());
}

TEST(CountrySuggestions, StartOfANameInTheCurrentLanguage)
{
    // split keeps empty parts, so a stray '|' in either list would change the count.
    EXPECT_EQ(QString::fromUtf8(kCountriesEn).split('|').size(), 196);
    EXPECT_EQ(QString::fromUtf8(kCountriesHu).split('|').size(), 196);

    useLanguage("hu");
    EXPECT_EQ(names(fetchCountrySuggestions(QStringLiteral("magyar"))), QStringList{"Magyarország"});
    EXPECT_EQ(names(fetchCountrySuggestions(QStringLiteral("ORSZ"))), QStringList{}) << "only the start counts";
    EXPECT_EQ(names(fetchCountrySuggestions(QStringLiteral("eszt"))), QStringList{}) << "accents are not folded";
    // The order is not alphabetical, as Észtország stands before Észak-Korea; a sort added to the
    // search would fail here. Letter case is ignored for accented letters too.
    EXPECT_EQ(names(fetchCountrySuggestions(QStringLiteral("ész"))),
              (QStringList{"Észtország", "Észak-Korea", "Észak-Macedónia", "Észak-Írország"}));
    useLanguage("en");
    EXPECT_EQ(names(fetchCountrySuggestions(QStringLiteral("hun"))), QStringList{"Hungary"});
    EXPECT_EQ(fetchCountrySuggestions(QString()).size(), 196);
}

TEST(CitySuggestions, NamePartAndCountryPartExactNameFirst)
{
    // Row ids rank namesakes: the shipped gazetteer numbers its rows largest place first.
    makeGazetteer("(1, 'Budapest', 'Hungary', 47.5, 19.04), (2, 'Buda', 'Romania', 46.0, 23.0),"
                  "(3, 'Buda', 'Hungary', 47.5, 19.03), (4, 'Budafok', 'Austria', 48.0, 16.0),"
                  "(5, 'budaörs', 'Hungary', 47.46, 18.95), (6, 'Budakeszi', NULL, 47.5, 18.9),"
                  "(7, 'Buda', 'Hungary', 46.1, 20.1), (9, 'Ó''Buda', 'Hungary', 1, 1)");

    const QList<Suggestion> buda = fetchCitySuggestions(QStringLiteral("Buda, Hun"));
    // Five rows are in Hungary. Row 7 gives way to its namesake, row 3, and 'Ó''Buda' does not
    // start with the typed name. The exact name leads, then ö sorts before p whatever the case of
    // the first letter.
    EXPECT_EQ(cities(buda), (QStringList{"Buda/Hungary", "budaörs/Hungary", "Budapest/Hungary"}));
    // The first field is the row id as text, which shows that row 3 was kept and not row 7.
    EXPECT_EQ(buda[0], (Suggestion{"3", "Buda", "Hungary", ""})) << "of two namesakes in a country, the larger";

    EXPECT_EQ(cities(fetchCitySuggestions(QStringLiteral("BUDA,"))),
              (QStringList{"Buda/Romania", "Buda/Hungary", "Budafok/Austria", "budaörs/Hungary", "Budapest/Hungary"}))
        << "a trailing comma searches every country, a row without one never matches; namesakes in every "
           "country, the larger place first";
    EXPECT_EQ(cities(fetchCitySuggestions(QStringLiteral("ó'b"))), QStringList{"Ó'Buda/Hungary"});
    EXPECT_EQ(fetchCitySuggestions(QStringLiteral("Xanadu")), QList<Suggestion>{Suggestion{}})
        << "no match gives one blank suggestion";
}

// Over the shipped gazetteer: every country that has a settlement of the typed name is offered,
// the best-known place first.
TEST(CitySuggestions, TheShippedGazetteerOffersEveryNamesakeTheLargestFirst)
{
    DB::initPath();
    // QFile::copy does not overwrite, so a file left there would make the copy fail.
    QFile::remove(DB::path(DB::citiesFile));
    ASSERT_TRUE(QFile::copy(assetPath(QStringLiteral("db/cities.db")), DB::path(DB::citiesFile)));
    // The copy takes over the permissions of the asset, which may be read-only.
    QFile::setPermissions(DB::path(DB::citiesFile), QFile::ReadOwner | QFile::WriteOwner);
    // typed goes to the search; name and countryPart are the same request taken apart by hand for
    // the SQL below; first is the expected top entry as city/country.
    struct Case {
        const char* typed;
        const char* name;
        const char* countryPart;
        const char* first;
    } cases[] = {
        {"London", "London", "", "London/United Kingdom"},
        {"london", "London", "", "London/United Kingdom"},
        {"Paris", "Paris", "", "Paris/France"},
        {"Sydney", "Sydney", "", "Sydney/Australia"},
        {"London, Can", "London", "Can", "London/Canada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QStringList found = cities(fetchCitySuggestions(QString::fromUtf8(c.typed)));
        // Has to stop the test, since first() must not be called on an empty list.
        ASSERT_FALSE(found.isEmpty());
        EXPECT_EQ(found.first().toStdString(), c.first);
        // The gazetteer's own countries for the name, each once among the rows of that name.
        QStringList expected;
        {
            SQLite::Database db = DB::open(DB::citiesFile);
            // '=' minds letter case, so name is spelt as in the table even where typed is
            // "london". An empty countryPart gives the pattern "%", which matches any country but
            // NULL.
            SQLite::Statement q(db, "SELECT DISTINCT country FROM cities WHERE name = ? AND country LIKE ? ORDER BY country");
            q.bind(1, c.name);
            q.bind(2, std::string(c.countryPart) + "%");
            while (q.executeStep())
                expected << QString::fromUtf8(c.name) + QLatin1Char('/') + QString::fromStdString(q.getColumn(0).getString());
        }
        // The search also offers longer names that begin with the typed one, so only rows whose
        // part before the slash is the name itself are compared.
        QStringList named;
        for (const QString& row : found)
            if (row.section(u'/', 0, 0) == QLatin1String(c.name))
                named << row;
        EXPECT_EQ(named.size(), expected.size()) << named.join(", ").toStdString();
        // The search puts large places first while the query goes by country; sorting brings both
        // into one order.
        named.sort();
        EXPECT_EQ(named.join(", ").toStdString(), expected.join(", ").toStdString());
    }
    EXPECT_TRUE(cities(fetchCitySuggestions(QStringLiteral("London"))).contains(QStringLiteral("London/Canada")));
    // The callback answers true from its first call, and the search ends with an exception rather
    // than a shortened list.
    EXPECT_ANY_THROW(fetchCitySuggestions(QStringLiteral("L"), [] { return true; }))
        << "a superseded search stops inside the scan";
}

TEST(CitySuggestions, TheNameEqualToTheWholeTextComesBeforeTheAlphabet)
{
    makeGazetteer("(1, 'Audax', 'Hungary', 1, 1), (2, 'Ruda', 'Hungary', 1, 1)");
    // The underscore stands for any one letter, as in SQL's LIKE: "_uda" fits the whole of "Ruda"
    // but only the start of "Audax", which the alphabet alone would put first.
    EXPECT_EQ(cities(fetchCitySuggestions(QStringLiteral("_uda"))), (QStringList{"Ruda/Hungary", "Audax/Hungary"}));
}

TEST(CitySuggestions, AtMostFifty)
{
    std::string rows;
    // One arg call fills both %1 places, so row 12 becomes (12, 'Város 12', 'Magyarország', 47,
    // 19).
    for (int i = 1; i <= 60; ++i)
        rows += (i > 1 ? "," : "") + QStringLiteral("(%1, 'Város %1', 'Magyarország', 47, 19)").arg(i).toStdString();
    makeGazetteer(rows);
    // All 60 names match, so the 50 comes from the limit.
    EXPECT_EQ(fetchCitySuggestions(QStringLiteral("város")).size(), 50);
}
