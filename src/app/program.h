#pragma once
// The program's run, as main starts it; the start-up probe runs the same.
#include <functional>

class QWidget;

namespace orvelle {

// From the arguments to the exit code: start-up (a failed one has been logged and shown: 1; on a
// profile another program runs, 0 once that one came forward, else 1 after saying so), the
// window, what start-up repaired shown as notices once the window is up (and those of its
// copies when they end), then the event loop. `beforeShow` sees the window just before it
// is shown.
int runProgram(int argc, char** argv, const std::function<void(QWidget&)>& beforeShow = {});

} // namespace orvelle
