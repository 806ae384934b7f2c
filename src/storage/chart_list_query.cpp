#include "storage/chart_list_query.h"

#include "core/enums.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/text/string_extension.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>
#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {

[[noreturn]] void fail(const QString& what)
{
    throw Error(QStringLiteral("Invalid search filter: %1").arg(what));
}

QString keyName(const char* key) { return QStringLiteral("\"%1\"").arg(QLatin1String(key)); }

// A list or a map is named by its kind: written out it could be nested deep enough to exhaust
// the stack.
QString shown(const Json& value)
{
    if (value.is_structured())
        return QString::fromUtf8(value.type_name());
    return QString::fromStdString(value.dump());
}

bool flag(const Json& map, const char* key)
{
    const Json* v = json::field(map, key);
    if (!v)
        return false;
    if (!v->is_boolean())
        fail(QStringLiteral("%1 must be true or false, not %2").arg(keyName(key), shown(*v)));
    return v->get<bool>();
}

QString optionalText(const Json& map, const char* key)
{
    const Json* v = json::field(map, key);
    if (!v)
        return {};
    if (!v->is_string())
        fail(QStringLiteral("%1 must be a text, not %2").arg(keyName(key), shown(*v)));
    return QString::fromStdString(v->get<std::string>());
}

const Json& required(const Json& map, const char* key, const QString& type)
{
    const Json* v = json::field(map, key);
    if (!v)
        fail(QStringLiteral("the %1 condition has no %2").arg(type, keyName(key)));
    return *v;
}

// A text or a number, bound as it is (the columns' affinity compares "10" and 10 alike).
SqlValue scalar(const Json& value, const char* key)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return qint64(value.get<std::int64_t>());
    if (value.is_number_float())
        return value.get<double>();
    fail(QStringLiteral("%1 must be a text or a number, not %2").arg(keyName(key), shown(value)));
}

double numberOf(const Json& value, const char* key)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    fail(QStringLiteral("%1 is not a number: %2").arg(keyName(key), shown(value)));
}

qint64 integerOf(const Json& value, const char* key)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15)
            return qint64(d);
    } else if (value.is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    fail(QStringLiteral("%1 is not a whole number: %2").arg(keyName(key), shown(value)));
}

// The zodiac letter of the sign whose decan value the condition holds.
QString decanSign(const Json& value)
{
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        for (const Decade d : Decade::values())
            if (d.value() == text)
                return d.toZodiac().value();
    }
    fail(QStringLiteral("\"decade\" is not a decan: %1").arg(shown(value)));
}

// Index 0..11 of a sign letter; 0 when it names no sign.
int signIndex(const QString& letter)
{
    for (const Zodiac z : Zodiac::values())
        if (z.value() == letter)
            return z.index();
    return 0;
}

SqlText sqlText(const char* sql) { return {QString::fromLatin1(sql), {}}; }

SqlText& operator<<(SqlText& out, const char* sql)
{
    out.sql += QLatin1String(sql);
    return out;
}
SqlText& operator<<(SqlText& out, const SqlText& part)
{
    out.sql += part.sql;
    out.params += part.params;
    return out;
}
SqlText& operator<<(SqlText& out, const SqlValue& param)
{
    out.sql += QLatin1Char('?');
    out.params.append(param);
    return out;
}

// A chain of this many terms stays flat; SQLite nests "a AND b AND c ..." one level per term, and
// stops at an expression depth of 1000.
constexpr qsizetype kFlatTerms = 32;

SqlText joinedRange(const QList<SqlText>& parts, qsizetype from, qsizetype to, bool useOr)
{
    SqlText out = sqlText("(");
    if (to - from <= kFlatTerms) {
        for (qsizetype i = from; i < to; ++i) {
            if (i > from)
                out << (useOr ? " OR " : " AND ");
            out << parts[i];
        }
    } else {
        // Longer chains are halved, so a wide group nests only logarithmically deep.
        const qsizetype middle = from + (to - from) / 2;
        out << joinedRange(parts, from, middle, useOr) << (useOr ? " OR " : " AND ")
            << joinedRange(parts, middle, to, useOr);
    }
    return out << ")";
}

