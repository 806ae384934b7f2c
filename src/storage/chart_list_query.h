#pragma once
// The chart list's SQL from a filter map (the tag filter and the grouped detailed search).
//
// The SQL text is assembled only from constant fragments of this file; every value of the
// filter, and every number computed from one, travels as a bound parameter. A filter that
// cannot be read is an Error before any SQL runs.
#include "core/json_fwd.h"

#include <QList>
#include <QString>
#include <cstddef>
#include <variant>

struct sqlite3_stmt;

namespace orvelle {

using SqlValue = std::variant<std::nullptr_t, qint64, double, QString>;

// SQL text with its parameters, in the order of their "?" in the text.
struct SqlText {
    QString sql;
    QList<SqlValue> params;

    bool isEmpty() const { return sql.isEmpty(); }
};

class ChartListQuery {
public:
    // The clauses of the filter joined with " AND " (empty when it filters nothing).
    static SqlText where(const Json& filter);
    // The statement of the chart list: one row per matching chart, in no particular order.
    static SqlText select(const Json& filter);
    // The same charts with only what orders them: id, name and date-time.
    static SqlText selectOrder(const Json& filter);
    // Clauses whose charts together are exactly where(filter)'s, at most `most` of them: a filter
    // whose top is an OR of terms gives its terms (several to a clause when there are more),
    // each of which can then be read on a connection of its own; any other filter gives
    // where(filter) alone.
    static QList<SqlText> alternatives(const Json& filter, qsizetype most);
    // select and selectOrder for a clause of where's or alternatives' (empty: every chart).
    static SqlText selectWhere(const SqlText& clauses);
    static SqlText selectOrderWhere(const SqlText& clauses);
    // The statement of the chart list for the charts of these ids (select's columns).
    static SqlText selectIds(const QList<qint64>& ids);
    // The list is ordered by this key of the name, then by date-time, then by id.
    static QString sortKey(const QString& name);

    // Binds the parameters to positions 1, 2, ...
    static void bind(sqlite3_stmt* statement, const QList<SqlValue>& params);
};

} // namespace orvelle
