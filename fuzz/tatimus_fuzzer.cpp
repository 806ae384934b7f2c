// One input split into the six files of a Tatimus database (the first six bytes give their
// lengths in hundreds of bytes, the rest is cut in turn), joined by the importer: a refused file is a format error; any other
// failure, and a chart that would reach the store with a place it refuses, is a finding.
#include "import_fuzz.h"
#include "io/import/formats/tatimus/tatimus_importer.h"

#include <QHash>
#include <algorithm>

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    return fuzz::importCharts(
        fuzz::bytes(data, size), [](const QByteArray& bytes, QStringList&, const ZoneLookup& zone) {
            QHash<QString, QByteArray> files;
            qsizetype at = 6;
            const char* const names[] = {"adb", "ees", "ese", "fec", "hel", "meg"};
            for (int i = 0; i < 6; ++i) {
                const qsizetype length = bytes.size() > i ? qsizetype(quint8(bytes[i])) * 100 : 0;
                files.insert(QLatin1String(names[i]), bytes.mid(at, length));
                at = std::min(bytes.size(), at + length);
            }
            return TatimusHoroscopeImporter::parse(QStringLiteral("/f/X.ADB"), files, zone);
        });
}
