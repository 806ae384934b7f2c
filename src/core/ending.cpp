#include "core/ending.h"

#include "core/errors.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace orvelle::Ending {

namespace {
std::atomic<bool> g_begun{false};
// Held while a stop is called, so that no guard goes (and no connection closes) meanwhile.
std::mutex g_mutex;
std::vector<std::function<void()>*> g_stops;
} // namespace

void begin()
{
    std::lock_guard lock(g_mutex);
    if (g_begun.exchange(true))
        return;
    for (std::function<void()>* stop : g_stops)
        (*stop)();
}

bool begun() { return g_begun.load(); }

void check()
{
    if (begun())
        throw Error(QStringLiteral("Stopped: the program is ending"));
}

OnEnding::OnEnding(std::function<void()> stop) : m_stop(std::move(stop))
{
    std::lock_guard lock(g_mutex);
    if (g_begun) {
        m_stop();
        return;
    }
    g_stops.push_back(&m_stop);
}

OnEnding::~OnEnding()
{
    std::lock_guard lock(g_mutex);
    g_stops.erase(std::remove(g_stops.begin(), g_stops.end(), &m_stop), g_stops.end());
}

} // namespace orvelle::Ending
