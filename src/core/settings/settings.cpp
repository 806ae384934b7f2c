/*
 * Turns the settings into a JSON map and back, supplies their defaults, and saves them as one text
 * in the QSettings store. Reading starts from a default Settings and lays the stored keys over it.
 * Damage is met in two ways: scores, orbs and a few single values fall back to their defaults and
 * are logged through Fallbacks, while other wrong values throw an Error that readKey labels with
 * the key. Such an Error ends the whole reading, and the loader in app_settings.cpp then uses the
 * defaults for everything.
 */
#include "core/settings/settings.h"
#include "core/json.h"
#include "core/time/time_zones.h"

#include "core/app.h"
#include "core/log.h"

#include <QLocale>
#include <QSettings>
#include <cmath>

namespace orvelle {

namespace {

// The order matters: DirectionsSettings::defaultPlanets switches on the first ten and leaves the
// last two off. The same list decides which codes showPlanets holds and which letters isPointCode
// accepts.
const char* const kPlanetCodes[12] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};

// Runs one key's reading; an error from deeper down is reported with the key in front.
template <typename F>
auto readKey(const char* key, F&& read) -> decltype(read())
{
    try {
        return read();
    } catch (const Error& e) {
        // Only Error is labelled; another exception type passes through unchanged. Nested calls
        // build a path: a bad flag inside the tertiary directions ends up as
        // "tertiaryDirectionsSettings": "planets.A": expected true or false, found string.
        const QString message = e.message();
        const QString prefix = QStringLiteral("\"%1\"").arg(QString::fromUtf8(key));
        // A message that already opens with this very key is rethrown as it is, so the key does
        // not appear twice.
        if (message.startsWith(prefix))
            throw;
        throw Error(prefix + QStringLiteral(": ") + message);
    }
}

bool flag(const Json& map, const char* key, bool absent)
{
    return json::has(map, key) ? json::boolean(map, key) : absent;
}

// Never returns, so callers can go on after the type check as if the value had the right type.
[[noreturn]] void wrongType(const QString& key, const char* expected, const Json& value)
{
    throw Error(QStringLiteral("\"%1\": expected %2, found %3")
                    .arg(key, QString::fromUtf8(expected), QString::fromUtf8(value.type_name())));
}

// The result holds exactly the listed codes in their listed order, whatever is stored. A code that
// is absent or null is on, a stored code outside the list is dropped, and a value of another type
// throws. With {"A": false, "X": true} and the planet codes, A is off, B to L are on and X is
// gone.
OrderedMap<QString, bool> readFlags(const Json& map, const char* key, const QStringList& codes)
{
    const Json* stored = json::has(map, key) ? &json::object(map, key) : nullptr;
    OrderedMap<QString, bool> out;
    for (const QString& code : codes) {
        bool on = true;
        if (stored) {
            auto it = stored->find(toStd(code));
            if (it != stored->end() && !it->is_null()) {
                if (!it->is_boolean())
                    wrongType(QString::fromUtf8(key) + QLatin1Char('.') + code, "true or false", *it);
                on = it->get<bool>();
            }
        }
        out.insert(code, on);
    }
    return out;
}

QStringList planetCodes()
{
    QStringList out;
    for (const char* c : kPlanetCodes)
        out << QString::fromLatin1(c);
    return out;
}

// NONE is left out, so the aspect flags have no entry for it and a stored one is ignored.
QStringList aspectCodes()
{
    QStringList out;
    for (Aspect a : Aspect::values())
        if (a != Aspect::NONE)
            out << a.value();
    return out;
}

Json flagsJson(const OrderedMap<QString, bool>& flags)
{
    Json out = Json::object();
    for (const auto& [code, on] : flags)
        out[toStd(code)] = on;
    return out;
}

// The entries of one table that fell back to their defaults, logged as one line once the table is read.
class Fallbacks {
public:
    explicit Fallbacks(const char* table) : m_table(table) {}
    // The log line is written on destruction, so the scope of the object decides when it appears.
    // A temporary, as in Fallbacks("colors").add(...), logs at the end of its own statement.
    ~Fallbacks()
    {
        if (!m_entries.isEmpty())
            qCWarning(lcCore).noquote() << QStringLiteral("Settings: \"%1\" entries missing or unreadable, defaults used: %2")
                        .arg(QString::fromUtf8(m_table), m_entries.join(QStringLiteral(", ")));
    }
    // A copy would log the same entries a second time when it is destroyed.
    Fallbacks(const Fallbacks&) = delete;
    Fallbacks& operator=(const Fallbacks&) = delete;

