#pragma once
// One day of royal transits for the day view: the contacts found at the 24 hourly samples,
// grouped by their key, split into those present all day and those that come and go, with the
// start and end of each timed one found to the minute.
#include "calc/transits.h"
#include "core/enums.h"
#include "core/places/geo_position.h"
#include "core/time/chart_date_time.h"

#include <QList>
#include <QMetaType>
#include <atomic>
#include <optional>

namespace orvelle {

struct DailyTransitEvent {
    RoyalTransitActiveKey key; // natal sign + planet, transit sign + planet, aspect
    ChartDateTime start;       // civil time at the chart's place, UTC-flagged
    ChartDateTime end;
    RoyalTransitResultItem item; // the contact of the group's first sample
    bool isAllDay = false;
};

// What the day view asks for. The planets and stars are the worker's own copies.
struct RoyalTransitDayRequest {
    qint64 calcId = 0;
    ChartDateTime dayStart; // the day at 00:00:00
    ChartDateTime dayEnd;   // the day at 23:59:59
    QList<PlanetInfoPtr> radixPlanets;
    QList<FixedStarObjectPtr> radixFixedStars;
    double transitDateJD = 0; // noon of the day, UT
    TimeZoneType timeZoneType = TimeZoneType::ZONE;
    std::optional<QString> timezone;
    std::optional<GeoPosition> position;
    int manualOffsetSeconds = 0;

    // Deep copies of the chart's points, so that no object is shared with the asking thread.
    RoyalTransitDayRequest detached() const;
};

struct RoyalTransitDayResult {
    qint64 calcId = 0;
    QList<DailyTransitEvent> allDay; // by the natal part of the key
    QList<DailyTransitEvent> timed;  // by start
    RoyalTransitResult noon;
};

// The Julian day (UT) of a civil reading under the request's zone rule, in the Gregorian calendar.
double royalTransitDayJulianDay(const RoyalTransitDayRequest& request, const ChartDateTime& civil);

// The day's events. Returns none when the cancel flag was raised between two steps.
std::optional<RoyalTransitDayResult> computeRoyalTransitDay(const RoyalTransitDayRequest& request,
                                                            const std::atomic<bool>* cancel = nullptr);

} // namespace orvelle

Q_DECLARE_METATYPE(orvelle::RoyalTransitDayResult)
