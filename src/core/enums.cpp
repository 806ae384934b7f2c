/*
 * Gives a set of fixed-list types their names, letters, angles and ruling planets, and turns
 * stored text or numbers back into members. A member's position is the key: index() picks the
 * entry in parallel constant arrays, so an array must keep the order and length of its
 * enumeration. A macro writes the parts the types have in common, and small templates do the
 * searches behind them. A failed search by name, index or stored value ends in one shared throw,
 * while a question that may have no answer returns an empty optional. Sign, house lord and
 * analogical lord convert into each other by that same index.
 */
#include "core/enums.h"

#include "core/text/texts.h"

#include <array>
#include <iterator>

namespace orvelle {

// The shared end of the failed lookups. Callers place it last with no return after it, so it must
// throw and never come back.
void throwNoElement()
{
    throw Error(QStringLiteral("No element"));
}

namespace {

// Casts the numbers 0 to N-1 to members, which is right only while the enumerators count up from 0
// without gaps.
template <class E, std::size_t N>
QList<E> makeValues()
{
    QList<E> list;
    list.reserve(int(N));
    for (std::size_t i = 0; i < N; ++i)
        list.append(E(typename E::Value(i)));
    return list;
}

// N is deduced from the array, so the search follows the table's length. The comparison is exact,
// case included, and the position of the match becomes the member.
template <class E, std::size_t N>
E byName(const char* const (&names)[N], const QString& name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i]))
            return E(typename E::Value(i));
    }
    throwNoElement();
}

// Accepts 0 to N-1 and throws for the rest. N comes from the caller: the macro takes it from the
// table, but the fromValue(int) methods write it as a number that must be changed by hand when a
// member is added.
template <class E, std::size_t N>
E byIndex(int index)
{
    if (index < 0 || std::size_t(index) >= N)
        throwNoElement();
    return E(typename E::Value(index));
}

// First member, in declaration order, whose value equals the text exactly. Stored values are
// ASCII, so they compare as Latin-1 without a string made per member.
template <class E, std::size_t N>
E byTextValue(const char* const (&values)[N], const QString& value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (value == QLatin1String(values[i]))
            return E(typename E::Value(i));
    }
    throwNoElement();
}

// Shared by Zodiac, Decade, HouseLord and AnalogicalLord. Its order also fixes the meaning of
// kHouseLords and of the conversions by index between these types, so reordering it alone would
// shift them all.
const char* const kSignNames[] = {"ARIES", "TAURUS", "GEMINI", "CANCER", "LEO", "VIRGO",
    "LIBRA", "SCORPIO", "SAGITTARIUS", "CAPRICORN", "AQUARIUS", "PISCES"};

} // namespace