    void add(const QString& entry) { m_entries << entry; }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* m_table;
    QStringList m_entries;
};

// Finds the aspect by its stored code. NONE counts as unknown, so a stored orb for it is reported
// as a fallback and not kept.
std::optional<Aspect> aspectOf(const QString& code)
{
    for (Aspect a : Aspect::values())
        if (a != Aspect::NONE && a.value() == code)
            return a;
    return std::nullopt;
}

bool isPointCode(const QString& code)
{
    return code == QLatin1String("n") || code == QLatin1String("o") || planetCodes().contains(code);
}

// Each stored point's two weights over the default table; an entry that is no point or no pair of
// integers keeps the default.
ScoreTable readScores(const Json& stored, Fallbacks& fallbacks)
{
    // Starting from the full default table means a point that is not stored keeps its weights.
    // Unlike in the orb tables, such a point is not logged; only a stored entry that cannot be
    // used is.
    ScoreTable scores = Settings::defaultScores();
    for (const auto& [key, value] : stored.items()) {
        const QString code = fromStd(key);
        // get<int> would keep the low bits of a larger number: out of range is unreadable too.
        auto fitsInt = [](const Json& v) {
            constexpr int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
            // Unsigned numbers are compared as unsigned: 18446744073709551615 read as a qint64
            // would turn into -1 and pass the range test. 2147483648 fails here, one above the
            // highest int.
            return v.is_number_unsigned() ? v.get<quint64>() <= quint64(highest)
                                          : v.get<qint64>() >= lowest && v.get<qint64>() <= highest;
        };
        // The order of the tests matters: the array and its size are checked before the elements
        // are indexed, and the integer type before fitsInt reads a number. A weight written as 2.0
        // is a real in JSON and is refused.
        if (!isPointCode(code) || !value.is_array() || value.size() != 2 || !value[0].is_number_integer()
            || !value[1].is_number_integer() || !fitsInt(value[0]) || !fitsInt(value[1])) {
            fallbacks.add(code);
            continue;
        }
        scores.insert(code, ScoreWeights{value[0].get<int>(), value[1].get<int>()});
    }
    return scores;
}

// A stored orb table in its stored order; every point and aspect the calculators look up that is
// missing or unreadable takes its default orb, after the stored ones. Rows of other codes are kept.
OrderedMap<QString, OrderedMap<Aspect, double>> readPlanetOrbs(const Json& stored, Fallbacks& fallbacks)
{
    // Works in two passes: the stored rows first, each completed from its default row, then the
    // default points that were not stored at all. The result therefore has a row for each default
    // point, and each of those rows has all nine aspects.
    const auto& defaults = OrbisDefaults().planets;
    OrderedMap<QString, OrderedMap<Aspect, double>> planets;
    for (const auto& [key, row] : stored.items()) {
        const QString code = fromStd(key);
        const auto defaultRow = defaults.find(code);
        if (!row.is_object()) {
            fallbacks.add(QStringLiteral("planets.") + code);
            // Putting the default row in now keeps the stored position, and the last loop then
            // finds the point present and does not log it again. A broken row of an unknown code
            // has no default and is dropped.
            if (defaultRow != defaults.end())
                planets.insert(code, defaultRow->second);
            continue;
        }
        OrderedMap<Aspect, double> aspects;
        for (const auto& [aspectCode, orb] : row.items()) {
            const std::optional<Aspect> aspect = aspectOf(fromStd(aspectCode));
            // A negative orb would make every aspect of the pair miss.
            if (aspect && orb.is_number() && orb.get<double>() >= 0) {
                aspects.insert(*aspect, orb.get<double>());
                continue;
            }
            fallbacks.add(QStringLiteral("planets.%1.%2").arg(code, fromStd(aspectCode)));
            // A known aspect with a bad orb takes the default of the same point. An unknown aspect
            // code is only logged, as is a bad orb in a row that has no default row.
            if (aspect && defaultRow != defaults.end())
                aspects.insert(*aspect, defaultRow->second.value(*aspect, 0.0));
        }
        // Completes the row: if "A" is stored with one sound aspect, the other eight are logged
        // and taken from the defaults. Rows of codes outside the default table stay as short as
        // they were stored.
        if (defaultRow != defaults.end())
            for (const auto& [aspect, orb] : defaultRow->second)
                if (!aspects.contains(aspect)) {
                    fallbacks.add(QStringLiteral("planets.%1.%2").arg(code, aspect.value()));
                    aspects.insert(aspect, orb);
                }
        planets.insert(code, aspects);
    }
    // Points with no stored row come last, in default order, each logged once by its code and not
    // aspect by aspect.
    for (const auto& [code, row] : defaults)
        if (!planets.contains(code)) {
            fallbacks.add(QStringLiteral("planets.") + code);
            planets.insert(code, row);
        }
    return planets;
}

OrderedMap<Cusp, int> readCuspOrbs(const Json& stored, Fallbacks& fallbacks)
{
    OrderedMap<Cusp, int> cusps;
    for (const auto& [key, orb] : stored.items()) {
        bool ok = false;
        int number = fromStd(key).toInt(&ok);
        if (!ok)
            number = 0; // a key that is no number names the angular cusp
        // Only 0 and 1 name a cusp kind, so a key such as "2" is logged and skipped before
        // Cusp::fromValue sees it.
        if (number != 0 && number != 1) {
            fallbacks.add(QStringLiteral("cusps.") + fromStd(key));
            continue;
        }
        const Cusp cusp = Cusp::fromValue(number);
        // The integer test comes first, since get would convert a real such as 4.5. With the orb
        // held to 0..360, the later get<int> cannot lose anything; 361 is logged and replaced by
        // the default of that cusp.
        const bool sound = orb.is_number_integer() && orb.get<qint64>() >= 0 && orb.get<qint64>() <= 360;
        if (!sound)
            fallbacks.add(QStringLiteral("cusps.") + fromStd(key));
        cusps.insert(cusp, sound ? orb.get<int>() : OrbisDefaults().cusps.value(cusp, 0));
    }
    // A cusp kind that was not stored gets its default orb, so the finished table has both kinds.
    for (const auto& [cusp, orb] : OrbisDefaults().cusps)
        if (!cusps.contains(cusp)) {
            fallbacks.add(QStringLiteral("cusps.%1").arg(cusp.value()));
            cusps.insert(cusp, orb);
        }
    return cusps;
}

Orbises readOrbises(const Json& stored, Fallbacks& fallbacks)
{
    // Begins as a copy of the defaults, so a part that is absent or unusable simply leaves its
    // default in place.
    Orbises orbises = OrbisDefaults();
    // Gives null both for an absent table and for one that is not a map, but logs only the second.
    // The caller treats the two alike and keeps the default table.
    auto table = [&](const char* key) -> const Json* {
        if (!json::has(stored, key))
            return nullptr;
        if (!stored.at(key).is_object()) {
            fallbacks.add(QString::fromUtf8(key));
            return nullptr;
        }
        return &stored.at(key);
    };
    if (const Json* planets = table("planets"))
        orbises.planets = readPlanetOrbs(*planets, fallbacks);
    if (const Json* cusps = table("cusps"))
        orbises.cusps = readCuspOrbs(*cusps, fallbacks);
    if (json::has(stored, "fixedStars")) {
        // The type is tested before the value is read. Zero is accepted, while a negative orb
        // leaves the default of 1 and is logged.
        if (stored.at("fixedStars").is_number() && stored.at("fixedStars").get<double>() >= 0)
            orbises.fixedStars = stored.at("fixedStars").get<double>();
        else
            fallbacks.add(QStringLiteral("fixedStars"));
    }
    return orbises;
}

// Strict where the score and orb readers are lenient: a value of the wrong type throws. The table
// also starts empty and not from the defaults, so a planet that is not stored has no row in the
// result.
DignityTable readDignities(const Json& stored)
{
    DignityTable table;
    for (const auto& [planetCode, kinds] : stored.items()) {
        const Planet planet = Planet::fromValue(fromStd(planetCode));
        if (!kinds.is_object())
            wrongType(fromStd(planetCode), "a map", kinds);
        OrderedMap<DignityType, OrderedSet<Zodiac>> row;
        for (const auto& [kindName, signs] : kinds.items()) {
            const DignityType kind = DignityType::fromName(fromStd(kindName));
            if (!signs.is_array())
                wrongType(fromStd(planetCode) + QLatin1Char('.') + fromStd(kindName), "a list", signs);
            OrderedSet<Zodiac> set;
            for (const Json& sign : signs) {
                // The error names the planet and the kind, joined by a dot, because the list
                // position alone would not tell which entry is wrong.
                if (!sign.is_string())
                    wrongType(fromStd(planetCode) + QLatin1Char('.') + fromStd(kindName), "a sign letter", sign);
                set.insert(Zodiac::fromValue(fromStd(sign.get<std::string>())));
            }
            row.insert(kind, set);
        }
        table.insert(planet, row);
    }
    return table;
}

template <typename E>
E byIndex(const Json& map, const char* key, E absent)
{
    if (!json::has(map, key))
        return absent;
    // Kept as a qint64 until the range is checked, so a huge number cannot shrink into a valid
    // index in the cast to int. Valid indexes run from 0 to one below the number of values.
    const qint64 index = json::integer(map, key);
    if (index < 0 || index >= E::values().size())
        throw Error(QStringLiteral("\"%1\": no setting has the number %2").arg(QString::fromUtf8(key)).arg(index));
    return E::fromIndex(int(index));
}

// A real as a Dart-style text: whole numbers keep ".0".
QString realText(double v)
{
    // The shortest text that reads back as the same double. 0.75 stays "0.75" and 2 becomes "2.0";
    // a text with an exponent, an infinity and NaN are left without the ".0".
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(v) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}

} // namespace

