// A whole .sol file through its importer: a refused file is a format error; any other
// failure, and a chart that would reach the store with a place it refuses, is a finding.
#include "import_fuzz.h"
#include "io/import/formats/sym_solon/sym_solon_importer.h"

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    return fuzz::importCharts(
        fuzz::bytes(data, size),
        [](const QByteArray& bytes, QStringList&, const ZoneLookup& zone) {
            return SymSolonHoroscopeImporter::parse(bytes, QStringLiteral("/f/x.sol"), zone);
        });
}
