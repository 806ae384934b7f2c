/*
 * Turns text fields of imported files into numbers and narrows them to int. The text readers trim
 * their input, test it against a strict pattern and give 0 for what does not match, while toInt
 * and applyDirection throw a FormatError instead. The functions keep no state between calls.
 */
#include "io/import/format_value_parser.h"

#include "io/import/import_error.h"

#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace orvelle {

namespace {

const QString kBadNumber = QStringLiteral("Érvénytelen számérték.");

} // namespace

bool FormatValueParser::isTrimmedAway(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680
        || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F
        || u == 0x3000 || u == 0xFEFF;
}

double FormatValueParser::applyDirection(QChar direction, bool isLatitude, double value, const char* wrongDirection,
                                         const char* outOfRange)
{
    // Only capital letters match. The value is an unsigned magnitude: 19.5 with W gives -19.5, and
    // exactly 90 or 180 still fits.
    const bool fits = isLatitude ? (direction == u'N' || direction == u'S') : (direction == u'E' || direction == u'W');
    if (!fits)
        throw FormatError(QString::fromUtf8(wrongDirection));
    if (value > (isLatitude ? 90.0 : 180.0))
        throw FormatError(QString::fromUtf8(outOfRange));
    return direction == u'S' || direction == u'W' ? -value : value;
}

QString FormatValueParser::trim(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedAway(text[begin]))
        ++begin;
    while (end > begin && isTrimmedAway(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

qint64 FormatValueParser::number(const QString& value)
{
    // Group 2 holds hexadecimal digits and group 3 decimal ones: "0x1F" gives 31, and "010" is
    // decimal 10, not octal.
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(?:0[xX]([0-9a-fA-F]+)|([0-9]+))$"));
    const QRegularExpressionMatch m = pattern.match(trim(value));
    if (!m.hasMatch())
        return 0;
    const bool negative = m.captured(1) == QLatin1String("-");
    const bool hex = m.capturedLength(2) > 0;
    const QString digits = hex ? m.captured(2) : m.captured(3);
    // Magnitude in unsigned 64 bits, so that the most negative value still reads.
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, hex ? 16 : 10);
    if (!ok)
        return 0;
    constexpr qulonglong maxPositive = qulonglong(std::numeric_limits<qint64>::max());
    if (negative) {
        if (magnitude > maxPositive + 1)
            return 0;
        // The lowest value has no positive counterpart in qint64, so it is returned directly
        // instead of being negated.
        return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    return magnitude > maxPositive ? 0 : qint64(magnitude);
}

double FormatValueParser::decimal(const QString& value)
{
    // The pattern keeps out forms that strtod itself would accept, such as "inf", "nan" and
    // hexadecimal.
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    QString text = trim(value);
    // "47,5" becomes 47.5, but "1,234.5" ends up with two points and gives 0.
    text.replace(u',', u'.');
    if (!pattern.match(text).hasMatch())
        return 0.0;
    const QByteArray latin = text.toLatin1();
    return std::strtod(latin.constData(), nullptr);
}

int FormatValueParser::toInt(double value)
{
    // Must come before the range test: NaN compares false with both limits and would reach the
    // cast.
    if (!std::isfinite(value))
        throw FormatError(kBadNumber);
    const double rounded = std::round(value);
    // Tested after rounding, so 2147483647.4 still fits and 2147483647.5 fails.
    if (rounded < double(std::numeric_limits<int>::min()) || rounded > double(std::numeric_limits<int>::max()))
        throw FormatError(kBadNumber);
    return int(rounded);
}

int FormatValueParser::toInt(qint64 value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw FormatError(kBadNumber);
    return int(value);
}

} // namespace orvelle
