#include "io/import/imported_charts_save.h"

#include "core/errors.h"
#include "storage/derived_rows.h"

namespace orvelle {

namespace {

void stopWhenCancelled(const std::function<bool()>& cancelled)
{
    if (cancelled && cancelled())
        throw Error(QStringLiteral("The import was cancelled before it was saved"));
}

} // namespace

void ImportedChartsSave::save(const QList<RadixHoroscopePtr>& charts, const std::function<bool()>& cancelled,
                              const Progress& progress)
{
    // The charts are computed side by side; the write that follows is one transaction.
    DerivedRows::computeAll(charts, QStringLiteral("Import"), cancelled, progress);
    stopWhenCancelled(cancelled);
    RadixHoroscope::saveAll(charts);
}

} // namespace orvelle
