// The same bytes as a whole .SFcht collection and as a .dat list through the Solar Fire readers: a refused file is a format error; any other
// failure, and a chart that would reach the store with a place it refuses, is a finding.
#include "import_fuzz.h"
#include "io/import/formats/solar_fire/solar_fire_importer.h"

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    return fuzz::importCharts(
        fuzz::bytes(data, size), [](const QByteArray& bytes, QStringList& problems, const ZoneLookup& zone) {
            QList<ImportedChart> charts =
                SolarFireImportedDatHoroscopeImporter::parse(bytes, QStringLiteral("/f/x.dat"), problems, zone);
            try {
                charts += SolarFire8HoroscopeImporter::parse(bytes, QStringLiteral("/f/x.sfcht"), problems, zone);
            } catch (const FormatError&) {
            }
            return charts;
        });
}
