// The CSV that mdb-export prints of an .mdb table through its importer: a refused file is a format error; any other
// failure, and a chart that would reach the store with a place it refuses, is a finding.
#include "import_fuzz.h"
#include "io/import/formats/urano_millenium/urano_millenium_importer.h"

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    return fuzz::importCharts(
        fuzz::bytes(data, size),
        [](const QByteArray& bytes, QStringList& problems, const ZoneLookup& zone) {
            return UranoMilleniumHoroscopeImporter::parseTable(bytes, QStringLiteral("/f/x.mdb"), problems, zone);
        });
}
