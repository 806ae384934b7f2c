// A whole .chd file through its importer: a file of the wrong size is a format error, records
// that fail become problem lines, nothing else may escape, and no chart reaches the list with a place the store refuses as importable.
#include "fuzz_support.h"
#include "io/import/formats/janus6/janus6_importer.h"
#include "io/import/import_error.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace orvelle;

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::setUp(argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ZoneLookup zone = [](const GeoPosition&) { return QStringLiteral("Europe/Budapest"); };
    QStringList problems;
    try {
        for (const ImportedChart& c : Janus6HoroscopeImporter::parse(bytes, QStringLiteral("/f/x.chd"), problems, zone)) {
            const GeoPosition& p = c.horoscope->location.position;
            if (c.importable && !(std::abs(p.latitude) <= 90 && std::abs(p.longitude) <= 180))
                std::abort();
        }
    } catch (const FormatError&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "a record's failure escaped: %s\n", e.what());
        std::abort();
    }
    return 0;
}