// `names` must be a real array visible where the macro is used, since std::size takes the member
// count from it. name() reads it at index() without a range check, so a table shorter than its
// enumeration would be read past its end. #Class puts the type's own name in front, as in
// "Planet.SUN". The list in values() is built on the first call, and callers get a reference to
// that one list.
#define ORVELLE_ENUM_DEFINE(Class, names)                                                     \
    QString Class::name() const { return QLatin1String(names[index()]); }                     \
    QString Class::qualifiedName() const                                                      \
    {                                                                                         \
        return QStringLiteral(#Class ".") + name();                                           \
    }                                                                                         \
    const QList<Class>& Class::values()                                                       \
    {                                                                                         \
        static const QList<Class> all = makeValues<Class, std::size(names)>();                \
        return all;                                                                           \
    }                                                                                         \
    Class Class::fromIndex(int i) { return byIndex<Class, std::size(names)>(i); }             \
    Class Class::fromName(const QString& n) { return byName<Class>(names, n); }

// ---- Planet -----------------------------------------------------------------------------

namespace {
// The four planet tables run in parallel, and the descending node must stay last because
// Planet::all() drops the final entry.
const char* const kPlanetNames[] = {"SUN", "MOON", "MERCURY", "VENUS", "MARS", "JUPITER",
    "SATURN", "URANUS", "NEPTUNE", "PLUTO", "MOON_ASC_NODE", "MOON_DESC_NODE"};
// The position links letter and planet: "D" is entry 3, so fromValue gives VENUS.
const char* const kPlanetValues[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
// Both nodes carry the same text in each language, so a displayed name cannot be turned back into
// one planet.
const char* const kPlanetHu[] = {"Nap", "Hold", "Merkúr", "Vénusz", "Mars", "Jupiter",
    "Szaturnusz", "Uránusz", "Neptun", "Plútó", "Holdcsomópont", "Holdcsomópont"};
const char* const kPlanetEn[] = {"Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn",
    "Uranus", "Neptune", "Pluto", "Moon node", "Moon node"};
} // namespace

ORVELLE_ENUM_DEFINE(Planet, kPlanetNames)

QString Planet::glyph(bool trueNode) const
{
    // The flag matters for the two nodes alone; other planets fall through to their usual letter.
    // "y" and "z" are not in kPlanetValues, so fromValue throws on them: store value(), not this
    // glyph.
    if (trueNode && m_v == MOON_ASC_NODE)
        return QStringLiteral("y");
    if (trueNode && m_v == MOON_DESC_NODE)
        return QStringLiteral("z");
    return value();
}

QString Planet::value() const
{
    // Every chart record takes its glyph from here: hand out shared copies instead of a new string each time.
    static const auto values = [] {
        // Sized from the table, so a planet added there gets its cached text without a change
        // here.
        std::array<QString, std::size(kPlanetValues)> texts;
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = QLatin1String(kPlanetValues[i]);
        return texts;
    }();
    return values[size_t(index())];
}
Planet Planet::fromValue(const QString& value) { return byTextValue<Planet>(kPlanetValues, value); }

// Works on a copy: removing the last entry detaches it, and the shared list behind values() keeps
// all twelve. Eleven planets remain, the ascending node among them.
QList<Planet> Planet::all()
{
    QList<Planet> list = values();
    list.removeLast(); // the descending node
    return list;
}

// The accented names are stored as UTF-8; read as Latin-1, each accented letter would come out as
// two wrong characters.
QString Planet::toLocalizedString() const
{
    return Texts::pick(QString::fromUtf8(kPlanetHu[index()]), QString::fromUtf8(kPlanetEn[index()]));
}

// ---- Zodiac -----------------------------------------------------------------------------

namespace {
// These differ from the planets' letters only by case: "a" is ARIES, "A" is SUN. Lookups must
// therefore stay case-sensitive.
const char* const kZodiacValues[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
}

ORVELLE_ENUM_DEFINE(Zodiac, kSignNames)

QString Zodiac::value() const { return QLatin1String(kZodiacValues[index()]); }
Zodiac Zodiac::fromValue(const QString& value) { return byTextValue<Zodiac>(kZodiacValues, value); }

// Dereferences without a test because HouseLord::fromZodiac yields a planet for all twelve signs.
// SCORPIO gives MARS here; PLUTO comes from getAnalogicalLord.
Planet Zodiac::getLord() const
{
    // The traditional ruler exists for every sign.
    return *HouseLord::fromZodiac(*this);
}

// Empty for nine of the signs, so callers must test the result, unlike that of getLord.
std::optional<Planet> Zodiac::getAnalogicalLord() const
{
    return AnalogicalLord::fromZodiac(*this);
}

// Each row holds a sign, its number (index plus one) and its planets: the house lord first, then
// the analogical lord where there is one. The planets repeat kHouseLords and
// AnalogicalLord::planet(), so a change of rulership must be made in all three places.
const QList<AnalogyRow>& Zodiac::analogyRows()
{
    static const QList<AnalogyRow> rows = {
        {ARIES, 1, {Planet::MARS}},
        {TAURUS, 2, {Planet::VENUS}},
        {GEMINI, 3, {Planet::MERCURY}},
        {CANCER, 4, {Planet::MOON}},
        {LEO, 5, {Planet::SUN}},
        {VIRGO, 6, {Planet::MERCURY}},
        {LIBRA, 7, {Planet::VENUS}},
        {SCORPIO, 8, {Planet::MARS, Planet::PLUTO}},
        {SAGITTARIUS, 9, {Planet::JUPITER}},
        {CAPRICORN, 10, {Planet::SATURN}},
        {AQUARIUS, 11, {Planet::SATURN, Planet::URANUS}},
        {PISCES, 12, {Planet::JUPITER, Planet::NEPTUNE}},
    };
    return rows;
}

// Returns a reference into the static table, which stays valid for the rest of the run.
const AnalogyRow& Zodiac::toAnalogies() const
{
    for (const AnalogyRow& row : analogyRows()) {
        if (row.contains(*this))
            return row;
    }
    throwNoElement();
}

// ---- Decade -----------------------------------------------------------------------------

ORVELLE_ENUM_DEFINE(Decade, kSignNames)

QString Decade::value() const { return QString(QChar(33 + index())); }

// Compares against value() of each member, so the character rule stands in one place. The codes
// run from 33 to 44: "#" is 35, index 2, GEMINI.
Decade Decade::fromValue(const QString& value)
{
    for (const Decade d : values()) {
        if (d.value() == value)
            return d;
    }
    throwNoElement();
}

// ---- Aspect -----------------------------------------------------------------------------

namespace {
const char* const kAspectNames[] = {"NONE", "CONJUNCTION", "SEMISEXTILE", "SEMISQUARE",
    "SEXTILE", "SQUARE", "TRINE", "SESQUISQUARE", "QUINCUNX", "OPPOSITION"};
// Parallel to the names and angles: "R" is entry 5, SQUARE, 90 degrees. The letters are not
// consecutive, so a member cannot be computed from its letter.
const char* const kAspectValues[] = {"", "M", "N", "O", "P", "R", "S", "T", "V", "W"};
const double kAspectAngles[] = {0, 0, 30, 45, 60, 90, 120, 135, 150, 180};
} // namespace

ORVELLE_ENUM_DEFINE(Aspect, kAspectNames)

QString Aspect::value() const
{
    // The birth-time search writes these letters into a signature at every step: shared copies, as for the planets.
    static const auto values = [] {
        std::array<QString, std::size(kAspectValues)> texts;
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = QLatin1String(kAspectValues[i]);
        return texts;
    }();
    return values[size_t(index())];
}
Aspect Aspect::fromValue(const QString& value) { return byTextValue<Aspect>(kAspectValues, value); }

std::optional<double> Aspect::angle() const
{
    // The table holds 0 for both NONE and CONJUNCTION. Without this test a missing aspect would
    // look like an exact angle of 0 degrees.
    if (m_v == NONE)
        return std::nullopt;
    return kAspectAngles[index()];
}

// ---- Axes -------------------------------------------------------------------------------

namespace {
// Opposite ends of an axis lie two places apart: ASC and DSC at 0 and 2, MC and IC at 1 and 3.
const char* const kAxesNames[] = {"ASC", "MC", "DSC", "IC"};
const char* const kAxesValues[] = {"n", "o", "p", "q"};
} // namespace

ORVELLE_ENUM_DEFINE(Axes, kAxesNames)

QString Axes::value() const { return QLatin1String(kAxesValues[index()]); }
Axes Axes::fromValue(const QString& value) { return byTextValue<Axes>(kAxesValues, value); }

// ---- AstroElement -----------------------------------------------------------------------

namespace {
const char* const kElementNames[] = {"FIRE", "EARTH", "AIR", "WATER"};
// Lower case for fromValue, upper case for fromName: "fire" passed to fromName throws.
const char* const kElementValues[] = {"fire", "earth", "air", "water"};
} // namespace

ORVELLE_ENUM_DEFINE(AstroElement, kElementNames)

QString AstroElement::value() const { return QLatin1String(kElementValues[index()]); }
AstroElement AstroElement::fromValue(const QString& value)
{
    return byTextValue<AstroElement>(kElementValues, value);
}

// ---- Cusp -------------------------------------------------------------------------------

namespace {
// The position is also the number Cusp::fromValue takes: 0 is ANGULAR, 1 is INTERMEDIATE.
const char* const kCuspNames[] = {"ANGULAR", "INTERMEDIATE"};
}

ORVELLE_ENUM_DEFINE(Cusp, kCuspNames)

Cusp Cusp::fromValue(int value) { return byIndex<Cusp, 2>(value); }

// ---- HouseLord and AnalogicalLord --------------------------------------------------------

namespace {
// One planet per sign, in the order of kSignNames. The Sun and the Moon rule one sign each, the
// other five planets two, so a planet alone does not identify its sign.
const Planet::Value kHouseLords[] = {Planet::MARS, Planet::VENUS, Planet::MERCURY, Planet::MOON,
    Planet::SUN, Planet::MERCURY, Planet::VENUS, Planet::MARS, Planet::JUPITER, Planet::SATURN,
    Planet::SATURN, Planet::JUPITER};
} // namespace

ORVELLE_ENUM_DEFINE(HouseLord, kSignNames)

Planet HouseLord::planet() const { return kHouseLords[index()]; }
// Gives the planet's letter, not a readable name: ARIES is ruled by MARS, hence "E".
QString HouseLord::toString() const { return planet().value(); }

// Both lists run in the order of the signs.
std::optional<Planet> HouseLord::fromZodiac(Zodiac zodiac) { return fromIndex(zodiac.index()).planet(); }

ORVELLE_ENUM_DEFINE(AnalogicalLord, kSignNames)

std::optional<Planet> AnalogicalLord::planet() const
{
    // Only these three signs have an analogical lord. The others yield an empty optional, which
    // fromZodiac passes on unchanged.
    switch (m_v) {
    case SCORPIO: return Planet(Planet::PLUTO);
    case AQUARIUS: return Planet(Planet::URANUS);
    case PISCES: return Planet(Planet::NEPTUNE);
    default: return std::nullopt;
    }
}

// Throws where planet() is empty, naming the sign, so test planet() first when the sign may be one
// of the other nine. PISCES gives NEPTUNE's letter, "I".
QString AnalogicalLord::toString() const
{
    const std::optional<Planet> p = planet();
    if (!p)
        throw Error(QStringLiteral("No analogical lord of ") + qualifiedName());
    return p->value();
}

std::optional<Planet> AnalogicalLord::fromZodiac(Zodiac zodiac) { return fromIndex(zodiac.index()).planet(); }

// ---- DignityType ------------------------------------------------------------------------

namespace {
const char* const kDignityNames[] = {"DOMICILE", "EXALTATION", "FALL", "DETRIMENT"};
// "ű" does not exist in Latin-1, so toString has to read these as UTF-8.
const char* const kDignityHu[] = {"Uralom", "Emeltség", "Esés", "Száműzetés"};
const char* const kDignityEn[] = {"Domicile", "Exaltation", "Fall", "Detriment"};
} // namespace

ORVELLE_ENUM_DEFINE(DignityType, kDignityNames)

QString DignityType::toString() const
{
    return Texts::pick(QString::fromUtf8(kDignityHu[index()]), QString::fromUtf8(kDignityEn[index()]));
}

// ---- AspectDirection and LifeEventAspectDirection -----------------------------------------

namespace {
const char* const kAspectDirectionNames[] = {"APPROACHING", "EXACT", "RECENDING"};
const char* const kLifeEventDirectionNames[] = {"APPROACHING", "ANY", "RECEDING"};
} // namespace

// Its numbers run from -1 to 1 while the members count from 0, so fromValue adds one: -1 becomes
// index 0, APPROACHING, and 0 becomes EXACT. A value of 2 becomes 3 and throws.
ORVELLE_ENUM_DEFINE(AspectDirection, kAspectDirectionNames)

AspectDirection AspectDirection::fromValue(int value) { return byIndex<AspectDirection, 3>(value + 1); }

// Takes the raw number without making a member, so a number outside -1 to 1 gives an empty text
// where fromValue would throw.
QString AspectDirection::label(int value)
{
    switch (value) {
    case -1: return Texts::pick(QStringLiteral("Közeledő"), QStringLiteral("Approaching"));
    case 0: return Texts::pick(QStringLiteral("Egzakt"), QStringLiteral("Exact"));
    case 1: return Texts::pick(QStringLiteral("Távolodó"), QStringLiteral("Receding"));
    default: return QString();
    }
}

ORVELLE_ENUM_DEFINE(LifeEventAspectDirection, kLifeEventDirectionNames)

LifeEventAspectDirection LifeEventAspectDirection::fromValue(int value)
{
    // The same shift by one as in AspectDirection, but here 0 means ANY instead of EXACT.
    return byIndex<LifeEventAspectDirection, 3>(value + 1);
}

QString LifeEventAspectDirection::label(int value)
{
    if (value == -1)
        return Texts::pick(QStringLiteral("Közeledő"), QStringLiteral("Approaching"));
    if (value == 0)
        return Texts::pick(QStringLiteral("Bármilyen"), QStringLiteral("Any"));
    // Reached for 1 and for whatever else is neither -1 nor 0; there is no empty result as in
    // AspectDirection::label.
    return Texts::pick(QStringLiteral("Távolodó"), QStringLiteral("Receding"));
}

// ---- DeclinationType --------------------------------------------------------------------

namespace {
const char* const kDeclinationNames[] = {"NONE", "PARALLEL", "CONTRA_PARALLEL"};
const char* const kDeclinationCodes[] = {"", "X", "Y"};
} // namespace

ORVELLE_ENUM_DEFINE(DeclinationType, kDeclinationNames)

QString DeclinationType::code() const { return QLatin1String(kDeclinationCodes[index()]); }
DeclinationType DeclinationType::fromValue(const QString& code)
{
    return byTextValue<DeclinationType>(kDeclinationCodes, code);
}

// ---- MoonNodeType and TimeZoneType --------------------------------------------------------

namespace {
const char* const kMoonNodeNames[] = {"MEAN", "TRUE"};
// The position is the number fromValue takes, from 0 for ZONE to 4 for MANUAL. Inserting a name in
// the middle would change the meaning of the numbers after it.
const char* const kTimeZoneNames[] = {"ZONE", "GMT", "LMT", "LAT", "MANUAL"};
} // namespace

ORVELLE_ENUM_DEFINE(MoonNodeType, kMoonNodeNames)
MoonNodeType MoonNodeType::fromValue(int value) { return byIndex<MoonNodeType, 2>(value); }

ORVELLE_ENUM_DEFINE(TimeZoneType, kTimeZoneNames)
TimeZoneType TimeZoneType::fromValue(int value) { return byIndex<TimeZoneType, 5>(value); }

// ---- ConjunctionRule --------------------------------------------------------------------

namespace {
const char* const kConjunctionNames[] = {"ORBIS", "HOUSE", "ZODIAC", "HOUSE_OR_ZODIAC",
    "HOUSE_AND_ZODIAC"};
const char* const kConjunctionValues[] = {"orbis", "house", "zodiac", "house_or_zodiac",
    "house_and_zodiac"};
} // namespace

ORVELLE_ENUM_DEFINE(ConjunctionRule, kConjunctionNames)

QString ConjunctionRule::value() const { return QLatin1String(kConjunctionValues[index()]); }
ConjunctionRule ConjunctionRule::fromValue(const QString& value)
{
    return byTextValue<ConjunctionRule>(kConjunctionValues, value);
}

// ---- ChartStartPoint --------------------------------------------------------------------

namespace {
const char* const kStartPointNames[] = {"ASC", "MC", "ARIES", "TAURUS", "GEMINI", "CANCER",
    "LEO", "VIRGO", "LIBRA", "SCORPIO", "SAGITTARIUS", "CAPRICORN", "AQUARIUS", "PISCES"};
// The comparison is exact, and "MC" is in capitals unlike its neighbours, so "mc" is not found.
const char* const kStartPointValues[] = {"asc", "MC", "aries", "taurus", "gemini", "cancer",
    "leo", "virgo", "libra", "scorpio", "sagittarius", "capricorn", "aquarius", "pisces"};
} // namespace

ORVELLE_ENUM_DEFINE(ChartStartPoint, kStartPointNames)

QString ChartStartPoint::value() const { return QLatin1String(kStartPointValues[index()]); }
ChartStartPoint ChartStartPoint::fromValue(const QString& value)
{
    return byTextValue<ChartStartPoint>(kStartPointValues, value);
}

std::optional<Zodiac> ChartStartPoint::zodiac() const
{
    // The two axes come before the signs, so an index below ARIES has no sign. Subtracting ARIES,
    // which is 2, aligns the rest with Zodiac: TAURUS is 3 here and 1 there. That holds only while
    // both lists keep the signs in the same order.
    if (index() < ARIES)
        return std::nullopt;
    return Zodiac(Zodiac::Value(index() - ARIES));
}

// ---- ChartPosition, AspectLineDesign, AstrogramType, ViewMode ------------------------------

namespace {
const char* const kChartPositionNames[] = {"INSIDE", "OUTSIDE"};
const char* const kLineDesignNames[] = {"OPACITY", "DASHED"};
// parse() repeats these two texts as literals; change both together, or what toString() writes
// will no longer be read back.
const char* const kLineDesignTexts[] = {"opacity", "dashed"};
const char* const kAstrogramNames[] = {"radix", "synastry", "royalTransit", "tertiary",
    "decades", "solarIngress", "glahn"};
// Serves as both name and stored value of ViewMode, so renaming an entry also changes what
// fromValue accepts.
const char* const kViewModeNames[] = {"list", "tags", "astrograms"};
} // namespace

ORVELLE_ENUM_DEFINE(ChartPosition, kChartPositionNames)

ORVELLE_ENUM_DEFINE(AspectLineDesign, kLineDesignNames)

QString AspectLineDesign::toString() const { return QLatin1String(kLineDesignTexts[index()]); }

// Unknown text gives an empty optional instead of the Error thrown by the fromValue methods,
// leaving the fallback to the caller.
std::optional<AspectLineDesign> AspectLineDesign::parse(const QString& text)
{
    if (text == QLatin1String("opacity"))
        return AspectLineDesign(OPACITY);
    if (text == QLatin1String("dashed"))
        return AspectLineDesign(DASHED);
    return std::nullopt;
}

ORVELLE_ENUM_DEFINE(AstrogramType, kAstrogramNames)

ORVELLE_ENUM_DEFINE(ViewMode, kViewModeNames)

QString ViewMode::value() const { return QLatin1String(kViewModeNames[index()]); }
ViewMode ViewMode::fromValue(const QString& value) { return byTextValue<ViewMode>(kViewModeNames, value); }

} // namespace orvelle
