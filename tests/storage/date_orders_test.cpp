// Every order by date is the calendar's: a Julian 29 February the stored (proleptic Gregorian)
// numbers lack comes after every moment of its 28th and before 1 March, in clock order within
// its day, in the quick search, the chart list and the change export; a day search finds the day
// typed and no other.
#include "core/db.h"
#include "core/json.h"
#include "storage/chart_export.h"
#include "storage/horoscope.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "storage/quick_search_query.h"
#include "support/chart_database.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <zip.h>

using namespace orvelle;

namespace {

ChartDateTime julian(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return ChartDateTime(year, month, day, hour, minute, second, 0, CalendarType::Julian);
}

// Before 1970 (the 29th's number is the 28th's less half a second) and after it (more).
const int kYears[] = {1500, 2100};

// The readings of one name around each year's leap day, in the calendar's order.
QList<ChartDateTime> inOrder()
{
    QList<ChartDateTime> out;
    for (int y : kYears)
        out << julian(y, 2, 27, 23, 59, 59) << julian(y, 2, 28, 0) << julian(y, 2, 28, 6) << julian(y, 2, 28, 18)
            << julian(y, 2, 28, 23, 59, 59) << julian(y, 2, 29, 0) << julian(y, 2, 29, 6) << julian(y, 2, 29, 12)
            << julian(y, 2, 29, 23, 59, 59) << julian(y, 3, 1, 0);
    return out;
}

QList<ChartDateTime> readingsOf(const QList<Json>& rows)
{
    QList<ChartDateTime> out;
    for (const Json& row : rows)
        out << QuickSearchQuery::readingOf(row).value_or(ChartDateTime());
    return out;
}

QList<ChartDateTime> only(const QList<ChartDateTime>& all, int year, int month, int day, int hour = -1)
{
    QList<ChartDateTime> out;
    for (const ChartDateTime& r : all)
        if (r.year() == year && r.month() == month && (day < 0 || r.day() == day) && (hour < 0 || r.hour() == hour))
            out << r;
    return out;
}

std::string printed(const QList<ChartDateTime>& readings)
{
    std::string out;
    for (const ChartDateTime& r : readings)
        out += r.toIsoString().toStdString() + "\n";
    return out;
}

// The ".hor" objects of the export, in the zip's order.
QList<Json> exported()
{
    const QString path = ChartExport::write();
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z) {
        ADD_FAILURE() << "cannot open the export, code " << error;
        return {};
    }
    QList<Json> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        std::string bytes(size_t(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        out << Json::parse(bytes);
    }
    zip_close(z);
    return out;
}

class DateOrders : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::freshChartDatabase();
        // Saved out of order, under one name, so that only the date orders them.
        QList<ChartDateTime> readings = inOrder();
        std::reverse(readings.begin(), readings.end());
        std::rotate(readings.begin(), readings.begin() + 7, readings.end());
        QList<RadixHoroscopePtr> charts;
        for (const ChartDateTime& r : readings) {
            RadixHoroscope::Options o;
            o.name = QStringLiteral("Kis Péter");
            o.calendarType = CalendarType::Julian;
            o.timeZoneType = TimeZoneType::LMT;
            o.location = GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                                     QStringLiteral("Europe/Budapest"));
            charts << std::make_shared<RadixHoroscope>(r, o);
        }
        RadixHoroscope::saveAll(charts);
    }
};

} // namespace

TEST_F(DateOrders, TheQuickSearchListsALeapDayBetweenItsTwentyEighthAndMarchAndFindsOnlyTheDayTyped)
{
    const QList<ChartDateTime> all = inOrder();
    for (int y : kYears) {
        SCOPED_TRACE(y);
        const QString year = QString::number(y);
        const auto search = [&](const QString& text) {
            return readingsOf(QuickSearchQuery::fetchSuggestions(year + text));
        };
        const QList<ChartDateTime> february = only(all, y, 2, -1);
        EXPECT_EQ(search(QStringLiteral(".02")), february) << printed(search(QStringLiteral(".02")));
        EXPECT_EQ(search(QString()), february + only(all, y, 3, 1)) << printed(search(QString()));
        EXPECT_EQ(search(QStringLiteral(".02.27")), only(all, y, 2, 27)) << printed(search(QStringLiteral(".02.27")));
        EXPECT_EQ(search(QStringLiteral(".02.28")), only(all, y, 2, 28)) << printed(search(QStringLiteral(".02.28")));
        EXPECT_EQ(search(QStringLiteral(".02.29")), only(all, y, 2, 29)) << printed(search(QStringLiteral(".02.29")));
        EXPECT_EQ(search(QStringLiteral(".03.01")), only(all, y, 3, 1));
        EXPECT_EQ(search(QStringLiteral(".02.28 00")), only(all, y, 2, 28, 0));
        EXPECT_EQ(search(QStringLiteral(".02.28 23")), only(all, y, 2, 28, 23));
        EXPECT_EQ(search(QStringLiteral(".02.29 00")), only(all, y, 2, 29, 0));
        EXPECT_EQ(search(QStringLiteral(".02.29 23:59")), only(all, y, 2, 29, 23));
        EXPECT_EQ(search(QStringLiteral(".02.29 06:00:10")), only(all, y, 2, 29, 6));
    }
    // A name search orders one name's charts by date the same way.
    EXPECT_EQ(readingsOf(QuickSearchQuery::fetchSuggestions(QStringLiteral("Kis"), 100)), all);
}

