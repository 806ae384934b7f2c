// A whole .asd file through its importer: a refused collection is a format error, sheets that
// fail become problem lines, nothing else may escape, and no importable chart has a place the
// store refuses.
#include "import_fuzz.h"
#include "io/import/astrosky/astro_sky_importer.h"

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    return fuzz::importCharts(
        fuzz::bytes(data, size),
        [](const QByteArray& bytes, QStringList& problems, const ZoneLookup& zone) {
            return AstroSkyHoroscopeImporter::parse(bytes, QStringLiteral("/f/x.asd"), problems, zone);
        }, {true, false, "a record's failure escaped"});
}
