#pragma once
// The places the chart-view tests put their charts and life events at.
#include "core/places/geo_location.h"

namespace orvelle::test {

inline const GeoLocation kBudapest(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                                   QStringLiteral("Europe/Budapest"));

// Budapest as the primary-correction tests have it, a hundredth of a degree further east.
inline const GeoLocation kCorrectionBudapest(QStringLiteral("Budapest"), GeoPosition(19.05, 47.5), QStringLiteral("HU"),
                                             QStringLiteral("Europe/Budapest"));

inline const GeoLocation kNewYork(QStringLiteral("New York"), GeoPosition(-74.0, 40.7), QStringLiteral("US"),
                                  QStringLiteral("America/New_York"));

} // namespace orvelle::test
