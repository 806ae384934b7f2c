#include "io/import/imported_charts_save.h"

#include "core/errors.h"
#include "storage/derived_rows.h"

#include <algorithm>
#include <memory>

namespace orvelle {

namespace {

// Enough charts to keep four threads busy while the batch before is written; few enough that
// the results held stay a few megabytes.
constexpr qsizetype kImportBatch = 256;

void stopWhenCancelled(const std::function<bool()>& cancelled)
{
    if (cancelled && cancelled())
        throw Error(QStringLiteral("The import was cancelled before it was saved"));
}

} // namespace

QList<qint64> ImportedChartsSave::save(const QList<RadixHoroscopePtr>& charts, const std::function<bool()>& cancelled,
                                       const Progress& progress)
{
    const qsizetype total = charts.size();
    QList<qint64> ids;
    ids.reserve(total);
    qsizetype copied = 0;
    int computedBefore = 0;
    std::unique_ptr<DerivedRows::Computation> computing;
    const auto computeNext = [&] {
        if (copied >= total)
            return;
        QList<RadixHoroscopePtr> copies;
        copies.reserve(std::min(kImportBatch, total - copied));
        // Not make_shared: the save keeps a weak reference to each chart up to its commit, which
        // would keep the whole block of a chart made together with its count.
        for (const qsizetype end = std::min(total, copied + kImportBatch); copied < end; ++copied)
            copies << RadixHoroscopePtr(new RadixHoroscope(*charts[copied]));
        computing = std::make_unique<DerivedRows::Computation>(std::move(copies), QStringLiteral("Import"), cancelled);
    };
    // The batch being written; its ids are taken when the next one is asked for.
    QList<RadixHoroscopePtr> writing;
    computeNext();
    RadixHoroscope::saveBatches([&] {
        for (const RadixHoroscopePtr& chart : std::as_const(writing))
            ids << *chart->id;
        writing.clear();
        if (computing) {
            computing->wait([&](int done, int) {
                if (progress)
                    progress(computedBefore + done, int(total));
            });
            writing = computing->charts();
            computedBefore += int(writing.size());
            computing.reset();
        }
        stopWhenCancelled(cancelled);
        computeNext();
        return writing;
    });
    return ids;
}

} // namespace orvelle
