/*
 * Checks the database layer on real SQLite files: opening and logging, the SQL functions and the
 * LOCALIZED collation added to a connection, deleting the chart database, and holds on a file. The
 * function and collation tests open a scratch database through DB::open and run SQL on it, so they
 * see the results as a query would. The last test uses a second thread to show that holds on one
 * file exclude each other.
 */
#include "core/db.h"
#include "core/text/string_extension.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <atomic>
#include <future>
#include <thread>

using namespace orvelle;

namespace {

// initPath runs before DB::path or DB::open is used, and the scratch file is removed after each
// test so that tables do not carry over to the next one.
class Database : public ::testing::Test {
protected:
    void SetUp() override { DB::initPath(); }
    void TearDown() override { QFile::remove(DB::path(QStringLiteral("scratch.db"))); }
    SQLite::Database scratch() { return DB::open(QStringLiteral("scratch.db")); }
};

// The value of one expression, as SQLite typed it.
struct Value {
    int type;
    QString text;
};

// Runs the expression as a one-row SELECT; an error inside a function surfaces as
// SQLite::Exception.
Value evaluate(SQLite::Database& db, const std::string& expression)
{
    SQLite::Statement q(db, "SELECT " + expression);
    q.executeStep();
    const SQLite::Column c = q.getColumn(0);
    // The type must be read before the text, because SQLite leaves the type undefined once getText
    // has converted the value. The braces guarantee this left-to-right order. The text is copied
    // into a QString before the statement goes away.
    return {c.getType(), QString::fromUtf8(c.getText())};
}

} // namespace

TEST_F(Database, OpenLogsFolderAndFileAndCreatesTheFile)
{
    QStringList lines;
    test::LogCapture capture(lines);
    {
        // The connection closes at the end of this block, while the log capture stays on for the
        // comparison below.
        auto db = scratch();
    }
    EXPECT_EQ(lines, QStringList{QStringLiteral("Open: ") + DB::folder() + QStringLiteral(" -> scratch.db")});
    EXPECT_TRUE(QFile::exists(QDir(DB::folder()).filePath(QStringLiteral("scratch.db"))));
}

TEST_F(Database, FunctionsFollowTheirTextAndNumberRules)
{
    auto db = scratch();
    struct Case {
        const char* expression;
        int type;
        const char* text;
    };
    // ULIKE takes the text first and the pattern second, must match the whole text and gives 0 for
    // NULL, not NULL. Only % and _ are special, so a dot or bracket stands for itself. POW stays
    // an integer for whole arguments, even when one arrives as the text '3', and turns to floating
    // point for a real or negative one; 2 to the 64th wraps to 0 in 64 bits.
    const Case cases[] = {
        {"ULIKE('Kecskemét', 'kecs%')", SQLITE_INTEGER, "1"},
        {"ULIKE('Kecskemét', 'ecs%')", SQLITE_INTEGER, "0"},
        {"ULIKE('KECSKEMÉT', '%kemét')", SQLITE_INTEGER, "1"},
        {"ULIKE('abc', 'a_c')", SQLITE_INTEGER, "1"},
        {"ULIKE('a.c', 'a.c')", SQLITE_INTEGER, "1"},
        {"ULIKE('abc', 'a.c')", SQLITE_INTEGER, "0"},
        {"ULIKE('a(b', 'a(%')", SQLITE_INTEGER, "1"},
        {"ULIKE(NULL, '%')", SQLITE_INTEGER, "0"},
        {"ULIKE('x', NULL)", SQLITE_INTEGER, "0"},
        {"ULIKE('abcabd', '%abd')", SQLITE_INTEGER, "1"},      // a run that starts over
        {"ULIKE('aXbXc', '%x%c')", SQLITE_INTEGER, "1"},
        {"ULIKE('abcab', '%ab%c')", SQLITE_INTEGER, "0"},
        {"ULIKE('ab', 'a')", SQLITE_INTEGER, "0"},             // the whole text
        {"ULIKE('', '%')", SQLITE_INTEGER, "1"},
        {"ULIKE('Érd', '_RD')", SQLITE_INTEGER, "1"},          // one character, not one byte
        {"ULIKE('Győr', 'győ_')", SQLITE_INTEGER, "1"},
        {"ULIKE('a😀b', 'a_b')", SQLITE_INTEGER, "1"}, // beyond the BMP, still one
        {"ULIKE('Erd', 'érd')", SQLITE_INTEGER, "0"},          // accents are not folded
        {"ULIKE('ÉRD', 'érd')", SQLITE_INTEGER, "1"},
        {"ULIKE(12.5, '12%')", SQLITE_INTEGER, "1"},
        {"POW(2, 10)", SQLITE_INTEGER, "1024"},
        {"POW('3', 2)", SQLITE_INTEGER, "9"},
        {"POW(2, 64)", SQLITE_INTEGER, "0"}, // wraps
        {"POW(2, -1)", SQLITE_FLOAT, "0.5"},
        {"POW(2.0, 2)", SQLITE_FLOAT, "4.0"},
        {"POW(9, 0.5)", SQLITE_FLOAT, "3.0"},
        {"SQRT(16)", SQLITE_FLOAT, "4.0"},
        {"SQRT(-1)", SQLITE_NULL, ""}, // not a number, which SQLite stores as NULL
        {"COS(0)", SQLITE_FLOAT, "1.0"},
        {"SIN('0')", SQLITE_FLOAT, "0.0"},
        {"LLOWER(NULL)", SQLITE_TEXT, "null"},
        {"LLOWER('ŐSZ Ágnes')", SQLITE_TEXT, "ősz ágnes"},
        {"LUPPER('győr', 'ignored')", SQLITE_TEXT, "GYŐR"},
        {"LUPPER(1.5)", SQLITE_TEXT, "1.5"},
        {"REMOVE_ACCENTS('Székesfehérvár')", SQLITE_TEXT, "Szekesfehervar"},
        {"REMOVE_ACCENTS(NULL)", SQLITE_TEXT, "null"},
    };
    for (const Case& c : cases) {
        const Value v = evaluate(db, c.expression);
        EXPECT_EQ(v.type, c.type) << c.expression;
        EXPECT_EQ(v.text, QString::fromUtf8(c.text)) << c.expression;
    }
}

