// Janus 6 files (.chd), records written here field by field at the format's offsets.
#include "byte_writer.h"
#include "io/import/formats/janus6/janus6_importer.h"
#include "io/import/import_error.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Builds one record in a zero-filled buffer. The setters write at absolute offsets and return the
// record itself, so calls can be chained. The constructor already makes a readable chart, which
// lets a test change just the field it is about.
class ChdRecord {
public:
    ChdRecord() : m_bytes(int(Janus6HoroscopeImporter::kRecordBytes), '\0')
    {
        int32(0, 5);
        text(94, "Anna");
        int32(214, 12);
        int32(218, 4);
        int32(222, 1961);
        real(234, 9.5);
        text(242, "Magyarország");
        text(272, "Győr");
        text(302, "cet");
        // The file counts the zone in hours west of Greenwich, so -1.0 must come out as +3600
        // seconds.
        real(317, -1.0);
        // Longitude is west-positive as well: -19.04 here is read as 19.04 east. Latitude, next,
        // keeps its sign.
        real(325, -19.04);
        real(333, 47.5);
    }
    ChdRecord& int32(int offset, qint32 v)
    {
        // Low byte first, whatever the machine's own order: 12 is written as 0C 00 00 00. The cast
        // to unsigned keeps the shift well defined for negative values.
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = char((quint32(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    ChdRecord& real(int offset, double v)
    {
        quint64 bits;
        // Copying the bits lets NaN and infinity reach the file unchanged, which the record rules
        // below depend on.
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            m_bytes[offset + i] = char((bits >> (8 * i)) & 0xFF);
        return *this;
    }
    // Latin-2 takes one byte a letter, so Győr fills four bytes. Neither terminator nor padding is
    // written: a text shorter than the one already at that offset leaves the old tail behind it.
    ChdRecord& text(int offset, const char* utf8)
    {
        const QByteArray b = ByteWriter().latin2(QString::fromUtf8(utf8));
        m_bytes.replace(offset, b.size(), b);
        return *this;
    }
    ChdRecord& bytes(int offset, const QByteArray& b)
    {
        m_bytes.replace(offset, b.size(), b);
        return *this;
    }
    // Lets a finished chain be passed wherever bytes are expected.
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

QList<ImportedChart> parseJanus6(const QByteArray& bytes, QStringList& problems)
{
    return Janus6HoroscopeImporter::parse(bytes, QStringLiteral("/x/k.chd"), problems, fixedZone());
}

// Returns the short text of an error that refuses the whole file. Faults of single records go to
// the problem list, which is dropped here, so those end as "(no failure)".
QString janus6Failure(const QByteArray& bytes)
{
    QStringList problems;
    try {
        parseJanus6(bytes, problems);
    } catch (const std::exception& e) {
        return shortImportError(e);
    }
    return QStringLiteral("(no failure)");
}

} // namespace

TEST(Janus6, ReadsARecord)
{
    QStringList problems;
    // The three bytes at 96 overwrite the middle of Anna, leaving A, n, zero, n, a. Their length
    // is given explicitly because the literal begins with a zero byte.
    const QList<ImportedChart> charts =
        parseJanus6(ChdRecord().text(64, "  csalad ").text(51959, " Leírás\r\nmásodik sor ").bytes(96, QByteArray("\0na", 3)),
              problems);
    ASSERT_EQ(charts.size(), 1);
    EXPECT_TRUE(problems.isEmpty());
    const RadixHoroscope& h = *charts[0].horoscope;
    EXPECT_EQ(h.name(), QStringLiteral("Anna")); // the zero byte is dropped, the letters joined
    EXPECT_EQ(h.dateTime, ChartDateTime(1961, 4, 12, 9, 30, 0));
    EXPECT_EQ(h.location.timezoneOffset, 3600);
    EXPECT_DOUBLE_EQ(h.location.position.longitude, 19.04);
    EXPECT_DOUBLE_EQ(h.location.position.latitude, 47.5);
    EXPECT_EQ(h.location.city, QStringLiteral("Győr"));
    EXPECT_EQ(h.location.country, QStringLiteral("Magyarország"));
    EXPECT_EQ(h.timeZoneType, TimeZoneType::ZONE);
    // Spaces at both ends are trimmed, but the line break inside is kept as it was.
    EXPECT_EQ(h.description, QStringLiteral("Leírás\r\nmásodik sor"));
    EXPECT_EQ(h.tags, (QStringList{"csalad", "janus6"}));
}

// A size that is no whole multiple of the record length refuses the file outright, even when the
// first record is good. An empty file is refused in the same way.
TEST(Janus6, FileSizeMustBeWholeRecords)
{
    const QByteArray one = ChdRecord();
    QStringList problems;
    EXPECT_EQ(parseJanus6(one + one, problems).size(), 2);
    EXPECT_EQ(janus6Failure(one + QByteArray(1, '\0')), QStringLiteral("Érvénytelen Janus 6 .CHD fájlméret."));
    EXPECT_EQ(janus6Failure(QByteArray()), QStringLiteral("Érvénytelen Janus 6 .CHD fájlméret."));
}

TEST(Janus6, RecordRules)
{
    const QString badData = QStringLiteral("Érvénytelen Janus 6 dátum vagy földrajzi adat.");
    struct Case {
        const char* what;
        ChdRecord record;
        QString problem; // empty: read
        std::function<void(const RadixHoroscope&)> check;
    };
    // 23.99999 hours is 86399.964 seconds; the fraction is cut off, since rounding up would give
    // 24:00:00, which is no valid time. An impossible day and an unusable year have messages of
    // their own, apart from the one for bad numbers.
    const Case cases[] = {
        {"type 7", ChdRecord().int32(0, 7), QStringLiteral("Nem támogatott Janus 6 képlettípus."), {}},
        {"type 18", ChdRecord().int32(0, 18), {}, {}},
        {"12.5 hours", ChdRecord().real(234, 12.5), {},
         [](const RadixHoroscope& h) { EXPECT_EQ(h.dateTime, ChartDateTime(1961, 4, 12, 12, 30, 0)); }},
        {"23.99999 hours", ChdRecord().real(234, 23.99999), {},
         [](const RadixHoroscope& h) { EXPECT_EQ(h.dateTime, ChartDateTime(1961, 4, 12, 23, 59, 59)); }},
        {"-0.1 hours", ChdRecord().real(234, -0.1), badData, {}},
        {"24 hours", ChdRecord().real(234, 24.0), badData, {}},
        {"NaN time", ChdRecord().real(234, std::nan("")), badData, {}},
        {"NaN longitude", ChdRecord().real(325, std::nan("")), badData, {}},
        {"infinite zone", ChdRecord().real(317, HUGE_VAL), badData, {}},
        {"latitude 90.5", ChdRecord().real(333, 90.5), badData, {}},
        {"lmt kind", ChdRecord().text(302, "lmtx"), {},
         [](const RadixHoroscope& h) { EXPECT_EQ(h.timeZoneType, TimeZoneType::LMT); }},
        {"GMT kind", ChdRecord().text(302, "GMT"), {},
         [](const RadixHoroscope& h) { EXPECT_EQ(h.timeZoneType, TimeZoneType::GMT); }},
        {"blank tag", ChdRecord().text(64, "   "), {},
         [](const RadixHoroscope& h) { EXPECT_EQ(h.tags, QStringList{"janus6"}); }},
        {"31 April", ChdRecord().int32(214, 31), QStringLiteral("Érvénytelen naptári dátum."), {}},
        {"year beyond a date-time", ChdRecord().int32(222, 2000000000), QStringLiteral("Érvénytelen évszám."), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList problems;
        // A good record goes first, so the changed one is number 2. This also shows that a refused
        // record leaves its neighbour readable.
        const QList<ImportedChart> charts = parseJanus6(QByteArray(ChdRecord()) + QByteArray(c.record), problems);
        if (c.problem.isEmpty()) {
            ASSERT_EQ(charts.size(), 2);
            EXPECT_TRUE(problems.isEmpty());
            // Cases without a check hold an empty function, and calling that would throw.
            if (c.check)
                c.check(*charts[1].horoscope);
        } else {
            EXPECT_EQ(charts.size(), 1);
            EXPECT_EQ(problems, QStringList{QStringLiteral("k.chd · 2. rekord: ") + c.problem});
        }
    }
}
