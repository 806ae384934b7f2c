/*
 * Folds angles into a chosen range, finds signs, decans and opposite houses, and writes angles,
 * hours and whole numbers as text. The folding functions rest on mod, which brings a value of
 * either sign into one turn before each caller moves the upper half where it wants it. The sign
 * functions throw on a value that is not finite, while the two angle texts return a placeholder.
 * No function changes shared state, so calls may come in any order.
 */
#include "core/num_extension.h"
#include "core/printable.h"

#include "core/errors.h"

#include <cmath>
#include <cstdlib>

namespace orvelle {

namespace {

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A double rounded to one decimal the way its one-decimal text reads back.
double roundedToTenth(double v) { return QString::number(v, 'f', 1).toDouble(); }

} // namespace

QString ZodiacAngle::toString() const
{
    return QString::number(m_degree) + QStringLiteral("° ") + twoDigits(m_minute) + QStringLiteral("' ")
        + twoDigits(m_second) + QLatin1Char('"');
}

namespace NumExtension {

double mod(double x, double m)
{
    // Zero is left out of the shortcut on purpose: a negative zero has to reach the last line to
    // lose its sign.
    if (x > 0 && x < m) // already reduced (the usual case); fmod is slow
        return x;
    double r = std::fmod(x, m);
    // fmod keeps the sign of x, so -30 with 360 gives -30 here and is lifted to 330.
    if (r < 0)
        r += m;
    return r == 0 ? 0.0 : r;
}

int mod(int x, int m)
{
    const int r = x % m;
    return r < 0 ? r + m : r;
}

double normalize(double x)
{
    double r = mod(x, 360.0);
    if (std::fabs(r) < 1e-13)
        r = 0.0;
    if (r < 0)
        r += 360.0;
    return r;
}

double normalize2(double x)
{
    // The test is strict, so 180 stays while 270 becomes -90.
    const double r = mod(x, 360.0);
    return r > 180.0 ? r - 360.0 : r;
}

double degDiff(double a, double b)
{
    // For 350 and 10 the plain distance is 340, and the shorter way round is 20.
    const double r = mod(std::fabs(b - a), 360.0);
    return r > 180.0 ? 360.0 - r : r;
}

double angularDiff(double a, double b)
{
    const double n = normalize(a - b);
    return n > 180.0 ? n - 360.0 : n;
}

double signedDiff(double a, double b)
{
    const double r = mod(b - a, 360.0);
    return r > 180.0 ? r - 360.0 : r;
}

bool isDegBetween(double a, double start, double end)
{
    a = normalize2(a);
    start = normalize2(start);
    end = normalize2(end);
    // After folding, an arc across 180 has its start above its end: 170 to 190 becomes 170 to
    // -170. A value then matches on either side of the jump, hence the "or".
    if (start > end)
        return a >= start || a <= end;
    return a >= start && a <= end;
}

Zodiac toZodiac(double x)
{
    // Converting such a value to int is undefined, so it must be stopped before the index is
    // computed.
    if (!std::isfinite(x))
        throw Error(QStringLiteral("No sign of a longitude that is not a number"));
    if (x < 0)
        x += 360.0;
    // A remainder that rounds up to 360 is Aries again.
    const int index = int(std::floor(mod(x, 360.0) / 30.0)) % 12;
    return Zodiac::fromIndex(index);
}

Zodiac toDecade(double x)
{
    const Zodiac sign = toZodiac(x);
    const double m = mod(x, 30.0);
    // At 345 the sign index is 11 and the remainder 15, so the step is 4 and the result wraps to
    // index 3.
    const int step = m <= 10.0 ? 0 : (m <= 20.0 ? 4 : 8);
    return Zodiac::fromIndex((sign.index() + step) % 12);
}

ZodiacAngle toZodiacAngle(double x)
{
    if (!std::isfinite(x))
        throw Error(QStringLiteral("No sign of a longitude that is not a number"));
    const double a = std::fabs(x);
    int degree = int(std::fmod(std::trunc(a), 30.0));
    int minute = int(std::trunc(std::fmod(a, 1.0) * 60.0));
    // Seconds come from the fraction of the total minutes: 10.5625 is 633.75 minutes, giving 33
    // minutes and 45 seconds.
    int second = int(std::floor(std::fmod(60.0 * a, 1.0) * 6000.0 / 100.0));
    if (second >= 60) {
        second -= 60;
        minute += 1;
    }
    if (minute >= 60) {
        minute -= 60;
        degree += 1;
    }
    const int sign = int(std::floor(std::fmod(a, 360.0) / 30.0)) % 12;
    return ZodiacAngle(Zodiac::fromIndex(sign), degree, minute, second);
}

QString toHouseString(int house)
{
    static const char* const labels[] = {"I", "2", "3", "IV", "5", "6", "VII", "8", "9", "X", "11", "12"};
    if (house >= 1 && house <= 12)
        return QLatin1String(labels[house - 1]);
    return QString::number(house);
}

// Half a circle further, with the modulus taken on a zero-based number: 8 gives 13, then 1, then
// 2.
int toOppositeHouse(int house) { return mod(house + 5, 12) + 1; }

QString format(qint64 n)
{
    // The smallest qint64 cannot be negated, so one is added first and given back in unsigned
    // arithmetic.
    const QString digits = QString::number(n < 0 ? -(n + 1) + 1ULL : quint64(n));
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A blank goes in wherever a multiple of three digits remains, so seven digits are split
        // before the second and the fifth.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits[i];
    }
    return n < 0 ? QLatin1Char('-') + out : out;
}

} // namespace NumExtension

