// A whole .chw file through its importer: a refused file is a format error; any other
// failure, and a chart that would reach the store with a place it refuses, is a finding.
#include "import_fuzz.h"
#include "io/import/formats/timepassages/timepassages_importer.h"

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    return fuzz::importCharts(
        fuzz::bytes(data, size),
        [](const QByteArray& bytes, QStringList& problems, const ZoneLookup& zone) {
            return TimePassagesHoroscopeImporter::parse(bytes, QStringLiteral("/f/x.chw"), problems, zone);
        });
}
