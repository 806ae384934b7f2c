// The quick search over the stored charts: which texts read as dates, the range each names,
// and the rows the date and name queries give.
#include "core/db.h"
#include "core/json.h"
#include "core/time/chart_date_time.h"
#include "storage/horoscope_store.h"
#include "storage/quick_search_query.h"
#include "storage_support.h"
#include "support/chart_database.h"
#include "support/qt_print.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace orvelle;
using orvelle::test::names;
using Range = std::optional<std::pair<qint64, qint64>>;

namespace {

// Seconds since the epoch, the unit of both the date_time column and the parsed ranges. Readings
// before 1970 come out negative.
qint64 secs(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return ChartDateTime(y, mo, d, h, mi, s).toSecsSinceEpoch();
}

// Without a city the third parameter stays unbound, which SQLite stores as NULL, while country is
// stored as an empty string. The row tests rely on both kinds of missing value.
void insertChart(SQLite::Database& db, const QString& name, qint64 dateTime, const char* city = nullptr)
{
    SQLite::Statement insert(db, "INSERT INTO horoscopes (name, date_time, city, country) VALUES (?, ?, ?, ?)");
    insert.bind(1, toStd(name));
    // The cast picks the 64-bit overload of bind, as qint64 and int64_t can be different types of
    // the same width.
    insert.bind(2, static_cast<int64_t>(dateTime));
    if (city)
        insert.bind(3, city);
    insert.bind(4, "");
    insert.exec();
}

} // namespace

