#include "storage/startup_notices.h"

namespace orvelle {

namespace {
QStringList& notices()
{
    static QStringList list;
    return list;
}
} // namespace

void StartupNotices::add(const QString& text) { notices() << text; }

QStringList StartupNotices::take() { return std::exchange(notices(), {}); }

} // namespace orvelle
