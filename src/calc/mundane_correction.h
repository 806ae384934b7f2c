#pragma once
// The mundane correction: each house of the chart (horizon house) beside the same house of the
// natural zodiac (mundane house), and the four axes against their decans.
#include "core/chart/aspect_info.h"
#include "core/chart/house_cusp_info.h"
#include "core/chart/mundane_correction_result.h"

#include <QList>

namespace orvelle {

// Reads the three lists only. Fails with "No element" when a sign's ruler is missing from the planets.
MundaneCorrectionResult calcMundaneCorrection(const QList<AspectInfoPtr>& aspects,
                                              const QList<HouseCuspInfoPtr>& houses,
                                              const QList<PlanetInfoPtr>& planets);

// Whether the rulers of an axis's house stand in, or are conjunct with, the analogies of its decan sign.
bool checkDecadeAnalogies(Zodiac decade, const MundaneCorrectionHouseInfo& horizon,
                          const MundaneCorrectionHouseInfo& mundane);

// The planets a square or opposition with the planet brings in (empty for the nodes).
const QList<Planet>& aspectPairsOf(Planet planet);

} // namespace orvelle
