// Solar Fire .SFcht collections and .dat lists, written here byte by byte from the formats'
// descriptions.
#include "byte_writer.h"
#include "io/import/formats/solar_fire/solar_fire_importer.h"
#include "io/import/import_error.h"
#include "io/import/legacy_horoscope_importer.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

using Binary = SolarFire8HoroscopeImporter;

// One record with valid defaults, so a test changes only the field it is about. Longitude and zone
// count west as positive, as the binary format stores them: 73.98 and 5.0 stand for New York.
struct Rec {
    int mark = 257;
    QString name = QStringLiteral("Anna");
    float longitude = 73.98f, latitude = 40.75f, zone = 5.0f;
    int year = 1975, month = 3, day = 5, hour = 14, minute = 30, second = 15;
    QString abbreviation = QStringLiteral("EST");
    int lmt = 0, type = 2, house = 26;
    QString source = QStringLiteral("AA"), secondName;
    QList<int> subCharts;
    QString notes = QStringLiteral("jegyzet");

    void write(ByteWriter& w) const
    {
        // Copies the bits of the float into an integer of the same size, because the value must
        // reach the file unconverted; a cast would store 73 instead of 73.98.
        auto f32 = [&](float v) {
            quint32 bits = 0;
            std::memcpy(&bits, &v, 4);
            w.int32(qint32(bits));
        };
        // The order and widths from here to the sub-chart count are the file layout and add up to
        // 296 bytes. Changing one shifts every later field.
        w.int16(mark).fixed(name, 50).fixed(QStringLiteral("New York"), 20).fixed(QStringLiteral("USA"), 20);
        f32(longitude);
        f32(latitude);
        w.int16(year).int8(month).int8(day).int8(hour).int8(minute).int8(second);
        f32(zone);
        w.fixed(abbreviation, 5).int8(lmt).int8(type).fixed(source, 32).zeros(1).int8(house).zeros(10);
        w.fixed(secondName, 50).zeros(80).int32(subCharts.size());
        // Each sub-chart takes 119 bytes plus its payload, and the length stands directly before
        // the payload.
        for (int payload : subCharts)
            w.zeros(115).int32(payload).zeros(payload);
        // The character count serves as the byte length, which holds because ISO-8859-2 uses one
        // byte per character.
        w.int32(notes.size()).latin2(notes);
    }
};

// The header is 2 + 80 + 2 + 2 = 86 bytes long. The count is written as given, so a test can
// promise more records than follow.
QByteArray header(int count, int version = 3)
{
    return ByteWriter().int16(version).fixed(QStringLiteral("Ügyfelek"), 80).int16(count).zeros(2);
}

// Records follow each other without padding, so the start of one is known only after the
// sub-charts and notes of the one before it have been passed.
QByteArray collection(const QList<Rec>& records)
{
    ByteWriter w;
    w.bytes({});
    QByteArray out = header(records.size());
    for (const Rec& r : records) {
        ByteWriter one;
        r.write(one);
        out += one.data();
    }
    return out;
}

QList<ImportedChart> parse(const QByteArray& bytes, QStringList& problems)
{
    return Binary::parse(bytes, QStringLiteral("/x/x.sfcht"), problems, fixedZone());
}

