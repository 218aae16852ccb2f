// f in software, for f alone: the same steps and the same bits as
// polynomial<soft_extended>, at a fraction of its cost.
//
// Why the path is exact: x is classified once, and zeros, infinities and
// NaNs go to the general type. Every other x is a finite non-zero double,
// so every product of f is finite and non-zero (|x|^5 stays within
// 2^-5370 and 2^5120, far inside the extended range), and only a sum can
// give a zero, the exact +0 of a cancellation. A value is therefore a
// significand, an exponent and a sign, and the nine operations need no
// special cases. They round exactly as the general type does: one rounding
// per operation, to 64 bits, to nearest with ties to even, in f's order.
// 3x is exact (at most 53 bits times 2 bits), 8x and 8x^2 only move the
// exponent ((8x)x rounds as 8(xx) does, since 8 is a power of two), and
// 3x*x*x*x reuses 3x*x*x, which f forms in that order anyway.
#ifndef NIBUNHOU_SOFT_POLYNOMIAL_H
#define NIBUNHOU_SOFT_POLYNOMIAL_H

#include <cstdint>

#include "double_layout.h"
#include "polynomial_steps.h"
#include "soft_extended.h"
#include "wide_arithmetic.h"

namespace soft_polynomial_detail {

using soft_extended_detail::leading_zeros;
using soft_extended_detail::top_bit;
using soft_extended_detail::wide;

// (-1)^negative * significand * 2^(exponent - 63), the top bit of the
// significand set; a significand of 0 is the exact zero of a cancellation.
struct lean {
    std::uint64_t significand;
    std::int32_t exponent;
    bool negative;
};

// m * 2^(exponent - 127), the top bit of m set, rounded as the general
// type rounds, without its checks.
inline lean rounded(bool negative, std::int32_t exponent, wide m)
{
    const soft_extended_detail::rounded_significand r = soft_extended_detail::round_significand(m);
    return lean{r.significand, exponent + r.carry, negative};
}

// Both non-zero.
inline lean times(lean a, lean b)
{
    const soft_extended_detail::significand_product p =
        soft_extended_detail::product_of_significands(a.significand, b.significand);
    return rounded(a.negative != b.negative, a.exponent + b.exponent + 1 - p.short_by_one, p.m);
}

// significand * 2^(63 - distance) in 128 bits, distance at most
// beyond_rounding, with every bit shifted out folded into the lowest. Below
// distance 63 none is, and two shifts place it; further, rarely, the general
// type's shift does.
inline wide aligned(std::uint64_t significand, std::int32_t distance)
{
    if (distance < 63)
        return wide{significand >> (distance + 1), significand << (63 - distance)};
    return soft_extended_detail::shift_right_jamming(wide{significand >> 1, significand << 63}, distance);
}

// b non-zero; a may be the zero of a cancellation. One path for sums and
// differences. Which operand is larger is a branch: in each of f's sums it
// is mostly the same from call to call, and a choice without a branch
// measured slower.
inline lean plus(lean a, lean b)
{
    using namespace soft_extended_detail;
    if (a.significand == 0)
        return b;
    const bool swap = a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand);
    const lean larger = swap ? b : a;
    const lean smaller = swap ? a : b;
    const std::int32_t distance = larger.exponent - smaller.exponent;
    if (distance > beyond_rounding)
        return larger;  // below half of its last place, as in the general sum
    // The top bits at bit 126 of 128: a carry out of the sum still fits,
    // and 63 bits lie below for rounding.
    const wide big{larger.significand >> 1, larger.significand << 63};
    const wide small = aligned(smaller.significand, distance);
    const wide m = larger.negative == smaller.negative ? add(big, small) : subtract(big, small);
    if (is_zero(m))
        return lean{0, 0, false};  // x - x is +0 when rounding to nearest
    const int shift = leading_zeros(m);
    return rounded(larger.negative, larger.exponent + 1 - shift, shift_left(m, shift));
}

inline lean minus(lean a, lean b)
{
    b.negative = !b.negative;
    return plus(a, b);
}

