#pragma once
// The program is ending: work of its own threads that the exit would otherwise wait for (copies
// of shipped files, their hashes, a whole database's check) stops at its next step instead.
// Set once, when the window has gone; never cleared.
namespace orvelle::Ending {

void begin();
bool begun();
// An Error when the program is ending, for a loop to stop at.
void check();

} // namespace orvelle::Ending