// Catches what makes the whole file unreadable. Faults of single records go to the problem list,
// which is dropped here, and yield "no error".
QString fileError(const QByteArray& bytes)
{
    QStringList problems;
    try {
        parse(bytes, problems);
    } catch (const FormatError& e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

} // namespace

TEST(SolarFire, ReadsABinaryRecord)
{
    Rec r;
    // A zero inside the name is dropped without ending it, and 0x80 becomes the euro sign, unlike
    // in the shared text decoder, which keeps it as a control character.
    r.name = QStringLiteral("An") + QChar(0) + QStringLiteral("na ") + QChar(0x80);
    r.secondName = QStringLiteral("Nagy");
    QStringList problems;
    const QList<ImportedChart> charts = parse(collection({r}), problems);
    ASSERT_EQ(charts.size(), 1);
    EXPECT_TRUE(problems.isEmpty());
    const RadixHoroscope& h = *charts[0].horoscope;
    EXPECT_EQ(h.name(), QStringLiteral("Anna \u20AC"));
    EXPECT_EQ(h.dateTime, ChartDateTime(1975, 3, 5, 14, 30, 15));
    // The sign is turned because charts count east as positive. The tolerance is needed because
    // 73.98 has no exact 32-bit float.
    EXPECT_NEAR(h.location.position.longitude, -73.98, 1e-5);
    EXPECT_NEAR(h.location.position.latitude, 40.75, 1e-5);
    // Five hours west become -5 * 3600 = -18000 seconds.
    EXPECT_EQ(h.location.timezoneOffset, -18000);
    EXPECT_EQ(h.location.city, QStringLiteral("New York"));
    EXPECT_EQ(h.timeZoneType, TimeZoneType::MANUAL);
    EXPECT_EQ(h.houseSystem, 87);
    EXPECT_EQ(h.genderId, 2);
    EXPECT_EQ(h.tags, QStringList{"solar fire"});
    // The blocks come in a fixed order with a blank line between them: notes, second name, source
    // rating, the description from the file header, then origin and path.
    EXPECT_EQ(h.description, QStringLiteral("jegyzet\n\nMásodlagos név: Nagy\n\nForrásbesorolás: AA\n\nFájl leírása: "
                                            "Ügyfelek\n\nForrás: Solar Fire import\nÚtvonal: /x/x.sfcht"));
}

TEST(SolarFire, SmallRulesOfTheBinaryFields)
{
    // The abbreviation is compared without regard to case, and the LMT flag wins over an
    // abbreviation that would otherwise mean GMT.
    const struct {
        std::function<void(Rec&)> change;
        std::function<void(const RadixHoroscope&)> check;
    } cases[] = {
        {[](Rec& r) { r.abbreviation = QStringLiteral("ut"); },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.timeZoneType, TimeZoneType::GMT); }},
        {[](Rec& r) { r.lmt = 1, r.abbreviation = QStringLiteral("UTC"); },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.timeZoneType, TimeZoneType::LMT); }},
        {[](Rec& r) { r.zone = -1.0f, r.house = 11; },
         [](const RadixHoroscope& h) {
             EXPECT_EQ(h.location.timezoneOffset, 3600);
             EXPECT_EQ(h.houseSystem, 80);
         }},
        {[](Rec& r) { r.type = 3, r.name = QString(QChar(0)).repeated(3), r.notes.clear(), r.source.clear(); },
         [](const RadixHoroscope& h) {
             // Type 3 marks an event: it adds a tag in front of the usual one and leaves the
             // gender at 0.
             EXPECT_EQ(h.tags, (QStringList{"esemény", "solar fire"}));
             EXPECT_EQ(h.genderId, 0);
             // A name of nothing but zeros ends up empty and is replaced by the file name without
             // its extension.
             EXPECT_EQ(h.name(), QStringLiteral("x"));
             // Empty notes and an empty source leave no block and no blank lines behind.
             EXPECT_TRUE(h.description.startsWith(QStringLiteral("Fájl leírása: ")));
         }},
    };
    for (const auto& c : cases) {
        Rec r;
        c.change(r);
        QStringList problems;
        const QList<ImportedChart> charts = parse(collection({r}), problems);
        ASSERT_EQ(charts.size(), 1);
        c.check(*charts[0].horoscope);
    }
}

