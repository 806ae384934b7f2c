#pragma once
// Saving the charts an import chose: each one computed first, so that it is stored with the
// rows the detailed search reads, as a typed chart is; then all in one transaction.
#include "storage/horoscope.h"

#include <QList>
#include <functional>

namespace orvelle {

class ImportedChartsSave {
public:
    // Charts computed so far, of all.
    using Progress = std::function<void(int done, int total)>;

    // Computes each chart's result into it and saves the list with RadixHoroscope::saveAll. A
    // chart that cannot be computed is saved without rows (logged). `cancelled` is asked
    // between charts: once it says so the save is not made and an Error says why. Call it on
    // copies when off the UI thread.
    static void save(const QList<RadixHoroscopePtr>& charts, const std::function<bool()>& cancelled = {},
                     const Progress& progress = {});
};

} // namespace orvelle
