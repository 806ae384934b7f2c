#include "core/log.h"

#include <QDebug>
#include <mutex>

namespace orvelle {

namespace {
std::mutex g_sinkMutex;
LogSink g_sink;
}

void logLine(const QString& line)
{
    std::lock_guard lock(g_sinkMutex);
    if (g_sink)
        g_sink(line);
    else
        qInfo().noquote() << line;
}

void setLogSink(LogSink sink)
{
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

} // namespace orvelle
