#pragma once
// The closed vocabularies of the program. Each enumeration is a small value class around a
// plain enum, so members read as `Planet::SUN`, switch statements work, and the lookups sit
// on the type (`Planet::fromValue("A")`).
//
// Every class has:
//   index()          declaration position from 0 (relied on by tables and loops)
//   name()           member name ("SUN"), the key of the dignity tables
//   qualifiedName()  "Planet.SUN"
//   toString()       the text form (the stored letter, the digits, a label: per enumeration)
//   values()         every member in declaration order
//   fromIndex(i), fromName(s)   lookups; a miss throws Error("No element")
// and, where the member carries a stored value, value() and fromValue() (a miss throws
// Error("No element")).
#include "core/errors.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <ostream>

namespace orvelle {

// Thrown by every failed lookup: "No element".
[[noreturn]] void throwNoElement();

#define ORVELLE_ENUM_COMMON(Class)                                                            \
public:                                                                                       \
    constexpr Class() noexcept : m_v(Value(0)) {}                                             \
    constexpr Class(Value v) noexcept : m_v(v) {}                                             \
    constexpr operator Value() const noexcept { return m_v; }                                 \
    constexpr int index() const noexcept { return int(m_v); }                                 \
    QString name() const;                                                                     \
    QString qualifiedName() const;                                                            \
    static const QList<Class>& values();                                                      \
    static Class fromIndex(int index);                                                        \
    static Class fromName(const QString& name);                                               \
                                                                                              \
private:                                                                                      \
    Value m_v;                                                                                \
                                                                                              \
public:

class Planet;

// Bodies and lunar nodes. Value and text form: the glyph letter "A".."L".
class Planet {
public:
    enum Value : int {
        SUN, MOON, MERCURY, VENUS, MARS, JUPITER, SATURN, URANUS, NEPTUNE, PLUTO,
        MOON_ASC_NODE, MOON_DESC_NODE
    };
    ORVELLE_ENUM_COMMON(Planet)
    QString value() const;
    QString toString() const { return value(); }
    static Planet fromValue(const QString& value);
    // The letter drawn in the glyph font: the stored one, but "y" and "z" for the nodes when the
    // true node is chosen (they are stored as "K" and "L" always).
    QString glyph(bool trueNode) const;
    // A new list, built on every call, of SUN..PLUTO and MOON_ASC_NODE (no descending node).
    static QList<Planet> all();
    // "Nap"/"Sun" .. ; both nodes "Holdcsomópont"/"Moon node".
    QString toLocalizedString() const;
};

class Zodiac;

// One row of the sign analogies: the sign, its natural house and its ruler or rulers.
struct AnalogyRow;

// The twelve signs in zodiacal order. Value and text form: "a".."l".
class Zodiac {
public:
    enum Value : int {
        ARIES, TAURUS, GEMINI, CANCER, LEO, VIRGO, LIBRA, SCORPIO, SAGITTARIUS, CAPRICORN,
        AQUARIUS, PISCES
    };
    ORVELLE_ENUM_COMMON(Zodiac)
    QString value() const;
    QString toString() const { return value(); }
    static Zodiac fromValue(const QString& value);
    // The traditional ruler; always present.
    Planet getLord() const;
    // The modern co-ruler (Pluto, Uranus, Neptune for Scorpio, Aquarius, Pisces), else none.
    std::optional<Planet> getAnalogicalLord() const;
    // The sign's own analogy row.
    const AnalogyRow& toAnalogies() const;
    // All twelve rows, Aries first.
    static const QList<AnalogyRow>& analogyRows();
};

struct AnalogyRow {
    Zodiac zodiac;
    int house = 0;
    QList<Planet> rulers;

