#pragma once
// Primary correction: how the primary directions at the moments of a person's life events match
// a birth chart, and the search for birth times whose directions match them.
#include "calc/calc.h"
#include "calc/directions.h"
#include "calc/house_analogies.h"
#include "calc/returns.h"
#include "core/chart/aspect_info.h"
#include "core/chart/calculation_result.h"
#include "core/time/chart_date_time.h"
#include "core/enums.h"
#include "core/places/geo_position.h"
#include "core/chart/house_cusp_info.h"
#include "core/json_fwd.h"

#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

namespace orvelle {

// How a direction matches a life event. Text form "PrimaryDirectionMatchingType.VALID".
class PrimaryDirectionMatchingType {
public:
    enum Value : int { NONE, VALID, ONLY_DETERMINER, WITH_CONJUNCTION };
    constexpr PrimaryDirectionMatchingType(Value v = NONE) noexcept : m_v(v) {}
    constexpr operator Value() const noexcept { return m_v; }
    constexpr int index() const noexcept { return int(m_v); }
    QString name() const;
    QString toString() const;
    static const QList<PrimaryDirectionMatchingType>& values();

private:
    Value m_v;
};

// What the correction reads of a life event; the stored record converts to it.
struct PrimaryCorrectionEvent {
    ChartDateTime dateTime;  // the event's local clock reading, taken as it stands
    GeoPosition position;    // place of the event's solar return
    QList<int> analogies;    // houses 1..12 expected for the event
    QList<Planet> determines; // planets expected for the event
    LifeEventAspectDirection aspectDirection = LifeEventAspectDirection::ANY;
    int priority = 1; // 1 (most important) to 3
};

// A natal aspect of a directed planet (or of one of its conjunction partners) with its own verdict.
struct PrimaryCorrectionAspect {
    // Exactly 8 characters: directed planet's letter, two blanks, aspect letter, two blanks, the other
    // planet's glyph, "r" when the other planet is retrograde or a blank.
    QString aspect;
    QList<int> analogies; // house set of the other planet
    AspectDirection aspectDirection = AspectDirection::EXACT;
    bool isUpper = false;
    bool isWeakReference = false; // reached through a conjunction partner of the directed planet
    PrimaryDirectionMatchingType matchingType;
    Planet planet; // whose aspect this is: the directed planet, or the partner
    Aspect aspectType;

    // {"aspect", "analogies", "aspectDirection", "isUpper", "isWeakReference", "matchingType", "planet",
    //  "aspectType"}; enumerations as their text form.
    Json toMap() const;
};

// One directed planet of an event.
struct PrimaryCorrectionDirectionDetail {
    Planet planet;
    // "un" direct ascendant, "uo" direct midheaven, "Zn" converse ascendant, "Zo" converse midheaven.
    QString prefix;
    Aspect aspect;
    QList<PrimaryCorrectionAspect> aspects;
    QList<int> houses; // ascending
    PrimaryDirectionMatchingType ownMatchingType;

    // The planet's own verdict, else the best of its aspects.
    PrimaryDirectionMatchingType matchingType() const;
    // "uo  R  Planet.SUN"
    QString toString() const;
};

struct PrimaryCorrectionResult {
    HouseAnalogies analogies; // of the natal house named by the solar return
    QList<PrimaryCorrectionDirectionDetail> details;
    PrimaryDirectionResult directions;
    RevolutionResult revolution;

    // Some detail matches (ONLY_DETERMINER counts).
    bool isValid() const;
    // The first VALID or WITH_CONJUNCTION detail's type, else the last detail's; NONE without details.
    PrimaryDirectionMatchingType matchingType() const;
    // The same rule over the details of one directed angle, planet and aspect.
    PrimaryDirectionMatchingType getMatchingType(const QString& prefix, Planet planet, Aspect aspect) const;
};

// Text form "PrimaryCorrectionSearchMode.all".
class PrimaryCorrectionSearchMode {
public:
    enum Value : int { all, acceptedOnly, fullDay };
    constexpr PrimaryCorrectionSearchMode(Value v = all) noexcept : m_v(v) {}
    constexpr operator Value() const noexcept { return m_v; }
    constexpr int index() const noexcept { return int(m_v); }
    QString name() const;
    QString toString() const;
    static const QList<PrimaryCorrectionSearchMode>& values();

private:
    Value m_v;
};

// One candidate birth moment.
struct PrimaryCorrectionSearchResultItem {
    double julianDay = 0; // UT
    bool allHousesMatch = false;
    bool anyAxisMatches = false;
    int directedCount1 = 0;
    int directedCount2 = 0;
    int directedCount3 = 0;
    int validCount1 = 0;
    int validCount2 = 0;
    int validCount3 = 0;
    QString directions; // the direction signature; empty when the moment is rejected
    bool allFirstPriorityValid = false;

