#pragma once
// Arithmetic on ecliptic angles and house numbers. Longitudes are degrees; once reduced they
// lie in [0, 360). The calculators rely on the exact boundaries documented here.
//
// The extension groups are namespaces so that other files can add their own operations to
// the same group (the house of a longitude among cusps lives with the cusp code).
#include "core/enums.h"

#include <QString>
#include <cmath>

namespace orvelle {

// A longitude's position within its sign; seconds are cut, not rounded.
class ZodiacAngle {
public:
    ZodiacAngle(Zodiac zodiac, int degree, int minute, int second)
        : m_zodiac(zodiac), m_degree(degree), m_minute(minute), m_second(second) {}

    Zodiac zodiac() const { return m_zodiac; }
    int degree() const { return m_degree; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }

    // 5° 03' 07"
    QString toString() const;

    bool operator==(const ZodiacAngle&) const = default;

private:
    Zodiac m_zodiac;
    int m_degree;
    int m_minute;
    int m_second;
};

namespace NumExtension {

// The non-negative remainder of x / m (+0 for a zero remainder): -30 mod 360 is 330.
double mod(double x, double m);
int mod(int x, int m);

// 0 to below 360; a remainder within 1e-13 above 0 gives exactly 0. A negative x so close to
// a multiple of 360 that the remainder rounds up (-1e-14) gives exactly 360.
double normalize(double x);
// (-180, 180]; 180 stays 180 and -180 becomes 180.
double normalize2(double x);
// Unsigned separation of two longitudes, 0 to 180.
double degDiff(double a, double b);
// The same separation computed from the reduced values, converted to T (a cast, so an int
// result is truncated).
template <class T = double>
T degRawDiff(double a, double b)
{
    const double u = mod(a, 360.0);
    const double v = mod(b, 360.0);
    const double lo = std::min(u, v);
    const double hi = std::max(u, v);
    return static_cast<T>(std::min(hi - lo, lo + 360.0 - hi));
}
// a - b folded into (-180, 180]: positive when a lies ahead of b.
double angularDiff(double a, double b);
// b - a folded into (-180, 180] (note the order), without the 1e-13 rule.
double signedDiff(double a, double b);
// Whether a lies on the arc running forward from start to end, both ends included.
bool isDegBetween(double a, double start, double end);

// The sign of a longitude; a value that is not a finite number is an Error.
Zodiac toZodiac(double x);
// The sign ruling the decan of a longitude: the sign itself up to 10 degrees within the sign,
// then the signs 4 and 8 places further. Exactly 10 and 20 belong to the lower decan.
Zodiac toDecade(double x);
// The position of |x| within its sign.
ZodiacAngle toZodiacAngle(double x);

// "I", "2", "3", "IV", .. "X", "11", "12"; any other number as its digits.
QString toHouseString(int house);
// The house opposite: 1 gives 7, 12 gives 6.
int toOppositeHouse(int house);

// Digits in groups of three separated by blanks: 1234567 gives "1 234 567".
QString format(qint64 n);

} // namespace NumExtension

namespace DoubleExtension {

// Degrees as 12° 30' 15": zero parts are left out; seconds alone show one decimal. A value
// whose parts are all zero gives the empty text (a negative one "-").
QString toAngleString(double degrees);
// Hours as 13ʰ 30ᵐ 00ˢ; below a minute the seconds alone with one decimal (36.0ˢ).
QString toArcString(double hours);

} // namespace DoubleExtension

} // namespace orvelle
