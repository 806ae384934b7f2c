// The cities page's reads: the search is a bound ULIKE pattern, the pages come in name order.
#include "core/db.h"
#include "storage/city_list_query.h"

#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// The directory is declared before the connection, so it exists when the file is created and is
// deleted only after the connection has closed.
struct GazetteerFile {
    QTemporaryDir dir;
    SQLite::Database db{dir.filePath("cities.db").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
    GazetteerFile()
    {
        // SQL functions belong to a single connection, so they are registered on this one before a
        // search uses them.
        DB::registerFunctions(db.getHandle());
        // Row 6 has nothing but an id. It shows how NULLs are searched, sorted and read.
        db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, time_zone_name TEXT,"
                " latitude REAL, longitude REAL);"
                "INSERT INTO cities VALUES (1, 'Braine-l''Alleud', 'Belgium', 'Europe/Brussels', 50.68, 4.37),"
                " (2, 'Szeged', 'Magyarország', 'Europe/Budapest', 46.25, 20.15),"
                " (3, 'Érd', 'Magyarország', 'Europe/Budapest', 47.39, 18.91),"
                " (4, 'Quito', NULL, NULL, -0.18, -78.47),"
                " (5, 'Eger', 'Magyarország', 'Europe/Budapest', 47.9, 20.37),"
                " (6, NULL, NULL, NULL, NULL, NULL)");
    }
    // The default limit of 50 exceeds the six rows, so without paging arguments the result holds
    // every match.
    QStringList names(const QString& search, int offset = 0, int limit = 50)
    {
        QStringList out;
        for (const CityDTO& c : citiesPage(db, search, offset, limit))
            out << c.name;
        return out;
    }
};

} // namespace

TEST(CityListQuery, TheSearchIsAPatternOfTheTypedTextNeverPartOfTheStatement)
{
    // An empty search returns all six rows, while "%" returns five because a NULL name matches no
    // pattern. The text may match anywhere in a name: "_ged" finds Szeged, but "ged_" finds
    // nothing, as no character follows its "ged".
    GazetteerFile g;
    struct Case {
        const char* search;
        int count;
    } cases[] = {
        {"", 6},
        {"l'all", 1},        // the apostrophe is text, not SQL
        {"%", 5},            // a wildcard: every named row
        {"_", 5},
        {"E_e", 2},          // one character: Eger, Szeged
        {"_ged", 1},
        {"ged_", 0},
        {"SZEG", 1},         // case ignored
        {"'); DROP TABLE cities; --", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(countCities(g.db, QString::fromUtf8(c.search)), c.count);
        EXPECT_EQ(g.names(QString::fromUtf8(c.search)).size(), c.count);
        // Count and first page from one pass agree with the two reads.
        const CitySearch found = searchCities(g.db, QString::fromUtf8(c.search), 2);
        EXPECT_EQ(found.count, c.count);
        // The limit of 2 cuts the rows but not the count: "%" gives a count of 5 with 2 rows.
        EXPECT_EQ(found.rows.size(), std::min(c.count, 2));
    }
    EXPECT_EQ(g.names(QStringLiteral("l'all")), QStringList{QStringLiteral("Braine-l'Alleud")});
    EXPECT_EQ(countCities(g.db, {}), 6) << "the table is still there";
}

TEST(CityListQuery, PagesFollowTheLocalizedNameOrderAndNullsReadAsEmpty)
{
    GazetteerFile g;
    // Érd sorts with E, not after Z.
    EXPECT_EQ(g.names(QStringLiteral("r"), 0, 50),
              (QStringList{QStringLiteral("Braine-l'Alleud"), QStringLiteral("Eger"), QStringLiteral("Érd")}));
    // The nameless row sorts first, then Braine-l'Alleud; offset 2 skips both and the next three
    // rows follow.
    EXPECT_EQ(g.names({}, 2, 3), (QStringList{QStringLiteral("Eger"), QStringLiteral("Érd"), QStringLiteral("Quito")}));
    // An offset past the last match gives an empty page, not an error.
    EXPECT_TRUE(g.names(QStringLiteral("e"), 10, 50).isEmpty());
    const CitySearch first = searchCities(g.db, QStringLiteral("r"), 2);
    ASSERT_EQ(first.rows.size(), 2);
    EXPECT_EQ(first.rows[1].name, QStringLiteral("Eger")) << "the page is cut after the order, the count before";
    EXPECT_EQ(first.count, 3);

    const QList<CityDTO> quito = citiesPage(g.db, QStringLiteral("quito"), 0, 50);
    // Guards the indexing below, which needs one row.
    ASSERT_EQ(quito.size(), 1);
    EXPECT_EQ(quito[0].id, 4);
    EXPECT_TRUE(quito[0].country.isEmpty());
    EXPECT_TRUE(quito[0].timeZone.isEmpty());
    EXPECT_NEAR(quito[0].latitude.toDouble(), -0.18, 1e-9) << "a latitude between -1 and 0 keeps its sign";

    const QList<CityDTO> all = citiesPage(g.db, {}, 0, 50);
    // Looked up by id, since this row has no name to search for.
    const auto blank = std::find_if(all.begin(), all.end(), [](const CityDTO& c) { return c.id == 6; });
    ASSERT_NE(blank, all.end());
    EXPECT_TRUE(blank->name.isEmpty());
    // A NULL coordinate reads as exactly 0, so a reader of the DTO can't tell it from a real zero.
    EXPECT_EQ(blank->latitude.toDouble(), 0.0);
}
