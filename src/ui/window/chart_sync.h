#pragma once
// The chart synchronisation of the run: the online layer's synchronisation as the composition
// root gives it (none while no online account is installed), whether one runs, and when the
// last one ended well. One object per run, shared by the window and the after-save hook.
#include "ui/dialogs/sync_dialog.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>

namespace orvelle {

class ChartSync {
public:
    // Without a runner nothing can be synchronised.
    explicit ChartSync(SyncRunner runner = {});

    bool available() const { return bool(m_runner); }
    bool running() const { return m_state->running > 0; }
    std::optional<QDateTime> lastSync() const { return m_state->last; }
    // Runs one synchronisation and calls back when it completes; a failure passes through as
    // its text. Without a runner it fails at once.
    void run(SyncDone done) const;
    // Starts one without waiting, counted in running() and lastSync(); `ended` runs when it
    // completes or fails (not at all without a runner). A failure is dropped.
    void start(std::function<void(bool ok)> ended = {});

private:
    struct State {
        int running = 0;
        std::optional<QDateTime> last;
    };
    SyncRunner m_runner;
    // Answers can arrive after the object has gone.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace orvelle
