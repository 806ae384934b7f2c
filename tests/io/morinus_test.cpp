// Morinus files: the value reader over hand-made pickles, and whole charts pickled by
// Python in protocols 0, 2 and 4 (fixtures/morinus/make_fixtures.py).
#include "byte_writer.h"
#include "calc/calc.h"
#include "core/app.h"
#include "core/settings/settings.h"
#include "io/import/formats/morinus/legacy_marker_reader.h"
#include "io/import/formats/morinus/morinus_importer.h"
#include "io/import/import_error.h"
#include "io/import/legacy_horoscope_importer.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// The path starts at the source folder fixed at build time, so the tests do not depend on the
// directory they are run from.
QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(ORVELLE_SOURCE_DIR "/tests/io/fixtures/morinus/") + QLatin1String(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The 27 values in protocol 0, each as Python writes it.
QByteArray textChart(const QList<QVariant>& values)
{
    QByteArray out;
    for (const QVariant& v : values)
        out += v.typeId() == QMetaType::QString ? "V" + v.toString().toLatin1() + "\np0\n." : "I" + v.toByteArray() + "\n.";
    return out;
}

// The tests below change values by position. As they use them: 0 name, 1 gender, 3 BC flag, 4 to 6
// date, 7 to 9 time, 10 calendar, 11 zone kind, 12 to 14 zone sign, hours and minutes, 16 place,
// 17 to 20 longitude with its east flag, 21 to 24 latitude with its north flag.
QList<QVariant> chartValues()
{
    return {QStringLiteral("Anna"), 2, 0, 0, 1980, 5, 17, 8, 30, 0, 0, 0, 1, 1, 0, 0, QStringLiteral("Pécs"),
            18, 14, 0, 1, 46, 4, 0, 1, 0, QStringLiteral("x")};
}

} // namespace

TEST(LegacyMarkerReader, ReadsPickledValues)
{
    // Protocol header, a one-byte integer 7, STOP, and one stray byte. Position 5 shows that
    // reading halts right after STOP, which is what allows many values to stand one after another
    // in a file.
    LegacyMarkerReader seven(ByteWriter().bytes({0x80, 0x02, 0x4B, 0x07, 0x2E, 0x41}));
    EXPECT_EQ(seven.readInt(), 7);
    EXPECT_EQ(seven.position(), 5);

    // A protocol 4 value: frame mark with an eight-byte length, short text of three UTF-8 bytes,
    // memo mark, STOP. The frame claims nine bytes where seven follow and the text is still read,
    // so that length is not held against the content.
    LegacyMarkerReader framed(ByteWriter().bytes({0x80, 0x04, 0x95, 9, 0, 0, 0, 0, 0, 0, 0, 0x8C, 0x03})
                                  .utf8(QStringLiteral("aő"))
                                  .bytes({0x94, 0x2E}));
    EXPECT_EQ(framed.readString(), QStringLiteral("aő"));

    // A pickled True counts as the number 1.
    EXPECT_EQ(LegacyMarkerReader(ByteWriter().bytes({0x80, 0x02, 0x88, 0x2E})).readInt(), 1);
    // Long integers give their byte count first and are two's complement: FF FF is -1, and a count
    // of zero means 0.
    EXPECT_EQ(LegacyMarkerReader(ByteWriter().bytes({0x80, 0x02, 0x8A, 0x02, 0xFF, 0xFF, 0x2E})).readInt(), -1);
    EXPECT_EQ(LegacyMarkerReader(ByteWriter().bytes({0x80, 0x02, 0x8A, 0x00, 0x2E})).readInt(), 0);
    // Low byte first; the sign is the top bit of the last byte.
    EXPECT_EQ(LegacyMarkerReader(ByteWriter().bytes({0x80, 0x02, 0x8A, 0x03, 0x01, 0x02, 0x03, 0x2E})).readInt(),
              0x030201);
    EXPECT_EQ(LegacyMarkerReader(ByteWriter().bytes({0x80, 0x02, 0x8A, 0x03, 0x00, 0x00, 0x80, 0x2E})).readInt(),
              -0x800000);
    // A four-byte signed integer, followed by a memo store with its index. The store has to be
    // stepped over to reach STOP.
    EXPECT_EQ(LegacyMarkerReader(ByteWriter().bytes({0x80, 0x02, 0x4A, 0xFE, 0xFF, 0xFF, 0xFF, 0x71, 0x00, 0x2E})).readInt(),
              -2);
    // The text form of a long ends in L, which is not part of the number.
    EXPECT_EQ(LegacyMarkerReader(ByteWriter().bytes({0x80, 0x02, 0x4C}).utf8(QStringLiteral("123L\n")).bytes({0x2E})).readInt(),
              123);

    // Without the 0x80 header the reader looks ahead for the next value mark, passing over
    // "garbage" and the stray L. I01 is how protocol 0 writes True. Successive calls go on from
    // where the last one stopped.
    LegacyMarkerReader text(ByteWriter().utf8(QStringLiteral("garbage I01\n.LI1990\n.Vx\\u0151y\\u00E1\np0\n.")));
    EXPECT_EQ(text.readInt(), 1);
    EXPECT_EQ(text.readInt(), 1990);
    EXPECT_EQ(text.readString(), QStringLiteral("xőyá"));
    // Running out of text values gives 0 or an empty string, whereas a value cut after its 0x80
    // header throws, as the next test shows.
    EXPECT_EQ(text.readInt(), 0); // nothing left
    EXPECT_EQ(text.readString(), QString());
}

