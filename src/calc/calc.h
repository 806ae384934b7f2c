#pragma once
// The chart computation: houses, planets, aspects, fixed stars and the whole radix chart. Every
// operation is synchronous, reads the calling thread's settings afresh and keeps nothing between
// calls; all astronomy goes through the ephemeris wrapper.
#include "calc/chart_analyses.h"
#include "calc/house_analogies.h"
#include "core/chart/aspect_info.h"
#include "core/chart/calculation_result.h"
#include "core/time/chart_date_time.h"
#include "core/enums.h"
#include "core/places/geo_location.h"
#include "core/places/geo_position.h"
#include "core/chart/house_cusp_info.h"
#include "core/ordered_map.h"
#include "calc/returns.h"

#include <QList>
#include <array>
#include <optional>

namespace orvelle {

// The fields of a chart record that the computation reads.
struct RadixChartFields {
    ChartDateTime dateTime; // the civil clock reading at the place, held as UTC
    TimeZoneType timeZoneType = TimeZoneType::ZONE;
    GeoLocation location{QString(), GeoPosition(), QString(), QStringLiteral("UTC")};
    int calendarType = 1; // the ephemeris calendar flag: 1 Gregorian, 0 Julian
    int houseSystem = 80;
};

// The ephemeris body of a planet under the settings' node type: the true node gives 11, every other
// planet its index (the mean node 10). The descending node has no body of its own.
int toSwephPlanet(Planet planet);

// The aspects of each fixed star, by star; within a star by point glyph ("n", "o", then the planets).
using FixedStarAspects = OrderedMap<FixedStarObjectPtr, OrderedMap<QString, AspectInfoPtr>>;

class Calc {
public:
    static CalculationResult radixFromHoroscope(const RadixChartFields& chart, bool doCalcFixedStars = true,
                                                bool doCalcMundaneCorrection = true);

    // Title, location, gmt and dateTime of the result are left for the caller.
    static CalculationResult radix(const GeoPosition& position, int houseSystem, double julianDay,
                                   bool doCalcFixedStars = true, bool doCalcMundaneCorrection = true);

    // Codes 1 to 3 are the Sun-based systems; any other code without an ephemeris system, and a system
    // the ephemeris cannot compute for the place, gives Porphyry (logged).
    static CuspCollection houses(double julianDay, double latitude, double longitude, int houseSystem = 80);
    // The cusps of houses alone, for a caller that reads nothing else: without the angles' equatorial
    // positions they need no nutation.
    static QList<HouseCuspInfoPtr> houseCusps(double julianDay, double latitude, double longitude,
                                              int houseSystem = 80);

    // Sun to Pluto, the ascending node and right after it the descending node. Without cusps every
    // house is 0; with a filter only its planets are computed.
    static QList<PlanetInfoPtr> planetPositions(double julianDay,
                                                const std::optional<QList<HouseCuspInfoPtr>>& cusps = std::nullopt,
                                                const std::optional<QList<Planet>>& planets = std::nullopt);

    // As planetPositions without cusps, with the ecliptic longitudes alone (speeds and equatorial positions
    // 0): for searches that compare only longitudes.
    static QList<PlanetInfoPtr> planetLongitudes(double julianDay);

    // The first aspect whose orb window holds the separation of the two points, or null.
    static AspectInfoPtr aspect(const AstroObjectPtr& first, const AstroObjectPtr& second, double orbisRatio = 1.0);
    // The windows `aspect` tries between two such points, in its order: an aspect holds when
    // angle - orb <= separation <= angle + orb, and the first that holds is the aspect.
    struct AspectWindow {
        Aspect aspect;
        double angle;
        double orb;
    };
    static std::array<AspectWindow, 9> aspectWindows(const AstroObject& first, const AstroObject& second,
                                                     double orbisRatio = 1.0);
    static QList<AspectInfoPtr> aspects(const QList<PlanetInfoPtr>& planets, const AstroObjectPtr& ascendant,
                                        const AstroObjectPtr& midheaven);
    static void injectInheritedConjunctions(QList<AspectInfoPtr>& aspects);

    // The stars of this thread's selection, in its order; a star the ephemeris rejects is logged and left
    // out.
    static QList<FixedStarObjectPtr> fixedStars(double julianDay);
    static FixedStarAspects fixedStarsAspects(const QList<PlanetInfoPtr>& planets, double julianDay,
                                              double ascendant, double midheaven);

    // Scoring and the chart analyses built on it.
    // The 104 buckets: houses are the twelve cusps (house 1 first), planets the chart's list.
    static ScoringMap scoring(const QList<HouseCuspInfoPtr>& houses, const QList<PlanetInfoPtr>& planets);
    static QList<SeasonalDivision> seasonalDivision(const ScoringMap& scores);
    static FateTypeResult fateType(const QList<PlanetInfoPtr>& planets, const QList<HouseCuspInfoPtr>& houses,
                                   const QList<AspectInfoPtr>& aspects);
    // The house with the most bodies; -1 when the most is shared.
    static int strongestHouse(const QList<HouseCuspInfoPtr>& houses);
    // Gender 0 not given (no result), 1 male, 2 female.
    static std::optional<InjuredModelResult> injuredModel(int gender, const QList<PlanetInfoPtr>& planets,
                                                          const QList<AspectInfoPtr>& aspects);
    // The Sun or the Moon, else the ascendant.
    static ScorePoint hyleg(const QList<PlanetInfoPtr>& planets);
    static std::optional<Planet> anareta(const ScorePoint& hyleg, const QList<AspectInfoPtr>& aspects);
    static std::optional<int> hiddenHouse(const ScoringMap& scores);
    static std::optional<Zodiac> hiddenAsc(Zodiac ascendantSign, const ScoringMap& scores);

    // Horizon houses by default, mundane (house n = the n-th sign) with the flag.
    static HouseLords houseLords(const QList<HouseCuspInfoPtr>& cusps, const QList<PlanetInfoPtr>& planets,
                                 const QList<AspectInfoPtr>& aspects, bool mundane = false);
    // birth is the chart's civil reading.
    static Activations activations(const ChartDateTime& birth, const QList<PlanetInfoPtr>& planets);

    // Returns (returns.cpp). The first moment from the start, forwards (+1) or backwards (-1), at which
    // the planet is back at its natal longitude.
    static double calcRevolutionJulDay(Planet planet, int direction, double natalJulianDay, double startJulianDay);
    // The solar return opening the solar year that holds the date, with the house of the natal Sun in a
    // Placidus chart of that moment at the place.
    static RevolutionResult solarRevolution(double natalJulianDay, double julianDay, double latitude,
                                            double longitude);
    // The moments the Sun reaches 0, 90, 180 and 270 degrees in the year.
    static QList<double> quarters(int year);
    // The first moment after the start at which the Sun reaches the longitude, plus one second.
    static double planetReturn(double longitude, double startJulianDay);
    // The moment inside [low, high] at which the Sun passes the longitude.
    static double _refineReturn(bool direct, double longitude, double low, double high);

    // The planets that stand for the cusp's house: ruler, analogical ruler, the planets in the house and
    // their conjunction partners (house_analogies.cpp).
    static HouseAnalogies getHouseAnalogies(const HouseCuspInfo& cusp, const QList<AspectInfoPtr>& aspects,
                                            const QList<PlanetInfoPtr>& planets);
};

} // namespace orvelle
