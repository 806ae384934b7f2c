#pragma once
// Text of the old chart files: UTF-16 when a byte-order mark or a zero byte gives it away,
// else ISO-8859-2, one character per byte. UTF-8 is not detected; nothing but the mark is
// removed. Never fails.
#include <QByteArray>
#include <QString>

namespace orvelle {

class LegacyTextDecoder {
public:
    static QString decode(const QByteArray& bytes);
};

} // namespace orvelle
