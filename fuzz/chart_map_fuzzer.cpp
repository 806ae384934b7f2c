// A chart map as chart files and the online account carry it: the place and the life events
// are read by their own readers, then each event's moment is computed at the chart's place
// under the chart's house system and zone rule, as the rectification pages do.
#include "calc/calc.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/settings/settings.h"
#include "fuzz_support.h"
#include "storage/life_event.h"

#include <cstdio>
#include <cstdlib>

using namespace orvelle;

namespace {

// A record's own map must read back: an Error here is a finding, not a refused input.
template<typename T>
T readBack(const Json& map)
{
    try {
        return T::fromMap(map);
    } catch (const Error& e) {
        std::fprintf(stderr, "its own map does not read back: %s\n%s\n", e.what(), map.dump().c_str());
        std::abort();
    }
}

} // namespace

void fuzz::prepare()
{
    App::setSettings(Settings());
}

int fuzz::testOne(const uint8_t* data, size_t size)
{
    try {
        const Json map = parseJson(fuzz::text(data, size));
        if (!map.is_object())
            return 0;
        RadixChartFields chart;
        if (json::has(map, "location"))
            chart.location = GeoLocation::fromMap(json::object(map, "location"));
        if (json::has(map, "houseSystem"))
            chart.houseSystem = int(json::integer(map, "houseSystem"));
        if (json::has(map, "timeZoneType"))
            chart.timeZoneType = TimeZoneType::fromValue(int(json::integer(map, "timeZoneType")));
        if (json::has(map, "calendarType"))
            chart.calendarType = json::integer(map, "calendarType") == 0 ? 0 : 1;
        QList<LifeEvent> events;
        if (json::has(map, "lifeEvents"))
            for (const Json& event : json::array(map, "lifeEvents"))
                events.append(LifeEvent::fromMap(event));
        if (!(readBack<GeoLocation>(chart.location.toMap()) == chart.location))
            std::abort(); // the place does not read back from its own map
        for (const LifeEvent& event : events) {
            const LifeEvent again = readBack<LifeEvent>(event.toMap());
            if (!(again == event && again.location == event.location && again.priority == event.priority
                  && again.analogies == event.analogies && again.determines == event.determines
                  && again.aspectDirection == event.aspectDirection))
                std::abort(); // the event does not read back from its own map
            chart.dateTime = event.dateTime;
            (void)Calc::radixFromHoroscope(chart);
        }
    } catch (const Error&) {
    }
    return 0;
}
