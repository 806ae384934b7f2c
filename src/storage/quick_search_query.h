#pragma once
// The quick search over the stored charts: a text of digits that reads as a date selects the
// charts of that year, month, day, hour, minute or second; any other text matches names,
// those that begin with it first. Typed text reaches SQLite only as bound parameters.
#include "core/json_fwd.h"
#include "core/time/chart_date_time.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace orvelle {

namespace QuickSearchQuery {

constexpr int kLimit = 25;

// [start, end) in whole seconds since the epoch of the chart readings (civil time held as UTC,
// Gregorian) that a text names: "1980", "1980/05", "1980-05-17 14:30", "1980.05.17 14:30:15"
// (that second ±30 s). Fields past their month roll over ("2024 2 30" is 1 March). None when
// the text is no date: the year must be four digits from 1000 to 2200 and each further field
// within its bounds.
std::optional<std::pair<qint64, qint64>> tryParseDateRange(const QString& text);

// At most limit suggestions {"id", "name", "dateTime" (the stored seconds), "city", "country"
// (null when empty), "calendarType" (as stored: 0 Julian, 1 Gregorian), "timeZoneType",
// "timeZoneName" (null when empty), "longitude" and "latitude" (absent when out of range)}: the charts of the date
// range in time order, else the names starting with the folded text, then those holding it,
// each part in LOCALIZED name order. Callable from any thread.
QList<Json> fetchSuggestions(const QString& text, int limit = kLimit);

// A suggestion's date-time as its chart reads it (its own calendar, historical years), as the
// chart's full record has it; none when the suggestion holds no readable date-time.
std::optional<ChartDateTime> readingOf(const Json& suggestion);

// readingOf as the chart's header shows it (ChartClock::shownReading): a clock time its zone
// skipped is the reading past the gap.
std::optional<ChartDateTime> shownReadingOf(const Json& suggestion);

} // namespace QuickSearchQuery

} // namespace orvelle
