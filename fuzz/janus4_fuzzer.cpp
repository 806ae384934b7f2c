// A whole .jie file through its importer: records that fail become problem lines, nothing
// else may escape, and no chart reaches the list with a place the store refuses as importable.
#include "fuzz_support.h"
#include "io/import/formats/janus4/janus4_importer.h"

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
        for (const ImportedChart& c : Janus4HoroscopeImporter::parse(bytes, QStringLiteral("/f/x.jie"), problems, zone)) {
            const GeoPosition& p = c.horoscope->location.position;
            if (c.importable && !(std::abs(p.latitude) <= 90 && std::abs(p.longitude) <= 180))
                std::abort();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "a record's failure escaped: %s\n", e.what());
        std::abort();
    }
    return 0;
}
