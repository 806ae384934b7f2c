/*
 * Builds dated life events, turns them into JSON maps and back, and hands their data to the
 * primary correction. Both constructors pass through checked, so a new event has a priority in
 * 1..3 and houses in 1..12; the fields are public, and nothing here checks a later change. fromMap
 * tests the raw JSON values first and leaves the priority's range to the constructor.
 */
#include "storage/life_event.h"

#include "calc/primary_correction.h"
#include "core/json.h"

#include <QHashFunctions>
#include <limits>

namespace orvelle {

namespace {

// Houses 1 to 12 and priorities 1 to 3: anything else is a damaged value, refused by name
// before the rectification counts with it.
const LifeEvent::Options& checked(const LifeEvent::Options& o)
{
    if (o.priority < 1 || o.priority > 3)
        throw Error(QStringLiteral("\"priority\": %1 is outside 1..3").arg(o.priority));
    for (int house : o.analogies)
        if (house < 1 || house > 12)
            throw Error(QStringLiteral("\"analogies\": house %1 is outside 1..12").arg(house));
    return o;
}

// A whole number of the map that must fit an int (json::integer gives 64 bits).
int intOf(const Json& map, const char* key)
{
    // Compared while still 64 bits wide: cut to an int first, 4294967297 would become 1 and pass.
    const qint64 value = json::integer(map, key);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw Error(QStringLiteral("\"%1\": %2 is out of range").arg(QString::fromUtf8(key)).arg(value));
    return int(value);
}

} // namespace

LifeEvent::LifeEvent(const ChartDateTime& dateTime, const GeoLocation& location)
    : LifeEvent(dateTime, location, Options{})
{
}

// Members are initialised in the header's order, so id has to stay declared first. Were it
// declared after analogies, the check would see a list already moved out and let a bad house
// through.
LifeEvent::LifeEvent(const ChartDateTime& dateTime, const GeoLocation& location, Options options)
    : id(checked(options).id) // the first member: checked before anything is moved out
    , name(std::move(options.name))
    , dateTime(dateTime)
    , location(location)
    , analogies(std::move(options.analogies))
    , determines(std::move(options.determines))
    , aspectDirection(options.aspectDirection)
    , priority(options.priority)
    , isActive(options.isActive)
{
}

// Neither id nor primaryCorrection is written, so an event read back has id 0 and no correction.
// The calendar is not in the map either: fromMap's caller has to supply it.
Json LifeEvent::toMap() const
{
    Json houses = Json::array();
    for (int h : analogies)
        houses.push_back(h);
    Json planets = Json::array();
    for (const Planet& p : determines)
        planets.push_back(toStd(p.value()));

    Json map = Json::object();
    map["isActive"] = isActive;
    map["name"] = toStd(name);
    map["priority"] = priority;
    map["year"] = dateTime.year();
    map["month"] = dateTime.month();
    map["day"] = dateTime.day();
    map["hour"] = dateTime.hour();
    map["minute"] = dateTime.minute();
    map["second"] = dateTime.second();
    map["analogies"] = houses;
    map["determines"] = planets;
    map["location"] = location.toMap();
    map["aspectDirection"] = aspectDirection.value();
    return map;
}

LifeEvent LifeEvent::fromMap(const Json& map, CalendarType calendar)
{
    // The fallback is for a missing key only; a key whose number does not fit an int is still an
    // Error.
    const auto intOr = [&](const char* key, int fallback) { return json::has(map, key) ? intOf(map, key) : fallback; };
    const ChartDateTime when(intOf(map, "year"), intOf(map, "month"), intOf(map, "day"), intOr("hour", 12),
                             intOr("minute", 0), intOr("second", 0), 0, calendar);
    const GeoLocation where = GeoLocation::fromMap(json::object(map, "location"));

    Options o;
    o.isActive = json::has(map, "isActive") ? json::boolean(map, "isActive") : true;
    o.name = json::has(map, "name") ? json::string(map, "name") : QString();
    o.priority = intOr("priority", 1);
    if (json::has(map, "analogies")) {
        for (const Json& h : json::array(map, "analogies")) {
            if (!h.is_number_integer())
                throw Error(QStringLiteral("\"analogies\": expected house numbers"));
            // Compared before it is cut to an int; an unsigned number may not fit a signed one.
            const qint64 house = h.is_number_unsigned() && h.get<quint64>() > 12 ? 13 : h.get<qint64>();
            // An unsigned number above 12 arrives here as 13, enough to fail the test. The message
            // therefore prints the JSON value itself: 4294967297 is reported as such, not as 13.
            if (house < 1 || house > 12)
                throw Error(QStringLiteral("\"analogies\": house %1 is outside 1..12").arg(fromStd(h.dump())));
            o.analogies.append(h.get<int>());
        }
    }
    if (json::has(map, "determines")) {
        for (const Json& p : json::array(map, "determines")) {
            if (!p.is_string())
                throw Error(QStringLiteral("\"determines\": expected planet letters"));
            const QString code = fromStd(p.get<std::string>());
            try {
                o.determines.append(Planet::fromValue(code));
            } catch (const Error&) {
                throw Error(QStringLiteral("\"determines\": no planet has the letter \"%1\"").arg(code));
            }
        }
    }
    if (json::has(map, "aspectDirection"))
        o.aspectDirection = LifeEventAspectDirection::fromValue(intOf(map, "aspectDirection"));
    return LifeEvent(when, where, std::move(o));
}

// Uses only the name and the date-time, the two fields operator== compares. Adding the location
// would give equal events different hashes and break lookups in a QHash or QSet.
size_t qHash(const LifeEvent& event, size_t seed)
{
    return qHashMulti(seed, event.name, event.dateTime.toMSecsSinceEpoch());
}

// Of the location only the position is passed on. isActive is not looked at, so an inactive event
// converts too.
PrimaryCorrectionEvent LifeEvent::toCorrectionEvent() const
{
    PrimaryCorrectionEvent e;
    e.dateTime = dateTime;
    e.position = location.position;
    e.analogies = analogies;
    e.determines = determines;
    e.aspectDirection = aspectDirection;
    e.priority = priority;
    return e;
}

} // namespace orvelle
