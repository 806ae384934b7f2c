// Chart lists of 10,000 records read and built into charts, zone lookups included, on one
// core: the target is under 2 s for each format.
#include "io/import/astrosky/astro_sky_importer.h"
#include "io/import/astrosky/nrbf_reader.h"
#include "io/import/formats/astrologos4free/astrologos4free_importer.h"
#include "io/import/formats/janus4/janus4_importer.h"
#include "io/import/formats/janus6/janus6_importer.h"
#include "io/import/formats/morinus/morinus_importer.h"
#include "io/import/legacy_horoscope_importer.h"
#include "io/import/legacy_import_models.h"
#include "io/import/imported_charts_save.h"
#include "core/app.h"
#include "core/db.h"
#include "core/settings/settings.h"
#include "storage/horoscopes.h"

#include <QLoggingCategory>
#include <SQLiteCpp/Database.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

using namespace orvelle;

namespace {

// Places spread over Europe and beyond, so the lookups do not all land in one square.
QByteArray astList(int rows)
{
    QByteArray bytes;
    // Space for 64 bytes a row keeps the array from growing in the loop: the longest row possible
    // for 10,000 rows, with a four-digit index and two-digit fields, comes to 53 bytes.
    bytes.reserve(rows * 64);
    for (int i = 0; i < rows; ++i) {
        // Latitude runs over 35 to 59 and longitude over -10 to 39. The step of 7 shares no factor
        // with 50, so each longitude is reached, and the pairs of whole degrees repeat only after
        // 50 rows.
        const int latitude = 35 + i % 25;
        const int longitude = -10 + (i * 7) % 50;
        // Row 61 reads "Person 61,1961,2,6,13,1,46,1,17,3,x,1,notes". The day never passes 28, so
        // each date exists in February too. QString takes %10 as one two-digit place, not as %1
        // followed by a zero.
        bytes += QStringLiteral("Person %1,%2,%3,%4,%5,%6,%7,%8,%9,%10,x,1,notes\r\n")
                     .arg(i)
                     .arg(1900 + i % 120)
                     .arg(1 + i % 12)
                     .arg(1 + i % 28)
                     .arg(i % 24)
                     .arg(i % 60)
                     .arg(latitude)
                     .arg(i % 60)
                     .arg(longitude)
                     .arg((i * 3) % 60)
                     .toLatin1();
    }
    return bytes;
}

void BM_Astrologos4freeTenThousandRows(benchmark::State& state)
{
    // The list is built before the loop, so only the parse is timed.
    const QByteArray bytes = astList(10000);
    const ZoneLookup lookup = ImportContext::standard().zoneLookup;
    // The boundary asset loads once per process; that is not the list's cost.
    lookup(GeoPosition(19, 47));
    for (auto _ : state) {
        const QList<ImportedChart> charts =
            Astrologos4freeHoroscopeImporter::parse(bytes, QStringLiteral("/bench/lista.ast"), lookup);
        // A row dropped by the parser would make the run look faster, so a short list fails the
        // benchmark. SkipWithError only marks the failure; the body still runs on to its end.
        if (charts.size() != 10000)
            state.SkipWithError("not every row became a chart");
        benchmark::DoNotOptimize(charts);
    }
}
// Three passes are fixed because each handles the whole list; otherwise the library would choose
// the count itself.
BENCHMARK(BM_Astrologos4freeTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);

QByteArray jieList(int rows)
{
    static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    QByteArray bytes;
    for (int i = 0; i < rows; ++i)
        bytes += QStringLiteral("Person %1^%2 %3 %4 AD GC^%5:%6:00^GMT+01:00^City^Country^%7E%8^%9N%10\r\n")
                     .arg(i)
                     .arg(1 + i % 28)
                     .arg(QString::fromLatin1(months[i % 12]))
                     .arg(1900 + i % 120)
                     .arg(i % 24)
                     .arg(i % 60)
                     .arg((i * 7) % 40)
                     .arg(i % 60)
                     .arg(35 + i % 25)
                     .arg((i * 3) % 60)
                     .toLatin1();
    return bytes;
}

void BM_Janus4TenThousandLines(benchmark::State& state)
{
    const QByteArray bytes = jieList(10000);
    const ZoneLookup lookup = ImportContext::standard().zoneLookup;
    lookup(GeoPosition(19, 47));
    for (auto _ : state) {
        // Declared inside the loop so that each pass starts with no messages and the list does not
        // grow from pass to pass.
        QStringList problems;
        const QList<ImportedChart> charts =
            Janus4HoroscopeImporter::parse(bytes, QStringLiteral("/bench/lista.jie"), problems, lookup);
        if (charts.size() != 10000)
            state.SkipWithError("not every line became a chart");
        benchmark::DoNotOptimize(charts);
    }
}
BENCHMARK(BM_Janus4TenThousandLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// A .chd of 2,000 chart records: the target is under 1 s.
void BM_Janus6TwoThousandRecords(benchmark::State& state)
{
    // The record starts as all zero bytes, so each field not set below reads as zero or as empty
    // text.
    QByteArray record(int(Janus6HoroscopeImporter::kRecordBytes), '\0');
    // Copies a value in the machine's own byte order to a byte offset. memcpy is needed because
    // offsets such as 317 are not aligned for a double. Nothing checks the bounds: the last field
    // ends at 333 + 8 = 341, so kRecordBytes must be at least that.
    auto put = [&](int offset, const void* v, int size) { std::memcpy(record.data() + offset, v, size); };
    const qint32 type = 5, day = 12, month = 4, year = 1961;
    const double time = 9.5, zone = -1.0, longitude = -19.04, latitude = 47.5;
    put(0, &type, 4);
    put(214, &day, 4);
    put(218, &month, 4);
    put(222, &year, 4);
    put(234, &time, 8);
    put(317, &zone, 8);
    put(325, &longitude, 8);
    put(333, &latitude, 8);
    // Only the four letters are copied; the zero fill behind them ends the name.
    std::memcpy(record.data() + 94, "Anna", 4);
    QByteArray bytes;
    // The file is the same record 2,000 times with no header, so its size is an exact multiple of
    // kRecordBytes and each zone lookup asks for the same place.
    for (int i = 0; i < 2000; ++i)
        bytes += record;
    const ZoneLookup lookup = ImportContext::standard().zoneLookup;
    lookup(GeoPosition(19, 47));
    for (auto _ : state) {
        QStringList problems;
        const QList<ImportedChart> charts =
            Janus6HoroscopeImporter::parse(bytes, QStringLiteral("/bench/k.chd"), problems, lookup);
        if (charts.size() != 2000)
            state.SkipWithError("not every record became a chart");
        benchmark::DoNotOptimize(charts);
    }
}
BENCHMARK(BM_Janus6TwoThousandRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

// A folder of 10,000 Morinus files, one chart each, through the folder scan: the target is
// under 2 s.
void BM_MorinusTenThousandFiles(benchmark::State& state)
{
    // The folder and its 10,000 files are deleted when this object goes out of scope, on the early
    // return as well.
    QTemporaryDir folder;
    // The macro is joined to the path at compile time, so the source tree must still be in that
    // place when the benchmark runs.
    QFile seed(QStringLiteral(ORVELLE_SOURCE_DIR "/tests/io/fixtures/morinus/chart_p2.hor"));
    if (!folder.isValid() || !seed.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no folder or no seed chart");
        return;
    }
    const QByteArray bytes = seed.readAll();
    for (int i = 0; i < 10000; ++i) {
        // The file object ends with each turn of the loop, which flushes and closes the file. The
        // scan therefore finds complete files, and open handles do not pile up.
        QFile f(folder.filePath(QStringLiteral("c%1.hor").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    const ImportContext context = ImportContext::standard();
    context.zoneLookup(GeoPosition(19, 47));
    const MorinusHoroscopeImporter importer;
    for (auto _ : state) {
        const LegacyImportResult r = LegacyHoroscopeImporter::scanDirectory(folder.path(), importer, context);
        if (r.charts.size() != 10000)
            state.SkipWithError("not every file became a chart");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_MorinusTenThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

// MS-NRBF bytes for the AstroSky benchmarks, record by record.
class Nrbf {
public:
    QByteArray bytes;
    // Objects, arrays and strings draw their ids from this one counter, so no two records share an
    // id. It starts at 1 because the stream headers below name object 1 as the root.
    qint32 next = 1;

    Nrbf& byte(int v) { bytes.append(char(quint8(v))); return *this; }
    // Writes the low byte first whatever the machine's order: 10000, which is 0x2710, becomes 10
    // 27 00 00. The shift is done on the unsigned value, so -1 comes out as four FF bytes.
    Nrbf& i32(qint32 v) { for (int i = 0; i < 4; ++i) byte(int((quint32(v) >> (8 * i)) & 0xFF)); return *this; }
    Nrbf& f64(double v)
    {
        quint64 b;
        std::memcpy(&b, &v, 8);
        for (int i = 0; i < 8; ++i)
            byte(int((b >> (8 * i)) & 0xFF));
        return *this;
    }
    Nrbf& str(const char* s)
    {
        // The format stores a length in groups of seven bits, so a single byte serves only up to
        // 127. The longest string used here, the generic list's name, has 52 characters; one of
        // 128 or more would need a longer prefix.
        const int n = int(std::strlen(s));
        byte(n);
        bytes.append(s, n);
        return *this;
    }
    qint32 id() { return next++; }
    // A class whose members are all records; the members are written by the caller.
    Nrbf& object(const char* name, std::initializer_list<const char*> members)
    {
        // Record type 3 gives member names but no member types, so a reader cannot expect bare
        // values after it. That is why integer() and real() wrap each number in a typed record.
        // The closing 2 is the library id this record kind carries. No end mark follows the
        // members, so the caller must write exactly as many values as there are names, in the same
        // order.
        byte(3).i32(id()).str(name).i32(qint32(members.size()));
        for (const char* m : members)
            str(m);
        return i32(2);
    }
    // The first 8 says that a typed primitive follows, the second that it is an Int32; real() has
    // 6 there for a Double.
    Nrbf& integer(qint32 v) { return byte(8).byte(8).i32(v); }
    Nrbf& real(double v) { return byte(8).byte(6).f64(v); }
    Nrbf& text(const char* s) { return byte(6).i32(id()).str(s); }
    Nrbf& date(int y, int h)
    {
        object("ASTRO.DateTime", {"year", "month", "day", "hour", "min", "sec"});
        return integer(y).integer(4).integer(12).integer(h).integer(7).integer(0);
    }
    Nrbf& sheet(int i)
    {
        // Values are nested depth first: each object stands where its parent's member value is
        // due. The person's name comes before the space-time object, whose three members then
        // follow in their declared order. A sheet uses ten ids.
        object("ASTRO.DataSheet", {"person"});
        object("ASTRO.Person", {"name", "spaceTime"}).text("Anna");
        object("ASTRO.SpaceTime", {"dateTime", "geo", "timeZone"});
        object("ASTRO.DT", {"zoneDateTime", "gmtDateTime"}).date(1900 + i % 120, 9).date(1900 + i % 120, 8);
        object("ASTRO.Geo", {"lonDec", "latDec", "locality"}).real(-10 + (i * 7) % 50).real(35 + i % 25).text("City");
        // A class with no members is complete at once, so this fills timeZone and ends the sheet.
        return object("ASTRO.TZ", {});
    }
};

// An .asd of 10,000 data sheets: the target is under 2 s.
void BM_AstroSkyTenThousandSheets(benchmark::State& state)
{
    Nrbf w;
    // The stream header: root object 1, header id -1, version 1.0. The list must be the first
    // object written, so that it receives id 1.
    w.byte(0).i32(1).i32(-1).i32(1).i32(0);
    w.object("System.Collections.Generic.List`1[[ASTRO.DataSheet]]", {"_items", "_size"});
    // The object array is the value of _items. Its declared length must match the number of sheets
    // written by the loop.
    w.byte(16).i32(w.id()).i32(10000);
    for (int i = 0; i < 10000; ++i)
        w.sheet(i);
    // The 10000 is the value of _size, due only once the whole array is written; 11 ends the
    // message.
    w.integer(10000).byte(11);
    const ZoneLookup lookup = ImportContext::standard().zoneLookup;
    lookup(GeoPosition(19, 47));
    for (auto _ : state) {
        QStringList problems;
        const QList<ImportedChart> charts =
            AstroSkyHoroscopeImporter::parse(w.bytes, QStringLiteral("/bench/x.asd"), problems, lookup);
        if (charts.size() != 10000)
            state.SkipWithError("not every sheet became a chart");
        benchmark::DoNotOptimize(charts);
    }
}
BENCHMARK(BM_AstroSkyTenThousandSheets)->Unit(benchmark::kMillisecond)->Iterations(3);

// 64 MiB of arrays of a million elements filled by five-byte null runs: the element budget
// ends the read; the target is 2 s and 1 GiB.
void BM_AstroSkyNullRunFlood(benchmark::State& state)
{
    Nrbf w;
    w.byte(0).i32(1).i32(-1).i32(1).i32(0);
    w.byte(16).i32(w.id()).i32(1000000);
    // Each turn adds 14 bytes: an array that claims a million elements and a null run that fills
    // it. About 4.8 million such arrays fit, so the file claims trillions of elements. The margin
    // of 32 leaves room for the last turn, after which the size is set to exactly 64 MiB.
    while (w.bytes.size() < 64 * 1024 * 1024 - 32)
        w.byte(16).i32(w.id()).i32(1000000).byte(14).i32(1000000);
    w.bytes.resize(64 * 1024 * 1024);
    for (auto _ : state) {
        // Here the exception is the expected result, and returning normally is the failure.
        try {
            AstroSkyBinaryReader::readDataSheets(w.bytes);
            state.SkipWithError("the flood was read");
        } catch (const std::exception&) {
        }
    }
}
BENCHMARK(BM_AstroSkyNullRunFlood)->Unit(benchmark::kMillisecond)->Iterations(3);

// A list of 10,000 records read from its folder and saved as the wizard saves them, with the
// rows the detailed search reads, into a new chart database.
void BM_ImportTenThousandChartsWithTheirRows(benchmark::State& state)
{
    QTemporaryDir folder;
    QFile list(folder.filePath(QStringLiteral("lista.ast")));
    if (!list.open(QIODevice::WriteOnly) || list.write(astList(10000)) < 0)
        return state.SkipWithError("the list could not be written");
    // Closing flushes the buffered text to disk before the scan opens the same file by its path.
    list.close();
    if (!App::hasSettings())
        App::setSettings(Settings());
    DB::initPath();
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.*=false"));
    // The folder holds just an .ast list, so the run depends on the first format being the one
    // that reads it.
    const HoroscopeFormatImporter& format = *LegacyHoroscopeImporter::formats().first();
    ImportContext::standard().zoneLookup(GeoPosition(19, 47));
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from a new, empty database; otherwise the second would add its charts
        // to those of the first. The pause keeps this out of the time.
        QFile::remove(DB::path(DB::horoscopesFile));
        Horoscopes::init();
        state.ResumeTiming();
        const LegacyImportResult result =
            LegacyHoroscopeImporter::scanDirectory(folder.path(), format, ImportContext::standard());
        QList<RadixHoroscopePtr> charts;
        for (const ImportedChart& c : result.charts)
            if (c.importable)
                charts << c.horoscope;
        ImportedChartsSave::save(charts);
        state.PauseTiming();
        SQLite::Database db = DB::open(DB::horoscopesFile);
        // The counters are assigned, not summed, so the report shows the last pass. They stand in
        // for a size check: withRows counts charts having at least one planet row, not the rows,
        // and equals charts when none was saved without them.
        state.counters["charts"] = db.execAndGet("SELECT COUNT(*) FROM horoscopes").getInt();
        state.counters["withRows"] =
            db.execAndGet("SELECT COUNT(DISTINCT horoscope_id) FROM planet_positions").getInt();
        state.ResumeTiming();
    }
    QLoggingCategory::setFilterRules(QString());
}
BENCHMARK(BM_ImportTenThousandChartsWithTheirRows)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
