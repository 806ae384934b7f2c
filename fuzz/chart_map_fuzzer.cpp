// A chart map as chart files and the online account carry it: the place and the life events
// are read by their own readers, then each event's moment is computed at the chart's place
// under the chart's house system and zone rule, as the rectification pages do.
#include "calc/calc.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/settings.h"
#include "fuzz_support.h"
#include "storage/life_event.h"

#include <cmath>

using namespace orvelle;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    App::setSettings(Settings());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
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
        (void)chart.location.toMap();

        for (const LifeEvent& event : events) {
            (void)event.toMap();
            chart.dateTime = event.dateTime;
            (void)Calc::radixFromHoroscope(chart);
        }
    } catch (const Error&) {
    }
    return 0;
}
