#pragma once
// The before-close handshake of radix charts: listeners either close the chart themselves
// with force, or set the cancel flag and take over. The flag is read once the stream has
// delivered the notice to every listener.
#include "storage/events.h"
#include "storage/stream.h"

#include <functional>

namespace orvelle {

class CloseManager {
public:
    // Publishes the notice and reads the flag after its delivery; never closes the chart
    // itself. `done` (if given) runs after the flag was read, with whether the close was
    // cancelled.
    static void tryClose(const RadixHoroscopePtr& chart, std::function<void(bool cancelled)> done = {});

    static Stream<BeforeCloseEventPtr>& onBeforeClose();
};

} // namespace orvelle
