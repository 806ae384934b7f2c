/*
 * Checks the core enum types: lookups by stored value, name and index, the error a failed lookup
 * throws, the text forms, and the links between signs, rulers and houses. One template runs the
 * same round trip over many types, and tables of literals then pin single values. Only the label
 * test depends on shared state, the program's current language, which it switches through
 * useLanguage() before reading any label.
 */
#include "core/app.h"
#include "core/enums.h"
#include "core/text/texts.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace orvelle;

namespace {

// The code has to be set before Texts::init(), which takes no argument and so can only load the
// language already chosen.
void useLanguage(const char* code)
{
    App::setCurrentLanguageCode(QString::fromLatin1(code));
    Texts::init();
}

// Passes only when the lookup throws Error with exactly this message. An exception of another type
// is not caught here and fails the calling test instead.
template <class F>
void expectNoElement(F&& lookup)
{
    try {
        lookup();
        ADD_FAILURE() << "lookup succeeded";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("No element"));
    }
}

// Every stored value reads back as its own member: a duplicated or mistyped value would
// make a stored chart or setting come back as another member.
template <class E>
void expectValuesRoundTrip()
{
    for (const E e : E::values()) {
        // All types fail on the same lines of this template, so the trace is what tells which type
        // and member broke.
        SCOPED_TRACE(e.qualifiedName().toStdString());
        EXPECT_EQ(E::fromValue(e.value()), e);
        EXPECT_EQ(E::fromName(e.name()), e);
        EXPECT_EQ(E::fromIndex(e.index()), e);
    }
}

} // namespace

// The list is kept by hand: a new enum gets the round-trip check only once it has a line here.
TEST(Enums, StoredValuesReadBackAsTheirMember)
{
    expectValuesRoundTrip<Planet>();
    expectValuesRoundTrip<Zodiac>();
    expectValuesRoundTrip<Decade>();
    expectValuesRoundTrip<Aspect>();
    expectValuesRoundTrip<Axes>();
    expectValuesRoundTrip<AstroElement>();
    expectValuesRoundTrip<Cusp>();
    expectValuesRoundTrip<AspectDirection>();
    expectValuesRoundTrip<LifeEventAspectDirection>();
    expectValuesRoundTrip<DeclinationType>();
    expectValuesRoundTrip<MoonNodeType>();
    expectValuesRoundTrip<TimeZoneType>();
    expectValuesRoundTrip<ConjunctionRule>();
    expectValuesRoundTrip<ChartStartPoint>();
    expectValuesRoundTrip<ViewMode>();
}

// The round trip still passes when a value is changed to another unique one. These literals do
// not, and they guard the form that stored data already uses.
TEST(Enums, LookupsByValue)
{
    EXPECT_EQ(Planet::fromValue(QStringLiteral("A")), Planet::SUN);
    EXPECT_EQ(Planet::fromValue(QStringLiteral("L")), Planet::MOON_DESC_NODE);
    EXPECT_EQ(Zodiac::fromValue(QStringLiteral("l")), Zodiac::PISCES);
    EXPECT_EQ(Aspect::fromValue(QString()), Aspect::NONE);
    EXPECT_EQ(Aspect::fromValue(QStringLiteral("W")), Aspect::OPPOSITION);
    EXPECT_EQ(ChartStartPoint::fromValue(QStringLiteral("MC")), ChartStartPoint::MC);
    EXPECT_EQ(AspectDirection::fromValue(-1), AspectDirection::APPROACHING);
    EXPECT_EQ(AspectDirection::fromValue(1), AspectDirection::RECENDING);
    EXPECT_EQ(LifeEventAspectDirection::fromValue(0), LifeEventAspectDirection::ANY);
    EXPECT_EQ(TimeZoneType::fromValue(4), TimeZoneType::MANUAL);
    // The value is a single double-quote character; the backslash belongs only to the C++ literal.
    EXPECT_EQ(Decade::fromValue(QStringLiteral("\"")), Decade::TAURUS);
    EXPECT_EQ(DignityType::fromName(QStringLiteral("DOMICILE")), DignityType::DOMICILE);
}

