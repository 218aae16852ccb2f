// 128-bit unsigned arithmetic for the software extended type: exact
// products of two 64-bit significands, and sums aligned below them. The one
// place where compilers differ: GCC and Clang give a 128-bit integer and a
// leading-zero count; elsewhere plain 64-bit code does the same work.
// NIBUNHOU_PORTABLE_WIDE forces the plain code, so that a build can test it.
#ifndef NIBUNHOU_WIDE_ARITHMETIC_H
#define NIBUNHOU_WIDE_ARITHMETIC_H

#include <cstdint>

#if defined(__GNUC__) && !NIBUNHOU_PORTABLE_WIDE
#define NIBUNHOU_HAVE_CLZ 1
#define NIBUNHOU_HAVE_OVERFLOW_BUILTINS 1
#endif
#if defined(__SIZEOF_INT128__) && !NIBUNHOU_PORTABLE_WIDE
#define NIBUNHOU_HAVE_INT128 1
#endif

namespace wide_arithmetic {

struct wide {
    std::uint64_t high;
    std::uint64_t low;
};

// x != 0.
inline int leading_zeros(std::uint64_t x)
{
#if NIBUNHOU_HAVE_CLZ
    return __builtin_clzll(x);
#else
    int n = 0;
    for (; (x >> 63) == 0; x <<= 1)
        ++n;
    return n;
#endif
}

inline bool is_zero(wide a) { return a.high == 0 && a.low == 0; }

#if NIBUNHOU_HAVE_INT128
__extension__ typedef unsigned __int128 u128;

inline wide as_wide(u128 x) { return wide{static_cast<std::uint64_t>(x >> 64), static_cast<std::uint64_t>(x)}; }
#endif

inline wide multiply(std::uint64_t a, std::uint64_t b)
{
#if NIBUNHOU_HAVE_INT128
    return as_wide(static_cast<u128>(a) * b);
#else
    const std::uint64_t a_lo = a & 0xffffffffu, a_hi = a >> 32;
    const std::uint64_t b_lo = b & 0xffffffffu, b_hi = b >> 32;
    const std::uint64_t lo_lo = a_lo * b_lo;
    const std::uint64_t hi_lo = a_hi * b_lo;
    const std::uint64_t lo_hi = a_lo * b_hi;
    const std::uint64_t hi_hi = a_hi * b_hi;
    const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xffffffffu) + lo_hi;
    return wide{hi_hi + (hi_lo >> 32) + (middle >> 32), (middle << 32) | (lo_lo & 0xffffffffu)};
#endif
}

// In 64-bit words even where the compiler has a 128-bit integer, which GCC
// would move through memory. The carry follows the data, so it must not
// become a branch: GCC and Clang's overflow builtin gives the flag itself.
inline wide add(wide a, wide b)
{
#if NIBUNHOU_HAVE_OVERFLOW_BUILTINS
    std::uint64_t low;
    const bool carry = __builtin_add_overflow(a.low, b.low, &low);
    return wide{a.high + b.high + carry, low};
#else
    const std::uint64_t low = a.low + b.low;
    return wide{a.high + b.high + (low < a.low ? 1 : 0), low};
#endif
}

// Shifts right, folding every bit shifted out into the lowest bit, so that
// rounding still sees that something was lost.
inline wide shift_right_jamming(wide a, int count)
{
    if (count >= 128)
        return wide{0, is_zero(a) ? 0u : 1u};
    wide r;
    std::uint64_t lost;
    if (count >= 64) {
        r = wide{0, count == 64 ? a.high : a.high >> (count - 64)};
        lost = a.low | (count == 64 ? 0 : a.high << (128 - count));
    } else {
        // The bits that cross the words move in two steps, which keeps
        // every shift below 64, so a count of 0 takes this path too.
        r = wide{a.high >> count, (a.low >> count) | ((a.high << 1) << (63 - count))};
        lost = (a.low << 1) << (63 - count);
    }
    r.low |= lost != 0 ? 1 : 0;
    return r;
}

} // namespace wide_arithmetic

#endif
