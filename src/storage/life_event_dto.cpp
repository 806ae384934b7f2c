/*
 * Reads and writes life-event schemes as rows of life_event_schemes, with the name as key. The
 * calls without a connection open one of their own and pass it to the overload that does the work.
 * The two lists are stored as text and parsed back in schemeOfRow, which also checks the numbers'
 * ranges; save binds the values as they stand.
 */
#include "storage/life_event_dto.h"

#include "storage/horoscopes.h"

#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace orvelle {

void LifeEventDTO::save() const
{
    SQLite::Database db = Horoscopes::open();
    save(db);
}

void LifeEventDTO::remove() const
{
    SQLite::Database db = Horoscopes::open();
    remove(db);
}

QList<LifeEventDTO> LifeEventDTO::all()
{
    SQLite::Database db = Horoscopes::open();
    return all(db);
}

// ON CONFLICT(name) needs a unique index or primary key on that column, or SQLite rejects the
// statement. An existing row is updated in place, not deleted and inserted again.
void LifeEventDTO::save(SQLite::Database& db) const
{
    SQLite::Statement upsert(db,
        "INSERT INTO life_event_schemes (name, analogies, determines, aspect_direction, priority) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT(name) DO UPDATE SET analogies = excluded.analogies, "
        "determines = excluded.determines, aspect_direction = excluded.aspect_direction, "
        "priority = excluded.priority");
    upsert.bind(1, name.toStdString());
    upsert.bind(2, analogiesText(analogies).toStdString());
    upsert.bind(3, determinesText(determines).toStdString());
    upsert.bind(4, aspectDirection.value());
    upsert.bind(5, priority);
    upsert.exec();
}

// A name that matches no row deletes nothing and is no error.
void LifeEventDTO::remove(SQLite::Database& db) const
{
    SQLite::Statement del(db, "DELETE FROM life_event_schemes WHERE name = ?");
    del.bind(1, name.toStdString());
    del.exec();
}

namespace {

// Columns are read by position, so both SELECTs that feed this must keep the same column order.
LifeEventDTO schemeOfRow(SQLite::Statement& q)
{
    LifeEventDTO s;
    s.name = QString::fromUtf8(q.getColumn(0).getText());
    s.analogies = LifeEventDTO::parseAnalogies(QString::fromUtf8(q.getColumn(1).getText()));
    s.determines = LifeEventDTO::parseDetermines(QString::fromUtf8(q.getColumn(2).getText()));
    // Read in 64 bits: a larger number is refused, not cut to its low bits.
    const qint64 direction = q.getColumn(3).getInt64();
    if (direction < -1 || direction > 1)
        throw Error(QStringLiteral("\"aspect_direction\": %1 is no aspect direction").arg(direction));
    s.aspectDirection = LifeEventAspectDirection::fromValue(int(direction));
    // SQLite reads a NULL integer as 0, which the range check below would refuse, so a NULL
    // priority is taken as 1 first.
    const qint64 priority = q.getColumn(4).isNull() ? 1 : q.getColumn(4).getInt64();
    if (priority < 1 || priority > 3)
        throw Error(QStringLiteral("\"priority\": %1 is outside 1..3").arg(priority));
    s.priority = int(priority);
    return s;
}

} // namespace

QList<LifeEventDTO> LifeEventDTO::all(SQLite::Database& db)
{
    QList<LifeEventDTO> out;
    SQLite::Statement q(db, "SELECT name, analogies, determines, aspect_direction, priority "
                            "FROM life_event_schemes ORDER BY name");
    // A row that cannot be read ends the whole call with an Error; no partial list is returned.
    while (q.executeStep())
        out.append(schemeOfRow(q));
    return out;
}

std::optional<LifeEventDTO> LifeEventDTO::find(SQLite::Database& db, const QString& name)
{
    SQLite::Statement q(db, "SELECT name, analogies, determines, aspect_direction, priority "
                            "FROM life_event_schemes WHERE name = ?");
    q.bind(1, name.toStdString());
    if (!q.executeStep())
        return std::nullopt;
    return schemeOfRow(q);
}

QString LifeEventDTO::analogiesText(const QList<int>& analogies)
{
    QStringList parts;
    for (int house : analogies)
        parts << QString::number(house);
    return parts.join(QLatin1Char(','));
}

// No separator is written, so each planet's value has to be a single character: parseDetermines
// takes the text apart one QChar at a time.
QString LifeEventDTO::determinesText(const QList<Planet>& determines)
{
    QString out;
    for (const Planet& p : determines)
        out += p.value();
    return out;
}

QList<int> LifeEventDTO::parseAnalogies(const QString& text)
{
    QList<int> out;
    if (text.trimmed().isEmpty())
        return out;
    // Spaces around a number are accepted, so "1, 7" gives 1 and 7. An empty part is no number, so
    // "1,,7" or a trailing comma is an Error.
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int house = part.trimmed().toInt(&ok);
        if (!ok || house < 1 || house > 12)
            throw Error(QStringLiteral("Invalid house number in analogies: \"%1\"").arg(text));
        out.append(house);
    }
    return out;
}

QList<Planet> LifeEventDTO::parseDetermines(const QString& text)
{
    QList<Planet> out;
    for (const QChar c : text)
        out.append(Planet::fromValue(QString(c)));
    return out;
}

} // namespace orvelle
