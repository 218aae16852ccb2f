// Native x87 long double, where there is one, as the reference for the
// software type: the two are compared field for field.
#ifndef NIBUNHOU_TESTS_X87_H
#define NIBUNHOU_TESTS_X87_H

#include "x87_format.h"

#if LONG_DOUBLE_IS_X87_FORMAT
#define NIBUNHOU_HAVE_X87 1

#include <cstdint>
#include <cstring>

#include "soft_extended.h"

// The x87 memory format: 64-bit significand, then sign and 15-bit exponent.
inline soft_extended soft_of_x87(long double x)
{
    unsigned char bytes[sizeof x];
    std::memcpy(bytes, &x, sizeof x);
    std::uint64_t significand;
    std::memcpy(&significand, bytes, 8);
    const unsigned top = bytes[8] | bytes[9] << 8;
    soft_extended r;
    r.negative = (top & 0x8000) != 0;
    const unsigned field = top & 0x7fff;
    if (field == 0x7fff && significand << 1 == 0) {
        r.what = soft_extended::kind::infinite;
    } else if (field == 0x7fff) {
        r.what = soft_extended::kind::nan;
        r.significand = significand;
    } else if (field == 0 && significand == 0) {
        r.what = soft_extended::kind::zero;
    } else {
        r = soft_extended_detail::finite(r.negative, static_cast<std::int32_t>(field) - 16383, significand);
    }
    return r;
}

inline long double x87_of_soft(const soft_extended& x)
{
    std::uint64_t significand = 0;
    unsigned field = 0;
    switch (x.what) {
    case soft_extended::kind::zero:
        break;
    case soft_extended::kind::finite:
        significand = x.significand;
        field = static_cast<unsigned>(x.exponent + 16383);
        break;
    case soft_extended::kind::infinite:
        significand = std::uint64_t{1} << 63;
        field = 0x7fff;
        break;
    case soft_extended::kind::nan:
        significand = x.significand;
        field = 0x7fff;
        break;
    }
    const unsigned top = field | (x.negative ? 0x8000u : 0u);
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &significand, 8);
    bytes[8] = static_cast<unsigned char>(top & 0xff);
    bytes[9] = static_cast<unsigned char>(top >> 8);
    long double r;
    std::memcpy(&r, bytes, sizeof r);
    return r;
}

#endif
#endif
