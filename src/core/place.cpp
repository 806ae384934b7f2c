/*
 * Picks a place's time zone: a non-empty stored name first, otherwise a coordinate lookup.
 */
#include "core/place.h"

#include "core/time/time_zone_lookup.h"

namespace orvelle {

QString Place::toTimeZoneName() const
{
    if (timeZoneName && !timeZoneName->isEmpty())
        return *timeZoneName;
    return TimeZoneLookup::zoneAt(lat.value_or(0.0), lng.value_or(0.0));
}

} // namespace orvelle
