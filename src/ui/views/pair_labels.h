#pragma once
// The names of the two charts a two-chart wheel shows, as the wheel page and the switchers
// label them: "radix" and the wheel's title for a radix chart with a second chart from a frame,
// the two charts' names for a pair.
#include "storage/horoscope.h"

#include <QString>

namespace orvelle {

class AstrogramController;

struct PairLabels {
    QString first;
    QString second;
};

PairLabels pairLabels(const AstrogramController& controller, const HoroscopePtr& current);

} // namespace orvelle
