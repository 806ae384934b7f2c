/*
 * Turns the bytes of old files into text. decode looks at the first two bytes and picks UTF-16 in
 * either byte order or ISO-8859-2. The two file functions build on it and drop a remaining mark
 * last; decodeUtf8OrLegacyFile tries UTF-8 first and turns to decode when that reports an error.
 */
#include "io/import/legacy_text_decoder.h"

#include <QStringDecoder>

namespace orvelle {

namespace {

// Code points of the ISO-8859-2 bytes A0 to FF; bytes below A0 are their own code points.
constexpr char16_t kLatin2High[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
    0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
    0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

QString decodeUtf16(const QByteArray& bytes, qsizetype start, bool littleEndian)
{
    // Pairs are taken as they come: a lone surrogate stays one code unit, which QString holds.
    QString text;
    // The division drops an odd last byte, and a file that holds nothing but the mark gives empty
    // text.
    const qsizetype pairs = start < bytes.size() ? (bytes.size() - start) / 2 : 0;
    text.resize(pairs);
    for (qsizetype i = 0; i < pairs; ++i) {
        const auto a = quint8(bytes[start + 2 * i]);
        const auto b = quint8(bytes[start + 2 * i + 1]);
        text[i] = QChar(char16_t(littleEndian ? (a | (b << 8)) : ((a << 8) | b)));
    }
    return text;
}

QString withoutMark(QString text)
{
    if (const qsizetype mark = text.indexOf(QChar(0xFEFF)); mark >= 0)
        text.remove(mark, 1);
    return text;
}

} // namespace

QString LegacyTextDecoder::decode(const QByteArray& bytes)
{
    if (bytes.size() >= 2) {
        const auto b0 = quint8(bytes[0]);
        const auto b1 = quint8(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE)
            return decodeUtf16(bytes, 2, true);
        if (b0 == 0xFE && b1 == 0xFF)
            return decodeUtf16(bytes, 2, false);
        // Without a mark, a zero byte shows the order: 41 00 is a little-endian A, 00 41 a
        // big-endian one. Two zero bytes are taken as little-endian.
        if (b1 == 0)
            return decodeUtf16(bytes, 0, true);
        if (b0 == 0)
            return decodeUtf16(bytes, 0, false);
    }
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = quint8(bytes[i]);
        // Byte F5 is entry 85 of the table, U+0151 (ő).
        text[i] = QChar(b < 0xA0 ? char16_t(b) : kLatin2High[b - 0xA0]);
    }
    return text;
}

QString LegacyTextDecoder::decodeFile(const QByteArray& bytes)
{
    return withoutMark(decode(bytes));
}

QString LegacyTextDecoder::decodeUtf8OrLegacyFile(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works only when its result is turned into a QString, so hasError must be asked
    // after this line. Stateless makes a sequence cut off at the end of the bytes an error instead
    // of something to be continued by a later call.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = decode(bytes);
    return withoutMark(std::move(text));
}

} // namespace orvelle
