#include "ui/window/chart_sync.h"

#include "online/sync.h"
#include "ui/dialogs/sync_dialog.h"

namespace orvelle {

namespace {

int g_running = 0;
std::optional<QDateTime> g_last;

} // namespace

bool ChartSync::available()
{
    return SyncDialog::hasRunner();
}

bool ChartSync::running()
{
    // Ours, and any other run of the synchronisation (the drawer's, one queued behind a save).
    return g_running > 0 || Sync::inProgress();
}

std::optional<QDateTime> ChartSync::lastSync()
{
    return g_last;
}

void ChartSync::start(std::function<void(bool ok)> ended)
{
    if (!available())
        return;
    ++g_running;
    SyncDialog::run([ended = std::move(ended)](const std::optional<QString>& error) {
        g_running = std::max(0, g_running - 1);
        if (!error)
            g_last = QDateTime::currentDateTime();
        if (ended)
            ended(!error);
    });
}

void ChartSync::reset()
{
    g_running = 0;
    g_last.reset();
}

} // namespace orvelle
