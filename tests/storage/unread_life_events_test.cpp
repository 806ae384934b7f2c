// Life-event rows the program cannot read (written by another program, or by an earlier merge):
// the chart opens without them, and every save of it keeps them as stored.
#include "core/db.h"
#include "storage/horoscope.h"
#include "storage/horoscope_store.h"
#include "storage/life_event.h"
#include "support/chart_database.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <algorithm>

using namespace orvelle;

namespace {

// A date that is no number, a priority of 9, a house 13, each beside sound values in every column.
constexpr const char* kUnreadRows =
    "INSERT INTO life_events (horoscope_id, event, analogies, priority, determining, approaching, datetime, city, "
    "country, long_deg, long_min, long_sec, lat_deg, lat_min, lat_sec) VALUES "
    "(?1, 'Move', '4', 1, 'BD', 1, 'x', 'Szeged', 'HU', 20, 8, 30, 46, 15, 0), "
    "(?1, 'Promotion', '10', 9, 'F', -1, 1100000000, NULL, NULL, 0, 0, 0, 0, 0, 0), "
    "(?1, 'Illness', '6,13', 3, NULL, 0, 1200000000.5, 'Pécs', NULL, -18, 13, 12, 46, 4, 0)";

// Anna, stored with one readable event, and the three rows no event can be made of.
qint64 storeAnnaWithUnreadRows()
{
    test::freshChartDatabase();
    const GeoLocation budapest(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                               QStringLiteral("Europe/Budapest"));
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Anna");
    o.location = budapest;
    o.lifeEvents = {std::make_shared<LifeEvent>(ChartDateTime(2001, 9, 11, 8), budapest,
                                                LifeEvent::Options{.name = QStringLiteral("Wedding"),
                                                                   .analogies = {7},
                                                                   .priority = 2})};
    const auto anna = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 3, 1, 12), std::move(o));
    RadixHoroscope::save(anna);
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Statement insert(db, kUnreadRows);
    insert.bind(1, static_cast<int64_t>(*anna->id));
    insert.exec();
    return *anna->id;
}

// The unread rows of a chart as stored, byte for byte and type for type, in name order.
QList<QByteArray> unreadRowsOf(qint64 id)
{
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Statement q(db, std::string("SELECT ") + HoroscopeStore::storedLifeEventColumns
                                + " FROM life_events WHERE horoscope_id = ? AND analogies <> '7' ORDER BY event");
    q.bind(1, static_cast<int64_t>(id));
    QList<QByteArray> rows;
    while (q.executeStep())
        rows << test::storedRowBytes(q);
    return rows;
}

QStringList readableNamesOf(qint64 id)
{
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Statement q(db, "SELECT event FROM life_events WHERE horoscope_id = ? AND analogies = '7'");
    q.bind(1, static_cast<int64_t>(id));
    QStringList names;
    while (q.executeStep())
        names << QString::fromStdString(q.getColumn(0).getString());
    return names;
}

} // namespace

TEST(UnreadLifeEvents, EverySaveOfTheChartKeepsThemAsStoredBesideTheEditedEvents)
{
    const qint64 id = storeAnnaWithUnreadRows();
    const QList<QByteArray> stored = unreadRowsOf(id);
    ASSERT_EQ(stored.size(), 3);

    const RadixHoroscopePtr chart = RadixHoroscope::open(id);
    ASSERT_EQ(chart->lifeEvents.size(), 1);
    QStringList unread;
    for (const UnreadLifeEvent& e : chart->unreadLifeEvents)
        unread << e.name;
    unread.sort();
    EXPECT_EQ(unread, (QStringList{QStringLiteral("Illness"), QStringLiteral("Move"), QStringLiteral("Promotion")}));

    // A minute later, the readable event renamed.
    chart->dateTime = chart->dateTime.addSecs(60);
    chart->lifeEvents[0]->name = QStringLiteral("Wedding day");
    RadixHoroscope::save(chart);
    EXPECT_EQ(unreadRowsOf(id), stored);
    EXPECT_EQ(readableNamesOf(id), QStringList{QStringLiteral("Wedding day")});
    EXPECT_EQ(RadixHoroscope::open(id)->dateTime, chart->dateTime);

    // The readable event deleted, and saved twice: the unread ones stay, once each.
    chart->lifeEvents.clear();
    RadixHoroscope::save(chart);
    RadixHoroscope::save(chart);
    EXPECT_EQ(unreadRowsOf(id), stored);
    EXPECT_TRUE(readableNamesOf(id).isEmpty());

    // Read again, the chart still holds them to keep.
    EXPECT_EQ(RadixHoroscope::open(id)->unreadLifeEvents.size(), 3);
}

TEST(UnreadLifeEvents, ACopyStoredAsANewChartTakesThemAsStored)
{
    const qint64 id = storeAnnaWithUnreadRows();
    const RadixHoroscopePtr chart = RadixHoroscope::open(id);
    const auto copy = std::make_shared<RadixHoroscope>(chart->copyWith({.name = QStringLiteral("Anna (copy)")}));
    copy->id.reset();
    RadixHoroscope::save(copy);
    ASSERT_TRUE(copy->id && *copy->id != id);
    EXPECT_EQ(unreadRowsOf(*copy->id), unreadRowsOf(id));
    EXPECT_EQ(readableNamesOf(*copy->id), QStringList{QStringLiteral("Wedding")});
}
