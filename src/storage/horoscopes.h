#pragma once
// The schema of the chart database and its default life-event schemes.
#include <QString>
#include <span>

namespace SQLite {
class Database;
}

namespace orvelle {

class Horoscopes {
public:
    static inline const QString fileName = QStringLiteral("horoscopes.db");

    // One default life-event scheme: analogies joined with ",", determining planets as
    // their one-letter codes.
    struct DefaultScheme {
        const char* name; // UTF-8
        const char* analogies;
        const char* determines;
        int aspectDirection;
        int priority;
    };
    static std::span<const DefaultScheme> defaultSchemes();

    // Creates the tables and indexes (each only when missing) and writes the default
    // schemes again, on an open connection to the chart database.
    static void init(SQLite::Database& db);
    // Overwrites the default schemes by name in one transaction; other schemes stay.
    static void prefillLifeEventSchemes(SQLite::Database& db);
    // Leaves exactly the default schemes, in one transaction; charts are not touched.
    static void resetLifeEvents(SQLite::Database& db);
};

} // namespace orvelle
