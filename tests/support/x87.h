// Native x87 long double, where there is one, as the reference for the
// software type: the two are compared field for field.
#ifndef NIBUNHOU_TESTS_X87_H
#define NIBUNHOU_TESTS_X87_H

#include "arithmetic/x87_format.h"

#if LONG_DOUBLE_IS_X87_FORMAT
#define NIBUNHOU_HAVE_X87 1

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arithmetic/soft_extended.h"

// The x87 memory format, little-endian: the 64-bit significand with its
// leading bit explicit, then a 16-bit word of the sign and the 15-bit
// biased exponent.
namespace x87_layout {

constexpr std::size_t significand_bytes = 8;
constexpr unsigned sign_bit = 0x8000;           // in the sign and exponent word
constexpr unsigned exponent_all_ones = 0x7fff;  // infinities and NaNs; also the field's mask
constexpr int exponent_bias = 16383;
constexpr std::uint64_t leading_bit = std::uint64_t{1} << 63;

} // namespace x87_layout

inline soft_extended soft_of_x87(long double x)
{
    using namespace x87_layout;
    unsigned char bytes[sizeof x];
    std::memcpy(bytes, &x, sizeof x);
    std::uint64_t significand;
    std::memcpy(&significand, bytes, significand_bytes);
    const unsigned word = bytes[significand_bytes] | bytes[significand_bytes + 1] << 8;
    const bool negative = (word & sign_bit) != 0;
    const unsigned field = word & exponent_all_ones;
    if (field == exponent_all_ones && significand << 1 == 0)
        return soft_extended_detail::special(soft_extended::kind::infinite, negative);
    if (field == exponent_all_ones)
        return soft_extended_detail::nan_with(negative, significand);
    if (field == 0 && significand == 0)
        return soft_extended_detail::special(soft_extended::kind::zero, negative);
    return soft_extended_detail::finite(negative, static_cast<std::int32_t>(field) - exponent_bias, significand);
}

inline long double x87_of_soft(const soft_extended& x)
{
    using namespace x87_layout;
    std::uint64_t significand = 0;
    unsigned field = 0;
    switch (x.what) {
    case soft_extended::kind::zero:
        break;
    case soft_extended::kind::finite:
        significand = x.parts.significand;
        field = static_cast<unsigned>(x.parts.exponent + exponent_bias);
        break;
    case soft_extended::kind::infinite:
        significand = leading_bit;
        field = exponent_all_ones;
        break;
    case soft_extended::kind::nan:
        significand = x.parts.significand;
        field = exponent_all_ones;
        break;
    }
    const unsigned word = field | (x.parts.negative ? sign_bit : 0u);
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &significand, significand_bytes);
    bytes[significand_bytes] = static_cast<unsigned char>(word & 0xff);
    bytes[significand_bytes + 1] = static_cast<unsigned char>(word >> 8);
    long double r;
    std::memcpy(&r, bytes, sizeof r);
    return r;
}

#endif
#endif
