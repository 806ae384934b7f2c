#include "storage/derived_rows.h"

#include "calc/calc.h"
#include "calc/threads.h"
#include "core/db.h"
#include "core/log.h"
#include "storage/chart_list_reader.h"
#include "storage/horoscope.h"
#include "storage/horoscope_store.h"
#include "storage/horoscopes.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <atomic>

namespace orvelle {

CalculationResult DerivedRows::compute(const RadixHoroscope& chart)
{
    return Calc::radixFromHoroscope(chart.chartFields(), false, false);
}

struct DerivedRows::Computation::Shares {
    std::atomic<int> next{0};
    std::atomic<int> done{0};
};

DerivedRows::Computation::Computation(QList<RadixHoroscopePtr> charts, const QString& what,
                                      std::function<bool()> cancelled)
    : m_charts(std::move(charts)), m_shares(std::make_unique<Shares>()), m_group(std::make_unique<TaskGroup>())
{
    const int total = int(m_charts.size());
    auto computeShare = [charts = m_charts, shares = m_shares.get(), what, cancelled, total] {
        for (int i = shares->next++; i < total; i = shares->next++) {
            if (cancelled && cancelled())
                return;
            RadixHoroscope& chart = *charts[i];
            try {
                chart.result = compute(chart);
            } catch (const std::exception& e) {
                chart.result.reset();
                qCWarning(lcStorage).noquote() << QStringLiteral("%1: chart \"%2\" stored without search rows: %3")
                                                      .arg(what, chart.name(), QString::fromUtf8(e.what()));
            }
            ++shares->done;
        }
    };
    // A thread is worth its start from a few dozen charts on.
    constexpr int kChartsPerThread = 64;
    const int threads = std::clamp(total / kChartsPerThread, 1, std::min(usableCores(), 4));
    for (int t = 0; t < threads; ++t)
        m_group->run(computeShare);
}

DerivedRows::Computation::~Computation() = default;

void DerivedRows::Computation::wait(const Progress& progress)
{
    const int total = int(m_charts.size());
    m_group->wait([&] {
        if (progress)
            progress(m_shares->done.load(), total);
    });
    if (progress)
        progress(m_shares->done.load(), total);
}

void DerivedRows::computeAll(const QList<RadixHoroscopePtr>& charts, const QString& what,
                             const std::function<bool()>& cancelled, const Progress& progress)
{
    Computation(charts, what, cancelled).wait(progress);
}

QList<qint64> DerivedRows::missing()
{
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Statement q(db, "SELECT id FROM horoscopes h WHERE NOT EXISTS "
                            "(SELECT 1 FROM planet_positions p WHERE p.horoscope_id = h.id) OR NOT EXISTS "
                            "(SELECT 1 FROM house_lord_positions l WHERE l.horoscope_id = h.id) ORDER BY id");
    QList<qint64> ids;
    while (q.executeStep())
        ids << q.getColumn(0).getInt64();
    return ids;
}

int DerivedRows::fill(const QList<qint64>& ids, const std::function<bool()>& cancelled)
{
    struct Computed {
        qint64 id;
        QString name;
        CalculationResult result;
    };
    // The list's records carry all that the computation reads, for many charts on one connection.
    const QList<RadixHoroscopePtr> charts = ChartListReader::readIds(ids, QStringLiteral("Search rows"));
    QList<Computed> computed;
    computed.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (cancelled && cancelled())
            return 0;
        if (!charts.value(i))
            continue; // gone meanwhile, or a row no chart can be made of (logged)
        try {
            computed.append({ids[i], charts[i]->name(), compute(*charts[i])});
        } catch (const std::exception& e) {
            qCWarning(lcStorage).noquote()
                << QStringLiteral("Chart %1 left without search rows: %2").arg(ids[i]).arg(QString::fromUtf8(e.what()));
        }
    }
    if (computed.isEmpty() || (cancelled && cancelled()))
        return 0;

    // A write of this program's own: a file found sound before it is vouched for after it, and
    // one written during the check ahead is not taken for a change by other hands.
    const HoroscopeStore::OwnWrite own;
    SQLite::Database db = Horoscopes::open();
    // Reads first, so it takes the write lock at once (see the save).
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    // What each chart lacks now: a chart with planet rows (its own or the sync's) keeps them and
    // gets its house lords alone.
    SQLite::Statement still(db, "SELECT EXISTS (SELECT 1 FROM planet_positions p WHERE p.horoscope_id = h.id), "
                                "EXISTS (SELECT 1 FROM house_lord_positions l WHERE l.horoscope_id = h.id) "
                                "FROM horoscopes h WHERE h.id = ?");
    QList<HoroscopeStore::DerivedRowsOf> rows;
    for (const Computed& c : computed) {
        still.bind(1, static_cast<int64_t>(c.id));
        if (still.executeStep()) {
            const bool planets = still.getColumn(0).getInt() != 0;
            const bool lords = still.getColumn(1).getInt() != 0;
            if (!planets || !lords)
                rows.append({c.id, c.name, &c.result, planets});
        }
        still.reset();
    }
    HoroscopeStore::writeDerivedRows(db, rows);
    transaction.commit();
    return int(rows.size());
}

} // namespace orvelle
