#pragma once
// How the process's heap hands memory back to the system.

namespace orvelle::Heap {

// Keeps freed heap memory (up to 128 MiB above the last block in use) for the next request
// instead of returning it at once. The chart list builds and drops tens of megabytes of
// records at a time; returned memory costs a page fault per 4 KiB when it is asked for again,
// which on a virtual machine cost more than building the list. Called first thing in main.
void keepFreedMemory();

} // namespace orvelle::Heap
