#pragma once
#include <chrono>

namespace orvelle {

// App::animationDuration where this thread has settings; the duration as given before they
// are loaded (widgets shown by tests without settings still animate the same way).
int animationMs(std::chrono::milliseconds duration);

} // namespace orvelle