SqlText joined(const QList<SqlText>& parts, bool useOr) { return joinedRange(parts, 0, parts.size(), useOr); }

// --- conditions ------------------------------------------------------------------------------

// planetInHouse, planetInZodiac, planetInDecade: column is "house", "zodiac" or "decade".
SqlText planetCondition(const Json& c, const char* column, const SqlValue& value, bool negate)
{
    SqlText out;
    const Json* planet = json::field(c, "planet");
    if (planet) {
        out << "h.id IN (SELECT horoscope_id FROM planet_positions WHERE planet = " << scalar(*planet, "planet")
            << " AND " << column << (negate ? " <> " : " = ") << value << ")";
    } else if (!negate) {
        out << "h.id IN (SELECT horoscope_id FROM planet_positions WHERE " << column << " = " << value
            << " AND planet NOT IN ('L', 'n', 'o'))";
    } else {
        // Charts with planet rows, none of which (nodes and angles aside) matches. Written
        // without a correlated subquery, which would run once per planet row of every chart.
        out << "h.id IN (SELECT horoscope_id FROM planet_positions WHERE horoscope_id NOT IN (SELECT horoscope_id "
               "FROM planet_positions WHERE "
            << column << " = " << value << " AND planet NOT IN ('L', 'n', 'o')))";
    }
    return out;
}

// housePosition, houseInDecade: column is "zodiac" or "decade".
SqlText houseCondition(const Json& c, const char* column, const SqlValue& value, bool negate)
{
    SqlText out;
    const Json* house = json::field(c, "house");
    if (house) {
        out << "h.id IN (SELECT horoscope_id FROM house_positions WHERE house = " << scalar(*house, "house")
            << " AND " << column << (negate ? " <> " : " = ") << value << ")";
    } else if (!negate) {
        out << "h.id IN (SELECT horoscope_id FROM house_positions WHERE " << column << " = " << value << ")";
    } else {
        out << "h.id IN (SELECT horoscope_id FROM house_positions WHERE horoscope_id NOT IN (SELECT horoscope_id "
               "FROM house_positions WHERE "
            << column << " = " << value << "))";
    }
    return out;
}

// h.id IN (SELECT horoscope_id FROM <table> WHERE <subject> AND (<condition>)), and its negations.
// A costly condition (a span, evaluated per position row) is asked per chart instead: through the
// horoscope_id index it reads only that chart's rows, stops at the first match, and is not asked
// at all for charts an earlier AND term has already ruled out.
SqlText subquery(const char* table, const SqlText& subject, const SqlText& condition, bool negate, bool anySubject,
                 bool perChart = false)
{
    SqlText out;
    if (perChart) {
        out << (negate && anySubject ? "NOT EXISTS" : "EXISTS") << " (SELECT 1 FROM " << table
            << " WHERE horoscope_id = h.id AND " << subject;
        if (!negate)
            out << " AND (" << condition << "))";
        else
            out << (anySubject ? " AND COALESCE((" : " AND NOT COALESCE((") << condition << "), 0))";
        return out;
    }
    if (!negate)
        out << "h.id IN (SELECT horoscope_id FROM " << table << " WHERE " << subject << " AND (" << condition << "))";
    else if (anySubject)
        out << "h.id NOT IN (SELECT horoscope_id FROM " << table << " WHERE " << subject << " AND COALESCE(("
            << condition << "), 0))";
    else
        out << "h.id IN (SELECT horoscope_id FROM " << table << " WHERE " << subject << " AND NOT COALESCE(("
            << condition << "), 0))";
    return out;
}

constexpr const char* degreeInSign = "(position - 30 * CAST(position / 30 AS INTEGER))";
constexpr const char* longitude =
    "((CASE zodiac WHEN 'a' THEN 0 WHEN 'b' THEN 1 WHEN 'c' THEN 2 WHEN 'd' THEN 3 WHEN 'e' THEN 4 "
    "WHEN 'f' THEN 5 WHEN 'g' THEN 6 WHEN 'h' THEN 7 WHEN 'i' THEN 8 WHEN 'j' THEN 9 WHEN 'k' THEN 10 "
    "WHEN 'l' THEN 11 ELSE 0 END) * 30 + (position - 30 * CAST(position / 30 AS INTEGER)))";

