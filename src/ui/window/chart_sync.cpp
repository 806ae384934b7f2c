#include "ui/window/chart_sync.h"

#include "core/text/texts.h"

#include <algorithm>

namespace orvelle {

ChartSync::ChartSync(SyncRunner runner) : m_runner(std::move(runner)) {}

void ChartSync::run(SyncDone done) const
{
    if (!m_runner) {
        if (done)
            done(Texts::pick(QStringLiteral("A szinkronizálás nem érhető el."), QStringLiteral("Synchronisation is not available.")));
        return;
    }
    // Every run counts, and every good one is the last sync, whoever started it (the drawer's,
    // the one behind a save).
    ++m_state->running;
    m_runner([state = m_state, done = std::move(done)](const std::optional<QString>& error) {
        state->running = std::max(0, state->running - 1);
        if (!error)
            state->last = QDateTime::currentDateTime();
        if (done)
            done(error);
    });
}

void ChartSync::start(std::function<void(bool ok)> ended)
{
    if (!available())
        return;
    run([ended = std::move(ended)](const std::optional<QString>& error) {
        if (ended)
            ended(!error);
    });
}

} // namespace orvelle