TEST_F(Database, FunctionErrorsFailTheStatement)
{
    auto db = scratch();
    for (const char* expression : {"COS('abc')", "POW(2)", "SQRT()"}) {
        // Caught by hand instead of with EXPECT_THROW, so that the message can be checked too and
        // the loop goes on to the next expression.
        try {
            evaluate(db, expression);
            ADD_FAILURE() << expression << " did not fail";
        } catch (const SQLite::Exception& e) {
            EXPECT_FALSE(std::string(e.what()).empty()) << expression;
        }
    }
    EXPECT_THROW(evaluate(db, "ULIKE('a')"), SQLite::Exception); // exactly two arguments
}

TEST_F(Database, LocalizedCollationSortsAccentsAfterTheirLetterIgnoringCase)
{
    auto db = scratch();
    db.exec("CREATE TABLE names (name TEXT)");
    db.exec("INSERT INTO names VALUES ('Bence'), ('ádám'), ('Adam'), ('Ödön'), ('Olga'), ('Zoé'), ('')");
    SQLite::Statement q(db, "SELECT name FROM names ORDER BY name COLLATE LOCALIZED");
    QStringList order;
    while (q.executeStep())
        order << QString::fromUtf8(q.getColumn(0).getText());
    // An accented letter sorts as a letter of its own right after the plain one, so Olga comes
    // before Ödön; with accents ignored, "odon" would come before "olga". Plain byte order would
    // put ádám last.
    EXPECT_EQ(order, (QStringList{"", "Adam", "ádám", "Bence", "Olga", "Ödön", "Zoé"}));
}

// ASCII texts take a shorter road through the collation; it must order them as the folding does.
TEST_F(Database, LocalizedCollationOrdersAsciiTextsAsTheFoldingDoes)
{
    auto db = scratch();
    // Chosen for the edges: empty text, prefixes, trailing spaces and pairs that differ only in
    // case. By character code the underscore lies between the capitals and the small letters, so
    // folding to capitals instead would move "_x" to the other side of "Z".
    const QStringList texts = {"", " ", "a", "A", "aa", "ab", "Ab", "a b", "a`", "b", "ea", "e", "eb", "e ",
                               "E1", "t3", "T3", "t30", "zz", "Z", "work", "Work ", "~", "_x"};
    // A collation only shows through comparisons, so the statement turns them into 0, -1 or 1.
    // COLLATE on the right operand governs the whole comparison.
    SQLite::Statement q(db, "SELECT CASE WHEN ? = ? COLLATE LOCALIZED THEN 0 "
                            "WHEN ? < ? COLLATE LOCALIZED THEN -1 ELSE 1 END");
    for (const QString& a : texts)
        for (const QString& b : texts) {
            // Parameters count from 1: the first text goes to 1 and 3, the second to 2 and 4.
            for (int i = 0; i < 2; ++i) {
                q.bind(1 + 2 * i, a.toStdString());
                q.bind(2 + 2 * i, b.toStdString());
            }
            ASSERT_TRUE(q.executeStep());
            const int folded = StringExtension::compareToLocalized(a.toLower(), b.toLower());
            // compareToLocalized may return any magnitude, so only its sign is compared.
            EXPECT_EQ(q.getColumn(0).getInt(), folded < 0 ? -1 : (folded > 0 ? 1 : 0))
                << '"' << a.toStdString() << "\" vs \"" << b.toStdString() << '"';
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            q.reset();
        }
}

TEST_F(Database, RemoveDeletesOnlyTheChartDatabase)
{
    EXPECT_NO_THROW(DB::remove()); // nothing there yet
    {
        // Opening creates both files, and the block closes them again before the deletion, which
        // some platforms refuse for open files.
        auto charts = DB::open(DB::horoscopesFile);
        auto filters = DB::open(DB::filtersFile);
    }
    DB::remove();
    EXPECT_FALSE(QFile::exists(DB::path(DB::horoscopesFile)));
    EXPECT_TRUE(QFile::exists(DB::path(DB::filtersFile)));
}

// A restore of a file that a worker is still putting in place must wait for it: one writer at a
// time.
TEST_F(Database, SecondHoldWaitsForTheFirstRelease)
{
    const QString file = QStringLiteral("scratch.db");
    DB::holdOpen(file);
    // The main thread sets released just before it gives up its hold, and the second thread copies
    // it into sawRelease once it holds the file. A second hold granted too early could copy false.
    std::atomic<bool> released{false};
    std::atomic<bool> sawRelease{false};
    std::promise<void> started;
    std::thread second([&] {
        started.set_value();
        DB::holdOpen(file);
        sawRelease = released.load();
        DB::releaseOpen(file);
    });
    // This shows that the thread is running, not that it already waits in holdOpen. Whichever
    // comes first, it must see released as true.
    started.get_future().wait();
    // Set before the release; the other way round, the second thread could get its hold and still
    // read false.
    released = true;
    DB::releaseOpen(file);
    // The thread refers to local variables, so it must end before they are read or destroyed.
    second.join();
    EXPECT_TRUE(sawRelease);
    EXPECT_NO_THROW(scratch()); // no hold left behind
}