TEST(QuickSearchDates, TextsOfDigitsNameTheirYearMonthDayHourMinuteOrSecond)
{
    struct Case {
        const char* text;
        Range expected;
    };
    // A range includes its start but not its end. The last number typed sets the width, from a
    // year down to a minute; with seconds it is 30 s to each side, so 14:30:15 covers 14:29:45 up
    // to 14:30:45. A seventh number changes nothing. A day up to 31 that its month lacks rolls on,
    // as 30 February 2024 does to 1 March, but month 13, day 32, hour 24 or minute 60 makes the
    // text no date.
    const Case cases[] = {
        {"1980", std::make_pair(secs(1980, 1, 1), secs(1981, 1, 1))},
        {"1980/05", std::make_pair(secs(1980, 5, 1), secs(1980, 6, 1))},
        {"2024.12", std::make_pair(secs(2024, 12, 1), secs(2025, 1, 1))},
        {" 1980-05-17 ", std::make_pair(secs(1980, 5, 17), secs(1980, 5, 18))},
        {"1980-05-17 14", std::make_pair(secs(1980, 5, 17, 14), secs(1980, 5, 17, 15))},
        {"1980-05-17 14:30", std::make_pair(secs(1980, 5, 17, 14, 30), secs(1980, 5, 17, 14, 31))},
        {"1980/05/17 14:30:15", std::make_pair(secs(1980, 5, 17, 14, 30, 15) - 30, secs(1980, 5, 17, 14, 30, 15) + 30)},
        {"1980 5 17 14 30 15 99", std::make_pair(secs(1980, 5, 17, 14, 30, 15) - 30, secs(1980, 5, 17, 14, 30, 15) + 30)},
        {"2024 2 30", std::make_pair(secs(2024, 3, 1), secs(2024, 3, 2))},
        {"2023 2 29", std::make_pair(secs(2023, 3, 1), secs(2023, 3, 2))},
        {"1980 5 31 23 59", std::make_pair(secs(1980, 5, 31, 23, 59), secs(1980, 6, 1))},
        {"1000", std::make_pair(secs(1000, 1, 1), secs(1001, 1, 1))},
        {"2200", std::make_pair(secs(2200, 1, 1), secs(2201, 1, 1))},
        {"980", std::nullopt},
        {"0980", std::nullopt},
        {"2300", std::nullopt},
        {"19800", std::nullopt},
        {"1980 13", std::nullopt},
        {"1980 0", std::nullopt},
        {"1980 5 32", std::nullopt},
        {"1980 5 17 24", std::nullopt},
        {"1980 5 17 12 60", std::nullopt},
        {"1980 5 x", std::nullopt},
        {"Anna", std::nullopt},
        {"", std::nullopt},
        {" ./-: ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuickSearchQuery::tryParseDateRange(QString::fromUtf8(c.text)), c.expected);
    }
}

class QuickSearchRows : public ::testing::Test {
protected:
    // The rows go in neither by time nor by name, so the order of the results has to come from the
    // query. Cecília and Dénes stand on the last second of 1980 and the first of 1981, to test the
    // edge of a year.
    void SetUp() override
    {
        test::freshChartDatabase();
        SQLite::Database db = DB::open(DB::horoscopesFile);
        insertChart(db, QStringLiteral("Zoltán"), secs(1980, 5, 17, 14, 30, 40), "Szeged");
        insertChart(db, QStringLiteral("Béla"), secs(1980, 5, 17, 14, 30, 0), "Pécs");
        insertChart(db, QStringLiteral("Anna"), secs(1980, 5, 17, 14, 30, 0));
        insertChart(db, QStringLiteral("Cecília"), secs(1980, 12, 31, 23, 59, 59));
        insertChart(db, QStringLiteral("Dénes"), secs(1981, 1, 1));
        insertChart(db, QStringLiteral("Kovács Ágnes"), secs(1975, 3, 1));
        insertChart(db, QStringLiteral("Ágnes"), secs(1990, 3, 1));
        insertChart(db, QStringLiteral("agnes"), secs(1991, 3, 1));
        insertChart(db, QStringLiteral("Lakás 980"), secs(1960, 1, 1));
        insertChart(db, QStringLiteral("O'Brien"), secs(1960, 1, 1));
    }
};

TEST_F(QuickSearchRows, ADateTextListsTheChartsOfItsRangeInTimeOrderThenByName)
{
    // Anna and Béla share the second 14:30:00 and are ordered by name. Zoltán is 40 s later, and
    // still before Cecília in December, because time counts first.
    EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QStringLiteral("1980"))),
              (QStringList{"Anna", "Béla", "Zoltán", "Cecília"}))
        << "the first second of the next year is out";
    EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QStringLiteral("1980-05-17 14:30"))),
              (QStringList{"Anna", "Béla", "Zoltán"}));
    EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QStringLiteral("1980/05/17 14:30:15"))),
              (QStringList{"Anna", "Béla", "Zoltán"}))
        << "14:30:00 and 14:30:40 are both within 30 s of 14:30:15";
    EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QStringLiteral("1980/05/17 14:30:45"))),
              (QStringList{"Zoltán"}))
        << "14:30:15 is the range's start, excluded at 14:30:00";

    const QList<Json> rows = QuickSearchQuery::fetchSuggestions(QStringLiteral("1980 5"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].at("dateTime").get<qint64>(), secs(1980, 5, 17, 14, 30, 0));
    EXPECT_TRUE(rows[0].at("city").is_null()) << "no city stored";
    EXPECT_EQ(rows[1].at("city"), "Pécs");
    EXPECT_TRUE(rows[1].at("country").is_null()) << "an empty column reads as none";
    EXPECT_TRUE(rows[1].at("id").is_number_integer());
}

