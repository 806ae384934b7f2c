/*
 * Checks the SQLite schemas of the chart and saved-filter databases, the rows they start with, and
 * the errors that reach the caller. The DatabaseStart tests go through Databases::init and the
 * files under DB::path, so they share one folder and clear it before and after each test. The
 * ChartSchema and SavedFilters tests hand init a connection to a file in a temporary folder of
 * their own, so nothing carries over between them. Chart tables are read back with plain SQL
 * through objects and count rather than through the storage classes.
 */
#include "core/db.h"
#include "core/errors.h"
#include "core/log.h"
#include "storage/databases.h"
#include "storage/filters.h"
#include "storage/horoscopes.h"
#include "support/log_capture.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <optional>

using namespace orvelle;

namespace {

// The folder is deleted together with this object, so it has to outlive the connections opened in
// it. Declaring it first in a test does that, since locals are destroyed in reverse order.
struct TempDb {
    QTemporaryDir dir;
    QString path(const QString& name = QStringLiteral("horoscopes.db")) const { return dir.filePath(name); }
    // Creates a missing file and opens an existing one, so a second call with the same name meets
    // what the first connection stored.
    SQLite::Database open(const QString& name = QStringLiteral("horoscopes.db")) const
    {
        return SQLite::Database(path(name).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    }
};

QSet<QString> objects(SQLite::Database& db, const char* type)
{
    QSet<QString> names;
    // Leaves out SQLite's own entries, such as the sqlite_autoindex_ ones made for key
    // constraints, so the tests compare only objects the schema names itself.
    SQLite::Statement q(db, "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'");
    q.bind(1, type);
    while (q.executeStep())
        names.insert(QString::fromUtf8(q.getColumn(0).getText()));
    return names;
}

// Gives the first column of the first row, so it serves for any single integer and not just COUNT.
// A query without rows throws.
int count(SQLite::Database& db, const char* sql)
{
    return db.execAndGet(sql).getInt();
}

// Without a remoteId the column is bound to NULL. Tests that go on to write horoscope_id 1 or 2
// count on a new table numbering its rows from 1.
void insertChartWithRemoteId(SQLite::Database& db, std::optional<int> remoteId)
{
    SQLite::Statement s(db, "INSERT INTO horoscopes (name, date_time, remote_id) VALUES ('x', 0, ?)");
    if (remoteId)
        s.bind(1, *remoteId);
    else
        s.bind(1);
    s.exec();
}

} // namespace

// Start-up of the databases in the private application-support folder of the test run.
class DatabaseStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        DB::initPath();
        removeDatabases();
        // Started last, so that lines holds what the test itself logs and nothing from the
        // clearing above.
        m_capture.emplace(lines);
    }
    // A test here may leave a file that is no database: the next test of the program starts
    // without it.
    void TearDown() override
    {
        m_capture.reset();
        removeDatabases();
    }
    // QFile::remove just returns false for a file that is not there, so this also works on a first
    // run.
    static void removeDatabases()
    {
        for (const QString& f : {DB::horoscopesFile, DB::citiesFile, DB::filtersFile})
            QFile::remove(DB::path(f));
    }
    // Declared before m_capture, which is given this list, so that it is destroyed after it.
    QStringList lines;
    std::optional<test::LogCapture> m_capture;
};