namespace DoubleExtension {

QString placeholder() { return QStringLiteral("\u2014"); }

bool printable(double x)
{
    // Not a number fails the comparison too.
    return std::fabs(x) < 9.0e18;
}

QString toAngleString(double x)
{
    if (!printable(x))
        return placeholder();
    const double a = std::fabs(x);
    qint64 deg = qint64(std::floor(a));
    const double m = (a - double(deg)) * 60.0;
    qint64 min = qint64(std::floor(m));
    // Rounding comes before the carry: 59.96 seconds turn into 60.0 and move into the minutes
    // instead of being printed as 60.
    double sec = roundedToTenth((m - double(min)) * 60.0);
    if (sec >= 60.0) {
        min += 1;
        sec = 0.0;
    }
    if (min > 59) {
        min = 0;
        deg += 1;
    }
    QStringList parts;
    if (deg != 0)
        parts << QString::number(deg) + QStringLiteral("°");
    if (min != 0)
        parts << twoDigits(min) + QLatin1Char('\'');
    if (sec != 0.0) {
        if (deg != 0 || min != 0)
            parts << twoDigits(qint64(std::floor(sec))) + QLatin1Char('"');
        else
            parts << QString::number(sec, 'f', 1) + QLatin1Char('"');
    }
    const QString text = parts.join(QLatin1Char(' '));
    return x < 0 ? QLatin1Char('-') + text : text;
}

QString toArcString(double x)
{
    if (!printable(x))
        return placeholder();
    const double a = std::fabs(x);
    const qint64 h = qint64(std::trunc(a));
    const qint64 mi = std::min<qint64>(qint64(std::trunc((a - double(h)) * 60.0)), 59);
    // What is left after hours and minutes can fall slightly below zero through rounding, so its
    // absolute value is taken.
    const double s = std::min(std::fabs((a - (double(h) + double(mi) / 60.0)) * 3600.0), 60.0);
    QString text = x < 0 ? QStringLiteral("-") : QString();
    if (h != 0)
        text += QString::number(h) + QStringLiteral("ʰ ");
    if (h != 0 || mi != 0)
        text += twoDigits(mi) + QStringLiteral("ᵐ ") + twoDigits(qint64(std::floor(s))) + QStringLiteral("ˢ");
    else
        text += (s == 0.0 ? QStringLiteral("0") : QString::number(s, 'f', 1)) + QStringLiteral("ˢ");
    return text;
}

} // namespace DoubleExtension

} // namespace orvelle
