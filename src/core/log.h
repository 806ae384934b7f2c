#pragma once
#include <QString>
#include <functional>

namespace orvelle {

// Diagnostic lines go to the platform log as plain lines, without levels.
void logLine(const QString& line);

// Tests capture the lines; an empty function restores the platform log.
using LogSink = std::function<void(const QString&)>;
void setLogSink(LogSink sink);

} // namespace orvelle
