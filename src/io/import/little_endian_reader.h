#pragma once
// Fixed binary fields of a whole file, read from a moving position. A failed read or seek
// leaves the position where it was.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace orvelle {

class LittleEndianReader {
public:
    // A read past the end fails with `shortMessage`, "Hiányos adatfájl." when none is given.
    explicit LittleEndianReader(QByteArray bytes, QString shortMessage = {})
        : m_bytes(std::move(bytes)), m_shortMessage(std::move(shortMessage))
    {
    }

    qint64 length() const { return m_bytes.size(); }
    qint64 position() const { return m_position; }
    qint64 remaining() const { return length() - m_position; }

    // The next byte, without moving past it.
    int peekUint8() const;
    int readUint8();
    int readInt8();
    int readUint16();
    int readInt16();
    quint32 readUint32();
    qint32 readInt32();
    qint64 readInt64();
    // count bytes (at most 8) as one little-endian number; 0 for none.
    quint64 readUnsigned(int count);
    // count raw bytes.
    QByteArray readBytes(qint64 count);
    // count bytes as a view into the file's bytes, valid while the reader lives.
    QByteArrayView readView(qint64 count);
    float readFloat();
    double readDouble();
    // n bytes, cut at the first zero byte, decoded (LegacyTextDecoder) and trimmed.
    QString readFixedString(qint64 count);
    // 0 <= position <= length, else "A fájl vége váratlanul következett.".
    void seek(qint64 position);
    void skip(qint64 count);

private:
    void need(qint64 count) const;

    QByteArray m_bytes;
    QString m_shortMessage;
    qint64 m_position = 0;
};

} // namespace orvelle
