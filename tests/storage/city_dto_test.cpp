/*
 * Takes one CityDTO through insert, update and removal in a temporary database, checking the
 * stored row with plain SQL. The id starts empty; the first save fills it in, and that makes later
 * saves update the same row.
 */
#include "core/errors.h"
#include "storage/city_dto.h"

#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace orvelle;

TEST(CityDTO, FirstSaveInsertsSecondUpdatesTheSameRow)
{
    QTemporaryDir dir;
    SQLite::Database db(dir.filePath("cities.db").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, time_zone_name TEXT,"
            " latitude REAL, longitude REAL)");

    // Quito's latitude and London's longitude sit between -1 and 0 degrees.
    CityDTO city{std::nullopt, QStringLiteral("Szeged"), QStringLiteral("Magyarország"), QStringLiteral("Europe/Budapest"),
                 DMS(0, -10, 48.0), DMS(0, -7, 48.0)};
    const qint64 id = city.save(db);
    EXPECT_EQ(city.id, id);
    city.name = QStringLiteral("Szeged-O'Brien");
    EXPECT_EQ(city.save(db), id);

    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM cities").getInt(), 1);
    SQLite::Statement q(db, "SELECT name, latitude, longitude FROM cities WHERE id = ?");
    // The cast picks one bind overload, as qint64 and int64_t can be different types of the same
    // size.
    q.bind(1, static_cast<int64_t>(id));
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(QString::fromUtf8(q.getColumn(0).getText()), QStringLiteral("Szeged-O'Brien"));
    // With zero degrees the sign sits on the minutes: -(10/60 + 48/3600) = -0.18, and likewise
    // -(7/60 + 48/3600) = -0.13.
    EXPECT_NEAR(q.getColumn(1).getDouble(), -0.18, 1e-9);
    EXPECT_NEAR(q.getColumn(2).getDouble(), -0.13, 1e-9);

    city.remove(db);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM cities").getInt(), 0);
    // The object still carries its id after remove, so this save goes the update way and finds no
    // row.
    EXPECT_THROW(city.save(db), Error) << "an update that changes no row is not a success";
}