// Lookups are exact. Case matters, and a value belongs to one type: "A" finds a planet but no
// sign, "l" finds a sign. The numbers lie just past valid ones, such as 5 after TimeZoneType's 4.
TEST(Enums, FailedLookupsSayNoElement)
{
    expectNoElement([] { Planet::fromValue(QStringLiteral("a")); }); // lower case are signs
    expectNoElement([] { Aspect::fromValue(QStringLiteral("Q")); });
    expectNoElement([] { ChartStartPoint::fromValue(QStringLiteral("mc")); });
    expectNoElement([] { Zodiac::fromValue(QStringLiteral("A")); });
    expectNoElement([] { AspectDirection::fromValue(2); });
    expectNoElement([] { TimeZoneType::fromValue(5); });
    // The twelve signs have indexes 0 to 11, so 12 is the first one past the end.
    expectNoElement([] { Zodiac::fromIndex(12); });
    expectNoElement([] { Planet::fromName(QStringLiteral("sun")); });
    // Unlike the lookups above, parse() answers an unknown text with an empty optional and does
    // not throw.
    EXPECT_FALSE(AspectLineDesign::parse(QStringLiteral("solid")).has_value());
    EXPECT_EQ(AspectLineDesign::parse(QStringLiteral("dashed")), AspectLineDesign::DASHED);
}

