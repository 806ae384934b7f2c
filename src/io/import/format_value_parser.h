#pragma once
// Numbers from the text fields of foreign files, and the one checked way from a double to an
// integer that every format uses.
#include <QString>
#include <QtGlobal>

namespace orvelle {

class FormatValueParser {
public:
    // Trimmed, then an optional sign and decimal digits, or hexadecimal digits after "0x";
    // anything else (a fraction, a number beyond 64 bits) gives 0.
    static qint64 number(const QString& value);
    // Trimmed, commas read as points, then a sign, digits with an optional point and an optional
    // exponent; anything else gives 0. An exponent may overflow to infinity: toInt refuses it.
    static double decimal(const QString& value);

    // Rounded half away from zero; a value that is not finite or that lies beyond int is a
    // format error, never wrapped or cut.
    static int toInt(double value);
    // The same for a whole number read as text or counted in 64 bits.
    static int toInt(qint64 value);

    // A coordinate of `value` degrees signed by its compass letter: S and W
    // negative. A letter of the other axis fails with `wrongDirection`, a value beyond 90 (or
    // 180) with `outOfRange`, both format errors.
    static double applyDirection(QChar direction, bool isLatitude, double value, const char* wrongDirection,
                                 const char* outOfRange);

    // Removes the blanks of the import rules at both ends: U+0009..U+000D, U+0020, U+0085,
    // U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
    static QString trim(const QString& text);
    static bool isTrimmedAway(QChar c);
};

} // namespace orvelle
