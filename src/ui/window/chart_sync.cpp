#include "ui/window/chart_sync.h"

#include "online/sync.h"
#include "ui/dialogs/sync_dialog.h"

namespace orvelle {

namespace {

std::optional<QDateTime> g_last;

} // namespace

bool ChartSync::available()
{
    return SyncDialog::hasRunner();
}

bool ChartSync::running()
{
    return Sync::inProgress();
}

std::optional<QDateTime> ChartSync::lastSync()
{
    return g_last;
}

void ChartSync::start(std::function<void(bool ok)> ended)
{
    if (!available())
        return;
    SyncDialog::run([ended = std::move(ended)](const std::optional<QString>& error) {
        if (!error)
            g_last = QDateTime::currentDateTime();
        if (ended)
            ended(!error);
    });
}

void ChartSync::reset()
{
    g_last.reset();
}

} // namespace orvelle
