// f in software, for f alone: the same steps and the same bits as
// polynomial<soft_extended>, through the finite core directly.
//
// Why the path is exact: x is classified once by its exponent field.
// Infinities and NaNs go to the general type, and the values far from 1
// take the shortcuts explained below. Every other x is a normal double with
// |x| in [2^-72, 2^205), so every product of f is finite and non-zero, far
// inside the extended range, and only a sum can give a zero, the exact +0
// of a cancellation. So the core's operations serve without the general
// type's special cases, and they round as it does: once per operation, in
// f's order. 3x is exact (at most 53 bits times 2 bits), 8x and 8x^2 only
// move the exponent ((8x)x rounds as 8(xx) does, since 8 is a power of
// two), and 3x*x*x*x reuses 3x*x*x, which f forms in that order anyway.
#ifndef NIBUNHOU_F_SOFTWARE_PATH_H
#define NIBUNHOU_F_SOFTWARE_PATH_H

#include <cstdint>

#include "arithmetic/double_layout.h"
#include "solve/polynomial_steps.h"
#include "arithmetic/soft_extended.h"
#include "arithmetic/unpacked_extended.h"

namespace f_software_path_detail {

using unpacked_extended_detail::top_bit;

// b non-zero; a may be the zero of an earlier cancellation, the one zero
// f's sums can meet.
inline unpacked_extended plus(unpacked_extended a, unpacked_extended b)
{
    return a.significand == 0 ? b : sum(a, b);
}

inline unpacked_extended minus(unpacked_extended a, unpacked_extended b)
{
    b.negative = !b.negative;
    return plus(a, b);
}

// Exact: a double's significand, normalised, has at least its low 11
// bits clear, so adding half of it loses nothing, and a carry out only
// moves the point.
inline unpacked_extended times_three(unpacked_extended a)
{
    const std::uint64_t half = a.significand >> 1;
    const std::uint64_t total = a.significand + half;
    const bool carry = total < half;
    return unpacked_extended{carry ? (total >> 1) | top_bit : total, a.exponent + (carry ? 2 : 1), a.negative};
}

inline unpacked_extended times_eight(unpacked_extended a)
{
    a.exponent += 3;
    return a;
}

// Where f's sums no longer change anything: 2^72 and 2^-72.
constexpr std::int32_t far_from_one = 72;

// From 2^205 up, |x|^5 is at least 2^1025, beyond the largest double, and
// so is each rounded step towards it (each is at least the power of two
// its factors' powers of two give): f is an infinity with x's sign.
constexpr std::int32_t beyond_double_range = 205;

} // namespace f_software_path_detail

// f(x) with 64-bit intermediates, in software: polynomial<soft_extended>'s
// bits.
inline double f_software_path(double x)
{
    using namespace f_software_path_detail;
    using namespace double_layout;
    const std::uint64_t bits = bits_of(x);
    const unsigned field = exponent_field(bits);
    // Far from 1 every sum of f meets an operand more than beyond_rounding
    // binades from the other, and the sum returns the larger one. Below
    // 2^-72, each term exceeds the sum before it by at least 1/|x| > 2^72,
    // so the sum ends as -10, as it does for the zeros and subnormals among
    // them (every term of f(0) is a zero). From 2^72 up, x^5 exceeds each
    // other term by at least |x|/3 > 2^70, so f is x^5 rounded, or from
    // 2^205 up an infinity. The widest solve spends most of its passes
    // there, halving its way in from 1e308. All of this is read from the
    // exponent field, before anything is unpacked; infinities and NaNs go
    // to the general type.
    if (field < static_cast<unsigned>(exponent_bias - far_from_one))
        return -10.0;
    if (field >= static_cast<unsigned>(exponent_bias + beyond_double_range)) {
        if (field == exponent_field_all_ones)
            return polynomial<soft_extended>(x);
        return double_of((bits & sign_bit) | infinity_bits);
    }
    // X is |x|: its powers are formed without signs, and x's sign is given
    // to the odd ones afterwards. Rounding to nearest is symmetric, so the
    // bits are the same, and the compiler then knows every product's sign
    // where it is formed.
    const bool negative = (bits & sign_bit) != 0;
    unpacked_extended X = unpacked(x);
    X.negative = false;
    const unpacked_extended x2 = product(X, X);
    unpacked_extended a = product(product(product(x2, X), X), X);
    a.negative = negative;
    if (X.exponent >= far_from_one)
        return rounded_to_double(a);
    const unpacked_extended ten{top_bit | top_bit >> 2, 3, false};
    unpacked_extended c = product(product(times_three(X), X), X);
    const unpacked_extended b = product(c, X);
    c.negative = negative;
    const unpacked_extended d = times_eight(x2);
    unpacked_extended e = times_eight(X);
    e.negative = negative;
    const unpacked_extended s = minus(plus(minus(minus(minus(a, b), c), d), e), ten);
    return rounded_to_double(s);
}

#endif
