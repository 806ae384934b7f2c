#include "ui/window/chart_sync.h"

#include "core/text/texts.h"
#include "ui/widgets/overlays/toast.h"

#include <algorithm>

namespace orvelle {

ChartSync::ChartSync(SyncRunner runner, SyncAccount account, std::function<void()> cancel)
    : m_runner(std::move(runner)), m_account(std::move(account)), m_cancel(std::move(cancel))
{
}

void ChartSync::cancel() const
{
    if (m_cancel && running())
        m_cancel();
}

QString ChartSync::signedOutReason()
{
    return Texts::pick(QStringLiteral("Nincs bejelentkezett fiók: a szinkronizáláshoz jelentkezzen be."),
                       QStringLiteral("No account is signed in: sign in to synchronise your charts."));
}

QString ChartSync::cancelledText()
{
    return Texts::pick(QStringLiteral("A szinkronizálás megszakítva: ebből a szinkronizálásból semmi sem került mentésre."),
                       QStringLiteral("The synchronisation was cancelled: nothing of this synchronisation was stored."));
}

std::optional<int> ChartSync::session() const
{
    return m_account.session ? m_account.session() : std::optional<int>(0);
}

bool ChartSync::signedIn() const { return session().has_value(); }

std::optional<QDateTime> ChartSync::lastSync() const
{
    const std::optional<int> now = session();
    if (!now)
        return std::nullopt;
    std::optional<QDateTime> last = m_account.lastImport ? m_account.lastImport() : std::nullopt;
    if (m_state->last && m_state->lastSession == now && (!last || *m_state->last > *last))
        last = m_state->last;
    return last;
}

void ChartSync::run(SyncDone done) const
{
    if (!m_runner || !signedIn()) {
        if (done)
            done(m_runner ? signedOutReason()
                          : Texts::pick(QStringLiteral("A szinkronizálás nem érhető el."),
                                        QStringLiteral("Synchronisation is not available.")));
        return;
    }
    // Every run counts, and every good one is the last sync, whoever started it (the drawer's,
    // the one behind a save), as long as the account it ran for is still the one signed in.
    ++m_state->running;
    m_runner([state = m_state, started = session(), account = m_account.session,
              done = std::move(done)](const std::optional<QString>& error) {
        state->running = std::max(0, state->running - 1);
        const std::optional<int> now = account ? account() : std::optional<int>(0);
        if (!error && now && now == started) {
            state->last = QDateTime::currentDateTime();
            state->lastSession = now;
        }
        if (done)
            done(error);
    });
}

QString ChartSync::failureReason() const
{
    return m_account.failureReason ? m_account.failureReason() : QString();
}

QString ChartSync::failureText(const QString& reason)
{
    const QString occurred = Texts::pick(QStringLiteral("Hiba történt a horoszkópok letöltése közben."),
                                         QStringLiteral("An error occurred while syncing horoscopes."));
    return reason.isEmpty() ? occurred : occurred + QLatin1Char(' ') + reason;
}

namespace {

// Read while a run tells its callers. Either stays until read: it names what was not stored, or
// why nothing was.
ChartSync::Notice failureNoticeOf(const SyncAccount& account)
{
    const QString reason = account.failureReason ? account.failureReason() : QString();
    if (!reason.isEmpty() && account.partlyStored && account.partlyStored())
        return {reason, true};
    return {ChartSync::failureText(reason), true};
}

} // namespace

ChartSync::Notice ChartSync::failureNotice() const { return failureNoticeOf(m_account); }

void ChartSync::tell(QWidget* window, const Notice& notice)
{
    toast(window, notice.text, ToastType::error, notice.lasting ? ToastLife::untilClosed : ToastLife::timed);
}

void ChartSync::start(std::function<void(bool ok)> ended, std::function<void(const Notice& notice)> told)
{
    if (!available() || !signedIn())
        return;
    run([ended = std::move(ended), told = std::move(told), account = m_account,
         started = session()](const std::optional<QString>& error) {
        // Read while the run tells its callers, before anything else may start one. A run of an
        // account signed out meanwhile is no longer the user's to read about.
        const bool reasoned = error && account.failureReason && !account.failureReason().isEmpty()
                              && (account.session ? account.session() : std::optional<int>(0)) == started;
        const std::optional<Notice> notice = reasoned ? std::optional<Notice>(failureNoticeOf(account)) : std::nullopt;
        if (ended)
            ended(!error);
        if (told && notice)
            told(*notice);
    });
}

} // namespace orvelle