// ---- Rules ---------------------------------------------------------------------------------

Json Rules::toMap() const
{
    Json out = Json::object();
    out["conjunction"] = toStd(conjunction.value());
    out["directionAspectThroughConjunction"] = directionAspectThroughConjunction;
    return out;
}

Rules Rules::fromMap(const Json& map)
{
    // Starts from default rules, so an absent conjunction keeps its default. An unknown value is
    // reported under "conjunction" here, and under "rules" as well by the caller in
    // Settings::fromMap.
    Rules rules;
    if (json::has(map, "conjunction"))
        rules.conjunction = readKey("conjunction", [&] { return ConjunctionRule::fromValue(json::string(map, "conjunction")); });
    rules.directionAspectThroughConjunction = flag(map, "directionAspectThroughConjunction", false);
    return rules;
}

// ---- Directions ----------------------------------------------------------------------------

DirectionsSettings::DirectionsSettings(std::optional<OrderedMap<QString, bool>> planets, std::optional<double> orbis)
    : planets(planets ? std::move(*planets) : defaultPlanets()), orbis(orbis.value_or(0.75))
{
}

// The codes A to J are on, K and L are off: the index runs from 0 to 11 and the test is i < 10.
OrderedMap<QString, bool> DirectionsSettings::defaultPlanets()
{
    OrderedMap<QString, bool> out;
    for (int i = 0; i < 12; ++i)
        out.insert(QString::fromLatin1(kPlanetCodes[i]), i < 10);
    return out;
}

