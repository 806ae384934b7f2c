#pragma once
// How the process's heap hands memory back to the system, and takes it.

#include <QtGlobal>
#include <cstddef>

namespace orvelle::Heap {

// Keeps freed heap memory (up to 128 MiB above the last block in use) for the next request
// instead of returning it at once. The chart list builds and drops tens of megabytes of
// records at a time; returned memory costs a page fault per 4 KiB when it is asked for again,
// which on a virtual machine cost more than building the list. Called first thing in main.
void keepFreedMemory();

// Hands the freed memory of the threads' heaps back to the system, whole pages of it, after work
// over `items` records (charts imported, merged) when they were many: the heaps keep what is
// freed for the next request (keepFreedMemory up to 128 MiB, a worker thread's heap what it had),
// so once work that grew with its input has ended the process would hold that memory for nothing.
// Called at the end of such work, not on a timer, and off the window's thread: it walks every
// heap, each while holding it. The free top of the window thread's heap stays (up to 64 MiB): the
// window's next requests come from there, and a page given back faults again inside the turn
// that asks for it. Work over a few records (the merge after a save) leaves too little to be
// worth it.
void giveBackAfter(qsizetype items);

// Memory the calling thread's heap will hand out later, paged in ahead while nothing else runs.
// A window's first editor, first chart and first options list each ask the heap for megabytes
// it never had; every new 4 KiB page then faults inside the turn that answers the person (on a
// virtual machine about 2 ms a megabyte). Taken here a piece at a time and given back, with
// keepFreedMemory in force the heap keeps those pages for whatever asks next on this thread.
class Ahead {
public:
    explicit Ahead(std::size_t bytes) : m_bytes(bytes) {}
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;
    ~Ahead();

    // Pages in up to `bytes` more of the reserve, taking it from the heap on the first call.
    // Returns false once every page is in (or the heap had none to give).
    bool pageIn(std::size_t bytes);
    // Gives the reserve back to the heap, paged in as far as it got.
    void release();

private:
    // Writes a byte in each page of [from, to) of the block.
    void touch(std::size_t from, std::size_t to);

    std::size_t m_bytes;
    std::size_t m_done = 0;
    unsigned char* m_block = nullptr;
    bool m_released = false;
};

} // namespace orvelle::Heap
