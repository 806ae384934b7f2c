#pragma once
// The primary-correction result of every life event of a chart, computed once per computed
// result of the chart. The correction frame, the direction frames' life-event button and the
// tabs all read the results from the events; this is the one place that writes them.
#include "storage/horoscope.h"

namespace orvelle {

namespace LifeEventCorrections {

// Puts on every event of the chart the correction for the chart's present result, computing
// only the events whose result belongs to no result of the chart or to an earlier one (a
// recomputation, an edited or added event). The events are corrected side by side on the
// machine's cores while the caller waits. Nothing for a chart without a computed result.
// Returns how many events were corrected now. One event that cannot be corrected keeps no
// result and is logged; the others get theirs.
int ensure(const RadixHoroscopePtr& chart);

// Whether every event of the chart carries the correction for the chart's present result.
bool isCurrent(const RadixHoroscopePtr& chart);

} // namespace LifeEventCorrections

} // namespace orvelle
