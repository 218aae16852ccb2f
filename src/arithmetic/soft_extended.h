// soft_extended: the x87 double-extended format in software, for platforms
// whose long double is something else: zeros, infinities and NaNs, first
// and visibly, around the finite core of unpacked_extended.h, which rounds
// every finite result.
//
// A NaN keeps its sign and its payload in the significand, and passes
// through operations as it does in the hardware.
#ifndef NIBUNHOU_SOFT_EXTENDED_H
#define NIBUNHOU_SOFT_EXTENDED_H

#include <cassert>
#include <cstdint>

#include "arithmetic/double_layout.h"
#include "arithmetic/unpacked_extended.h"

struct soft_extended {
    enum class kind : std::uint8_t { zero, finite, infinite, nan };

    kind what = kind::zero;
    // The number where finite; the sign alone of a zero or an infinity; a
    // NaN's sign, and its payload in the significand.
    unpacked_extended parts{0, 0, false};

    soft_extended() = default;
    // Exact, subnormal doubles included: this is how doubles enter sums
    // and products, as they do with long double.
    soft_extended(double x);  // NOLINT(google-explicit-constructor)
};

namespace soft_extended_detail {

using kind = soft_extended::kind;
using unpacked_extended_detail::top_bit;

inline soft_extended special(kind what, bool negative)
{
    soft_extended r;
    r.what = what;
    r.parts.negative = negative;
    return r;
}

// A result of the core: finite, or the zero of a cancellation.
inline soft_extended from_core(unpacked_extended x)
{
    soft_extended r;
    r.what = x.significand != 0 ? kind::finite : kind::zero;
    r.parts = x;
    return r;
}

// The builder of a finite value for the tests: the leading bit set and the
// exponent inside the normal range.
inline soft_extended finite(bool negative, std::int32_t exponent, std::uint64_t significand)
{
    assert((significand & top_bit) != 0);
    assert(exponent >= extended_min_exponent && exponent <= extended_max_exponent);
    return from_core(unpacked_extended{significand, exponent, negative});
}

constexpr std::uint64_t quiet_bit = top_bit >> 1;

inline soft_extended nan_with(bool negative, std::uint64_t significand)
{
    soft_extended r = special(kind::nan, negative);
    r.parts.significand = significand;
    return r;
}

// The NaN of an invalid operation (x86's default NaN: negative, quiet, no
// payload).
inline soft_extended invalid() { return nan_with(true, top_bit | quiet_bit); }

// A NaN operand passes through; of two, the larger significand wins, and of
// two equal ones the positive, as the x87 unit does it. Every NaN held here
// is already quiet: the conversion from double quiets, and invalid() makes
// a quiet one.
inline soft_extended propagated_nan(const soft_extended& a, const soft_extended& b)
{
    const bool take_b = a.what != kind::nan
                        || (b.what == kind::nan
                            && (b.parts.significand > a.parts.significand
                                || (b.parts.significand == a.parts.significand && !b.parts.negative)));
    return take_b ? b : a;
}

inline soft_extended from_double(double x)
{
    using namespace double_layout;
    using unpacked_extended_detail::bits_below_a_double;
    const std::uint64_t bits = bits_of(x);
    const bool negative = (bits & sign_bit) != 0;
    const std::uint64_t fraction = bits & fraction_mask;
    if (exponent_field(bits) == exponent_field_all_ones) {
        if (fraction == 0)
            return special(kind::infinite, negative);
        return nan_with(negative, top_bit | quiet_bit | fraction << bits_below_a_double);  // quieted, payload kept
    }
    if ((bits << 1) == 0)
        return special(kind::zero, negative);
    return from_core(unpacked(x));
}

// Products where an operand is zero, infinite or NaN.
inline soft_extended product_of_special(const soft_extended& a, const soft_extended& b)
{
    const bool negative = a.parts.negative != b.parts.negative;
    if (a.what == kind::nan || b.what == kind::nan)
        return propagated_nan(a, b);
    if (a.what == kind::infinite || b.what == kind::infinite) {
        if (a.what == kind::zero || b.what == kind::zero)
            return invalid();
        return special(kind::infinite, negative);
    }
    return special(kind::zero, negative);
}

// |a| < |b| for finite values.
inline bool smaller_magnitude(const unpacked_extended& a, const unpacked_extended& b)
{
    if (a.exponent != b.exponent)
        return a.exponent < b.exponent;
    return a.significand < b.significand;
}

// -1, 0 or 1 as a is below, equal to or above b; both ordered (not NaN).
inline int compare_ordered(const soft_extended& a, const soft_extended& b)
{
    const bool a_zero = a.what == kind::zero, b_zero = b.what == kind::zero;
    if (a_zero && b_zero)
        return 0;
    if (a_zero)
        return b.parts.negative ? 1 : -1;
    if (b_zero || a.parts.negative != b.parts.negative)
        return a.parts.negative ? -1 : 1;
    int larger_magnitude;  // of a against b, both of the same sign
    if (a.what == kind::infinite || b.what == kind::infinite)
        larger_magnitude = (a.what == kind::infinite) - (b.what == kind::infinite);
    else if (smaller_magnitude(a.parts, b.parts))
        larger_magnitude = -1;
    else
        larger_magnitude = smaller_magnitude(b.parts, a.parts) ? 1 : 0;
    return a.parts.negative ? -larger_magnitude : larger_magnitude;
}

inline bool unordered(const soft_extended& a, const soft_extended& b)
{
    return a.what == kind::nan || b.what == kind::nan;
}

} // namespace soft_extended_detail

