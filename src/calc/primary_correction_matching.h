#pragma once
// How the directions of one life event match a chart: the chart's facts that every event reads, and
// the correction of one event once its directions and solar return are known. Shared by the
// correction of one event and the birth-time search.
#include "calc/primary_correction.h"

#include <optional>
#include <utility>

namespace orvelle::correction {

// The chart's points the facts index: the twelve planets, the ascendant and the midheaven.
constexpr int kPoints = 14;

// What the correction reads of one computed chart, worked out once and shared by all its events.
class ChartFacts {
public:
    ChartFacts(const QList<PlanetInfoPtr>& planets, const QList<AspectInfoPtr>& aspects,
               const QList<HouseCuspInfoPtr>& houses);

    bool throughConjunction() const { return m_throughConjunction; }
    const QList<AspectInfoPtr>& aspects() const { return m_aspects; }

    const PlanetInfo* planetInfo(Planet planet) const;

    // The planet's own house, then the houses whose cusp sign it rules, ascending without repeats.
    const QList<int>& houseSet(Planet planet) const;

    // The planets conjunct with the planet's record under the conjunction rule, in aspect-list order.
    const QList<Planet>& conjunctionPartners(const PlanetInfo* x) const;

    // Some aspect joins the two points (any aspect of the point when both are the same).
    bool joined(int a, int b) const { return a >= 0 && b >= 0 && m_between[a][b]; }
    // Some aspect has an end among the first points and an end (possibly the same) among the second.
    bool joinsAny(quint32 first, quint32 second) const;

private:
    const QList<AspectInfoPtr>& m_aspects;
    const bool m_throughConjunction;
    const PlanetInfo* m_planet[12] = {};
    QList<int> m_ruled[12];
    QList<std::pair<int, int>> m_ends;
    bool m_between[kPoints][kPoints] = {};
    mutable std::optional<QList<int>> m_houseSets[12];
    mutable std::optional<QList<Planet>> m_partners[12];
};

// The correction of an event whose directions and solar return are already known.
PrimaryCorrectionResult correct(const ChartFacts& facts, const QList<PlanetInfoPtr>& planets,
                                const QList<AspectInfoPtr>& aspects, const QList<HouseCuspInfoPtr>& houses,
                                const PrimaryCorrectionEvent& event, RevolutionResult revolution,
                                PrimaryDirectionResult directions);

// The event's moment as a Julian day (UT).
double eventJulianDay(const PrimaryCorrectionEvent& event);

} // namespace orvelle::correction
