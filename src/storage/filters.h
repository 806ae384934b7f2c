#pragma once
// Detailed-search filters that the user saved under a name, in "filters.db".
#include <QList>
#include <QString>
#include <SQLiteCpp/Database.h>

namespace orvelle {

struct SavedFilter {
    qint64 id = 0;
    QString name;
};

class Filters {
public:
    // Start-up: logs "Init filters DB" and creates the table when missing. A damaged file (not
    // a database, malformed, a folder in its place) is kept aside (keepAside), a new one made
    // and a startup notice added; other failures are an Error naming the file.
    static void init();
    static QList<SavedFilter> list();
    static QString load(qint64 id);
    static qint64 save(const QString& name, const QString& json);
    static void update(qint64 id, const QString& json);

    // The same on an open connection to "filters.db".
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
