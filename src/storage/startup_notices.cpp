#include "storage/startup_notices.h"

#include <mutex>

namespace orvelle {

namespace {
// The ephemeris copy adds its notices on a worker.
std::mutex g_mutex;
QStringList& notices()
{
    static QStringList list;
    return list;
}
} // namespace

void StartupNotices::add(const QString& text)
{
    std::lock_guard lock(g_mutex);
    notices() << text;
}

QStringList StartupNotices::take()
{
    std::lock_guard lock(g_mutex);
    return std::exchange(notices(), {});
}

} // namespace orvelle
