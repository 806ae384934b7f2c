// A whole .jie file through its importer: records that fail become problem lines, nothing
// else may escape, and no chart reaches the list with a place the store refuses as importable.
#include "import_fuzz.h"
#include "io/import/formats/janus4/janus4_importer.h"

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    return fuzz::importCharts(
        fuzz::bytes(data, size),
        [](const QByteArray& bytes, QStringList& problems, const ZoneLookup& zone) {
            return Janus4HoroscopeImporter::parse(bytes, QStringLiteral("/f/x.jie"), problems, zone);
        }, {false, false, "a record's failure escaped"});
}