TEST_F(DateOrders, TheChartListAndTheChangeExportOrderOneNamesChartsByTheCalendar)
{
    const QList<ChartDateTime> all = inOrder();
    QList<ChartDateTime> listed;
    for (const RadixHoroscopePtr& h : HoroscopeManager::all(Json::object()))
        listed << h->dateTime;
    EXPECT_EQ(listed, all) << printed(listed);

    QList<ChartDateTime> sent;
    for (const Json& chart : exported()) {
        const Json& stored = chart.at("dateTime");
        sent << HoroscopeStore::storedReading(stored.get<double>(), CalendarType::Julian);
    }
    EXPECT_EQ(sent, all) << printed(sent);
}

// The one order in memory agrees with the SQL order on every pair of stored numbers.
TEST(StoredOrder, TheKeyInMemoryOrdersAsTheStatementDoes)
{
    test::freshChartDatabase();
    SQLite::Database db = DB::open(DB::horoscopesFile);
    QList<double> stored;
    for (const ChartDateTime& r : inOrder())
        stored << HoroscopeStore::storedSeconds(r);
    // The far ends of the readings, where a real's steps are coarsest.
    for (int y : {-5401, 5400})
        for (int day : {28, 29})
            stored << HoroscopeStore::storedSeconds(julian(y, 2, day, 23, 59, 58))
                   << HoroscopeStore::storedSeconds(julian(y, 2, day, 23, 59, 59));
    stored << HoroscopeStore::storedSeconds(julian(5400, 3, 1, 0));
    db.exec("CREATE TEMP TABLE t (n INTEGER PRIMARY KEY, v REAL)");
    for (qsizetype i = 0; i < stored.size(); ++i) {
        SQLite::Statement insert(db, "INSERT INTO t VALUES (?, ?)");
        insert.bind(1, static_cast<int64_t>(i));
        insert.bind(2, stored[i]);
        insert.exec();
    }
    SQLite::Statement q(db, "SELECT v FROM t ORDER BY " + HoroscopeStore::storedOrderSql("v"));
    QList<double> bySql;
    while (q.executeStep())
        bySql << q.getColumn(0).getDouble();
    QList<double> byKey = stored;
    std::sort(byKey.begin(), byKey.end(),
              [](double a, double b) { return HoroscopeStore::storedOrderKey(a) < HoroscopeStore::storedOrderKey(b); });
    EXPECT_EQ(bySql, byKey);
    for (qsizetype i = 1; i < byKey.size(); ++i)
        EXPECT_LT(HoroscopeStore::storedOrderKey(byKey[i - 1]), HoroscopeStore::storedOrderKey(byKey[i])) << i;
    const ChartDateTime last = HoroscopeStore::storedReading(byKey.last(), CalendarType::Julian);
    EXPECT_EQ(last, julian(5400, 3, 1, 0));
}

// The sync uploads a life event's date in the chart's form, a leap day's mark included, and lists
// one chart's events in the calendar's order.
TEST_F(DateOrders, TheChangeExportSendsLifeEventsLeapDaysInTheChartsFormAndOrder)
{
    const RadixHoroscopePtr chart = HoroscopeManager::all(Json::object()).first();
    const RadixHoroscopePtr full = RadixHoroscope::open(*chart->id);
    QList<ChartDateTime> days;
    for (const ChartDateTime& r : inOrder())
        if (r.year() == 1500 && r.hour() == 0 && (r.day() >= 28 || r.month() == 3))
            days << r;
    ASSERT_EQ(days.size(), 3);
    for (const ChartDateTime& d : {days[2], days[0], days[1]}) {
        LifeEvent::Options o;
        o.name = d.toIsoString();
        o.analogies = {1};
        full->lifeEvents << std::make_shared<LifeEvent>(d, full->location, o);
    }
    RadixHoroscope::save(full);

    for (const Json& exportedChart : exported()) {
        if (exportedChart.at("id") != *full->id)
            continue;
        QList<ChartDateTime> sent;
        for (const Json& e : exportedChart.at("lifeEvents")) {
            const Json& stored = e.at("dateTime");
            sent << HoroscopeStore::storedReading(stored.get<double>(), CalendarType::Julian);
            if (sent.last().day() == 29)
                EXPECT_EQ(stored.get<double>(), HoroscopeStore::storedSeconds(days[1]));
            else
                EXPECT_TRUE(stored.is_number_integer()) << stored.dump();
        }
        EXPECT_EQ(sent, days) << printed(sent);
        return;
    }
    ADD_FAILURE() << "the chart was not exported";
}
