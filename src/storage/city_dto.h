#pragma once
// One settlement of the gazetteer "cities.db" as the editors handle it.
#include "core/places/dms.h"

#include <QString>
#include <optional>

namespace SQLite {
class Database;
}

namespace orvelle {

class CityDTO {
public:
    std::optional<qint64> id; // none until stored
    QString name;
    QString country;
    QString timeZone;
    DMS latitude;
    DMS longitude;

    // Inserts a new settlement (and takes its row id) or updates the row of its id; the
    // angles are stored as decimal degrees. Updating an id that is not stored is an Error.
    qint64 save();
    // Named remove because delete is a keyword.
    void remove() const;

    // The same on an open connection to "cities.db" (the settings page keeps one open).
    qint64 save(SQLite::Database& db);
    void remove(SQLite::Database& db) const;
};

} // namespace orvelle
