#pragma once
// Saving the charts an import chose: each one computed first, so that it is stored with the
// rows the detailed search reads, as a typed chart is; all in one transaction, a batch at a time.
#include "storage/horoscope.h"

#include <QList>
#include <functional>

namespace orvelle {

class ImportedChartsSave {
public:
    // Charts computed so far, of all.
    using Progress = std::function<void(int done, int total)>;

    // Stores a copy of each chart with its computed result, in one transaction, and returns the
    // ids they were stored under, in the list's order; the charts themselves are left as they
    // are, so it may run off the UI thread on charts that nothing changes meanwhile. The copies
    // are made, computed and written a batch at a time while the next batch computes, so an
    // import holds two batches, whatever its size. A chart that cannot be computed is saved
    // without rows (logged). `cancelled` is asked between batches: once it says so nothing is
    // stored and an Error says why.
    static QList<qint64> save(const QList<RadixHoroscopePtr>& charts, const std::function<bool()>& cancelled = {},
                              const Progress& progress = {});
};

} // namespace orvelle
