// The halving's two operations on a pair of doubles, for either extended
// type: the midpoint (the sum rounded to extended, halved, rounded to
// double) and the width test (the difference, in extended, against the
// tolerance). Where the doubles' own arithmetic decides them exactly, they
// are decided there, with the extended type's bits; elsewhere the extended
// type forms them. The halving's ends are mostly close together, where
// both are exact in doubles, and the doubles' sum and product keep the x87
// unit's arithmetic out of the chain from one pass's midpoint to the next:
// with the extended forms alone the solve takes 1.3 times as long on
// varied brackets around the root and 2.8 to 2.9 on varied widest ones
// (docs/speed.md).
//
// The doubles' own arithmetic serves only where it rounds each operation
// once, to double (FLT_EVAL_METHOD 0: SSE2, Arm); elsewhere (32-bit x86,
// whose doubles are x87 values) the extended type does it all.
#ifndef NIBUNHOU_HALVING_ON_DOUBLES_H
#define NIBUNHOU_HALVING_ON_DOUBLES_H

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "arithmetic/double_layout.h"
#include "arithmetic/long_double_ops.h"
#include "arithmetic/soft_extended.h"

namespace halving_on_doubles_detail {

constexpr bool doubles_round_once = FLT_EVAL_METHOD == 0;

// The exact error of s = a + b, for finite a, b and s (Knuth's two-sum):
// a + b == s + error exactly.
inline double sum_error(double a, double b, double s)
{
    const double b_part = s - a;
    const double a_part = s - b_part;
    return (a - a_part) + (b - b_part);
}

// Whether s + error, the exact sum of two doubles with s its rounding, has
// at most 64 significant bits, the extended significand. An error that is
// not zero lies below half of s's last place, so at least 11 of its bits
// lie below s's 53: the 64-bit window ends 63 places below s's top bit,
// and the error's bits below that must be clear. (Where s is zero or
// subnormal the sum is exact.)
inline bool fits_extended(double s, double error)
{
    using namespace double_layout;
    if (error == 0)
        return true;
    const std::uint64_t error_bits = bits_of(error);
    const int s_field = static_cast<int>(exponent_field(bits_of(s)));
    const int error_field = static_cast<int>(exponent_field(error_bits));
    if (error_field == 0)
        return false;  // a subnormal error: left to the software type
    const int below_window = (s_field - 63) - (error_field - fraction_bits);
    assert(below_window > 0);
    if (below_window > fraction_bits)
        return false;
    return (error_bits & ((std::uint64_t{1} << below_window) - 1)) == 0;
}

// Where the extended type is the hardware's, its own forms cost a few
// instructions, and take every case the comparisons leave; the software
// type's cost more, and the exact error of the double operation is tried
// first.
template <typename Extended>
constexpr bool extended_is_costly = !std::is_same<Extended, long double>::value;

// The usual halving's case, decided with comparisons alone: one end zero
// (the sum is the other), or ends whose magnitudes lie within 2^10 of each
// other, whose exact sum spans at most 53 + 10 + 1 bits. (A magnitude of
// at most 0 is a zero: the caller has the sum, and so both ends, finite.)
//
// Which magnitude is the larger is a branch, taken before g is evaluated.
// On a wide bracket the larger end is the one that moves (g's sign there
// is x's), so the branch predictor takes the move from this branch, and a
// wrong guess is found out here rather than after g. Without the branch
// (minsd and maxsd, which both GCC and clang made of a minimum and a
// maximum) the widest varied brackets took 1.7 times as long; with a
// comparison of its own on each side, both keep it a branch.
inline bool sum_fits_extended_plainly(double a, double b)
{
    const double x = std::fabs(a), y = std::fabs(b);
    if (x <= 0 || y <= 0)
        return true;
    if (x < y)
        return y <= 0x1p10 * x;
    return x <= 0x1p10 * y;
}

} // namespace halving_on_doubles_detail

// Whether the ends are close for good: both of one sign, within 2^10 of
// each other and small enough that their sum is finite. Every midpoint of
// such ends lies between them, so ends made of them stay close, and their
// midpoint is the doubles' sum halved (where doubles round once).
inline bool ends_close(double a, double b)
{
    using namespace halving_on_doubles_detail;
    const double x = std::fabs(a), y = std::fabs(b);
    return doubles_round_once && ((a > 0 && b > 0) || (a < 0 && b < 0)) && x <= 0x1p1022 && y <= 0x1p1022
           && x <= 0x1p10 * y && y <= 0x1p10 * x;
}

// (left + right) / 2 as the extended type has it. Where the sum fits the
// extended significand it is not rounded there, so the midpoint is the
// exact half rounded once to double: the double sum, halved, which rounds
// that half once (and keeps the sign of a zero sum, as the extended sum
// has it; a sum below 2^-1021, whose half would round again, is exact).
// The comparisons take the usual case; for the software type the sum's
// exact error is tried next; the extended type forms the rest.
template <typename Extended>
double midpoint_on_doubles(double left, double right)
{
    using namespace halving_on_doubles_detail;
    const double s = left + right;
    if (doubles_round_once && std::isfinite(s)
        && (sum_fits_extended_plainly(left, right)
            || (extended_is_costly<Extended> && fits_extended(s, sum_error(left, right, s)))))
        return s * 0.5;
    return to_double(half(Extended(left) + right));
}

// |left - right| < tolerance as the extended type has it, for a double
// tolerance. Rounding keeps order, so a double difference above the
// tolerance (an overflowed one too) has an exact one above it, and so an
// extended one at least as large; a difference that is exact in double is
// the extended one. Only a rounded difference at or below the tolerance,
// and a NaN, are left to the extended type, which can round the first up
// onto the tolerance.
template <typename Extended>
bool narrower_on_doubles(double left, double right, double tolerance)
{
    using namespace halving_on_doubles_detail;
    const double d = left - right;
    if (doubles_round_once) {
        const double width = std::fabs(d);
        if (width > tolerance)
            return false;
        if (extended_is_costly<Extended> && sum_error(left, -right, d) == 0)
            return width < tolerance;
    }
    return magnitude(Extended(left) - right) < Extended(tolerance);
}

#endif
