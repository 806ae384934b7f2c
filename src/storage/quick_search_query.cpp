#include "storage/quick_search_query.h"

#include "calc/chart_clock.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/time/chart_date_time.h"
#include "storage/horoscope_store.h"
#include "storage/suggestions.h"

#include <QRegularExpression>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <array>

namespace orvelle {

namespace QuickSearchQuery {

namespace {

// A piece that reads as a whole number within [low, high].
std::optional<int> field(const QString& piece, int low, int high)
{
    bool ok = false;
    const int value = piece.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<qint64> secondsOf(const std::array<qint64, 6>& f)
{
    const auto reading = ChartDateTime::rollOver(f[0], f[1], f[2], f[3], f[4], f[5]);
    if (!reading)
        return std::nullopt;
    return reading->toSecsSinceEpoch();
}

Json textOrNull(SQLite::Statement& query, int index)
{
    const SQLite::Column column = query.getColumn(index);
    if (column.isNull())
        return nullptr;
    const std::string text = column.getText();
    return text.empty() ? Json(nullptr) : Json(text);
}

// The pieces of a date text, split at dots, slashes, dashes, colons and blanks.
QStringList dateTextPieces(const QString& text)
{
    QString cleaned = text.trimmed();
    for (const QChar c : {QLatin1Char('.'), QLatin1Char('/'), QLatin1Char('-'), QLatin1Char(':')})
        cleaned.replace(c, QLatin1Char(' '));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return cleaned.split(blanks, Qt::SkipEmptyParts);
}

// A typed 29 February of a year the Gregorian calendar gives none (1500): the day of a Julian
// chart, stored as its 28th's seconds with half a second's mark (HoroscopeStore::storedSeconds).
// The range is the 28th's, which the marked readings' whole seconds fall in.
std::optional<std::pair<qint64, qint64>> julianOnlyLeapDayRange(const QString& text);

// What the shown reading asks beside the stored one: the rule, the zone and the place, from the
// seventh column on.
const std::string kClockColumns = "h.time_zone_type, NULLIF(h.time_zone_name, ''), h.long_deg, h.long_min, h.long_sec, "
                                  "h.lat_deg, h.lat_min, h.lat_sec";

} // namespace

std::optional<std::pair<qint64, qint64>> tryParseDateRange(const QString& text)
{
    const QStringList pieces = dateTextPieces(text);
    if (pieces.isEmpty() || pieces.first().size() != 4)
        return std::nullopt;

    // Year, month, day, hour, minute, second; pieces after the sixth are ignored.
    static constexpr std::array<std::pair<int, int>, 6> bounds{
        {{1000, 2200}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}}};
    std::array<qint64, 6> start{0, 1, 1, 0, 0, 0};
    const int given = int(std::min<qsizetype>(pieces.size(), 6));
    for (int i = 0; i < given; ++i) {
        const auto value = field(pieces[i], bounds[i].first, bounds[i].second);
        if (!value)
            return std::nullopt;
        start[i] = *value;
    }