    bool contains(Zodiac z) const { return zodiac == z; }
    bool contains(Planet p) const { return rulers.contains(p); }
    bool containsHouse(int h) const { return house == h; }
};

// The decans, one per sign in sign order. Value and text form: the character of code 33 + index
// ("!" for Aries .. "," for Pisces), the decan glyph and the decan value of search filters.
class Decade {
public:
    enum Value : int {
        ARIES, TAURUS, GEMINI, CANCER, LEO, VIRGO, LIBRA, SCORPIO, SAGITTARIUS, CAPRICORN,
        AQUARIUS, PISCES
    };
    ORVELLE_ENUM_COMMON(Decade)
    QString value() const;
    QString toString() const { return value(); }
    static Decade fromValue(const QString& value);
    // The sign of the same index; its letter is what a database stores for a decan.
    Zodiac toZodiac() const { return Zodiac(Zodiac::Value(index())); }
};

// Aspects. Value and text form: the letter ("" for NONE).
class Aspect {
public:
    enum Value : int {
        NONE, CONJUNCTION, SEMISEXTILE, SEMISQUARE, SEXTILE, SQUARE, TRINE, SESQUISQUARE,
        QUINCUNX, OPPOSITION
    };
    ORVELLE_ENUM_COMMON(Aspect)
    QString value() const;
    QString toString() const { return value(); }
    static Aspect fromValue(const QString& value);
    // The exact angle in degrees; none for NONE.
    std::optional<double> angle() const;
};

// Chart angles. Value and text form: "n", "o", "p", "q".
class Axes {
public:
    enum Value : int { ASC, MC, DSC, IC };
    ORVELLE_ENUM_COMMON(Axes)
    QString value() const;
    QString toString() const { return value(); }
    static Axes fromValue(const QString& value);
};

// Elements. Value and text form: "fire", "earth", "air", "water" (keys of the element colours).
class AstroElement {
public:
    enum Value : int { FIRE, EARTH, AIR, WATER };
    ORVELLE_ENUM_COMMON(AstroElement)
    QString value() const;
    QString toString() const { return value(); }
    static AstroElement fromValue(const QString& value);
};

// Kind of house cusp for the cusp orbs. Value: 0 or 1; text form: the digits.
class Cusp {
public:
    enum Value : int { ANGULAR, INTERMEDIATE };
    ORVELLE_ENUM_COMMON(Cusp)
    int value() const { return index(); }
    QString toString() const { return QString::number(value()); }
    static Cusp fromValue(int value);
    // ANGULAR for houses 1, 4, 7 and 10, INTERMEDIATE for the others.
    static Cusp ofHouse(int house) { return (house - 1) % 3 == 0 ? ANGULAR : INTERMEDIATE; }
};

// The traditional ruler of each sign. Text form: the ruler's letter.
class HouseLord {
public:
    enum Value : int {
        ARIES, TAURUS, GEMINI, CANCER, LEO, VIRGO, LIBRA, SCORPIO, SAGITTARIUS, CAPRICORN,
        AQUARIUS, PISCES
    };
    ORVELLE_ENUM_COMMON(HouseLord)
    Planet planet() const;
    QString toString() const;
    // The ruler held by the member named like the sign.
    static std::optional<Planet> fromZodiac(Zodiac zodiac);
};

// The analogical (modern) ruler of each sign; only Scorpio, Aquarius and Pisces hold one.
// Text form: the ruler's letter; asking it of a member without a ruler is an Error.
class AnalogicalLord {
public:
    enum Value : int {
        ARIES, TAURUS, GEMINI, CANCER, LEO, VIRGO, LIBRA, SCORPIO, SAGITTARIUS, CAPRICORN,
        AQUARIUS, PISCES
    };
    ORVELLE_ENUM_COMMON(AnalogicalLord)
    std::optional<Planet> planet() const;
    QString toString() const;
    static std::optional<Planet> fromZodiac(Zodiac zodiac);
};

// Dignities. No value; text form: the localised label.
class DignityType {
public:
    enum Value : int { DOMICILE, EXALTATION, FALL, DETRIMENT };
    ORVELLE_ENUM_COMMON(DignityType)
    QString toString() const;
    QString toLocalizedString() const { return toString(); }
};

// Whether an aspect is still forming. Value: -1, 0, 1; text form: the localised label.
class AspectDirection {
public:
    enum Value : int { APPROACHING, EXACT, RECENDING };
    ORVELLE_ENUM_COMMON(AspectDirection)
    int value() const { return index() - 1; }
    QString toString() const { return label(value()); }
    static AspectDirection fromValue(int value);
    // "Közeledő"/"Approaching", "Egzakt"/"Exact", "Távolodó"/"Receding"; empty for other values.
    static QString label(int value);
};

// The direction a life event asks of an aspect. Value: -1, 0, 1; text form: the label.
class LifeEventAspectDirection {
public:
    enum Value : int { APPROACHING, ANY, RECEDING };
    ORVELLE_ENUM_COMMON(LifeEventAspectDirection)
    int value() const { return index() - 1; }
    QString toString() const { return label(value()); }
    static LifeEventAspectDirection fromValue(int value);
    // -1 approaching, 0 any, any other value receding.
    static QString label(int value);
};

// Relation of two declinations. Text form and stored form: "", "X", "Y".
class DeclinationType {
public:
    enum Value : int { NONE, PARALLEL, CONTRA_PARALLEL };
    ORVELLE_ENUM_COMMON(DeclinationType)
    QString code() const;
    QString value() const { return code(); }
    QString toString() const { return code(); }
    static DeclinationType fromValue(const QString& code);
};

// Which lunar node the charts use. Value: 0, 1; text form: the digits.
class MoonNodeType {
public:
    enum Value : int { MEAN, TRUE };
    ORVELLE_ENUM_COMMON(MoonNodeType)
    int value() const { return index(); }
    QString toString() const { return QString::number(value()); }
    static MoonNodeType fromValue(int value);
};

// How a chart's civil time is tied to universal time. Value: 0..4; text form: the digits.
class TimeZoneType {
public:
    enum Value : int { ZONE, GMT, LMT, LAT, MANUAL };
    ORVELLE_ENUM_COMMON(TimeZoneType)
    int value() const { return index(); }
    QString toString() const { return QString::number(value()); }
    static TimeZoneType fromValue(int value);
};

// When two bodies within conjunction orb count as conjunct. Value and text form: the word.
class ConjunctionRule {
public:
    enum Value : int { ORBIS, HOUSE, ZODIAC, HOUSE_OR_ZODIAC, HOUSE_AND_ZODIAC };
    ORVELLE_ENUM_COMMON(ConjunctionRule)
    QString value() const;
    QString toString() const { return value(); }
    static ConjunctionRule fromValue(const QString& value);
};

// The point the wheel is turned to. Value and text form: "asc", "MC", "aries".."pisces".
class ChartStartPoint {
public:
    enum Value : int {
        ASC, MC, ARIES, TAURUS, GEMINI, CANCER, LEO, VIRGO, LIBRA, SCORPIO, SAGITTARIUS,
        CAPRICORN, AQUARIUS, PISCES
    };
    ORVELLE_ENUM_COMMON(ChartStartPoint)
    QString value() const;
    QString toString() const { return value(); }
    static ChartStartPoint fromValue(const QString& value);
    // The sign of a sign member; none for ASC and MC.
    std::optional<Zodiac> zodiac() const;
};

// Which side of a ring an element of the wheel is placed on.
class ChartPosition {
public:
    enum Value : int { INSIDE, OUTSIDE };
    ORVELLE_ENUM_COMMON(ChartPosition)
    QString toString() const { return qualifiedName(); }
};

// How aspect lines are drawn. Text form: "opacity" or "dashed".
class AspectLineDesign {
public:
    enum Value : int { OPACITY, DASHED };
    ORVELLE_ENUM_COMMON(AspectLineDesign)
    QString toString() const;
    // "opacity" or "dashed"; any other text gives none (never an error).
    static std::optional<AspectLineDesign> parse(const QString& text);
};

// Kinds of chart wheel. Text form: the qualified name ("AstrogramType.radix").
class AstrogramType {
public:
    enum Value : int { radix, synastry, royalTransit, tertiary, decades, solarIngress, glahn };
    ORVELLE_ENUM_COMMON(AstrogramType)
    QString toString() const { return qualifiedName(); }
};

// View of the chart browser. Value and text form: the word.
class ViewMode {
public:
    enum Value : int { list, tags, astrograms };
    ORVELLE_ENUM_COMMON(ViewMode)
    QString value() const;
    QString toString() const { return value(); }
    static ViewMode fromValue(const QString& value);
};

#undef ORVELLE_ENUM_COMMON

#define ORVELLE_ENUM_HASH(Class)                                                              \
    inline size_t qHash(Class e, size_t seed = 0) noexcept { return ::qHash(e.index(), seed); } \
    inline std::ostream& operator<<(std::ostream& os, Class e)                                \
    {                                                                                         \
        return os << e.qualifiedName().toStdString();                                         \
    }

ORVELLE_ENUM_HASH(Planet)
ORVELLE_ENUM_HASH(Zodiac)
ORVELLE_ENUM_HASH(Decade)
ORVELLE_ENUM_HASH(Aspect)
ORVELLE_ENUM_HASH(Axes)
ORVELLE_ENUM_HASH(AstroElement)
ORVELLE_ENUM_HASH(Cusp)
ORVELLE_ENUM_HASH(HouseLord)
ORVELLE_ENUM_HASH(AnalogicalLord)
ORVELLE_ENUM_HASH(DignityType)
ORVELLE_ENUM_HASH(AspectDirection)
ORVELLE_ENUM_HASH(LifeEventAspectDirection)
ORVELLE_ENUM_HASH(DeclinationType)
ORVELLE_ENUM_HASH(MoonNodeType)
ORVELLE_ENUM_HASH(TimeZoneType)
ORVELLE_ENUM_HASH(ConjunctionRule)
ORVELLE_ENUM_HASH(ChartStartPoint)
ORVELLE_ENUM_HASH(ChartPosition)
ORVELLE_ENUM_HASH(AspectLineDesign)
ORVELLE_ENUM_HASH(AstrogramType)
ORVELLE_ENUM_HASH(ViewMode)

#undef ORVELLE_ENUM_HASH

} // namespace orvelle

