// A whole .chd file through its importer: a file of the wrong size is a format error, records
// that fail become problem lines, nothing else may escape, and no chart reaches the list with a place the store refuses as importable.
#include "import_fuzz.h"
#include "io/import/formats/janus6/janus6_importer.h"

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    return fuzz::importCharts(
        fuzz::bytes(data, size),
        [](const QByteArray& bytes, QStringList& problems, const ZoneLookup& zone) {
            return Janus6HoroscopeImporter::parse(bytes, QStringLiteral("/f/x.chd"), problems, zone);
        }, {true, false, "a record's failure escaped"});
}
