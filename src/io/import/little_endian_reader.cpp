#include "io/import/little_endian_reader.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/legacy_text_decoder.h"

#include <cstring>
#include <limits>

namespace orvelle {

void LittleEndianReader::need(qint64 count) const
{
    if (count < 0 || count > remaining())
        throw FormatError(QStringLiteral("Hiányos adatfájl."));
}

int LittleEndianReader::readUint8()
{
    need(1);
    return quint8(m_bytes[m_position++]);
}

int LittleEndianReader::readInt8()
{
    const int v = readUint8();
    return v >= 128 ? v - 256 : v;
}

int LittleEndianReader::readInt16()
{
    need(2);
    const auto lo = quint8(m_bytes[m_position]);
    const auto hi = quint8(m_bytes[m_position + 1]);
    m_position += 2;
    return qint16(quint16(lo | (hi << 8)));
}

qint32 LittleEndianReader::readInt32()
{
    need(4);
    quint32 bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | quint8(m_bytes[m_position + i]);
    m_position += 4;
    return qint32(bits);
}

QByteArray LittleEndianReader::readBytes(qint64 count)
{
    need(count);
    const QByteArray out = m_bytes.mid(m_position, count);
    m_position += count;
    return out;
}

double LittleEndianReader::readDouble()
{
    need(8);
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | quint8(m_bytes[m_position + i]);
    m_position += 8;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString LittleEndianReader::readFixedString(qint64 count)
{
    need(count);
    QByteArray field = m_bytes.mid(m_position, count);
    m_position += count;
    if (const qsizetype zero = field.indexOf('\0'); zero >= 0)
        field.truncate(zero);
    return FormatValueParser::trim(LegacyTextDecoder::decode(field));
}

void LittleEndianReader::seek(qint64 position)
{
    if (position < 0 || position > length())
        throw FormatError(QStringLiteral("A fájl vége váratlanul következett."));
    m_position = position;
}

void LittleEndianReader::skip(qint64 count)
{
    // Checked without overflowing the sum.
    if (count > length() - m_position || count < -m_position)
        throw FormatError(QStringLiteral("A fájl vége váratlanul következett."));
    m_position += count;
}

} // namespace orvelle
