/*
 * Checks how Settings travels to JSON and back, and how App keeps it per thread and in the
 * preferences store. Most tests pass JSON text through parsed and Settings::fromMap and compare
 * the result with a default Settings. They pin three outcomes for imperfect input: an absent key
 * takes a default, a broken entry in the score, orb or colour tables takes its default with a log
 * line, and a wrong type or code in many other keys throws an Error naming the key. The language
 * in use, the settings slot, the asset folder and the preferences store outlive a single test, so
 * tests that depend on one set it first.
 */
#include "core/app.h"
#include "core/json.h"
#include "core/settings/settings.h"
#include "support/log_capture.h"
#include "core/assets.h"
#include "core/log.h"
#include "core/settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <thread>
#include <gtest/gtest.h>
#include <optional>

using namespace orvelle;

namespace orvelle {
// Failures show the JSON instead of the object's bytes.
void PrintTo(const Settings& s, std::ostream* os)
{
    *os << jsonText(s.toMap()).toStdString();
}
} // namespace orvelle

namespace {

// Returns the keys in the order the map yields them, so comparing the list checks the order of the
// keys as well as their presence.
QStringList keysOf(const Json& map)
{
    QStringList keys;
    for (const auto& [k, v] : map.items())
        keys << fromStd(k);
    return keys;
}

// Every field changed from its default, so a round trip shows each one surviving. The
// display maps start full, as every read fills them.
Settings changedSettings()
{
    // Reading an empty object fills showPlanets and showAspects with every code, which a
    // constructed Settings leaves empty. Starting from Settings() would make a round trip come
    // back with fuller maps than it began with. The language this read takes from the one in use
    // is overwritten on the next line, so the result does not depend on earlier tests.
    Settings s = Settings::fromMap(Json::object());
    s.languageCode = QStringLiteral("hu");
    s.themeMode = ThemeMode::dark;
    s.showZodiacLords = false;
    s.showHouseScopes = false;
    s.showRuledHouses = true;
    // The code is already in the map, so this replaces its value and the map keeps its 12 entries.
    s.showPlanets.insert(QStringLiteral("K"), false);
    s.showAspects.insert(QStringLiteral("W"), false);
    s.showPlanetScope = false;
    s.isRecentListVisible = false;
    s.useColorsOnTables = true;
    s.showDignities = true;
    s.defaultLocation = GeoLocation(QStringLiteral("London"), GeoPosition(-0.13, 51.5), QStringLiteral("UK"),
                                    QStringLiteral("Europe/London"), 3600);
    s.scores.insert(QStringLiteral("A"), {5, 3});
    s.scores.insert(QStringLiteral("o"), {1, 4});
    // Changes one aspect in an existing row. The other orbs of the row stay at their defaults and
    // must survive the round trip beside it.
    s.orbises.planets[QStringLiteral("n")].insert(Aspect::SEMISEXTILE, 2);
    s.orbises.planets[QStringLiteral("L")].insert(Aspect::OPPOSITION, 7);
    s.orbises.cusps.insert(Cusp::ANGULAR, 6);
    s.orbises.cusps.insert(Cusp::INTERMEDIATE, 2);
    s.orbises.fixedStars = 2;
    s.aspectLineDesign = AspectLineDesign::DASHED;
    // The alpha of 0x80 is there on purpose: a writer or reader that dropped transparency would
    // bring back an opaque red and fail the comparison.
    s.colors.planets.insert(Planet::MARS, QColor::fromRgba(0x80FF0000));
    s.colors.fixedStars = QColor::fromRgba(0xFF123456);
    s.moonNodeType = MoonNodeType::TRUE;
    s.openHoroscopeViewMode = ViewMode::astrograms;
    s.astrogramViewModeTileExtent = 180.5;
    s.animationsEnabled = false;
    s.chartStartPoint = ChartStartPoint::MC;
    s.tertiaryDirectionsSettings.orbis = 1.25;
    s.tertiaryDirectionsSettings.planets.insert(QStringLiteral("K"), true);
    s.primaryDirectionsSettings.orbis = 0.5;
    s.primaryDirectionsSettings.planets.insert(QStringLiteral("A"), false);
    s.rules.conjunction = ConjunctionRule::HOUSE_AND_ZODIAC;
    s.rules.directionAspectThroughConjunction = true;
    // Adds a second sign to a set that already holds one, so the round trip covers a list of more
    // than one entry.
    s.dignities[Planet::SUN][DignityType::FALL].insert(Zodiac::PISCES);
    // An absent planet must stay absent. If reading refilled missing dignities from the defaults,
    // as it does for scores and orbs, Pluto would return and the round trip would fail.
    s.dignities.remove(Planet::PLUTO);
    return s;
}

// Goes through the real parser, so whole numbers and reals stay distinct: 220 and 220.0 are
// different input for the reader.
Json parsed(const char* text)
{
    return parseJson(QString::fromUtf8(text));
}

} // namespace

