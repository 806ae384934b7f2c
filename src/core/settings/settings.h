#pragma once
// Every user setting, with its JSON form under the preferences key "settings". The JSON is
// what start-up and every worker thread read, so it round-trips exactly: key order, integers
// as integers and reals as reals.
#include "core/places/geo_location.h"
#include "core/json_fwd.h"
#include "core/settings/orbis_defaults.h"
#include "core/ordered_map.h"
#include "core/settings/ui_colors.h"
#include "core/enums.h"

#include <QString>
#include <array>
#include <optional>

namespace orvelle {

// Stored as its index.
enum class ThemeMode { light = 0, dark = 1, system = 2 };

// When a conjunction within orb counts, and whether the primary correction also takes in the
// planets conjunct with a life event's planet.
struct Rules {
    ConjunctionRule conjunction = ConjunctionRule::HOUSE_OR_ZODIAC;
    bool directionAspectThroughConjunction = false;

    Json toMap() const;
    static Rules fromMap(const Json& map);
    bool operator==(const Rules& other) const = default;
};

// The bodies that take part in a kind of directions (planet code to flag) and its orb.
class DirectionsSettings {
public:
    // Absent planets: "A".."J" on, "K" and "L" off; absent orbis: 0.75.
    explicit DirectionsSettings(std::optional<OrderedMap<QString, bool>> planets = std::nullopt,
                                std::optional<double> orbis = std::nullopt);

    OrderedMap<QString, bool> planets;
    double orbis;

    static OrderedMap<QString, bool> defaultPlanets();

    Json toMap() const;
    // "planets" is required; "orbis" absent gives 0.75 and must otherwise be a real.
    static DirectionsSettings fromMap(const Json& map);
    QString toString() const;

    bool operator==(const DirectionsSettings& other) const
    {
        return planets == other.planets && orbis == other.orbis;
    }
};

class PrimaryDirectionsSettings : public DirectionsSettings {
public:
    explicit PrimaryDirectionsSettings(std::optional<OrderedMap<QString, bool>> planets = std::nullopt,
                                       std::optional<double> orbis = std::nullopt)
        : DirectionsSettings(std::move(planets), orbis)
    {
    }
    // A stored object without "orbis" reads as 0.75, as for the tertiary kind.
    static PrimaryDirectionsSettings fromMap(const Json& map);
    // What the settings hold when nothing is stored: default planets, orbis 0.3.
    static PrimaryDirectionsSettings settingsDefault() { return PrimaryDirectionsSettings(std::nullopt, 0.3); }
};

// The two weights of a point in chart scoring: the main weight and the side weight.
using ScoreWeights = std::array<int, 2>;
// Keyed by the point's glyph: "n" ascendant, "o" midheaven, "A".."L" the planets.
using ScoreTable = OrderedMap<QString, ScoreWeights>;
using DignityTable = OrderedMap<Planet, OrderedMap<DignityType, OrderedSet<Zodiac>>>;

// The member initialisers and the default tables below are the one table of defaults: a
// default-constructed Settings, what the settings pages restore from and what a stored object
// lacking a key falls back to.
class Settings {
public:
    // Every field at its default; the tables are fresh copies of the default tables.
    Settings();

    QString languageCode; // empty (null in the JSON): chosen from the platform at start-up
    ThemeMode themeMode = ThemeMode::system;
    bool showZodiacLords = true;
    bool showPolarities = true;
    bool showElementColors = true;
    bool showFixedStars = true;
    bool showPlanetPositions = true;
    bool showAscDesc = true;
    bool showMcIc = true;
    bool showHouses = true;
    bool showHousePositions = true;
    bool showHouseScopes = true;
    bool showRuledHouses = false;
    // A code without an entry counts as shown; use isPlanetShown / isAspectShown.
    OrderedMap<QString, bool> showPlanets;
    OrderedMap<QString, bool> showAspects;
    bool showPlanetScope = true;
    bool isRecentListVisible = true;
    bool useColorsOnTables = false;
    bool showDignities = false;
    GeoLocation defaultLocation;
    ScoreTable scores;
    Orbises orbises;
    AspectLineDesign aspectLineDesign = AspectLineDesign::OPACITY;
    UIColors colors;
    MoonNodeType moonNodeType = MoonNodeType::MEAN;
    ViewMode openHoroscopeViewMode = ViewMode::list;
    double astrogramViewModeTileExtent = 220.0;
    bool animationsEnabled = true;
    ChartStartPoint chartStartPoint = ChartStartPoint::ASC;
    DirectionsSettings tertiaryDirectionsSettings;
    PrimaryDirectionsSettings primaryDirectionsSettings = PrimaryDirectionsSettings::settingsDefault();
    Rules rules;
    DignityTable dignities;

    bool isPlanetShown(const QString& code) const { return showPlanets.value(code, true); }
    bool isAspectShown(const QString& code) const { return showAspects.value(code, true); }

    // The 33 keys in their order.
    Json toMap() const;
    // Missing or null keys take their defaults; a value of the wrong type or an unknown code
    // throws Error naming the key. There is no partial result.
    static Settings fromMap(const Json& map);

    // Writes toMap as compact JSON under the preferences key "settings"; false, and a log
    // line, when the store did not accept it (nothing in memory changes).
    bool save() const;

    // An independent copy.
    Settings copyWith() const { return *this; }

    // A default-constructed Settings, built once on first use.
    static const Settings& defaults();
    static ScoreTable defaultScores();
    static DignityTable defaultDignities();
    static GeoLocation defaultPlace();

    bool operator==(const Settings& other) const = default;
};

} // namespace orvelle
