#include "ui/window/chart_sync.h"

#include "core/text/texts.h"

namespace orvelle {

ChartSync::ChartSync(SyncRunner runner) : m_runner(std::move(runner)) {}

void ChartSync::run(SyncDone done) const
{
    if (!m_runner) {
        if (done)
            done(Texts::pick(QStringLiteral("A szinkronizálás nem érhető el."), QStringLiteral("Synchronisation is not available.")));
        return;
    }
    m_runner(std::move(done));
}

void ChartSync::start(std::function<void(bool ok)> ended)
{
    if (!available())
        return;
    ++m_state->running;
    run([state = m_state, ended = std::move(ended)](const std::optional<QString>& error) {
        state->running = std::max(0, state->running - 1);
        if (!error)
            state->last = QDateTime::currentDateTime();
        if (ended)
            ended(!error);
    });
}

} // namespace orvelle
