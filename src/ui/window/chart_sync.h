#pragma once
// The background chart synchronisation as the main window starts it: through the installed
// synchronisation (none while no online account is installed), whether one runs, and when
// the last one ended well.
#include <QDateTime>
#include <functional>
#include <optional>

namespace orvelle {

class ChartSync {
public:
    static bool available();
    static bool running();
    static std::optional<QDateTime> lastSync();
    // Starts one without waiting; `ended` runs when it completes or fails (not at all when
    // no synchronisation is installed). A failure is dropped.
    static void start(std::function<void(bool ok)> ended = {});
    // Forgets the state (tests).
    static void reset();
};

} // namespace orvelle
