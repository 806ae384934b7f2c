#include "core/heap.h"

#include <cstdlib> // defines __GLIBC__ where glibc is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>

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
    // One write a page faults it in; smaller pages than this are not in use.
    constexpr std::size_t kPage = 4096;
    const std::size_t end = std::min(m_bytes, m_done + bytes);
    volatile unsigned char* const block = m_block;
    for (std::size_t at = m_done; at < end; at += kPage)
        block[at] = 0;
    if (end > m_done)
        block[end - 1] = 0; // the block need not start on a page: the last may hold only the tail
    m_done = end;
    return m_done < m_bytes;
}

void Ahead::release()
{
    std::free(m_block);
    m_block = nullptr;
    m_released = true;
}

} // namespace orvelle::Heap