// A Julian 29 February the Gregorian count lacks is stored beside its 28th with a mark: typed,
// that day finds its own charts, not 1 March's, and a whole reading of the 28th is not one.
TEST_F(QuickSearchRows, AJulianOnlyLeapDayTypedFindsTheChartsOfThatDay)
{
    SQLite::Database db = DB::open(DB::horoscopesFile);
    auto insertJulian = [&](const QString& name, int day, int hour) {
        // 1500 is a leap year in the Julian calendar but not in the Gregorian, where a century
        // year must divide by 400.
        const ChartDateTime reading(1500, 2, day, hour, 0, 0, 0, CalendarType::Julian, true);
        SQLite::Statement insert(db, "INSERT INTO horoscopes (name, date_time, calendar_type, country) "
                                     "VALUES (?, ?, 0, '')");
        insert.bind(1, toStd(name));
        // The value comes from HoroscopeStore, not from secs, so that the row carries the mark the
        // search relies on. The calendar_type 0 in the statement means Julian.
        insert.bind(2, HoroscopeStore::storedSeconds(reading));
        insert.exec();
    };
    insertJulian(QStringLiteral("Szökőnap éjfél"), 29, 0);
    insertJulian(QStringLiteral("Szökőnap"), 29, 12);
    insertJulian(QStringLiteral("Előtte"), 28, 12);
    insertChart(db, QStringLiteral("Március"), secs(1500, 3, 1, 12));

    EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QStringLiteral("1500.02.29"))),
              (QStringList{"Szökőnap éjfél", "Szökőnap"}));
    // Thirty seconds to each side gives 11:59:40 to 12:00:40, so the noon chart is found and the
    // midnight one is not.
    EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QStringLiteral("1500-02-29 12:00:10"))),
              (QStringList{"Szökőnap"}));
    EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QStringLiteral("1500 3 1"))), (QStringList{"Március"}));
    // The hour narrows the day to 12:00 up to 13:00, which leaves the noon chart. Its reading must
    // come back as the 29th, not as the 28th it is stored beside.
    const QList<Json> rows = QuickSearchQuery::fetchSuggestions(QStringLiteral("1500.02.29 12"));
    ASSERT_EQ(rows.size(), 1);
    const auto reading = QuickSearchQuery::readingOf(rows[0]);
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->day(), 29);
}

TEST_F(QuickSearchRows, ANameTextMatchesFoldedNamesPrefixFirstLimitedAndOnlyAsAParameter)
{
    // All four spellings find the same rows, so case, accents and outer spaces do not matter. Of
    // the two names that start with the key, the plain letter comes before the accented one.
    const QStringList agnes{"agnes", "Ágnes", "Kovács Ágnes"};
    for (const char* typed : {"Ágnes", "agnes", "ÁGNES", " ágnes "}) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QString::fromUtf8(typed))), agnes)
            << "names starting with the key come before those that only contain it";
    }
    // 980 is not accepted as a year, so it is searched as a name. 1980 13 fails as a date because
    // of its month, and no name contains it.
    EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QStringLiteral("980"))), QStringList{"Lakás 980"});
    EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QStringLiteral("1980 13"))), QStringList{});
    EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QStringLiteral("o'b"))), QStringList{"O'Brien"});
    // Ten is the number of rows SetUp inserts, so a row added there changes this count and the one
    // at the end.
    EXPECT_EQ(QuickSearchQuery::fetchSuggestions(QStringLiteral("%")).size(), 10) << "an empty key matches all";
    EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QStringLiteral("%"), 3)),
              (QStringList{"agnes", "Anna", "Ágnes"}))
        << "the LOCALIZED order puts an accented letter after its plain one";
    EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QStringLiteral("b_la"))), QStringList{"Béla"})
        << "an underscore reaches the pattern as the one-letter wildcard";
    // The quote, the semicolon and the SQL words are looked for as part of a name, and no stored
    // name contains them.
    EXPECT_TRUE(QuickSearchQuery::fetchSuggestions(QStringLiteral("x' OR 1=1; DROP TABLE horoscopes; --")).isEmpty());
    EXPECT_EQ(QuickSearchQuery::fetchSuggestions(QStringLiteral("%")).size(), 10) << "the table is still there";
}

TEST_F(QuickSearchRows, AtMostTwentyFiveRows)
{
    {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // Thirty rows are five more than the limit. The numbers are padded to two digits and each
        // time is one second later, so order by name and order by time agree.
        for (int i = 0; i < 30; ++i)
            insertChart(db, QStringLiteral("Minta %1").arg(i, 2, 10, QLatin1Char('0')), secs(2001, 1, 1) + i);
    }
    EXPECT_EQ(QuickSearchQuery::fetchSuggestions(QStringLiteral("minta")).size(), 25);
    // The limit holds for the date query too, and it cuts the end of the list: Minta 00, the
    // earliest, still comes first.
    EXPECT_EQ(QuickSearchQuery::fetchSuggestions(QStringLiteral("2001")).size(), 25);
    EXPECT_EQ(names(QuickSearchQuery::fetchSuggestions(QStringLiteral("2001"))).first(), QStringLiteral("Minta 00"));
}
