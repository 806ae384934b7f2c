#pragma once
// Detailed-search filters that the user saved under a name, in "filters.db".
#include <QList>
#include <QString>

namespace SQLite {
class Database;
}

namespace orvelle {

struct SavedFilter {
    qint64 id = 0;
    QString name;
};

class Filters {
public:
    static inline const QString fileName = QStringLiteral("filters.db");

    static void init(SQLite::Database& db);
    // In the order the database returns them.
    static QList<SavedFilter> list(SQLite::Database& db);
    // The stored JSON text; an id that is not stored is an Error.
    static QString load(SQLite::Database& db, qint64 id);
    // Names are unique regardless of letter case: a clash fails at the database.
    static qint64 save(SQLite::Database& db, const QString& name, const QString& json);
    // Replaces the JSON of a stored filter; the name stays. No such id is an Error.
    static void update(SQLite::Database& db, qint64 id, const QString& json);
};

} // namespace orvelle
