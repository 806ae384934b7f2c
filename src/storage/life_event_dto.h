#pragma once
// One life-event scheme: a template the life-event editor offers, a row of
// life_event_schemes in the chart database, keyed by its name.
#include "core/enums.h"

#include <QList>
#include <QString>
#include <optional>

namespace SQLite {
class Database;
}

namespace orvelle {

class LifeEventDTO {
public:
    QString name;
    QList<int> analogies;
    QList<Planet> determines;
    LifeEventAspectDirection aspectDirection = LifeEventAspectDirection::ANY;
    int priority = 1;

    // Inserts the scheme, or replaces the values of the scheme of the same name.
    void save() const;
    // Named remove because delete is a keyword.
    void remove() const;
    // Every scheme, by name.
    static QList<LifeEventDTO> all();

    // The same on an open connection to the chart database.
    void save(SQLite::Database& db) const;
    void remove(SQLite::Database& db) const;
    static QList<LifeEventDTO> all(SQLite::Database& db);
    // The stored scheme of that name (the key's own comparison), or none.
    static std::optional<LifeEventDTO> find(SQLite::Database& db, const QString& name);

    // The stored forms: house numbers joined with ",", planet letters written together.
    static QString analogiesText(const QList<int>& analogies);
    static QString determinesText(const QList<Planet>& determines);
    // Reading them back; an empty or absent text gives an empty list, a bad entry an Error.
    static QList<int> parseAnalogies(const QString& text);
    static QList<Planet> parseDetermines(const QString& text);

    bool operator==(const LifeEventDTO&) const = default;
};

} // namespace orvelle