#define ORVELLE_STD_HASH(Class)                                                               \
    template <>                                                                               \
    struct std::hash<orvelle::Class> {                                                        \
        size_t operator()(orvelle::Class e) const noexcept { return std::hash<int>()(e.index()); } \
    };

ORVELLE_STD_HASH(Planet)
ORVELLE_STD_HASH(Zodiac)
ORVELLE_STD_HASH(Decade)
ORVELLE_STD_HASH(Aspect)
ORVELLE_STD_HASH(Axes)
ORVELLE_STD_HASH(AstroElement)
ORVELLE_STD_HASH(Cusp)
ORVELLE_STD_HASH(HouseLord)
ORVELLE_STD_HASH(AnalogicalLord)
ORVELLE_STD_HASH(DignityType)
ORVELLE_STD_HASH(AspectDirection)
ORVELLE_STD_HASH(LifeEventAspectDirection)
ORVELLE_STD_HASH(DeclinationType)
ORVELLE_STD_HASH(MoonNodeType)
ORVELLE_STD_HASH(TimeZoneType)
ORVELLE_STD_HASH(ConjunctionRule)
ORVELLE_STD_HASH(ChartStartPoint)
ORVELLE_STD_HASH(ChartPosition)
ORVELLE_STD_HASH(AspectLineDesign)
ORVELLE_STD_HASH(AstrogramType)
ORVELLE_STD_HASH(ViewMode)

#undef ORVELLE_STD_HASH
