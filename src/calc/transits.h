#pragma once
// The sky of one moment compared with a natal chart: the transits (every aspect within one degree
// between natal and transit points) and the royal transit (aspects within one degree in which a fixed
// star stands on one of the two planets).
#include "core/chart/aspect_info.h"
#include "core/chart/calculation_result.h"
#include "core/time/chart_date_time.h"
#include "core/enums.h"
#include "core/places/geo_location.h"
#include "core/chart/house_cusp_info.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace orvelle {

struct TransitsResultItem {
    AstroObjectPtr natal;   // a natal planet, the natal ascendant or midheaven
    AstroObjectPtr transit; // a planet of the transit chart, its ascendant or midheaven
    Aspect aspect;
};

struct TransitsResult {
    CalculationResult transitChart;
    QList<TransitsResultItem> items; // natal points in order, for each the transit points in order
};

struct RoyalTransitResultItem {
    PlanetInfoPtr natalPlanet;
    QList<FixedStarObjectPtr> natalFixedStars; // conjunct the natal planet within one degree
    PlanetInfoPtr transitPlanet;
    QList<FixedStarObjectPtr> transitFixedStars; // conjunct the transiting planet within one degree
    AspectInfoPtr aspect;                        // natal planet to transiting planet
};

struct RoyalTransitResult {
    QList<PlanetInfoPtr> transitPlanets;          // Sun .. Pluto at the moment
    QList<FixedStarObjectPtr> transitFixedStars;  // as given, or computed for the moment
    QList<FixedStarObjectPtr> activeFixedStars;   // conjunct some transiting planet, each once by name
    QList<RoyalTransitResultItem> items;
};

// Identifies a royal-transit contact across moments: the natal planet's sign and planet letters ("eA"
// for the Sun in Leo), the transiting planet's, and the aspect letter.
struct RoyalTransitActiveKey {
    QString natal;
    QString transit;
    QString aspect;

    static RoyalTransitActiveKey of(const RoyalTransitResultItem& item);
    bool operator==(const RoyalTransitActiveKey&) const = default;
};
inline size_t qHash(const RoyalTransitActiveKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.natal, key.transit, key.aspect);
}

// How the transit moment's civil reading becomes UTC: the zone rule of the chart the transits are cast
// for, and its manual offset in seconds (used by the MANUAL rule).
struct TransitZoneRule {
    TimeZoneType type = TimeZoneType::ZONE;
    int manualOffsetSeconds = 0;
};

// The transit chart for the moment (julianDay, UT) at the place, with "Transit"/"Tranzit" as its title,
// the place, the reading marked as UTC and its UTC instant under the zone rule at that place; and the
// contacts: for each pair of a natal point (planets, then ascendant and midheaven of natalCusps) and a
// transit point (likewise), the first aspect, conjunction to opposition, within one degree of the
// separation. The lunar nodes take no part; the orb settings play none.
TransitsResult getTransits(const CuspCollection& natalCusps, const ChartDateTime& dateTime, int houseSystem,
                           const QList<PlanetInfoPtr>& natalPlanets, const GeoLocation& location,
                           double julianDay, const TransitZoneRule& zoneRule);

// The aspects within one degree between the natal planets and the planets of the moment (Sun .. Pluto
// on both sides) in which a fixed star stands within one degree of either planet. The transit stars are
// computed for the moment unless given (a day view computes them once for the day).
RoyalTransitResult getRoyalTransit(const QList<FixedStarObjectPtr>& natalFixedStars,
                                   const QList<PlanetInfoPtr>& natalPlanets, double julianDay,
                                   const std::optional<QList<FixedStarObjectPtr>>& transitFixedStarsOverride = {});

// The keys of the royal-transit contacts in force at the moment, with the given transit stars.
QSet<RoyalTransitActiveKey> getRoyalTransitActiveKeys(const QList<FixedStarObjectPtr>& natalFixedStars,
                                                      const QList<PlanetInfoPtr>& natalPlanets,
                                                      const QList<FixedStarObjectPtr>& transitFixedStars,
                                                      double julianDay);

} // namespace orvelle