Json DirectionsSettings::toMap() const
{
    Json out = Json::object();
    out["planets"] = flagsJson(planets);
    out["orbis"] = orbis;
    return out;
}

namespace {

// Carries what the two kinds of directions have in common out of readDirections, so that each
// fromMap can build its own type from it.
struct StoredDirections {
    OrderedMap<QString, bool> planets;
    double orbis;
};

// The planets and the orb of one kind of directions. A negative orb would find no direction at all: the
// kind's default orb stands in for it, logged under the key the kind is stored at.
StoredDirections readDirections(const Json& map, double defaultOrb, const char* key)
{
    StoredDirections read;
    // Takes the stored codes as they are, in the stored order: unlike readFlags it neither adds
    // codes that are absent nor drops unknown ones.
    for (const auto& [code, on] : json::object(map, "planets").items()) {
        if (!on.is_boolean())
            wrongType(QStringLiteral("planets.") + fromStd(code), "true or false", on);
        read.planets.insert(fromStd(code), on.get<bool>());
    }
    read.orbis = json::has(map, "orbis") ? json::real(map, "orbis") : 0.75;
    // The negated test also catches NaN. An orb of -1 is logged as "orbis -1.0" under the given
    // key and replaced by defaultOrb; 0 is kept.
    if (!(read.orbis >= 0)) {
        Fallbacks(key).add(QStringLiteral("orbis ") + realText(read.orbis));
        read.orbis = defaultOrb;
    }
    return read;
}

} // namespace