TEST_F(DatabaseStart, CreatesTheThreeDatabasesWithExactlyTheChartTablesAndIndexes)
{
    Databases::init();
    for (const QString& f : {DB::horoscopesFile, DB::citiesFile, DB::filtersFile})
        EXPECT_TRUE(QFile::exists(DB::path(f))) << f.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Init horoscopes DB")));
    // A missing filters line has index -1 and fails here, since the check above puts the
    // horoscopes line at 0 or later.
    EXPECT_LT(lines.indexOf(QStringLiteral("Init horoscopes DB")), lines.indexOf(QStringLiteral("Init filters DB")));

    auto db = Horoscopes::open();
    EXPECT_EQ(objects(db, "table"),
              (QSet<QString>{"horoscopes", "tags", "life_events", "house_positions", "planet_positions",
                             "house_lord_positions", "aspects", "aspect_patterns", "life_event_schemes"}));
    EXPECT_EQ(objects(db, "index"),
              (QSet<QString>{"horoscopes_remote_id_uindex", "tags_idx", "life_events_idx", "house_positions_idx",
                             "planet_positions_idx", "house_lord_positions_idx", "aspects_idx",
                             "aspect_patterns_idx"}));
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM life_event_schemes"), 56);
    // Declared types set column affinity: check one that matters to stored values.
    SQLite::Statement info(db, "SELECT type, \"notnull\", dflt_value FROM pragma_table_info('horoscopes') WHERE name = ?");
    info.bind(1, "house_system");
    ASSERT_TRUE(info.executeStep());
    // The declared type contains "int", which gives the column INTEGER affinity: a text '80'
    // written to it is stored as a number.
    EXPECT_STREQ(info.getColumn(0).getText(), "tinyint(2)");
    EXPECT_EQ(info.getColumn(1).getInt(), 1);
    // dflt_value is the default as SQL text, hence the string comparison.
    EXPECT_STREQ(info.getColumn(2).getText(), "80");

    // Saved filters: empty at first; names unique regardless of letter case.
    EXPECT_TRUE(Filters::list().isEmpty());
    const qint64 id = Filters::save(QStringLiteral("kedvenc"), QStringLiteral("{\"a\":1}"));
    EXPECT_THROW(Filters::save(QStringLiteral("Kedvenc"), QStringLiteral("{}")), SQLite::Exception);
    Filters::update(id, QStringLiteral("{\"b\":2}"));
    EXPECT_EQ(Filters::load(id), QStringLiteral("{\"b\":2}"));
}

TEST_F(DatabaseStart, AChartDatabaseThatIsNotSQLiteStopsWithAClearError)
{
    // In place of an earlier test's database, and of the log SQLite keeps beside it.
    Horoscopes::removeFile();
    QFile f(DB::path(DB::horoscopesFile));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // SQLite expects a file to begin with its "SQLite format 3" header; 4096 bytes of 'x' give it
    // a file that is neither empty nor a database.
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        Databases::init();
        // FAIL returns from the test without throwing, so the catch below does not see it, and
        // TearDown still removes the file.
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("horoscopes.db"))) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String("not a database"))) << e.what();
    }
    // The user's file is left as it was.
    EXPECT_EQ(QFileInfo(DB::path(DB::horoscopesFile)).size(), 4096);
    // Not left for the next test, which would meet it as its own chart database.
    QFile::remove(DB::path(DB::horoscopesFile));
}

TEST(ChartSchema, DefaultSchemesAreWrittenIntoAnEmptyTableOnlySoTheUsersEditsSurvive)
{
    TempDb t;
    {
        // The block closes this connection, so the init calls below meet a stored file opened
        // anew.
        auto db = t.open();
        Horoscopes::init(db);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM life_event_schemes"), 56);
        insertChartWithRemoteId(db, 7);
        db.exec("INSERT INTO tags (horoscope_id, tag) VALUES (1, 'család')");
        db.exec("UPDATE life_event_schemes SET analogies = '1', priority = 3 WHERE name = 'Válás'");
        db.exec("DELETE FROM life_event_schemes WHERE name = 'Vizsga'");
        // Without a column list the values go by the table's column order, so a column added to
        // the table breaks this statement.
        db.exec("INSERT INTO life_event_schemes VALUES ('Saját', '2', 'A', 0, 1)");
    }
    auto db = t.open();
    Horoscopes::init(db);
    Horoscopes::init(db);
    // One row deleted and one added give 56 - 1 + 1 = 56, the same as untouched defaults. The
    // queries on the three changed names below tell the two apart.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM life_event_schemes"), 56);
    SQLite::Statement q(db, "SELECT analogies, determines, aspect_direction, priority FROM life_event_schemes WHERE name = 'Válás'");
    ASSERT_TRUE(q.executeStep());
    EXPECT_STREQ(q.getColumn(0).getText(), "1");
    EXPECT_EQ(q.getColumn(3).getInt(), 3);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM life_event_schemes WHERE name = 'Vizsga'"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM life_event_schemes WHERE name = 'Saját'"), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM horoscopes"), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM tags"), 1);

    // The defaults as stored: the names exactly, an empty determines text for "(none)".
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM life_event_schemes WHERE name = 'Öngyilkossági kísérlet' "
                        "AND analogies = '1,8' AND determines = 'E'"), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM life_event_schemes WHERE name = 'Abortusz' "
                        "AND determines = '' AND aspect_direction = 1 AND priority = 2"), 1);
}

