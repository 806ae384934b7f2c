// The Solar Fire, Tatimus, Urano Millenium and SymSolon readers on large inputs; each should
// stay well under 2 s on one core (the unclosed SymSolon file under 1 s).
#include "io/import/formats/solar_fire/solar_fire_importer.h"
#include "io/import/formats/sym_solon/sym_solon_importer.h"
#include "io/import/formats/tatimus/tatimus_importer.h"
#include "io/import/formats/urano_millenium/urano_millenium_importer.h"
#include "io/import/legacy_import_models.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

using namespace orvelle;

namespace {

// Builds binary input field by field, low byte first on any machine. Each method returns the
// object, so a record can be written as one chain in file order.
struct Bytes {
    QByteArray data;
    Bytes& i8(int v) { data.append(char(quint8(v))); return *this; }
    // i8 keeps only the low eight bits, so no mask is needed here: 1961, or 0x07A9, becomes A9 07.
    Bytes& i16(int v) { return i8(v).i8(v >> 8); }
    Bytes& i32(qint32 v) { return i16(v & 0xFFFF).i16((v >> 16) & 0xFFFF); }
    Bytes& f32(float v) { quint32 b; std::memcpy(&b, &v, 4); return i32(qint32(b)); }
    Bytes& zeros(int n) { data.append(QByteArray(n, '\0')); return *this; }
    // Takes exactly n bytes whatever the text: a longer one is cut, a shorter one filled with
    // zeros. "City" in 20 gives 4 letters and 16 zeros, and a text that fills the field has no
    // zero after it.
    Bytes& fixed(const QByteArray& t, int n) { data.append(t.left(n)); return zeros(n - int(std::min<qsizetype>(t.size(), n))); }
    // The length byte comes on top of n, so the field takes n + 1 bytes: "City7" in 29 is a 5,
    // five letters and 24 zeros. The length is the cut one, and n must not pass 255.
    Bytes& pstr(const QByteArray& t, int n) { return i8(int(std::min<qsizetype>(t.size(), n))).fixed(t, n); }
};

// Each process pays once for loading the boundary asset; calling this before a timed loop keeps
// that cost out of the result.
ZoneLookup warmLookup()
{
    const ZoneLookup lookup = ImportContext::standard().zoneLookup;
    lookup(GeoPosition(19, 47)); // the boundary asset loads once per process
    return lookup;
}

void BM_SolarFireTenThousandRecords(benchmark::State& state)
{
    Bytes b;
    // The header takes 86 bytes and states the record count, which must agree with the loop below
    // and with the size check.
    b.i16(3).fixed("Clients", 80).i16(10000).zeros(2);
    for (int i = 0; i < 10000; ++i) {
        // A record is 305 bytes. A change in any width shifts all the fields and records after it.
        // The 5 written just before "notes" matches the length of that text, so the two must
        // change together.
        b.i16(257).fixed("Person " + QByteArray::number(i), 50).fixed("City", 20).fixed("Country", 20);
        b.f32(float(-20 + i % 40)).f32(float(35 + i % 25)).i16(1900 + i % 120).i8(1 + i % 12).i8(1 + i % 28);
        b.i8(i % 24).i8(i % 60).i8(0).f32(-1.0f).fixed("CET", 5).i8(0).i8(1).fixed("AA", 32).zeros(1).i8(5);
        b.zeros(10).fixed("", 50).zeros(80).i32(0).i32(5).fixed("notes", 5);
    }
    const ZoneLookup lookup = warmLookup();
    for (auto _ : state) {
        QStringList problems;
        const QList<ImportedChart> charts =
            SolarFire8HoroscopeImporter::parse(b.data, QStringLiteral("/bench/x.sfcht"), problems, lookup);
        if (charts.size() != 10000)
            state.SkipWithError("not every record became a chart");
        benchmark::DoNotOptimize(charts);
    }
}
BENCHMARK(BM_SolarFireTenThousandRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SolarFireDatTenThousandRows(benchmark::State& state)
{
    QByteArray text;
    // Row 61 reads "Person 61,1961,2,6,13,1,0,x,x,x,1,City,Country,1,46".
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("Person %1,%2,%3,%4,%5,%6,0,x,x,x,1,City,Country,%7,%8\r\n")
                    .arg(i).arg(1900 + i % 120).arg(1 + i % 12).arg(1 + i % 28).arg(i % 24).arg(i % 60)
                    .arg(-20 + i % 40).arg(35 + i % 25).toLatin1();
    const ZoneLookup lookup = warmLookup();
    for (auto _ : state) {
        QStringList problems;
        const QList<ImportedChart> charts =
            SolarFireImportedDatHoroscopeImporter::parse(text, QStringLiteral("/bench/x.dat"), problems, lookup);
        if (charts.size() != 10000)
            state.SkipWithError("not every row became a chart");
        benchmark::DoNotOptimize(charts);
    }
}
BENCHMARK(BM_SolarFireDatTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TatimusTenThousandChartsFiftyThousandEvents(benchmark::State& state)
{
    Bytes adb, ees, hel;
    // A hundred places, with coordinates as whole degrees times 3600: City61 gets 75600 and
    // 165600. Charts and events name their place by this same text, so the names must match.
    for (int p = 0; p < 100; ++p)
        hel.pstr("City" + QByteArray::number(p), 29).pstr("Country", 29).i32(10).i32((p % 40) * 3600).i32((35 + p % 25) * 3600);
    for (int i = 0; i < 10000; ++i) {
        // The date is packed into decimal digits, so chart 61 has 19610206. The hour is multiplied
        // by ten million; 23 gives 230000000, which still fits in 32 bits.
        adb.i32(i * 100).i32((1900 + i % 120) * 10000 + (1 + i % 12) * 100 + 1 + i % 28).i32((i % 24) * 10000000);
        adb.i32(1100000500).zeros(56).pstr("", 42).pstr("", 29).pstr("Person " + QByteArray::number(i), 39);
        adb.pstr("City" + QByteArray::number(i % 100), 29).pstr("", 10).pstr("tag", 29);
        // Five events a chart, dated 5 March of 1950 to 1954, carry the chart's own key, i * 100,
        // in their first field.
        for (int e = 0; e < 5; ++e)
            ees.i32(i * 100).i32((1950 + e) * 10000 + 305).i32(120000000).pstr("Event", 29)
                .pstr("City" + QByteArray::number((i + e) % 100), 29);
    }
    // Tables are keyed by lower-case extension. The three without data are still passed, as empty
    // arrays.
    const QHash<QString, QByteArray> files{{"adb", adb.data}, {"ees", ees.data}, {"ese", {}},
                                           {"fec", {}},       {"hel", hel.data}, {"meg", {}}};
    const ZoneLookup lookup = warmLookup();
    for (auto _ : state) {
        const QList<ImportedChart> charts = TatimusHoroscopeImporter::parse(QStringLiteral("/bench/X.ADB"), files, lookup);
        // The size is tested first, so first() is never called on an empty list. Events are
        // counted on the first chart only.
        if (charts.size() != 10000 || charts.first().horoscope->lifeEvents.size() != 5)
            state.SkipWithError("charts or events missing");
        benchmark::DoNotOptimize(charts);
    }
}
BENCHMARK(BM_TatimusTenThousandChartsFiftyThousandEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

// Through a stand-in mdb-export first in PATH that prints the table, as the tests do.
void BM_UranoTenThousandRowsThroughTheCommand(benchmark::State& state)
{
    QTemporaryDir dir;
    QByteArray csv = "Name,Geschlecht,GregFlag,Datum,Zeitzone,GMTZeitkorrektur,Land,Ort,Laenge,Breite,Quelle,Stichworte,Kommentar\n";
    for (int i = 0; i < 10000; ++i)
        csv += QStringLiteral("Person %1,m,1,%2.%3.%4 %5:30,GMT,1,Land,Ort,%6\u00F602,%7n30,q,s,k\n")
                   .arg(i).arg(1 + i % 28).arg(1 + i % 12).arg(1900 + i % 120).arg(i % 24).arg(i % 40)
                   .arg(35 + i % 25).toUtf8();
    QFile out(dir.filePath("table.csv"));
    out.open(QIODevice::WriteOnly);
    out.write(csv);
    out.close();
    QFile script(dir.filePath("mdb-export"));
    script.open(QIODevice::WriteOnly);
    // The script ignores its arguments and prints the prepared table, so x.mdb can stay empty.
    script.write("#!/bin/sh\ncat \"" + dir.filePath("table.csv").toUtf8() + "\"\n");
    // It must be closed before it is run: Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile mdb(dir.filePath("x.mdb"));
    mdb.open(QIODevice::WriteOnly);
    mdb.close();
    const QByteArray oldPath = qgetenv("PATH");
    // The folder goes first so that this mdb-export is found before an installed one. The old
    // value stays behind it because the script itself needs cat.
    qputenv("PATH", dir.path().toUtf8() + ':' + oldPath);
    const ImportContext context{warmLookup(), {}};
    const UranoMilleniumHoroscopeImporter importer;
    for (auto _ : state) {
        QStringList problems;
        // Each pass also pays for starting the command and reading its output.
        const QList<ImportedChart> charts = importer.parseFile(dir.filePath("x.mdb"), {}, problems, context);
        if (charts.size() != 10000)
            state.SkipWithError("not every row became a chart");
        benchmark::DoNotOptimize(charts);
    }
    // The environment belongs to the whole process, so later benchmarks would otherwise search a
    // deleted folder.
    qputenv("PATH", oldPath);
}
BENCHMARK(BM_UranoTenThousandRowsThroughTheCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SymSolonOneMebibyteOfUnclosedElements(benchmark::State& state)
{
    QByteArray bytes = "<SymSolonClient>";
    // Some 121,000 tags are opened and none is closed. A reader that searched to the end of the
    // file for each one would take time growing with the square of the size.
    while (bytes.size() < 1024 * 1024)
        bytes += "<name x<birthdate<comment\n";
    for (auto _ : state) {
        // warmLookup() is called inside the loop here, so its cost counts in the time. The number
        // of charts is not checked.
        const QList<ImportedChart> charts =
            SymSolonHoroscopeImporter::parse(bytes, QStringLiteral("/bench/x.sol"), warmLookup());
        benchmark::DoNotOptimize(charts);
    }
}
BENCHMARK(BM_SymSolonOneMebibyteOfUnclosedElements)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
