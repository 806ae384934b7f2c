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
    // Every run counts, whoever started it (the drawer's, the one behind a save).
    ++m_state->running;
    m_runner([state = m_state, done = std::move(done)](const std::optional<QString>& error) {
        state->running = std::max(0, state->running - 1);
        if (done)
            done(error);
    });
}

void ChartSync::start(std::function<void(bool ok)> ended)
{
    if (!available())
        return;
    run([state = m_state, ended = std::move(ended)](const std::optional<QString>& error) {
        if (!error)
            state->last = QDateTime::currentDateTime();
        if (ended)
            ended(!error);
    });
}

} // namespace orvelle
