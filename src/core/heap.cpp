#include "core/heap.h"

#include <cstdlib> // defines __GLIBC__ where glibc is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>

namespace orvelle::Heap {

namespace {
constexpr std::size_t kPage = 4096; // smaller pages than this are not in use
}

void keepFreedMemory()
{
#if defined(__GLIBC__)
    // Fixing the trim threshold also fixes the mmap threshold, which glibc would otherwise
    // raise by itself up to 32 MiB: set it there, so that large lists stay on the heap too.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

void giveBackAfter(qsizetype items)
{
    // Four batches of an import or a merge and more.
    constexpr qsizetype kManyItems = 1000;
    if (items < kManyItems)
        return;
#if defined(__GLIBC__)
    // The pad is kept at the top of the main heap, the window thread's; the other heaps give
    // back every free page but their tops.
    constexpr std::size_t kWindowTop = std::size_t(64) << 20;
    malloc_trim(kWindowTop);
#endif
}

Ahead::~Ahead() { release(); }

bool Ahead::pageIn(std::size_t bytes)
{
    if (m_released || m_done >= m_bytes)
        return false;
    if (!m_block) {
        m_block = static_cast<unsigned char*>(std::malloc(m_bytes));
        if (!m_block) {
            m_released = true;
            return false;
        }
    }
    const std::size_t end = std::min(m_bytes, m_done + bytes);
    std::size_t from = m_done;
#if defined(MADV_POPULATE_WRITE)
    // The whole pages of the range in one call: a fault a page cost ten to twenty times as much
    // on a virtual machine. Where the system cannot, the pages are written one by one.
    const auto base = reinterpret_cast<std::uintptr_t>(m_block);
    const std::uintptr_t first = (base + from + kPage - 1) / kPage * kPage;
    const std::uintptr_t last = (base + end) / kPage * kPage;
    if (last > first && madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0) {
        touch(from, first - base);
        from = last - base;
    }
#endif
    touch(from, end);
    m_done = end;
    return m_done < m_bytes;
}

void Ahead::touch(std::size_t from, std::size_t to)
{
    // One write a page faults it in; the block need not start on a page, so the last byte too.
    volatile unsigned char* const block = m_block;
    for (std::size_t at = from; at < to; at += kPage)
        block[at] = 0;
    if (to > from)
        block[to - 1] = 0;
}

void Ahead::release()
{
    std::free(m_block);
    m_block = nullptr;
    m_released = true;
}

} // namespace orvelle::Heap
