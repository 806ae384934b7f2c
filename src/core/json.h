#pragma once
// Map and JSON forms of records.
#include "core/errors.h"
#include "core/json_fwd.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

namespace orvelle {

// Compact text form (no spaces), as stored in the preferences and in chart files.
inline QString jsonText(const Json& j) { return fromStd(j.dump()); }
// Parses text; throws Error with a readable message on malformed input.
Json parseJson(const QString& text);

// The deepest nesting taken from outside (a service's reply): a chart is a handful of levels deep.
inline constexpr int maxJsonDepth = 48;
// Parses UTF-8 bytes; a nesting deeper than maxDepth is refused while it is read, before it is
// built (a few megabytes of "[" would otherwise hold gigabytes of empty lists). Throws Error for
// the depth, the JSON library's exception for malformed input.
Json parseJsonBytes(const QByteArray& utf8, int maxDepth = maxJsonDepth);

// Strict readers: a present key of the wrong type is an error naming the key.
// `real` rejects integers where a real is required; `number` accepts both.
namespace json {
bool has(const Json& map, const char* key);
QString string(const Json& map, const char* key);
double real(const Json& map, const char* key);
double number(const Json& map, const char* key);
qint64 integer(const Json& map, const char* key);
bool boolean(const Json& map, const char* key);
const Json& object(const Json& map, const char* key);
const Json& array(const Json& map, const char* key);

// Lenient readers for replies that leave a field out or send it as null.
// The value under the key as it stands; null when absent or when `map` is no map.
const Json& member(const Json& map, const char* key);
// The value under the key; nullptr when absent or null, or when `map` is no map.
const Json* field(const Json& map, const char* key);
// The text under the key; empty when absent or null. Any other type throws the JSON library's
// type error.
QString textOrEmpty(const Json& map, const char* key);
} // namespace json

} // namespace orvelle
