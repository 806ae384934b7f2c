/*
 * Takes integers and texts one after another from a byte buffer that may hold binary pickles or
 * pickles written as text. Each public read looks at the next byte: 0x80 leads to
 * readPickleObject, which decodes one value up to its stop byte, and anything else leads to a
 * search for the text marker and a line read. m_bytes serves the searches and m_reader holds the
 * position; both cover the same data, so an index found in one is valid in the other.
 */
#include "io/import/formats/morinus/legacy_marker_reader.h"

#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/legacy_text_decoder.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <limits>

namespace orvelle {

namespace {

const QString kShortNumber = QStringLiteral("Hiányos Morinus számmező.");

QString opcodeMessage(int byte)
{
    return QStringLiteral("Nem támogatott Morinus pickle opkód: 0x") + QString::number(byte, 16) + QLatin1Char('.');
}

QString latin1Line(const QByteArray& line)
{
    return FormatValueParser::trim(QString::fromLatin1(line));
}

} // namespace

bool LegacyMarkerReader::startsPickleObject() const
{
    // The remaining test guards the peek at the end of the data. There the answer is false, so the
    // text path runs and yields 0 or an empty string.
    return m_reader.remaining() > 0 && m_reader.peekUint8() == 0x80;
}

QByteArray LegacyMarkerReader::readLine()
{
    const qint64 start = m_reader.position();
    const qsizetype feed = m_bytes.indexOf('\n', start);
    const qint64 end = feed < 0 ? m_bytes.size() : feed;
    const QByteArray line = m_bytes.mid(start, end - start);
    m_reader.seek(feed < 0 ? end : end + 1);
    return line;
}

void LegacyMarkerReader::skipPast(char marker)
{
    const qsizetype at = m_bytes.indexOf(marker, m_reader.position());
    m_reader.seek(at < 0 ? m_bytes.size() : at + 1);
}

qint64 LegacyMarkerReader::readInt()
{
    if (startsPickleObject()) {
        const Value v = readPickleObject();
        if (const bool* b = std::get_if<bool>(&v))
            return *b ? 1 : 0;
        if (const qint64* i = std::get_if<qint64>(&v))
            return *i;
        throw FormatError(QStringLiteral("A Morinus fájl számmezője hibás."));
    }
    // The search also steps over what the previous text value left behind: after "I12\n." the line
    // read stops before the full stop, and the next call passes it on the way to its own marker.
    skipPast('I');
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = latin1Line(readLine());
    bool ok = false;
    const qint64 value = pattern.match(text).hasMatch() ? text.toLongLong(&ok) : 0;
    // A text line that is no valid number counts as 0 here, whereas the binary path throws.
    return ok ? value : 0;
}

QString LegacyMarkerReader::readString()
{
    if (startsPickleObject()) {
        const Value v = readPickleObject();
        if (const QString* s = std::get_if<QString>(&v))
            return *s;
        throw FormatError(QStringLiteral("A Morinus fájl szöveges mezője hibás."));
    }
    skipPast('V');
    QString text = LegacyTextDecoder::decode(readLine());
    static const QRegularExpression escape(QStringLiteral("\\\\u([0-9a-fA-F]{4})"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUInt(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

LegacyMarkerReader::Value LegacyMarkerReader::readPickleObject()
{
    int op = m_reader.readUint8();
    while (op == 0x80 || op == 0x95) {
        if (op == 0x80) {
            if (m_reader.readUint8() > 5)
                throw FormatError(QStringLiteral("Nem támogatott Morinus fájlverzió."));
        } else {
            m_reader.skip(8);
        }
        op = m_reader.readUint8();
    }
    Value value;
    // 80 02 4B 05 2E is read as the mark, version 2, the one-byte integer 5 and the stop. A text
    // is preceded by its length, whose width of one, four or eight bytes depends on the opcode.
    switch (op) {
    case 0x42: value = readPickleString(readUint32()); break;
    case 0x43: value = readPickleString(m_reader.readUint8()); break;
    case 0x49: value = readPickleLineInt(); break;
    case 0x4A: value = readInt32(); break;
    case 0x4B: value = qint64(m_reader.readUint8()); break;
    case 0x4C: value = readPickleLineInt(); break;
    case 0x4D: value = readUint16(); break;
    case 0x54: value = readPickleString(readUint32()); break;
    case 0x55: value = readPickleString(m_reader.readUint8()); break;
    case 0x58: value = readPickleString(readUint32()); break;
    case 0x88: value = true; break;
    case 0x89: value = false; break;
    case 0x8A: value = readPickleLong(m_reader.readUint8()); break;
    case 0x8B: value = readPickleLong(readInt32()); break;
    case 0x8C: value = readPickleString(m_reader.readUint8()); break;
    case 0x8D: value = readPickleString(readUint64()); break;
    case 0x8E: value = readPickleString(readUint64()); break;
    default: throw FormatError(opcodeMessage(op));
    }
    // After the value only memo stores, frame headers and the stop byte are accepted; a second
    // value or a container opcode throws. Running on to the stop leaves the position at the start
    // of the next pickle.
    for (;;) {
        const int b = m_reader.readUint8();
        if (b == 0x2E)
            return value;
        if (b == 0x71)
            m_reader.skip(1);
        else if (b == 0x72)
            m_reader.skip(4);
        else if (b == 0x95)
            m_reader.skip(8);
        else if (b != 0x94)
            throw FormatError(opcodeMessage(b));
    }
}

qint64 LegacyMarkerReader::readPickleLineInt()
{
    QString text = latin1Line(readLine());
    if (text == QLatin1String("00"))
        return 0;
    if (text == QLatin1String("01"))
        return 1;
    // A long integer written as text ends in L, as in 12L, which the pattern below would refuse.
    if (text.endsWith(u'L'))
        text.chop(1);
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qint64 value = pattern.match(text).hasMatch() ? text.toLongLong(&ok) : 0;
    if (!ok)
        throw FormatError(QStringLiteral("Hibás Morinus számmező."));
    return value;
}

QString LegacyMarkerReader::readPickleString(qint64 length)
{
    if (length < 0 || length > m_reader.remaining())
        throw FormatError(QStringLiteral("Hiányos Morinus szövegmező."));
    const QByteArray bytes = m_reader.readBytes(length);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result is turned into a QString, so hasError has to be
    // asked after this line.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        throw FormatError(QStringLiteral("Hibás UTF-8 szöveg a Morinus fájlban."));
    return text;
}

qint64 LegacyMarkerReader::readPickleLong(qint64 count)
{
    if (count < 0 || count > 8 || count > m_reader.remaining())
        throw FormatError(QStringLiteral("Nem támogatott Morinus egészszám-mező."));
    // With no bytes the shift below would be by -1. A single FF has its top bit set and gives -1,
    // while FF 00 gives 255; eight bytes already fill the value and need no extension.
    if (count == 0)
        return 0;
    quint64 bits = m_reader.readUnsigned(int(count));
    // Sign-extend from the top bit of the last byte.
    if (count < 8 && ((bits >> (8 * count - 1)) & 1))
        bits |= ~quint64(0) << (8 * count);
    return qint64(bits);
}

qint64 LegacyMarkerReader::readUint16()
{
    if (m_reader.remaining() < 2)
        throw FormatError(kShortNumber);
    return m_reader.readUint16();
}

qint64 LegacyMarkerReader::readUint32()
{
    if (m_reader.remaining() < 4)
        throw FormatError(kShortNumber);
    // The cast through quint32 keeps lengths above 2147483647 from turning negative.
    return qint64(quint32(m_reader.readInt32()));
}

qint64 LegacyMarkerReader::readInt32()
{
    if (m_reader.remaining() < 4)
        throw FormatError(kShortNumber);
    return m_reader.readInt32();
}

qint64 LegacyMarkerReader::readUint64()
{
    if (m_reader.remaining() < 8)
        throw FormatError(kShortNumber);
    const quint64 bits = m_reader.readUnsigned(8);
    if (bits > quint64(std::numeric_limits<qint64>::max()))
        throw FormatError(QStringLiteral("A Morinus mezőméret túl nagy."));
    return qint64(bits);
}

} // namespace orvelle
