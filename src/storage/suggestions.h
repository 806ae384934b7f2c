#pragma once
// What the autocomplete fields offer for a typed text: tags and life-event schemes from the
// chart database, countries from two built-in lists, settlements from the gazetteer. Each
// query opens its own connection for its one statement; typed text reaches SQLite only as a
// bound parameter.
#include "core/json_fwd.h"
#include "core/place.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace orvelle {

// Lower-cased, accents folded, wildcards removed, trimmed: the typed text the folded columns
// are compared with.
QString foldTyped(const QString& text);

// {"name"} per distinct trimmed tag: tags whose folded form starts with the folded text first,
// then those holding it elsewhere; each group in LOCALIZED order.
QList<Json> fetchTagSuggestions(const QString& text);

// Every tag of the chart database once: trimmed (a missing tag reads ""), tags equal under the
// LOCALIZED collation as one, in LOCALIZED order.
QStringList fetchAllTags();

// One map per life-event scheme, prefix matches first, then by name and priority:
// {"name", "analogies" (house numbers), "determines" (planet letters), "aspectDirection",
// "priority"}.
QList<Json> fetchLifeEventSuggestions(const QString& text);

// {"name"} for every country of the current language's list that starts with the text,
// letter case ignored, accents not.
QList<Json> fetchCountrySuggestions(const QString& text);

// Settlements for "name" or "name, country": names starting with the name part (any letter
// case), countries starting with the country part, one row per name and country, the name
// equal to the whole text first, then by name, namesakes the larger place first; at most 50.
// Never empty: no match gives the one blank suggestion. While `cancelled` answers true the
// query stops early with an SQLite error (any thread may run it: it opens its own connection).
QList<Suggestion> fetchCitySuggestions(const QString& text, const std::function<bool()>& cancelled = {});

// The 196 country names, "|" between them, in the same order in both languages.
extern const char* const kCountriesEn;
extern const char* const kCountriesHu;

} // namespace orvelle
