#include "core/heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>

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
    const size_t before = mallinfo2().arena;
    {
        std::vector<std::unique_ptr<char[]>> records;
        for (int i = 0; i < 50000; ++i)
            records.emplace_back(new char[1100]);
    }
    EXPECT_GE(mallinfo2().arena, before + (40u << 20)) << "the freed records went back to the system";
}
#endif
