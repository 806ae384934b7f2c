// A whole .hor file through its importer, with the same bytes as its event-type file: a refused file is a format error; any other
// failure, and a chart that would reach the store with a place it refuses, is a finding.
#include "import_fuzz.h"
#include "io/import/formats/placidus/placidus_importer.h"

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    return fuzz::importCharts(
        fuzz::bytes(data, size),
        [](const QByteArray& bytes, QStringList&, const ZoneLookup& zone) {
            return PlacidusHoroscopeImporter::parse(bytes, QStringLiteral("/f/x.hor"), bytes, zone);
        });
}
