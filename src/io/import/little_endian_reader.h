#pragma once
// Fixed binary fields of a whole file, read from a moving position. A failed read or seek
// leaves the position where it was.
#include <QByteArray>
#include <QString>

namespace orvelle {

class LittleEndianReader {
public:
    explicit LittleEndianReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    qint64 length() const { return m_bytes.size(); }
    qint64 position() const { return m_position; }
    qint64 remaining() const { return length() - m_position; }

    int readUint8();
    int readInt8();
    int readInt16();
    qint32 readInt32();
    // count raw bytes.
    QByteArray readBytes(qint64 count);
    double readDouble();
    // n bytes, cut at the first zero byte, decoded (LegacyTextDecoder) and trimmed.
    QString readFixedString(qint64 count);
    // 0 <= position <= length, else "A fájl vége váratlanul következett.".
    void seek(qint64 position);
    void skip(qint64 count);

private:
    void need(qint64 count) const;

    QByteArray m_bytes;
    qint64 m_position = 0;
};

} // namespace orvelle