    bool operator==(const PrimaryCorrectionSearchResultItem&) const = default;
};

struct PrimaryCorrectionSearchResult {
    PrimaryCorrectionSearchMode mode;
    double julianDay = 0; // the centre passed in
    QList<PrimaryCorrectionSearchResultItem> items; // ascending in time

    // "Egész nap"/"Whole day" for a whole-day search, else the chart's clock half an hour either side of
    // the centre: "09:30:00 - 10:30:00".
    QString getInterval(const RadixChartFields& chart) const;
};

namespace DoubleExtension {
// The chart's own clock reading at a Julian day (UT): the inverse of the chart's zone rule (a zone, UTC,
// local mean time or a manual offset), in the chart's calendar, with a B.C. year in the historical
// numbering the chart keeps. Seconds are whole.
ChartDateTime toDateTimeFromHoroscope(double julianDay, const RadixChartFields& chart);
} // namespace DoubleExtension

class PrimaryCorrection {
public:
    PrimaryCorrection() = delete;

    // The windows of the searches: half an hour either side (1/48 day) by seconds, a whole day by ten.
    static constexpr double kHalfWindow = 0.020833333333333332;
    static constexpr double kSecond = 1.0 / 86400.0;

    // The correction of one life event for a chart with these planets, aspects and houses (1..12 in
    // order) born at `julianDay` (UT) at `position`.
    static PrimaryCorrectionResult calcLifeEvent(const GeoPosition& position, const QList<PlanetInfoPtr>& planets,
                                                 const QList<AspectInfoPtr>& aspects,
                                                 const QList<HouseCuspInfoPtr>& houses,
                                                 const PrimaryCorrectionEvent& event, double julianDay);

    // Appends to the result's details one per item of its directions (direct ASC, direct MC, converse ASC,
    // converse MC), judged against its analogies, the chart and the event.
    static void getAnalogies(PrimaryCorrectionResult& result, const QList<PlanetInfoPtr>& planets,
                             const QList<AspectInfoPtr>& aspects, const QList<HouseCuspInfoPtr>& houses,
                             const PrimaryCorrectionEvent& event);

    struct SearchOptions {
        // Set by the owner to stop the search between steps; the search then returns nothing.
        const std::atomic<bool>* cancel = nullptr;
        // Threads that share the steps (tasks with the caller's engine context, calc/threads.h);
        // 0 takes the cores the search may run on, and no more than those are started. Results do
        // not depend on it.
        int threads = 1;
    };

    // Candidate birth moments around `julianDay` (or over the chart's whole day) whose directions match
    // the events; `progress` receives the done share, rising to exactly 1. The chart's result gives its
    // Julian day and UTC instant. Nothing when cancelled.
    static std::optional<PrimaryCorrectionSearchResult>
    search(const RadixChartFields& chart, const CalculationResult& result,
           const QList<PrimaryCorrectionEvent>& events, PrimaryCorrectionSearchMode mode,
           const std::function<void(double)>& progress, double julianDay, const SearchOptions& options);

    // One candidate moment of a search, computed plainly: the chart at `julianDay`, each event's
    // correction, the counts, the signature and the mundane-correction flags.
    static PrimaryCorrectionSearchResultItem getDirections(const RadixChartFields& chart,
                                                           const QList<PrimaryCorrectionEvent>& events,
                                                           PrimaryCorrectionSearchMode mode, double julianDay,
                                                           bool onlyFirstPriority = false);

    // The signature group of one list: "#" and, per item, the aspect's letter and the planet's letter.
    static QString signatureGroup(const QList<PrimaryDirectionListItem>& items);
    // The four groups of an event: direct MC, direct ASC, converse MC, converse ASC.
    static QString signature(const PrimaryDirectionResult& directions);

    // The centre, half-width and step count of a search (steps either side of the centre).
    struct Window {
        double centre = 0;
        double step = 0;
        int halfSteps = 0; // the window is centre ± halfSteps * step
    };
    static Window window(const CalculationResult& result, PrimaryCorrectionSearchMode mode, double julianDay);
};

} // namespace orvelle