SqlText spanCondition(const Json& c)
{
    const QString mode = optionalText(c, "mode");
    SqlText out;
    if (mode == QLatin1String("gt") || mode == QLatin1String("lt")) {
        const Json& zodiac = required(c, "fromZodiac", QStringLiteral("span"));
        const double deg = numberOf(required(c, "fromDeg", QStringLiteral("span")), "fromDeg");
        out << "zodiac = " << scalar(zodiac, "fromZodiac") << " AND " << degreeInSign
            << (mode == QLatin1String("gt") ? " > " : " < ") << SqlValue(deg);
        return out;
    }
    const double from = signIndex(optionalText(c, "fromZodiac")) * 30
        + numberOf(required(c, "fromDeg", QStringLiteral("span")), "fromDeg");
    const double to = signIndex(optionalText(c, "toZodiac")) * 30
        + numberOf(required(c, "toDeg", QStringLiteral("span")), "toDeg");
    if (from <= to)
        out << longitude << " BETWEEN " << SqlValue(from) << " AND " << SqlValue(to);
    else
        out << "(" << longitude << " >= " << SqlValue(from) << " OR " << longitude << " <= " << SqlValue(to) << ")";
    return out;
}

SqlText conditionSql(const Json& c)
{
    if (!c.is_object())
        fail(QStringLiteral("a condition must be a map, not %1").arg(shown(c)));
    const QString type = optionalText(c, "type");
    const bool negate = flag(c, "negate");

    if (type == QLatin1String("planetInHouse")) {
        const Json& house = required(c, "house", type);
        return planetCondition(c, "house", scalar(house, "house"), negate);
    }
    if (type == QLatin1String("planetInZodiac"))
        return planetCondition(c, "zodiac", scalar(required(c, "zodiac", type), "zodiac"), negate);
    if (type == QLatin1String("planetInDecade"))
        return planetCondition(c, "decade", decanSign(required(c, "decade", type)), negate);
    if (type == QLatin1String("housePosition"))
        return houseCondition(c, "zodiac", scalar(required(c, "zodiac", type), "zodiac"), negate);
    if (type == QLatin1String("houseInDecade"))
        return houseCondition(c, "decade", decanSign(required(c, "decade", type)), negate);

    if (type == QLatin1String("tag")) {
        const QString tag = optionalText(c, "tag");
        if (tag.isEmpty())
            return {};
        // The same comparison as the tag filter, so a tag found there is found here too.
        SqlText out;
        out << (negate ? "h.id NOT IN" : "h.id IN")
            << " (SELECT horoscope_id FROM tags WHERE TRIM(IFNULL(tag, '')) COLLATE LOCALIZED = " << SqlValue(tag)
            << ")";
        return out;
    }
    if (type == QLatin1String("aspectPattern")) {
        SqlText out;
        out << (negate ? "h.id NOT IN" : "h.id IN") << " (SELECT horoscope_id FROM aspect_patterns WHERE pattern = "
            << scalar(required(c, "pattern", type), "pattern") << ")";
        return out;
    }
    if (type == QLatin1String("planetRange")) {
        const Json* planet = json::field(c, "planet");
        const bool any = !planet || (planet->is_string() && planet->get<std::string>().empty());
        SqlText subject;
        if (any)
            subject << "planet NOT IN ('L', 'n', 'o')";
        else
            subject << "planet = " << scalar(*planet, "planet");
        return subquery("planet_positions", subject, spanCondition(c), negate, any, true);
    }
    if (type == QLatin1String("houseRange")) {
        const Json* house = json::field(c, "house");
        SqlText subject;
        if (!house)
            subject << "1 = 1";
        else
            subject << "house = " << SqlValue(integerOf(*house, "house"));
        return subquery("house_positions", subject, spanCondition(c), negate, !house, true);
    }
    if (type == QLatin1String("houseLordInHouse")) {
        SqlText subject;
        subject << "house = " << SqlValue(integerOf(required(c, "lordOf", type), "lordOf"));
        SqlText condition;
        if (const Json* inHouse = json::field(c, "inHouse"))
            condition << "in_house = " << SqlValue(integerOf(*inHouse, "inHouse"));
        else
            condition << "in_house IS NULL";
        return subquery("house_lord_positions", subject, condition, negate, false);
    }
    if (type == QLatin1String("planetAspect")) {
        const Json* p1 = json::field(c, "planet1");
        const Json* p2 = json::field(c, "planet2");
        if (!p1 && !p2)
            return {};
        SqlText subject;
        if (p1 && p2) {
            const SqlValue a = scalar(*p1, "planet1");
            const SqlValue b = scalar(*p2, "planet2");
            subject << "((planet1 = " << a << " AND planet2 = " << b << ") OR (planet1 = " << b << " AND planet2 = "
                    << a << "))";
        } else {
            const SqlValue p = p1 ? scalar(*p1, "planet1") : scalar(*p2, "planet2");
            subject << "(planet1 = " << p << " OR planet2 = " << p << ")";
        }
        SqlText condition;
        condition << "aspect = " << scalar(required(c, "aspect", type), "aspect");
        return subquery("aspects", subject, condition, negate, false);
    }
    // A condition the list cannot evaluate would silently widen the result to every chart.
    fail(QStringLiteral("unknown condition type %1").arg(shown(c.value("type", Json()))));
}