TEST(SolarFire, SubChartsAreSkippedAndTheNextRecordFollows)
{
    Rec first;
    first.subCharts = {10, 0};
    first.notes = QStringLiteral("abc");
    Rec second;
    second.name = QStringLiteral("Béla");
    const QByteArray bytes = collection({first, second});
    // Sub-charts with payloads of 10 and 0 take 129 and 119 bytes, and each note adds 4 bytes for
    // its length. Checking the size first shows a mistake in the written layout before the
    // importer is tested with it.
    ASSERT_EQ(bytes.size(), 86 + (296 + 129 + 119 + 4 + 3) + (296 + 4 + 7));
    QStringList problems;
    const QList<ImportedChart> charts = parse(bytes, problems);
    ASSERT_EQ(charts.size(), 2);
    EXPECT_EQ(charts[1].horoscope->name(), QStringLiteral("Béla"));
}

TEST(SolarFire, HeaderAndRecordFailures)
{
    EXPECT_EQ(fileError(header(0).left(85)), QStringLiteral("Csonka Solar Fire .SFcht fejléc."));
    EXPECT_EQ(fileError(header(0, 4)), QStringLiteral("Nem támogatott Solar Fire .SFcht verzió: 4."));
    EXPECT_EQ(fileError(header(1)), QStringLiteral("Érvénytelen Solar Fire .SFcht rekorddarabszám."));
    // The smallest record is 296 bytes plus an empty note's 4, so two records need 600 bytes. With
    // 599 the count itself is refused; with 600 reading starts and fails at the first mark, which
    // is 0.
    EXPECT_EQ(fileError(header(2) + QByteArray(599, '\0')), QStringLiteral("Érvénytelen Solar Fire .SFcht rekorddarabszám."));
    QStringList problems;
    EXPECT_TRUE(parse(header(2) + QByteArray(600, '\0'), problems).isEmpty());
    EXPECT_EQ(problems, QStringList{"x.sfcht \u00B7 1. rekord: Érvénytelen Solar Fire .SFcht rekordjelölő."});

    Rec a, b, c;
    a.name = QStringLiteral("A"), b.name = QStringLiteral("B"), c.name = QStringLiteral("C");
    // A bad value costs only its own record. The record has been read to its end by then, so the
    // next one is still found and C is imported.
    b.latitude = 91;
    // Lines from the previous call must not enter the next comparison.
    problems.clear();
    QList<ImportedChart> charts = parse(collection({a, b, c}), problems);
    ASSERT_EQ(charts.size(), 2);
    EXPECT_EQ(charts[1].horoscope->name(), QStringLiteral("C"));
    EXPECT_EQ(problems, QStringList{"x.sfcht \u00B7 2. rekord: Érvénytelen Solar Fire földrajzi koordináta."});

    b.latitude = 40;
    b.zone = NAN;
    problems.clear();
    EXPECT_EQ(parse(collection({a, b, c}), problems).size(), 2);
    EXPECT_EQ(problems, QStringList{"x.sfcht \u00B7 2. rekord: Érvénytelen Solar Fire időzónaeltolás."});

    b.zone = 1;
    // A wrong mark means the position can no longer be relied on, so reading stops: A is kept, C
    // is lost, and there is a single problem line.
    b.mark = 256;
    problems.clear();
    charts = parse(collection({a, b, c}), problems);
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(problems, QStringList{"x.sfcht \u00B7 2. rekord: Érvénytelen Solar Fire .SFcht rekordjelölő."});

    // A sub-chart length that points past the end stops the file instead of wrapping.
    b.mark = 257;
    b.subCharts = {-1};
    problems.clear();
    QByteArray cut = collection({a, b});
    charts = parse(cut, problems);
    EXPECT_EQ(charts.size(), 1);
    EXPECT_EQ(problems, QStringList{"x.sfcht \u00B7 2. rekord: Csonka Solar Fire .SFcht rekord."});
}