inline soft_extended::soft_extended(double x) : soft_extended(soft_extended_detail::from_double(x)) {}

inline soft_extended operator*(const soft_extended& a, const soft_extended& b)
{
    using namespace soft_extended_detail;
    if (a.what != kind::finite || b.what != kind::finite)
        return product_of_special(a, b);
    return from_core(product(a.parts, b.parts));
}

inline soft_extended operator+(const soft_extended& a, const soft_extended& b)
{
    using namespace soft_extended_detail;
    if (a.what == kind::finite && b.what == kind::finite)
        return from_core(sum(a.parts, b.parts));
    if (a.what == kind::nan || b.what == kind::nan)
        return propagated_nan(a, b);
    if (a.what == kind::infinite || b.what == kind::infinite) {
        if (a.what == kind::infinite && b.what == kind::infinite && a.parts.negative != b.parts.negative)
            return invalid();
        return a.what == kind::infinite ? a : b;
    }
    if (a.what == kind::zero && b.what == kind::zero)
        return special(kind::zero, a.parts.negative && b.parts.negative);
    if (a.what == kind::zero)
        return b;
    return a;  // b is zero
}

inline soft_extended operator-(const soft_extended& a, const soft_extended& b)
{
    using namespace soft_extended_detail;
    if (a.what == kind::nan || b.what == kind::nan)
        return propagated_nan(a, b);  // a NaN is not negated
    soft_extended negated = b;
    negated.parts.negative = !b.parts.negative;
    return a + negated;
}

// Ordered comparisons: false whenever an operand is NaN; -0 equals +0.
inline bool operator==(const soft_extended& a, const soft_extended& b)
{
    using namespace soft_extended_detail;
    return !unordered(a, b) && compare_ordered(a, b) == 0;
}

inline bool operator<(const soft_extended& a, const soft_extended& b)
{
    using namespace soft_extended_detail;
    return !unordered(a, b) && compare_ordered(a, b) < 0;
}

inline bool operator>(const soft_extended& a, const soft_extended& b) { return b < a; }

inline soft_extended magnitude(const soft_extended& x)
{
    soft_extended r = x;
    r.parts.negative = false;  // of a NaN too, as the hardware's fabs does
    return r;
}

inline soft_extended half(const soft_extended& x)
{
    using kind = soft_extended::kind;
    soft_extended r = x;
    if (r.what == kind::finite) {
        --r.parts.exponent;
        assert(r.parts.exponent >= extended_min_exponent);
    }
    return r;
}

// Rounds once, from the 64-bit value, to the nearest double (ties to even),
// subnormal results and overflow to infinity included.
inline double to_double(const soft_extended& x)
{
    using namespace soft_extended_detail;
    using namespace double_layout;
    const std::uint64_t sign = x.parts.negative ? sign_bit : 0;
    switch (x.what) {
    case kind::nan:
        return double_of(sign | infinity_bits
                         | x.parts.significand << 1 >> (unpacked_extended_detail::bits_below_a_double + 1));
    case kind::infinite:
        return double_of(sign | infinity_bits);
    case kind::zero:
        return double_of(sign);
    case kind::finite:
        break;
    }
    return rounded_to_double(x.parts);
}

#endif
