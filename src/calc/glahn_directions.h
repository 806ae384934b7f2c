#pragma once
// The Glahn life cycle: the natal houses as a clock of life that runs backwards from the ascendant,
// 100 months per house in quarters of 25 months, and the natal planets' aspect points read on it.
#include "core/chart/astro_object.h"
#include "core/time/chart_date_time.h"
#include "core/enums.h"
#include "core/chart/house_cusp_info.h"

#include <QList>
#include <QString>
#include <optional>

namespace orvelle {

// One point of the clock.
struct GlahnCusp {
    int house = 0;        // the house whose quarter starts here; 0 for the closing point
    double longitude = 0; // not folded; may exceed 360
    QString label;        // the calendar month reached, "1984-7"
    double months = 0;    // 0, 25, .. 1200
};

// A longitude read on the clock.
struct GlahnPosResult {
    double months = 0;
    int house = 0;
    int quarter = 0; // 1..4: houses 12-10, 9-7, 6-4, 3-1
};

struct GlahnDirection {
    QString glyph;        // the natal planet's
    Aspect aspect;        // whose point is read
    double position = 0;  // the aspect point, [0, 360)
    double age = 0;       // years, months / 12
    QString date;         // the calendar month reached, "1984-07"
    int quarter = 0;
    int house = 0;
    Zodiac zodiac;        // sign of the aspect point

    QString toString() const;
    bool operator==(const GlahnDirection&) const = default;
};

// The 49 points of the clock: four per house from house 12 down to house 1, then the closing point.
// Only the year and the month of the birth reading are used; cusps are twelve, house 1 first.
QList<GlahnCusp> glahnClock(const ChartDateTime& birth, const QList<HouseCuspInfoPtr>& cusps);

// Where a longitude stands on the clock: the first segment, in clock order, that holds it (both ends
// included). None when no segment does.
std::optional<GlahnPosResult> glahnPosition(const QList<GlahnCusp>& clock, double longitude);

// Every aspect point of every natal planet but the nodes (16 per planet), read on the clock, sorted by
// the month reached (earliest first; directions of the same month keep the planet and aspect order).
QList<GlahnDirection> calcGlahnDirections(const ChartDateTime& birth, const QList<HouseCuspInfoPtr>& cusps,
                                          const QList<PlanetInfoPtr>& planets);

} // namespace orvelle
