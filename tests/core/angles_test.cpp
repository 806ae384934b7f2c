/*
 * Pins down the angle arithmetic and the texts made from angles, mainly at the edges where
 * rounding, wrapping or a sign can go wrong. The tables start with reduction to a circle, go on to
 * differences, arcs, signs and decans that build on such reduced angles, and end with degrees,
 * minutes and seconds in both directions. The functions do not share one convention for negative
 * input or for boundaries, so the expected values are the reference for each.
 */
#include "core/places/dms.h"
#include "core/num_extension.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>
#include <limits>

using namespace orvelle;
using namespace orvelle::NumExtension;
using DoubleExtension::toAngleString;
using DoubleExtension::toArcString;

namespace {
struct Case2 {
    double a;
    double b;
    double expected;
};
} // namespace

TEST(Angles, ReductionBoundaries)
{
    struct Case {
        double x;
        double normalized;
        double normalized2;
    };
    // normalize maps to 0 up to 360, normalize2 to above -180 up to 180, so -180 becomes 180.
    // Doubles just below 360 are about 5.7e-14 apart, too coarse to hold a shift of 1e-14, hence
    // the exact 0 and 360 in those rows.
    const Case cases[] = {
        {-30, 330, -30},
        {360, 0, 0},
        {720.5, 0.5, 0.5},
        {1e-14, 0, 1e-14},
        {-1e-14, 360, -1e-14}, // the remainder rounds up to 360 (normalize2 gives 360 - 360)
        {180, 180, 180},
        {181, 181, -179},
        {-180, 180, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(normalize(c.x), c.normalized);
        EXPECT_NEAR(normalize2(c.x), c.normalized2, 1e-13);
    }
    // A plain comparison would miss this, since -0.0 equals 0.0.
    EXPECT_FALSE(std::signbit(normalize(-360))); // +0, never -0
}

TEST(Angles, Differences)
{
    // The shorter way round without a sign, from 0 to 180: 540 reduces to 180, and 350 to 10 is
    // 20, not 340.
    const Case2 degDiffs[] = {{350, 10, 20}, {10, 190, 180}, {10, 350, 20}, {0, 540, 180}, {-10, 10, 20}};
    for (const Case2& c : degDiffs) {
        EXPECT_DOUBLE_EQ(degDiff(c.a, c.b), c.expected) << c.a << " " << c.b;
        EXPECT_DOUBLE_EQ(degRawDiff(c.a, c.b), c.expected) << c.a << " " << c.b;
    }
    // The integer form cuts the fraction and does not round: 10.7 gives 10.
    EXPECT_EQ(degRawDiff<int>(0, 10.7), 10);

    // angularDiff is a - b, signedDiff is b - a
    const Case2 angular[] = {{10, 350, 20}, {350, 10, -20}, {0, 180, 180}, {180, 0, 180}};
    // A half turn is +180 in both orders, so swapping the arguments does not flip the sign there.
    for (const Case2& c : angular)
        EXPECT_DOUBLE_EQ(angularDiff(c.a, c.b), c.expected) << c.a << " " << c.b;
    const Case2 signedDiffs[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {180, 0, 180}};
    for (const Case2& c : signedDiffs)
        EXPECT_DOUBLE_EQ(signedDiff(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(Angles, ArcMembership)
{
    struct Case {
        double a, start, end;
        bool inside;
    };
    // The arc runs forward from start to end, through 0 when start is the larger, and both ends
    // belong to it. The angle is reduced first: 370 counts as 10 and -5 as 355.
    const Case cases[] = {
        {0, 350, 10, true},   {180, 350, 10, false}, {10, 350, 10, true}, {350, 350, 10, true},
        {180, 10, 350, true}, {0, 10, 350, false},   {370, 350, 10, true}, {-5, 350, 10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDegBetween(c.a, c.start, c.end), c.inside) << c.a << " on " << c.start << ".." << c.end;
}

TEST(Angles, SignsAndDecans)
{
    struct Case {
        double x;
        Zodiac::Value sign;
    };
    // A boundary belongs to the sign it opens, so 30 is Taurus. -1e-14 normalizes to 360 and must
    // still come out as Aries, not as a thirteenth sign.
    const Case signs[] = {{-15, Zodiac::PISCES}, {360, Zodiac::ARIES}, {29.999, Zodiac::ARIES},
        {30, Zodiac::TAURUS}, {359.9999, Zodiac::PISCES}, {-1e-14, Zodiac::ARIES}, {725, Zodiac::ARIES}};
    for (const Case& c : signs)
        EXPECT_EQ(toZodiac(c.x), c.sign) << c.x;

    // Here a boundary belongs to the decan it closes, unlike the signs: 10 is still the first.
    // Later decans step four signs on, so 200, which is 20 degrees into Libra, gives Aquarius, and
    // 355 gives Scorpio, eight signs after Pisces.
    const Case decans[] = {{10, Zodiac::ARIES}, {10.5, Zodiac::LEO}, {20, Zodiac::LEO},
        {20.5, Zodiac::SAGITTARIUS}, {200, Zodiac::AQUARIUS}, {355, Zodiac::SCORPIO}};
    for (const Case& c : decans)
        EXPECT_EQ(toDecade(c.x), c.sign) << c.x;

    EXPECT_THROW(toZodiac(std::numeric_limits<double>::quiet_NaN()), Error);
    EXPECT_THROW(toDecade(std::numeric_limits<double>::infinity()), Error);
}

TEST(Angles, PositionWithinTheSign)
{
    struct Case {
        double x;
        ZodiacAngle expected;
        const char* text;
    };
    // A negative angle loses its sign here and is not wrapped: -45.5 reads as 45.5, whereas
    // toZodiac takes -15 as 345. Cutting the seconds also keeps 359.999999 in Pisces and stops it
    // from rolling over to 30 degrees.
    const Case cases[] = {
        {45.5, {Zodiac::TAURUS, 15, 30, 0}, "15° 30' 00\""},
        {-45.5, {Zodiac::TAURUS, 15, 30, 0}, "15° 30' 00\""},
        {125.0 + 3.0 / 60 + 7.5 / 3600, {Zodiac::LEO, 5, 3, 7}, "5° 03' 07\""}, // seconds are cut
        {359.999999, {Zodiac::PISCES, 29, 59, 59}, "29° 59' 59\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const ZodiacAngle z = toZodiacAngle(c.x);
        EXPECT_EQ(z, c.expected) << z.toString().toStdString();
        EXPECT_EQ(z.toString(), QString::fromUtf8(c.text));
    }
}

TEST(Angles, HousesAndGroupedNumbers)
{
    const QString houses[] = {"I", "2", "3", "IV", "5", "6", "VII", "8", "9", "X", "11", "12"};
    for (int h = 1; h <= 12; ++h)
        EXPECT_EQ(toHouseString(h), houses[h - 1]);
    // Numbers outside 1 to 12 are printed plainly and raise no error.
    EXPECT_EQ(toHouseString(13), QStringLiteral("13"));
    EXPECT_EQ(toHouseString(0), QStringLiteral("0"));

    const int opposite[][2] = {{1, 7}, {7, 1}, {6, 12}, {12, 6}, {0, 6}};
    for (const auto& o : opposite)
        EXPECT_EQ(toOppositeHouse(o[0]), o[1]) << o[0];

    struct Case {
        qint64 n;
        const char* text;
    };
    // Grouping counts digits and not the minus sign, so -999 gets no space.
    const Case numbers[] = {{1000, "1 000"}, {100, "100"}, {999, "999"}, {1234567, "1 234 567"},
        {-1234567, "-1 234 567"}, {0, "0"}, {-999, "-999"}};
    for (const Case& c : numbers)
        EXPECT_EQ(NumExtension::format(c.n), QString::fromLatin1(c.text));
}

TEST(Angles, AngleAndArcTexts)
{
    struct Case {
        QString actual;
        const char* expected;
    };
    // Angle texts leave out trailing zero parts and are empty for zero, while arc texts keep them
    // and show 0ˢ. Seconds get a decimal when they stand alone: 0.0125 * 3600 = 45.0.
    const Case cases[] = {
        {toAngleString(-0.5), "-30'"},
        {toAngleString(12.5), "12° 30'"},
        {toAngleString(0.0125), "45.0\""},
        {toAngleString(1.999999), "2°"},
        {toAngleString(90), "90°"},
        {toAngleString(19.040277), "19° 02' 25\""},
        {toAngleString(0), ""},
        {toArcString(13.5), "13ʰ 30ᵐ 00ˢ"},
        {toArcString(0.01), "36.0ˢ"},
        {toArcString(-1.5), "-1ʰ 30ᵐ 00ˢ"},
        {toArcString(0), "0ˢ"},
        {toArcString(0.5), "30ᵐ 00ˢ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST(Dms, FromDoubleAndBack)
{
    struct Case {
        double x;
        DMS expected;
    };
    // The first part that is not zero carries the sign. For -0.13, 7.8 minutes split into -7 and
    // 0.8 * 60 = 48 seconds. For 10.99999 the seconds are 59.964, which round to 60.0 and carry up
    // to 11 degrees.
    const Case cases[] = {
        {19.040277, DMS(19, 2, 25.0)},
        {-0.5, DMS(0, -30, 0)},            // the sign moves to the minutes
        {-0.13, DMS(0, -7, 48.0)},         // London
        {-0.18, DMS(0, -10, 48.0)},        // Quito
        {-0.004, DMS(0, 0, -14.4)},        // seconds alone carry the sign
        {-47.5, DMS(-47, 30, 0)},
        {10.99999, DMS(11, 0, 0)},         // 60.0 seconds carry into minutes and degrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const DMS d = DMS::fromDouble(c.x);
        EXPECT_EQ(d.degrees(), c.expected.degrees());
        EXPECT_EQ(d.minutes(), c.expected.minutes());
        EXPECT_DOUBLE_EQ(d.seconds(), c.expected.seconds());
        EXPECT_EQ(d.isNegative(), c.x < 0);
        // Seconds are held to a tenth, so the way back may be off by half of that.
        EXPECT_NEAR(d.toDouble(), c.x, 0.05 / 3600);
    }
    EXPECT_EQ(DMS::fromDouble(-0.5).toDouble(), -0.5);
    EXPECT_TRUE(DMS::fromDouble(-0.5).toString().startsWith(QLatin1Char('-')));
    // Stored rows that put the sign on the degrees only still read back negative.
    EXPECT_DOUBLE_EQ(DMS(-19, 30, 0).toDouble(), -19.5);
}

TEST(Dms, Text)
{
    struct Case {
        DMS dms;
        const char* text;
    };
    // Whole excess seconds carry before the text is rounded: 75 seconds turn 1° 59' into 2° 00'
    // 15\", but 59.5 is rounded afterwards and stays as 60.
    const Case cases[] = {
        {DMS(0, 0, 12.34), "12.3\""},
        {DMS(5, 0, 0), "5° 00\""},
        {DMS(19, 2, 25.0), "19° 02' 25\""},
        {DMS(0, -30, 0), "-30' 00\""},
        {DMS(-47, 29, 59.5), "-47° 29' 60\""},  // halves round away from zero
        {DMS(1, 59, 75), "2° 15\""},             // overflowing seconds carry; zero minutes left out
        {DMS(0, 0, 0), "0.0\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.dms.toString(), QString::fromUtf8(c.text));
}