TEST(LegacyMarkerReader, RefusesWhatASingleValueCannotBe)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        // Picks the call under test: readInt when true, readString when false.
        bool asInt;
        QString message;
    };
    // Lengths are checked before anything is taken. A long of nine bytes would not fit 64 bits, so
    // it fails on its count alone. The text claims 0x7FFFFFFF bytes with one left, and the 64-bit
    // length has its top bit set, beyond a signed number. In the UTF-8 case, C3 opens a two-byte
    // letter whose second byte is absent.
    const Case cases[] = {
        {"boolean as text", ByteWriter().bytes({0x80, 0x02, 0x88, 0x2E}), false,
         QStringLiteral("A Morinus fájl szöveges mezője hibás.")},
        {"text as number", ByteWriter().bytes({0x80, 0x02, 0x8C, 0x01, 0x41, 0x2E}), true,
         QStringLiteral("A Morinus fájl számmezője hibás.")},
        {"protocol 6", ByteWriter().bytes({0x80, 0x06}), true, QStringLiteral("Nem támogatott Morinus fájlverzió.")},
        {"a list", ByteWriter().bytes({0x80, 0x02, 0x5D}), true, QStringLiteral("Nem támogatott Morinus pickle opkód: 0x5d.")},
        {"memo lookup after the value", ByteWriter().bytes({0x80, 0x02, 0x4B, 0x01, 0x68, 0x00, 0x2E}), true,
         QStringLiteral("Nem támogatott Morinus pickle opkód: 0x68.")},
        {"long of 9 bytes", ByteWriter().bytes({0x80, 0x02, 0x8A, 0x09}), true,
         QStringLiteral("Nem támogatott Morinus egészszám-mező.")},
        {"cut in the prelude", ByteWriter().bytes({0x80}), true, QStringLiteral("Hiányos adatfájl.")},
        {"cut before STOP", ByteWriter().bytes({0x80, 0x02, 0x4B, 0x07}), true, QStringLiteral("Hiányos adatfájl.")},
        {"cut in an operand", ByteWriter().bytes({0x80, 0x02, 0x4A, 0x01, 0x02}), true, QStringLiteral("Hiányos Morinus számmező.")},
        {"frame past the end", ByteWriter().bytes({0x80, 0x04, 0x95, 0x01}), true,
         QStringLiteral("A fájl vége váratlanul következett.")},
        {"text longer than the file", ByteWriter().bytes({0x80, 0x02, 0x58, 0xFF, 0xFF, 0xFF, 0x7F, 0x41}), false,
         QStringLiteral("Hiányos Morinus szövegmező.")},
        {"64-bit length beyond int64", ByteWriter().bytes({0x80, 0x04, 0x8D, 0, 0, 0, 0, 0, 0, 0, 0x80}), false,
         QStringLiteral("A Morinus mezőméret túl nagy.")},
        {"bad line", ByteWriter().bytes({0x80, 0x02, 0x49}).utf8(QStringLiteral("x1\n.")), true,
         QStringLiteral("Hibás Morinus számmező.")},
        {"malformed UTF-8", ByteWriter().bytes({0x80, 0x02, 0x8C, 0x01, 0xC3, 0x2E}), false,
         QStringLiteral("Hibás UTF-8 szöveg a Morinus fájlban.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LegacyMarkerReader r(c.bytes);
        // Both branches are cast to void because the two reads return different types, which the
        // conditional operator could not join.
        EXPECT_EQ(importFailureOf([&] { c.asInt ? void(r.readInt()) : void(r.readString()); }), c.message);
    }
}

TEST(Morinus, PythonPicklesOfEveryProtocolGiveTheSameChart)
{
    // The same chart is stored three ways, so one set of expectations serves all: the protocol
    // must leave no trace in the result.
    for (const char* name : {"chart_p0.hor", "chart_p2.hor", "chart_p4.hor"}) {
        SCOPED_TRACE(name);
        const QList<ImportedChart> charts =
            MorinusHoroscopeImporter::parse(fixture(name), QStringLiteral("/x/k.hor"), fixedZone());
        ASSERT_EQ(charts.size(), 1);
        const RadixHoroscope& h = *charts[0].horoscope;
        EXPECT_EQ(h.name(), QStringLiteral("Győri Ödön"));
        EXPECT_EQ(h.genderId, 1);
        EXPECT_EQ(h.dateTime, ChartDateTime(1961, 4, 12, 9, 7, 30));
        EXPECT_EQ(h.calendarType, CalendarType::Gregorian);
        EXPECT_EQ(h.timeZoneType, TimeZoneType::ZONE);
        EXPECT_EQ(h.location.timezoneOffset, 3600);
        EXPECT_EQ(h.location.city, QStringLiteral("Budapest"));
        EXPECT_DOUBLE_EQ(h.location.position.longitude, 19 + 2 / 60.0);
        EXPECT_DOUBLE_EQ(h.location.position.latitude, 47.5);
        // Protocol 0 ends a text at a line end, so the break inside this note has to arrive there
        // as an escape and be turned back.
        EXPECT_EQ(h.description, QStringLiteral("Első sor\nmásodik"));
        EXPECT_EQ(h.tags, QStringList{"morinus"});
    }
}

TEST(Morinus, ValueRules)
{
    struct Case {
        const char* what;
        // Alters a fresh copy of the default values; the check then looks at the single property
        // that the change should affect.
        std::function<void(QList<QVariant>&)> change;
        std::function<void(const RadixHoroscope&)> check;
    };
    // Signs come from separate flags and apply to the whole sum. 0°7′40″ west is -(7/60 + 40/3600)
    // = -0.1278; a sign put on the degrees would be lost at zero. 73°59′ west is -(73 + 59/60),
    // not -73 + 59/60. Unknown codes fall back: calendar 2 to Gregorian, zone kind 5 to ZONE,
    // gender 5 to 2.
    const Case cases[] = {
        {"BC year", [](auto& v) { v[3] = 1, v[4] = 44; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.dateTime.year(), -44); }},
        {"west zone", [](auto& v) { v[12] = 0, v[13] = 1, v[14] = 0; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.location.timezoneOffset, -3600); }},
        {"east 5:30", [](auto& v) { v[12] = 1, v[13] = 5, v[14] = 30; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.location.timezoneOffset, 19800); }},
        {"0°7′40″ west", [](auto& v) { v[17] = 0, v[18] = 7, v[19] = 40, v[20] = 0; },
         [](const RadixHoroscope& h) { EXPECT_NEAR(h.location.position.longitude, -0.1278, 1e-4); }},
        {"0°7′40″ east", [](auto& v) { v[17] = 0, v[18] = 7, v[19] = 40, v[20] = 1; },
         [](const RadixHoroscope& h) { EXPECT_NEAR(h.location.position.longitude, 0.1278, 1e-4); }},
        {"73°59′ west", [](auto& v) { v[17] = 73, v[18] = 59, v[19] = 0, v[20] = 0; },
         [](const RadixHoroscope& h) { EXPECT_DOUBLE_EQ(h.location.position.longitude, -(73 + 59 / 60.0)); }},
        {"south", [](auto& v) { v[24] = 0; },
         [](const RadixHoroscope& h) { EXPECT_LT(h.location.position.latitude, 0); }},
        {"Julian", [](auto& v) { v[10] = 1; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.calendarType, CalendarType::Julian); }},
        {"calendar 2", [](auto& v) { v[10] = 2; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.calendarType, CalendarType::Gregorian); }},
        {"LAT", [](auto& v) { v[11] = 3; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.timeZoneType, TimeZoneType::LAT); }},
        {"zone kind 5", [](auto& v) { v[11] = 5; },
         [](const RadixHoroscope& h) { EXPECT_EQ(h.timeZoneType, TimeZoneType::ZONE); }},
        {"gender 5", [](auto& v) { v[1] = 5; }, [](const RadixHoroscope& h) { EXPECT_EQ(h.genderId, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QVariant> values = chartValues();
        c.change(values);
        const QList<ImportedChart> charts =
            MorinusHoroscopeImporter::parse(textChart(values), QStringLiteral("/x/k.hor"), fixedZone());
        ASSERT_EQ(charts.size(), 1);
        c.check(*charts[0].horoscope);
    }
}

// A file that says LAT keeps sundial time: at Sydney's apparent noon of 11 August 1456 (Julian) the
// Sun culminates, the equation of time (some 2 min 40 s) after its mean noon at 01:55:12 UT.
TEST(Morinus, ALocalApparentTimeChartIsCastBySundial)
{
    // Default settings replace whatever an earlier test may have left in the application.
    App::setSettings(Settings());
    QList<QVariant> values = chartValues();
    values[4] = 1456, values[5] = 8, values[6] = 11, values[7] = 12, values[8] = 0, values[9] = 0;
    // Calendar 1 is Julian and zone kind 3 is LAT. The zone sign and hours keep their defaults.
    values[10] = 1, values[11] = 3;
    values[16] = QStringLiteral("Sydney");
    // 151°12′ east is 151.2 / 15 = 10.08 hours, or 10:04:48 ahead of Greenwich. Mean noon there is
    // thus 12:00:00 - 10:04:48 = 01:55:12 UT, the time compared with below.
    values[17] = 151, values[18] = 12, values[19] = 0, values[20] = 1;
    values[21] = 33, values[22] = 52, values[23] = 0, values[24] = 0;
    const QList<ImportedChart> charts =
        MorinusHoroscopeImporter::parse(textChart(values), QStringLiteral("/x/k.hor"), fixedZone());
    ASSERT_EQ(charts.size(), 1);
    const RadixHoroscope& h = *charts[0].horoscope;
    ASSERT_EQ(h.timeZoneType, TimeZoneType::LAT);
    const CalculationResult r = Calc::radixFromHoroscope(h.chartFields(), false, false);
    // At culmination the Sun and the MC share a longitude. The remainder brings the difference
    // into -180 to 180, so 359.999 against 0.001 counts as 0.002 apart and not as nearly a full
    // circle.
    EXPECT_LT(std::abs(std::remainder(r.MC->longitude - r.planets.first()->longitude, 360.0)), 0.005);
    const ChartDateTime meanNoon(1456, 8, 11, 1, 55, 12, 0, CalendarType::Julian);
    // Milliseconds become seconds; 2 min 40 s is 160, with three seconds allowed either way.
    EXPECT_NEAR((r.gmt.time.toMSecsSinceEpoch() - meanNoon.toMSecsSinceEpoch()) / 1000.0, 160, 3);
}

TEST(Morinus, ARefusedFileIsOnlyAFileWithoutAChart)
{
    FixtureFolder folder;
    // All 27 values are present and readable here; just the date, 31 February, is impossible. The
    // second file fails for another reason, a cut in the middle of a value.
    QList<QVariant> feb31 = chartValues();
    feb31[5] = 2;
    feb31[6] = 31;
    folder.write(QStringLiteral("a.hor"), textChart(feb31));
    const QByteArray p2 = fixture("chart_p2.hor");
    // Cut after the 20th value: the STOP bytes of protocol 2 values end each one.
    qsizetype cut = -1;
    // Starting from -1 makes the first search begin at byte 0. After twenty rounds cut is the
    // position of the twentieth dot.
    for (int i = 0; i < 20; ++i)
        cut = p2.indexOf('.', cut + 1);
    // The twenty-first value gets its header and the mark of a one-byte integer, but not the byte
    // itself, so the reader meets the end inside a value.
    folder.write(QStringLiteral("b.hor"), p2.left(cut + 1) + QByteArray("\x80\x02K", 3));
    folder.write(QStringLiteral("c.hor"), fixture("chart_p4.hor"));
    // Scanning a folder does not stop at a refused file: both bad ones become the same plain
    // problem line under their own names, and the good third file still gives its chart.
    const LegacyImportResult r =
        LegacyHoroscopeImporter::scanDirectory(folder.path(), MorinusHoroscopeImporter(), stubContext());
    ASSERT_EQ(r.charts.size(), 1);
    EXPECT_EQ(r.problems, (QStringList{"a.hor: a fájl nem tartalmaz felismerhető képletet.",
                                       "b.hor: a fájl nem tartalmaz felismerhető képletet."}));
}