DirectionsSettings DirectionsSettings::fromMap(const Json& map)
{
    StoredDirections read = readDirections(map, DirectionsSettings().orbis, "tertiaryDirectionsSettings");
    return DirectionsSettings(std::move(read.planets), read.orbis);
}

QString DirectionsSettings::toString() const
{
    QStringList entries;
    for (const auto& [code, on] : planets)
        entries << code + QStringLiteral(": ") + (on ? QStringLiteral("true") : QStringLiteral("false"));
    // Gives a text such as TertiaryDirrectionsSettings(planets: {A: true, B: false}, orbis: 0.75);
    // a whole orb prints as 1.0 through realText.
    return QStringLiteral("TertiaryDirrectionsSettings(planets: {") + entries.join(QStringLiteral(", "))
           + QStringLiteral("}, orbis: ") + realText(orbis) + QLatin1Char(')');
}

PrimaryDirectionsSettings PrimaryDirectionsSettings::fromMap(const Json& map)
{
    // Differs from the tertiary reading in the default orb and in the key used for the log.
    StoredDirections read = readDirections(map, settingsDefault().orbis, "primaryDirectionsSettings");
    return PrimaryDirectionsSettings(std::move(read.planets), read.orbis);
}

// ---- Settings ------------------------------------------------------------------------------

Settings::Settings()
    : defaultLocation(defaultPlace()),
      scores(defaultScores()),
      orbises(OrbisDefaults()),
      dignities(defaultDignities())
{
}

// Returned by value, so a caller that changes its copy leaves the shared one alone. The degrees
// work out as 19 + 2/60 + 25/3600 = 19.0403 east and 47 + 29/60 + 54/3600 = 47.4983 north.
GeoLocation Settings::defaultPlace()
{
    // 19° 2' 25" E, 47° 29' 54" N, with the zone those coordinates lie in: a default Settings needs
    // no zone lookup, so it can be built before (or without) the zone asset.
    static const GeoLocation place(QStringLiteral("Budapest"),
                                   GeoPosition(19.0 + 2.0 / 60.0 + 25.0 / 3600.0, 47.0 + 29.0 / 60.0 + 54.0 / 3600.0, 0.0),
                                   QStringLiteral("Magyarország"), QStringLiteral("Europe/Budapest"));
    return place;
}

// Has an entry for each of the fourteen codes isPointCode accepts; readScores relies on that,
// since it only replaces entries. A new code has to be added in both places.
ScoreTable Settings::defaultScores()
{
    return ScoreTable{{QStringLiteral("n"), {2, 2}}, {QStringLiteral("o"), {0, 0}}, {QStringLiteral("A"), {2, 2}},
                      {QStringLiteral("B"), {2, 2}}, {QStringLiteral("C"), {2, 2}}, {QStringLiteral("D"), {1, 1}},
                      {QStringLiteral("E"), {1, 1}}, {QStringLiteral("F"), {1, 0}}, {QStringLiteral("G"), {1, 0}},
                      {QStringLiteral("H"), {1, 0}}, {QStringLiteral("I"), {1, 0}}, {QStringLiteral("J"), {1, 0}},
                      {QStringLiteral("K"), {0, 0}}, {QStringLiteral("L"), {0, 0}}};
}