// Exact: a double's significand, normalised, has at least its low 11
// bits clear, so adding half of it loses nothing, and a carry out only
// moves the point.
inline lean times_three(lean a)
{
    const std::uint64_t half = a.significand >> 1;
    const std::uint64_t sum = a.significand + half;
    const bool carry = sum < half;
    return lean{carry ? (sum >> 1) | top_bit : sum, a.exponent + (carry ? 2 : 1), a.negative};
}

inline lean times_eight(lean a)
{
    a.exponent += 3;
    return a;
}

// Rounds once to the nearest double, ties to even. f's values are never
// below the normal range (|f| > 4e-14 everywhere); the general rounding
// would take one that were.
inline double to_double(lean a)
{
    using namespace double_layout;
    if (a.significand == 0)
        return 0.0;
    const std::uint64_t sign = a.negative ? sign_bit : 0;
    if (a.exponent > max_exponent)
        return double_of(sign | infinity_bits);
    if (a.exponent < min_normal_exponent)
        return ::to_double(soft_extended_detail::finite(a.negative, a.exponent, a.significand));
    constexpr int dropped = soft_extended_detail::bits_below_a_double;
    constexpr std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    const std::uint64_t kept = a.significand >> dropped;
    const std::uint64_t rest = a.significand & ((std::uint64_t{1} << dropped) - 1);
    // Up when rest is above half, or at half with kept odd; a carry moves on
    // to the next binade, or to infinity, by itself.
    const std::uint64_t up = (rest + (half - 1) + (kept & 1)) >> dropped;
    const auto field_below = static_cast<std::uint64_t>(a.exponent + exponent_bias - 1);
    return double_of(sign | ((field_below << fraction_bits) + kept + up));
}

// Where f's sums no longer change anything: 2^72 and 2^-72.
constexpr std::int32_t far_from_one = 72;

} // namespace soft_polynomial_detail

// f(x) with 64-bit intermediates, in software: polynomial<soft_extended>'s
// bits.
inline double soft_polynomial(double x)
{
    using namespace soft_polynomial_detail;
    using namespace double_layout;
    const std::uint64_t bits = bits_of(x);
    const unsigned field = exponent_field(bits);
    // Zeros, infinities and NaNs: the general type.
    if (field == exponent_field_all_ones || (bits << 1) == 0)
        return polynomial<soft_extended>(x);
    // A subnormal x is normalised here, as the general type does it: its
    // leading bit is not set, and the count moves the first one up. A normal
    // x has a count of 0, so both take the same instructions.
    const std::uint64_t unnormalised = bits << soft_extended_detail::bits_below_a_double
                                       | (field != 0 ? top_bit : 0);
    const int shift = leading_zeros(unnormalised);
    const lean X{unnormalised << shift,
                 static_cast<std::int32_t>(field != 0 ? field : 1) - exponent_bias - shift,
                 (bits & sign_bit) != 0};
    // Far from 1 every sum of f meets an operand more than beyond_rounding
    // binades from the other, and plus returns the larger one, as the general
    // sum does. Below 2^-72, each term exceeds the sum before it by at least
    // 1/|x| > 2^72, so the sum ends as -10. From 2^72 up, x^5 exceeds each
    // other term by at least |x|/3 > 2^70, so f is x^5 rounded. The widest
    // solve spends most of its passes there, halving its way in from 1e308.
    if (X.exponent < -far_from_one)
        return -10.0;
    const lean x2 = times(X, X);
    const lean a = times(times(times(x2, X), X), X);
    if (X.exponent >= far_from_one)
        return soft_polynomial_detail::to_double(a);
    const lean ten{top_bit | top_bit >> 2, 3, false};
    const lean c = times(times(times_three(X), X), X);
    const lean b = times(c, X);
    const lean d = times_eight(x2);
    const lean e = times_eight(X);
    const lean s = minus(plus(minus(minus(minus(a, b), c), d), e), ten);
    return soft_polynomial_detail::to_double(s);
}

#endif
