#pragma once
// The JSON type's name, for headers that only pass records along: the library's full header
// costs every file that reads it about a second of compiling, so only files that work with
// the values include "core/json.h".
#include <QString>
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace orvelle {

// nlohmann's ordered_json keeps the key order and writes 19.0 for a real, which the stored
// forms require.
using Json = nlohmann::ordered_json;

inline std::string toStd(const QString& s) { return s.toStdString(); }
inline QString fromStd(const std::string& s) { return QString::fromStdString(s); }

} // namespace orvelle
