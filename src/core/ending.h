#pragma once
// The program is ending: work of its own threads that the exit would otherwise wait for (copies
// of shipped files, their hashes, a whole database's check) stops at its next step instead.
// Set once, when the window has gone; never cleared.
#include <functional>

namespace orvelle::Ending {

void begin();
bool begun();
// An Error when the program is ending, for a loop to stop at.
void check();

// While it lives, `stop` is called once when the program begins to end (at once when it already
// has), from the thread that ends it: a quick call that makes long work return (sqlite3_interrupt
// of a connection made before this and closed after it). It must not throw.
// DB::stopOnEnding is such a guard for an SQLite connection.
class OnEnding {
public:
    explicit OnEnding(std::function<void()> stop);
    ~OnEnding();
    OnEnding(const OnEnding&) = delete;
    OnEnding& operator=(const OnEnding&) = delete;

private:
    std::function<void()> m_stop;
};

} // namespace orvelle::Ending
