#pragma once
// The rows the detailed search reads of a stored chart (houses, planets, house lords, aspects,
// patterns), for charts that reach the store without a computation: an import computes its
// charts for them, and the charts stored before a save wrote them all get theirs once, at a
// later start.
#include "core/chart/calculation_result.h"

#include <QList>
#include <functional>

namespace orvelle {

class RadixHoroscope;

class DerivedRows {
public:
    // The computation whose rows a save writes, as the wheel computes the chart, without the
    // fixed stars and the mundane correction that no row holds. Throws what the computation
    // throws.
    static CalculationResult compute(const RadixHoroscope& chart);

    // The stored charts that have no planet rows or no house-lord rows, in id order.
    static QList<qint64> missing();

    // Reads, computes and stores the rows of each chart of `ids` that still has none (a chart
    // saved meanwhile has its own by then), in one transaction; a chart that has planet rows but
    // no house-lord rows gets those alone. A chart that cannot be opened
    // or computed is logged and passed over. Between charts `cancelled` is asked: once it says
    // so, nothing more is computed and nothing is written. Returns how many charts got rows.
    // Meant for a few dozen charts at a time: their results are held until the write.
    static int fill(const QList<qint64>& ids, const std::function<bool()>& cancelled = {});
};

} // namespace orvelle
