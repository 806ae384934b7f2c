// A whole .sol file through its importer: a refused file is a format error; any other
// failure, and a chart that would reach the store with a place it refuses, is a finding.
#include "fuzz_support.h"
#include "io/import/formats/sym_solon/sym_solon_importer.h"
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
    try {
        for (const ImportedChart& c : SymSolonHoroscopeImporter::parse(bytes, QStringLiteral("/f/x.sol"), zone)) {
            const GeoPosition& p = c.horoscope->location.position;
            const bool placeOk = std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::abs(p.latitude) <= 90
                && std::abs(p.longitude) <= 180 && std::abs(c.horoscope->location.timezoneOffset) <= 86400;
            if (c.importable && !placeOk)
                std::abort();
        }
    } catch (const FormatError&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "not a format error: %s\n", e.what());
        std::abort();
    }
    return 0;
}
