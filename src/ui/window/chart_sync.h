#pragma once
// The chart synchronisation of the run: the online layer's synchronisation as the composition
// root gives it (none while no online account is installed), whether one runs, and when the
// last one ended well. One object per run, shared by the window and the after-save hook.
#include "ui/dialogs/sync_dialog.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace orvelle {

// The account side of the synchronisation, as the composition root gives it.
struct SyncAccount {
    // None while no account is signed in; else a value that changes at every sign-in and
    // sign-out, so a run of an earlier account never counts for the present one. Left empty,
    // an account is taken to be signed in.
    std::function<std::optional<int>()> session;
    // The moment of the account's last committed import, kept between runs.
    std::function<std::optional<QDateTime>()> lastImport;
    // While a run's callers are told of its failure: its reason as the user reads it, or empty
    // when there is nothing to tell (a cancel).
    std::function<QString()> failureReason;
    // While a run's callers are told: whether that reason names charts the run refused while it
    // stored the rest, a notice to read to its end rather than an error.
    std::function<bool()> partlyStored;
};

class ChartSync {
public:
    // A run's failure as the screen tells it: its text, and whether it stays until closed.
    struct Notice {
        QString text;
        bool lasting = false;
    };

    // Without a runner nothing can be synchronised. cancel ends the runner's run under way.
    explicit ChartSync(SyncRunner runner = {}, SyncAccount account = {}, std::function<void()> cancel = {});

    bool available() const { return bool(m_runner); }
    // Without an account there is nothing to synchronise.
    bool signedIn() const;
    bool running() const { return m_state->running > 0; }
    // The last real exchange of the signed-in account: the later of this run's last good one and
    // the account's last import; none while signed out.
    std::optional<QDateTime> lastSync() const;
    // Runs one synchronisation and calls back when it completes; a failure passes through as
    // its text. Without a runner or an account it fails at once and runs nothing.
    void run(SyncDone done) const;
    // Starts one without waiting, counted in running() and lastSync(); `ended` runs when it
    // completes or fails (not at all without a runner or an account). A failure with a reason
    // (any but a cancel) goes to `told` as failureNotice of it, unless the account it ran for has
    // signed out meanwhile.
    void start(std::function<void(bool ok)> ended = {}, std::function<void(const Notice& notice)> told = {});
    // The reason of the failure being told to run's callers, or empty (see SyncAccount).
    QString failureReason() const;
    // The failure as the screen says it: that an error occurred, with the reason when it has one.
    static QString failureText(const QString& reason);
    // The failure being told to run's callers as the screen tells it, to stay until closed, as a
    // kept-aside file's notice does: charts refused while the rest were stored are said as they
    // are; any other failure is failureText of its reason.
    Notice failureNotice() const;
    // An error toast of the notice over the window.
    static void tell(QWidget* window, const Notice& notice);
    // Ends the run under way; its callers learn it as a failure.
    void cancel() const;

    // Why synchronising is not offered while no account is signed in, in the current language.
    static QString signedOutReason();
    // What a run ended by its progress box's Cancel did, in the current language.
    static QString cancelledText();

private:
    struct State {
        int running = 0;
        std::optional<QDateTime> last;
        std::optional<int> lastSession;
    };
    std::optional<int> session() const;

    SyncRunner m_runner;
    SyncAccount m_account;
    std::function<void()> m_cancel;
    // Answers can arrive after the object has gone.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace orvelle
