#pragma once
// The values of a Morinus chart file, one pickle after another: protocol 2 and later start
// with 0x80, protocol 0 writes lines of text. Only what a single integer, boolean or text needs
// is decoded; containers, memo lookups and object construction are refused.
#include "io/import/little_endian_reader.h"

#include <QByteArray>
#include <QString>
#include <variant>

namespace orvelle {

class LegacyMarkerReader {
public:
    explicit LegacyMarkerReader(QByteArray bytes) : m_bytes(bytes), m_reader(std::move(bytes)) {}

    qint64 readInt();
    QString readString();
    qint64 position() const { return m_reader.position(); }

private:
    using Value = std::variant<qint64, bool, QString>;

    bool startsPickleObject() const;
    Value readPickleObject();
    qint64 readPickleLineInt();
    QString readPickleString(qint64 length);
    qint64 readPickleLong(qint64 count);
    qint64 readUint16();
    qint64 readUint32();
    qint64 readInt32();
    qint64 readUint64();
    // The bytes up to the next line feed (consumed) or the end.
    QByteArray readLine();
    // Moves just past the next byte of that value, or to the end.
    void skipPast(char marker);

    QByteArray m_bytes;
    LittleEndianReader m_reader;
};

} // namespace orvelle