    const auto from = secondsOf(start);
    if (!from)
        return std::nullopt;
    if (given == 6)
        return std::make_pair(*from - 30, *from + 30);
    std::array<qint64, 6> end = start;
    ++end[given - 1];
    const auto to = secondsOf(end);
    if (!to)
        return std::nullopt;
    return std::make_pair(*from, *to);
}

namespace {

std::optional<std::pair<qint64, qint64>> julianOnlyLeapDayRange(const QString& text)
{
    QStringList pieces = dateTextPieces(text);
    if (pieces.size() < 3 || pieces[0].size() != 4)
        return std::nullopt;
    const auto year = field(pieces[0], 1000, 2200);
    if (!year || field(pieces[1], 2, 2) != 2 || field(pieces[2], 29, 29) != 29)
        return std::nullopt;
    if (*year % 4 != 0 || (*year % 100 != 0 || *year % 400 == 0))
        return std::nullopt;
    pieces[2] = QStringLiteral("28");
    return tryParseDateRange(pieces.join(QLatin1Char(' ')));
}

} // namespace

QList<Json> fetchSuggestions(const QString& text, int limit)
{
    // Damage the read meets is kept aside as a save's is.
    return HoroscopeStore::checkedRead([&]() -> QList<Json> {
        SQLite::Database db = DB::open(DB::horoscopesFile);
        const auto leapDay = julianOnlyLeapDayRange(text);
        const auto range = tryParseDateRange(text);
        std::optional<SQLite::Statement> query;
        if (leapDay || range) {
            // The whole seconds of a marked reading are its 28th's: a Julian-only leap day lists
            // the marked readings alone, a year or a month both kinds, a shorter span (the 28th's
            // day or hours) the whole readings alone.
            const auto& [from, to] = leapDay ? *leapDay : *range;
            const bool wholeDays = dateTextPieces(text).size() <= 2;
            query.emplace(db,
                "SELECT h.id, h.name, h.date_time, h.city, h.country, h.calendar_type, " + kClockColumns + " FROM horoscopes h "
                "WHERE CAST(h.date_time AS INTEGER) >= ? AND CAST(h.date_time AS INTEGER) < ? "
                "AND (CASE WHEN " + HoroscopeStore::storedLeapDaySql("h.date_time") + " THEN ? ELSE ? END) <> 0 "
                "ORDER BY " + HoroscopeStore::storedOrderSql("h.date_time") +
                ", TRIM(IFNULL(h.name, '')) COLLATE LOCALIZED ASC, h.id LIMIT ?");
            query->bind(1, static_cast<int64_t>(from));
            query->bind(2, static_cast<int64_t>(to));
            query->bind(3, leapDay || wholeDays ? 1 : 0);
            query->bind(4, leapDay ? 0 : 1);
            query->bind(5, limit);
        } else {
            // One scan; names that start with the text come first, and every row once.
            const QString key = foldTyped(text);
            query.emplace(db,
                "SELECT h.id, h.name, h.date_time, h.city, h.country, h.calendar_type, " + kClockColumns + " FROM horoscopes h "
                "WHERE LLOWER(REMOVE_ACCENTS(h.name)) LIKE ? "
                "ORDER BY CASE WHEN LLOWER(REMOVE_ACCENTS(h.name)) LIKE ? THEN 1 ELSE 2 END, "
                "TRIM(IFNULL(h.name, '')) COLLATE LOCALIZED ASC, " + HoroscopeStore::storedOrderSql("h.date_time") +
                ", h.id LIMIT ?");
            query->bind(1, toStd(QLatin1Char('%') + key + QLatin1Char('%')));
            query->bind(2, toStd(key + QLatin1Char('%')));
            query->bind(3, limit);
        }
        QList<Json> suggestions;
        while (query->executeStep()) {
            Json row;
            row["id"] = static_cast<long long>(query->getColumn(0).getInt64());
            row["name"] = query->getColumn(1).isNull() ? std::string() : std::string(query->getColumn(1).getText());
            // As stored: a real number may carry the half second of a 29 February (HoroscopeStore).
            if (query->getColumn(2).isFloat())
                row["dateTime"] = query->getColumn(2).getDouble();
            else
                row["dateTime"] = static_cast<long long>(query->getColumn(2).getInt64());
            row["city"] = textOrNull(*query, 3);
            row["country"] = textOrNull(*query, 4);
            // As the full record reads it: anything but 0 is Gregorian.
            row["calendarType"] = !query->getColumn(5).isNull() && query->getColumn(5).getInt64() == 0 ? 0 : 1;
            row["timeZoneType"] = query->getColumn(6).isNull() ? 0 : query->getColumn(6).getInt64();
            row["timeZoneName"] = textOrNull(*query, 7);
            // A place out of range is none: the zone's name alone, if any, dates the reading.
            try {
                const GeoPosition position = HoroscopeStore::storedPosition(*query, 8, 11);
                row["longitude"] = position.longitude;
                row["latitude"] = position.latitude;
            } catch (const Error&) {
            }
            suggestions.append(std::move(row));
        }
        return suggestions;
    });
}

std::optional<ChartDateTime> readingOf(const Json& suggestion)
{
    const auto seconds = suggestion.find("dateTime");
    if (seconds == suggestion.end() || !seconds->is_number())
        return std::nullopt;
    const auto calendar = suggestion.find("calendarType");
    const CalendarType type = calendar != suggestion.end() && calendar->is_number_integer() && calendar->get<int>() == 0
        ? CalendarType::Julian
        : CalendarType::Gregorian;
    try {
        // The stored seconds are the reading's fields, not an instant: read back as the store
        // reads them, a B.C. year stays the chart's own.
        if (seconds->is_number_integer())
            return HoroscopeStore::reading(seconds->get<qint64>(), type);
        return HoroscopeStore::storedReading(seconds->get<double>(), type);
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::optional<ChartDateTime> shownReadingOf(const Json& suggestion)
{
    const std::optional<ChartDateTime> reading = readingOf(suggestion);
    if (!reading)
        return std::nullopt;
    const auto rule = suggestion.find("timeZoneType");
    if (rule == suggestion.end() || !rule->is_number_integer())
        return reading;
    TimeZoneType type;
    try {
        type = HoroscopeStore::storedTimeZoneType(rule->get<qint64>());
    } catch (const Error&) {
        return reading;
    }
    const auto zone = suggestion.find("timeZoneName");
    const QString zoneName = zone != suggestion.end() && zone->is_string() ? fromStd(zone->get<std::string>()) : QString();
    const auto longitude = suggestion.find("longitude");
    const auto latitude = suggestion.find("latitude");
    const bool placed = longitude != suggestion.end() && latitude != suggestion.end() && longitude->is_number()
        && latitude->is_number();
    if (!placed && zoneName.isEmpty())
        return reading; // no zone to ask
    // The zone's name when there is one, else the place's, as the full record takes it.
    const std::optional<GeoLocation> place = [&]() -> std::optional<GeoLocation> {
        try {
            return GeoLocation(QString(),
                               placed ? GeoPosition(longitude->get<double>(), latitude->get<double>()) : GeoPosition(),
                               QString(), zoneName);
        } catch (const Error&) {
            return std::nullopt;
        }
    }();
    if (!place)
        return reading;
    return ChartClock::shownReading(*reading, type, *place);
}

} // namespace QuickSearchQuery

} // namespace orvelle
