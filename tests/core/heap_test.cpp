#include "core/heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>

// A list's worth of small records freed at once stays with the process for the next list.
TEST(Heap, FreedListMemoryIsKeptForTheNextOne)
{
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
