#pragma once

// On CPUs with 256-bit AES, Qt 6.4's string hash returns with the upper halves of the vector registers
// still in use. Until something clears them, every legacy-SSE instruction (this program's own
// arithmetic, the ephemeris library's) waits on those halves and runs four to five times slower: a
// chart after one QHash<QString> lookup took 240 µs instead of 50. Clearing them costs a cycle.

namespace orvelle {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
namespace detail {
[[gnu::target("avx")]] inline void zeroUpperHalves() { __builtin_ia32_vzeroupper(); }
inline bool hasAvx()
{
    static const bool avx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return avx;
}
} // namespace detail

inline void clearUpperVectorState()
{
    if (detail::hasAvx())
        detail::zeroUpperHalves();
}
#else
inline void clearUpperVectorState() {}
#endif

} // namespace orvelle
