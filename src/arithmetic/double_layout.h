// The fields of an IEEE 754 double, for the code that takes one apart or
// puts one together: a sign bit, an 11-bit biased exponent field and a
// 52-bit fraction below it (a normal double's significand has one more,
// hidden, leading bit).
#ifndef NIBUNHOU_DOUBLE_LAYOUT_H
#define NIBUNHOU_DOUBLE_LAYOUT_H

#include <cstdint>
#include <cstring>

namespace double_layout {

constexpr int fraction_bits = 52;
constexpr int exponent_bias = 1023;
constexpr unsigned exponent_field_all_ones = 0x7ff;  // infinities and NaNs
constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;
constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << fraction_bits) - 1;
constexpr std::uint64_t hidden_bit = std::uint64_t{1} << fraction_bits;  // a normal double's leading bit
constexpr std::uint64_t infinity_bits = std::uint64_t{exponent_field_all_ones} << fraction_bits;
constexpr int max_exponent = 1023;
constexpr int min_normal_exponent = -1022;
constexpr int smallest_subnormal_exponent = min_normal_exponent - fraction_bits;  // -1074

inline unsigned exponent_field(std::uint64_t bits)
{
    return static_cast<unsigned>(bits >> fraction_bits) & exponent_field_all_ones;
}

// A double's bits and back, unchanged.
inline std::uint64_t bits_of(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline double double_of(std::uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

} // namespace double_layout

#endif
