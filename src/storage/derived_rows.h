#pragma once
// The rows the detailed search reads of a stored chart (houses, planets, house lords, aspects,
// patterns), for charts that reach the store without a computation: an import computes its
// charts for them, and the charts stored before a save wrote them all get theirs once, at a
// later start.
#include "core/chart/calculation_result.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace orvelle {

class RadixHoroscope;
class TaskGroup;

class DerivedRows {
public:
    // The computation whose rows a save writes, as the wheel computes the chart, without the
    // fixed stars and the mundane correction that no row holds. Throws what the computation
    // throws.
    static CalculationResult compute(const RadixHoroscope& chart);

    using Progress = std::function<void(int done, int total)>;

    // Computes each chart's result into it, side by side on as many threads as the count is
    // worth, while the caller goes on with other work; wait (or the end of the object) waits
    // for the rest. The tasks compute with the engine context of the thread that made it. A
    // chart that cannot be computed is left without a result (logged, with `what` naming the
    // work). `cancelled` is asked between charts: once it says so, the rest are left as they
    // are. The caller leaves the charts alone until the wait.
    class Computation {
    public:
        Computation(QList<std::shared_ptr<RadixHoroscope>> charts, const QString& what,
                    std::function<bool()> cancelled = {});
        ~Computation();
        Computation(const Computation&) = delete;
        Computation& operator=(const Computation&) = delete;
        // `progress` is told on the calling thread how many are done, of all.
        void wait(const Progress& progress = {});
        const QList<std::shared_ptr<RadixHoroscope>>& charts() const { return m_charts; }

    private:
        struct Shares;
        QList<std::shared_ptr<RadixHoroscope>> m_charts;
        std::unique_ptr<Shares> m_shares;
        std::unique_ptr<TaskGroup> m_group;
    };
    // The same, waited for at once.
    static void computeAll(const QList<std::shared_ptr<RadixHoroscope>>& charts, const QString& what,
                           const std::function<bool()>& cancelled = {}, const Progress& progress = {});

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
