#include "storage/life_event.h"

#include "calc/primary_correction.h"

#include <QHashFunctions>

namespace orvelle {

LifeEvent::LifeEvent(const ChartDateTime& dateTime, const GeoLocation& location)
    : LifeEvent(dateTime, location, Options{})
{
}

LifeEvent::LifeEvent(const ChartDateTime& dateTime, const GeoLocation& location, Options options)
    : id(options.id)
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

LifeEvent LifeEvent::fromMap(const Json& map)
{
    const auto intOr = [&](const char* key, int fallback) {
        return json::has(map, key) ? int(json::integer(map, key)) : fallback;
    };
    const ChartDateTime when(int(json::integer(map, "year")), int(json::integer(map, "month")),
                             int(json::integer(map, "day")), intOr("hour", 12), intOr("minute", 0),
                             intOr("second", 0));
    const GeoLocation where = GeoLocation::fromMap(json::object(map, "location"));

    Options o;
    o.isActive = json::has(map, "isActive") ? json::boolean(map, "isActive") : true;
    o.name = json::has(map, "name") ? json::string(map, "name") : QString();
    o.priority = intOr("priority", 1);
    if (json::has(map, "analogies")) {
        for (const Json& h : json::array(map, "analogies")) {
            if (!h.is_number_integer())
                throw Error(QStringLiteral("\"analogies\": expected house numbers"));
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
        o.aspectDirection = LifeEventAspectDirection::fromValue(int(json::integer(map, "aspectDirection")));
    return LifeEvent(when, where, std::move(o));
}

size_t qHash(const LifeEvent& event, size_t seed)
{
    return qHashMulti(seed, event.name, event.dateTime.toMSecsSinceEpoch());
}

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
