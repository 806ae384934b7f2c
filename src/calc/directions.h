#pragma once
// Primary directions by the Naibod key and tertiary directions.
#include "calc/returns.h"
#include "core/chart/aspect_info.h"
#include "core/chart/astro_object.h"
#include "core/time/chart_date_time.h"
#include "core/enums.h"
#include "core/places/geo_position.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace orvelle {

// One primary direction: a directed angle in `aspect` to the natal `planet`, from `start` to `end`
// (Julian days). Equal when planet and aspect are; the span takes no part.
struct PrimaryDirectionListItem {
    Planet planet;
    Aspect aspect;
    double start = 0;
    double end = 0;

    bool operator==(const PrimaryDirectionListItem& other) const
    {
        return planet == other.planet && aspect == other.aspect;
    }
    // The aspect's letter and the planet's letter: a square to the Sun is "RA".
    QString toString() const { return aspect.value() + planet.value(); }
};

inline size_t qHash(const PrimaryDirectionListItem& item, size_t seed = 0)
{
    return qHashMulti(seed, item.planet.index(), item.aspect.index());
}

// The directions of one moment, by directed angle.
struct PrimaryDirectionList {
    QList<PrimaryDirectionListItem> directMC;
    QList<PrimaryDirectionListItem> directASC;
    QList<PrimaryDirectionListItem> converseMC;
    QList<PrimaryDirectionListItem> converseASC;
};

struct PrimaryDirectionResult {
    double julianDay = 0;
    double days = 0; // target less birth; negative before birth
    double directMC = 0;
    double directAsc = 0;
    double converseMC = 0;
    double converseAsc = 0;
    PrimaryDirectionList directions;

    bool isEmpty() const
    {
        return directions.directMC.isEmpty() && directions.directASC.isEmpty() && directions.converseMC.isEmpty()
            && directions.converseASC.isEmpty();
    }
    bool isNotEmpty() const { return !isEmpty(); }
};

// One entry of the directions of a span of years, under the middle date of one or more spans.
struct PrimaryYearEntry {
    ChartDateTime date;          // the middle of the span(s), UTC
    RevolutionResult solar;      // the solar return for the middle date
    RevolutionResult startSolar; // ... for the span's first day
    RevolutionResult endSolar;   // ... for the span's last day
    PrimaryDirectionResult direction; // at the middle; its lists hold the spans' items with their days
};

// In the order the middle dates were first met; one entry per middle date.
class PrimaryYearMap {
public:
    const QList<PrimaryYearEntry>& entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const PrimaryYearEntry* find(const ChartDateTime& date) const;
    PrimaryYearEntry* find(const ChartDateTime& date);
    PrimaryYearEntry& append(PrimaryYearEntry entry);

    QList<PrimaryYearEntry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<PrimaryYearEntry>::const_iterator end() const { return m_entries.cend(); }

private:
    QList<PrimaryYearEntry> m_entries;
};

// A natal planet met by a directed planet: a conjunction or opposition between the two natal points,
// with the signs (1 Aries .. 12 Pisces) that the two occupy and rule, ascending without repeats.
struct TertiaryDirectionResult {
    AspectInfoPtr aspect;
    QList<int> houses;
};

// What the primary directions of one chart share for every moment: the natal ARMC, the place, the
// switched-on planets and the orb, read from the settings when it is made.
struct PrimaryDirectionsContext {
    double natalArmc = 0; // degrees, not reduced
    double latitude = 0;
    double natalJulianDay = 0;
    char houseSystem = 'P';
    double orb = 0;
    QList<PlanetInfoPtr> planets; // those switched on
};

class Directions {
public:
    Directions() = delete;

    // Naibod rate: degrees of arc per tropical year of this many days.
    static constexpr double kTropicalYear = 365.24219879;
    static constexpr double kNaibodRate = 0.985647335364406;
    static constexpr double kTertiaryRate = 5.07284722222222;

    // The Naibod arc for a target this many days after birth (negative before birth).
    static double primaryArc(double days) { return days / kTropicalYear * kNaibodRate; }
    static double tertiaryArc(double days) { return days / kTropicalYear * kTertiaryRate; }

    // The directed angles at `julianDay` compared with the natal planets. `houseSystem` is the
    // library's house-system letter.
    static PrimaryDirectionResult primary(const GeoPosition& position, const QList<PlanetInfoPtr>& planets,
                                          double natalJulianDay, double julianDay, char houseSystem = 'P');

    // Directions::primary in two parts, for a caller that directs one chart to many moments or one moment
    // from many charts: `obliquity`, when given, is the true obliquity at `julianDay` as the ephemeris
    // gives it; `natalSiderealTime`, when given, the sidereal time at `natalJulianDay` as it gives it.
    static PrimaryDirectionsContext primaryContext(const GeoPosition& position, const QList<PlanetInfoPtr>& planets,
                                                   double natalJulianDay, char houseSystem = 'P',
                                                   std::optional<double> natalSiderealTime = std::nullopt);
    static PrimaryDirectionResult primaryAt(const PrimaryDirectionsContext& context, double julianDay,
                                            std::optional<double> obliquity = std::nullopt);
    // primaryAt's directed angles with its lists left empty, for a caller that compares the planets
    // itself; the context's planets are not read.
    static PrimaryDirectionResult primaryAngles(const PrimaryDirectionsContext& context, double julianDay,
                                                double obliquity);
    // The aspect a directed angle (`angleInSign`: its degree within the sign, shifted as primaryAt's
    // pass shifts it) makes with a planet, as primaryAt tests each planet: none where the planet's
    // degree within its sign is beyond the orb, or no aspect's window holds their separation.
    static std::optional<Aspect> directedAspect(double angle, double angleInSign, const PlanetInfoPtr& planet,
                                                double orb);

    // The directions met on the days of the calendar years firstYear..lastYear (lastYear defaults to
    // firstYear), as spans under their middle dates, each with the solar returns at solarPosition.
    static PrimaryYearMap allPrimaryForYear(int firstYear, const GeoPosition& position,
                                            const GeoPosition& solarPosition, const QList<PlanetInfoPtr>& planets,
                                            char houseSystem, double natalJulianDay,
                                            std::optional<int> lastYear = std::nullopt);

    // Natal planets moved backwards by the tertiary rate, in conjunction or opposition with another natal
    // planet at `julianDay`.
    static QList<TertiaryDirectionResult> tertiary(const QList<PlanetInfoPtr>& planets, double natalJulianDay,
                                                   double julianDay);

    // The signs (1 Aries .. 12 Pisces) that two planets occupy and rule, ascending without repeats.
    static QList<int> occupiedAndRuledSigns(const PlanetInfo& a, const PlanetInfo& b);

    // The IAU 2006 mean obliquity in degrees, and how far from it the library's true obliquity stays in the
    // years 1000-3000 (it is within 0.01" of the library's mean; the nutation in obliquity stays below 10").
    // The year scan relies on the bound to skip the nutation on days whose directions it cannot change.
    static double _meanObliquity(double julianDay);
    static constexpr double _obliquityBound = 15.0 / 3600.0;
    static constexpr double _obliquityBoundFirstDay = 2086302.5; // 1000-01-01
    static constexpr double _obliquityBoundLastDay = 2816787.5;  // 3000-01-01

    // Whether an item of a list of `result` is also in the same list of `reference`.
    static bool _anyOverlap(const PrimaryDirectionResult& result, const PrimaryDirectionResult& reference);
};

} // namespace orvelle
