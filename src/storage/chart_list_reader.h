#pragma once
// Runs the chart list's statement and turns its rows into light chart records.
#include "storage/chart_list_query.h"
#include "storage/horoscope.h"

#include <QList>
#include <QStringList>

namespace orvelle {

// The chart list's order without its records: each chart's id and name, in the list's order,
// and whether it has tags.
struct ChartListOrder {
    QList<qint64> ids;
    QStringList names;
    QList<bool> tagged;
};

class ChartListReader {
public:
    enum class Order { byName, asSelected };
    // Whether the statement selects every chart: only then is a long list worth reading in
    // parts, as a filter may select a handful out of a long table.
    enum class Span { filtered, wholeTable };

    // The charts the statement selects (ChartListQuery::select), each with its tags, ordered
    // by ChartListQuery::sortKey of the name, then the stored date-time, then the id (or in the
    // statement's own order, for a statement that orders its rows). Opens
    // and closes its own connection; SQLite errors pass as SQLite::Exception. A row whose values
    // make no chart (a place off the globe, an unknown zone rule, a date out of range or not a
    // number, a whole number beyond its column) is left out with one log line naming the list
    // and its id; RadixHoroscope::open refuses the same rows.
    static QList<RadixHoroscopePtr> read(const SqlText& query, const QString& listName = QStringLiteral("Chart list"),
                                         Order order = Order::byName, Span span = Span::filtered);

    // The charts any of the statements selects (ChartListQuery::alternatives, each made a select),
    // a chart selected by several once, as read gives them in name order.
    static QList<RadixHoroscopePtr> readAny(const QList<SqlText>& queries,
                                            const QString& listName = QStringLiteral("Chart list"));

    // The order read gives the charts the statement (ChartListQuery::selectOrder) selects, at a
    // fraction of the records' cost. A row that read leaves out is listed here.
    static ChartListOrder readOrder(const SqlText& query, Span span = Span::filtered);
    // readOrder of the charts any of the statements (ChartListQuery::selectOrder's columns) selects,
    // each chart once.
    static ChartListOrder readOrderAny(const QList<SqlText>& queries);
    // The records of the charts of these ids, each at its id's place; null for an id that is not
    // stored or whose row read leaves out (logged as read logs it).
    static QList<RadixHoroscopePtr> readIds(const QList<qint64>& ids, const QString& listName = QStringLiteral("Chart list"));
};

} // namespace orvelle