TEST(SolarFire, DatRows)
{
    // A row needs 15 fields; further ones are ignored, as in Béla's row, while the Rövid row has
    // 14. Béla also sits exactly on the accepted limits with zone 24, longitude 180 and latitude
    // -90, and 24.01 is already too much.
    const QString rows = QStringLiteral(
        "Anna,1975,3,5,14,30,15,x,x,x,\"1,5\",\"Budapest, XI.\",HU,\"-19,05\",\"47,5\"\r\n"
        "\r\n"
        "Rövid,1,2,3,4,5,6,7,8,9,10,11,12,13\n"
        "Béla,1975,3,5,14,30,0,x,x,x,24,NY,USA,180,-90,extra\n"
        "Cili,1975,3,5,14,30,0,x,x,x,24.01,NY,USA,0,0\n"
        "Dóra,1975,3,5,14,30,0,x,x,x,abc,NY,USA,0,0\n"
        "Name,Year,Month,Day,Hour,Min,Sec,a,b,c,Zone,City,Country,Long,Lat\n");
    QStringList problems;
    const QList<ImportedChart> charts = SolarFireImportedDatHoroscopeImporter::parse(
        ByteWriter().latin2(rows), QStringLiteral("/x/x.dat"), problems, fixedZone());
    ASSERT_EQ(charts.size(), 2);
    const RadixHoroscope& a = *charts[0].horoscope;
    // The zone counts east as positive here, the reverse of the binary files: 1.5 hours give 5400
    // seconds. The longitude does change its sign, so -19,05 becomes 19.05.
    EXPECT_EQ(a.location.timezoneOffset, 5400);
    EXPECT_DOUBLE_EQ(a.location.position.longitude, 19.05);
    EXPECT_EQ(a.location.city, QStringLiteral("Budapest, XI."));
    EXPECT_EQ(a.timeZoneType, TimeZoneType::MANUAL);
    EXPECT_EQ(a.description, QStringLiteral("Forrás: Solar Fire import\nÚtvonal: /x/x.dat"));
    EXPECT_DOUBLE_EQ(charts[1].horoscope->location.position.longitude, -180);
    const QString p = QStringLiteral("x.dat \u00B7 ");
    // Blank rows are not counted, which makes the Rövid row number 2. A heading row gets no
    // special treatment and fails as a record because "Year" is not a number.
    EXPECT_EQ(problems, (QStringList{p + "2. rekord: hiányos Solar Fire rekord.",
                                     p + "4. rekord: Érvénytelen Solar Fire koordináta vagy időzóna.",
                                     p + "5. rekord: Érvénytelen Solar Fire számadat.",
                                     p + "6. rekord: Érvénytelen egész szám: Year"}));
}

TEST(SolarFire, TheCompositeReadsBinaryFilesFirst)
{
    FixtureFolder folder;
    folder.write(QStringLiteral("a.dat"), ByteWriter().latin2(QStringLiteral("Dat,1975,3,5,14,30,0,x,x,x,1,B,HU,-19,47\n")));
    folder.write(QStringLiteral("b.SFcht"), collection({Rec()}));
    folder.write(QStringLiteral("c.sfcht"), header(0));
    const LegacyImportResult r =
        LegacyHoroscopeImporter::scanDirectory(folder.path(), SolarFireHoroscopeImporter(), stubContext());
    // a.dat sorts before b.SFcht, yet the binary chart comes first, so the order follows the
    // format before the file name. The extension matches in either case. A collection without
    // records raises no error itself but is reported by the folder scan.
    ASSERT_EQ(r.charts.size(), 2);
    EXPECT_EQ(r.charts[0].horoscope->name(), QStringLiteral("Anna"));
    EXPECT_EQ(r.charts[1].horoscope->name(), QStringLiteral("Dat"));
    EXPECT_EQ(r.problems, QStringList{"c.sfcht: a fájl nem tartalmaz felismerhető képletet."});

    FixtureFolder empty;
    empty.write(QStringLiteral("x.txt"), QByteArray("x"));
    try {
        LegacyHoroscopeImporter::scanDirectory(empty.path(), SolarFireHoroscopeImporter(), stubContext());
        // Without this the test would pass when nothing is thrown.
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A mappában nem található .SFcht vagy .dat fájl."));
    }
}