TEST(ChartSchema, ResetLeavesExactlyTheDefaultsAndKeepsLifeEvents)
{
    TempDb t;
    auto db = t.open();
    Horoscopes::init(db);
    insertChartWithRemoteId(db, std::nullopt);
    db.exec("INSERT INTO life_events (horoscope_id, event, analogies, datetime) VALUES (1, 'Házasság', '7,9', 0)");
    db.exec("INSERT INTO life_event_schemes VALUES ('Saját', '2', 'A', 0, 1)");
    db.exec("UPDATE life_event_schemes SET priority = 3 WHERE name = 'Baleset'");
    Horoscopes::resetLifeEvents(db);
    // There were 57 rows before the reset: the 56 defaults and 'Saját'.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM life_event_schemes"), 56);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM life_event_schemes WHERE name = 'Saját'"), 0);
    // Reads the priority itself, not a number of rows: the 3 set above is back to the default 2.
    EXPECT_EQ(count(db, "SELECT priority FROM life_event_schemes WHERE name = 'Baleset'"), 2);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM life_events"), 1);
}

TEST(ChartSchema, KeysRejectDuplicateRemoteIdsAndLifeEventsButAllowManyNulls)
{
    TempDb t;
    auto db = t.open();
    Horoscopes::init(db);
    insertChartWithRemoteId(db, std::nullopt);
    insertChartWithRemoteId(db, std::nullopt);
    insertChartWithRemoteId(db, 42);
    EXPECT_THROW(insertChartWithRemoteId(db, 42), SQLite::Exception);
    // Two rows with NULL and one with 42; the rejected insert adds nothing.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM horoscopes"), 3);

    db.exec("INSERT INTO life_events (horoscope_id, event, analogies, datetime) VALUES (1, 'a', '5,8', 100)");
    // Only the event name differs from the row above, so the name is no part of the key.
    EXPECT_THROW(db.exec("INSERT INTO life_events (horoscope_id, event, analogies, datetime) VALUES (1, 'b', '5,8', 100)"),
                 SQLite::Exception);
    // The same analogies and time under another chart are accepted: horoscope_id belongs to the
    // key. A violation would throw and fail the test.
    db.exec("INSERT INTO life_events (horoscope_id, event, analogies, datetime) VALUES (2, 'b', '5,8', 100)");
}

TEST(SavedFilters, ListLoadSaveAndUpdateOnOneConnection)
{
    TempDb t;
    auto db = t.open(QStringLiteral("filters.db"));
    Filters::init(db);
    Filters::init(db); // a second start changes nothing
    EXPECT_TRUE(Filters::list(db).isEmpty());

    const qint64 id = Filters::save(db, QStringLiteral("kedvenc"), QStringLiteral("{\"a\":1}"));
    EXPECT_THROW(Filters::save(db, QStringLiteral("Kedvenc"), QStringLiteral("{}")), SQLite::Exception);
    // The apostrophe and the accent have to come back unchanged in the list below.
    const qint64 other = Filters::save(db, QStringLiteral("Barátok's"), QStringLiteral("[]"));

    // No order is asked of the database.
    QMap<qint64, QString> all;
    for (const auto& f : Filters::list(db))
        all.insert(f.id, f.name);
    EXPECT_EQ(all, (QMap<qint64, QString>{{id, "kedvenc"}, {other, "Barátok's"}}));

    Filters::update(db, id, QStringLiteral("{\"b\":2}"));
    EXPECT_EQ(Filters::load(db, id), QStringLiteral("{\"b\":2}"));
    // Shows that the update reached only the row of its own id.
    EXPECT_EQ(Filters::load(db, other), QStringLiteral("[]"));
    // No row has id 999. An unknown id is an error for load and update alike, not an empty text or
    // a silent no-op. SQLite::Exception derives from std::runtime_error, so it would satisfy these
    // checks too.
    EXPECT_THROW(Filters::load(db, 999), std::runtime_error);
    EXPECT_THROW(Filters::update(db, 999, QStringLiteral("{}")), std::runtime_error);
}