TEST(Settings, DefaultMapHasTheKeysInOrderWithRealsAsReals)
{
    const Json map = Settings().toMap();
    // Fixes the order as well as the set of keys, so a new, moved or renamed key must be entered
    // here too.
    EXPECT_EQ(keysOf(map),
              QStringList({"themeMode", "languageCode", "showZodiacLords", "showPolarities", "showElementColors",
                           "showFixedStars", "showPlanetPositions", "showAscDesc", "showMcIc", "showHouses",
                           "showHousePositions", "showHouseScopes", "showRuledHouses", "showPlanets", "showAspects",
                           "showPlanetScope", "aspectLineDesign", "isRecentListVisible", "defaultLocation", "scores",
                           "orbises", "colors", "useColorsOnTables", "showDignities", "moonNodeType",
                           "openHoroscopeViewMode", "astrogramViewModeTileExtent", "animationsEnabled",
                           "chartStartPoint", "tertiaryDirectionsSettings", "primaryDirectionsSettings", "rules",
                           "dignities"}));
    const QString text = jsonText(map);
    // Looks for pieces of the text rather than values, because the written form matters: the tile
    // extent must appear as 220.0, since the reader refuses a plain 220. Whole orbs, such as the
    // cusps 5 and 3, are written without a decimal point.
    for (const char* piece :
         {"\"themeMode\":2,\"languageCode\":null,", "\"showPlanets\":{},\"showAspects\":{}",
          "\"aspectLineDesign\":\"opacity\"", "\"astrogramViewModeTileExtent\":220.0", "\"moonNodeType\":0",
          "\"openHoroscopeViewMode\":\"list\"", "\"chartStartPoint\":\"asc\"",
          "\"scores\":{\"n\":[2,2],\"o\":[0,0],\"A\":[2,2]",
          "\"cusps\":{\"0\":5,\"1\":3},\"fixedStars\":1}",
          "\"A\":{\"M\":15,\"N\":4,\"O\":4,\"P\":5,\"R\":8,\"S\":10,\"T\":4,\"V\":4,\"W\":15}",
          "\"tertiaryDirectionsSettings\":{\"planets\":{\"A\":true,", "\"K\":false,\"L\":false},\"orbis\":0.75}",
          "\"primaryDirectionsSettings\":{\"planets\":{\"A\":true,", "\"orbis\":0.3}",
          "\"rules\":{\"conjunction\":\"house_or_zodiac\",\"directionAspectThroughConjunction\":false}",
          "\"dignities\":{\"A\":{\"DOMICILE\":[\"e\"],\"EXALTATION\":[\"a\"],\"FALL\":[\"g\"],\"DETRIMENT\":[\"k\"]}",
          "\"K\":{\"DOMICILE\":[],\"EXALTATION\":[\"c\"],\"FALL\":[\"i\"],\"DETRIMENT\":[]}}"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece;
    EXPECT_FALSE(map["dignities"].contains("L"));
    EXPECT_EQ(map["defaultLocation"]["city"], "Budapest");
    // Colours are written as eight hex digits with alpha first, so FF at the front means opaque.
    EXPECT_EQ(map["colors"]["fixedStars"], "FF2E7D32");
}

TEST(Settings, EmptyMapGivesTheDefaultsWithEveryDisplayCode)
{
    // Must come before the read: the object has no languageCode, so fromMap takes the language in
    // use at that moment.
    App::setCurrentLanguageCode(QStringLiteral("en"));
    const Settings read = Settings::fromMap(Json::object());
    // A read of an empty object differs from a constructed Settings in three fields: the language
    // and the two display maps. They are filled in by hand here, and everything else must match as
    // it is.
    Settings expected;
    expected.languageCode = QStringLiteral("en");
    for (const char* c : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"})
        expected.showPlanets.insert(QString::fromLatin1(c), true);
    for (const char* c : {"M", "N", "O", "P", "R", "S", "T", "V", "W"})
        expected.showAspects.insert(QString::fromLatin1(c), true);
    EXPECT_EQ(read, expected);
    // A null themeMode counts as absent and gives the default. The languageCode key differs: there
    // null is a value of its own, meaning no chosen language.
    EXPECT_EQ(Settings::fromMap(Json::object()).toMap(), Settings::fromMap(parsed("{\"themeMode\":null}")).toMap());
}

// No chosen language is written as null and must read back as none while a language is in use;
// only an absent key takes the language in use.
TEST(Settings, TheLanguageReadsBackAsWrittenWhileALanguageIsInUse)
{
    App::setCurrentLanguageCode(QStringLiteral("en"));
    struct Case {
        const char* stored;
        QString read;
    } const cases[] = {
        {"{}", QStringLiteral("en")},
        {R"({"languageCode":null})", QString()},
        {R"({"languageCode":""})", QString()},
        {R"({"languageCode":"hu"})", QStringLiteral("hu")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const Settings read = Settings::fromMap(parsed(c.stored));
        // QString treats a null and an empty string as equal, so this check accepts either form of
        // "no language".
        EXPECT_EQ(read.languageCode, c.read);
        EXPECT_TRUE(Settings::fromMap(parseJson(jsonText(read.toMap()))) == read) << "its saved form reads back the same";
    }
}

TEST(Settings, RoundTripKeepsEveryChangedValue)
{
    const Settings changed = changedSettings();
    const Settings read = Settings::fromMap(parseJson(jsonText(changed.toMap())));
    EXPECT_EQ(read, changed);
    // The text comparison adds what equality of the objects cannot show: the order of the keys and
    // the form of the numbers.
    EXPECT_EQ(jsonText(read.toMap()), jsonText(changed.toMap()));
}

// Guards against orb and score tables that share storage with the defaults. Edits are made both to
// a constructed Settings and to one read from a partial map, whose missing rows are filled from
// the defaults, and then fresh defaults are examined.
TEST(Settings, EditingTheOrbsNeverChangesTheDefaults)
{
    Settings s;
    s.orbises.planets[QStringLiteral("A")].insert(Aspect::CONJUNCTION, 3);
    s.orbises.cusps.insert(Cusp::ANGULAR, 9);
    Settings fromStore = Settings::fromMap(parsed("{\"orbises\":{\"fixedStars\":4}}"));
    fromStore.orbises.planets[QStringLiteral("B")].insert(Aspect::TRINE, 1);
    s.scores.insert(QStringLiteral("A"), {9, 9});

    // The edit above set this orb to 3. A shared table would show 3 here instead of 15.
    EXPECT_EQ(OrbisDefaults().planetOrb(QStringLiteral("A"), Aspect::CONJUNCTION), 15);
    EXPECT_EQ(OrbisDefaults().planetOrb(QStringLiteral("B"), Aspect::TRINE), 8);
    EXPECT_EQ(OrbisDefaults().cuspOrb(Cusp::ANGULAR), 5);
    EXPECT_EQ(Settings::defaults().orbises, OrbisDefaults());
    EXPECT_EQ(Settings::defaults().scores.at(QStringLiteral("A")), (ScoreWeights{2, 2}));
    EXPECT_EQ(Settings().orbises, OrbisDefaults());
}

// Gives each table an incomplete or odd value and checks which parts come from the store and which
// from the defaults. The rule differs by key: display maps, scores and orbs are filled up entry by
// entry, while a stored dignities table replaces the default one whole.
TEST(Settings, StoredValuesFallBackKeyByKey)
{
    const Settings s = Settings::fromMap(parsed(R"({
        "showPlanets": {"K": false, "Z": false},
        "scores": {"A": [5, 3]},
        "orbises": {"planets": {"A": {"M": 9}}, "cusps": {"x": 7}},
        "aspectLineDesign": "wavy",
        "themeMode": 0,
        "moonNodeType": 1,
        "primaryDirectionsSettings": {"planets": {"A": true}},
        "dignities": {"A": {"DOMICILE": ["e", "a"]}}
    })"));
    // The unknown code Z is dropped and the codes not stored are added as true, so the count stays
    // at 12 although only K was taken from the store.
    EXPECT_EQ(s.showPlanets.size(), 12);
    EXPECT_FALSE(s.showPlanets.at(QStringLiteral("K")));
    EXPECT_TRUE(s.showPlanets.at(QStringLiteral("L")));
    EXPECT_FALSE(s.showPlanets.contains(QStringLiteral("Z")));

    EXPECT_EQ(s.scores.at(QStringLiteral("A")), (ScoreWeights{5, 3}));
    EXPECT_EQ(s.scores.at(QStringLiteral("B")), (ScoreWeights{2, 2}));
    EXPECT_EQ(s.scores.size(), 14);

    // A stored orb table keeps its entries; every point, aspect and cusp it lacks takes its default.
    // A cusp key that is no number reads as the angular cusp.
    EXPECT_EQ(s.orbises.planets.size(), 14);
    EXPECT_EQ(s.orbises.planets.keys().front(), QStringLiteral("A"));
    // The stored 9 replaces the default 15 for this one aspect, while the trine next to it was not
    // stored and keeps 10.
    EXPECT_EQ(s.orbises.planetOrb(QStringLiteral("A"), Aspect::CONJUNCTION), 9);
    EXPECT_EQ(s.orbises.planetOrb(QStringLiteral("A"), Aspect::TRINE), 10);
    EXPECT_EQ(s.orbises.planets.at(QStringLiteral("B")), OrbisDefaults().planets.at(QStringLiteral("B")));
    EXPECT_EQ(s.orbises.cuspOrb(Cusp::ANGULAR), 7);
    EXPECT_EQ(s.orbises.cuspOrb(Cusp::INTERMEDIATE), 3);
    EXPECT_EQ(s.orbises.fixedStars, 1);

    // An unknown line design falls back to the default without an error. An unknown
    // openHoroscopeViewMode, by contrast, makes the read throw.
    EXPECT_EQ(s.aspectLineDesign, AspectLineDesign::OPACITY);
    EXPECT_EQ(s.themeMode, ThemeMode::light);
    EXPECT_EQ(s.moonNodeType, MoonNodeType::TRUE);
    // The fallback depends on what is missing. A stored object without an orbis reads as 0.75, but
    // when the whole primaryDirectionsSettings key is absent the orb is 0.3.
    EXPECT_EQ(s.primaryDirectionsSettings.orbis, 0.75);
    EXPECT_EQ(Settings::fromMap(Json::object()).primaryDirectionsSettings.orbis, 0.3);
    // Just the one stored planet remains; the others are not filled in from the defaults.
    EXPECT_EQ(s.dignities.size(), 1);
    EXPECT_FALSE(s.dignities.contains(Planet::MOON_DESC_NODE));

    const Settings cuspsKept = Settings::fromMap(parsed(R"({"orbises": {"fixedStars": 2}})"));
    EXPECT_EQ(cuspsKept.orbises.cuspOrb(Cusp::ANGULAR), 5);
    EXPECT_EQ(cuspsKept.orbises.cuspOrb(Cusp::INTERMEDIATE), 3);
    EXPECT_EQ(cuspsKept.orbises.planets, OrbisDefaults().planets);
}

// Each case holds one value of a wrong type, an unknown code or an incomplete object, and fromMap
// must refuse the whole map. Theme modes run from 0 to 2 and node types from 0 to 1, so 3 and 2
// are the first values out of range. The extent 220 fails because a real is required.
TEST(Settings, WrongValuesFailWithTheKeyNamed)
{
    struct Case {
        const char* json;
        const char* named;
    };
    const Case cases[] = {
        {R"({"showHouses": "yes"})", "showHouses"},
        {R"({"themeMode": "dark"})", "themeMode"},
        {R"({"themeMode": 3})", "themeMode"},
        {R"({"moonNodeType": 2})", "moonNodeType"},
        {R"({"languageCode": 5})", "languageCode"},
        {R"({"astrogramViewModeTileExtent": 220})", "astrogramViewModeTileExtent"},
        {R"({"showPlanets": {"A": 1}})", "showPlanets"},
        {R"({"openHoroscopeViewMode": "grid"})", "openHoroscopeViewMode"},
        {R"({"chartStartPoint": "mc"})", "chartStartPoint"},
        {R"({"tertiaryDirectionsSettings": {"orbis": 0.5}})", "tertiaryDirectionsSettings"},
        {R"({"primaryDirectionsSettings": {"planets": {}, "orbis": 1}})", "primaryDirectionsSettings"},
        {R"({"rules": {"conjunction": "always"}})", "rules"},
        {R"({"dignities": {"A": {"RULER": ["e"]}}})", "dignities"},
        {R"({"dignities": {"A": {"DOMICILE": ["x"]}}})", "dignities"},
        {R"({"defaultLocation": {"city": 3}})", "defaultLocation"},
        {R"({"defaultLocation": "Budapest"})", "defaultLocation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            Settings::fromMap(parsed(c.json));
            // Reached when fromMap returns instead of throwing. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            // The outer key must be in the message even when the wrong value sits deeper, as with
            // RULER inside dignities.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named))) << e.what();
        }
    }
}

// The score, orb and colour tables are read leniently: one bad entry costs only itself, and
// however many are bad, the table reports them together in a single line.
TEST(Settings, UnreadableScoreOrbAndColourEntriesKeepTheirDefaultsWithOneLogLine)
{
    QStringList lines;
    // Held in an optional so that the test can end the capture itself. The lines are declared
    // first and therefore outlive the capture that writes to them.
    std::optional<test::LogCapture> capture(std::in_place, lines);
    struct Case {
        const char* json;
        // A std::function rather than a plain function pointer, because some of the checks capture
        // the defaults below by reference.
        std::function<bool(const Settings&)> holds;
        const char* logged; // the one line names the table and the entries
    };
    const Settings defaults;
    const Case cases[] = {
        {R"({"scores": {"Q": [1, 1], "A": [1], "B": [4, 4]}})",
         [](const Settings& s) {
             // Only B is taken over. Q is not a score key and is dropped, and A has one number
             // where a pair is needed, so it stays at {2, 2}.
             ScoreTable expected = Settings::defaultScores();
             expected.insert(QStringLiteral("B"), {4, 4});
             return s.scores == expected;
         },
         "\"scores\" entries missing or unreadable, defaults used: Q, A"},
        {R"({"scores": [1, 2]})", [&](const Settings& s) { return s.scores == defaults.scores; }, "scores\" entries"},
        {R"({"orbises": {"planets": {"A": {"Q": 3, "M": "x", "R": 7}}}})",
         [](const Settings& s) {
             // R is a good entry and becomes 7. M holds text and returns to 15, Q is no aspect,
             // and the row is filled up to its nine aspects and the table to its 14 points.
             return s.orbises.planetOrb(QStringLiteral("A"), Aspect::SQUARE) == 7
                 && s.orbises.planetOrb(QStringLiteral("A"), Aspect::CONJUNCTION) == 15
                 && s.orbises.planets.at(QStringLiteral("A")).size() == 9 && s.orbises.planets.size() == 14;
         },
         "\"orbises\" entries missing or unreadable, defaults used: planets.A.Q, planets.A.M, planets.A.N, "},
        {R"({"orbises": {"planets": {"K": 3}, "cusps": {"2": 3, "0": 3.5, "1": 2}, "fixedStars": "one"}})",
         [](const Settings& s) {
             // A number in place of a row gives the whole default row. The angular cusp cannot
             // take 3.5, because cusp orbs are whole numbers, so it stays 5, while the good 2
             // beside it is kept.
             return s.orbises.planets.at(QStringLiteral("K")) == OrbisDefaults().planets.at(QStringLiteral("K"))
                 && s.orbises.cuspOrb(Cusp::ANGULAR) == 5 && s.orbises.cuspOrb(Cusp::INTERMEDIATE) == 2
                 && s.orbises.fixedStars == 1;
         },
         "planets.K, planets.n, planets.o, planets.A, "},
        {R"({"orbises": {"cusps": {"2": 3}}})", [](const Settings& s) { return s.orbises == OrbisDefaults(); },
         "used: cusps.2, cusps.0, cusps.1"},
        {R"({"colors": {"aspects": {}, "planets": {"A": "nonsense", "Z": "FF000000", "B": "FF112233"}}})",
         [&](const Settings& s) {
             // Z has a readable colour but names no planet, so it is dropped and the count stays
             // 12. A is unreadable and keeps its default, and B takes the stored colour.
             return s.colors.aspects == defaults.colors.aspects
                 && s.colors.planets.value(Planet::SUN) == defaults.colors.planets.value(Planet::SUN)
                 && s.colors.planets.value(Planet::MOON) == QColor::fromRgba(0xFF112233)
                 && s.colors.planets.size() == 12 && s.colors.zodiacs == defaults.colors.zodiacs;
         },
         "\"colors\" entries missing or unreadable, defaults used: aspects.M, "},
        {R"({"colors": "red"})", [&](const Settings& s) { return s.colors == defaults.colors; }, "\"colors\" entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Without this the lines of earlier cases would add up and the count of one below would
        // fail from the second case on.
        lines.clear();
        const Settings s = Settings::fromMap(parsed(c.json));
        EXPECT_TRUE(c.holds(s));
        // Fatal on purpose: the next check indexes the first line, which does not exist if nothing
        // was logged.
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        // Tests for a part of the line, since an incomplete table may list many more entries after
        // the ones named in the case.
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.logged))) << lines[0].toStdString();
    }
    // A complete table reads without a line.
    lines.clear();
    EXPECT_EQ(Settings::fromMap(Settings().toMap()).orbises, OrbisDefaults());
    EXPECT_TRUE(lines.isEmpty());
    capture.reset();
}

// Whoever reads a kind of directions gets a sound orb: a negative one falls back to the kind's default with
// a line naming the kind; zero is the user's choice.
TEST(Settings, DirectionReadersReplaceANegativeOrbByTheKindsDefault)
{
    struct Case {
        const char* stored;
        bool primary;
        double orbis;
        const char* logged; // nullptr: no line
    };
    const Case cases[] = {
        {R"({"planets": {"A": true}, "orbis": -0.5})", false, 0.75, "tertiaryDirectionsSettings"},
        {R"({"planets": {"A": true}, "orbis": -0.3})", true, 0.3, "primaryDirectionsSettings"},
        {R"({"planets": {"A": true}, "orbis": 0.0})", false, 0.0, nullptr},
        {R"({"planets": {"A": true}, "orbis": 0.0})", true, 0.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        QStringList lines;
        double orbis = 0;
        {
            // The capture lives in its own block so that it has ended before the lines are
            // examined.
            const test::LogCapture capture(lines);
            const Json map = parsed(c.stored);
            // The two readers share the stored form but not the default: a negative orb becomes
            // 0.3 for primary directions and 0.75 for the others.
            orbis = c.primary ? PrimaryDirectionsSettings::fromMap(map).orbis : DirectionsSettings::fromMap(map).orbis;
        }
        EXPECT_EQ(orbis, c.orbis);
        if (c.logged) {
            ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(lines.front().contains(QLatin1String(c.logged)));
        } else {
            EXPECT_TRUE(lines.isEmpty());
        }
    }
}

TEST(Settings, DirectionsTextAndRestoreDefaults)
{
    EXPECT_EQ(DirectionsSettings().toString(),
              QStringLiteral("TertiaryDirrectionsSettings(planets: {A: true, B: true, C: true, D: true, E: true, "
                             "F: true, G: true, H: true, I: true, J: true, K: false, L: false}, orbis: 0.75)"));
    // With no planets given only the end of the text is compared. A whole orb must still print
    // with its decimal, as 1.0.
    EXPECT_TRUE(PrimaryDirectionsSettings(std::nullopt, 1.0).toString().endsWith(QStringLiteral(", orbis: 1.0)")));
    // What the pages restore is what a new Settings holds, and what a stored object lacking every
    // key reads as (the display maps then hold every code).
    EXPECT_EQ(Settings::defaults(), Settings());
    Settings read = Settings::fromMap(Json::object());
    // Clears the three fields in which a read of an empty object differs from the constructor's
    // result. Clearing the language also makes the test independent of the language in use.
    read.showPlanets.clear();
    read.showAspects.clear();
    read.languageCode.clear();
    EXPECT_EQ(read, Settings::defaults());
}

TEST(Settings, TheDefaultPlaceCarriesItsZoneSoADefaultSettingsNeedsNoZoneAsset)
{
    // As ctest runs it, in a process of its own: with the assets in an empty folder a zone lookup
    // cannot read the boundaries, and a default Settings makes none.
    QTemporaryDir empty;
    setAssetFolder(empty.path());
    EXPECT_EQ(Settings().defaultLocation.timezone, QStringLiteral("Europe/Budapest"));
    EXPECT_NO_THROW(Settings::fromMap(Json::object()));
    // Must come before the zone lookup below, which needs the boundary data that the empty folder
    // does not have. It also keeps the temporary folder from staying in force for later tests.
    setAssetFolder({});
    // The zone the coordinates lie in.
    EXPECT_EQ(Settings().defaultLocation.position.toTimeZoneName(), QStringLiteral("Europe/Budapest"));
}

TEST(Settings, CopyIsIndependent)
{
    Settings original;
    Settings copy = original.copyWith();
    // Changes a map inside a nested object, where a shared table would show through in the
    // original.
    copy.colors.planets.insert(Planet::SUN, QColor(Qt::red));
    copy.orbises.fixedStars = 3;
    EXPECT_EQ(original.colors, UIColors());
    EXPECT_EQ(original.orbises.fixedStars, 1);
}

// ---- the per-thread slot and the preferences store ---------------------------------------

class StoredSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Empties the store before each test, because a value saved by an earlier test would
        // otherwise be loaded by this one.
        QSettings().clear();
        m_capture.emplace(lines);
    }
    void TearDown() override
    {
        m_capture.reset();
        QSettings().clear();
    }
    // Declared before the capture, so it is destroyed after it and the capture cannot outlast the
    // list it fills.
    QStringList lines;
    std::optional<test::LogCapture> m_capture;
};

TEST_F(StoredSettings, SaveThenLoadGivesTheSameSettings)
{
    App::setSettings(changedSettings());
    EXPECT_TRUE(App::applySettings());
    // Replaces the slot's content before loading, so the next check can succeed only if the values
    // come from the store.
    App::setSettings(Settings());
    EXPECT_EQ(App::loadSettings(), changedSettings());
    EXPECT_EQ(QSettings().value(QStringLiteral("settings")).toString(), jsonText(changedSettings().toMap()));
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(StoredSettings, NothingStoredGivesTheConstructorDefaults)
{
    // With nothing stored the result is a constructed Settings, with empty display maps and no
    // language. Reading an empty JSON object instead would fill both.
    EXPECT_EQ(App::loadSettings(), Settings());
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(StoredSettings, UnreadableTextGivesDefaultsAndIsLeftAlone)
{
    // Three ways to be unusable: valid JSON that is no object, text that is no JSON, and an object
    // with a wrong value. One bad value is enough to give up the whole stored object, good keys
    // included.
    for (const char* stored : {"[1, 2]", "not json", "{\"showHouses\": \"yes\"}"}) {
        SCOPED_TRACE(stored);
        lines.clear();
        QSettings().setValue(QStringLiteral("settings"), QString::fromUtf8(stored));
        EXPECT_EQ(App::loadSettings(), Settings());
        EXPECT_EQ(lines.size(), 1);
        EXPECT_EQ(QSettings().value(QStringLiteral("settings")).toString(), QString::fromUtf8(stored));
    }
}

TEST_F(StoredSettings, FailedSaveIsLoggedAndKeepsTheSettings)
{
    // A folder where the preferences file should be makes every write fail, even for root.
    const QString file = QSettings().fileName();
    // A folder cannot be created where a file of the same name exists, so any file there has to go
    // first.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    App::setSettings(changedSettings());
    EXPECT_FALSE(App::applySettings());
    EXPECT_EQ(lines.size(), 1);
    // A failed save must not cost the user the values in memory; the slot still holds what was
    // set.
    EXPECT_EQ(App::settings(), changedSettings());
    // Left in place, the folder would make the writes of later tests fail too.
    QDir(file).removeRecursively();
}

// A preferences file that cannot be read at all is logged once, gives the defaults and stays as it is.
TEST_F(StoredSettings, AnUnreadablePreferencesFileIsLoggedAndLeftAlone)
{
    const QString file = QSettings().fileName();
    QByteArray noise(4096, Qt::Uninitialized);
    // Fills the buffer with a fixed pattern, so a failure can be repeated with the same bytes. For
    // i = 1 the product shifted right by 11 is 1296111, whose low byte is 239.
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 11);
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder" : "random bytes");
        lines.clear();
        // Clears what the first pass left behind: its file stays on disk after the check and would
        // stand in the way of the folder.
        QFile::remove(file);
        // The parent folder may not exist yet, and opening the file for writing does not create
        // it.
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (folder) {
            ASSERT_TRUE(QDir().mkpath(file));
        } else {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(noise);
        }
        EXPECT_EQ(App::loadSettings(), Settings());
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains(QLatin1String("could not be read"))) << lines[0].toStdString();
        if (folder) {
            EXPECT_TRUE(QFileInfo(file).isDir());
            QDir(file).removeRecursively();
        } else {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), noise) << "left as it is until the user saves";
        }
    }
}

