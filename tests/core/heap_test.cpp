#include "core/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

// A sanitizer brings its own allocator: glibc's arena no longer holds the program's blocks.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVELLE_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define ORVELLE_OWN_ALLOCATOR 1
#endif
#endif

// A list's worth of small records freed at once stays with the process for the next list.
TEST(Heap, FreedListMemoryIsKeptForTheNextOne)
{
#if defined(ORVELLE_OWN_ALLOCATOR)
    GTEST_SKIP() << "a sanitizer's allocator replaces glibc's arena";
#endif
    orvelle::Heap::keepFreedMemory();
    // Blocks that tests before this one freed take records first, so records are made until the
    // heap itself has grown: those at its end are the ones a trim would give back.
    malloc_trim(0);
    const size_t before = mallinfo2().arena;
    size_t held = 0;
    {
        std::vector<std::unique_ptr<char[]>> records;
        while (records.size() < 400000 && mallinfo2().arena < before + (40u << 20))
            for (int i = 0; i < 1000; ++i)
                records.emplace_back(new char[1100]);
        held = mallinfo2().arena;
        ASSERT_GE(held, before + (40u << 20)) << "the heap did not grow";
    }
    EXPECT_GE(mallinfo2().arena, held) << "the freed records went back to the system";
}

// How much of [p, p + n) is in memory, from 0 to 1.
double residentShare(const void* p, size_t n)
{
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = uintptr_t(p) / page * page;
    const uintptr_t end = (uintptr_t(p) + n + page - 1) / page * page;
    std::vector<unsigned char> in((end - begin) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0)
        return -1;
    size_t count = 0;
    for (const unsigned char c : in)
        count += c & 1;
    return double(count) / double(in.size());
}

// Memory paged in ahead and given back is what the thread's next request gets, already in
// memory; a step past the end only finishes the reserve.
TEST(Heap, MemoryPagedInAheadIsInWhenTheThreadAsksNext)
{
#if defined(ORVELLE_OWN_ALLOCATOR)
    GTEST_SKIP() << "a sanitizer's allocator replaces glibc's arena";
#endif
    orvelle::Heap::keepFreedMemory();
    constexpr size_t kReserve = 8u << 20;
    double share = -1;
    int steps = 0;
    // A thread of its own draws on an arena of its own, which has given out nothing yet.
    std::thread([&] {
        {
            orvelle::Heap::Ahead ahead(kReserve);
            // Steps that do not divide the reserve, so that the last is short.
            while (ahead.pageIn(3u << 20))
                ++steps;
            EXPECT_FALSE(ahead.pageIn(1)) << "paged in past its end";
        }
        void* next = std::malloc(kReserve - (64u << 10));
        share = residentShare(next, kReserve - (64u << 10));
        std::free(next);
    }).join();
    EXPECT_EQ(steps, 2);
    EXPECT_GT(share, 0.99) << "the next request faults its pages in afresh";
}
#endif