const Json& listOf(const Json& map, const char* key)
{
    static const Json empty = Json::array();
    const Json* v = json::field(map, key);
    if (!v)
        return empty;
    if (!v->is_array())
        fail(QStringLiteral("%1 must be a list, not %2").arg(keyName(key), shown(*v)));
    return *v;
}

// Groups nest at most this deep below an entry of "logicGroups" (depth 0). The detailed search
// builds three levels; a stored or imported tree may hold more, up to this.
constexpr int kMaxGroupDepth = 32;
// Trees up to the detailed search's depth are written as they stand.
constexpr int kBuilderDepth = 3;
// SQLite's default SQLITE_MAX_VARIABLE_NUMBER, less a margin for the list's own parameters.
constexpr qsizetype kMaxBoundValues = 32000;

bool isGroup(const Json& item);

// The depth of the deepest group in the subtree of a group at the given depth; an error past the
// limit, found before anything deeper is visited.
int deepestOf(const Json& group, int depth)
{
    if (depth > kMaxGroupDepth)
        fail(QStringLiteral("groups nest deeper than %1 levels").arg(kMaxGroupDepth));
    int deepest = depth;
    const auto items = group.find("conditions");
    if (items == group.end() || !items->is_array())
        return deepest; // groupSql names what is wrong
    for (const Json& item : *items)
        if (isGroup(item))
            deepest = std::max(deepest, deepestOf(item, depth + 1));
    return deepest;
}

bool isGroup(const Json& item)
{
    if (!item.is_object())
        return false;
    const auto type = item.find("type");
    if (type != item.end() && type->is_string() && type->get<std::string>() == "group")
        return true;
    return item.contains("conditions");
}

// SQLite's parser holds every open operand on a stack of a hundred entries; a tree deeper than
// the builder's is written compact so that 32 levels fit: a group's deepest subgroup first (AND
// and OR are commutative), so that only its opening parenthesis waits on the stack, and a
// negation as "IS NOT 1" after it, which for a truth value (1, 0 or NULL) is NOT COALESCE(x, 0).
SqlText groupSql(const Json& group, int depth, bool compact)
{
    if (!group.is_object())
        fail(QStringLiteral("a group must be a map, not %1").arg(shown(group)));
    QList<std::pair<int, SqlText>> items; // (depth of the deepest group within, SQL)
    for (const Json& item : listOf(group, "conditions")) {
        const bool nested = isGroup(item);
        SqlText part = nested ? groupSql(item, depth + 1, compact) : conditionSql(item);
        if (!part.isEmpty())
            items.append({nested && compact ? deepestOf(item, depth + 1) : -1, std::move(part)});
    }
    if (items.isEmpty())
        return {};
    if (compact)
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<SqlText> parts;
    for (auto& [deepest, part] : items)
        parts.append(std::move(part));
    const SqlText inner = joined(parts, optionalText(group, "operator") == QLatin1String("OR"));
    if (!flag(group, "negate"))
        return inner;
    SqlText out;
    if (compact)
        out << inner << " IS NOT 1";
    else
        out << "(NOT COALESCE(" << inner << ", 0))";
    return out;
}

