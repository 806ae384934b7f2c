/*
 * Reads numbers, raw bytes and text from a byte array held in memory, moving m_position forward as
 * it goes. The reads go through need before they touch the data, and the position changes only
 * after that check, so it stays between 0 and the length. The integer and floating-point reads,
 * except peekUint8, are built on readUnsigned.
 */
#include "io/import/little_endian_reader.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/legacy_text_decoder.h"

#include <cstring>

namespace orvelle {

void LittleEndianReader::need(qint64 count) const
{
    if (count < 0 || count > remaining())
        throw FormatError(m_shortMessage.isEmpty() ? QStringLiteral("Hiányos adatfájl.") : m_shortMessage);
}

quint64 LittleEndianReader::readUnsigned(int count)
{
    need(count);
    // Through the constant data: the bytes are usually shared with the caller, and a write
    // access would copy them whole.
    const char* at = m_bytes.constData() + m_position;
    quint64 bits = 0;
    // Goes from the last byte to the first, so the last ends up highest: 34 12 gives 0x1234,
    // whatever the byte order of the machine.
    for (int i = count - 1; i >= 0; --i)
        bits = (bits << 8) | quint8(at[i]);
    m_position += count;
    return bits;
}

int LittleEndianReader::peekUint8() const
{
    need(1);
    return quint8(m_bytes[m_position]);
}

int LittleEndianReader::readUint8()
{
    return int(readUnsigned(1));
}

int LittleEndianReader::readInt8()
{
    // The narrowing to 8 bits comes before the sign is read: FF gives -1, not 255.
    return qint8(quint8(readUnsigned(1)));
}

int LittleEndianReader::readUint16()
{
    return int(readUnsigned(2));
}

int LittleEndianReader::readInt16()
{
    return qint16(quint16(readUnsigned(2)));
}

quint32 LittleEndianReader::readUint32()
{
    return quint32(readUnsigned(4));
}

qint32 LittleEndianReader::readInt32()
{
    return qint32(quint32(readUnsigned(4)));
}

qint64 LittleEndianReader::readInt64()
{
    return qint64(readUnsigned(8));
}

QByteArray LittleEndianReader::readBytes(qint64 count)
{
    need(count);
    const QByteArray out = m_bytes.mid(m_position, count);
    m_position += count;
    return out;
}

QByteArrayView LittleEndianReader::readView(qint64 count)
{
    need(count);
    // Points into m_bytes without copying; use readBytes for data that must outlive the reader.
    const QByteArrayView out(m_bytes.constData() + m_position, count);
    m_position += count;
    return out;
}

float LittleEndianReader::readFloat()
{
    const quint32 bits = readUint32();
    float value = 0;
    // Copies the bit pattern; a cast of the value would convert the number instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double LittleEndianReader::readDouble()
{
    const quint64 bits = readUnsigned(8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString LittleEndianReader::readFixedString(qint64 count)
{
    QByteArray field = readBytes(count);
    // Cut before decoding, so bytes after the terminator cannot reach the text. With no zero byte
    // left, decode can take the field for UTF-16 only by its mark.
    if (const qsizetype zero = field.indexOf('\0'); zero >= 0)
        field.truncate(zero);
    return FormatValueParser::trim(LegacyTextDecoder::decode(field));
}

void LittleEndianReader::seek(qint64 position)
{
    // The length itself is allowed: it is the end, where remaining is 0.
    if (position < 0 || position > length())
        throw FormatError(QStringLiteral("A fájl vége váratlanul következett."));
    m_position = position;
}

void LittleEndianReader::skip(qint64 count)
{
    // Checked without overflowing the sum.
    if (count > length() - m_position || count < -m_position)
        throw FormatError(QStringLiteral("A fájl vége váratlanul következett."));
    // A negative count steps back, at most to the start.
    m_position += count;
}

} // namespace orvelle