TEST(Enums, TextForms)
{
    struct Case {
        QString actual;
        const char* expected;
    };
    // The text is usually the stored value, but not for every type. A lord prints the value of its
    // planet, so Leo gives "A", the same as the Sun in the first row. AstrogramType prints its
    // type and member name, the form qualifiedName() gives for a planet.
    const Case cases[] = {
        {Planet(Planet::SUN).toString(), "A"},
        {Axes(Axes::IC).toString(), "q"},
        {Aspect(Aspect::QUINCUNX).toString(), "V"},
        {Aspect(Aspect::NONE).toString(), ""},
        {Cusp(Cusp::INTERMEDIATE).toString(), "1"},
        {MoonNodeType(MoonNodeType::TRUE).toString(), "1"},
        {TimeZoneType(TimeZoneType::LAT).toString(), "3"},
        {DeclinationType(DeclinationType::NONE).toString(), ""},
        {DeclinationType(DeclinationType::CONTRA_PARALLEL).toString(), "Y"},
        {HouseLord(HouseLord::LEO).toString(), "A"},
        {AnalogicalLord(AnalogicalLord::PISCES).toString(), "I"},
        {Decade(Decade::TAURUS).toString(), "\""},
        {Decade(Decade::PISCES).toString(), ","},
        {ConjunctionRule(ConjunctionRule::HOUSE_OR_ZODIAC).toString(), "house_or_zodiac"},
        {ChartStartPoint(ChartStartPoint::ASC).toString(), "asc"},
        {AspectLineDesign(AspectLineDesign::OPACITY).toString(), "opacity"},
        {ViewMode(ViewMode::astrograms).toString(), "astrograms"},
        {AstrogramType(AstrogramType::royalTransit).toString(), "AstrogramType.royalTransit"},
        {Planet(Planet::MOON_ASC_NODE).qualifiedName(), "Planet.MOON_ASC_NODE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
    // Aries has no analogical lord, so there is no planet whose value could be printed. Callers
    // that may meet such a sign can ask getAnalogicalLord() first, which returns an empty
    // optional.
    EXPECT_THROW(AnalogicalLord(AnalogicalLord::ARIES).toString(), Error);
}

// The descending node can be looked up by value, yet all() stops at the ascending node, which
// makes eleven entries.
TEST(Enums, PlanetAllIsAFreshListWithoutTheDescendingNode)
{
    QList<Planet> all = Planet::all();
    ASSERT_EQ(all.size(), 11);
    EXPECT_EQ(all.first(), Planet::SUN);
    EXPECT_EQ(all.last(), Planet::MOON_ASC_NODE);
    // The append changes only this list; the next call still has to count 11.
    all.append(Planet::MOON_DESC_NODE);
    EXPECT_EQ(Planet::all().size(), 11);
}

TEST(Enums, RulersAndAnalogies)
{
    // Indexed by the sign's index, from Aries at 0 to Pisces at 11, so Taurus at 1 reads Venus.
    // The order must follow Zodiac::values().
    const Planet::Value lords[] = {Planet::MARS, Planet::VENUS, Planet::MERCURY, Planet::MOON,
        Planet::SUN, Planet::MERCURY, Planet::VENUS, Planet::MARS, Planet::JUPITER,
        Planet::SATURN, Planet::SATURN, Planet::JUPITER};
    for (const Zodiac z : Zodiac::values()) {
        SCOPED_TRACE(z.name().toStdString());
        EXPECT_EQ(z.getLord(), lords[z.index()]);
        const AnalogyRow& row = z.toAnalogies();
        EXPECT_EQ(row.zodiac, z);
        // Indexes start at 0 and houses at 1: Aries goes with house 1 and Pisces with house 12.
        EXPECT_EQ(row.house, z.index() + 1);
        // The sign's lord always comes first among the rulers. A second ruler follows it, as Pluto
        // follows Mars for Scorpio below.
        EXPECT_EQ(row.rulers.first(), z.getLord());
    }
    EXPECT_FALSE(Zodiac(Zodiac::ARIES).getAnalogicalLord().has_value());
    EXPECT_EQ(Zodiac(Zodiac::PISCES).getAnalogicalLord(), Planet::NEPTUNE);
    const AnalogyRow& scorpio = Zodiac(Zodiac::SCORPIO).toAnalogies();
    EXPECT_EQ(scorpio.rulers, (QList<Planet>{Planet::MARS, Planet::PLUTO}));
    EXPECT_EQ(Zodiac(Zodiac::AQUARIUS).toAnalogies().rulers,
              (QList<Planet>{Planet::SATURN, Planet::URANUS}));
}

TEST(Enums, AspectAngles)
{
    // An empty optional keeps "no aspect" apart from an aspect whose angle is 0 degrees.
    EXPECT_FALSE(Aspect(Aspect::NONE).angle().has_value());
    EXPECT_EQ(Aspect(Aspect::SESQUISQUARE).angle(), 135.0);
    EXPECT_EQ(Aspect(Aspect::OPPOSITION).angle(), 180.0);
}

TEST(Enums, LabelsFollowTheLanguage)
{
    struct Case {
        // A function and not a finished text, because the table is built once, before either
        // language is chosen. Each call reads the label in the language set at that moment.
        std::function<QString()> label;
        const char* hu;
        const char* en;
    };
    // The static label() functions take a raw number and do not throw on one that is out of range:
    // AspectDirection gives an empty text for 5, LifeEventAspectDirection the receding label for
    // 7.
    const Case cases[] = {
        {[] { return Planet(Planet::MERCURY).toLocalizedString(); }, "Merkúr", "Mercury"},
        {[] { return Planet(Planet::MOON_DESC_NODE).toLocalizedString(); }, "Holdcsomópont", "Moon node"},
        {[] { return DignityType(DignityType::DETRIMENT).toString(); }, "Száműzetés", "Detriment"},
        {[] { return AspectDirection(AspectDirection::RECENDING).toString(); }, "Távolodó", "Receding"},
        {[] { return AspectDirection::label(5); }, "", ""},
        {[] { return LifeEventAspectDirection::label(7); }, "Távolodó", "Receding"},
        {[] { return LifeEventAspectDirection(LifeEventAspectDirection::ANY).toString(); }, "Bármilyen", "Any"},
    };
    useLanguage("hu");
    for (const Case& c : cases)
        EXPECT_EQ(c.label(), QString::fromUtf8(c.hu));
    // The language stays English after this test, so another test that compares labels has to set
    // its own.
    useLanguage("en");
    for (const Case& c : cases)
        EXPECT_EQ(c.label(), QString::fromUtf8(c.en));
}