const Json& filterMap(const Json& filter)
{
    if (!filter.is_null() && !filter.is_object())
        fail(QStringLiteral("the filter must be a map, not %1").arg(shown(filter)));
    static const Json none = Json::object();
    return filter.is_null() ? none : filter;
}

SqlText tagsClause(const Json& map)
{
    const Json& tags = listOf(map, "tags");
    if (tags.empty())
        return {};
    // Tags match the way the choosers group them: trimmed, compared with the LOCALIZED rule,
    // so that choosing "Work" also finds " work".
    SqlText clause = sqlText("h.id IN (SELECT horoscope_id FROM tags WHERE TRIM(IFNULL(tag, '')) COLLATE LOCALIZED IN (");
    bool first = true;
    for (const Json& tag : tags) {
        if (!tag.is_string())
            fail(QStringLiteral("a tag must be a text, not %1").arg(shown(tag)));
        if (!first)
            clause << ", ";
        clause << SqlValue(QString::fromStdString(tag.get<std::string>()));
        first = false;
    }
    return clause << "))";
}

// The top groups, the deepest first when the tree is written compact; whether it is.
struct Roots {
    QList<std::pair<int, const Json*>> groups;
    bool compact = false;
};

Roots rootsOf(const Json& map)
{
    // The depth is checked before any SQL is built, so no deep tree is walked recursively.
    Roots roots;
    int deepest = 0;
    for (const Json& group : listOf(map, "logicGroups")) {
        const int depth = group.is_object() ? deepestOf(group, 0) : 0;
        deepest = std::max(deepest, depth);
        roots.groups.append({depth, &group});
    }
    roots.compact = deepest > kBuilderDepth;
    if (roots.compact)
        std::stable_sort(roots.groups.begin(), roots.groups.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
    return roots;
}

// The terms a group's SQL (groupSql) is the OR of: its own items, and theirs in turn, while the
// group is an OR that is not negated; else the group itself.
void appendTerms(const Json& group, int depth, QList<SqlText>& terms)
{
    if (!group.is_object() || flag(group, "negate") || optionalText(group, "operator") != QLatin1String("OR")) {
        SqlText whole = groupSql(group, depth, false);
        if (!whole.isEmpty())
            terms.append(std::move(whole));
        return;
    }
    for (const Json& item : listOf(group, "conditions")) {
        if (isGroup(item)) {
            appendTerms(item, depth + 1, terms);
        } else {
            SqlText part = conditionSql(item);
            if (!part.isEmpty())
                terms.append(std::move(part));
        }
    }
}

} // namespace

SqlText ChartListQuery::where(const Json& filter)
{
    const Json& map = filterMap(filter);

    QList<SqlText> clauses;
    if (SqlText tags = tagsClause(map); !tags.isEmpty())
        clauses.append(std::move(tags));

    const Roots roots = rootsOf(map);
    QList<SqlText> groups;
    for (const auto& [depth, group] : roots.groups) {
        SqlText part = groupSql(*group, 0, roots.compact);
        if (!part.isEmpty())
            groups.append(std::move(part));
    }
    if (!groups.isEmpty())
        clauses.append(joined(groups, optionalText(map, "logicOperator") != QLatin1String("AND")));

    SqlText out;
    for (qsizetype i = 0; i < clauses.size(); ++i) {
        if (i > 0)
            out << " AND ";
        out << clauses[i];
    }
    // SQLite binds at most this many values in one statement.
    if (out.params.size() > kMaxBoundValues)
        fail(QStringLiteral("the search holds too many conditions (%1 values, at most %2)")
                 .arg(out.params.size())
                 .arg(kMaxBoundValues));
    return out;
}