// Values that no chart can use fall back to their defaults, one line each.
TEST(Settings, AnUnknownZoneAndNegativeOrbsOrExtentsFallBackWithALine)
{
    // Starts from a complete map, so that only the values spoiled below can cause log lines.
    // Missing orb entries would be reported as well.
    Json stored = Settings().toMap();
    stored["defaultLocation"]["timezone"] = "Europe/Nowhere";
    stored["defaultLocation"]["position"]["longitude"] = 19.04;
    stored["defaultLocation"]["position"]["latitude"] = 47.5;
    stored["astrogramViewModeTileExtent"] = -220.0;
    stored["orbises"]["planets"]["A"]["M"] = -5.0;
    stored["orbises"]["fixedStars"] = -1.0;
    stored["orbises"]["cusps"]["1"] = -3;
    stored["tertiaryDirectionsSettings"]["orbis"] = -0.5;
    stored["primaryDirectionsSettings"]["orbis"] = -0.3;
    QStringList lines;
    // The lambda ends the capture on return, and lets the result be const.
    const Settings read = [&] {
        const test::LogCapture capture(lines);
        return Settings::fromMap(stored);
    }();
    const Settings d;
    EXPECT_EQ(read.defaultLocation.timezone, QStringLiteral("Europe/Budapest"));
    EXPECT_EQ(read.astrogramViewModeTileExtent, d.astrogramViewModeTileExtent);
    EXPECT_EQ(read.orbises, d.orbises);
    EXPECT_EQ(read.tertiaryDirectionsSettings.orbis, d.tertiaryDirectionsSettings.orbis);
    EXPECT_EQ(read.primaryDirectionsSettings.orbis, d.primaryDirectionsSettings.orbis);
    for (const char* named : {"Europe/Nowhere", "astrogramViewModeTileExtent", "orbises", "tertiaryDirectionsSettings",
                              "primaryDirectionsSettings"}) {
        SCOPED_TRACE(named);
        EXPECT_EQ(lines.filter(QString::fromUtf8(named)).size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    }
    // Seven values are wrong, but the three orbs share one line for their table: zone, extent,
    // orbs, tertiary and primary make five.
    EXPECT_EQ(lines.size(), 5);

    // Zero orbs and a known zone are the user's choice.
    stored = Settings().toMap();
    stored["orbises"]["planets"]["A"]["M"] = 0.0;
    stored["tertiaryDirectionsSettings"]["orbis"] = 0.0;
    stored["defaultLocation"]["timezone"] = "Asia/Tokyo";
    const Settings zero = Settings::fromMap(stored);
    EXPECT_EQ(zero.orbises.planetOrb(QStringLiteral("A"), Aspect::CONJUNCTION), 0.0);
    EXPECT_EQ(zero.tertiaryDirectionsSettings.orbis, 0.0);
    EXPECT_EQ(zero.defaultLocation.timezone, QStringLiteral("Asia/Tokyo"));
}

// The settings slot belongs to a thread. A new thread starts with none, and App::settings throws
// there until that thread has called App::setSettings.
TEST(AppSettings, EachThreadHasItsOwnAndUnsetIsAnError)
{
    App::setSettings(Settings());
    App::settings().showHouses = false;
    bool threw = false;
    bool workerDefault = false;
    std::thread worker([&] {
        // The exception has to be caught inside the worker, as one that escapes a thread's
        // function ends the whole process.
        try {
            App::settings();
        } catch (const Error&) {
            threw = true;
        }
        App::setSettings(Settings());
        workerDefault = App::settings().showHouses;
    });
    // The join makes the worker's writes to the two flags visible here; reading them earlier would
    // be a data race.
    worker.join();
    EXPECT_TRUE(threw);
    EXPECT_TRUE(workerDefault);
    // The worker stored its own Settings with houses shown, yet this thread still sees the false
    // it set at the start.
    EXPECT_FALSE(App::settings().showHouses);
}
