#include "core/heap.h"

#include <cstdlib> // defines __GLIBC__ where glibc is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvelle::Heap {

void keepFreedMemory()
{
#if defined(__GLIBC__)
    // Fixing the trim threshold also fixes the mmap threshold, which glibc would otherwise
    // raise by itself up to 32 MiB: set it there, so that large lists stay on the heap too.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

} // namespace orvelle::Heap
