#include "io/import/imported_charts_save.h"

#include "calc/threads.h"
#include "core/errors.h"
#include "core/log.h"
#include "storage/derived_rows.h"

#include <algorithm>
#include <atomic>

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
    const int total = int(charts.size());
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    auto computeShare = [&] {
        for (int i = next++; i < total; i = next++) {
            if (cancelled && cancelled())
                return;
            RadixHoroscope& chart = *charts[i];
            try {
                chart.result = DerivedRows::compute(chart);
            } catch (const std::exception& e) {
                chart.result.reset();
                qCWarning(lcIo).noquote() << QStringLiteral("Imported chart \"%1\" saved without search rows: %2")
                                                 .arg(chart.name(), QString::fromUtf8(e.what()));
            }
            ++done;
        }
    };
    // The charts are computed side by side; the write that follows is one transaction.
    constexpr int kChartsPerThread = 64;
    const int threads = std::clamp(total / kChartsPerThread, 1, std::min(usableCores(), 4));
    {
        TaskGroup group;
        for (int t = 0; t < threads; ++t)
            group.run(computeShare);
        group.wait([&] {
            if (progress)
                progress(done.load(), total);
        });
    }
    if (progress)
        progress(done.load(), total);
    stopWhenCancelled(cancelled);
    RadixHoroscope::saveAll(charts);
}

} // namespace orvelle
