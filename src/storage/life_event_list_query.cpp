/*
 * Counts the stored life-event schemes and reads them page by page for the same search. Both
 * functions add the name filter only when the search has text and bind the same pattern to it, so
 * the count and the pages select by one rule. Each row becomes a LifeEventDTO, and one direction
 * out of range ends the whole page with an Error.
 */
#include "storage/life_event_list_query.h"

#include "core/errors.h"
#include "storage/horoscope_store.h"
#include "storage/like_pattern.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>

namespace orvelle {

int countSchemes(SQLite::Database& db, const QString& search)
{
    SQLite::Statement q(db, search.isEmpty() ? "SELECT COUNT(*) AS cnt FROM life_event_schemes"
                                             : "SELECT COUNT(*) AS cnt FROM life_event_schemes WHERE ULIKE(name, ?)");
    if (!search.isEmpty())
        q.bind(1, likePatternContaining(search));
    // COUNT without GROUP BY gives exactly one row, 0 when nothing matches, so the result of the
    // step needs no test.
    q.executeStep();
    return q.getColumn("cnt").getInt();
}

QList<LifeEventDTO> schemesPage(SQLite::Database& db, const QString& search, int offset, int limit)
{
    static const std::string columns = "SELECT name, analogies, determines, aspect_direction, priority FROM life_event_schemes ";
    static const std::string order = "ORDER BY name COLLATE LOCALIZED ASC LIMIT ? OFFSET ?";
    SQLite::Statement q(db, columns + (search.isEmpty() ? std::string() : "WHERE ULIKE(name, ?) ") + order);
    // The search shifts the later parameters: with it limit and offset are 2 and 3, without it 1
    // and 2.
    int n = 1;
    if (!search.isEmpty())
        q.bind(n++, likePatternContaining(search));
    q.bind(n++, limit);
    q.bind(n, offset);
    QList<LifeEventDTO> rows;
    while (q.executeStep()) {
        LifeEventDTO s;
        s.name = HoroscopeStore::columnText(q.getColumn(0));
        s.analogies = LifeEventDTO::parseAnalogies(HoroscopeStore::columnText(q.getColumn(1)));
        std::sort(s.analogies.begin(), s.analogies.end());
        s.determines = LifeEventDTO::parseDetermines(HoroscopeStore::columnText(q.getColumn(2)));
        if (!q.getColumn(3).isNull()) {
            // Read as 64 bits so that the check sees the full value: 4294967297 cut to an int
            // would pass as 1.
            const qint64 direction = q.getColumn(3).getInt64();
            if (direction < -1 || direction > 1)
                throw Error(QStringLiteral("\"aspect_direction\": %1 is no aspect direction").arg(direction));
            s.aspectDirection = LifeEventAspectDirection::fromValue(int(direction));
        }
        s.priority = q.getColumn(4).isNull() ? 1 : q.getColumn(4).getInt();
        rows.append(s);
    }
    return rows;
}

} // namespace orvelle
