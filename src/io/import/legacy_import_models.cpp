#include "io/import/legacy_import_models.h"

namespace orvelle {

void HoroscopeImportBatch::add(const QList<ImportedChart>& read)
{
    for (const ImportedChart& chart : read) {
        charts.append(chart);
        problems.append(chart.notices);
    }
}

int LegacyImportResult::importableCount() const
{
    int n = 0;
    for (const ImportedChart& c : charts)
        n += c.importable ? 1 : 0;
    return n;
}

ImportContext ImportContext::standard()
{
    return {[](const GeoPosition& position) { return position.toTimeZoneName(); }, {}};
}

} // namespace orvelle
