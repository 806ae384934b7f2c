#pragma once
// Text of the old chart files: UTF-16 when a byte-order mark or a zero byte gives it away,
// else ISO-8859-2, one character per byte. Never fails.
#include <QByteArray>
#include <QString>

namespace orvelle {

class LegacyTextDecoder {
public:
    // UTF-8 is not detected; nothing but the UTF-16 mark is removed.
    static QString decode(const QByteArray& bytes);
    // A whole text file as decode reads it, its first U+FEFF (the mark) taken out.
    static QString decodeFile(const QByteArray& bytes);
    // A whole text file as UTF-8 when it decodes as such (a UTF-8 mark skipped), else as decode
    // reads it; then its first U+FEFF taken out.
    static QString decodeUtf8OrLegacyFile(const QByteArray& bytes);
};

} // namespace orvelle
