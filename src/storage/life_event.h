#pragma once
// A dated event in the life of a chart's person, used by the rectification techniques.
#include "core/time/chart_date_time.h"
#include "core/enums.h"
#include "core/places/geo_location.h"
#include "core/json_fwd.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace orvelle {

struct PrimaryCorrectionResult;
struct PrimaryCorrectionEvent;

class LifeEvent {
public:
    struct Options {
        qint64 id = 0;
        QString name;
        QList<int> analogies;
        QList<Planet> determines;
        LifeEventAspectDirection aspectDirection = LifeEventAspectDirection::ANY;
        int priority = 1;
        bool isActive = true;
    };
    // A priority outside 1..3 or a house outside 1..12 is an Error naming the field.
    LifeEvent(const ChartDateTime& dateTime, const GeoLocation& location);
    LifeEvent(const ChartDateTime& dateTime, const GeoLocation& location, Options options);

    // {"isActive", "name", "priority", "year", "month", "day", "hour", "minute", "second",
    //  "analogies", "determines", "location", "aspectDirection"}, in this order.
    Json toMap() const;
    // The map form back; year, month, day and location are required, the rest default
    // (active, no name, priority 1, 12:00:00, no analogies or planets, direction ANY). An
    // unknown planet letter or direction, a missing required key, or a number out of its
    // field's range, is an Error. The date is a reading in the given calendar, the chart's own.
    static LifeEvent fromMap(const Json& map, CalendarType calendar = CalendarType::Gregorian);

    // What the primary correction reads of the event.
    PrimaryCorrectionEvent toCorrectionEvent() const;

    // Events are the same event when name and date-time agree, wherever they happened.
    bool operator==(const LifeEvent& other) const
    {
        return name == other.name && dateTime == other.dateTime;
    }

    qint64 id = 0; // 0 for an event not yet stored
    QString name;
    ChartDateTime dateTime; // civil clock reading of the event, held as UTC
    GeoLocation location;
    QList<int> analogies;     // houses 1 to 12
    QList<Planet> determines; // determining planets
    LifeEventAspectDirection aspectDirection = LifeEventAspectDirection::ANY;
    int priority = 1;           // 1 (most important) to 3
    bool isActive = true;       // takes part in rectification; never stored
    std::shared_ptr<PrimaryCorrectionResult> primaryCorrection; // last correction; never stored
};

using LifeEventPtr = std::shared_ptr<LifeEvent>;

// A stored life-event row that no LifeEvent can be made of (a date that is no number, a house
// outside 1..12: written by another program or by an earlier merge). Its chart keeps it as
// stored: a save writes it back value for value, each with the type it was stored with, and
// the chart's opening names it.
struct UnreadLifeEvent {
    // A value as SQLite holds it; a text keeps its bytes undecoded.
    struct Value {
        enum class Type { null, integer, real, text, blob } type = Type::null;
        qint64 integer = 0;
        double real = 0;
        QByteArray bytes;
    };
    QString name;         // the event's name as the user is told it
    QList<Value> columns; // those of HoroscopeStore::storedLifeEventColumns, in its order
};

size_t qHash(const LifeEvent& event, size_t seed = 0);

} // namespace orvelle