DignityTable Settings::defaultDignities()
{
    using Z = Zodiac;
    // The four sets have the same type, so swapped arguments would still compile: the order is
    // domicile, exaltation, fall, detriment. Each row gets all four kinds, with an empty set where
    // a planet has no sign, as for the exaltation of Mercury.
    auto row = [](OrderedSet<Zodiac> domicile, OrderedSet<Zodiac> exaltation, OrderedSet<Zodiac> fall,
                  OrderedSet<Zodiac> detriment) {
        return OrderedMap<DignityType, OrderedSet<Zodiac>>{{DignityType::DOMICILE, domicile},
                                                           {DignityType::EXALTATION, exaltation},
                                                           {DignityType::FALL, fall},
                                                           {DignityType::DETRIMENT, detriment}};
    };
    return DignityTable{
        {Planet::SUN, row({Z::LEO}, {Z::ARIES}, {Z::LIBRA}, {Z::AQUARIUS})},
        {Planet::MOON, row({Z::CANCER}, {Z::TAURUS}, {Z::SCORPIO}, {Z::CAPRICORN})},
        {Planet::MERCURY, row({Z::GEMINI, Z::VIRGO}, {}, {}, {Z::SAGITTARIUS, Z::PISCES})},
        {Planet::VENUS, row({Z::TAURUS, Z::LIBRA}, {Z::PISCES}, {Z::VIRGO}, {Z::SCORPIO, Z::ARIES})},
        {Planet::MARS, row({Z::ARIES, Z::SCORPIO}, {Z::CAPRICORN}, {Z::CANCER}, {Z::TAURUS, Z::LIBRA})},
        {Planet::JUPITER, row({Z::SAGITTARIUS, Z::PISCES}, {Z::CANCER}, {Z::CAPRICORN}, {Z::GEMINI, Z::VIRGO})},
        {Planet::SATURN, row({Z::CAPRICORN, Z::AQUARIUS}, {Z::LIBRA}, {Z::ARIES}, {Z::CANCER, Z::LEO})},
        {Planet::URANUS, row({Z::AQUARIUS}, {}, {}, {})},
        {Planet::NEPTUNE, row({Z::PISCES}, {}, {}, {})},
        {Planet::PLUTO, row({Z::SCORPIO}, {}, {}, {})},
        {Planet::MOON_ASC_NODE, row({}, {Z::GEMINI}, {Z::SAGITTARIUS}, {})},
    };
}

// One shared constant object, built on first use; code that wants to change something has to copy
// it.
const Settings& Settings::defaults()
{
    static const Settings d;
    return d;
}

Json Settings::toMap() const
{
    Json m = Json::object();
    m["themeMode"] = int(themeMode);
    // No chosen language is written as null and not left out, because fromMap takes an absent key
    // as the language now in use.
    m["languageCode"] = languageCode.isEmpty() ? Json(nullptr) : Json(toStd(languageCode));
    m["showZodiacLords"] = showZodiacLords;
    m["showPolarities"] = showPolarities;
    m["showElementColors"] = showElementColors;
    m["showFixedStars"] = showFixedStars;
    m["showPlanetPositions"] = showPlanetPositions;
    m["showAscDesc"] = showAscDesc;
    m["showMcIc"] = showMcIc;
    m["showHouses"] = showHouses;
    m["showHousePositions"] = showHousePositions;
    m["showHouseScopes"] = showHouseScopes;
    m["showRuledHouses"] = showRuledHouses;
    m["showPlanets"] = flagsJson(showPlanets);
    m["showAspects"] = flagsJson(showAspects);
    m["showPlanetScope"] = showPlanetScope;
    m["aspectLineDesign"] = toStd(aspectLineDesign.toString());
    m["isRecentListVisible"] = isRecentListVisible;
    m["defaultLocation"] = defaultLocation.toMap();
    Json scoreMap = Json::object();
    // Two integers in an array, the only form readScores accepts for a point.
    for (const auto& [code, weights] : scores)
        scoreMap[toStd(code)] = Json::array({weights[0], weights[1]});
    m["scores"] = std::move(scoreMap);
    m["orbises"] = orbises.toMap();
    m["colors"] = colors.toMap();
    m["useColorsOnTables"] = useColorsOnTables;
    m["showDignities"] = showDignities;
    m["moonNodeType"] = moonNodeType.value();
    m["openHoroscopeViewMode"] = toStd(openHoroscopeViewMode.value());
    m["astrogramViewModeTileExtent"] = astrogramViewModeTileExtent;
    m["animationsEnabled"] = animationsEnabled;
    m["chartStartPoint"] = toStd(chartStartPoint.value());
    m["tertiaryDirectionsSettings"] = tertiaryDirectionsSettings.toMap();
    m["primaryDirectionsSettings"] = primaryDirectionsSettings.toMap();
    m["rules"] = rules.toMap();
    Json dignityMap = Json::object();
    // Three levels deep: planet code, then kind name, then a list of sign letters, which is the
    // nesting readDignities walks through. An empty set is written as an empty list, so the kind
    // keeps its key.
    for (const auto& [planet, kinds] : dignities) {
        Json row = Json::object();
        for (const auto& [kind, signs] : kinds) {
            Json list = Json::array();
            for (Zodiac z : signs)
                list.push_back(toStd(z.value()));
            row[toStd(kind.name())] = std::move(list);
        }
        dignityMap[toStd(planet.value())] = std::move(row);
    }
    m["dignities"] = std::move(dignityMap);
    return m;
}

