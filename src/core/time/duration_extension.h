#pragma once
// Texts of time spans: time-zone offsets and differences, and a person's age at an event.
#include <QString>
#include <chrono>

namespace orvelle::DurationExtension {

// "+1:00:00", "-1:30:00", "+5:30" without seconds. The sign follows the whole seconds, so
// -0.5 s gives "+0:00:00".
QString toShortString(std::chrono::milliseconds duration, bool showSeconds = true);

// Years, months and days in the current language ("1 year 1 month 5 days" for 400 days), by
// tropical years of 365.24219879 days and months of 30 days; negative spans give negative parts.
QString format(std::chrono::milliseconds duration);

} // namespace orvelle::DurationExtension