QList<SqlText> ChartListQuery::alternatives(const Json& filter, qsizetype most)
{
    // The whole clause first: a filter it refuses is refused here too.
    SqlText whole = where(filter);
    if (whole.isEmpty() || most < 2)
        return {std::move(whole)};
    const Json& map = filterMap(filter);
    const Roots roots = rootsOf(map);
    // A tree too deep for the builder is written compact, which only the whole clause is.
    if (roots.compact)
        return {std::move(whole)};

    // (a OR b) and (t AND (a OR b)) hold, in SQL's three values too, exactly where one of a,
    // b (t AND a, t AND b) holds.
    QList<SqlText> terms;
    qsizetype nonEmpty = 0;
    for (const auto& [depth, group] : roots.groups)
        if (!groupSql(*group, 0, false).isEmpty())
            ++nonEmpty;
    const bool orOfGroups = optionalText(map, "logicOperator") != QLatin1String("AND");
    if (nonEmpty > 1 && !orOfGroups)
        return {std::move(whole)};
    for (const auto& [depth, group] : roots.groups)
        appendTerms(*group, 0, terms);
    if (terms.size() < 2)
        return {std::move(whole)};

    const SqlText tags = tagsClause(map);
    const qsizetype count = std::min(most, terms.size());
    QList<SqlText> out;
    for (qsizetype k = 0; k < count; ++k) {
        QList<SqlText> mine;
        for (qsizetype i = k; i < terms.size(); i += count)
            mine.append(terms[i]);
        SqlText clause;
        if (!tags.isEmpty())
            clause << tags << " AND ";
        clause << joined(mine, true);
        out.append(std::move(clause));
    }
    return out;
}

SqlText ChartListQuery::select(const Json& filter) { return selectWhere(where(filter)); }

SqlText ChartListQuery::selectWhere(const SqlText& clauses)
{
    // Every column comes from horoscopes and each chart is one row, so the list needs no join
    // or grouping; the order is put on by sortKey, computed once per chart instead of once per
    // comparison as a collation would.
    SqlText out = sqlText(
        "SELECT h.id, h.remote_id, h.name, h.date_time, h.calendar_type, h.time_zone_type, "
        "h.time_zone_name, h.time_zone_offset, h.city, h.country, "
        "h.long_deg, h.long_min, h.long_sec, h.lat_deg, h.lat_min, h.lat_sec, h.description, "
        "h.gender_id, h.house_system, h.dst "
        "FROM horoscopes h");
    if (!clauses.isEmpty())
        out << " WHERE " << clauses;
    return out;
}

SqlText ChartListQuery::selectOrder(const Json& filter) { return selectOrderWhere(where(filter)); }

SqlText ChartListQuery::selectOrderWhere(const SqlText& clauses)
{
    SqlText out = sqlText("SELECT h.id, h.name, h.date_time FROM horoscopes h");
    if (!clauses.isEmpty())
        out << " WHERE " << clauses;
    return out;
}

SqlText ChartListQuery::selectIds(const QList<qint64>& ids)
{
    if (ids.size() > kMaxBoundValues)
        fail(QStringLiteral("too many charts asked for at once (%1)").arg(ids.size()));
    SqlText out = select(Json::object());
    out << " WHERE h.id IN (";
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            out << ", ";
        out << SqlValue(ids[i]);
    }
    return out << ")";
}

QString ChartListQuery::sortKey(const QString& name)
{
    // TRIM(IFNULL(name, '')) COLLATE LOCALIZED: spaces trimmed, lower-cased, accents folded so
    // that an accented letter sorts right after its plain one.
    qsizetype begin = 0, end = name.size();
    while (begin < end && name.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && name.at(end - 1) == QLatin1Char(' '))
        --end;
    return StringExtension::lowerFolded(QStringView(name).sliced(begin, end - begin));
}

void ChartListQuery::bind(sqlite3_stmt* statement, const QList<SqlValue>& params)
{
    int index = 1;
    for (const SqlValue& value : params) {
        const int rc = std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>)
                    return sqlite3_bind_null(statement, index);
                else if constexpr (std::is_same_v<T, qint64>)
                    return sqlite3_bind_int64(statement, index, v);
                else if constexpr (std::is_same_v<T, double>)
                    return sqlite3_bind_double(statement, index, v);
                else {
                    const QByteArray utf8 = v.toUtf8();
                    return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                }
            },
            value);
        if (rc != SQLITE_OK)
            throw SQLite::Exception(sqlite3_db_handle(statement), rc);
        ++index;
    }
}

} // namespace orvelle