Settings Settings::fromMap(const Json& map)
{
    // Checked first because the lookups below need a map.
    if (!map.is_object())
        throw Error(QStringLiteral("The settings are not a map but %1").arg(QString::fromUtf8(map.type_name())));

    // Starts from the defaults; an absent key keeps its field's.
    Settings s;
    // Called even when the key is absent: readFlags then returns each code as on, so both tables
    // have an entry for each planet and aspect.
    s.showPlanets = readKey("showPlanets", [&] { return readFlags(map, "showPlanets", planetCodes()); });
    s.showAspects = readKey("showAspects", [&] { return readFlags(map, "showAspects", aspectCodes()); });
    // An unreadable score, orb or colour entry keeps its default (one log line per table): the
    // calculators look up every point and aspect, and a chart must always compute.
    if (json::has(map, "scores")) {
        // Lives only in this block, so its log line is written before the next table is read.
        Fallbacks fallbacks("scores");
        if (map.at("scores").is_object())
            s.scores = readScores(map.at("scores"), fallbacks);
        else
            fallbacks.add(QStringLiteral("all"));
    }
    if (json::has(map, "orbises")) {
        Fallbacks fallbacks("orbises");
        if (map.at("orbises").is_object())
            s.orbises = readOrbises(map.at("orbises"), fallbacks);
        else
            fallbacks.add(QStringLiteral("all"));
    }
    if (json::has(map, "themeMode")) {
        const qint64 index = json::integer(map, "themeMode");
        // Tested before the cast to ThemeMode, which would take any number; 3 throws and so ends
        // the whole reading.
        if (index < 0 || index > 2)
            throw Error(QStringLiteral("\"themeMode\": no theme has the number %1").arg(index));
        s.themeMode = ThemeMode(index);
    }
    // Null is how no chosen language is written: it reads back as none, not as the language now
    // in use, which only an absent key takes.
    if (!map.contains("languageCode"))
        s.languageCode = App::currentLanguageCode();
    else if (!map.at("languageCode").is_null())
        s.languageCode = json::string(map, "languageCode");
    // The field's present value is passed as the answer for an absent key, so settings stored
    // without one of these switches keep its default.
    s.showZodiacLords = flag(map, "showZodiacLords", s.showZodiacLords);
    s.showPolarities = flag(map, "showPolarities", s.showPolarities);
    s.showElementColors = flag(map, "showElementColors", s.showElementColors);
    s.showFixedStars = flag(map, "showFixedStars", s.showFixedStars);
    s.showPlanetPositions = flag(map, "showPlanetPositions", s.showPlanetPositions);
    s.showAscDesc = flag(map, "showAscDesc", s.showAscDesc);
    s.showMcIc = flag(map, "showMcIc", s.showMcIc);
    s.showHouses = flag(map, "showHouses", s.showHouses);
    s.showHousePositions = flag(map, "showHousePositions", s.showHousePositions);
    s.showHouseScopes = flag(map, "showHouseScopes", s.showHouseScopes);
    s.showPlanetScope = flag(map, "showPlanetScope", s.showPlanetScope);
    s.isRecentListVisible = flag(map, "isRecentListVisible", s.isRecentListVisible);
    s.animationsEnabled = flag(map, "animationsEnabled", s.animationsEnabled);
    s.showRuledHouses = flag(map, "showRuledHouses", s.showRuledHouses);
    s.useColorsOnTables = flag(map, "useColorsOnTables", s.useColorsOnTables);
    s.showDignities = flag(map, "showDignities", s.showDignities);
    // A name that parse does not know keeps the default design and does not fail the reading.
    if (json::has(map, "aspectLineDesign"))
        s.aspectLineDesign =
            AspectLineDesign::parse(json::string(map, "aspectLineDesign")).value_or(s.aspectLineDesign);
    if (json::has(map, "defaultLocation")) {
        s.defaultLocation =
            readKey("defaultLocation", [&] { return GeoLocation::fromMap(json::object(map, "defaultLocation")); });
        // A zone name the database does not hold would fail every new chart: the zone of the
        // place's coordinates instead.
        try {
            // Called only to see whether it throws; its result is not used.
            TimeZones::zone(s.defaultLocation.timezone);
        } catch (const Error&) {
            const GeoLocation& d = s.defaultLocation;
            // A copy is needed: d refers to the place that the next statement overwrites, and the
            // log line still has to name the old zone.
            const QString unknown = d.timezone;
            // The empty zone name makes the constructor look the zone up from the coordinate. The
            // city, country and manual offset are carried over unchanged.
            s.defaultLocation = GeoLocation(d.city, d.position, d.country, QString(), d.timezoneOffset);
            qCWarning(lcCore).noquote() << QStringLiteral("Settings: \"defaultLocation\" zone \"%1\" is unknown, using %2 of its coordinates")
                                               .arg(unknown, s.defaultLocation.timezone);
        }
    }
    if (json::has(map, "colors")) {
        if (map.at("colors").is_object())
            s.colors = UIColors::fromMap(map.at("colors"));
        else
            Fallbacks("colors").add(QStringLiteral("all"));
    }
    s.moonNodeType = byIndex(map, "moonNodeType", s.moonNodeType);
    if (json::has(map, "openHoroscopeViewMode"))
        s.openHoroscopeViewMode = readKey("openHoroscopeViewMode", [&] {
            return ViewMode::fromValue(json::string(map, "openHoroscopeViewMode"));
        });
    if (json::has(map, "astrogramViewModeTileExtent")) {
        const double extent = json::real(map, "astrogramViewModeTileExtent");
        // Zero, a negative number, NaN and infinity all fail here; the default extent then stays
        // and the refused number is logged.
        if (extent > 0 && std::isfinite(extent))
            s.astrogramViewModeTileExtent = extent;
        else
            Fallbacks("astrogramViewModeTileExtent").add(realText(extent));
    }
    if (json::has(map, "chartStartPoint"))
        s.chartStartPoint = readKey("chartStartPoint", [&] {
            return ChartStartPoint::fromValue(json::string(map, "chartStartPoint"));
        });
    // json::object is called inside the lambda as well, so an Error from it gets the key in front
    // just like one from the fields below it.
    if (json::has(map, "tertiaryDirectionsSettings"))
        s.tertiaryDirectionsSettings = readKey("tertiaryDirectionsSettings", [&] {
            return DirectionsSettings::fromMap(json::object(map, "tertiaryDirectionsSettings"));
        });
    if (json::has(map, "primaryDirectionsSettings"))
        s.primaryDirectionsSettings = readKey("primaryDirectionsSettings", [&] {
            return PrimaryDirectionsSettings::fromMap(json::object(map, "primaryDirectionsSettings"));
        });
    if (json::has(map, "rules"))
        s.rules = readKey("rules", [&] { return Rules::fromMap(json::object(map, "rules")); });
    // The stored table replaces the default one as a whole; the two are not merged.
    if (json::has(map, "dignities"))
        s.dignities = readKey("dignities", [&] { return readDignities(json::object(map, "dignities")); });
    return s;
}

bool Settings::save() const
{
    QSettings store;
    // Replaces this one key only; other keys in the same store are left alone.
    store.setValue(QStringLiteral("settings"), jsonText(toMap()));
    // QSettings may put off the writing, so without sync the status below would not yet tell
    // whether the file could be written.
    store.sync();
    if (store.status() == QSettings::NoError)
        return true;
    // A failed write is logged and returned as false, not thrown, and the settings in memory stay
    // as they are.
    qCWarning(lcCore).noquote() << QStringLiteral("Settings could not be saved to %1").arg(store.fileName());
    return false;
}

} // namespace orvelle
