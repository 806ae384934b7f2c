#pragma once
// Holds the sync's merge on its own thread at one of its steps (the index of the chart about to be
// merged, or -1 after the last) until the test lets it go: a moment of the merge, without a clock.
#include "online/sync.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace orvelle::test {

struct MergeGate {
    explicit MergeGate(qsizetype at = -2) : at(at) {}
    static Sync::MergeStep step(const std::shared_ptr<MergeGate>& gate)
    {
        return [gate](qsizetype merged) {
            if (merged != gate->at)
                return;
            std::unique_lock lock(gate->mutex);
            gate->reached = true;
            gate->changed.wait(lock, [&] { return gate->open; });
        };
    }
    bool isReached()
    {
        std::lock_guard lock(mutex);
        return reached;
    }
    void letGo()
    {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    const qsizetype at;
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;
};

} // namespace orvelle::test
