// Morinus files: the value reader driven by the first byte (which values to ask for, as
// numbers or texts) over the rest, and the whole file through the importer. Only format errors
// may refuse a value; the importer turns them into no chart and lets nothing else escape.
#include "fuzz_support.h"
#include "io/import/formats/morinus/legacy_marker_reader.h"
#include "io/import/formats/morinus/morinus_importer.h"
#include "io/import/import_error.h"

#include <cstdio>
#include <cstdlib>

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    LegacyMarkerReader reader(bytes);
    try {
        for (int i = 0; i < 8; ++i) {
            const qint64 before = reader.position();
            (data[0] >> i) & 1 ? void(reader.readInt()) : void(reader.readString());
            if (reader.position() < before)
                std::abort();
        }
    } catch (const FormatError&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "not a format error: %s\n", e.what());
        std::abort();
    }
    const ZoneLookup zone = [](const GeoPosition&) { return QStringLiteral("Europe/Budapest"); };
    try {
        MorinusHoroscopeImporter::parse(bytes, QStringLiteral("/f/x.hor"), zone);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "escaped the importer: %s\n", e.what());
        std::abort();
    }
    return 0;
}
