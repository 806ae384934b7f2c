/*
 * Builds a binary stream in memory through chained calls that append to one shared buffer and
 * return the writer itself. Record helpers put down a type byte and then pass ids, names and
 * counts to the low-level byte, int32, real and string writers. Nothing checks ids, counts or
 * order, so the caller writes the header first, follows a class or array record with the values it
 * announces, and closes with messageEnd. The bytes come out through data or the implicit
 * conversion.
 */
#pragma once
// MS-NRBF streams for the tests, record by record as the published format lays them out.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstring>

namespace orvelle::test {

class NrbfWriter {
public:
    NrbfWriter& byte(int v)
    {
        m_data.append(char(quint8(v)));
        return *this;
    }
    NrbfWriter& int32(qint32 v)
    {
        // Shifting makes the output little-endian on any host: 258 becomes 02 01 00 00, and -1
        // becomes four FF bytes.
        for (int i = 0; i < 4; ++i)
            byte((quint32(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    NrbfWriter& real(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            byte(int((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    NrbfWriter& string(const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        quint32 n = quint32(utf8.size());
        // The length counts UTF-8 bytes, seven bits at a time with the low group first, so 200 is
        // written as C8 01. Testing at the end lets an empty string still write its zero length.
        do {
            byte(int((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
            n >>= 7;
        } while (n);
        m_data.append(utf8);
        return *this;
    }
    // SerializationHeaderRecord.
    NrbfWriter& header(qint32 rootId = 1, qint32 major = 1, qint32 minor = 0)
    {
        return byte(0).int32(rootId).int32(-1).int32(major).int32(minor);
    }
    NrbfWriter& library(qint32 id, const QString& name) { return byte(12).int32(id).string(name); }
    // ClassWithMembers (3): every member a record.
    NrbfWriter& classWithMembers(qint32 id, const QString& name, const QStringList& members, qint32 library = 2)
    {
        byte(3).int32(id).string(name).int32(qint32(members.size()));
        for (const QString& m : members)
            string(m);
        return int32(library);
    }
    // ClassWithMembersAndTypes (5) whose members are all Int32 primitives.
    NrbfWriter& classWithIntMembers(qint32 id, const QString& name, const QStringList& members, qint32 library = 2)
    {
        byte(5).int32(id).string(name).int32(qint32(members.size()));
        for (const QString& m : members)
            string(m);
        // The type bytes of the whole list precede the primitive codes, so two members give 0 0 8
        // 8 and not 0 8 0 8.
        for (qsizetype i = 0; i < members.size(); ++i)
            byte(0);
        for (qsizetype i = 0; i < members.size(); ++i)
            byte(8);
        return int32(library);
    }
    NrbfWriter& classWithId(qint32 id, qint32 metadata) { return byte(1).int32(id).int32(metadata); }
    NrbfWriter& objectString(qint32 id, const QString& s) { return byte(6).int32(id).string(s); }
    // The first 8 is the record type, the second the code for Int32.
    NrbfWriter& primitiveInt32(qint32 v) { return byte(8).byte(8).int32(v); }
    NrbfWriter& primitiveDouble(double v) { return byte(8).byte(6).real(v); }
    NrbfWriter& primitiveBool(bool v) { return byte(8).byte(1).byte(v ? 1 : 0); }
    NrbfWriter& reference(qint32 id) { return byte(9).int32(id); }
    NrbfWriter& null() { return byte(10); }
    // The count is a single byte, so n must stay within 0 to 255; longer runs need nullRun.
    NrbfWriter& nullRun256(int n) { return byte(13).byte(n); }
    NrbfWriter& nullRun(qint32 n) { return byte(14).int32(n); }
    NrbfWriter& objectArray(qint32 id, qint32 length) { return byte(16).int32(id).int32(length); }
    // A BinaryArray of objects (element binary type 2).
    NrbfWriter& binaryArray(qint32 id, const QList<qint32>& lengths)
    {
        // The number of lengths is written as the rank, ahead of the lengths themselves.
        byte(7).int32(id).byte(0).int32(qint32(lengths.size()));
        for (qint32 l : lengths)
            int32(l);
        return byte(2);
    }
    NrbfWriter& messageEnd() { return byte(11); }

    QByteArray data() const { return m_data; }
    operator QByteArray() const { return m_data; }

private:
    QByteArray m_data;
};

} // namespace orvelle::test
